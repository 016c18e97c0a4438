// Opening the statistics screen and the three switches of its state: the
// flash of the last screen of a group, the final phase and the arming of
// the label.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

// a0 = screen index, a1 = layout selector. Resets the state block; sets the
// screen up (clear, darkening for most indexes, screen mode 3) for index 9
// or when coming from mode 2 or modes 9-21.
GUEST_ROUTINE(8009A5FC, 8009A6AC) {
  // The split of the words is an estimate: the frame and s0 kept 3, the
  // stores 7, each of the three tests 3; after the clear, the index's test
  // 3, the division and the remainder's test 6, the text mode's word and
  // move 2; the return 4.
  constexpr int kStores = 7, kTest = 3, kIndexTest = 3, kDivision = 6, kTextMode = 2;
  gx::frame fr(40, 36);
  fr.keep(g::S0, 32);
  const u32 index = g::r(g::A0);
  g::r(g::S0, index);
  g::charge(3);
  g::pc(0x8009A608u);
  g::wr16(kIndex, u16(index));
  g::wr16(kSelector, u16(g::r(g::A1)));
  g::wr32(kFlash, 0);
  g::wr32(kAnimation, 0);
  g::wr32(kFlags, 0);
  g::wr32(kCountdown, 0);
  g::wr16(kPhase, 0);
  g::charge(kStores);
  const u32 mode = g::rd32(kScreenMode);
  g::charge(kTest);
  bool set_up = index == 9u;
  if (set_up) {
    gx::skips(2 * kTest);  // the mode's two tests
  } else {
    g::charge(kTest);
    set_up = mode == 2u;
    if (set_up) {
      gx::skips(kTest);  // the test of modes 9-21
    } else {
      g::charge(kTest);
      set_up = mode - 9u < 13u;
    }
  }
  if (set_up) {
    if (!g::call(kClearPage, 0x8009A648u)) return;
    g::pc(0x8009A650u);
    const s32 i = g::rs(g::S0);
    g::charge(kIndexTest);
    // The truncating division by 3 (a divide) is taken only below 7.
    bool darken = false;
    if (i < 7) {
      gx::host_divides(1);
      g::charge(kDivision + 35);
      darken = i - 3 * (i / 3) != 2;
    } else {
      gx::skips(kDivision);  // the division and the remainder's test
    }
    if (darken) {
      if (!gx::call3(kRiseLimited, 0x8009A680u, 0, 10, 192)) return;
    } else {
      gx::skips(3 + 2);  // the darkening's moves and call
    }
    g::charge(kTextMode - 1);
    if (!gx::call1(kSetTextMode, 0x8009A690u, 3)) return;
  } else {
    // The set-up's calls and tests.
    gx::skips(2 + kIndexTest + kDivision + (3 + 2) + kTextMode + 2);
  }
  g::pc(0x8009A698u);
  fr.restore(g::S0, 32);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The flash (and phase 1) for the last index of a group and indexes 7 on.
// The steps' words are estimates (only the range is given): the index's load,
// the division by 3 and the remainder 11, the remainder's test 3, the index's
// test against 7 2 (passed over where the remainder is 2), the flash's start
// 5, the close 2 and the return's pair.
constexpr gx::step kFlashSteps[] = {
    {.name = "remainder", .words = 11}, {.name = "group_test", .words = 3}, {.name = "late_test", .words = 2},
    {.name = "flash", .words = 5},      {.name = "close", .words = 2},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kFlashStart = gx::lay_out({.first = 0x8009A6B0u, .last = 0x8009A710u}, kFlashSteps);

GUEST_ROUTINE(8009A6B0, 8009A710) {
  constexpr gx::laid<kFlashStart> lay;
  g::pc(lay.at("remainder"));
  const s32 i = g::rds16(kIndex);
  const s16 r = s16(i - 3 * (i / 3));
  gx::host_divides(1);  // the truncating division by 3
  lay.run("remainder");
  g::charge(35);  // the division's cycles past its word
  lay.run("group_test");
  const bool last_of_group = r == 2;
  lay.run_if(!last_of_group, "late_test");  // passed over where the remainder is 2
  const bool flash = last_of_group || i >= 7;
  if (flash) {
    g::wr32(kFlash, 1);
    g::wr16(kPhase, 1);
  }
  lay.run_if(flash, "flash");  // the flash's start
  lay.run("close");
  g::ret();
}

GUEST_ROUTINE(8009A714, 8009A720) {
  g::pc(0x8009A714u);
  g::wr16(kPhase, 2);
  gx::exit_stretch(0x8009A714u, 0x8009A720u);
  g::ret();
}

// The label three frames from now (the animator draws it).
GUEST_ROUTINE(8009AA7C, 8009AA94) {
  g::pc(0x8009AA7Cu);
  g::wr32(kCountdown, 3);
  g::wr32(kFlags, g::rd32(kFlags) | 0x4u);
  gx::exit_stretch(0x8009AA7Cu, 0x8009AA94u);
  g::ret();
}
