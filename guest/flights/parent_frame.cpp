// A new record handed to a carrying parent: its world position is kept as its
// float position and its integer position becomes the offset in the parent's
// frame (relative to the parent's origin, turned by the parent's matrix
// transposed), so that the carried-launch handler can carry it along.
#include "guest/flights/flights.h"

using namespace flights;

// a0 = the parent record, a1 = the record to attach. A leaf.
GUEST_ROUTINE(80072794, 80072A34) {
  // The split of the range's words between the steps is an estimate: the
  // entry 7 (5 of them words no step holds), the world copy 12, the kind's
  // tests 7 (4 to the first), the frames of kind 1 and of kind 2 20 each,
  // the identity 14, the relative position 12, the scale 1, the three
  // outputs 24 each, the frame's return 2 and the return; the steps' places
  // are where these words lay them.
  const u32 parent = g::r(g::A0), rec = g::r(g::A1);
  g::r(g::SP, g::r(g::SP) - 40);
  const u32 sp = g::r(g::SP);
  g::r(g::A2, rec);
  g::charge(2 + 5);
  for (u32 k = 0; k < 3; ++k) {
    g::wrf(rec + FLIGHT_FPOS + 4 * k, cvt(g::rds32(rec + FLIGHT_POS + 4 * k)));
    g::charge(4);
  }
  // The frame by the parent's kind: the matrix stored transposed.
  g::pc(0x800727E0u);
  const s16 kind = g::rds16(parent + REC_KIND);
  u32 origin = sp;
  g::charge(4);
  if (kind == 1)
    gx::skips(3 + 20 + 14);  // the second test, the other frames
  else
    g::charge(3);
  if (kind == 1 || kind == 2) {
    if (kind == 2) gx::skips(20 + 14);  // kind 1's frame, the identity
    const u32 m = parent + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX);
    origin = parent + (kind == 1 ? OBJ_WORLD_POS : PART_POS);
    for (u32 i = 0; i < 9; ++i) g::wr16(sp + 16 + 2 * i, g::rd16(m + 2 * (3 * (i % 3) + i / 3)));
    g::charge(20);
  } else {
    gx::skips(20 + 20);  // the parents' frames
    for (u32 i = 0; i < 9; ++i) g::wr16(sp + 16 + 2 * i, i % 4 == 0 ? 0x4000 : 0);
    for (u32 k = 0; k < 3; ++k) g::wr32(sp + 4 * k, 0);
    g::charge(14);
  }
  u32 r[3];
  for (u32 k = 0; k < 3; ++k) r[k] = g::rd32(rec + FLIGHT_POS + 4 * k) - g::rd32(origin + 4 * k);
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + 4 * k, r[k]);
  g::charge(12);
  // The local position: the parent matrix times r, scaled.
  g::pc(0x80072904u);
  const fs kq = g::rdf(kLocalScale);
  g::charge(1);
  for (u32 j = 0; j < 3; ++j) {
    const fs a = cvt(g::rds16(sp + 16 + 2 * j)) * kq;
    const fs b = cvt(g::rds16(sp + 22 + 2 * j)) * kq;
    const fs c = cvt(g::rds16(sp + 28 + 2 * j)) * kq;
    fs p = cvt(g::rds32(sp)) * a;
    fs q = cvt(g::rds32(sp + 4)) * b;
    p = p + q;
    q = cvt(g::rds32(sp + 8)) * c;
    p = p + q;
    g::wr32(rec + FLIGHT_POS + 4 * j, u32(fs::trunc(p)));
    g::charge(24);
  }
  g::pc(0x80072A28u);
  g::r(g::SP, sp + 40);
  g::charge(2);
  g::ret();
}
