// The size cap of the log file. Every line written through vdl_log is
// counted; once the log file holds VDL_LOG_CAP bytes it is rolled: a last
// line says so, the file becomes the one old file "<name>-rolled.log" (an
// earlier one is replaced) and the log goes on in a fresh file of its own
// name, whose first line says where the earlier lines are. So a long run
// keeps at most two files of about the cap each, and never fills the disk.
// Until start-up names the log file (the error stream is then still the
// console), nothing rolls.
#pragma once
#include <cstddef>

enum { VDL_LOG_CAP = 16 * 1024 * 1024 };

// The log's lines and the opening of its file (core/log_file.cpp).
// Writes the formatted text to the error stream and counts it. Until start-up
// names the log file, the text is also kept (up to 64 KB), so that the
// messages of the first steps (options, settings files) reach the log file
// too once it opens.
int vdl_log_line(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Start-up's opening of the log file on the error stream: the kept lines are
// written into it first. LOG_OPEN_OK, or LOG_OPEN_FAILED when the file
// cannot be made (what stands at the name, or the system's error text, in
// why) or LOG_OPEN_IN_USE when another copy of the program holds it: the
// error stream then stays what it was (the console). Either way nothing is
// kept any more. A line that later cannot be written to the file is said
// on the console, once.
enum : int { LOG_OPEN_FAILED = 0, LOG_OPEN_OK = 1, LOG_OPEN_IN_USE = 2 };
int vdl_log_open(const char* name, char* why, size_t why_size);
// The log file made new for writing from its start, locked for this copy,
// never through a link and never a pipe or a device: its descriptor, -2
// when another copy holds it, -1 otherwise (why tells).
int vdl_log_file_fd(const char* name, char* why, size_t why_size);

// The standard error the program started with: descriptor 2 until the log
// takes it over, then a copy of it kept aside (close-on-exec), so that it
// is never handed to another program by accident.
int vdl_console_fd();
// Writes the text to that console whether or not the log stands on the
// error stream (a refusal at start, which the log holds too); 1 when all of
// it was written.
int vdl_console_say(const char* text);
// For a new copy of the program that is to write the log itself: the error
// stream goes back to the console and the log's lock is let go of, the file
// kept open aside. 1 when the log stood aside so (0: the log is the
// console, or it could not). vdl_log_step_back then ends the standing
// aside: `handed_over` 1 when the new copy started (the file is closed, the
// lines stay on the console), 0 when none did: the log is taken up again
// at its end, unless another copy holds it by now.
int vdl_log_step_aside();
void vdl_log_step_back(int handed_over);

// 1 when the standard stream of the number (0, 1 or 2) was closed when the
// program started (`vdl >&-`): the null device holds its number since, so
// that no file the program opens takes it, and what is written to it goes
// nowhere.
int vdl_std_stream_closed(int fd);

// The log file's name while every line since it opened has reached it; null
// while the log is the console (its file could not be made or is another
// copy's) and once a line of it was lost (a full disk). A console line
// points at the log only through this, so that it never names a file that
// was not written.
const char* vdl_log_whole();

// The error stream is now on this file (written from its start).
void vdl_log_cap_open(const char* name);
// The log file's name, "" while the error stream is the console.
const char* vdl_log_name();
// Counts bytes written to the log (a negative count, an output error, is
// ignored) and rolls the file when it reached the cap; returns the count.
int vdl_log_count(int written);
// The rolling with another cap, and the number of rolls so far (tests).
void vdl_log_cap_set(long bytes);
int vdl_log_rolls();
