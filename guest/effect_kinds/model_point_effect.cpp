// An effect at a point fixed on a parent's model: the point in the parent's
// axes is turned and moved into the world, and the effect, which follows the
// parent's linked record, takes the parent's orientation turned by a random
// angle. A linked record with a negative spawn word forbids it.
#include "guest/effect_kinds/effect_kinds.h"

using namespace effect_kinds;

// The words after the spawn test are an estimate: the allocation's pair and
// test 4, the point's vector 14, the transform's moves and pair 5, the
// record's writes 20, the random byte's pair 2, the turned matrix 80.
GUEST_ROUTINE(80079C14, 80079E54) {
  constexpr int kSpawnWords = 14 + 5 + 20 + 2 + 80;
  const u32 par = g::r(g::A0);
  // The frame charges its stores and reloads; the sp move back sits in the
  // return's delay slot.
  gx::frame fr(64, 60, gx::charged);
  fr.keep(g::S2, 56);
  fr.keep(g::S1, 52);
  fr.keep(g::S0, 48);
  g::charge(3);  // s1 := a0, s2 := the pool base (two moves)
  auto done = [&] {
    fr.restore(g::S2, 56);
    fr.restore(g::S1, 52);
    fr.restore(g::S0, 48);
    fr.pop();
    g::ret();
  };
  if (!shooter_owned(par)) {
    gx::skips(6 - 4 + 4 + kSpawnWords);  // the rest of the spawn test, the allocation, the spawn
    return done();
  }
  g::charge(6);
  if (g::rds16(pool_record(g::rds16(par + PART_OWNER)) + EVENT_SPAWN) < 0) {
    gx::skips(4 + kSpawnWords);  // the allocation and the spawn
    return done();
  }
  s32 ix;
  if (!allocate(0x80079C4Cu, &ix)) return;
  if (ix < 0) {
    gx::skips(kSpawnWords);  // the spawn
    return done();
  }
  const u32 e = pool_record(ix);
  g::wr16(e + object_pool::REC_INDEX, u16(ix));
  const u32 at = g::rd32(par + PART_POINT_TABLE);
  const u32 vec = fr.sp() + 16;
  for (u32 k = 0; k < 3; ++k) g::wr32(vec + 4 * k, u32(s32(g::rds16(at + 2 * k))));
  g::charge(14);
  // The last of the four argument moves sits in the jal's delay slot.
  if (!gx::call_args(kPointTransform, 0x80079CA0u, 3, par + PART_MATRIX, vec, par + PART_POS, e + SEQ_POS)) return;
  g::wr16(e + object_pool::REC_FLAGS, u16(kFlagMark));
  g::wr16(e + object_pool::REC_KIND, 5);
  for (u32 k = 0; k < 4; ++k) g::wr16(e + object_pool::REC_WORK + 2 * k, 0);
  g::wr32(e + object_pool::REC_HANDLER, kAttach2);
  g::wr16(e + SEQ_PARENT, g::rd16(pool_record(g::rds16(par + PART_OWNER)) + shots::REC_INDEX));
  g::wr16(e + SEQ_FRAME, 1);
  g::wr32(e + SEQ_TABLE, 0x8014E118u);
  g::charge(20);
  if (!g::call(kRandomByte, 0x80079CF8u)) return;
  turned_matrix(par + PART_MATRIX, e + SEQ_MATRIX, g::r(g::V0));
  done();
}
