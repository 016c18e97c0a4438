// Telling the player about a file of theirs that the program cannot write,
// or that another copy of the program holds: the line goes to the console
// (standard output: the error stream is the log) the first time it is told
// for that file in the run, and to the log every time. A player who never
// reads the log learns that a save, a recording or a capture did not reach
// the disk, and why.
#pragma once
#include <cstddef>

// The folder the file is in, as a full path where it can be worked out (for
// "in the folder ..." in messages).
void vdl_file_folder(const char* path, char* out, size_t size);
// Tells the line (a whole log line with its tag and "\n") for the file at
// the path; 1 when it went to the console this time.
int vdl_file_notice(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same line on the console only, once per file: for a caller whose own
// log line says it already.
int vdl_file_console_once(const char* path, const char* format, ...) __attribute__((format(printf, 2, 3)));
// 1: the log stays on the console (its file could not be opened), so that
// a line told on the console is not logged there a second time.
void vdl_file_notice_log_on_console(int on);
// Forgets which files were told (tests).
void vdl_file_notice_reset();
