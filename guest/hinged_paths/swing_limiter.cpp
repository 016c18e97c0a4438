// Keeps a 16-bit angle of an object inside a range of angles and, in its two
// swing modes, moves it by a decaying rate: kicked off one end of the range,
// it comes to rest at the other (with a damped bounce, or a snap). The
// result code tells where the angle stands.
#include "guest/hinged_paths/hinged_paths.h"

using namespace hinged_paths;

// a0 = &angle (s16), a1 = &rate (s16), a2/a3 = the range's bounds, sp+16 = mode.
// v0 = 0-6. The split of the 134 words between the steps is an estimate:
// the arguments and the bounds' test 8, the turn-over 4; each wrap's test 3
// and pass 4; the outside test 4, the distance's tests 6, the end's store 5;
// the two mode tests 3 each; the first mode's end tests 3 and 3 with its
// return 2 and kick 2, the second's the same; the other modes' tests 4 and
// result 2; the pause's test 4 and return 2; the step and the decay's base
// 9 (the divide among them), its sides 2, 2 + 2, 1 + 1; the first mode's
// sign test 2 and each side 11 (the angle's test 3, its result 1, the near
// test 3, the snap 2, the turn 2), the second mode's 6; the stores 4, the
// result 2.
GUEST_ROUTINE(8006ED84, 8006EF98) {
  constexpr int kTurnOver = 4, kWrapTest = 3, kWrapPass = 4, kDistance = 6, kEndStore = 5, kModeTest = 3,
                kTopReturn = 2, kKick = 2, kEndMode = 3 + kTopReturn + 3 + kKick, kOtherModes = 4 + 2, kPauseReturn = 2,
                kFirstSide = 3 + 1 + 3 + 2 + 2, kFirstMode = 2 + 2 * kFirstSide, kSecondMode = 3 + 1 + 2,
                kSwing = 4 + kPauseReturn + 9 + 2 + 2 + 2 + 1 + 1 + kFirstMode + kSecondMode + 4 + 2;
  const u32 angle_at = g::r(g::A0), rate_at = g::r(g::A1);
  const s32 a2 = g::rs(g::A2), a3 = g::rs(g::A3);
  const s32 mode = s32(gx::arg(4));
  g::pc(0x8006ED84u);
  s32 w = g::rds16(angle_at);
  s32 sign = 1, upper = a2, lower = a3;
  g::charge(8);
  if (a2 < a3) {
    sign = -1;
    upper = s32(0u - u32(a2));
    lower = s32(0u - u32(a3));
    w = s32(0u - u32(w));
    g::charge(kTurnOver);
  } else {
    gx::skips(kTurnOver);  // the turn-over
  }
  auto store_angle = [&](s32 v) { g::wr16(angle_at, u16(u32(mul(sign, v)))); };
  auto finish = [&](u32 result) {
    g::r(g::V0, result);
    g::charge(2);
    g::ret();
  };

  // Wrap into the range, then clamp what lies outside it.
  g::pc(0x8006EDB4u);
  g::charge(kWrapTest);
  if (w > upper) {
    do {
      w = s32(u32(w) - 0x10000u);
      gx::pass_end(w > upper, kWrapPass, kWrapPass);
    } while (w > upper);
  } else {
    gx::skips(kWrapPass);  // the wrap down
  }
  g::pc(0x8006EDD0u);
  g::charge(kWrapTest);
  if (w < lower) {
    do {
      w = s32(u32(w) + 0x10000u);
      gx::pass_end(w < lower, kWrapPass, kWrapPass);
    } while (w < lower);
  } else {
    gx::skips(kWrapPass);  // the wrap up
  }
  g::pc(0x8006EDF0u);
  g::charge(4);
  if (w > upper) {
    const s32 d = s32(u32(w) - u32(upper));
    g::charge(kDistance);
    if (!(d <= 0x4000 && g::rds16(rate_at) < 0)) {
      w = d <= 0x7FFF ? upper : lower;
      store_angle(w);
      g::charge(kEndStore);
    } else {
      gx::skips(kEndStore);  // the end's store
    }
  } else {
    gx::skips(kDistance + kEndStore);  // the outside angle's clamp
  }

  // Mode.
  g::pc(0x8006EE30u);
  g::charge(kModeTest);
  if (mode == 1) {
    gx::skips(kModeTest + kEndMode + kOtherModes);  // the second mode's test and the other modes
    g::charge(3);
    if (w == upper) {
      gx::skips(3 + kKick + kSwing);  // the kick and the swing
      g::charge(kTopReturn - 2);
      return finish(4);
    }
    gx::skips(kTopReturn);  // the return at the rest end
    g::charge(3);
    if (w == lower) {
      g::wr16(rate_at, 0x580);
      g::charge(kKick);
    } else {
      gx::skips(kKick);  // the kick
    }
  } else {
    g::charge(kModeTest);
    if (mode != 2) {
      gx::skips(2 * kEndMode + kSwing);  // the swing modes
      g::charge(kOtherModes - 2);
      return finish(w == lower ? 1u : w == upper ? 4u : 0u);
    }
    gx::skips(kEndMode + kOtherModes);  // the first mode and the other modes
    g::charge(3);
    if (w == lower) {
      gx::skips(3 + kKick + kSwing);  // the kick and the swing
      g::charge(kTopReturn - 2);
      return finish(1);
    }
    gx::skips(kTopReturn);  // the return at the rest end
    g::charge(3);
    if (w == upper) {
      g::wr16(rate_at, u16(-0x480));
      g::charge(kKick);
    } else {
      gx::skips(kKick);  // the kick
    }
  }

  // Swing step.
  g::pc(0x8006EE80u);
  g::charge(4);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(kSwing - 4 - kPauseReturn);  // the step
    g::charge(kPauseReturn - 2);
    return finish(mode == 1 ? 2u : 5u);
  }
  gx::skips(kPauseReturn);  // the paused return
  s32 r = g::rds16(rate_at);
  w = s32(u32(w) + u32(r));
  const s32 q = r / 15;
  gx::host_divides(1);  // its cycles in the step's charge
  g::charge(9 + 35);
  if (q != 0) {
    r -= q;
    g::charge(2);
    gx::skips(2 + 2 + 1 + 1);  // the small rates' tests and steps
  } else {
    gx::skips(2);  // the quotient's step
    g::charge(2);
    if (r >= 5) {
      r -= 1;
      g::charge(2);
      gx::skips(1 + 1);  // the negative rate's test and step
    } else {
      gx::skips(2);  // the positive rate's step
      g::charge(1);
      if (r <= -5) {
        r += 1;
        g::charge(1);
      } else {
        gx::skips(1);  // the negative rate's step
      }
    }
  }
  u32 result;
  if (mode == 1) {
    gx::skips(kSecondMode);  // the second mode's rest
    g::charge(2);
    gx::skips(kFirstSide);  // the other sign's side
    // Each side: the angle's test 3 and its result 1, the near test 3 and
    // the snap 2, the turn 2.
    const bool up = r >= 0;
    const bool within = up ? w <= upper : w >= upper;
    g::charge(3);
    if (within) {
      result = 2;
      g::charge(1);
      gx::skips(3 + 2 + 2);  // the near test, the snap and the turn
    } else {
      gx::skips(1);  // the first result
      g::charge(3);
      if ((up ? s32(u32(w) - u32(upper)) : s32(u32(upper) - u32(w))) <= 0x300) {
        w = upper;
        result = 3;
        g::charge(2);
        gx::skips(2);  // the turn
      } else {
        r = -(r >> 2);
        result = 2;
        g::charge(2);
        gx::skips(2);  // the snap
      }
    }
  } else {
    gx::skips(kFirstMode);  // the first mode's rest
    g::charge(3);
    if (w > lower) {
      result = 5;
      g::charge(1);
      gx::skips(2);  // the snap
    } else {
      w = lower;
      result = 6;
      g::charge(2);
      gx::skips(1);  // the other result
    }
  }
  g::pc(0x8006EF7Cu);
  g::wr16(rate_at, u16(r));
  store_angle(w);
  g::charge(4);
  finish(result);
}
