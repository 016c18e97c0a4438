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
// the blank 7), the close 2; those named come to 166 words of the 210, and
// the estimates below hold the other 44 in proportion to their own (the
// frame's 1, the key's 3, the tests' 1, each blank's and block's 2, the
// remainders' and the short tests' 1, the panel's 15), each charged beside
// its step. The call sites are placed by these words, from the entry on.
GUEST_ROUTINE(800CD4E4, 800CD828) {
  constexpr int kShare = 2, kRemShare = 1, kPanelShare = 15;  // the shares beside the calls
  constexpr int kBlank = 7 + kShare, kBlock = 7 + kShare, kPanel = 55 + kPanelShare, kRem = 5 + kRemShare;
  constexpr int kEntry = 5 + 1, kKey = 12 + 3, kTests = 3 + 1, kSame = 3 + 1, kGaugeTest = 4 + 1;
  constexpr int kZeroTest = 2 + 1, kSelectorTest = 3 + 1, kBound = 2 + 1, kClose = 2;
  constexpr int kFull = kBlank + kBlock, kZero = 1 + kBlock, kSelected = kRem + kBlank + kPanel + kBlank;
  constexpr int kBlink = kBound + kRem + kRem + kBlock + kBlank;
  constexpr int kChain = kFull + kZeroTest + kZero + kSelectorTest + kSelected + kBlink;
  constexpr int kLowerClear = kBlank + 1;
  static_assert(kEntry + kKey + kTests + kLowerClear + kSame + kGaugeTest + kChain + kClose + 2 == 210);
  gx::frame fr(32, 28);
  u32 at = 0x800CD4E4u;  // the next word's address
  auto run = [&](int n) {
    g::charge(n);
    at += 4u * u32(n);
  };
  auto over = [&](int n) { at += 4u * u32(n); };
  // A call's site: its share, then its five argument moves before the jal.
  auto site = [&](int share) {
    run(share);
    const u32 s = at + 4u * 5u;
    over(5 + 2);
    return s;
  };
  auto leave = [&] {
    g::charge(kClose);
    fr.pop();
    g::ret();
  };
  g::pc(at);
  run(kEntry);
  if (g::rd32(kScreenMode) != 2) {
    gx::skips(kKey + kTests + kLowerClear + kSame + kGaugeTest + kChain);  // the rest of the routine
    return leave();
  }
  const s32 h = g::rds16(player_record::local_record() + PR_COUNTDOWN);
  s32 k = h >= 0 ? h : (h == -30 ? -1 : 0);
  run(kKey);
  const s32 last = g::rds16(kLowerKey);
  run(kTests);
  if (k == -1) {
    if (last != 0) {
      if (!blank_lower(site(kShare))) return;
      g::wr16(kLowerKey, 0);
      run(1);
    } else {
      gx::skips(kLowerClear);  // the lower blank
    }
    gx::skips(kSame + kGaugeTest + kChain);  // the rest of the routine
    return leave();
  }
  gx::skips(kLowerClear);  // the lower blank
  over(kLowerClear);
  g::pc(at);
  run(kSame);
  if (last == k + 1) {
    gx::skips(kGaugeTest + kChain);  // the redraw
    return leave();
  }
  g::wr16(kLowerKey, u16(k + 1));
  g::pc(at);
  run(kGaugeTest);
  if (g::rds16(kGauge) == kGaugeFull) {
    gx::skips(kChain - kFull);  // the other cases
    if (!blank_lower(site(kShare))) return;
    if (!block(site(kShare), 30, 1, 0x420, 6, 2)) return;
    return leave();
  }
  gx::skips(kFull);  // the full gauge's case
  over(kFull);
  run(kZeroTest);
  if (k == 0) {
    gx::skips(kSelectorTest + kSelected + kBlink);  // the other cases
    run(1);
    if (!block(site(kShare), 11, 20, 0x2B7, 18, 4)) return;
    return leave();
  }
  gx::skips(kZero);  // the case of 0
  over(kZero);
  run(kSelectorTest);
  if (g::rds16(kSelector) >= 0) {
    gx::skips(kBlink);  // the blink case
    g::charge(kRemShare);
    over(kRemShare);
    const s32 r = rem(k, 30, 0x88888889u);
    over(5);
    if (r < 11) {
      gx::skips(kPanel + kBlank);  // the panel and its blank
      if (!blank_centre(site(kShare))) return;
    } else {
      gx::skips(kBlank);  // the centre's blank
      over(kBlank);
      run(kPanelShare);
      const u32 panel = at + 4u * 5u;
      over(55);
      if (!draw_centre_panel(panel)) return;
      if (!blank_lower(site(kShare))) return;
    }
    return leave();
  }
  gx::skips(kSelected);  // the selector's case
  over(kSelected);
  run(kBound);
  gx::skips(kRem);  // the other remainder
  g::charge(kRemShare);
  const bool visible = k >= 61 ? rem(k, 30, 0x88888889u) >= 11 : rem(k, 15, 0x88888889u) >= 6;
  over(2 * kRem);
  gx::skips(visible ? kBlank : kBlock);  // the other side
  if (visible) {
    if (!block(site(kShare), 11, 20, 0x2FF, 18, 4)) return;
  } else {
    over(kBlock);
    if (!blank_lower(site(kShare))) return;
  }
  leave();
}
