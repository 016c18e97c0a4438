// The small motion model of a bob command: a travel accumulator driven
// toward a steady rate, a phase that follows it through a damped spring, and
// a bob that rides on a sine curve of the phase and lifts the end pose; then
// the end point, its angle copy and its change in this call.
#include "guest/record_poses/record_poses.h"
#include "guest/program_addresses.h"
#include "guest/pose_maths/pose_maths.h"

using namespace record_poses;

namespace {

constexpr u32 kFrameSize = 0x30, kS0Slot = 0x28, kRaSlot = 0x2C;
constexpr u32 kMatrix = 0x10;

// Sub-block fields of the bob commands.
using player_record::PR_BOB_PHASE;
using player_record::PR_BOB_LEAD;
using player_record::PR_BOB_TRAVEL;
using player_record::PR_BOB_PHASE_RATE;
using player_record::PR_BOB_TRAVEL_RATE;
using player_record::PR_BOB_LIFT;
using player_record::PR_BOB_LIFT_RATE;
using player_record::PR_BOB_LAST_POS;

using prog::kLeads;
constexpr u32 kOffset = 0x80135A90u;  // three s32: the end point's offset
using prog::kSineTable;               // Q14 sine table, uncached

// Single-precision literals.
constexpr u32 kScale = 0x802C137Cu, kSpring = 0x802C1380u, kDamp = 0x802C1384u, kPhaseLimit = 0x802C1388u;
constexpr u32 kDrag = 0x802C138Cu, kTravelScale = 0x802C1390u, kTravelLimit = 0x802C1394u;
constexpr u32 kSineDiv = 0x802C1398u, kAmplitude = 0x802C139Cu;
constexpr u32 kPush1 = 0x802C13A0u, kPush2 = 0x802C13A4u, kPush3 = 0x802C13A8u;
constexpr u32 kPushDiv1 = 0x802C13ACu, kPushDiv2 = 0x802C13B0u, kPull = 0x802C13B4u;
constexpr u32 kBobDamp = 0x802C13B8u, kMatrixFactor = 0x802C13BCu;

const fs kZero = fs::of_bits(0);

// A single converted to an unsigned word through the threshold t: 3 words
// both sides run, 5 on the threshold's side, 1 on the plain one.
u32 to_unsigned(fs x, fs t) {
  g::charge(3);
  return pose_maths::unsigned_word(x, t, {.split_charge = 5, .plain_charge = 1});
}

}  // namespace

// a0 = player record, a1 = the drive (a single's bits). Only the range and
// the matrix call's site are known: each step's words are an estimate, the
// estimates holding between them every word of the range (the words no step
// names among them), 159 before the call and 130 after it.
GUEST_ROUTINE(800A4944, 800A4DD4) {
  const u32 rec = g::r(g::A0);
  const fs drive = fs::of_bits(g::r(g::A1));
  gx::frame fr(kFrameSize, kRaSlot);
  const u32 sp = fr.sp();
  fr.keep(g::S0, kS0Slot);
  g::r(g::S0, rec);
  g::f(10, drive);
  g::charge(6);

  // Keep the pose position for the sway.
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + PR_BOB_LAST_POS + 4 * i, g::rd32(rec + PR_POS + 4 * i));
  g::charge(6);

  // Phase spring.
  const u32 i = g::rd16(rec + PR_BOB_LEAD);
  const u32 lead = u32(s32(g::rds16(kLeads + 2 * i))) << 8;
  const s32 e = s32(lead - (g::rd32(rec + PR_BOB_PHASE) - g::rd32(rec + PR_BOB_TRAVEL)));
  const fs ef = fs::cvt(e);
  g::charge(14);
  const fs s = g::rdf(kScale);
  const fs k = g::rdf(kSpring);
  const fs d = g::rdf(rec + PR_BOB_PHASE_RATE) - g::rdf(rec + PR_BOB_TRAVEL_RATE);
  fs a = ef / s;
  a = a * k;
  a = a * k;
  const fs dd = d * g::rdf(kDamp);
  a = a - dd;
  const fs v = g::rdf(rec + PR_BOB_TRAVEL_RATE) + (d + a);
  g::wrf(rec + PR_BOB_PHASE_RATE, v);
  g::charge(21);
  g::wr32(rec + PR_BOB_PHASE, g::rd32(rec + PR_BOB_PHASE) + to_unsigned(v * s, g::rdf(kPhaseLimit)));
  g::charge(4);

  // Travel.
  const fs t = g::rdf(rec + PR_BOB_TRAVEL_RATE);
  fs q = t * g::rdf(kDrag);
  q = q * t;
  const fs t2 = t + (drive - q);
  g::wrf(rec + PR_BOB_TRAVEL_RATE, t2);
  g::charge(10);
  g::wr32(rec + PR_BOB_TRAVEL,
          g::rd32(rec + PR_BOB_TRAVEL) + to_unsigned(t2 * g::rdf(kTravelScale), g::rdf(kTravelLimit)));
  g::charge(4);

  // The end point's change starts from the old end point.
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + PR_OFFSET_STEP + 4 * j, 0u - g::rd32(rec + PR_OFFSET_POINT + 4 * j));
  g::charge(9);

  // Bob.
  const u32 phase_index = (g::rd32(rec + PR_BOB_PHASE) << 3) & 0xFFFFu;
  const s32 sine = g::rds16(kSineTable + 2 * phase_index);
  fs curve = fs::cvt(sine) / g::rdf(kSineDiv);
  curve = curve * g::rdf(kAmplitude);
  fs p = curve - g::rdf(rec + PR_BOB_LIFT);
  g::charge(14);
  if (g::lt(p, kZero)) {
    p = kZero;
    g::charge(1);
  } else {
    gx::skips(1);  // the clamp to 0
  }
  fs f = p * g::rdf(kPush1);
  f = f * g::rdf(kPush2);
  f = f * g::rdf(kPush3);
  f = f / g::rdf(kPushDiv1);
  f = f / g::rdf(kPushDiv2);
  f = f - g::rdf(kPull);
  const fs w = g::rdf(rec + PR_BOB_LIFT_RATE);
  g::charge(16);
  fs w2;
  if (g::lt(kZero, p)) {
    const fs damped = w * g::rdf(kBobDamp);
    w2 = w + (f - damped);
    g::charge(5);
    gx::skips(3);  // the undamped rate
  } else {
    w2 = w + (f - kZero);
    g::charge(3);
    gx::skips(5);  // the damped rate
  }
  g::wrf(rec + PR_BOB_LIFT_RATE, w2);
  const fs b = g::rdf(rec + PR_BOB_LIFT) + w2;
  g::wrf(rec + PR_BOB_LIFT, b);
  const s32 y = fs::trunc(fs::cvt(g::rds32(rec + PR_TARGET_POS + 4)) + b);
  g::wr32(rec + PR_TARGET_POS + 4, u32(y) + 0x3000u);
  g::charge(18);

  // End point: its words before the call (the angles and the matrix's
  // address as the call's arguments) are 6 of its estimate.
  g::charge(6);
  if (!gx::call4(kAngleMatrix, 0x800A4BC0u, half(g::rd16(rec + PR_TARGET_ANGLES)),
                 half(g::rd16(rec + PR_TARGET_ANGLES + 2)), half(g::rd16(rec + PR_TARGET_ANGLES + 4)), sp + kMatrix))
    return;
  s32 m[9];
  read_matrix(g::r(g::V0), m);
  const fs mf = g::rdf(kMatrixFactor);
  for (u32 j = 0; j < 3; ++j) {
    const s32 o[3] = {g::rds32(kOffset), g::rds32(kOffset + 4), g::rds32(kOffset + 8)};
    g::wr32(rec + PR_OFFSET_POINT + 4 * j, u32(carry(m, int(j), mf, o, g::rds32(rec + PR_TARGET_POS + 4 * j))));
    g::charge(34);
  }
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + PR_OFFSET_POINT + 4 * j, sext24(g::rd32(rec + PR_OFFSET_POINT + 4 * j)));
  for (u32 j = 0; j < 3; ++j) g::wr16(rec + PR_OFFSET_ANGLES + 2 * j, g::rd16(rec + PR_TARGET_ANGLES + 2 * j));
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + PR_OFFSET_STEP + 4 * j,
            g::rd32(rec + PR_OFFSET_STEP + 4 * j) + g::rd32(rec + PR_OFFSET_POINT + 4 * j));
  g::charge(26);
  fr.restore(g::S0, kS0Slot);
  g::charge(2);
  fr.pop();
  g::ret();
}
