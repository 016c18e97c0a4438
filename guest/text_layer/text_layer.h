// Guest data of the text-layer library: the tilemap page and glyph memory,
// the screen-mode words, the scroll words and the K2R8 scroll registers, and
// the print steps that several of the library's routines share.
#pragma once
#include "guest/gx.h"

namespace text_layer {

// ---- text bank ---------------------------------------------------------------------------
constexpr u32 kGlyphs = 0xA6800000u;  // glyph g at + 128 g
constexpr u32 kPage = 0xA681E000u;    // 64 rows of 64 tile words
constexpr u32 kBlank = 0x0020;        // the blank tile word (no attribute)
constexpr u32 kHexDigits = 0x802C2480u;

// The word of (column, row). Nothing is clipped: a column past 63 lands in
// the following row, a row past 63 beyond the page.
inline u32 cell(s32 col, s32 row) { return kPage + u32(row) * 128u + u32(col) * 2u; }
inline void put(s32 col, s32 row, u32 word) {
  g::wr16(cell(col, row), u16(word));
  g::charge(3);
}

// ---- screen modes ------------------------------------------------------------------------
constexpr u32 kModeWord = 0x802CED28u;
constexpr u32 kTileTable = 0x802CED20u;     // pointer to the tile table of the mode
constexpr u32 kSmallFontBase = 0x802CED24u;
constexpr u32 kNextFreeGlyph = 0x802CE740u;
constexpr u32 kFontArea = 0xABD15C70u;      // data ROM: glyph data, 128 bytes a glyph
constexpr u32 kModeTable = 0x8011A000u;     // 30 code addresses, one per mode
constexpr u32 kModeGlyphBase = 91;          // the first glyph of a mode's own sets
constexpr u32 kTileTableMain = 0x801EA570u;
constexpr u32 kTileTableAlt = 0x801FDE68u;

// ---- scroll --------------------------------------------------------------------------------
constexpr u32 kXScroll = 0x802CE730u;
constexpr u32 kYScroll = 0x802CE734u;
constexpr u32 kRasterLine = 0x802CE738u;    // 0x1FF: no split
constexpr u32 kSplitXScroll = 0x802CE73Cu;  // above the raster line while a split is set
constexpr u32 kNoSplit = 0x1FF;
constexpr u32 kK2r8X = 0xA6820000u;
constexpr u32 kK2r8Y = 0xA6820002u;
constexpr u32 kK2r8Reg4 = 0xA6820004u;
constexpr u32 kK2r8Reg6 = 0xA6820006u;
constexpr u32 kK2r8Raster = 0xA6820008u;
constexpr u32 kK2r8Beam = 0xA682000Au;
constexpr u32 kK2r8Status = 0xA682000Cu;
constexpr u32 kXScrollBias = 860;           // scroll 0 shows tilemap column 0 at the left edge
constexpr u32 kSplitFlag = 0xA100005Cu;     // 1 while a raster line is set

// ---- the library's print routines (print.cpp), for their callers --------------------------
constexpr u32 kPutTile = 0x80001694u;      // (column, row, character, attribute)
constexpr u32 kPrint = 0x800016BCu;        // (column, row, string, attribute)
constexpr u32 kPrintDec = 0x8000173Cu;     // (column, row, value, width), fifth: attribute
constexpr u32 kPrintDigits = 0x80001884u;  // (column, row, value, digits), fifth: attribute
constexpr u32 kPrintHex = 0x8000191Cu;     // (column, row, value, digits), fifth: attribute
constexpr u32 kPrintFloat = 0x800023F0u;   // (column, row, bits, width), fifth: digits, sixth: attribute

// ---- print steps shared by the library's routines (print.cpp) -----------------------------
// A right-aligned number field of `width` columns ending at column + width - 1
// (less 63 when that is 64 or more), written leftwards, wrapping from column
// 0 to column 63 of the same row.
struct field {
  s32 col, row;
  field(s32 column, s32 row_, s32 width) : col(column + width - 1), row(row_) {
    if (col >= 64) col -= 63;
  }
  void put(u32 word) {
    text_layer::put(col, row, word);
    if (--col < 0) col = 63;
  }
};
// Signed decimal: digits, a minus sign and leading blanks, exactly `width`
// columns (a negative value with no room still gets its minus sign).
void signed_field(s32 col, s32 row, s32 value, s32 width, u32 attr);
// A zero-terminated string on one row, wrapping from column 63 to column 0.
void string_at(s32 col, s32 row, u32 text, u32 attr);

}  // namespace text_layer
