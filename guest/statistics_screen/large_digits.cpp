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
// `entry_words` the words that form a digit's tile-table entry. The split
// between the steps is an estimate: the frame's eight words, three moves,
// seven of a quotient by 10, four of its remainder and the entry's words
// before the units' call, three after it; in a pass three of the test, the
// fill's call on one side, the digit's quotient, remainder, entry and call on
// the other, six of the next quotient and the branch back; the reloads' nine.
// The call sites and the pass's place are plausible ones, laid out by that
// split.
void number(u32 base, u32 digit0, u32 per_digit, u32 height, int entry_words) {
  const int digit_words = 5 + 4 + entry_words;
  const int pass_words = 3 + 7 + digit_words + 7 + 6;
  const u32 units_site = base + 4u * u32(8 + 3 + 7 + 4 + entry_words + 5), pass = units_site + 8u + 4u * 3u;
  const u32 fill_site = pass + 4u * (3u + 5u), digit_site = pass + 4u * u32(3 + 7 + digit_words + 5);
  gx::frame fr(56, 48);
  keep_all(fr);
  s32 col = g::rs(g::A0) + 12;
  const u32 row = g::r(g::A1);
  s32 v = g::rs(g::A2);
  // Each division by 10 a multiply by its reciprocal, as in the screen's other
  // digit fields: one for the units, two for a place that is drawn.
  gx::host_multiplies(1);
  g::charge(8 + 3 + 7 + 4 + entry_words + 3);
  s32 q = v / 10;
  if (!block(kTileBlock, units_site, u32(col), row, digit0 + per_digit * u32(v - 10 * q), 2, height)) return;
  g::charge(3);
  v = q;
  col -= 2;
  for (int k = 0; k < 6; ++k) {
    g::pc(pass);
    g::charge(3);
    if (v == 0) {
      gx::skips(digit_words + 7);  // the digit's quotient, entry and call
      if (!block(kFillEntry, fill_site, u32(col), row, kBlankEntry, 2, height)) return;
    } else {
      gx::skips(7);  // the blank fill's call
      q = v / 10;
      gx::host_multiplies(1);
      g::charge(digit_words + 3);
      if (!block(kTileBlock, digit_site, u32(col), row, digit0 + per_digit * u32(v - 10 * q), 2, height)) return;
    }
    v = v / 10;
    col -= 2;
    gx::host_multiplies(1);
    gx::pass_end(k + 1 < 6, 6 + 3, pass_words);
  }
  g::pc(pass + 4u * u32(pass_words));
  restore_all(fr);
  g::charge(9);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = column, a1 = row, a2 = value: large digits.
GUEST_ROUTINE(8009A1B0, 8009A2F8) { number(0x8009A1B0u, kLargeDigit, 6, 3, 4); }

// a0 = column, a1 = row, a2 = value: medium digits.
GUEST_ROUTINE(8009A2FC, 8009A434) { number(0x8009A2FCu, kMediumDigit, 4, 2, 2); }

// a0 = column, a1 = row, a2 = mask: bit 8 the leftmost mark; a set bit shows
// the position's own mark, a clear one the repeating clear pattern. The split
// between the steps is an estimate: ten words before the loop; in a pass three
// of the bit's test, four of the set mark's entry, ten of the clear pattern's
// entry (its place of three), the call's seven, four of the shift and the
// branch back; nine after it. The call site and the places are plausible
// ones, laid out by that split.
GUEST_ROUTINE(8009A438, 8009A4F8) {
  constexpr int kSet = 4, kClear = 10, kPass = 3 + kSet + kClear + 7 + 4;
  gx::frame fr(56, 48);
  keep_all(fr);
  const u32 col = g::r(g::A0), row = g::r(g::A1);
  u32 mask = g::r(g::A2);
  g::charge(10);
  for (u32 k = 0; k < 9; ++k) {
    g::pc(0x8009A460u);
    g::charge(3);
    u32 entry;
    if (mask & 0x100u) {
      entry = 795u + k;
      g::charge(kSet);
      gx::skips(kClear);  // the clear pattern's entry
    } else {
      entry = 804u + k % 3u;
      g::charge(kClear);
      gx::skips(kSet);  // the set mark's entry
    }
    if (!block(kTileBlock, 0x8009A4B8u, col + k, row, entry, 1, 1)) return;
    mask <<= 1;
    gx::pass_end(k + 1 < 9, 4, kPass);
  }
  g::pc(0x8009A4D0u);
  restore_all(fr);
  g::charge(9);
  fr.pop();
  g::ret();
}
