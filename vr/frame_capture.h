// Frame dumps for offline study of the rebuilt scene: with "VDL_FRAME_CAPTURE"
// naming a folder, the renderer's tables go once into "assets.bin" and every
// chosen built frame into "frame-%06u.bin", both exactly as they lie in memory.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

// Dumps frame number n (counted from 1) when it lies in the capture range.
void vdl_capture_frame(const built_frame* frame, u32 n);
// Forgets the settings and the assets file, so they are read again.
void frame_capture_reset();
