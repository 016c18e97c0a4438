// What stands at a path, told in words for messages, and opening a file for
// reading or writing only when it is a regular file, without ever waiting on
// a named pipe or a device.
#pragma once
#include <cstddef>
#include <cstdio>

// Room for the longest path the system takes, with its terminating zero
// (PATH_MAX of Linux): a longer path cannot name a file in one call, and is
// refused by name with that reason wherever it is given.
constexpr size_t VDL_PATH_MAX = 4096;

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

// Opens the path for writing from its start: a new file is made when nothing
// stands there, a regular file loses its old content. A link at the path is
// not followed (a link planted there cannot lead the write to another file),
// a second name of another file (a hard link) is not emptied, and a named
// pipe, a device or a folder is never written: null with *err 0 and *kind
// what stands there ("a link", "a named pipe (FIFO)", ...). For a file that
// is replaced whole, or a capture that grows, core/file_replace.h is the
// road; this is for a file that must be written in place. Null
// with *err the system's error code (*kind null) when it cannot be opened.
// The open itself never blocks.
std::FILE* vdl_open_write(const char* path, int* err, const char** kind);

// Why an open above gave no file, in words for a message: "it is a named
// pipe (FIFO), not a regular file" when kind is set, else the system's error
// text for err.
void vdl_open_failure(int err, const char* kind, char* why, size_t why_size);
