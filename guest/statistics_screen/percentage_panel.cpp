// The statistics screen's percentage panel: a framed band with a label and
// one or two percentages (tenths of a per cent, one decimal) in medium
// digits with a point and a sign block.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {
constexpr int kKept8[] = {g::S7, g::S6, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
constexpr int kKept5[] = {g::S4, g::S3, g::S2, g::S1, g::S0};
constexpr u32 kPoint = 838, kSign = 834;
}  // namespace

// a0 = column, a1 = top row, a2 = value in tenths of a per cent. The split
// between the steps is an estimate: sixteen words of the frame, the moves
// and the test for 1000; a block seven, a digit's entry two, a divide three
// with two of its checks; the jump past the other side two. The call sites
// are plausible ones, laid out by that split.
GUEST_ROUTINE(8009BA68, 8009BC8C) {
  constexpr int kBlock = 7, kDivide = 3 + 2, kEntry = 2, kFull = 3 * kBlock + kBlock + 2,
                kHundreds = kDivide + kEntry + kBlock + 2 * kDivide - 1 + kEntry + kBlock + 2,
                kTens = kDivide + kEntry + kBlock, kTail = kBlock + kDivide + kEntry + kBlock + kBlock;
  gx::frame fr(64, 56);
  keep_regs(fr, kKept8, 8, 52);
  const u32 x = g::r(g::A0), y = g::r(g::A1);
  const s32 v = g::rs(g::A2);
  g::charge(12);  // the frame and two of the moves
  g::pc(0x8009BA98u);
  g::charge(4);
  auto digit = [&](u32 site, u32 col, s32 d) {
    return block(kTileBlock, site, col, y, kMediumDigit + 4u * u32(d), 2, 2);
  };
  if (v == 1000) {
    gx::skips(3 + kHundreds + kTens + kTail);  // the other values' digits
    if (!digit(0x8009BABCu, x, 1)) return;
    if (!digit(0x8009BAD8u, x + 2, 0)) return;
    if (!digit(0x8009BAF4u, x + 4, 0)) return;
    if (!block(kTileBlock, 0x8009BB10u, x + 6, y, kSign, 2, 2)) return;
    g::charge(2);
  } else {
    gx::skips(kFull);  // the digits of 1000
    g::charge(3);
    // Each division and each mod 10 a signed division: a divide; the digits
    // are drawn between them, so none shares another's (the second digit's
    // divides share their divisor's load).
    if (v >= 100) {
      gx::skips(kTens);  // the tens alone
      gx::host_divides(1);
      g::charge(kDivide + kEntry + 35);
      if (!digit(0x8009BB5Cu, x, v / 100)) return;
      gx::host_divides(2);
      g::charge(2 * kDivide - 1 + kEntry + 2 * 35);
      if (!digit(0x8009BBA4u, x + 2, (v / 10) % 10)) return;
      g::charge(2);
    } else {
      gx::skips(kHundreds);  // the hundreds and tens
      gx::host_divides(1);
      g::charge(kDivide + kEntry + 35);
      if (!digit(0x8009BBE4u, x + 2, v / 10)) return;
    }
    if (!block(kTileBlock, 0x8009BC00u, x + 4, y + 1, kPoint, 1, 1)) return;
    gx::host_divides(1);
    g::charge(kDivide + kEntry + 35);
    if (!digit(0x8009BC38u, x + 5, v % 10)) return;
    if (!block(kTileBlock, 0x8009BC54u, x + 7, y, kSign, 2, 2)) return;
  }
  g::pc(0x8009BC5Cu);
  restore_regs(fr, kKept8, 8, 52);
  g::charge(11);
  fr.pop();
  g::ret();
}

// a0, a1 = the two sides' values: the band, the label, the corners and the
// value of the side shown (both on the two-side layout). Screen mode 3 only.
// The split between the steps is an estimate: twelve words of the frame and
// the mode's test, seven of the layout's tests, 36 of the one-value layout's
// positions (its jump past the other's included) and 31 of the other's, one
// before the columns, eighteen of a column's pass; three blocks of seven; two
// of the value's test, the one-value layout's side choice and call eleven, the
// two calls ten. The call sites are plausible ones, laid out by that split.
GUEST_ROUTINE(8009BC90, 8009BF08) {
  constexpr int kBlock = 7, kOneSet = 36, kBothSet = 31, kOne = 3 + 2 + 1 + 5, kBoth = 2 * 5, kPass = 2 * kBlock + 4;
  constexpr int kDrawn = 7 + kOneSet + kBothSet + 1 + kPass + 3 * kBlock + 2 + kOne + kBoth;
  gx::frame fr(48, 44);
  keep_regs(fr, kKept5, 5, 40);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  g::charge(8);  // the frame and a move
  g::pc(0x8009BCB0u);
  g::charge(4);
  if (g::rd32(kScreenMode) == 3u) {
    const s16 sel = g::rds16(kSelector);
    const bool one = sel == 0 || sel == 1;
    const u32 first = one ? 11u : 5u, last = one ? 28u : 33u;
    const u32 edge = one ? 27u : 28u, band = one ? 25u : 26u;
    g::charge(7);
    if (one) {
      g::charge(kOneSet);
      gx::skips(kBothSet);  // the two-value layout's positions
    } else {
      g::charge(kBothSet);
      gx::skips(kOneSet);  // the one-value layout's positions
    }
    g::charge(1);
    for (u32 col = first; col <= last; ++col) {
      if (!block(kTileBlock, 0x8009BE00u, col, edge, 840, 1, 1)) return;
      if (!block(kFillEntry, 0x8009BE1Cu, col, band, kBlankEntry, 1, 2)) return;
      gx::pass_end(col < last, 4, kPass);
    }
    if (!block(kTileBlock, 0x8009BE48u, one ? 10u : 15u, band, 814, 10, 2)) return;
    if (!block(kTileBlock, 0x8009BE64u, one ? 10u : 4u, edge, 839, 1, 1)) return;
    if (!block(kTileBlockMirrored, 0x8009BE80u, one ? 29u : 34u, edge, 839, 1, 1)) return;
    g::charge(2);
    if (one) {
      gx::skips(kBoth);  // the two values
      g::charge(3);
      if (sel == 0) {
        g::charge(2);
        gx::skips(1);  // the second value's move
      } else {
        g::charge(1);
        gx::skips(2);  // the first value's move and its jump
      }
      if (!gx::call3(kPercentValue, 0x8009BEB4u, 21, 25, sel == 0 ? a0 : a1)) return;
    } else {
      gx::skips(kOne);  // the one value
      if (!gx::call3(kPercentValue, 0x8009BEC8u, 5, 26, a0)) return;
      if (!gx::call3(kPercentValue, 0x8009BEDCu, 26, 26, a1)) return;
    }
  } else {
    gx::skips(kDrawn);  // the panel
  }
  g::pc(0x8009BEE4u);
  restore_regs(fr, kKept5, 5, 40);
  g::charge(8);
  fr.pop();
  g::ret();
}
