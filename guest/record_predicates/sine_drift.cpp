// Fields of an object moved over successive calls: a drift of the local y by the
// sine of a phase, a turn rate that decays by a sixty-fourth into the z angle, an
// eased turn of the heading to a target along half a cosine period, and
// three small clears and reads beside them.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

void answer_ret(u32 v0) {
  g::r(g::V0, v0);
  g::ret();
}

bool held_out(u32 o) { return (g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0; }

// Local y += the sine of 8 x phase (script register R4), a positive entry / 32, a negative one / 16.
void sine_step(u32 o) {
  const s32 s = sine(g::rd32(o + (in_block(OBJ_SCRIPT_REGS) + 16)) << 3);
  g::wr32(o + (in_block(OBJ_LOCAL_POS) + 4), g::rd32(o + (in_block(OBJ_LOCAL_POS) + 4)) + u32(s > 0 ? s >> 5 : s >> 4));
  g::charge(14);
}

}  // namespace

// v0 = the phase.
GUEST_ROUTINE(800CA574, 800CA57C) {
  g::charge(1);
  answer_ret(g::rd32(g::r(g::A0) + (in_block(OBJ_SCRIPT_REGS) + 16)));
}

// Clears the word at OBJ_PARTNER_ID, held out or not.
GUEST_ROUTINE(800CA580, 800CA588) {
  g::wr32(g::r(g::A0) + in_block(OBJ_PARTNER_ID), 0);
  g::charge(1);
  answer_ret(1);
}

// The sine step.
GUEST_ROUTINE(800CA58C, 800CA5D8) {
  const u32 o = g::r(g::A0);
  g::charge(4);
  if (!held_out(o))
    sine_step(o);
  else
    gx::skips(14);  // the sine step
  answer_ret(1);
}

// Clears the word at OBJ_PARTNER_ID and the turn rate.
// The split between the steps is an estimate: the bit's test 4 words, the
// clears 3, the return 2.
GUEST_ROUTINE(800CA5DC, 800CA5FC) {
  const u32 o = g::r(g::A0);
  g::charge(4);
  if (!held_out(o)) {
    g::wr32(o + in_block(OBJ_PARTNER_ID), 0);
    g::wr32(o + in_block(DRIFT_TURN_RATE), 0);
    g::charge(3);
  } else {
    gx::skips(3);  // the clears
  }
  answer_ret(1);
}

// The sine step, then the rate loses r / 64 (toward zero) and is added to the z angle.
// The steps named (the bit's test 4, the sine step 14, the decay 14, the
// return's pair 2) come to 34 words of the 74; the steps hold the other 40
// as their shares, in proportion: the test 5, the sine step 17, the decay
// 18.
GUEST_ROUTINE(800CA600, 800CA724) {
  constexpr int kSineShare = 17, kDecay = 14 + 18;
  const u32 o = g::r(g::A0);
  g::charge(4 + 5);
  if (!held_out(o)) {
    sine_step(o);
    g::charge(kSineShare);  // the sine step's share
    s32 r = g::rds32(o + in_block(DRIFT_TURN_RATE));
    r -= (r < 0 ? r + 63 : r) >> 6;
    g::wr32(o + in_block(DRIFT_TURN_RATE), u32(r));
    g::wr16(o + in_block(OBJ_LOCAL_ANGLE_Z), u16(g::rd16(o + in_block(OBJ_LOCAL_ANGLE_Z)) + u32(r)));
    g::charge(kDecay);
  } else {
    gx::skips(14 + kSineShare + kDecay);  // the sine step and the decay
  }
  answer_ret(1);
}

// The eased turn of the heading to a1 over a2 calls: 0 while it goes on,
// 1 on the call that puts it on the target. The words of the steps are
// estimates: the running bit's test 5, the start 33 (its set-up 19, the
// first adjustment's test 3, its adjustment 3 and the jump over the other
// 2, the second's test 3 and its adjustment 3), the step 24 with the count's
// test (the divide's 2 words before the zero divisor's break, 3 after it),
// the finish 7; with the start's set-up at 10, those named come to 62
// words of the 71. The steps hold the other 9 as their shares, in
// proportion: the running bit's test 1, the start 4 (with its set-up), the
// step 3, the finish 1; the divide stands where these words put it.
GUEST_ROUTINE(800CAE80, 800CAF98) {
  constexpr int kStart = 33 - 9 + 4, kFinish = 7 + 1;
  const u32 o = g::r(g::A0), n = g::r(g::A2);
  g::charge(5 + 1);
  if (!(g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING)) {
    g::wr32(o + in_block(OBJ_STATE_FLAGS), g::rd32(o + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING | EASED_RUNNING);
    g::wr32(o + in_block(TIMED_CLEARED), 0);
    g::wr16(o + in_block(TIMED_LEFT), u16(n));
    g::wr32(o + in_block(TIMED_START), g::rd16(o + in_block(OBJ_LOCAL_ANGLE_Y)));
    g::wr32(o + in_block(TIMED_END), g::r(g::A1) & 0xFFFF);
    const s32 d0 = s32(g::rd32(o + in_block(TIMED_END)) - g::rd32(o + in_block(TIMED_START)));
    g::charge(10 + 4 + 3);  // the set-up with the start's share, the first test
    if (0x8000 < d0) {
      g::wr32(o + in_block(TIMED_END), g::rd32(o + in_block(TIMED_END)) - 0x10000);
      g::charge(3 + 2);
      gx::skips(3 + 3);  // the second adjustment's test and adjustment
    } else {
      gx::skips(3 + 2);  // the first adjustment and the jump over the second
      g::charge(3);
      if (d0 < -0x8000) {
        g::wr32(o + in_block(TIMED_END), g::rd32(o + in_block(TIMED_END)) + 0x10000);
        g::charge(3);
      } else {
        gx::skips(3);  // the second adjustment
      }
    }
  } else {
    gx::skips(kStart);  // the start
  }
  const u32 start = g::rd32(o + in_block(TIMED_START));
  const u32 d = g::rd32(o + in_block(TIMED_END)) - start;
  const u32 k = u32(s32(g::rds16(o + in_block(TIMED_LEFT))));
  const s32 q = gx::div_checked((n - k + 1) << 15, n, 0x800CAF08u, 35 + 2);
  g::charge(3);
  const s32 c = sine(u32(q) + 0x4000);
  g::wr16(o + in_block(OBJ_LOCAL_ANGLE_Y), u16(start + u32(s32(d * u32(0x4000 - c)) >> 15)));
  gx::host_multiplies(1);
  g::charge(3 * 1);
  const s16 left = s16(u16(g::rd16(o + in_block(TIMED_LEFT)) - 1));
  g::wr16(o + in_block(TIMED_LEFT), u16(left));
  g::charge(19 + 3);  // with the step's share
  if (left > 0) {
    gx::skips(kFinish);  // the finish
    answer_ret(0);
    return;
  }
  g::wr16(o + in_block(OBJ_LOCAL_ANGLE_Y), u16(g::rd32(o + in_block(TIMED_END))));
  g::wr32(o + in_block(OBJ_STATE_FLAGS), g::rd32(o + in_block(OBJ_STATE_FLAGS)) & ~(OBJF_WAITING | EASED_RUNNING));
  g::charge(kFinish);
  answer_ret(1);
}
