// An orientation turned toward a direction: the forward row of a Q14 matrix
// is blended with the direction by a weight and rescaled, the up row is made
// square to it and to the source's side row, and the side row is their cross
// product. The aimed parts draw with the result.
#include "guest/linked_parts/linked_parts.h"

using namespace linked_parts;

// a0 = source matrix, a1 = three singles, a2 = the weight's bits, a3 = the
// destination matrix: v0 = 1 when all three rows were built, else 0. The two
// length tests leave through one exit that sets v0 = 0 and returns (3 words,
// an estimate: the range is all the layout gives), which a path that builds
// all three rows leaves out.
GUEST_ROUTINE(8004FB40, 8004FE6C) {
  const u32 src = g::r(g::A0), dir = g::r(g::A1), dst = g::r(g::A3);
  const fs zero = fs::of_bits(0);
  g::frame fr(16);
  const u32 sp = g::r(g::SP);

  // Weight, held to [0, limit].
  fs t = fs::of_bits(g::r(g::A2));
  g::charge(6);
  if (g::lt(t, zero)) {
    t = zero;
    g::charge(1);
    gx::skips(4 + 1);  // the limit's test and its clamp
  } else {
    gx::skips(1);  // the clamp to 0
    const fs limit = g::rdf(kTurnLimit);
    g::charge(4);
    if (g::lt(limit, t)) {
      t = limit;
      g::charge(1);
    } else {
      gx::skips(1);  // the clamp to the limit
    }
  }

  // Blend of the source's forward row with the direction.
  const fs u = g::rdf(kTurnBase) - t;
  fs v[3];
  for (u32 k = 0; k < 3; ++k) {
    const fs t0 = u * fs::cvt(g::rds16(src + 12 + 2 * k));
    v[k] = t0 + (t * g::rdf(dir + 4 * k));
    g::wrf(sp + 4 * k, v[k]);
  }
  g::charge(4 + 3 * 12);
  const fs t1 = v[0] * v[0];
  const fs t2 = t1 + (v[1] * v[1]);
  const fs len = guarded_root(t2 + (v[2] * v[2]));
  g::charge(8);
  if (g::le(len, zero)) {
    g::r(g::V0, 0);
    g::charge(1);
    gx::skips(27 + 47 + 12 + 27 + 22 + 2);  // steps 6 to 11
    fr.pop();
    g::ret();
    return;
  }

  // Row 2: the blend rescaled.
  const fs s = g::rdf(kTurnRow2) / len;
  for (u32 k = 0; k < 3; ++k) g::wr16(dst + 12 + 2 * k, u16(fs::trunc(g::rdf(sp + 4 * k) * s)));
  g::charge(3 + 3 * 8);

  // Cross product of the new row 2 with the source's row 0.
  const s32 d6 = g::rds16(dst + 12), d7 = g::rds16(dst + 14), d8 = g::rds16(dst + 16);
  const s32 s0 = g::rds16(src), s1 = g::rds16(src + 2), s2 = g::rds16(src + 4);
  fs c[3];
  const fs t3 = fs::cvt(d7);
  const fs t4 = t3 * fs::cvt(s2);
  c[0] = t4 - fs::cvt(s32(u32(s1) * u32(d8)));
  const fs t5 = fs::cvt(d8);
  const fs t6 = t5 * fs::cvt(s0);
  c[1] = t6 - fs::cvt(s32(u32(s2) * u32(d6)));
  const fs t7 = fs::cvt(d6);
  const fs t8 = t7 * fs::cvt(s1);
  c[2] = t8 - fs::cvt(s32(u32(s0) * u32(d7)));
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + 4 * k, c[k]);
  gx::host_multiplies(3);  // the integer product of each component
  g::charge(7 + 3 * (11 + 4) + 4);
  const fs t9 = c[0] * c[0];
  const fs t10 = t9 + (c[1] * c[1]);
  const fs m = guarded_root(t10 + (c[2] * c[2]));
  g::charge(8);
  if (g::le(m, zero)) {
    g::r(g::V0, 0);
    g::charge(1);
    gx::skips(27 + 22 + 2);  // steps 9 to 11
    fr.pop();
    g::ret();
    return;
  }

  // Row 1: the cross product rescaled.
  const fs s2r = g::rdf(kTurnRow1) / m;
  for (u32 k = 0; k < 3; ++k) g::wr16(dst + 6 + 2 * k, u16(fs::trunc(g::rdf(sp + 4 * k) * s2r)));
  g::charge(3 + 3 * 8);

  // Row 0 = row 1 x row 2, in integers from the stored halfwords.
  const s32 d3 = g::rds16(dst + 6), d4 = g::rds16(dst + 8), d5 = g::rds16(dst + 10);
  const s32 e6 = g::rds16(dst + 12), e7 = g::rds16(dst + 14), e8 = g::rds16(dst + 16);
  g::wr16(dst + 0, u16(sra14(u32(d4) * u32(e8) - u32(e7) * u32(d5))));
  g::wr16(dst + 2, u16(sra14(u32(d5) * u32(e6) - u32(e8) * u32(d3))));
  g::wr16(dst + 4, u16(sra14(u32(d3) * u32(e7) - u32(e6) * u32(d4))));
  g::r(g::V0, 1);
  gx::host_multiplies(6);
  g::charge(6 + 3 * (4 + 4 + 3) + 1);
  gx::skips(3);  // the exit that returns 0
  fr.pop();
  g::ret();
}
