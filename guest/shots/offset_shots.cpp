// Kind-9 and kind-11 shots spawned at the parent's offset point with the
// linked record's pose, each with an effect record at the shot: rolled from
// the parent's orientation by a random angle (kind 9) or aligned with the
// view (kind 11); the effect's sequence marks shots aimed at this cabinet's
// player.
#include "guest/shots/shots.h"

using namespace shots;

namespace {

struct member {
  u32 frame, ra, s3, s2, s1, s0;
  shot_plan plan;
  u32 alloc_site;
  u32 seq, own_seq;
  bool rolled;  // else the view matrix
  int rest;     // the words of the range that no step of the description places
};

constexpr member kKind9 = {80,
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
                            0x8007852Cu,
                            0x800786C0u,
                            0x800786E8u,
                            0x80078700u,
                            0x80078740u},
                           0x80078750u,
                           0x8014E0E4u,
                           0x8014E0B0u,
                           true,
                           64};
constexpr member kKind11 = {56,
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
                             0x8007896Cu,
                             0x80078B00u,
                             0x80078B28u,
                             0x80078B40u,
                             0x80078B80u},
                            0x80078B90u,
                            0x8014E084u,
                            0x8014E058u,
                            false,
                            67};

void spawn(const member& m) {
  const u32 par = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra));
  fr.keep(g::S3, m.s3);
  fr.keep(g::S2, m.s2);
  fr.keep(g::S1, m.s1);
  fr.keep(g::S0, m.s0);
  // The split between the steps is an estimate: the frame 7 words, the
  // shot's steps, the effect's allocation 4, its header and place 27, its
  // orientation 17 (rolled) or 18 (the view's), the target's test 10 and the
  // end 8; with the words no step places (64 and 67), charged with the frame.
  const int effect = 27 + (m.rolled ? 17 : 18) + 10;
  g::charge(7 + m.rest);
  auto done = [&] {
    fr.restore(g::S3, m.s3);
    fr.restore(g::S2, m.s2);
    fr.restore(g::S1, m.s1);
    fr.restore(g::S0, m.s0);
    g::charge(6);
    fr.pop();
    g::ret();
  };
  u32 n = 0;
  const shot_result made = spawn_shot(m.plan, par, fr.sp() + 16, &n);
  if (made == SHOT_UNWIND) return;
  if (made == SHOT_NONE) {
    gx::skips(4 + effect);  // the effect
    return done();
  }
  s32 ix;
  if (!allocate(m.alloc_site, &ix)) return;
  if (ix < 0) {
    gx::skips(effect);  // the effect's steps
    return done();
  }
  const u32 e = pool_record(ix);
  follow_effect(e, ix, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX), m.seq);
  effect_at_shot(e, n);
  if (m.rolled) {
    // The parent's matrix rolled about its z axis: Rz(angle) x P.
    if (!g::call(kRandomByte, m.alloc_site + 0xA0)) return;
    const s32 angle = (s32(g::r(g::V0) & 0xFFu) - 128) * 64;
    g::charge(4);
    if (!gx::call4(kAngleMatrix, m.alloc_site + 0xC0, 0, 0, u32(angle), fr.sp() + 32)) return;
    if (!gx::call3(kMatrixProduct, m.alloc_site + 0xD4, par + PART_MATRIX, fr.sp() + 32, e + SEQ_MATRIX)) return;
  } else {
    for (u32 k = 0; k < 9; ++k) g::wr16(e + SEQ_MATRIX + 2 * k, g::rd16(kViewMatrix + 2 * k));
    g::charge(18);
  }
  if (target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    g::wr32(e + SEQ_TABLE, m.own_seq);
    g::charge(2);
  } else {
    gx::skips(2);  // the other sequence's store
  }
  done();
}

}  // namespace

GUEST_ROUTINE(8007851C, 80078958) { spawn(kKind9); }
GUEST_ROUTINE(8007895C, 80078DA8) { spawn(kKind11); }
