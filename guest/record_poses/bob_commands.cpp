// The per-frame routines of the bob commands: each runs the record's motion
// step and then sets the pose from the end pose, lowered by a drop that
// follows the frame counter; for this cabinet's own record they renew the
// movement sound with a parameter that follows the phase rate.
#include "guest/divide_checks.h"
#include "guest/record_poses/record_poses.h"

using namespace record_poses;

namespace {

constexpr u32 kDrive = 0x3D23D70Au;  // 0.04
using player_record::PR_BOB_PHASE_RATE;
using player_record::PR_BOB_RAMP;
constexpr u16 kMoveSound = 0x8A, kTurnSound = 0x8B;
constexpr u32 kMoveFactorApproach = 0x802C13C0u, kMoveFactorDrop = 0x802C13C4u;

bool sounds_on() { return g::rds16(g::rd32(kSoundSet) + 4) != 0; }

// The movement sound, renewed every frame for this cabinet's own record: its
// parameter is the phase rate times the factor, kept to 0..0x7FFF. It
// starts at the motion step's return `at`, its request's site 25 words on:
// the own-record test 6, the parameter and the sound set's test 10, the
// bounds 4, the request's five arguments.
bool move_sound(u32 rec, u32 factor, u32 at) {
  g::pc(at);
  g::charge(6);
  if (!is_local(rec)) {
    gx::skips(10 + 4 + 7);  // the parameter and the request
    return true;
  }
  const s32 q0 = fs::trunc(g::rdf(rec + PR_BOB_PHASE_RATE) * g::rdf(factor));
  g::charge(10);
  if (!sounds_on()) {
    gx::skips(4 + 7);  // the parameter's bounds and the request
    return true;
  }
  s32 q = q0;
  g::charge(4);
  if (q < 0) q = 0;
  if (q >= 0x7FFF) q = 0x7FFF;
  return gx::call5(kRequestMod, at + 0x64u, kMoveSound, rec, 0, 0, u32(q));
}

bool motion_step(u32 rec, u32 site) { return gx::call_args(kMotionStep, site, 2, rec, kDrive); }

// The drop over the last frames of a count: ((k + 2k) << 11) / divisor,
// the divide with its checks (guest/divide_checks.h).
s32 drop_of(s32 k, s32 divisor, u32 at) {
  return gx::checked_quotient((u32(k) + (u32(k) << 1)) << 11, divisor, at, 36, at + 0x1Cu);
}

// The pose of the drop commands: the end pose lowered by the drop, which
// falls from 0x1800 at the first frame to 0 at the last.
void drop_pose(u32 rec, u32 at) {
  g::pc(at);
  const s32 f = g::rds16(rec + PR_TRACK_POS);
  const s32 l = g::rds16(rec + PR_TRACK_LEN);
  g::wr32(rec + PR_POS, g::rd32(rec + PR_TARGET_POS));
  g::charge(12);
  const s32 drop = drop_of(s32(u32(l) - u32(f + 1)), s32(u32(l) - 1u), at + 0x30u);
  g::wr32(rec + PR_POS + 4, g::rd32(rec + PR_TARGET_POS + 4) - u32(drop));
  g::wr32(rec + PR_POS + 8, g::rd32(rec + PR_TARGET_POS + 8));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + PR_ANGLES + 2 * i, g::rd16(rec + PR_TARGET_ANGLES + 2 * i));
  g::charge(14);
}

}  // namespace

// a0 = player record. The pose closes on the lowered end pose in equal steps
// over the first N frames (N kept by the start routine), then stays on it;
// the drop comes over the last N - 1 frames.
// Only the range and the two calls' sites are known: the split between the
// steps is an estimate, each step's words holding its share of the words no
// step names, and the divides stand where these words lay them from the
// sound's request on: the frame and s0, s1 5 words; the flag 5; the drop's
// reads and test 13, its other side 2, k 8 and its divide; the target 22;
// f's test 3; the steps 2 words, each position its divide and 3, each angle
// its divide and 6, or the target's stores 11; the end 3.
GUEST_ROUTINE(800A4DD8, 800A5120) {
  constexpr int kOtherM = 2, kSteps = 2 + 3 * (gx::kCheckedQuotientWords + 3) + 3 * (gx::kCheckedQuotientWords + 6);
  constexpr int kPlace = 11;
  const u32 rec = g::r(g::A0);
  gx::frame fr(0x68, 0x60);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 0x58);
  fr.keep(g::S1, 0x5C);
  g::r(g::S0, rec);
  g::r(g::S1, rec);
  g::charge(5);
  if (!motion_step(rec, 0x800A4DF4u)) return;
  if (!move_sound(rec, kMoveFactorApproach, 0x800A4DFCu)) return;

  g::wr32(rec + PR_FLAGS, g::rd32(rec + PR_FLAGS) & ~kAtEndBit);
  g::charge(5);

  // Drop.
  const s32 f = g::rds16(rec + PR_TRACK_POS);
  const s32 l = g::rds16(rec + PR_TRACK_LEN);
  const s32 n = g::rds16(rec + PR_BOB_RAMP);
  const s32 left = s32(u32(l) - u32(f + 1));
  u32 m;
  g::charge(13);
  if (left < n) {
    m = u32(left);
    gx::skips(kOtherM);  // m from N
  } else {
    m = u32(g::rd16(rec + PR_BOB_RAMP)) - 1u;
    g::charge(kOtherM);
  }
  const s32 k = s32(u32(n) - (u32(s32(s16(m))) + 1u));
  g::charge(8);
  const s32 drop = drop_of(k, s32(u32(n) - 1u), 0x800A4ED8u);

  // Target.
  s32 t[3];
  s16 ra[3];
  t[0] = g::rds32(rec + PR_TARGET_POS);
  t[1] = s32(g::rd32(rec + PR_TARGET_POS + 4) - u32(drop));
  t[2] = g::rds32(rec + PR_TARGET_POS + 8);
  for (u32 i = 0; i < 3; ++i) ra[i] = g::rds16(rec + PR_TARGET_ANGLES + 2 * i);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + 0x18 + 4 * i, u32(t[i]));
  for (u32 i = 0; i < 3; ++i) g::wr16(sp + 0x28 + 2 * i, u16(ra[i]));
  g::charge(22);

  g::charge(3);
  if (f < n) {
    gx::skips(kPlace);  // the target's stores
    const s32 steps = s32((u32(n) - u32(f)) + 1u);
    g::charge(2);
    for (u32 i = 0; i < 3; ++i) {
      const u32 a = rec + PR_POS + 4 * i;
      const u32 w = g::rd32(a);
      const s32 q = gx::checked_quotient(u32(t[i]) - w, steps, 0x800A4F70u + 0x38u * i, 36, 0x800A4F8Cu + 0x38u * i);
      g::wr32(a, u32(q) + w);
      g::charge(3);
    }
    for (u32 i = 0; i < 3; ++i) {
      const u32 a = rec + PR_ANGLES + 2 * i;
      const s32 h = g::rds16(a);
      const s32 q =
          gx::checked_quotient(u32(s32(ra[i]) - h), steps, 0x800A5018u + 0x44u * i, 36, 0x800A5034u + 0x44u * i);
      g::wr16(a, u16(q + h));
      g::charge(6);
    }
  } else {
    gx::skips(kSteps);  // the steps
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + PR_POS + 4 * i, u32(t[i]));
    for (u32 i = 0; i < 3; ++i) g::wr16(rec + PR_ANGLES + 2 * i, u16(ra[i]));
    g::charge(kPlace);
  }
  fr.restore(g::S0, 0x58);
  fr.restore(g::S1, 0x5C);
  g::charge(3);
  fr.pop();
  g::ret();
}

// a0 = player record. The lowered end pose, the drop falling to 0 at the last
// frame; the movement sound, and a turn sound at the middle frame while the
// counter runs backward. Only the range and the calls' sites are known: the
// steps' words are estimates that fill the words between the sites, the
// frame 5, the flag copy 10, the turn sound's tests 4, 9, 7 and 5.
GUEST_ROUTINE(800A5124, 800A52FC) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(0x38, 0x30);
  const u32 sp = fr.sp();
  fr.keep(g::S0, 0x28);
  fr.keep(g::S1, 0x2C);
  g::r(g::S0, rec);
  g::r(g::S1, rec);
  g::charge(5);
  if (!motion_step(rec, 0x800A5140u)) return;
  if (!move_sound(rec, kMoveFactorDrop, 0x800A5148u)) return;
  flag_mirror(rec);

  g::charge(4);
  if (g::rd32(rec + PR_STATE) & kStateCountDownBit) {
    const s32 f = g::rds16(rec + PR_TRACK_POS);
    const s32 l = g::rds16(rec + PR_TRACK_LEN);
    g::charge(9);
    if (f == l / 2) {
      g::charge(7);
      if (is_local(rec)) {
        g::charge(5);
        if (sounds_on()) {
          // The request's position: the pose position as the frame found it
          // (the same as the movement sound's), laid in the frame words that
          // are handed over.
          for (u32 i = 0; i < 3; ++i) g::wr32(sp + 0x18 + 4 * i, g::rd32(rec + PR_POS + 4 * i));
          if (!gx::call4(kSoundRequest, 0x800A5250u, kTurnSound, sp + 0x18, 0, 0)) return;
        } else {
          gx::skips(6);  // the turn sound's request
        }
      } else {
        gx::skips(5 + 6);  // the sound set's test and the request
      }
    } else {
      gx::skips(7 + 5 + 6);  // the side's test, the sound set's and the request
    }
  } else {
    gx::skips(9 + 7 + 5 + 6);  // the turn sound's tests and request
  }
  drop_pose(rec, 0x800A5258u);
  fr.restore(g::S0, 0x28);
  fr.restore(g::S1, 0x2C);
  g::charge(3);
  fr.pop();
  g::ret();
}

// a0 = player record. The lowered end pose without sounds. 64 words: the
// split between the steps is an estimate (only the range and the motion
// step's site are known): the frame 5 before the call's two moves, the flag
// copy and the pose as in the routine above, and the closing 6, which holds
// the 3 words of the range no step names (every path runs every step).
GUEST_ROUTINE(800A5300, 800A53FC) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(0x20, 0x18);
  fr.keep(g::S0, 0x10);
  fr.keep(g::S1, 0x14);
  g::r(g::S0, rec);
  g::r(g::S1, rec);
  g::charge(5);
  if (!motion_step(rec, 0x800A531Cu)) return;
  flag_mirror(rec);
  drop_pose(rec, 0x800A534Cu);
  fr.restore(g::S0, 0x10);
  fr.restore(g::S1, 0x14);
  g::charge(3 + 3);
  fr.pop();
  g::ret();
}
