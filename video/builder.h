// The polygon builder: turns a built frame's display list into sorted,
// projected polygons, the 2D layer and the side bands, on the render worker.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

void build(built_frame* frame);
// Set by the render worker while it builds an in-between frame.
extern int building_mid;
void pz31_gl_set_gun_flash(int level);
