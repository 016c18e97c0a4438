// The statistics screen's side panels: each side's value in a label panel
// with a row of item marks up to the screen index (the current one
// blinking), the record of which side's value is larger, and the result
// mark under that side.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {

constexpr int kKept[] = {g::FP, g::S7, g::S6, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
// The seven-place fields' words (their units step thirteen before its jal).
constexpr place_words kPlaces = {13, 7, 13, 9};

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

// One side alone: panels, field, marks from column 17 rightwards, blink.
[[nodiscard]] bool one_side(bool side1, s32 value, u32 mask) {
  g::pc(side1 ? 0x8009AECCu : 0x8009ACE0u);
  if (!block(kTileBlock, side1 ? 0x8009AEDCu : 0x8009ACF4u, 10, 13, 391, 6, 4)) return false;
  if (!block(side1 ? kTileBlock : kTileBlockMirrored, side1 ? 0x8009AEF4u : 0x8009AD0Cu, 16, 13, side1 ? 475u : 415u,
             15, 4))
    return false;
  const u32 fs0[3] = {0x8009AD58u, 0x8009AD8Cu, 0x8009ADD0u}, fs1[3] = {0x8009AF40u, 0x8009AF74u, 0x8009AFB8u};
  if (!seven_digits(29, 14, value, kMediumDigit, 4, 2, side1 ? fs1 : fs0, kPlaces)) return false;
  const s32 index = g::rds16(kIndex);
  u32 m = mask;
  for (s32 k = 0; k <= index; ++k) {
    g::charge(8);
    if (!block(kTileBlock, side1 ? 0x8009B03Cu : 0x8009AE4Cu, u32(17 + k), 13, mark(m, side1 ? 798u : 795u, k), 1, 1))
      return false;
    m <<= 1;
    g::loop(4);
  }
  g::pc(side1 ? 0x8009B058u : 0x8009AE68u);
  g::charge(4);
  if ((g::rd32(kAnimation) & 0x10u) == 0) {
    const s32 n = index < 0 ? 0 : index + 1;
    if (!block(kTileBlock, 0x8009B42Cu, u32(n + 16), 13, blink(), 1, 1)) return false;
  }
  return true;
}

// Both sides: three panels, two fields, marks spreading outwards from the
// centre, two blink tiles.
[[nodiscard]] bool both_sides(s32 v0, s32 v1, u32 mask0, u32 mask1) {
  g::pc(0x8009B0B0u);
  if (!block(kTileBlock, 0x8009B0C0u, 17, 13, 367, 6, 4)) return false;
  if (!block(kTileBlock, 0x8009B0D8u, 2, 13, 415, 15, 4)) return false;
  if (!block(kTileBlock, 0x8009B0F0u, 23, 13, 475, 15, 4)) return false;
  if (!seven_digits(14, 14, v0, kMediumDigit, 4, 2, {0x8009B13Cu, 0x8009B170u, 0x8009B1B4u}, kPlaces)) return false;
  if (!seven_digits(36, 14, v1, kMediumDigit, 4, 2, {0x8009B224u, 0x8009B258u, 0x8009B29Cu}, kPlaces)) return false;
  const s32 index = g::rds16(kIndex);
  u32 m0 = mask0, m1 = mask1;
  for (s32 k = 0; k <= index; ++k) {
    g::charge(8);
    if (!block(kTileBlock, 0x8009B31Cu, u32(15 - k), 13, mark(m0, 795, k), 1, 1)) return false;
    g::charge(6);
    if (!block(kTileBlock, 0x8009B368u, u32(24 + k), 13, mark(m1, 798, k), 1, 1)) return false;
    m0 <<= 1;
    m1 <<= 1;
    g::loop(4);
  }
  g::pc(0x8009B384u);
  g::charge(4);
  if ((g::rd32(kAnimation) & 0x10u) == 0) {
    const s32 n = index < 0 ? 0 : index + 1;
    if (!block(kTileBlock, 0x8009B3E4u, u32(16 - n), 13, blink(), 1, 1)) return false;
    if (!block(kTileBlock, 0x8009B42Cu, u32(n + 23), 13, blink(), 1, 1)) return false;
  }
  return true;
}

}  // namespace

// a0, a1 = the sides' values, a2, a3 = their item masks (bits 8-0). The
// final page shows only the two values; the other pages show the layout's
// panels and record which value is larger in bits 0 and 1 of the flags.
// The return's delay slot is an entry that runs on into the total row.
GUEST_ROUTINE(8009AA98, 8009B490, 0x8009B490u) {
  if (gx::run_on(pc, 0x8009B490u, kTotalRow)) return;
  gx::frame fr(64, 60);
  keep_regs(fr, kKept, 9, 56);
  const s32 v0 = g::rs(g::A0), v1 = g::rs(g::A1);
  const u32 mask0 = g::r(g::A2), mask1 = g::r(g::A3);
  g::r(g::S7, u32(v0));
  g::r(g::FP, u32(v1));
  g::r(g::S5, mask0);
  g::r(g::S6, mask1);
  g::pc(0x8009AAD0u);
  // The frame, the arguments kept and the mode's test (20), and 408 words
  // more than the named steps' own charges give (the layouts' own copies of
  // the shared steps among them), an estimate charged here.
  g::charge(20 + 406);
  if (g::rd32(kScreenMode) == 3u) {
    g::charge(4);
    if (g::rds16(kIndex) == 9) {
      g::charge(4);
      if (g::rds16(kSelector) >= 2) {
        if (!seven_digits(14, 13, v0, kMediumDigit, 4, 2, {0x8009AB40u, 0x8009AB74u, 0x8009ABB8u}, kPlaces)) return;
        if (!seven_digits(36, 13, v1, kMediumDigit, 4, 2, {0x8009AC28u, 0x8009AC5Cu, 0x8009ACA0u}, kPlaces)) return;
      }
    } else {
      g::pc(0x8009ACD4u);
      const s16 sel = g::rds16(kSelector);
      g::charge(4);
      bool ok;
      if (sel == 0)
        ok = one_side(false, v0, mask0);
      else if (g::rds16(kSelector) == 1)
        ok = one_side(true, v1, mask1);
      else
        ok = both_sides(v0, v1, mask0, mask1);
      if (!ok) return;
      g::pc(0x8009B434u);
      g::charge(4);
      if (v1 < v0) {
        g::wr32(kFlags, g::rd32(kFlags) | 1u);
        g::charge(3);
      } else if (v0 < v1) {
        g::wr32(kFlags, g::rd32(kFlags) | 2u);
        g::charge(5);
      }
    }
  }
  g::pc(0x8009B460u);
  restore_regs(fr, kKept, 9, 56);
  g::charge(12);
  fr.pop();
  g::ret();
}

// The result mark under each side found larger, two-side layouts only. The
// return's delay slot is an entry that runs on into the percentage value.
GUEST_ROUTINE(8009B9E0, 8009BA64, 0x8009BA64u) {
  if (gx::run_on(pc, 0x8009BA64u, kPercentValue)) return;
  gx::frame fr(32, 24);
  g::pc(0x8009B9E8u);
  g::charge(8);
  if (g::rd32(kScreenMode) == 3u) {
    g::charge(2);  // the layout selector's test
    if (g::rds16(kSelector) >= 2) {
      g::charge(3);
      if (g::rd32(kFlags) & 1u) {
        if (!block(kTileBlock, 0x8009BA28u, 2, 17, 804, 5, 2)) return;
      }
      g::pc(0x8009BA30u);
      g::charge(3);
      if (g::rd32(kFlags) & 2u) {
        if (!block(kTileBlock, 0x8009BA50u, 33, 17, 804, 5, 2)) return;
      }
    }
  }
  g::pc(0x8009BA58u);
  g::charge(2);
  fr.pop();
  g::ret();
}
