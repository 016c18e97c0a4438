// Stand-in for the geometry chip until its model is built: claims nothing.
#include "video/render.h"
unsigned long vdl_k3p7_unknown;
int vdl_k3p7_write(u32, int, u32) { return 0; }
