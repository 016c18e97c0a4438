// A free-running countdown with two windows in which this cabinet publishes
// a status byte to the other cabinet and reacts to the link agreement code;
// code 11 restarts the course, two frames apart on the two sides.
#include "guest/screen_sequence/screen_sequence.h"

using namespace screen_sequence;

namespace {

void restart_course() {
  g::charge(4);
  g::wr32(kWindowCountdown, g::rd32(kSide) != 0 ? 2u : 4u);
}

}  // namespace

// v0: 0, 1 or 2 by the countdown's window and the agreement code.
GUEST_ROUTINE(80019930, 80019A54) {
  gx::frame fr(24, 16);
  if (!g::call(kAgreement, 0x80019938u)) return;
  g::pc(0x80019940u);
  const s32 r = g::rs(g::V0);
  g::charge(3);
  if (!paused()) {
    g::wr32(kWindowCountdown, g::rd32(kWindowCountdown) - 1);
    g::charge(3);
  }
  g::pc(0x80019960u);
  const s32 x = g::rds32(kWindowCountdown);
  s32 v = 0;
  g::charge(4);
  if (x < -17013) {
    v = 2;
  } else if (u32(x + 16379) < 15952u) {
    g::charge(3);
    v = 2;
  } else if (u32(x + 119) < 120u) {
    g::charge(6);
    v = 2;
  } else if (x < -16383) {
    // The late window.
    g::pc(0x800199A0u);
    g::wr8(kOwnBlock + REC_PRIVATE, 16);
    g::charge(12);
    if (r < 9 || r > 11) {
      g::wr32(kWindowCountdown, u32(-128));
      v = 1;
    } else if (r == 11) {
      restart_course();
    }
  } else if (x >= -247) {
    g::charge(12);
  } else {
    // The early window.
    g::pc(0x800199F8u);
    g::wr8(kOwnBlock + REC_PRIVATE, 32);
    g::charge(14);
    if (r == 11) {
      restart_course();
    } else if (r != 7 && r != 9 && r != 10) {
      v = 2;
    }
  }
  g::pc(0x80019A44u);
  g::r(g::V0, u32(v));
  g::charge(3);
  fr.pop();
  g::ret();
}
