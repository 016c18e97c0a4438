// Kind-9 and kind-11 shots spawned at the parent's offset point with the
// linked record's pose, each with an effect record at the shot: rolled from
// the parent's orientation by a random angle (kind 9) or aligned with the
// view (kind 11); the effect's sequence marks shots aimed at this cabinet's
// player.
#include "guest/shots/shots.h"

using namespace shots;

namespace {

// The description gives these routines' ranges and the switch's
// continuations but no call sites: the sites stand where the steps'
// estimates put them, from the entry on. Up to the first continuation the
// frame (7), the shot's allocation and its first steps; after the join each
// of the shot's and the effect's own steps takes its share of the words no
// step names, in proportion to its estimate (the copies 16, the first
// entry's 8, the owner's id 5, the sound set's test 3, the counters 8, the
// handler 3, the rolled effect's angle 4 or the view's copy 18, the other
// sequence's store 2), and the sites follow from them.
//
// After the effect's allocation: its result 2, header and place 27, its
// orientation (the rolled one's angle and calls, or the view's copy), the
// target's test 8, the other sequence's store and the end 6. The rolled
// effect's tail is laid from its last call on, where its placing and
// orientation lie before it; the view's from the allocation's pair on.
constexpr int kPlaced = 2 + 27, kTarget = 8, kEnd = 6;
consteval gx::layout effect_tail(u32 first, u32 last, bool rolled) {
  const gx::step steps[] = {
      {.name = "placed", .fixed = rolled ? 0 : kPlaced},
      {.name = "view", .words = rolled ? 0 : 18},
      {.name = "target", .fixed = kTarget},
      {.name = "own_seq", .words = 2},
      {.name = "end", .fixed = kEnd},
  };
  return gx::lay_out({.first = first, .last = last}, steps);
}

struct member {
  u32 entry, last;  // the range
  u32 frame, ra, s3, s2, s1, s0;
  shot_plan plan;
  u32 seq, own_seq;
  bool rolled;                                // else the view matrix
  u32 random_site, angle_site, product_site;  // the rolled effect's calls
  gx::layout tail = {};                       // with_layouts
};
// The member with its stretches laid out, worked out when the program is
// compiled.
consteval member with_layouts(member m) {
  m.plan = laid_shot(m.plan);
  m.tail = effect_tail(m.rolled ? m.product_site + 8 : m.plan.end_site + 8, m.last - 8, m.rolled);
  return m;
}

constexpr member kKind9 = with_layouts(
    {.entry = 0x8007851Cu,
     .last = 0x80078958u,
     .frame = 80,
     .ra = 72,
     .s3 = 68,
     .s2 = 64,
     .s1 = 60,
     .s0 = 56,
     .plan = {.kind = 9,
              .model = 0x17BF,
              .sw = {.table = 0x8011B648u, .to_p0 = 0x800785D4u, .to_p1 = 0x800785E4u, .join = 0x800785F0u},
              .parent_index = false,
              .entries = 0,
              .sound = 0x2F,
              .linked_owner = true,
              .alloc_site = 0x80078538u,
              .transform_site = 0x80078750u,
              .pick_site = 0x800787A8u,
              .request_site = 0x800787C8u,
              .place_site = 0x80078818u,
              .end_site = 0x8007883Cu},
     .seq = 0x8014E0E4u,
     .own_seq = 0x8014E0B0u,
     .rolled = true,
     .random_site = 0x800788B8u,
     .angle_site = 0x800788F0u,
     .product_site = 0x80078904u});
constexpr member kKind11 = with_layouts(
    {.entry = 0x8007895Cu,
     .last = 0x80078DA8u,
     .frame = 56,
     .ra = 48,
     .s3 = 44,
     .s2 = 40,
     .s1 = 36,
     .s0 = 32,
     .plan = {.kind = 11,
              .model = 0x17C1,
              .sw = {.table = 0x8011B660u, .to_p0 = 0x80078A14u, .to_p1 = 0x80078A24u, .join = 0x80078A30u},
              .parent_index = false,
              .entries = 0,
              .sound = 0x32,
              .linked_owner = true,
              .alloc_site = 0x80078978u,
              .transform_site = 0x80078B7Cu,
              .pick_site = 0x80078BCCu,
              .request_site = 0x80078BECu,
              .place_site = 0x80078C3Cu,
              .end_site = 0x80078C58u},
     .seq = 0x8014E084u,
     .own_seq = 0x8014E058u,
     .rolled = false,
     .random_site = 0,
     .angle_site = 0,
     .product_site = 0});

// The names of the effect's tail, which both members' layouts share.
constexpr gx::layout kTailNames = kKind11.tail;
using tail_lay = gx::laid_member<kTailNames>;

void spawn(const member& m) {
  const u32 par = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra));
  fr.keep(g::S3, m.s3);
  fr.keep(g::S2, m.s2);
  fr.keep(g::S1, m.s1);
  fr.keep(g::S0, m.s0);
  const tail_lay tail{m.tail};
  const u32 alloc = m.plan.end_site;
  const int effect = gx::words(alloc, m.last - 8) - kEnd;  // from the effect's allocation on, less the end
  g::charge(gx::words(m.entry, m.plan.alloc_site - 4));    // the frame
  auto done = [&] {
    fr.restore(g::S3, m.s3);
    fr.restore(g::S2, m.s2);
    fr.restore(g::S1, m.s1);
    fr.restore(g::S0, m.s0);
    g::charge(kEnd);
    fr.pop();
    g::ret();
  };
  u32 n = 0;
  const shot_result made = spawn_shot(m.plan, par, fr.sp() + 16, &n);
  if (made == SHOT_UNWIND) return;
  if (made == SHOT_NONE) {
    gx::skips(effect);  // the effect
    return done();
  }
  s32 ix;
  if (!allocate(alloc, &ix)) return;
  if (ix < 0) {
    gx::skips(effect - 4);  // the effect's steps after the allocation
    return done();
  }
  const u32 e = pool_record(ix);
  follow_effect(e, ix, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX), m.seq);
  effect_at_shot(e, n);
  if (m.rolled) {
    g::charge(gx::words(alloc + 8, m.random_site - 4) - kPlaced);  // the effect's share up to the random byte
    // The parent's matrix rolled about its z axis: Rz(angle) x P.
    if (!g::call(kRandomByte, m.random_site)) return;
    const s32 angle = (s32(g::r(g::V0) & 0xFFu) - 128) * 64;
    g::charge(gx::words(m.random_site + 8, m.angle_site - 4) - 4);  // the angle, before the call's four moves
    if (!gx::call4(kAngleMatrix, m.angle_site, 0, 0, u32(angle), fr.sp() + 32)) return;
    g::charge(gx::words(m.angle_site + 8, m.product_site - 4) - 3);  // before the product's three moves
    if (!gx::call3(kMatrixProduct, m.product_site, par + PART_MATRIX, fr.sp() + 32, e + SEQ_MATRIX)) return;
  } else {
    for (u32 k = 0; k < 9; ++k) g::wr16(e + SEQ_MATRIX + 2 * k, g::rd16(kViewMatrix + 2 * k));
    tail.run("view");
  }
  if (target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    g::wr32(e + SEQ_TABLE, m.own_seq);
    tail.run("own_seq");
  } else {
    tail.skip("own_seq");  // the other sequence's store
  }
  done();
}

}  // namespace

GUEST_ROUTINE(8007851C, 80078958) { spawn(kKind9); }
GUEST_ROUTINE(8007895C, 80078DA8) { spawn(kKind11); }
