// Logging: every event is one line on the error stream, which start-up
// re-opens on the log file. Lines start with a bracketed tag ("[VDL]", ...).
#pragma once
#include <cstdio>

#include "core/log_cap.h"

#define vdl_log(...) vdl_log_count(std::fprintf(stderr, __VA_ARGS__))
