// Small screens of the mode table: three that only wait for the leave
// button (one after clearing the page), and the random-number histogram,
// which draws one random byte a frame and shows how often each value came.
#include "guest/developer_screens/developer_screens.h"

using namespace developer_screens;

namespace {

// Back to state 3 on a new press of the leave button.
void leave_test() {
  g::charge(4);
  if (g::rd16(kP1New) & kLeaveBit) {
    g::wr32(kTopMode, kStateBack);
    g::charge(2);
  }
}

void set_state(u32 state) {
  g::wr32(kTopMode, state);
  g::charge(3);
}

}  // namespace

// Clears the page; state 0x36.
GUEST_ROUTINE(800CC710, 800CC738) {
  gx::frame fr(24, 16);
  if (!g::call(kClearPage, 0x800CC718u)) return;
  set_state(0x36);
  fr.pop();
  g::ret();
}

// The empty routine with (1, 10), then the leave test.
GUEST_ROUTINE(800CC73C, 800CC778) {
  gx::frame fr(24, 16);
  if (!gx::call2(kEmptyRoutine, 0x800CC748u, 1, 10)) return;
  leave_test();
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
  leave_test();
  g::ret();
}

// Histogram start: page, text window, seeds, counters cleared; state 0x30.
GUEST_ROUTINE(800CC7B4, 800CC824) {
  gx::frame fr(24, 16);
  if (!g::call(kClearPage, 0x800CC7BCu)) return;
  if (!gx::call4(kSetWindow, 0x800CC7D0u, 1, 0, 39, 10)) return;
  if (!g::call(kWindowClear, 0x800CC7D8u)) return;
  if (!gx::call1(kWindowAttr, 0x800CC7E0u, 0xD000)) return;
  if (!g::call(kSeedRandom, 0x800CC7E8u)) return;
  for (s32 k = 255; k >= 0; --k) {
    g::wr32(kHistogram + 4u * u32(k), 0);
    g::loop(3);
  }
  set_state(0x30);
  fr.pop();
  g::ret();
}

// Histogram step: count one random byte, draw the 23 x 13 cells (counter
// 12r + c at column 1 + 3c of row r + 1, two hex digits), the leave test.
GUEST_ROUTINE(800CC828, 800CC920) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  if (!g::call(kRandomByte, 0x800CC838u)) return;
  const u32 at = kHistogram + 4u * g::r(g::V0);
  g::wr32(at, g::rd32(at) + 1);
  g::charge(6);
  for (u32 r = 0; r <= 22; ++r) {
    g::r(g::S0, r);
    for (u32 c = 0; c <= 12; ++c) {
      g::r(g::S1, c);
      const u32 k = 12 * r + c;
      if (k < 256) {
        if (!gx::call5(kPrintHex, 0x800CC8D0u, 1 + 3 * c, r + 1, g::rd32(kHistogram + 4 * k), 2, 0xF000)) return;
      }
      g::loop(6);
    }
    g::loop(4);
  }
  leave_test();
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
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
  leave_test();
  g::ret();
}
