// STUB
#include <cstring>
#include "video/render.h"
#include "video/gl_renderer.h"
// Renderer calls that only count frames: no built frame is ever returned, pictures are filled with
// zeros and chip writes go unclaimed.
unsigned long vdl_render_frames, vdl_render_models, vdl_render_immediate, vdl_render_polys, vdl_k3p7_unknown;
int vdl_gl_scale = 1, vdl_gl_wide = 0;
void vdl_render_init(const char*) {}
void vdl_render_soft(int) {}
void vdl_render_frame_end() { ++vdl_render_frames; }
const built_frame* vdl_built_latest_wait() { return nullptr; }
// Clears four bytes per pixel, so the buffer must hold a whole picture.
void vdl_frame_rgba_wait(u32* p) { std::memset(p, 0, PIC_W * PIC_H * 4); }
void vdl_soft_raster(const built_frame*, u32* p) { std::memset(p, 0, PIC_W * PIC_H * 4); }
int vdl_k3p7_write(u32, int, u32) { return 0; }
int vdl_gl_init() { return 0; }
void vdl_gl_draw(const built_frame*) {}
void vdl_gl_read(u32* p) { std::memset(p, 0, PIC_W * PIC_H * 4); }
int vdl_gl_read_full(u8*, size_t) { return 0; }
