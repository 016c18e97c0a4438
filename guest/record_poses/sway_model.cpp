// The model that hangs beside this cabinet's player while a bob command runs:
// a damped sideways sway follows the record's movement from frame to frame,
// the model's local height follows the command's frame ramp and a share of
// the record's vertical bob, and the model is drawn turned by the end pose.
#include "guest/record_poses/record_poses.h"

using namespace record_poses;

namespace {

constexpr u32 kFrameSize = 0x68;
constexpr u32 kDrawArgs = 0x10;  // three words: the draw call's angles
constexpr u32 kLocal = 0x20;     // X, Y, Z
constexpr u32 kCarried = 0x30;   // P0, P1, P2
constexpr u32 kMatrix = 0x40;    // nine Q14 halfwords
constexpr u32 kS0Slot = 0x58, kS1Slot = 0x5C, kRaSlot = 0x60;

constexpr u16 kModel = 0x0A4F;
using player_record::PR_BOB_LIFT;
using player_record::PR_BOB_RAMP;
using player_record::PR_BOB_LAST_POS;
using player_record::PR_SWAY_OFFSET;
using player_record::PR_SWAY_VELOCITY;

// Single-precision literals.
constexpr u32 kBobDivEnd = 0x802C1360u, kBobDivStart = 0x802C1364u, kFactorStart = 0x802C1368u;
constexpr u32 kBobDivSteady = 0x802C136Cu, kFactorRecord = 0x802C1370u;
constexpr u32 kBobDivRise = 0x802C1374u, kFactorRise = 0x802C1378u;

struct axis {
  u32 pos, last, offset, velocity;
};
constexpr axis kAxes[2] = {{PR_POS, PR_BOB_LAST_POS, PR_SWAY_OFFSET, PR_SWAY_VELOCITY},
                           {PR_POS + 8, PR_BOB_LAST_POS + 8, PR_SWAY_OFFSET + 8, PR_SWAY_VELOCITY + 8}};

// The sway step: each axis's velocity pulled toward the movement since the
// last step and back toward rest, then the offsets moved by the velocities.
// The rounding adds of the divisions run only for negative operands.
// Its 58 words: 52 and, for each of its six shift divisions, the raise of a
// negative dividend (one word, which a dividend of 0 or more leaves out).
constexpr int kSwayNegatives = 6;
constexpr int kSwayStep = 52 + kSwayNegatives;
void sway_step(u32 rec) {
  int negatives = 0;
  for (const axis& a : kAxes) {
    const s32 d = s32(sext24(g::rd32(rec + a.pos) - g::rd32(rec + a.last)));
    const s32 off = g::rds32(rec + a.offset);
    const s32 vel = g::rds32(rec + a.velocity);
    negatives += (d < 0) + (off < 0) + (vel < 0);
    const u32 v = ((u32(d / 32) - u32(off / 32)) - u32(vel / 4)) + u32(vel);
    g::wr32(rec + a.velocity, v);
  }
  for (const axis& a : kAxes) g::wr32(rec + a.offset, g::rd32(rec + a.offset) + g::rd32(rec + a.velocity));
  for (const axis& a : kAxes) g::wr32(rec + a.last, g::rd32(rec + a.pos));
  g::charge(52 + negatives);
  gx::skips(kSwayNegatives - negatives);  // the raises of the dividends that are not negative
}

// 0x1800 x v, formed as three times v shifted left by 11.
u32 times_0x1800(u32 v) { return (v + (v << 1)) << 11; }

// The local offset carried into a pose (position at `pos`, angles at
// `angles`) with factor S: the matrix call, then P at sp + 0x30.
bool carry_offset(u32 sp, s32 x, s32 y, s32 z, u32 pos, u32 angles, u32 factor, u32 site) {
  g::wr32(sp + kLocal, u32(x));
  g::wr32(sp + kLocal + 4, u32(y));
  g::wr32(sp + kLocal + 8, u32(z));
  if (!gx::call4(kAngleMatrix, site, half(g::rd16(angles)), half(g::rd16(angles + 2)), half(g::rd16(angles + 4)),
                 sp + kMatrix))
    return false;
  s32 m[9];
  read_matrix(g::r(g::V0), m);
  const fs s = g::rdf(factor);
  const s32 v[3] = {x, y, z};
  for (int i = 0; i < 3; ++i) {
    g::wr32(sp + kCarried + 4 * u32(i), u32(carry(m, i, s, v, g::rds32(pos + 4 * u32(i)))));
  }
  return true;
}

// The draw call: the model beside the record, at the end pose's height less
// 0x3000, shifted by the sway offsets, turned by the end pose's angles.
bool draw(u32 rec, u32 sp, u32 site) {
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + kDrawArgs + 4 * i, half(g::rd16(rec + PR_TARGET_ANGLES + 2 * i)));
  return gx::call4(kModelDraw, site, kModel, g::rd32(rec + PR_SWAY_OFFSET) + g::rd32(sp + kCarried),
                   g::rd32(rec + PR_TARGET_POS + 4) - 0x3000u,
                   g::rd32(rec + PR_SWAY_OFFSET + 8) + g::rd32(sp + kCarried + 8));
}

// The routine's end: s0, s1 and ra back, the frame released.
void leave(const gx::frame& fr) {
  fr.restore(g::S0, kS0Slot);
  fr.restore(g::S1, kS1Slot);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = player record. The model moves back along the end pose's z axis over
// the command's first frames, hangs steady, and rises over its last frames.
GUEST_ROUTINE(800A40A4, 800A45E4) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 sp = fr.sp();
  fr.keep(g::S0, kS0Slot);
  fr.keep(g::S1, kS1Slot);
  g::r(g::S0, rec);
  g::r(g::S1, rec + PR_WORK);
  // The stretches of its 337 words, laid out from the entry so that the
  // calls stand at their sites: the frame and the side test 11, the pause
  // test 4, the sway 58, the end-case test 8, the end case 23 (its divide
  // the last word), the start-case test 5, the start case 109 (27 up to its
  // matrix call, its divide the last before the call's moves), the steady
  // case 6, the end and steady cases' carry 88 (the local offset's three
  // stores and the moves before the call), the carry's last addition and
  // the draw 19, the end 6. A divide's break 6 stands on the last of its
  // tests' words, laid before it.
  constexpr int kEnd = 23, kStartTest = 5, kStart = 109, kSteady = 6, kCarry = 88, kDraw = 19;
  g::charge(11);
  if (!is_local(rec)) {
    gx::skips(4 + kSwayStep + 8 + kEnd + kStartTest + kStart + kSteady + kCarry + kDraw);  // all but the end
    g::pc(0x800A45D0u);
    leave(fr);
    return;
  }
  g::pc(0x800A40D0u);
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    g::pc(0x800A40E0u);
    sway_step(rec);
  } else {
    gx::skips(kSwayStep);  // the sway's step
  }

  g::pc(0x800A41C8u);
  const s32 c = g::rds16(rec + PR_TRACK_POS);
  const s32 n = s32(u32(g::rds16(rec + PR_TRACK_LEN)) - u32(c + 1));
  const s32 ramp = g::rds16(rec + PR_BOB_RAMP);
  g::charge(8);
  const fs bob = g::rdf(rec + PR_BOB_LIFT);
  s32 y, z;
  u32 pos, angles, factor;
  if (n < ramp) {
    // End: the model rises over the last frames.
    g::pc(0x800A41E8u);
    gx::skips(kStartTest + kStart + kSteady);  // the start and steady cases
    const u32 d = u32(ramp - 1);
    g::charge(18);
    if (d == 0 || d == 0xFFFFFFFFu)
      g::charge(4);
    else
      gx::skips(4);  // the divisor's tests for 0 and -1
    const s32 q = gx::div_checked(times_0x1800(d - u32(n)), d, 0x800A4240u, 36, 0x800A423Cu);
    const s32 b = fs::trunc(bob / g::rdf(kBobDivEnd));
    y = s32((u32(q) - 0x3000u) - u32(b));
    z = -0x1000;
    pos = rec + PR_POS;
    angles = rec + PR_ANGLES;
    factor = kFactorRecord;
  } else {
    gx::skips(kEnd);  // the end case
    g::pc(0x800A4244u);
    g::charge(kStartTest);
    if (c < ramp) {
      gx::skips(kSteady + kCarry);  // the steady case, the carry of the others
      // Start: the model moves back along the end pose's z axis.
      g::pc(0x800A4258u);
      const s32 b = fs::trunc(bob / g::rdf(kBobDivStart));
      y = s32(0xFFFFD000u - u32(b));
      g::charge(18);
      if (ramp == 0 || ramp == -1)
        g::charge(4);
      else
        gx::skips(4);  // the divisor's tests for 0 and -1
      z = gx::div_checked(0u - (u32(c) << 12), u32(ramp), 0x800A42B0u, 36, 0x800A42ACu);
      if (!carry_offset(sp, 0, y, z, rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, kFactorStart, 0x800A42C4u)) return;
      g::charge(80);
      g::pc(0x800A4584u);
      g::charge(13);
      if (!draw(rec, sp, 0x800A45C8u)) return;
      g::pc(0x800A45D0u);
      leave(fr);
      return;
    }
    // Steady: the model hangs at its full distance.
    gx::skips(kStart);  // the start case
    g::pc(0x800A440Cu);
    const s32 b = fs::trunc(bob / g::rdf(kBobDivSteady));
    g::charge(6);
    y = s32(0xFFFFD000u - u32(b));
    z = -0x1000;
    pos = rec + PR_POS;
    angles = rec + PR_ANGLES;
    factor = kFactorRecord;
  }
  g::pc(0x800A4424u);
  g::charge(3);
  if (!carry_offset(sp, 0, y, z, pos, angles, factor, 0x800A4440u)) return;
  g::charge(79);
  g::pc(0x800A4584u);
  g::charge(13);
  if (!draw(rec, sp, 0x800A45C8u)) return;
  g::pc(0x800A45D0u);
  leave(fr);
}

// a0 = player record. The model rises from 0x3000 to 0x1800 below the
// record over the whole frame count.
GUEST_ROUTINE(800A45E8, 800A4940) {
  // 215 words, laid out from the entry so that the calls stand at their
  // sites: the frame and the side test 11; the step with its divide 33 (the
  // frame count's and the dividend's steps before the divide 27, the
  // divisor's floor 1, the test of a -1 divisor 4, which holds its break 6,
  // the divide); the matrix call and the carry 88; the pause test 3; the
  // sway 58; the draw 16; the end 6.
  constexpr int kRiseSteps = 27 + 1 + 4 + 1 + 6 + 82 + 3 + kSwayStep + 10 + 6;
  const u32 rec = g::r(g::A0);
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 sp = fr.sp();
  fr.keep(g::S0, kS0Slot);
  fr.keep(g::S1, kS1Slot);
  g::r(g::S0, rec);
  g::r(g::S1, rec + PR_WORK);
  g::charge(11);
  if (!is_local(rec)) {
    gx::skips(kRiseSteps);  // the rise, the sway and the draw
    g::pc(0x800A492Cu);
    leave(fr);
    return;
  }

  g::pc(0x800A4614u);
  const s32 c = g::rds16(rec + PR_TRACK_POS);
  u32 d = u32(g::rds16(rec + PR_TRACK_LEN) - 1);
  g::charge(27);
  if (d == 0) {
    d = 1;
    g::charge(1);
  } else {
    gx::skips(1);  // the divisor's floor
  }
  if (d == 0xFFFFFFFFu)
    g::charge(4);
  else
    gx::skips(4);  // the dividend's test for a divisor of -1
  const s32 q = gx::div_checked(times_0x1800(d - u32(c)), d, 0x800A4694u, 36, 0x800A4690u);
  const fs top = fs::cvt(s32(u32(q) - 0x3000u));
  const fs share = g::rdf(rec + PR_BOB_LIFT) / g::rdf(kBobDivRise);
  const s32 y = fs::trunc(top - share);

  g::pc(0x800A4698u);
  if (!carry_offset(sp, 0, y, -0x1000, rec + PR_POS, rec + PR_ANGLES, kFactorRise, 0x800A46A8u)) return;
  g::charge(82);

  g::pc(0x800A47F8u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::pc(0x800A4804u);
    sway_step(rec);
  } else {
    gx::skips(kSwayStep);  // the sway's step
  }
  g::pc(0x800A48ECu);
  g::charge(10);
  if (!draw(rec, sp, 0x800A4924u)) return;
  g::pc(0x800A492Cu);
  leave(fr);
}
