// Screenshots of the emulated picture as binary PPM files: one shot at a
// given frame ("VDL_SHOT"), every N-th frame ("VDL_SHOTS") and a list of
// frames and ranges ("VDL_SHOTLIST").
#pragma once
#include "core/types.h"

// Writes a 640 x 480 picture of 0x00RRGGBB words, top row first, as a
// binary PPM file; 1 when the whole file was written.
int ppm_write(const char* path, const u32* picture);

// The per-frame step; reads the three settings at the first call.
void shots_frame(u32 frame);
// Forgets the settings read (the next frame reads them again).
void shots_reset();
