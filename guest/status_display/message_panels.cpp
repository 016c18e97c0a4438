// The status display's message panels: a centre panel with three variants,
// two lower message blocks and a corner block, shown, blinked or erased by
// the local player's message timer, and the centre panel on request.
#include "guest/status_display/status_display.h"

using namespace status_display;

namespace status_display {

// Only the ranges of its callers are given: the calls after the first stand
// at `site` plus the words charged before them (the selector's variant 6
// with the multiply, each block's or fill's arguments 5).
bool draw_centre_panel(u32 site) {
  if (!block(site, 9, 10, 0x359, 8, 3)) return false;
  const s32 sel = g::rds16(kSelector);
  g::mult(u32(sel), 0x55555556u);
  const s32 v = sel % 3;
  g::charge(9);
  if (!block(site + 0x34, 18, 10, u32(0x347 + 6 * v), 2, 3)) return false;
  if (!block(site + 0x50, 21, 10, 0x371, 10, 3)) return false;
  if (!gx::call5(kFillEntry, site + 0x6C, 17, 10, 0x390, 1, 3)) return false;
  if (!gx::call5(kFillEntry, site + 0x88, 20, 10, 0x390, 1, 3)) return false;
  if (!block(site + 0xA4, 8, 10, 0x391, 1, 3)) return false;
  return gx::call5(kTileBlockMirrored, site + 0xC0, 31, 10, 0x391, 1, 3);
}

}  // namespace status_display

namespace {

bool blank_centre(u32 site) { return fill(site, 8, 10, kBlankTile, 24, 3); }
bool blank_lower(u32 site) { return fill(site, 11, 20, kBlankTile, 18, 4); }

// Signed remainder of a division by a constant through its multiplier.
s32 rem(s32 k, s32 d, u32 multiplier) {
  g::mult(u32(k), multiplier);
  g::charge(8);
  return k % d;
}

}  // namespace

// The centre panel on request: a0 = 0 (or a negative selector) blanks it.
// The words of the steps are estimates (only the range is given): the
// frame and the mode's test 5, the tests of a0 and of the selector 2 each,
// the blank's call 7, the panel 55, the close 2; those named come to 75
// words of the 85, and the estimates below hold the other 10 in proportion
// to their own (the frame's 1, the blank's 1, the panel's 8). The call
// sites are placed by these words, from the entry on.
GUEST_ROUTINE(800CD390, 800CD4E0) {
  constexpr int kBlankShare = 1, kPanelShare = 8;
  constexpr int kBlank = 7 + kBlankShare, kPanel = 55 + kPanelShare;
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  const u32 a0 = g::r(g::A0);
  g::charge(5 + 1);
  if (g::rd32(kScreenMode) == 2) {
    g::charge(2);
    const bool blank = a0 == 0 || g::rds16(kSelector) < 0;
    if (a0 == 0)
      gx::skips(2);  // the selector's test
    else
      g::charge(2);
    if (blank) {
      gx::skips(kPanel);  // the panel
      g::charge(kBlankShare);
      if (!blank_centre(0x800CD3D0u)) return;
    } else {
      gx::skips(kBlank);  // the blank
      g::charge(kPanelShare);
      if (!draw_centre_panel(0x800CD40Cu)) return;
    }
  } else {
    gx::skips(2 + 2 + kBlank + kPanel);  // the tests, the blank and the panel
  }
  fr.restore(g::S0, 24);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Per frame: the message panels follow the key derived from the local
// player's halfword +0x6C, redrawn only when the key changes. The words of
// the steps are estimates (only the range is given): the frame and the
// mode's test 5, the key 12, the tests of -1 and of the last key 3, the
// lower blank with the key's clear 8, the test of an unchanged key 3, the
// key's store and the gauge's test 4, the full gauge's blank and block 14,
// the test of 0 2, its block 8, the selector's test 3, the selector's
// case 74 (the remainder 5, the blank 7, the panel 55 and the blank 7), the
// blink case 26 (the bound's test 2, the two remainders 5 each, the block 7,
// the blank 7), the close 2; those named come to 166 words of the 210, the
// other 44 charged with the first.
GUEST_ROUTINE(800CD4E4, 800CD828) {
  constexpr int kBlank = 7, kBlock = 7, kPanel = 55, kRem = 5;
  constexpr int kFull = kBlank + kBlock, kZero = 1 + kBlock, kSelected = kRem + kBlank + kPanel + kBlank;
  constexpr int kBlink = 2 + kRem + kRem + kBlock + kBlank;
  constexpr int kChain = kFull + 2 + kZero + 3 + kSelected + kBlink;
  constexpr int kLowerClear = kBlank + 1;
  gx::frame fr(32, 28);
  auto leave = [&] {
    g::charge(2);
    fr.pop();
    g::ret();
  };
  g::pc(0x800CD4E4u);
  g::charge(5 + 44);
  if (g::rd32(kScreenMode) != 2) {
    gx::skips(12 + 3 + kLowerClear + 3 + 4 + kChain);  // the rest of the routine
    return leave();
  }
  const s32 h = g::rds16(player_record::local_record() + PR_COUNTDOWN);
  s32 k = h >= 0 ? h : (h == -30 ? -1 : 0);
  g::charge(12);
  const s32 last = g::rds16(kLowerKey);
  g::charge(3);
  if (k == -1) {
    if (last != 0) {
      if (!blank_lower(0x800CD5F8u)) return;
      g::wr16(kLowerKey, 0);
      g::charge(1);
    } else {
      gx::skips(kLowerClear);  // the lower blank
    }
    gx::skips(3 + 4 + kChain);  // the rest of the routine
    return leave();
  }
  gx::skips(kLowerClear);  // the lower blank
  g::charge(3);
  if (last == k + 1) {
    gx::skips(4 + kChain);  // the redraw
    return leave();
  }
  g::wr16(kLowerKey, u16(k + 1));
  g::pc(0x800CD600u);
  g::charge(4);
  if (g::rds16(kGauge) == kGaugeFull) {
    gx::skips(kChain - kFull);  // the other cases
    if (!blank_lower(0x800CD624u)) return;
    if (!block(0x800CD640u, 30, 1, 0x420, 6, 2)) return;
    return leave();
  }
  gx::skips(kFull);  // the full gauge's case
  g::charge(2);
  if (k == 0) {
    gx::skips(3 + kSelected + kBlink);  // the other cases
    g::charge(1);
    if (!block(0x800CD648u, 11, 20, 0x2B7, 18, 4)) return;
    return leave();
  }
  gx::skips(kZero);  // the case of 0
  g::charge(3);
  if (g::rds16(kSelector) >= 0) {
    gx::skips(kBlink);  // the blink case
    if (rem(k, 30, 0x88888889u) < 11) {
      gx::skips(kPanel + kBlank);  // the panel and its blank
      if (!blank_centre(0x800CD650u)) return;
    } else {
      gx::skips(kBlank);  // the centre's blank
      if (!draw_centre_panel(0x800CD658u)) return;
      if (!blank_lower(0x800CD734u)) return;
    }
    return leave();
  }
  gx::skips(kSelected);  // the selector's case
  g::charge(2);
  gx::skips(kRem);  // the other remainder
  const bool visible = k >= 61 ? rem(k, 30, 0x88888889u) >= 11 : rem(k, 15, 0x88888889u) >= 6;
  gx::skips(visible ? kBlank : kBlock);  // the other side
  if (visible) {
    if (!block(0x800CD73Cu, 11, 20, 0x2FF, 18, 4)) return;
  } else {
    if (!blank_lower(0x800CD744u)) return;
  }
  leave();
}
