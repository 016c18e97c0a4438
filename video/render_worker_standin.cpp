// Stand-in for the frame hand-off and the render worker until they are
// built: no renderer ROMs, no built frames, black pictures.
#include <cstring>

#include "video/render.h"
#include "video/render_roms.h"

u32* ptrom;
u8 ptrom_limit = 1;
u8* tmlrom;
u8* tmhrom;
u8* texrom;
u32* tm_decoded;
u8* tattr_decoded;
int roms_ok;

unsigned long vdl_render_frames, vdl_render_models, vdl_render_immediate, vdl_render_polys;
void vdl_render_init(const char*) {}
void vdl_render_soft(int) {}
void vdl_render_frame_end() { ++vdl_render_frames; }
const built_frame* vdl_built_latest_wait() { return nullptr; }
void vdl_frame_rgba_wait(u32* picture) { std::memset(picture, 0, PIC_W * PIC_H * 4); }
