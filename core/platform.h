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
// Shows an error box, its lines broken to fit a small screen, and waits
// until the player closes it: 1. Returns 0 when no box could be shown (no
// display), which is then said once, with the cause, on the console and in
// the log; later boxes of the run are not tried. The box is drawn by a
// process of its own that ends with the program: a stop signal
// (core/stop_signals.h) closes it (2), or keeps it from being shown once it
// has come (0); the console and the log then say what the box says.
int plat_error_box(const char* title, const char* text);
// The longest line of a box, in characters: the window library's box font
// puts about 8 pixels to a character, so a box fits a 1024 x 768 screen.
enum { PLAT_BOX_COLUMNS = 64 };
// The text with its lines broken at blanks into lines of at most `columns`
// characters: a blank becomes the line break, and a longer word is broken
// after a '/' or at the line's end. Nothing else of the text changes.
std::string plat_box_lines(const char* text, size_t columns);
// Performance counter in seconds since an arbitrary start.
double plat_seconds();
// CPU time the calling thread has used, in seconds.
double plat_thread_cpu_seconds();
// Starts a new copy of this program with the same command line (no shell,
// same environment and working directory); 1 on success, else 0 with the
// system's error code in *error. The new copy runs independently.
int plat_restart_self(unsigned long* error);
