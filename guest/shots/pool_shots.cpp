// Shots of kinds 7 and 8 spawned at the next of a parent's offset points,
// posed like its linked record, with a following effect turned by a random
// angle; when the shot aims at this cabinet's player the effect takes
// another sequence and is scaled by its distance to the camera.
#include "guest/shots/shots.h"
#include "guest/program_addresses.h"

using namespace shots;

namespace {

struct member {
  u32 entry, last;  // the range
  u16 kind;
  u32 frame, ra, s2, s1, s0;
  s32 vec_slot;  // offset vector in the frame, or -1: in the shot's +132
  bool parent_index;
  s32 entries;
  drift_switch sw;
  u32 owner_seq;
  u32 lit;  // limit, slope, base, floor
  u32 sites[7];
};

constexpr member kKind8 = {0x80075598u,
                           0x80075BC8u,
                           8,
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
                           {0x800755ACu, 0x80075800u, 0x80075818u, 0x80075830u, 0x8007587Cu, 0x8007588Cu, 0x8007592Cu}};
constexpr member kKind7 = {0x80075E60u,
                           0x80076488u,
                           7,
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
                           {0x80075E74u, 0x800760C0u, 0x800760D8u, 0x800760F0u, 0x8007613Cu, 0x8007614Cu, 0x800761ECu}};

constexpr u32 kSound = 0x30;
using prog::kDescriptorPlain;

void spawn(const member& m) {
  const u32 par = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra));
  fr.keep(g::S2, m.s2);
  fr.keep(g::S1, m.s1);
  fr.keep(g::S0, m.s0);
  // The steps charge by the places the call sites give: the frame up to
  // the shot's allocation; the shot's steps (spawn_shot); the effect's
  // allocation, then its header, place and position up to the random
  // byte's call; then the turn 80, the target's test 8, the side of this
  // cabinet's player (its stores and the distance, the scale, the parent's
  // index: estimates 30, 60 and 4) and the end 5 up to the return, that
  // side's steps sharing the words the others leave (share_out).
  constexpr int kTurn = 80, kTarget = 8, kEnd = 5;
  const int to_random = gx::words(m.sites[5] + 8, m.sites[6] - 4);
  const int after_random = gx::words(m.sites[6] + 8, m.last - 8);
  const std::array<int, 3> own = share_out<3>(after_random - kTurn - kTarget - kEnd, {30, 60, 4});
  const int own_side = own[0] + own[1] + own[2];
  const int effect = to_random + 2 + after_random - kEnd;  // from the effect's allocation on, less the end
  g::charge(gx::words(m.entry, m.sites[0] - 4));
  auto done = [&] {
    fr.restore(g::S2, m.s2);
    fr.restore(g::S1, m.s1);
    fr.restore(g::S0, m.s0);
    g::charge(5);
    fr.pop();
    g::ret();
  };
  const shot_plan sp = {m.kind,     0x0E1E,     m.sw,       m.parent_index, m.entries,  kSound,    false,
                        m.sites[0], m.sites[1], m.sites[2], m.sites[3],     m.sites[4], m.sites[5]};
  u32 n = 0;
  const shot_result made = spawn_shot(sp, par, m.vec_slot < 0 ? 0 : fr.sp() + u32(m.vec_slot), &n);
  if (made == SHOT_UNWIND) return;
  if (made == SHOT_NONE) {
    gx::skips(2 + effect);  // the effect
    return done();
  }
  s32 ix;
  if (!allocate(m.sites[5], &ix)) return;
  if (ix < 0) {
    gx::skips(effect - 2);  // the effect's steps after the allocation
    return done();
  }
  const u32 e = pool_record(ix);
  follow_effect(e, ix, g::rd16(par + REC_INDEX), kDescriptorPlain);
  effect_at_shot(e, n);
  g::charge(to_random - 2 - 18 - 9);  // the effect's record and the words its steps leave, up to the random byte
  if (!g::call(kRandomByte, m.sites[6])) return;
  turned_matrix(par + PART_MATRIX, e + SEQ_MATRIX, g::r(g::V0));
  if (!target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    gx::skips(own_side);  // the side of this cabinet's player
    return done();
  }
  g::wr16(n + FLIGHT_MODEL, 0x11E0);
  g::wr32(e + SEQ_TABLE, m.owner_seq);
  // Distance of the effect to the camera decides its scale.
  fs d[3];
  for (u32 k = 0; k < 3; ++k) d[k] = fs::cvt(s32(g::rd32(e + SEQ_POS + 4 * k) - g::rd32(kCameraOrigin + 4 * k)));
  const fs dist = root_or_zero(square_sum(d[0], d[1], d[2]));
  const fs limit = g::rdf(m.lit);
  g::charge(own[0]);
  if (!g::le(dist, limit)) {
    fs k = dist * g::rdf(m.lit + 4) + g::rdf(m.lit + 8);
    if (g::le(limit, k)) k = limit;
    const fs floor = g::rdf(m.lit + 12);
    if (g::le(k, floor)) k = floor;
    for (u32 i = 0; i < 9; ++i) {
      const u32 at = e + SEQ_MATRIX + 2 * i;
      g::wr16(at, u16(fs::trunc(fs::cvt(g::rds16(at)) * k)));
    }
    g::charge(own[1]);
  } else {
    gx::skips(own[1]);  // the scale
  }
  g::wr16(e + SEQ_PARENT, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX));
  g::charge(own[2]);
  done();
}

}  // namespace

GUEST_ROUTINE(80075598, 80075BC8) { spawn(kKind8); }
GUEST_ROUTINE(80075E60, 80076488) { spawn(kKind7); }
