// Reading the tilemap page back in tests: a run of cells as text, where the
// plain blank word 0x0020 shows as '_' and a word holding a character plus
// the attribute shows as that character ('?' for anything else).
#pragma once
#include <string>

#include "guest/text_layer/text_layer.h"

inline std::string cells_text(s32 col, s32 row, int n, u32 attr) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    const u16 w = g::rd16(text_layer::cell(col + i, row));
    const u16 c = u16(w - attr);
    if (w == text_layer::kBlank)
      s += '_';
    else if (c >= 0x20 && c < 0x7F)
      s += char(c);
    else
      s += '?';
  }
  return s;
}
