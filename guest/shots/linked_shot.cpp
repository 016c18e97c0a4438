// A kind-9 shot that follows the parent's linked record, started at the
// parent's point, and an effect at the parent's next spawn point turned by a
// random angle; the effect takes another sequence when the shot aims at this
// cabinet's player.
#include "guest/shots/shots.h"

using namespace shots;

GUEST_ROUTINE(80077010, 80077584) {
  const u32 par = g::r(g::A0);
  gx::frame fr(64, 56);
  fr.keep(g::S3, 52);
  fr.keep(g::S2, 48);
  fr.keep(g::S1, 44);
  fr.keep(g::S0, 40);
  // The split between the steps is an estimate: the frame 7 words, the
  // shot's steps, the effect's allocation 4, its header and place 27, the
  // random byte's call 2, the turn 80, the target's test 10, the end 8; with
  // the 63 words that no step of the description places, charged with the
  // frame.
  constexpr int kEffect = 27 + 2 + 80 + 10;
  g::charge(7 + 63);
  auto done = [&] {
    fr.restore(g::S3, 52);
    fr.restore(g::S2, 48);
    fr.restore(g::S1, 44);
    fr.restore(g::S0, 40);
    g::charge(6);
    fr.pop();
    g::ret();
  };
  const shot_plan sp = {9,           0x17BF,      {0x8011B618u, 0x800770C8u, 0x800770D8u, 0x800770E4u},
                        false,       4,           0x2F,
                        true,        0x80077024u, 0x80077268u,
                        0x80077290u, 0x800772A8u, 0x800772E8u};
  u32 n = 0;
  const shot_result made = spawn_shot(sp, par, fr.sp() + 16, &n);
  if (made == SHOT_UNWIND) return;
  if (made == SHOT_NONE) {
    gx::skips(4 + kEffect);  // the effect
    return done();
  }
  s32 ix;
  if (!allocate(0x800772F8u, &ix)) return;
  if (ix < 0) {
    gx::skips(kEffect);  // the effect's steps
    return done();
  }
  const u32 e = pool_record(ix);
  follow_effect(e, ix, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX), 0x8014E0E4u);
  effect_at_shot(e, n);
  if (!g::call(kRandomByte, 0x80077370u)) return;
  turned_matrix(par + PART_MATRIX, e + SEQ_MATRIX, g::r(g::V0));
  if (target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    g::wr32(e + SEQ_TABLE, 0x8014E0B0u);
    g::charge(2);
  } else {
    gx::skips(2);  // the other sequence's store
  }
  done();
}
