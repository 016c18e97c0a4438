// Whole-line reading of text files, and the notes about their lines.
#include "core/text_lines.h"

#include <cstdarg>

#include "core/log.h"

int vdl_read_line(std::FILE* f, char* buf, size_t size, size_t* length) {
  size_t n = 0, kept = 0;
  bool any = false;
  for (int c; (c = std::getc(f)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      // "\r\n" is one line end; a lone "\r" is one too.
      const int next = std::getc(f);
      // The byte read ahead belongs to the next line, so it goes back: "a\rb" reads as "a", then
      // "b".
      if (next != '\n' && next != EOF) std::ungetc(next, f);
      break;
    }
    if (kept + 1 < size) buf[kept++] = char(c);
    // Dropped characters count too, so a length of size or more means buf was cut: "abcdef" with
    // size 4 leaves "abc" and length 6.
    ++n;
  }
  if (size) buf[kept] = 0;
  *length = n;
  // An empty line gives 1 with length 0, unlike the end of the file.
  return any ? 1 : 0;
}

void vdl_line_note(line_notes* n, int line, const char* format, ...) {
  if (n->told >= n->limit) {
    ++n->untold;
    return;
  }
  ++n->told;
  char text[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  vdl_log("%s %s line %d: %s\n", n->tag, n->file, line, text);
}

void vdl_line_notes_end(line_notes* n) {
  if (n->untold) vdl_log("%s %s: %d more line(s) like these, not listed one by one\n", n->tag, n->file, n->untold);
  // told keeps its value, so a used-up limit stays used up for later notes.
  n->untold = 0;
}

void vdl_line_shown(char* out, size_t size, const char* text, size_t count) {
  if (!size) return;
  size_t o = 0;
  // The smaller bound wins: count 10 with size 8 shows at most 7 characters.
  for (const char* p = text; *p && o < count && o + 1 < size; ++p) {
    const unsigned char ch = static_cast<unsigned char>(*p);
    out[o++] = (ch >= 0x20 && ch < 0x7F) ? char(ch) : '?';
  }
  out[o] = 0;
}
