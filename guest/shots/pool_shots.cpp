// Shots of kinds 7 and 8 spawned at the next of a parent's offset points,
// posed like its linked record, with a following effect turned by a random
// angle; when the shot aims at this cabinet's player the effect takes
// another sequence and is scaled by its distance to the camera.
#include "guest/shots/shots.h"
#include "guest/program_addresses.h"

using namespace shots;

namespace {

constexpr u32 kSound = 0x30;
using prog::kDescriptorPlain;

// After the random byte's call: the turn 80, the target's test 8, the side
// of this cabinet's player (its stores and the distance, the scale, the
// parent's index: estimates 15, 30 and 2) and the end 5 up to the return;
// that side's steps share the words the others leave.
constexpr int kTurn = 80, kTarget = 8, kEnd = 5;
constexpr gx::step kAfterRandomSteps[] = {
    {.name = "turn", .fixed = kTurn},   {.name = "target", .fixed = kTarget}, {.name = "own_stores", .words = 15},
    {.name = "own_scale", .words = 30}, {.name = "own_parent", .words = 2},   {.name = "end", .fixed = kEnd},
};

struct member {
  u32 entry, last;  // the range
  u32 frame, ra, s2, s1, s0;
  s32 vec_slot;  // offset vector in the frame, or -1: in the shot's +132
  shot_plan plan;
  u32 random_site;  // the effect's random byte (its allocation is the plan's end_site)
  u32 owner_seq;
  u32 lit;                       // limit, slope, base, floor
  gx::layout after_random = {};  // with_layouts
};
// The member with its stretches laid out, worked out when the program is
// compiled.
consteval member with_layouts(member m) {
  m.plan = laid_shot(m.plan);
  m.after_random = gx::lay_out({.first = m.random_site + 8, .last = m.last - 8}, kAfterRandomSteps);
  return m;
}

constexpr member kKind8 = with_layouts(
    {.entry = 0x80075598u,
     .last = 0x80075BC8u,
     .frame = 40,
     .ra = 36,
     .s2 = 32,
     .s1 = 28,
     .s0 = 24,
     .vec_slot = -1,
     .plan = {.kind = 8,
              .model = 0x0E1E,
              .sw = {.table = 0x8011B5E8u, .to_p0 = 0x8007564Cu, .to_p1 = 0x8007565Cu, .join = 0x80075668u},
              .parent_index = true,
              .entries = 6,
              .sound = kSound,
              .linked_owner = false,
              .alloc_site = 0x800755ACu,
              .transform_site = 0x80075800u,
              .pick_site = 0x80075818u,
              .request_site = 0x80075830u,
              .place_site = 0x8007587Cu,
              .end_site = 0x8007588Cu},
     .random_site = 0x8007592Cu,
     .owner_seq = 0x8014DF8Cu,
     .lit = 0x802C0D78u});
constexpr member kKind7 = with_layouts(
    {.entry = 0x80075E60u,
     .last = 0x80076488u,
     .frame = 56,
     .ra = 52,
     .s2 = 48,
     .s1 = 44,
     .s0 = 40,
     .vec_slot = 16,
     .plan = {.kind = 7,
              .model = 0x0E1E,
              .sw = {.table = 0x8011B600u, .to_p0 = 0x80075F14u, .to_p1 = 0x80075F24u, .join = 0x80075F30u},
              .parent_index = false,
              .entries = 5,
              .sound = kSound,
              .linked_owner = false,
              .alloc_site = 0x80075E74u,
              .transform_site = 0x800760C0u,
              .pick_site = 0x800760D8u,
              .request_site = 0x800760F0u,
              .place_site = 0x8007613Cu,
              .end_site = 0x8007614Cu},
     .random_site = 0x800761ECu,
     .owner_seq = 0x8014E008u,
     .lit = 0x802C0D88u});

// The names of the stretch after the random byte, which both members'
// layouts share.
constexpr gx::layout kAfterRandomNames = kKind8.after_random;
using after_random_lay = gx::laid_member<kAfterRandomNames>;

void spawn(const member& m) {
  const u32 par = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra));
  fr.keep(g::S2, m.s2);
  fr.keep(g::S1, m.s1);
  fr.keep(g::S0, m.s0);
  // The steps charge by the places the call sites give: the frame up to
  // the shot's allocation; the shot's steps (spawn_shot); the effect's
  // allocation, then its header, place and position up to the random
  // byte's call; then the steps after it as the member lays them out.
  const after_random_lay after{m.after_random};
  const int to_random = gx::words(m.plan.end_site + 8, m.random_site - 4);
  const int effect = to_random + 2 + after.steps("turn", "own_parent");  // from the effect's allocation, less the end
  g::charge(gx::words(m.entry, m.plan.alloc_site - 4));
  auto done = [&] {
    fr.restore(g::S2, m.s2);
    fr.restore(g::S1, m.s1);
    fr.restore(g::S0, m.s0);
    g::charge(kEnd);
    fr.pop();
    g::ret();
  };
  u32 n = 0;
  const shot_result made = spawn_shot(m.plan, par, m.vec_slot < 0 ? 0 : fr.sp() + u32(m.vec_slot), &n);
  if (made == SHOT_UNWIND) return;
  if (made == SHOT_NONE) {
    gx::skips(2 + effect);  // the effect
    return done();
  }
  s32 ix;
  if (!allocate(m.plan.end_site, &ix)) return;
  if (ix < 0) {
    gx::skips(effect - 2);  // the effect's steps after the allocation
    return done();
  }
  const u32 e = pool_record(ix);
  follow_effect(e, ix, g::rd16(par + REC_INDEX), kDescriptorPlain);
  effect_at_shot(e, n);
  g::charge(to_random - 2 - 18 - 9);  // the effect's record and the words its steps leave, up to the random byte
  if (!g::call(kRandomByte, m.random_site)) return;
  turned_matrix(par + PART_MATRIX, e + SEQ_MATRIX, g::r(g::V0));
  if (!target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    after.skip("own_stores", "own_parent");  // the side of this cabinet's player
    return done();
  }
  g::wr16(n + FLIGHT_MODEL, 0x11E0);
  g::wr32(e + SEQ_TABLE, m.owner_seq);
  // Distance of the effect to the camera decides its scale.
  fs d[3];
  for (u32 k = 0; k < 3; ++k) d[k] = fs::cvt(s32(g::rd32(e + SEQ_POS + 4 * k) - g::rd32(kCameraOrigin + 4 * k)));
  const fs dist = root_or_zero(square_sum(d[0], d[1], d[2]));
  const fs limit = g::rdf(m.lit);
  after.run("own_stores");
  if (!g::le(dist, limit)) {
    fs k = dist * g::rdf(m.lit + 4) + g::rdf(m.lit + 8);
    if (g::le(limit, k)) k = limit;
    const fs floor = g::rdf(m.lit + 12);
    if (g::le(k, floor)) k = floor;
    for (u32 i = 0; i < 9; ++i) {
      const u32 at = e + SEQ_MATRIX + 2 * i;
      g::wr16(at, u16(fs::trunc(fs::cvt(g::rds16(at)) * k)));
    }
    after.run("own_scale");
  } else {
    after.skip("own_scale");
  }
  g::wr16(e + SEQ_PARENT, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX));
  after.run("own_parent");
  done();
}

}  // namespace

GUEST_ROUTINE(80075598, 80075BC8) { spawn(kKind8); }
GUEST_ROUTINE(80075E60, 80076488) { spawn(kKind7); }
