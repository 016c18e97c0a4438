// An aimed shot fired from one of a parent's two launch points straight at
// its target point: a kind-10 projectile with its flight time, velocity,
// pitch and heading, the launch sound, and a launch effect that follows the
// linked record, rolled by a random angle (mirrored on the second side).
#include "guest/shots/shots.h"

using namespace shots;

namespace {

constexpr u32 kPerFrame = 0x802C0DD8u;  // distance per frame
constexpr u32 kPitchMul = 0x802C0DDCu, kPitchDiv = 0x802C0DE0u, kPitchTop = 0x802C0DE4u;
constexpr u32 kHeadMul = 0x802C0DE8u, kHeadDiv = 0x802C0DECu, kHeadTop = 0x802C0DF0u;
constexpr drift_switch kSwitch = {0x8011B630u, 0x800779D0u, 0x800779E0u, 0x800779ECu};

// Launch effect matrix: the parent's rows turned about its third axis by the
// random angle; side 1 turns the other way and half a turn about the first axis.
// `words`: the side's estimate with its share of the words no step names.
void rolled_matrix(u32 m, u32 dest, u32 random_byte, bool side1, int words) {
  const s32 angle = (s32(random_byte & 0xFFu) - 128) * 64;
  const s32 c = cosine(angle), s = sine(angle);
  s32 r0[3], r1[3], r2[3];
  for (u32 j = 0; j < 3; ++j) {
    r0[j] = g::rds16(m + 2 * j);
    r1[j] = g::rds16(m + 6 + 2 * j);
    r2[j] = g::rds16(m + 12 + 2 * j);
  }
  for (u32 j = 0; j < 3; ++j) {
    const s32 v = side1 ? s32(u32(mul(c, r0[j])) - u32(mul(s, r1[j]))) : s32(u32(mul(c, r0[j])) + u32(mul(s, r1[j])));
    g::wr16(dest + 2 * j, u16(sra14(v)));
  }
  for (u32 j = 0; j < 3; ++j) {
    const s32 v = side1 ? s32(u32(mul(-s, r0[j])) - u32(mul(c, r1[j]))) : s32(u32(mul(c, r1[j])) - u32(mul(s, r0[j])));
    g::wr16(dest + 6 + 2 * j, u16(sra14(v)));
  }
  for (u32 j = 0; j < 3; ++j) g::wr16(dest + 12 + 2 * j, u16(side1 ? -r2[j] : r2[j]));
  gx::host_multiplies(12);  // two products in each entry of the first two rows
  g::charge(words + 3 * 12);
}

}  // namespace

GUEST_ROUTINE(80077908, 8007823C) {
  const u32 par = g::r(g::A0);
  gx::frame fr(80, 64);
  fr.keep(g::S3, 60);
  fr.keep(g::S2, 56);
  fr.keep(g::S1, 52);
  fr.keep(g::S0, 48);
  g::wr32(fr.sp() + 72, g::f(20).bits);
  // The description gives the range and the switch's continuations but no
  // call sites: the sites stand where the steps' estimates put them, from
  // the entry on. Up to the first continuation: the frame 9, the shot's
  // allocation 4, its header 22 and the switch's test and jump 9, the
  // header's stores taking the words up to the continuation. After the join
  // each of the routine's own steps takes its share of the 120 words no step
  // names, in proportion to its estimate (the point and the side 30 to 42,
  // the owner's id 6 to 8, the sound set's test 4 to 6, the deltas and the
  // pitch's arguments 40 to 55, the pitch and the heading's arguments 16 to
  // 22, the flight time, velocity and drift 70 to 98, each side's roll 70 to
  // 97, the other sequence's store 2 to 3); the players' match 34, the
  // calls' moves, the effect's header and place 27, the target's test 8 and
  // the end 7 stand as they are.
  constexpr u32 kAlloc1 = 0x8007792Cu, kTransform = 0x80077B2Cu, kPick = 0x80077B70u, kRequest = 0x80077B90u;
  constexpr u32 kPitch = 0x80077C74u, kHeading = 0x80077CD4u, kAlloc2 = 0x80077E64u, kRandom = 0x80077EE0u;
  constexpr u32 kLast = 0x8007823Cu;
  constexpr int kRoll = 97, kTarget = 8, kEnd = 7;
  const int shot_steps = gx::words(kAlloc1, kAlloc2 - 4), effect = gx::words(kAlloc2, kLast - 8) - kEnd;
  g::charge(gx::words(0x80077908u, kAlloc1 - 4));  // the frame
  auto done = [&] {
    g::f(20, g::rdf(fr.sp() + 72));
    fr.restore(g::S3, 60);
    fr.restore(g::S2, 56);
    fr.restore(g::S1, 52);
    fr.restore(g::S0, 48);
    g::charge(kEnd);
    fr.pop();
    g::ret();
  };
  if (!shooter_owned(par)) {
    // The owner's test charges the allocation's 4 words; the steps after it.
    gx::skips(shot_steps - 4 + effect);
    return done();
  }
  s32 ix;
  if (!allocate(kAlloc1, &ix)) return;
  if (ix < 0) {
    gx::skips(shot_steps - 4 + effect);  // the shot and the effect
    return done();
  }
  const u32 a = pool_record(ix);
  record_header(a, ix, 10);
  g::wr32(a + object_pool::REC_HANDLER, kAimedShot);
  g::wr32(a + FLIGHT_DRIFT, kStillDrift);
  g::wr16(a + FLIGHT_MODEL, 601);
  g::wr16(a + FLIGHT_MODEL_FRAMES, 4);
  g::wr16(a + FLIGHT_MODEL_FRAME, 0);
  g::charge(gx::words(kAlloc1 + 8, kSwitch.to_p0 - 4) - 2 - 10 - 9);
  if (!choose_drift(kSwitch, par, a)) return;
  for (u32 k = 0; k < 3; ++k) g::wr32(a + FLIGHT_ARRIVAL_BLOCK + 4 * k, g::rd32(par + PART_ORDER_POINT + 4 * k));
  g::wr32(a + FLIGHT_TARGET, u32(player_match(pool_record(g::rds16(par + PART_OWNER)))));
  g::wr32(a + FLIGHT_ARRIVAL, g::rd32(par + PART_ORDER_WORD));
  // The launch side picks the offset entry.
  const u32 side = g::rd32(par + PART_POINT_ENTRY) & 1u;
  g::wr32(par + PART_POINT_ENTRY, side);
  const u32 at = g::rd32(par + PART_POINT_TABLE) + 6u * side;
  const u32 vec = fr.sp() + 16;
  for (u32 k = 0; k < 3; ++k) g::wr32(vec + 4 * k, u32(s32(g::rds16(at + 2 * k))));
  g::charge(gx::words(kSwitch.join, kTransform - 4) - 34 - 4);
  if (!gx::call4(kPointTransform, kTransform, par + PART_MATRIX, vec, par + PART_POS, a + FLIGHT_POS)) return;
  const u32 id = u32(s32(g::rds16(pool_record(g::rds16(par + PART_OWNER)) + REC_ID)));
  g::charge(gx::words(kTransform + 8, kPick - 4) - 1);             // the owner's id; the sound set's test
  if (!sound_on()) gx::skips(1 + gx::words(kPick, kRequest + 4));  // the pick's move and the sound's calls
  if (sound_on() && !positioned_sound(0x2F, a + FLIGHT_POS, id, kPick, kRequest)) return;
  g::wr16(a + FLIGHT_COUNTDOWN, 0);
  g::wr16(a + FLIGHT_DRAW_DELAY, 3);
  g::wr16(a + FLIGHT_PARENT, 0xFFFFu);
  // Deltas to the target and the start, as floats of the words' low 24 bits.
  fs v[3];
  for (u32 k = 0; k < 3; ++k) {
    v[k] = low24(g::rd32(a + FLIGHT_ARRIVAL_BLOCK + 4 * k) - g::rd32(a + FLIGHT_POS + 4 * k));
    g::wrf(a + FLIGHT_VEL + 4 * k, v[k]);
  }
  for (u32 k = 0; k < 3; ++k) g::wrf(a + FLIGHT_FPOS + 4 * k, low24(g::rd32(a + FLIGHT_POS + 4 * k)));
  const fs xx = v[0] * v[0];
  const fs zz = v[2] * v[2];
  const fs h = root_or_zero(xx + zz);
  g::f(12, -v[1]);
  g::f(14, h);
  g::charge(gx::words(kRequest + 8, kPitch - 4));
  if (!g::call(kArctan, kPitch)) return;
  const fs pitch = (g::f(0) * g::rdf(kPitchMul)) / g::rdf(kPitchDiv);
  g::wr16(a + FLIGHT_ANGLES, u16(to_unsigned(pitch, g::rdf(kPitchTop))));
  g::f(12, v[0]);
  g::f(14, v[2]);
  g::charge(gx::words(kPitch + 8, kHeading - 4));
  if (!g::call(kArctan, kHeading)) return;
  const fs head = (g::f(0) * g::rdf(kHeadMul)) / g::rdf(kHeadDiv);
  g::wr16(a + FLIGHT_HEADING, u16(to_unsigned(head, g::rdf(kHeadTop))));
  g::wr16(a + FLIGHT_SPIN, 0);
  g::wr16(a + FLIGHT_FRAMES, 60);
  // Flight time: the distance in frames' travel, 1 to 60.
  const fs d = root_or_zero(square_sum(v[0], v[1], v[2]));
  s32 n = fs::trunc(d / g::rdf(kPerFrame));
  if (n < 2) n = 1;
  if (n < 60) g::wr16(a + FLIGHT_FRAMES, u16(n));
  const fs frames = fs::cvt(g::rds16(a + FLIGHT_FRAMES));
  for (u32 k = 0; k < 3; ++k) g::wrf(a + FLIGHT_VEL + 4 * k, g::rdf(a + FLIGHT_VEL + 4 * k) / frames);
  // The handler adds the drift every frame: take it out once.
  const u32 dr = g::rd32(a + FLIGHT_DRIFT);
  for (u32 k = 0; k < 3; ++k)
    g::wr32(a + FLIGHT_ARRIVAL_BLOCK + 4 * k, g::rd32(a + FLIGHT_ARRIVAL_BLOCK + 4 * k) - g::rd32(dr + 4 * k));
  for (u32 k = 0; k < 3; ++k)
    g::wrf(a + FLIGHT_FPOS + 4 * k, g::rdf(a + FLIGHT_FPOS + 4 * k) - fs::cvt(g::rds32(dr + 4 * k)));
  g::charge(gx::words(kHeading + 8, kAlloc2 - 4));
  if (!allocate(kAlloc2, &ix)) return;
  if (ix < 0) {
    gx::skips(effect - 4);  // the effect's steps
    return done();
  }
  const u32 b = pool_record(ix);
  follow_effect(b, ix, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX), 0x8014E0E4u);
  for (u32 k = 0; k < 3; ++k) g::wr32(b + SEQ_POS + 4 * k, g::rd32(a + FLIGHT_POS + 4 * k));
  g::charge(gx::words(kAlloc2 + 8, kRandom - 4) - 2 - 18);  // the position, up to the random byte
  if (!g::call(kRandomByte, kRandom)) return;
  gx::skips(kRoll);  // the other side's roll
  rolled_matrix(par + PART_MATRIX, b + SEQ_MATRIX, g::r(g::V0), g::rd32(par + PART_POINT_ENTRY) != 0, kRoll);
  const int store = gx::words(kRandom + 8, kLast - 8) - 2 * kRoll - kTarget - kEnd;
  if (target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    g::wr32(b + SEQ_TABLE, 0x8014E0B0u);
    g::charge(store);
  } else {
    gx::skips(store);  // the other sequence's store
  }
  done();
}
