// Scripted test inputs ("VDL_PRESS", "VDL_AIM", "VDL_ANALOG", "VDL_REEL"):
// switch bits, gun positions, analog channel values and reel turns given per
// frame, applied at the start of the frame step. Nothing happens unless
// "VDL_PRESS" is set (an empty value counts).
#pragma once
#include "core/types.h"

// Applies the scripted inputs for this frame; reads the four settings at the
// first call.
void scripted_inputs_frame(u32 frame);
// Forgets the settings read so that the next frame reads them again.
void scripted_inputs_reset();
