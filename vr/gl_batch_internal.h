// What the GL batch layer's files share: the draw state that queued commands
// take, the batch program the next flush draws with, and the objects of the
// layer that the immediate mode, the atlas, the scene targets, the two-eye
// pass and the colour look-up pass use.
#pragma once
#include <GL/glcorearb.h>

#include "core/types.h"

// The state the next queued command takes.
struct qgl_draw_state {
  u32 texture;
  s32 texturing, alpha_test, fog, replace_alpha, blend;
  s32 blend_src, blend_dst;
  u8 colour_mask[4];
  float scale, threshold;
  float fog_colour[3];
  s32 active_unit;
};
extern qgl_draw_state qgl_state;

// A batch program and its uniform locations.
struct qgl_program {
  GLuint name;
  GLint view, proj, tex, textured, alpha_test, fog, replace_alpha, scale, threshold, fog_colour, flat_cam;
};
// The one-eye program, and the program the next flush draws with (the
// one-eye program, or the two-eye one while a two-eye pass is open).
extern qgl_program qgl_one_eye;
extern qgl_program* qgl_batch;
// Builds a batch program whose vertex stage gets `vertex_lines` right after
// its first line; looks up its uniforms and fixes "atlasTex" to unit 2.
// 0 when it does not link.
u8 qgl_build_batch_program(qgl_program* out, const char* vertex_lines);
void qgl_delete_batch_program(qgl_program* p);

extern GLuint qgl_vao, qgl_vbo;
extern GLuint qgl_post_program, qgl_post_textures[2];  // [0] the picture's copy, [1] the table
extern GLint qgl_post_screen, qgl_post_lut;
// The atlas (a 2D array texture) that every flush binds on unit 2; 0 none.
extern GLuint qgl_atlas;

// Teardown of the objects of the immediate mode, the atlas, the scene
// targets, the two-eye pass and the colour look-up pass (from qgl_shutdown).
void qgl_immediate_release();
void qgl_atlas_release();
void qgl_scene_release();
void qgl_stereo_release();
void qgl_post_release();
