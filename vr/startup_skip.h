// The start-up skip: a shot inside the arcade's start-up window runs the
// emulation as fast as it can, muted, until the window has passed.
#pragma once
#include "core/types.h"

// One step of the skip's state machine, once per pass of the frame loop;
// returns 1 while the start-up is being skipped.
u8 skip_update();
