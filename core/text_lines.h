// Reading a text file line by line, each line whole however long it is, so
// that the tail of a long line is never taken for a line of its own.
#pragma once
#include <cstddef>
#include <cstdio>

// Reads the next line: its first size - 1 characters, without the line end
// ("\n", or "\r\n"), into buf with a terminating zero, and its full length
// into *length. 0 at the end of the file (nothing read), else 1.
int vdl_read_line(std::FILE* f, char* buf, size_t size, size_t* length);
