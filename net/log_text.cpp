// Escaping of received names and texts for the log.
#include "net/log_text.h"

#include <cstdio>

#include "core/types.h"

namespace {

// Length of the well-formed UTF-8 sequence at p (1-4) and its code point,
// or 0 when p does not start one.
int utf8_sequence(const u8* p, u32* cp) {
  const u32 b0 = p[0];
  int need;
  u32 v, min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, v = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, v = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, v = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  for (int i = 1; i <= need; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;  // also stops at the terminating zero
    v = v << 6 | (p[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return need + 1;
}

// C1 controls, the direction marks (U+200E, U+200F, U+061C), the line and
// paragraph separators (U+2028, U+2029, which editors take as line ends),
// and the direction embeddings, overrides and isolates.
bool escaped_cp(u32 cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F || cp == 0x2028 || cp == 0x2029 ||
         (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

const char* net_log_text(const char* text, char* out, int size) {
  if (size <= 0) return out;
  int o = 0;
  const u8* p = reinterpret_cast<const u8*>(text ? text : "");
  while (*p) {
    u32 cp = 0;
    int n = utf8_sequence(p, &cp);
    bool escape;
    if (n > 0) {
      escape = escaped_cp(cp);
    } else {
      // A single byte: C0, DEL and every byte from 0x80 up that starts no
      // well-formed sequence (a raw C1 control, a stray continuation byte, a
      // lead byte whose sequence is cut or broken) are escaped, so the log
      // stays valid UTF-8.
      n = 1;
      escape = p[0] < 0x20 || p[0] >= 0x7F;
    }
    const int room = escape ? 4 * n : n;
    if (o + room > size - 1) break;
    for (int i = 0; i < n; ++i) {
      if (escape) {
        std::snprintf(out + o, 5, "\\x%02X", unsigned(p[i]));
        o += 4;
      } else {
        out[o++] = char(p[i]);
      }
    }
    p += n;
  }
  out[o] = 0;
  return out;
}
