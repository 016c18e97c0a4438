// How far the game got, read from the game's own words in guest RAM: the
// line the log gets at every end of a run, so that a run without window
// tells where the game stood when it stopped.
#pragma once
#include <cstddef>

#include "core/types.h"

// Writes the line's text (without tag and newline) for the guest RAM as it
// stands at `frame` into `out`.
void vdl_game_progress(u32 frame, char* out, size_t size);
// Logs "[VDL] how far the game got: ..." for the frame the run stands at.
void vdl_game_progress_log();
