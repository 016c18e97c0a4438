// Stand-in for the GPU renderer until it is built: never available.
#include <cstring>

#include "video/gl_renderer.h"

int vdl_gl_scale = 1;
int vdl_gl_wide = 0;
int vdl_gl_init() { return 0; }
void vdl_gl_draw(const built_frame*) {}
void vdl_gl_read(u32* picture) { std::memset(picture, 0, PIC_W * PIC_H * 4); }
int vdl_gl_read_full(u8*, size_t) { return 0; }
