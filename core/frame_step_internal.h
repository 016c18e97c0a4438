// Parts of the frame step that its tests reach directly.
#pragma once
#include "core/types.h"

// The window-mode part of the step, without the check that the front end is
// open (vdl_window_frame runs it only while it is).
void frame_window_step(u32 frame);
// Forgets every setting the frame step and its modules have read, closes
// their files and clears the window-mode state, as at process start.
void frame_step_reset();
