// The GPU renderer's shader sources. Each is written for GLSL ES 3.00; the
// renderer replaces the first line by the desktop version before compiling.
#pragma once

// Polygons: the board's texture, tile-map, palette, stencil, shade, fade and
// alpha rules, the near pass and its depth test, and the priority pass.
extern const char* const gl_poly_vertex_src;
extern const char* const gl_poly_fragment_src;
// The 2D text layer as a full-screen quad: priority mark, behind and over
// the polygons.
extern const char* const gl_text_vertex_src;
extern const char* const gl_text_fragment_src;
// The board's gamma tables over a whole picture.
extern const char* const gl_gamma_vertex_src;
extern const char* const gl_gamma_fragment_src;
