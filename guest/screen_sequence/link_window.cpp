// A free-running countdown with two windows in which this cabinet publishes
// a status byte to the other cabinet and reacts to the link agreement code;
// code 11 restarts the course, two frames apart on the two sides.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

// The restart of the course on code 11, and the jump to the return.
void restart_course() {
  g::charge(4 + 2);
  g::wr32(kWindowCountdown, g::rd32(kSide) != 0 ? 2u : 4u);
}

}  // namespace

// v0: 0, 1 or 2 by the countdown's window and the agreement code. The split
// between the steps is an estimate: the six rows' tests in their order, each
// row's body ending with a jump to the return (three words of each test, two
// of each jump).
GUEST_ROUTINE(80019930, 80019A54) {
  gx::frame fr(24, 16, gx::charged);
  if (!g::call(kAgreement, 0x80019938u)) return;
  g::pc(0x80019940u);
  const s32 r = g::rs(g::V0);
  g::charge(3);
  if (!paused()) {
    g::wr32(kWindowCountdown, g::rd32(kWindowCountdown) - 1);
    g::charge(3);
  } else {
    gx::skips(3);  // the count
  }
  // Words of the rows after each test: a row's test (3) and its body.
  constexpr int kLate = 11 + 3 + 6, kQuiet = 2, kEarly = 9 + 6 + 1;
  g::pc(0x80019960u);
  const s32 x = g::rds32(kWindowCountdown);
  s32 v = 0;
  g::charge(4);
  if (x < -17013) {
    v = 2;
    g::charge(2);
    gx::skips(3 + 2 + 3 + 2 + 3 + kLate + 3 + kQuiet + kEarly);  // rows 2 to 6
  } else if (g::charge(3), u32(x + 16379) < 15952u) {
    v = 2;
    g::charge(2);
    gx::skips(2 + 3 + 2 + 3 + kLate + 3 + kQuiet + kEarly);  // row 1's jump, rows 3 to 6
  } else if (g::charge(3), u32(x + 119) < 120u) {
    v = 2;
    g::charge(2);
    gx::skips(2 + 2 + 3 + kLate + 3 + kQuiet + kEarly);  // the jumps of rows 1 and 2, rows 4 to 6
  } else if (g::charge(3), x < -16383) {
    // The late window.
    gx::skips(2 + 2 + 2 + 3 + kQuiet + kEarly);  // the jumps of rows 1 to 3, rows 5 and 6
    g::pc(0x800199A0u);
    g::wr8(kOwnBlock + REC_PRIVATE, 16);
    g::charge(11);
    if (r < 9 || r > 11) {
      g::wr32(kWindowCountdown, u32(-128));
      v = 1;
      g::charge(3);
      gx::skips(6);  // the restart of the course
    } else if (r == 11) {
      gx::skips(3);  // the reset to -128
      restart_course();
    } else {
      gx::skips(3 + 6);  // the reset to -128 and the restart of the course
    }
  } else if (g::charge(3), x >= -247) {
    g::charge(kQuiet);
    gx::skips(2 + 2 + 2 + kLate + kEarly);  // the jumps of rows 1 to 3, rows 4 and 6
  } else {
    // The early window.
    gx::skips(2 + 2 + 2 + kLate + kQuiet);  // the jumps of rows 1 to 3, rows 4 and 5
    g::pc(0x800199F8u);
    g::wr8(kOwnBlock + REC_PRIVATE, 32);
    g::charge(9);
    if (r == 11) {
      restart_course();
      gx::skips(1);  // the result 2
    } else if (r != 7 && r != 9 && r != 10) {
      v = 2;
      g::charge(1);
      gx::skips(6);  // the restart of the course
    } else {
      gx::skips(6 + 1);  // the restart of the course and the result 2
    }
  }
  g::pc(0x80019A44u);
  g::r(g::V0, u32(v));
  g::charge(1);
  fr.pop();
  g::ret();
}
