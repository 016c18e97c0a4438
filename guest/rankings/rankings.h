// Guest data of the ranking tables: the two tables of twenty rows, their
// defaults and backup blocks, the packed form that linked cabinets exchange,
// the received table and its merge, the name-character map and the tile-table
// entries of the large glyphs that draw a ranking row.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace rankings {

// ---- ranking row (20 bytes) -------------------------------------------------------------
enum : u32 {
  ROW_NAME1 = 0,   // three character bytes, byte 3 ends them
  ROW_NAME2 = 4,   // three character bytes, byte 7 ends them
  ROW_SCORE = 8,   // s32 ranking key: higher first
  ROW_TIME = 12,   // s32 hundredths of a second: lower first on equal keys
  ROW_FLAGS = 16,  // bits 0-1 name count (higher first), 0x20 first name, 0x10 second name
  ROW_SIZE = 20,
};
constexpr u32 kRows = 20;
constexpr u32 kTableSize = kRows * ROW_SIZE;

// ---- the two tables ------------------------------------------------------------------------
constexpr u32 kTable0 = 0x802F4B20u;     // one-name rows (selector 0)
using prog::kRankingTable;               // two-name rows (selector non-zero), exchanged when linked
constexpr u32 kDefaults0 = 0x801510E0u;  // program data, 20 rows each
constexpr u32 kDefaults1 = 0x80151270u;
constexpr u32 kTagString0 = 0x802C2E00u;  // "vdS0" in program data
constexpr u32 kTagString1 = 0x802C2E08u;  // "vdL0"
constexpr u32 kBlock0 = 7, kBlock1 = 8;
constexpr u32 kImage = 0x802CFD10u;  // block image: tag, rows 0-4, then unused bytes
constexpr u32 kImageRows = kImage + 4;
constexpr u32 kSavedRows = 5;
constexpr u32 kLoadBytes = 104;

// ---- packed table and the received table ---------------------------------------------------
constexpr u32 kPackedSize = 190;
constexpr u32 kPackedTimes = 140;  // ten 5-byte time records after twenty 7-byte entries
constexpr u32 kReceived = 0x802CFE10u;
constexpr u32 kReceivedFlag = 0x802CE980u;  // word: 1 once a packed table was taken
constexpr u32 kSearchIndex = 0x802CE984u;   // word: where the merge's next search starts

// ---- name characters -----------------------------------------------------------------------
constexpr u32 kCharMap = 0x8022A970u;  // byte k: the character of code k (32 bytes)
constexpr u32 kCodedChars = 30;        // codes searched when encoding; 30 is the blank

// ---- glyph entries of the tile table ---------------------------------------------------------
constexpr u32 kNameGlyphs = 0x421Bu;    // 2x2, 4 entries a code
constexpr u32 kPlaceDigits = 0x4297u;   // 2x3, 6 entries a digit
constexpr u32 kPlaceEndings = 0x42CFu;  // 2x2 endings of the values 0-3
constexpr u32 kPlaceEndingN = 0x42DFu;  // 2x2 ending of the values 4 and above
constexpr u32 kNumberDigits = 0x43A8u;  // 2x3
constexpr u32 kTimeDigits = 0x43E4u;    // 3x4, 12 entries a digit
constexpr u32 kBlankTile = 0x20;

// ---- routines -------------------------------------------------------------------------------
constexpr u32 kCodeOf = 0x80021478u;  // character -> code
constexpr u32 kCharOf = 0x80021460u;  // code -> character
constexpr u32 kPlaceGlyphs = 0x800214ACu;
constexpr u32 kNameGlyphRow = 0x80021644u;
constexpr u32 kNumberGlyphs = 0x80021724u;
using prog::kRankingsReset;
constexpr u32 kSave = 0x80023FC8u;
using prog::kRankInsert;
using prog::kPackRanking;
constexpr u32 kUnpack = 0x800243BCu;
using prog::kTakeOnce;
constexpr u32 kClearReceived = 0x80024644u;
constexpr u32 kMerge = 0x80024650u;
// Other subsystems.
using prog::kBlockWrite;
using prog::kBlockRead;
using prog::kTileBlock;  // (column, row, first entry, width), fifth: height
using prog::kFillTile;   // (column, row, tile, width), fifth: height

inline u32 table_of(u32 selector) { return selector == 0 ? kTable0 : kRankingTable; }

// One whole row as five words, from `src` to `dst`.
inline void copy_row(u32 dst, u32 src) {
  for (u32 w = 0; w < ROW_SIZE; w += 4) g::wr32(dst + w, g::rd32(src + w));
  g::charge(10);
}

// True when row `n` ranks above row `e`: higher key; on equal keys the higher
// name count; then the lower time. Equal in all three ranks below.
// kRankWords words (an estimate): the keys' test 4, its decision 2, the
// counts' test 6, its decision 2, the times' test 4; a path passes over the
// stages it does not reach and the decisions it does not take.
inline constexpr int kRankWords = 18;
inline bool ranks_above(u32 n, u32 e) {
  const s32 ns = g::rds32(n + ROW_SCORE), es = g::rds32(e + ROW_SCORE);
  g::charge(4);
  if (ns != es) {
    g::charge(2);
    gx::skips(6 + 2 + 4);  // the counts' and the times' stages
    return ns > es;
  }
  const u32 nc = g::rd8(n + ROW_FLAGS) & 3u, ec = g::rd8(e + ROW_FLAGS) & 3u;
  g::charge(6);
  if (nc != ec) {
    g::charge(2);
    gx::skips(2 + 4);  // the keys' decision, the times' stage
    return nc > ec;
  }
  g::charge(4);
  gx::skips(2 + 2);  // the keys' and the counts' decisions
  return g::rds32(n + ROW_TIME) < g::rds32(e + ROW_TIME);
}

// A tile block through the tile-block routine: the height goes in the stack
// word at sp + 16 of the caller's frame.
[[nodiscard]] inline bool tiles(u32 site, s32 col, s32 row, u32 entry, s32 w, s32 h) {
  return gx::call5(kTileBlock, site, u32(col), u32(row), entry, u32(w), u32(h));
}
[[nodiscard]] inline bool fill(u32 site, s32 col, s32 row, u32 tile, s32 w, s32 h) {
  return gx::call5(kFillTile, site, u32(col), u32(row), tile, u32(w), u32(h));
}

}  // namespace rankings
