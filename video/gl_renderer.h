// The GPU renderer: draws a built frame with OpenGL (4.3 core) into the
// flat 640 x 480 arcade picture or, in VR, each polygon lifted into world
// space by the front end, once per eye. Runs on the thread that owns the GL
// context; the OpenGL functions come from core/gl_loader.h.
#pragma once
#include <cstddef>
#include "core/types.h"
#include "video/built_frame.h"

// Sets the renderer up on the current context: 1 when the GPU picture is
// available, else 0 (the caller then uses the software picture). "VDL_GPU"
// beginning with '0' switches it off.
int vdl_gl_init();
// 1 once set up.
int vdl_gl_ok();
// Releases the renderer's GL objects while their context is still current
// and forgets them, so that a later vdl_gl_init starts afresh on a new
// context. Safe without a set-up.
void vdl_gl_shutdown();
// The front end's entry for each eye image or the desktop picture: stores
// the view and projection matrices (column-major 4 x 4) and the output
// framebuffer, makes width x height the internal size, and draws the front
// end's current frame (black when there is none).
void qvdl_draw(const float* view, const float* projection, int width, int height, unsigned framebuffer);
// Draws the frame into the output framebuffer; nothing when the frame is
// null or the set-up failed.
void vdl_gl_draw(const built_frame* frame);
// The last drawn picture after gamma, 640 x 480 of 0x00RRGGBB, top row
// first, sampled at the centre of each board pixel; black when nothing was
// drawn.
void vdl_gl_read(u32* picture);
// The last drawn picture at its internal size as RGB bytes, top row first;
// returns the width, or 0 when the buffer is too small or nothing can be read.
int vdl_gl_read_full(u8* buffer, size_t size);
// Palette-aware bilinear filtering of world polygons (on at start).
void vdl_gl_set_filter(int on);
// Internal resolution factor 1..4 ("VDL_RES") and extra picture columns on
// each side 0..400 ("VDL_WIDE"); the setters resize the internal picture.
extern int vdl_gl_scale;
extern int vdl_gl_wide;
void vdl_gl_set_scale(int scale);
void vdl_gl_set_wide(int extra_columns);
