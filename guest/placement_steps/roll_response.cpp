// The roll of a placed object in answer to its own sideways movement: the
// movement since the previous call along the record's x axis drives the
// z-rate of a damped spring on its local z-angle.
#include "guest/placement_steps/placement_steps.h"

using namespace placement_steps;

// a0 = the record. A leaf; its 16-byte frame holds the movement.
GUEST_ROUTINE(800FEB10, 800FEC7C) {
  const u32 rec = g::r(g::A0);
  g::frame fr(16);
  const u32 sp = g::r(g::SP);
  g::pc(0x800FEB14u);
  const bool none = g::rd32(rec + PLACED_PREV_POS) == 0 && g::rd32(rec + PLACED_PREV_POS + 4) == 0 &&
                    g::rd32(rec + PLACED_PREV_POS + 8) == 0;
  g::charge(10);
  for (u32 j = 0; j < 3; ++j) {
    const fs m = none ? fs::of_bits(0)
                      : fs(fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 4 * j) - g::rd32(rec + PLACED_PREV_POS + 4 * j))));
    g::wrf(sp + 4 * j, m);
    g::charge(none ? 1 : 6);
  }
  if (none) {
    g::charge(2);      // the jump over the movement
    gx::skips(3 * 6);  // the movement's three differences
  } else {
    gx::skips(3 * 1 + 2);  // the three zeros and the jump after them
  }
  // The split between the steps is an estimate: the sideways input takes the
  // words the range holds beyond the others.
  g::charge(10);
  g::pc(0x800FEBACu);
  const fs mx = g::rdf(sp), my = g::rdf(sp + 4), mz = g::rdf(sp + 8);
  const fs t0 = mx * fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX));
  const fs t1 = t0 + my * fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 2));
  const fs t2 = t1 + mz * fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 4));
  const fs t3 = t2 * g::rdf(kRollGain1);
  const fs s = t3 * g::rdf(kRollGain2);
  fs rate = g::rdf(rec + PLACED_Z_RATE) + s;
  g::wrf(rec + PLACED_Z_RATE, rate);
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + PLACED_PREV_POS + 4 * j, g::rd32(rec + OBJ_WORLD_POS + 4 * j));
  g::charge(30);
  const fs z = fs::cvt(g::rds16(rec + OBJ_LOCAL_ANGLES + 4));
  const fs spring = z * g::rdf(kRollSpring);
  const fs pull = spring + rate * g::rdf(kRollDamp);
  rate = rate - pull;
  g::wrf(rec + PLACED_Z_RATE, rate);
  const fs z2 = fs::cvt(g::rds16(rec + OBJ_LOCAL_ANGLES + 4));
  g::wr16(rec + OBJ_LOCAL_ANGLES + 4, u16(fs::trunc(z2 + rate)));
  g::charge(17);
  fr.pop();
  g::ret();
}
