// Whole-line reading of text files.
#include "core/text_lines.h"

int vdl_read_line(std::FILE* f, char* buf, size_t size, size_t* length) {
  size_t n = 0, kept = 0;
  int c = 0, last = 0;
  bool any = false;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (kept + 1 < size) buf[kept++] = char(c);
    ++n;
    last = c;
  }
  // A carriage return before the line end belongs to the line end.
  if (c == '\n' && last == '\r') {
    if (kept == n) --kept;
    --n;
  }
  if (size) buf[kept] = 0;
  *length = n;
  return any ? 1 : 0;
}
