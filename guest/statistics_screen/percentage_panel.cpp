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

// a0 = column, a1 = top row, a2 = value in tenths of a per cent.
GUEST_ROUTINE(8009BA68, 8009BC8C) {
  gx::frame fr(64, 56);
  keep_regs(fr, kKept8, 8, 52);
  const u32 x = g::r(g::A0), y = g::r(g::A1);
  const s32 v = g::rs(g::A2);
  g::pc(0x8009BA98u);
  g::charge(14);
  auto digit = [&](u32 site, u32 col, s32 d) {
    return block(kTileBlock, site, col, y, kMediumDigit + 4u * u32(d), 2, 2);
  };
  if (v == 1000) {
    if (!digit(0x8009BAB8u, x, 1)) return;
    if (!digit(0x8009BAD0u, x + 2, 0)) return;
    if (!digit(0x8009BAE8u, x + 4, 0)) return;
    if (!block(kTileBlock, 0x8009BB00u, x + 6, y, kSign, 2, 2)) return;
  } else {
    g::charge(3);
    // Each division and each mod 10 a signed division: a divide; the digits
    // are drawn between them, so none shares another's.
    if (v >= 100) {
      gx::host_divides(1);
      g::charge(35);
      if (!digit(0x8009BB3Cu, x, v / 100)) return;
      gx::host_divides(2);
      g::charge(2 * 35);
      if (!digit(0x8009BB7Cu, x + 2, (v / 10) % 10)) return;
    } else {
      gx::host_divides(1);
      g::charge(35);
      if (!digit(0x8009BBB0u, x + 2, v / 10)) return;
    }
    if (!block(kTileBlock, 0x8009BBCCu, x + 4, y + 1, kPoint, 1, 1)) return;
    gx::host_divides(1);
    g::charge(35);
    if (!digit(0x8009BC0Cu, x + 5, v % 10)) return;
    if (!block(kTileBlock, 0x8009BC28u, x + 7, y, kSign, 2, 2)) return;
  }
  g::pc(0x8009BC60u);
  restore_regs(fr, kKept8, 8, 52);
  g::charge(11);
  fr.pop();
  g::ret();
}

// a0, a1 = the two sides' values: the band, the label, the corners and the
// value of the side shown (both on the two-side layout). Screen mode 3 only.
GUEST_ROUTINE(8009BC90, 8009BF08) {
  gx::frame fr(48, 44);
  keep_regs(fr, kKept5, 5, 40);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  g::pc(0x8009BCB0u);
  g::charge(12);
  if (g::rd32(kScreenMode) == 3u) {
    const s16 sel = g::rds16(kSelector);
    const bool one = sel == 0 || sel == 1;
    const u32 first = one ? 11u : 5u, last = one ? 28u : 33u;
    const u32 edge = one ? 27u : 28u, band = one ? 25u : 26u;
    g::charge(10);
    for (u32 col = first; col <= last; ++col) {
      if (!block(kTileBlock, 0x8009BD10u, col, edge, 840, 1, 1)) return;
      if (!block(kFillEntry, 0x8009BD2Cu, col, band, kBlankEntry, 1, 2)) return;
      g::loop(4);
    }
    if (!block(kTileBlock, 0x8009BD54u, one ? 10u : 15u, band, 814, 10, 2)) return;
    if (!block(kTileBlock, 0x8009BD6Cu, one ? 10u : 4u, edge, 839, 1, 1)) return;
    if (!block(kTileBlockMirrored, 0x8009BD84u, one ? 29u : 34u, edge, 839, 1, 1)) return;
    if (one) {
      if (!gx::call3(kPercentValue, 0x8009BDA4u, 21, 25, sel == 0 ? a0 : a1)) return;
    } else {
      if (!gx::call3(kPercentValue, 0x8009BEC4u, 5, 26, a0)) return;
      if (!gx::call3(kPercentValue, 0x8009BED4u, 26, 26, a1)) return;
    }
  }
  g::pc(0x8009BEDCu);
  restore_regs(fr, kKept5, 5, 40);
  g::charge(8);
  fr.pop();
  g::ret();
}
