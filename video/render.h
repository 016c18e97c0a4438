// The frame hand-off to the render worker, the software rasteriser and the
// geometry chip's entry points that the core calls.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

void vdl_render_init(const char* folder);
void vdl_render_soft(int on);
void vdl_render_frame_end();
// The newest finished built frame, or null before the first one.
const built_frame* vdl_built_latest_wait();
// The newest picture, 640 x 480 of 0x00RRGGBB (black before the first frame).
void vdl_frame_rgba_wait(u32* picture);
void vdl_soft_raster(const built_frame* frame, u32* picture);

extern unsigned long vdl_render_frames, vdl_render_models, vdl_render_immediate, vdl_render_polys;
extern unsigned long vdl_k3p7_unknown;

// Geometry chip K3P7: non-zero when it claims the write.
int vdl_k3p7_write(u32 phys, int size, u32 value);
