// The software rasteriser's own controls (its entry point, vdl_soft_raster,
// is declared with the frame hand-off in video/render.h).
#pragma once

// Forget the debug settings read from the environment so that the next
// picture reads them again (tests change them between pictures).
void soft_raster_settings_reload();

// The number of threads that draw a picture together, the caller included
// (1..4; fewer when fewer helper threads could be started); they take its
// horizontal bands (strips of rows) in turn. The picture does not depend on
// it.
void soft_raster_bands(int n);
