// Checks of the values a start is given on the command line and through the
// environment settings that the options set. A bad value stops the start
// before anything runs; its message names the option, the value and what is
// allowed.
#pragma once
#include <cstddef>

#include "core/types.h"

// 1 when "VDL_INSTANCE" (set by "--instance") is unset or a copy number
// from 1 to 99 (decimal); 0 with the message otherwise, an empty value too.
int opt_check_instance(const char* value, char* msg, size_t size);

// The arguments that reach start-up after the process entry took its own:
// argv[1] is "--window" for window mode, anything else a run without window
// whose argv[2], when given, is the instruction limit. Checks every further
// word, "VDL_MAX_FRAMES" ("--frames") and "VDL_REPLAY" ("--replay"); on
// success *limit holds the instruction limit of a run without window (left
// alone when none is given). 1 when all are usable, 0 with the message of
// the first bad one.
int opt_check_start(int argc, char** argv, u64* limit, char* msg, size_t size);

// The largest window size of window mode's "--window [size]".
constexpr int kWindowSizeMax = 2147483647;
// 1 with the size when the word is a window size: a decimal number from 0
// to kWindowSizeMax.
int opt_window_size(const char* word, u64* size);
