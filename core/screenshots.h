// Screenshots of the emulated picture as binary PPM files: one shot at a
// given frame ("VDL_SHOT"), every N-th frame ("VDL_SHOTS") and a list of
// frames and ranges ("VDL_SHOTLIST").
#pragma once
#include "core/picture_files.h"  // the shots' file names and PPM writer
#include "core/types.h"

// The per-frame step; reads the three settings at the first call.
void shots_frame(u32 frame);
// Forgets the settings read (the next frame reads them again).
void shots_reset();
