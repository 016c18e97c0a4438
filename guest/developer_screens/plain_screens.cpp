// Small screens of the mode table: three that only wait for the leave
// button (one after clearing the page), and the random-number histogram,
// which draws one random byte a frame and shows how often each value came.
#include "guest/developer_screens/developer_screens.h"

using namespace developer_screens;

namespace {

// Back to state 3 on a new press of the leave button: the test's `words`
// (its branch's delay slot among them where it holds no other step), the
// store's 2 left out without the press.
void leave_test(int words) {
  g::charge(words);
  if (g::rd16(kP1New) & kLeaveBit) {
    g::wr32(kTopMode, kStateBack);
    g::charge(2);
  } else {
    gx::skips(2);  // the store
  }
}

// The frame of a routine that calls: the sp move and the ra store at its
// entry, the ra reload and the load's delay slot before the return. The
// calls' sites are placed by the words of the steps before them (an
// estimate: only the ranges are given).
constexpr int kFrameOpen = 2, kFrameClose = 2;

void set_state(u32 state) {
  g::wr32(kTopMode, state);
  g::charge(3);
}

}  // namespace

// Clears the page; state 0x36.
GUEST_ROUTINE(800CC710, 800CC738) {
  gx::frame fr(24, 16);
  g::charge(kFrameOpen);
  if (!g::call(kClearPage, 0x800CC718u)) return;
  set_state(0x36);
  g::charge(kFrameClose);
  fr.pop();
  g::ret();
}

// The empty routine with (1, 10), then the leave test.
GUEST_ROUTINE(800CC73C, 800CC778) {
  gx::frame fr(24, 16);
  g::charge(kFrameOpen);
  if (!gx::call2(kEmptyRoutine, 0x800CC74Cu, 1, 10)) return;
  leave_test(4);
  g::charge(kFrameClose);
  fr.pop();
  g::ret();
}

// State 0x2E.
GUEST_ROUTINE(800CC77C, 800CC78C) {
  set_state(0x2E);
  g::ret();
}

// The leave test only.
GUEST_ROUTINE(800CC790, 800CC7B0) {
  leave_test(5);
  g::ret();
}

// Histogram start: page, text window, seeds, counters cleared; state 0x30.
GUEST_ROUTINE(800CC7B4, 800CC824) {
  gx::frame fr(24, 16);
  g::charge(kFrameOpen);
  if (!g::call(kClearPage, 0x800CC7BCu)) return;
  if (!gx::call4(kSetWindow, 0x800CC7D4u, 1, 0, 39, 10)) return;
  if (!g::call(kWindowClear, 0x800CC7DCu)) return;
  if (!gx::call1(kWindowAttr, 0x800CC7E8u, 0xD000)) return;
  if (!g::call(kSeedRandom, 0x800CC7F0u)) return;
  // The loop's set-up 2 words; a pass 3: the store, the step, the branch
  // back with the test in its delay slot (an estimate).
  g::charge(2);
  for (s32 k = 255; k >= 0; --k) {
    g::wr32(kHistogram + 4u * u32(k), 0);
    gx::pass_end(k > 0, 3, 3);
  }
  set_state(0x30);
  g::charge(kFrameClose);
  fr.pop();
  g::ret();
}

// Histogram step: count one random byte, draw the 23 x 13 cells (counter
// 12r + c at column 1 + 3c of row r + 1, two hex digits), the leave test.
// The split between the steps is an estimate: the frame with its kept
// registers and the loops' set-up 20 words (the sp move and three stores
// before the random byte's call, the set-up 12 after it, the three reloads
// and the load's delay slot at the end); a row's pass 27 (the row's index
// 3, the cells' loop 20, the row's step and branch back 4); a cell's pass 20
// (the index and its test 4, the print 12 with its pair, the step and branch
// back 4), the print left out past counter 255.
GUEST_ROUTINE(800CC828, 800CC920) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  g::charge(4);
  if (!g::call(kRandomByte, 0x800CC838u)) return;
  const u32 at = kHistogram + 4u * g::r(g::V0);
  g::wr32(at, g::rd32(at) + 1);
  g::charge(6 + 12);
  for (u32 r = 0; r <= 22; ++r) {
    g::r(g::S0, r);
    g::charge(3);
    for (u32 c = 0; c <= 12; ++c) {
      g::r(g::S1, c);
      const u32 k = 12 * r + c;
      g::charge(4);
      if (k < 256) {
        g::charge(5);
        if (!gx::call5(kPrintHex, 0x800CC8CCu, 1 + 3 * c, r + 1, g::rd32(kHistogram + 4 * k), 2, 0xF000)) return;
      } else {
        gx::skips(12);  // the print
      }
      gx::pass_end(c < 12, 4, 20);
    }
    gx::pass_end(r < 22, 4, 27);
  }
  leave_test(4);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(4);
  fr.pop();
  g::ret();
}

// State 0x32.
GUEST_ROUTINE(800CC924, 800CC934) {
  set_state(0x32);
  g::ret();
}

// The leave test only.
GUEST_ROUTINE(800CC938, 800CC958) {
  leave_test(5);
  g::ret();
}
