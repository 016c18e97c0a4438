// Guest data of the statistics screen shown after a run: its state block,
// the tile-table entries and models it draws, and the text-layer block
// routines it draws with.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace statistics_screen {

// ---- state block ------------------------------------------------------------------------
constexpr u32 kIndex = 0x802CEAF0u;      // s16: screen index 0-9, -1 closed
constexpr u32 kSelector = 0x802CEAF2u;   // s16: 0 side 0, 1 side 1, 2+ both sides
constexpr u32 kPhase = 0x802CEAF4u;      // s16: 0 open, 1 flash started, 2 final
constexpr u32 kFlags = 0x802CEAF8u;      // word: bit 0/1 comparison marks, bit 2 label armed
constexpr u32 kAnimation = 0x802CEAFCu;  // word: animation counter, 0 stopped
constexpr u32 kCountdown = 0x802CEB00u;  // s32: >0 frames to the label, <0 frames to closing
constexpr u32 kFlash = 0x802CEB04u;      // s32: flash counter, 0 none

// ---- other subsystems' words and routines --------------------------------------------------
using prog::kScreenMode;
using prog::kPause;
using prog::kClearPage;
using prog::kSetTextMode;
using prog::kTileBlock;  // (column, row, entry, width), fifth: height
using prog::kTileBlockMirrored;
using prog::kFillEntry;
using prog::kRiseLimited;
using prog::kModelDrawPrefixed;  // (model, x, y, z), angles +16..24, +28 parameter

// ---- the screen's routines ------------------------------------------------------------------
constexpr u32 kBackdrop = 0x8009A4FCu;
constexpr u32 kOpen = 0x8009A5FCu;  // (index, selector)
constexpr u32 kStartFlash = 0x8009A6B0u;
constexpr u32 kFinalPhase = 0x8009A714u;
constexpr u32 kHeading = 0x8009A724u;
constexpr u32 kLabels = 0x8009A968u;
constexpr u32 kArmLabel = 0x8009AA7Cu;
constexpr u32 kLargeNumber = 0x8009A1B0u;   // (column, row, value)
constexpr u32 kMediumNumber = 0x8009A2FCu;  // (column, row, value)
constexpr u32 kMarkRow = 0x8009A438u;       // (column, row, nine-bit mask)
constexpr u32 kSidePanels = 0x8009AA98u;    // (side 0 value, side 1 value, side 0 mask, side 1 mask)
constexpr u32 kTotalRow = 0x8009B494u;      // (value)
constexpr u32 kTimeBlock = 0x8009B640u;     // (duration in frames, 60 to the second, bonus)
constexpr u32 kResultMarks = 0x8009B9E0u;
constexpr u32 kPercentValue = 0x8009BA68u;  // (column, row, tenths of a per cent)
constexpr u32 kPercentPanel = 0x8009BC90u;  // (side 0 value, side 1 value)
using prog::kReset;
using prog::kStatsLeave;
using prog::kStatsFrame;

// ---- palette, fades and the status display ------------------------------------------------
using prog::kColourToEntry;
using prog::kPaletteRotate;
using prog::kFadeDown;  // (colour, frames): from the colour to the picture
using prog::kFadeUp;    // (colour, frames): from the picture to the colour
using prog::kFallLimited;
using prog::kFadeStop;
constexpr u32 kHideStatus = 0x800CDBC4u;  // hides the in-game status display

// ---- tile-table entries ---------------------------------------------------------------------
constexpr u32 kLargeDigit = 11;   // + 6 d: 2 x 3
constexpr u32 kMediumDigit = 71;  // + 4 d: 2 x 2
constexpr u32 kBlankEntry = 112;

// A block of tile-table entries through one of the block routines: the
// height goes in the outgoing word at sp + 16.
[[nodiscard]] inline bool block(u32 routine, u32 site, u32 col, u32 row, u32 entry, u32 w, u32 h) {
  return gx::call5(routine, site, col, row, entry, w, h);
}

// ---- scrolling text screen --------------------------------------------------------------
constexpr u32 kScrollPosition = 0x802CEB08u;  // s32: 1/60 pixel lines; 960 a text row
constexpr u32 kScrollSpeed = 0x802CEB0Cu;     // s32: added each step; 0 stopped
constexpr u32 kScrollLine = 0x802CEB10u;      // s32: next record of the line table
constexpr u32 kScrollNextRow = 0x802CEB14u;   // s32: unwrapped row of the next line
constexpr u32 kLines = 0x8023E0B0u;           // records of 20 bytes: space, picture, column, width, height
constexpr u32 kLineBytes = 20u;
constexpr u32 kTileStarts = 0x8023E630u;      // s32 per picture: its first tile-table index
constexpr u32 kPictureOffsets = 0x8023E54Cu;  // s32 per picture: offset in 128-byte units
using prog::kFontArea;
constexpr u32 kSpecialPicture = 0xABD6D870u;  // picture 57: 29 characters
constexpr u32 kSlots = 0xA6804000u;           // character slots of 8 KB
using prog::kTileTableMain;
using prog::kTilemap;
constexpr u32 kBeamStatus = 0xA682000Eu;  // K2R8 halfword; bit 0 holds the scroll
using prog::kFillTile;                    // (column, row, cell, width), fifth: height
using prog::kYScrollWord;
using prog::kXScrollWord;
constexpr u32 kPaletteSet = 0x80002B30u;
using prog::kK5m1Reg2A;
constexpr u32 kK5m1Regs24 = 0x800030DCu;
constexpr u32 kLoadPicture = 0x8009C5C0u;  // (picture, slot)
using prog::kScrollStart;
constexpr u32 kPlacePicture = 0x8009C6FCu;  // (column, row, index, slot), +16 width, +20 height
using prog::kScrollStep;
using prog::kScrollClear;

// The words of a seven-place number's steps: the units step's before its
// jal (the argument moves and the height's store included); in a pass of the
// six places, four of the place's test, the blank fill's before its jal (its
// jal pair and the jump past the digit after them), the digit's before its
// jal, and the pass's end (the next quotient and the branch back).
struct place_words {
  int units;
  int fill;
  int digit;
  int end;
};

// The words of one pass of the six places: the place's test, the blank
// fill's side, the digit's side and the pass's end.
constexpr int place_pass(const place_words& w) { return 4 + (w.fill + 2 + 2) + (w.digit + 2) + w.end; }

// A block whose code from `from` up to its jal at `site` sets its arguments
// and the height at sp + 16: the words between them charged there.
[[nodiscard]] inline bool block_from(u32 from, u32 routine, u32 site, u32 col, u32 row, u32 entry, u32 w, u32 h) {
  g::wr32(g::r(g::SP) + 16, h);
  g::charge(gx::words(from, site - 4));
  return gx::call_args(routine, site, 0, col, row, entry, w);
}

// A seven-place number of 2-cell-wide digits, units at column `u`, leading
// places blank: the units first, then six places leftwards. `sites` are the
// call sites of the units, the blank fill and the other digits.
[[nodiscard]] inline bool seven_digits(u32 u, u32 row, s32 v, u32 first, u32 per, u32 h, const u32 (&sites)[3],
                                       const place_words& w) {
  const int fill_side = w.fill + 2 + 2, digit_side = w.digit + 2, pass = place_pass(w);
  // Each division by 10 is a multiply by its reciprocal (one for a digit's
  // quotient and remainder), its cycles beyond the instruction charged.
  gx::host_multiplies(1);
  g::charge(w.units + 3);
  const s32 units = v % 10;
  s32 q = v / 10;
  g::wr32(g::r(g::SP) + 16, h);
  if (!gx::call_args(kTileBlock, sites[0], 0, u, row, first + per * u32(units), 2)) return false;
  for (u32 k = 1; k <= 6; ++k) {
    g::charge(4);
    if (q != 0) {
      gx::skips(fill_side);  // the blank fill
      g::charge(w.digit - 5);
      if (!block(kTileBlock, sites[2], u - 2 * k, row, first + per * u32(q % 10), 2, h)) return false;
    } else {
      gx::skips(digit_side);  // the digit
      g::charge(w.fill - 5);
      if (!block(kFillEntry, sites[1], u - 2 * k, row, kBlankEntry, 2, h)) return false;
      g::charge(2);
    }
    q /= 10;
    gx::host_multiplies(1);
    gx::pass_end(k < 6, w.end + 3, pass);
  }
  return true;
}

// Registers a routine keeps in its frame: `regs[i]` at `top - 4 i`.
inline void keep_regs(const gx::frame& fr, const int* regs, int n, u32 top) {
  for (int i = 0; i < n; ++i) fr.keep(regs[i], top - 4u * u32(i));
}
inline void restore_regs(const gx::frame& fr, const int* regs, int n, u32 top) {
  for (int i = 0; i < n; ++i) fr.restore(regs[i], top - 4u * u32(i));
}

}  // namespace statistics_screen
