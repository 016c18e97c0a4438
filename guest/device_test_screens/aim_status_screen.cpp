// The aim and status display test screen: a turnable 3D view, the gun's aim
// and trigger step with player record 0's shot counter, and the in-game
// status display fed with the pass counter, on live inputs.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

GUEST_ROUTINE(8008D560, 8008D620) {
  gx::frame fr(32, 24);
  g::charge(1);
  if (!gx::call1(prog::kBackdrop, 0x8008D568u, 0x00C0C0C0u)) return;
  if (!gx::call1(kMusicSelect, 0x8008D574u, 0x106)) return;
  if (!g::call(prog::kClearPage, 0x8008D57Cu)) return;
  if (!g::call(kStatusReset, 0x8008D584u)) return;
  if (!gx::call6(prog::kProjection, 0x8008D5A4u, 0x5A0, 0x140, 0xF0, 0, 0, 0)) return;
  if (!gx::call3(kProjection2, 0x8008D5B8u, 0, 0, 0)) return;
  if (!gx::call4(prog::kViewRotation, 0x8008D5D0u, 0, 0, 0, 4)) return;
  if (!gx::call3(prog::kSetViewOrigin, 0x8008D5E4u, 0, 0, 0)) return;
  if (!gx::call1(prog::kRotationSelect, 0x8008D5F0u, 2)) return;
  g::pc(0x8008D5F8u);
  g::wr16(kRecords + PR_SHOTS, 8);
  g::wr16(kAimAngles + 4, 0);
  g::wr16(kAimAngles + 2, 0);
  g::wr16(kAimAngles + 0, 0);
  g::wr32(kRecords + PR_FLAGS, g::rd32(kRecords + PR_FLAGS) | player_record::kAutoGunBit);
  g::wr32(kTopMode, u32(kModeAimStatus));
  g::charge(9);
  fr.pop();
  g::ret();
}

namespace {
// One angle halfword turned by `step`, wrapping at one turn.
void turn(u32 angle, u32 step) {
  g::wr16(angle, u16(g::rd16(angle) + step));
  g::charge(3);
}
void turn_if(u32 input, u32 mask, u32 angle, u32 step) {
  if (bit(input, mask))
    turn(angle, step);
  else
    gx::skips(3);  // the turn
}
}  // namespace

// The split between the steps is an estimate: the frame and the angles'
// loads 5, the aim step's move 2, its answer's test 2, the auto gun's test
// 3, the shot's decrement 4, the pass counter 32 (its division by the
// multiply; the words the range leaves), each input's test 3, the lives 5
// with their wrap 1, the shots' refill 2, the leave 6, the message step 7
// with its wrap 1, each turn 3, the close 3. The calls stand where those
// words lay them, each after its moves.
GUEST_ROUTINE(8008D624, 8008D838) {
  gx::frame fr(24, 16);
  const u32 a0 = u32(s32(g::rds16(kAimAngles))), a1 = u32(s32(g::rds16(kAimAngles + 2))),
            a2 = u32(s32(g::rds16(kAimAngles + 4)));
  g::charge(5);
  if (!gx::call4(prog::kViewRotation, 0x8008D648u, a0, a1, a2, 4)) return;
  const u32 shots = u32(s32(g::rds16(kRecords + PR_SHOTS)));
  g::charge(2);
  if (!gx::call1(prog::kAimStep, 0x8008D65Cu, shots)) return;
  g::charge(2);
  if (g::r(g::V0) == 0) {
    gx::skips(3 + 4);  // the auto gun's test and the decrement
  } else {
    g::charge(3);
    if ((g::rd32(kRecords + PR_FLAGS) & player_record::kAutoGunBit) == 0) {
      g::wr16(kRecords + PR_SHOTS, u16(g::rd16(kRecords + PR_SHOTS) - 1));
      g::charge(4);
    } else {
      gx::skips(4);
    }
  }
  // The pass counter as a countdown of 6,000 frames (the division by the
  // multiply the compiler makes).
  g::pc(0x8008D688u);
  const s32 n = g::rds32(kFrameCounter);
  g::mult(u32(n), 0x057619F1u);
  const s32 q = (s32(g::hi()) >> 7) + (n < 0 ? 1 : 0);
  const s32 r = n - 6000 * q;
  g::wr16(kRecords + PR_TIME_LIMIT, u16(5999 - r));
  g::wr32(kRecords + PR_SCORE, u32(n));
  g::wr32(kRecords + PR_TIME_A, u32(n));
  g::charge(32 + 3);
  if (bit(kP2New, 0x0002)) {
    const u16 c = u16(g::rd16(kRecords + PR_LIVES) - 1);
    const bool wrap = s16(c) < 0;
    g::wr16(kRecords + PR_LIVES, wrap ? 4 : c);
    g::charge(5);
    if (wrap)
      g::charge(1);
    else
      gx::skips(1);  // the wrap
  } else {
    gx::skips(5 + 1);
  }
  if (bit(kSwitchNew, 0x0080)) {
    g::wr16(kRecords + PR_SHOTS, 8);
    g::charge(2);
  } else {
    gx::skips(2);
  }
  if (bit(kP1New, kLeaveBit)) {
    g::wr32(kRecords + PR_FLAGS, g::rd32(kRecords + PR_FLAGS) & ~player_record::kAutoGunBit);
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(6);
  } else {
    gx::skips(6);
  }
  if (!g::call(kStatusDisplay, 0x8008D764u)) return;
  if (bit(kP1New, 0x0004)) {
    const u32 s = g::rd32(kStepCounter);
    g::wr16(kStatusMessage, u16(s));
    const bool wrap = s32(s + 1) >= 5;
    g::wr32(kStepCounter, wrap ? 0u : s + 1);
    g::charge(7);
    if (wrap)
      g::charge(1);
    else
      gx::skips(1);  // the wrap
  } else {
    gx::skips(7 + 1);
  }
  turn_if(kP1Now, 0x0010, kAimAngles + 2, 0u - 256);
  turn_if(kP1Now, 0x0020, kAimAngles + 2, 256);
  turn_if(kP1Now, 0x0080, kAimAngles + 0, 256);
  turn_if(kP1Now, 0x0040, kAimAngles + 0, 0u - 256);
  turn_if(kP1Now, 0x0001, kAimAngles + 4, 0u - 256);
  turn_if(kP1Now, 0x0002, kAimAngles + 4, 256);
  g::charge(3);
  fr.pop();
  g::ret();
}
