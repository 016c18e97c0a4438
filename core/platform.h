// The small layer over what differs between operating systems: the
// executable's folder, the working directory, message boxes, clocks and
// files replaced atomically.
#pragma once
#include <string>
#include "core/types.h"

// The executable's folder with a trailing separator, or "" when unknown.
std::string plat_exe_dir();
// Full path of the executable, or "" when unknown.
std::string plat_exe_path();
int plat_chdir(const char* dir);
// The working directory's full path, or "" when unknown.
std::string plat_current_dir();
// Shows an error box; returns 0 when no box could be shown (no display).
int plat_error_box(const char* title, const char* text);
// Performance counter in seconds since an arbitrary start.
double plat_seconds();
// CPU time the calling thread has used, in seconds.
double plat_thread_cpu_seconds();
// Starts a new copy of this program with the same command line (no shell,
// same environment and working directory); 1 on success, else 0 with the
// system's error code in *error. The new copy runs independently.
int plat_restart_self(unsigned long* error);
