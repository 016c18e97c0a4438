// Shots of kinds 7 and 8 spawned at the next of a parent's offset points,
// posed like its linked record, with a following effect turned by a random
// angle; when the shot aims at this cabinet's player the effect takes
// another sequence and is scaled by its distance to the camera.
#include "guest/shots/shots.h"
#include "guest/program_addresses.h"

using namespace shots;

namespace {

struct member {
  u16 kind;
  u32 frame, ra, s2, s1, s0;
  s32 vec_slot;  // offset vector in the frame, or -1: in the shot's +132
  bool parent_index;
  s32 entries;
  drift_switch sw;
  u32 owner_seq;
  u32 lit;  // limit, slope, base, floor
  u32 sites[7];
  int rest;  // the words of the range that no step of the description places
};

constexpr member kKind8 = {8,
                           40,
                           36,
                           32,
                           28,
                           24,
                           -1,
                           true,
                           6,
                           {0x8011B5E8u, 0x8007564Cu, 0x8007565Cu, 0x80075668u},
                           0x8014DF8Cu,
                           0x802C0D78u,
                           {0x800755ACu, 0x80075800u, 0x80075818u, 0x80075830u, 0x8007587Cu, 0x8007588Cu, 0x8007592Cu},
                           20};
constexpr member kKind7 = {7,
                           56,
                           52,
                           48,
                           44,
                           40,
                           16,
                           false,
                           5,
                           {0x8011B600u, 0x80075F14u, 0x80075F24u, 0x80075F30u},
                           0x8014E008u,
                           0x802C0D88u,
                           {0x80075E74u, 0x800760C0u, 0x800760D8u, 0x800760F0u, 0x8007613Cu, 0x8007614Cu, 0x800761ECu},
                           18};

constexpr u32 kSound = 0x30;
using prog::kDescriptorPlain;

void spawn(const member& m) {
  const u32 par = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra));
  fr.keep(g::S2, m.s2);
  fr.keep(g::S1, m.s1);
  fr.keep(g::S0, m.s0);
  // The split between the steps is an estimate: the frame 6 words, the
  // shot's steps, the effect's allocation 4, its header and place 27, the
  // random byte's call 2, the turn 80, the target's test 8, the side of this
  // cabinet's player 94 (its stores and the distance 30, the scale 60, the
  // parent's index 4), the end 7; with the words no step places (20 and 18),
  // charged with the frame.
  constexpr int kOwnSide = 30 + 60 + 4, kEffect = 27 + 2 + 80 + 8 + kOwnSide;
  g::charge(6 + m.rest);
  auto done = [&] {
    fr.restore(g::S2, m.s2);
    fr.restore(g::S1, m.s1);
    fr.restore(g::S0, m.s0);
    g::charge(5);
    fr.pop();
    g::ret();
  };
  const shot_plan sp = {m.kind, 0x0E1E,     m.sw,       m.parent_index, m.entries,  kSound,
                        false,  m.sites[0], m.sites[1], m.sites[2],     m.sites[3], m.sites[4]};
  u32 n = 0;
  const shot_result made = spawn_shot(sp, par, m.vec_slot < 0 ? 0 : fr.sp() + u32(m.vec_slot), &n);
  if (made == SHOT_UNWIND) return;
  if (made == SHOT_NONE) {
    gx::skips(4 + kEffect);  // the effect
    return done();
  }
  s32 ix;
  if (!allocate(m.sites[5], &ix)) return;
  if (ix < 0) {
    gx::skips(kEffect);  // the effect's steps
    return done();
  }
  const u32 e = pool_record(ix);
  follow_effect(e, ix, g::rd16(par + REC_INDEX), kDescriptorPlain);
  effect_at_shot(e, n);
  if (!g::call(kRandomByte, m.sites[6])) return;
  turned_matrix(par + PART_MATRIX, e + SEQ_MATRIX, g::r(g::V0));
  if (!target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    gx::skips(kOwnSide);  // the side of this cabinet's player
    return done();
  }
  g::wr16(n + FLIGHT_MODEL, 0x11E0);
  g::wr32(e + SEQ_TABLE, m.owner_seq);
  // Distance of the effect to the camera decides its scale.
  fs d[3];
  for (u32 k = 0; k < 3; ++k) d[k] = fs::cvt(s32(g::rd32(e + SEQ_POS + 4 * k) - g::rd32(kCameraOrigin + 4 * k)));
  const fs dist = root_or_zero(square_sum(d[0], d[1], d[2]));
  const fs limit = g::rdf(m.lit);
  g::charge(30);
  if (!g::le(dist, limit)) {
    fs k = dist * g::rdf(m.lit + 4) + g::rdf(m.lit + 8);
    if (g::le(limit, k)) k = limit;
    const fs floor = g::rdf(m.lit + 12);
    if (g::le(k, floor)) k = floor;
    for (u32 i = 0; i < 9; ++i) {
      const u32 at = e + SEQ_MATRIX + 2 * i;
      g::wr16(at, u16(fs::trunc(fs::cvt(g::rds16(at)) * k)));
    }
    g::charge(60);
  } else {
    gx::skips(60);  // the scale
  }
  g::wr16(e + SEQ_PARENT, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX));
  g::charge(4);
  done();
}

}  // namespace

GUEST_ROUTINE(80075598, 80075BC8) { spawn(kKind8); }
GUEST_ROUTINE(80075E60, 80076488) { spawn(kKind7); }
