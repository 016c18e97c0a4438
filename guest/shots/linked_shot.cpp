// A kind-9 shot that follows the parent's linked record, started at the
// parent's point, and an effect at the parent's next spawn point turned by a
// random angle; the effect takes another sequence when the shot aims at this
// cabinet's player.
#include "guest/shots/shots.h"

using namespace shots;

// The description gives the range and the switch's continuations but no
// call sites: the sites stand where the steps' estimates put them, from the
// entry on. Up to the first continuation the frame (7), the shot's
// allocation and its first steps; after the join each of the shot's and the
// effect's own steps takes its share of the words no step names, in
// proportion to its estimate (the copies 16, the owner's id 5, the sound
// set's test 3, the counters 8, the handler 3, the other sequence's store
// 2), and the sites follow from them.
GUEST_ROUTINE(80077010, 80077584) {
  constexpr u32 kEntry = 0x80077010u, kLast = 0x80077584u, kEffectAlloc = 0x80077370u, kRandom = 0x800773ECu;
  const u32 par = g::r(g::A0);
  gx::frame fr(64, 56);
  fr.keep(g::S3, 52);
  fr.keep(g::S2, 48);
  fr.keep(g::S1, 44);
  fr.keep(g::S0, 40);
  // After the effect's allocation: its result 2, header and place 27 up to
  // the random byte; then the turn 80, the target's test 8, the other
  // sequence's store and the end 6.
  constexpr int kPlaced = 2 + 27, kTurn = 80, kTarget = 8, kEnd = 6;
  const int store = gx::words(kRandom + 8, kLast - 8) - kTurn - kTarget - kEnd;
  const int effect = gx::words(kEffectAlloc, kLast - 8) - kEnd;  // from the effect's allocation on, less the end
  static constexpr shot_plan sp =
      laid_shot({.kind = 9,
                 .model = 0x17BF,
                 .sw = {.table = 0x8011B618u, .to_p0 = 0x800770C8u, .to_p1 = 0x800770D8u, .join = 0x800770E4u},
                 .parent_index = false,
                 .entries = 4,
                 .sound = 0x2F,
                 .linked_owner = true,
                 .alloc_site = 0x8007702Cu,
                 .transform_site = 0x8007726Cu,
                 .pick_site = 0x800772D0u,
                 .request_site = 0x800772F0u,
                 .place_site = 0x8007734Cu,
                 .end_site = kEffectAlloc});
  g::charge(gx::words(kEntry, sp.alloc_site - 4));  // the frame
  auto done = [&] {
    fr.restore(g::S3, 52);
    fr.restore(g::S2, 48);
    fr.restore(g::S1, 44);
    fr.restore(g::S0, 40);
    g::charge(kEnd);
    fr.pop();
    g::ret();
  };
  u32 n = 0;
  const shot_result made = spawn_shot(sp, par, fr.sp() + 16, &n);
  if (made == SHOT_UNWIND) return;
  if (made == SHOT_NONE) {
    gx::skips(effect);  // the effect
    return done();
  }
  s32 ix;
  if (!allocate(kEffectAlloc, &ix)) return;
  if (ix < 0) {
    gx::skips(effect - 4);  // the effect's steps after the allocation
    return done();
  }
  const u32 e = pool_record(ix);
  follow_effect(e, ix, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + REC_INDEX), 0x8014E0E4u);
  effect_at_shot(e, n);
  g::charge(gx::words(kEffectAlloc + 8, kRandom - 4) - kPlaced);  // the effect's share up to the random byte
  if (!g::call(kRandomByte, kRandom)) return;
  turned_matrix(par + PART_MATRIX, e + SEQ_MATRIX, g::r(g::V0));
  if (target_is_local(g::rds32(par + PART_ORDER_CODE))) {
    g::wr32(e + SEQ_TABLE, 0x8014E0B0u);
    g::charge(store);
  } else {
    gx::skips(store);  // the other sequence's store
  }
  done();
}
