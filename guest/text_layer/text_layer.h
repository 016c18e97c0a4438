// Guest data of the text-layer library: the tilemap page and glyph memory,
// the screen-mode words, the scroll words and the K2R8 scroll registers, and
// the print steps that several of the library's routines share.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace text_layer {

// ---- text bank ---------------------------------------------------------------------------
using prog::kGlyphRam;
using prog::kTilemap;
constexpr u32 kBlank = 0x0020;  // the blank tile word (no attribute)
constexpr u32 kHexDigits = 0x802C2480u;

// The word of (column, row). Nothing is clipped: a column past 63 lands in
// the following row, a row past 63 beyond the page.
inline u32 cell(s32 col, s32 row) { return kTilemap + u32(row) * 128u + u32(col) * 2u; }
inline void put(s32 col, s32 row, u32 word) {
  g::wr16(cell(col, row), u16(word));
  g::charge(3);
}

// ---- screen modes ------------------------------------------------------------------------
using prog::kScreenMode;
using prog::kTileTable;
using prog::kTextAttr;
constexpr u32 kNextFreeGlyph = 0x802CE740u;
using prog::kFontArea;
constexpr u32 kModeTable = 0x8011A000u;  // 30 code addresses, one per mode
constexpr u32 kModeGlyphBase = 91;       // the first glyph of a mode's own sets
using prog::kTileTableMain;
constexpr u32 kTileTableAlt = 0x801FDE68u;

// ---- scroll --------------------------------------------------------------------------------
using prog::kClearStart;
constexpr u32 kYScroll = 0x802CE734u;
constexpr u32 kRasterLine = 0x802CE738u;    // 0x1FF: no split
constexpr u32 kSplitXScroll = 0x802CE73Cu;  // above the raster line while a split is set
constexpr u32 kNoSplit = 0x1FF;
using prog::kPageEnd;
using prog::kK2r8Y;
using prog::kK2r8Reg4;
using prog::kK2r8Reg6;
using prog::kK2r8Raster;
using prog::kRasterPort;
using prog::kK2r8Status;
constexpr u32 kXScrollBias = 860;  // scroll 0 shows tilemap column 0 at the left edge
using prog::kK3p7Unclaimed;

// ---- the library's print routines (print.cpp), for their callers --------------------------
constexpr u32 kPutTile = 0x80001694u;  // (column, row, character, attribute)
using prog::kPrint;
using prog::kPrintDec;
using prog::kPrintDigits;
using prog::kPrintHex;
using prog::kPrintFloat;

// ---- print steps shared by the library's routines (print.cpp) -----------------------------
// A right-aligned number field of `width` columns ending at column + width - 1
// (less 63 when that is 64 or more), written leftwards, wrapping from column
// 0 to column 63 of the same row.
struct field {
  s32 col, row;
  // The words of the end column's limit and of the wrap to column 63, each
  // charged where it runs and declared left out where it does not (0: the
  // caller accounts for them).
  int limit_words = 0, wrap_words = 0;
  field(s32 column, s32 row_, s32 width) : col(column + width - 1), row(row_) {
    if (col >= 64) col -= 63;
  }
  field(s32 column, s32 row_, s32 width, int limit, int wrap)
      : col(column + width - 1), row(row_), limit_words(limit), wrap_words(wrap) {
    if (col >= 64) {
      col -= 63;
      g::charge(limit);
    } else {
      gx::skips(limit);  // the end column's limit
    }
  }
  void put(u32 word) {
    text_layer::put(col, row, word);
    if (--col < 0) {
      col = 63;
      g::charge(wrap_words);
    } else {
      gx::skips(wrap_words);  // the wrap to column 63
    }
  }
};
// Signed decimal: digits, a minus sign and leading blanks, exactly `width`
// columns (a negative value with no room still gets its minus sign).
void signed_field(s32 col, s32 row, s32 value, s32 width, u32 attr);
// A zero-terminated string on one row, wrapping from column 63 to column 0.
void string_at(s32 col, s32 row, u32 text, u32 attr);

}  // namespace text_layer
