// Reading a text file line by line, each line whole however long it is, so
// that the tail of a long line is never taken for a line of its own; and the
// notes a settings file's reader logs about single lines.
#pragma once
#include <cstddef>
#include <cstdio>

// Reads the next line: its first size - 1 characters, without the line end,
// into buf with a terminating zero, and its full length into *length. A line
// ends at "\n", "\r\n" or a lone "\r" (files saved with any of the three
// conventions read the same). 0 at the end of the file (nothing read), else 1.
int vdl_read_line(std::FILE* f, char* buf, size_t size, size_t* length);

// The notes about single lines of one settings file: each is logged as
// "<tag> <file> line <n>: <text>\n", the first `limit` of them; the rest are
// counted, and vdl_line_notes_end says how many there were.
struct line_notes {
  const char* tag;   // the log tag, "[OPTIONS]"
  const char* file;  // the file's name as the player knows it
  int limit;
  int told, untold;
};
void vdl_line_note(line_notes* n, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void vdl_line_notes_end(line_notes* n);

// A piece of a line as a message may show it: printable ASCII kept, every
// other byte as '?', at most `count` characters and size - 1 in all.
void vdl_line_shown(char* out, size_t size, const char* text, size_t count);
