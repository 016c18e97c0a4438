// What stands at a path, told in words for messages, and opening a file for
// reading only when it is a regular file, without ever waiting on a named
// pipe or a device.
#pragma once
#include <cstdio>

// "a folder", "a named pipe (FIFO)", "a character device", "a block device",
// "a socket", "a link to a missing file", "a regular file" or "a special
// file": what the path leads to (links followed), with *err 0. Null when
// nothing is there or it cannot be looked at; *err then holds the system's
// error code.
const char* vdl_file_kind(const char* path, int* err);

// Opens the path for reading when it leads to a regular file. Null when it
// cannot be opened (*err the system's error code, *kind null) or is no
// regular file (*err 0, *kind what it is); the open itself never blocks.
std::FILE* vdl_open_regular(const char* path, int* err, const char** kind);
