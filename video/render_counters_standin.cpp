// Stand-in for the polygon builder's counters (printed by the exit summary)
// until the builder defines them.
#include "video/render.h"

unsigned long vdl_render_models, vdl_render_immediate, vdl_render_polys;
