// Numbers of up to seven digits in large (2 x 3) or medium (2 x 2) digits,
// right-aligned with blank areas for leading zeros, and a row of nine marks
// from a nine-bit mask. Entered through code addresses in program data.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {

constexpr int kKept[] = {g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};

void keep_all(const gx::frame& fr) {
  for (int i = 0; i < 6; ++i) fr.keep(kKept[i], 44u - 4u * u32(i));
}
void restore_all(const gx::frame& fr) {
  for (int i = 0; i < 6; ++i) fr.restore(kKept[i], 44u - 4u * u32(i));
}

// Units at column + 12, then six places leftwards, blank once the value is 0.
void number(u32 base, u32 digit0, u32 per_digit, u32 height) {
  gx::frame fr(56, 48);
  keep_all(fr);
  s32 col = g::rs(g::A0) + 12;
  const u32 row = g::r(g::A1);
  s32 v = g::rs(g::A2);
  // Each division by 10 a multiply by its reciprocal, as in the screen's other
  // digit fields: one for the units, two for a place that is drawn.
  gx::host_multiplies(1);
  g::charge(10 + 3);
  s32 q = v / 10;
  if (!block(kTileBlock, base + 0x40u, u32(col), row, digit0 + per_digit * u32(v - 10 * q), 2, height)) return;
  v = q;
  col -= 2;
  for (int k = 0; k < 6; ++k) {
    g::pc(base + 0x50u);
    g::charge(3);
    if (v == 0) {
      if (!block(kFillEntry, base + 0x70u, u32(col), row, kBlankEntry, 2, height)) return;
    } else {
      q = v / 10;
      gx::host_multiplies(1);
      g::charge(3);
      if (!block(kTileBlock, base + 0x98u, u32(col), row, digit0 + per_digit * u32(v - 10 * q), 2, height)) return;
    }
    v = v / 10;
    col -= 2;
    gx::host_multiplies(1);
    g::loop(6 + 3);
  }
  g::pc(base + 0x100u);
  restore_all(fr);
  g::charge(9);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = column, a1 = row, a2 = value: large digits.
GUEST_ROUTINE(8009A1B0, 8009A2F8) { number(0x8009A1B0u, kLargeDigit, 6, 3); }

// a0 = column, a1 = row, a2 = value: medium digits.
GUEST_ROUTINE(8009A2FC, 8009A434) { number(0x8009A2FCu, kMediumDigit, 4, 2); }

// a0 = column, a1 = row, a2 = mask: bit 8 the leftmost mark; a set bit shows
// the position's own mark, a clear one the repeating clear pattern.
GUEST_ROUTINE(8009A438, 8009A4F8) {
  gx::frame fr(56, 48);
  keep_all(fr);
  const u32 col = g::r(g::A0), row = g::r(g::A1);
  u32 mask = g::r(g::A2);
  g::charge(10);
  for (u32 k = 0; k < 9; ++k) {
    g::pc(0x8009A470u);
    const u32 entry = (mask & 0x100u) ? 795u + k : 804u + k % 3u;
    g::charge(6);
    if (!block(kTileBlock, 0x8009A4A8u, col + k, row, entry, 1, 1)) return;
    mask <<= 1;
    g::loop(4);
  }
  g::pc(0x8009A4D4u);
  restore_all(fr);
  g::charge(9);
  fr.pop();
  g::ret();
}
