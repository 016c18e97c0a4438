// Logging: every event is one line on the error stream, which start-up
// re-opens on the log file. Lines start with a bracketed tag ("[VDL]", ...).
// Lines logged before the log file opens reach the console at once and the
// log file when it opens.
#pragma once
#include <cstdio>

#include "core/log_cap.h"

#define vdl_log(...) vdl_log_line(__VA_ARGS__)
