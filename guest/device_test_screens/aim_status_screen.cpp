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
  if (!gx::call6(prog::kProjection, 0x8008D5A0u, 0x5A0, 0x140, 0xF0, 0, 0, 0)) return;
  if (!gx::call3(kProjection2, 0x8008D5B0u, 0, 0, 0)) return;
  if (!gx::call4(prog::kViewRotation, 0x8008D5C0u, 0, 0, 0, 4)) return;
  if (!gx::call3(prog::kSetViewOrigin, 0x8008D5D0u, 0, 0, 0)) return;
  if (!gx::call1(prog::kRotationSelect, 0x8008D5D8u, 2)) return;
  g::pc(0x8008D5E0u);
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
}  // namespace

GUEST_ROUTINE(8008D624, 8008D838) {
  gx::frame fr(24, 16);
  g::pc(0x8008D62Cu);
  const u32 a0 = u32(s32(g::rds16(kAimAngles))), a1 = u32(s32(g::rds16(kAimAngles + 2))),
            a2 = u32(s32(g::rds16(kAimAngles + 4)));
  g::charge(3);
  if (!gx::call4(prog::kViewRotation, 0x8008D644u, a0, a1, a2, 4)) return;
  g::pc(0x8008D64Cu);
  const u32 shots = u32(s32(g::rds16(kRecords + PR_SHOTS)));
  g::charge(2);
  if (!gx::call1(prog::kAimStep, 0x8008D654u, shots)) return;
  g::pc(0x8008D65Cu);
  g::charge(2);
  if (g::r(g::V0) != 0 && (g::rd32(kRecords + PR_FLAGS) & player_record::kAutoGunBit) == 0) {
    g::wr16(kRecords + PR_SHOTS, u16(g::rd16(kRecords + PR_SHOTS) - 1));
    g::charge(4);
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
  g::charge(18);
  if (bit(kP2New, 0x0002)) {
    const u16 c = u16(g::rd16(kRecords + PR_LIVES) - 1);
    g::wr16(kRecords + PR_LIVES, s16(c) < 0 ? 4 : c);
    g::charge(5);
  }
  if (bit(kSwitchNew, 0x0080)) {
    g::wr16(kRecords + PR_SHOTS, 8);
    g::charge(2);
  }
  if (bit(kP1New, kLeaveBit)) {
    g::wr32(kRecords + PR_FLAGS, g::rd32(kRecords + PR_FLAGS) & ~player_record::kAutoGunBit);
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(6);
  }
  if (!g::call(kStatusDisplay, 0x8008D758u)) return;
  if (bit(kP1New, 0x0004)) {
    const u32 s = g::rd32(kStepCounter);
    g::wr16(kStatusMessage, u16(s));
    g::wr32(kStepCounter, s32(s + 1) < 5 ? s + 1 : 0u);
    g::charge(7);
  }
  if (bit(kP1Now, 0x0010)) turn(kAimAngles + 2, 0u - 256);
  if (bit(kP1Now, 0x0020)) turn(kAimAngles + 2, 256);
  if (bit(kP1Now, 0x0080)) turn(kAimAngles + 0, 256);
  if (bit(kP1Now, 0x0040)) turn(kAimAngles + 0, 0u - 256);
  if (bit(kP1Now, 0x0001)) turn(kAimAngles + 4, 0u - 256);
  if (bit(kP1Now, 0x0002)) turn(kAimAngles + 4, 256);
  g::charge(2);
  fr.pop();
  g::ret();
}
