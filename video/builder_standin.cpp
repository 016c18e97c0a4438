// Stand-in for the polygon builder and the software rasteriser until they
// are built.
#include <cstring>

#include "video/builder.h"
#include "video/render.h"

int building_mid;
void build(built_frame* frame) { frame->poly_count = 0; }
void pz31_gl_set_gun_flash(int) {}
void vdl_soft_raster(const built_frame*, u32* picture) { std::memset(picture, 0, PIC_W * PIC_H * 4); }
