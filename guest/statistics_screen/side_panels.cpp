// The statistics screen's side panels: each side's value in a label panel
// with a row of item marks up to the screen index (the current one
// blinking), the record of which side's value is larger, and the result
// mark under that side.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {

constexpr int kKept[] = {g::FP, g::S7, g::S6, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
// The seven-place fields' words (their units step thirteen before its jal).
constexpr place_words kPlaces = {.units = 13, .fill = 7, .digit = 13, .end = 9};

// Estimates, where the steps' addresses leave a split open: the final
// page's test of the layout selector, the test of the animation counter's
// bit 4 before a blink tile, and an item mark's words before its jal (its
// entry by the mod-3 multiply and its moves) in a pass of the marks' loop.
// The words around them follow from the call sites.
constexpr int kSelectorTest = 4;
constexpr int kBlinkTest = 4;
constexpr int kMarkBeforeCall = 13;

// The blink call the layouts share, 0x8009B424-0x8009B430: two words of its
// moves before its jal.
constexpr u32 kSharedBlinkFirst = 0x8009B424u, kSharedBlinkSite = 0x8009B42Cu;

// v mod 3: the program divides by 3 as the multiply-high by 0x55555556 and
// its shift, the multiply told to the charge check and its cycles beyond the
// instruction charged.
s32 mod3(s32 v) {
  gx::host_multiplies(1);
  g::charge(3);
  return v % 3;
}

// Item k's mark: the side's style when the mask's bit 8 - k is set.
u32 mark(u32 mask_shifted, u32 base, s32 k) {
  const u32 r = u32(mod3(k));
  return (mask_shifted & 0x100u) ? base + r : 801u + r;
}

// The blink entry of the current item, the index read again.
u32 blink() { return 801u + u32(mod3(g::rds16(kIndex))); }

// A 1 x 1 tile on row 13, its moves charged with the words before its jal.
[[nodiscard]] bool tile(u32 site, u32 col, u32 entry) {
  g::wr32(g::r(g::SP) + 16, 1);
  return gx::call_args(kTileBlock, site, 0, col, 13, entry, 1);
}

// The shared blink call: its two words of moves, then the tile.
[[nodiscard]] bool shared_blink(u32 col) {
  g::charge(gx::words(kSharedBlinkFirst, kSharedBlinkSite - 4));
  return tile(kSharedBlinkSite, col, blink());
}

// A blink tile's test and, where bit 4 of the animation counter is clear,
// the tile's column and entry from `test` to `last`; the rest of the path to
// the shared call is the caller's. False where the tile is not drawn (the
// tile's words and the shared call declared left out).
bool blink_runs(u32 test, u32 last) {
  g::pc(test);
  g::charge(kBlinkTest);
  if (g::rd32(kAnimation) & 0x10u) {
    gx::skips(gx::words(test, last) - kBlinkTest);  // the tile's column and entry
    gx::skips(kSharedBlinkFirst, kSharedBlinkSite + 4);
    return false;
  }
  return true;
}

// The number of items marked: index + 1, none for a negative index.
u32 marked(s32 index) { return index < 0 ? 0u : u32(index) + 1u; }

// A field's words before its units step: from `from` to the units' jal.
constexpr int field_setup(u32 from, const u32 (&sites)[3]) { return gx::words(from, sites[0] - 4) - kPlaces.units; }
// The address past a field's six places.
constexpr u32 field_end(const u32 (&sites)[3]) { return sites[0] + 8u + 4u * u32(place_pass(kPlaces)); }

// A field of seven places, its value's setup (`setup` words) first.
[[nodiscard]] bool field(int setup, u32 u, u32 row, s32 v, const u32 (&sites)[3]) {
  g::charge(setup);
  return seven_digits(u, row, v, kMediumDigit, 4, 2, sites, kPlaces);
}

// A one-side layout's code: its first word, its panels' and field's call
// sites, its item mark's call, its blink's test and its last word.
struct one_side_code {
  bool side1;
  u32 first;
  u32 panels[2];
  u32 field[3];
  u32 marks;
  u32 blink_test;
  u32 last;
};
constexpr one_side_code kLayout0 = {.side1 = false,
                                    .first = 0x8009ACE0u,
                                    .panels = {0x8009ACF4u, 0x8009AD0Cu},
                                    .field = {0x8009AD58u, 0x8009AD8Cu, 0x8009ADD0u},
                                    .marks = 0x8009AE4Cu,
                                    .blink_test = 0x8009AE68u,
                                    .last = 0x8009AEBCu};
constexpr one_side_code kLayout1 = {.side1 = true,
                                    .first = 0x8009AECCu,
                                    .panels = {0x8009AEDCu, 0x8009AEF4u},
                                    .field = {0x8009AF40u, 0x8009AF74u, 0x8009AFB8u},
                                    .marks = 0x8009B03Cu,
                                    .blink_test = 0x8009B058u,
                                    .last = 0x8009B0ACu};

// One side alone: panels, field, marks from column 17 rightwards, blink.
[[nodiscard]] bool one_side(const one_side_code& c, s32 value, u32 mask) {
  g::pc(c.first);
  if (!block_from(c.first, kTileBlock, c.panels[0], 10, 13, 391, 6, 4)) return false;
  if (!block_from(c.panels[0] + 8, c.side1 ? kTileBlock : kTileBlockMirrored, c.panels[1], 16, 13,
                  c.side1 ? 475u : 415u, 15, 4))
    return false;
  if (!field(field_setup(c.panels[1] + 8, c.field), 29, 14, value, c.field)) return false;
  // The item marks: the loop's setup, then a pass for each item up to the
  // index, its end running on to the blink's test.
  const int after = gx::words(c.marks + 8, c.blink_test - 4), pass = kMarkBeforeCall + 2 + after;
  g::charge(gx::words(field_end(c.field), c.marks - 4) - kMarkBeforeCall);
  const s32 index = g::rds16(kIndex);
  if (index < 0) gx::skips(pass);  // no item marked
  u32 m = mask;
  for (s32 k = 0; k <= index; ++k) {
    g::charge(kMarkBeforeCall);
    if (!tile(c.marks, u32(17 + k), mark(m, c.side1 ? 798u : 795u, k))) return false;
    m <<= 1;
    gx::pass_end(k < index, after, pass);
  }
  if (!blink_runs(c.blink_test, c.last)) return true;
  g::charge(gx::words(c.blink_test, c.last) - kBlinkTest);  // the tile's column and entry, the jump on
  return shared_blink(marked(index) + 16);
}

// Both sides: three panels, two fields, marks spreading outwards from the
// centre, two blink tiles.
[[nodiscard]] bool both_sides(s32 v0, s32 v1, u32 mask0, u32 mask1) {
  constexpr u32 f0[3] = {0x8009B13Cu, 0x8009B170u, 0x8009B1B4u}, f1[3] = {0x8009B224u, 0x8009B258u, 0x8009B29Cu};
  constexpr u32 kMark0 = 0x8009B31Cu, kMark1 = 0x8009B368u, kBlinkTestAt = 0x8009B384u, kBlink0 = 0x8009B3E4u;
  g::pc(0x8009B0B0u);
  if (!block_from(0x8009B0B0u, kTileBlock, 0x8009B0C0u, 17, 13, 367, 6, 4)) return false;
  if (!block_from(0x8009B0C8u, kTileBlock, 0x8009B0D8u, 2, 13, 415, 15, 4)) return false;
  if (!block_from(0x8009B0E0u, kTileBlock, 0x8009B0F0u, 23, 13, 475, 15, 4)) return false;
  if (!field(field_setup(0x8009B0F8u, f0), 14, 14, v0, f0)) return false;
  if (!field(field_setup(field_end(f0), f1), 36, 14, v1, f1)) return false;
  // The item marks: the loop's setup, then a pass for each item up to the
  // index, side 0's mark and side 1's, its end running on to the blink's test.
  const int between = gx::words(kMark0 + 8, kMark1 - 4), after = gx::words(kMark1 + 8, kBlinkTestAt - 4);
  const int pass = kMarkBeforeCall + 2 + between + 2 + after;
  g::charge(gx::words(field_end(f1), kMark0 - 4) - kMarkBeforeCall);
  const s32 index = g::rds16(kIndex);
  if (index < 0) gx::skips(pass);  // no item marked
  u32 m0 = mask0, m1 = mask1;
  for (s32 k = 0; k <= index; ++k) {
    g::charge(kMarkBeforeCall);
    if (!tile(kMark0, u32(15 - k), mark(m0, 795, k))) return false;
    g::charge(between);
    if (!tile(kMark1, u32(24 + k), mark(m1, 798, k))) return false;
    m0 <<= 1;
    m1 <<= 1;
    gx::pass_end(k < index, after, pass);
  }
  if (!blink_runs(kBlinkTestAt, 0x8009B420u)) return true;
  const u32 n = marked(index);
  g::charge(gx::words(kBlinkTestAt, kBlink0 - 4) - kBlinkTest);  // side 0's column and entry
  if (!tile(kBlink0, 16 - n, blink())) return false;
  g::charge(gx::words(kBlink0 + 8, 0x8009B420u));  // side 1's column and entry, the jump on
  return shared_blink(n + 23);
}

}  // namespace

// a0, a1 = the sides' values, a2, a3 = their item masks (bits 8-0). The
// final page shows only the two values; the other pages show the layout's
// panels and record which value is larger in bits 0 and 1 of the flags.
// The return's delay slot is an entry that runs on into the total row.
GUEST_ROUTINE(8009AA98, 8009B490, 0x8009B490u) {
  if (gx::run_on(pc, 0x8009B490u, kTotalRow)) return;
  constexpr u32 kFinal0[3] = {0x8009AB40u, 0x8009AB74u, 0x8009ABB8u};
  constexpr u32 kFinal1[3] = {0x8009AC28u, 0x8009AC5Cu, 0x8009ACA0u};
  // The frame, its saves and the arguments kept, 0x8009AA98-0x8009AACC.
  gx::frame fr(64, 60);
  keep_regs(fr, kKept, 9, 56);
  const s32 v0 = g::rs(g::A0), v1 = g::rs(g::A1);
  const u32 mask0 = g::r(g::A2), mask1 = g::r(g::A3);
  g::r(g::S7, u32(v0));
  g::r(g::FP, u32(v1));
  g::r(g::S5, mask0);
  g::r(g::S6, mask1);
  g::charge(gx::words(0x8009AA98u, 0x8009AACCu));
  // The mode's test, 0x8009AAD0-0x8009AADC.
  g::pc(0x8009AAD0u);
  g::charge(gx::words(0x8009AAD0u, 0x8009AADCu));
  if (g::rd32(kScreenMode) != 3u) {
    gx::skips(0x8009AAE0u, 0x8009B45Cu);  // all but the exit
  } else {
    // The index's test, 0x8009AAE0-0x8009AAEC.
    g::pc(0x8009AAE0u);
    g::charge(gx::words(0x8009AAE0u, 0x8009AAECu));
    if (g::rds16(kIndex) == 9) {
      // The final page, 0x8009AAF0-0x8009ACD0: the selector's test, then
      // both fields on row 13 and the jump to the exit.
      g::pc(0x8009AAF0u);
      g::charge(kSelectorTest);
      if (g::rds16(kSelector) < 2) {
        gx::skips(gx::words(0x8009AAF0u, 0x8009ACD0u) - kSelectorTest);  // the two fields
      } else {
        if (!field(field_setup(0x8009AAF0u, kFinal0) - kSelectorTest, 14, 13, v0, kFinal0)) return;
        if (!field(field_setup(field_end(kFinal0), kFinal1), 36, 13, v1, kFinal1)) return;
        g::charge(gx::words(field_end(kFinal1), 0x8009ACD0u));
      }
      gx::skips(0x8009ACD4u, 0x8009B45Cu);  // the layouts and the flags
    } else {
      gx::skips(0x8009AAF0u, 0x8009ACD0u);  // the final page
      // The selector's read and test, 0x8009ACD4-0x8009ACDC; any value but 0
      // read again at 0x8009AEC0-0x8009AEC8.
      g::pc(0x8009ACD4u);
      g::charge(gx::words(0x8009ACD4u, 0x8009ACDCu));
      bool ok;
      if (g::rds16(kSelector) == 0) {
        gx::skips(0x8009AEC0u, 0x8009B420u);  // the second read, layouts 1 and 2
        ok = one_side(kLayout0, v0, mask0);
      } else {
        gx::skips(0x8009ACE0u, 0x8009AEBCu);  // layout 0
        g::pc(0x8009AEC0u);
        g::charge(gx::words(0x8009AEC0u, 0x8009AEC8u));
        if (g::rds16(kSelector) == 1) {
          gx::skips(0x8009B0B0u, 0x8009B420u);  // layout 2
          ok = one_side(kLayout1, v1, mask1);
        } else {
          gx::skips(0x8009AECCu, 0x8009B0ACu);  // layout 1
          ok = both_sides(v0, v1, mask0, mask1);
        }
      }
      if (!ok) return;
      // The larger side's flag, 0x8009B434-0x8009B45C: the first test (3
      // words), bit 0's write and the jump past the rest (4), the second
      // test (2) and bit 1's write (2); the split is an estimate.
      g::pc(0x8009B434u);
      g::charge(3);
      if (v1 < v0) {
        g::wr32(kFlags, g::rd32(kFlags) | 1u);
        g::charge(4);
        gx::skips(2 + 2);  // the second test and its write
      } else {
        gx::skips(4);  // bit 0's write
        g::charge(2);
        if (v0 < v1) g::wr32(kFlags, g::rd32(kFlags) | 2u);
        gx::step_if(v0 < v1, 2);
      }
    }
  }
  // The exit, 0x8009B460-0x8009B490: the registers restored, the frame
  // released.
  g::pc(0x8009B460u);
  restore_regs(fr, kKept, 9, 56);
  g::charge(gx::words(0x8009B460u, 0x8009B490u) - 2);
  fr.pop();
  g::ret();
}

// The result mark under each side found larger, two-side layouts only. The
// return's delay slot is an entry that runs on into the percentage value.
GUEST_ROUTINE(8009B9E0, 8009BA64, 0x8009BA64u) {
  if (gx::run_on(pc, 0x8009BA64u, kPercentValue)) return;
  // The frame, 0x8009B9E0-0x8009B9E4.
  gx::frame fr(32, 24);
  g::charge(gx::words(0x8009B9E0u, 0x8009B9E4u));
  // The tests, 0x8009B9E8-0x8009BA04: the mode's (6 words) and the
  // selector's (2), their split an estimate.
  g::pc(0x8009B9E8u);
  g::charge(6);
  if (g::rd32(kScreenMode) != 3u) {
    gx::skips(2);                         // the selector's test
    gx::skips(0x8009BA08u, 0x8009BA54u);  // both marks
  } else {
    g::charge(2);
    if (g::rds16(kSelector) < 2) {
      gx::skips(0x8009BA08u, 0x8009BA54u);  // both marks
    } else {
      // Each mark, ten words: its flag bit's test (four, the delay slot
      // holding a move, an estimate), the other moves and the jal pair.
      g::pc(0x8009BA08u);
      g::charge(4);
      if (g::rd32(kFlags) & 1u) {
        g::wr32(g::r(g::SP) + 16, 2);
        if (!gx::call4(kTileBlock, 0x8009BA28u, 2, 17, 804, 5)) return;
      } else {
        gx::skips(6);  // the mark's moves and call
      }
      g::pc(0x8009BA30u);
      g::charge(4);
      if (g::rd32(kFlags) & 2u) {
        g::wr32(g::r(g::SP) + 16, 2);
        if (!gx::call4(kTileBlock, 0x8009BA50u, 33, 17, 804, 5)) return;
      } else {
        gx::skips(6);  // the mark's moves and call
      }
    }
  }
  // The exit, 0x8009BA58-0x8009BA64.
  g::pc(0x8009BA58u);
  g::charge(gx::words(0x8009BA58u, 0x8009BA64u) - 2);
  fr.pop();
  g::ret();
}
