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
// entry's 8, the owner's id 5, the sound set's test 4, the counters 8, the
// handler 3, the rolled effect's angle 4 or the view's copy 18, the other
// sequence's store 2), and the sites follow from them.
struct member {
  u32 entry, last;  // the range
  u32 frame, ra, s3, s2, s1, s0;
  shot_plan plan;
  u32 seq, own_seq;
  bool rolled;                                // else the view matrix
  u32 random_site, angle_site, product_site;  // the rolled effect's calls
};

constexpr member kKind9 = {0x8007851Cu,
                           0x80078958u,
                           80,
                           72,
                           68,
                           64,
                           60,
                           56,
                           {9,
                            0x17BF,
                            {0x8011B648u, 0x800785D4u, 0x800785E4u, 0x800785F0u},
                            false,
                            0,
                            0x2F,
                            true,
                            0x80078538u,
                            0x80078750u,
                            0x800787A8u,
                            0x800787C8u,
                            0x80078818u,
                            0x8007883Cu},
                           0x8014E0E4u,
                           0x8014E0B0u,
                           true,
                           0x800788B8u,
                           0x800788F0u,
                           0x80078904u};
constexpr member kKind11 = {0x8007895Cu,
                            0x80078DA8u,
                            56,
                            48,
                            44,
                            40,
                            36,
                            32,
                            {11,
                             0x17C1,
                             {0x8011B660u, 0x80078A14u, 0x80078A24u, 0x80078A30u},
                             false,
                             0,
                             0x32,
                             true,
                             0x80078978u,
                             0x80078B7Cu,
                             0x80078BCCu,
                             0x80078BECu,
                             0x80078C3Cu,
                             0x80078C58u},
                            0x8014E084u,
                            0x8014E058u,
                            false,
                            0,
                            0,
                            0};

void spawn(const member& m) {
  const u32 par = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra));
  fr.keep(g::S3, m.s3);
  fr.keep(g::S2, m.s2);
  fr.keep(g::S1, m.s1);
  fr.keep(g::S0, m.s0);
  // After the effect's allocation: its result 2, header and place 27, its
  // orientation (the rolled one's angle and calls, or the view's copy), the
  // target's test 8, the other sequence's store and the end 6.
  constexpr int kPlaced = 2 + 27, kTarget = 8, kEnd = 6;
  const u32 alloc = m.plan.end_site;
  const u32 after = m.rolled ? m.product_site + 8 : alloc + 8;  // past the last call
  const int to_last = gx::words(after, m.last - 8) - (m.rolled ? 0 : kPlaced);
  const std::array<int, 2> tail =
      m.rolled ? std::array<int, 2>{0, to_last - kTarget - kEnd} : share_out<2>(to_last - kTarget - kEnd, {18, 2});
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
    g::charge(tail[0]);
  }
  if (target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    g::wr32(e + SEQ_TABLE, m.own_seq);
    g::charge(tail[1]);
  } else {
    gx::skips(tail[1]);  // the other sequence's store
  }
  done();
}

}  // namespace

GUEST_ROUTINE(8007851C, 80078958) { spawn(kKind9); }
GUEST_ROUTINE(8007895C, 80078DA8) { spawn(kKind11); }
