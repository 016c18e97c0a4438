// The stretch that the models drawn between found points share: a base
// turn stretched along the offset of the point farthest from the centroid,
// so that the model reaches out to that point.
#include "guest/stretched_draws/stretched_draws.h"

namespace stretched_draws {

fs centroid_and_farthest(u32 centroid, u32 off2, u32 off3, u32 chosen) {
  const u32 pts[3] = {kPoint1, kPoint2, kPoint3};
  s32 gc[3];
  for (u32 i = 0; i < 3; ++i) {
    const u32 sum = g::rd32(pts[0] + 4 * i) + g::rd32(pts[1] + 4 * i) + g::rd32(pts[2] + 4 * i);
    gc[i] = div3(s32(sum));
    g::wr32(centroid + 4 * i, u32(gc[i]));
  }
  g::charge(36);
  const auto offset = [&](u32 pt, u32 slot) {
    u32 q = 0;
    for (u32 i = 0; i < 3; ++i) {
      const u32 d = g::rd32(pt + 4 * i) - u32(gc[i]);
      g::wr32(slot + 4 * i, d);
      q += d * d;
    }
    gx::host_multiplies(3);  // the three squares
    g::charge(24 + 3 * 3);
    return fs(fs::cvt(s32(q)));
  };
  const fs q2 = offset(kPoint2, off2);
  const fs q3 = offset(kPoint3, off3);
  const fs q1 = offset(kPoint1, chosen);
  fs q = q1;
  u32 from = 0;
  g::charge(3 + 3);  // the first compare and one of the second ones
  gx::skips(3);      // the other second compare
  if (g::le(q3, q2)) {
    if (g::le(q1, q2)) from = off2, q = q2;
  } else if (g::le(q1, q3)) {
    from = off3, q = q3;
  }
  if (from) {
    for (u32 i = 0; i < 3; ++i) g::wr32(chosen + 4 * i, g::rd32(from + 4 * i));
    g::charge(8);
  } else {
    gx::skips(8);  // the copy: point 1 stays the farthest
  }
  return q;
}

void stretch_matrix(const stretch_constants& c, fs len, u32 offset, u32 base, u32 out) {
  const fs lu = len * g::rdf(c.u);
  const fs ratio = lu / g::rdf(c.t);
  s32 k = fs::trunc(ratio);
  g::charge(37);
  if (k > 32767) {
    k = 32767;
    g::charge(1);
  } else {
    gx::skips(1);  // the upper clamp
  }
  if (k < -32767) {
    k = -32767;
    g::charge(1);
  } else {
    gx::skips(1);  // the lower clamp
  }
  const fs dx = fs::cvt(s32(g::rd32(offset)));
  const fs dy = fs::cvt(s32(g::rd32(offset + 4)));
  const fs dz = fs::cvt(s32(g::rd32(offset + 8)));
  const fs xx = dx * dx;
  const fs yy = dy * dy;
  fs l2 = xx + yy;
  const fs zz = dz * dz;
  l2 = l2 + zz;
  fs l = fs::of_bits(0);
  if (!g::lt(l2, fs::of_bits(0))) {
    l = fs::sqrt(l2);
    g::charge(1);
  } else {
    gx::skips(1);  // the root
  }
  s32 sm[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
  if (!g::le(l, fs::of_bits(0))) {
    const fs gn = g::rdf(c.v) / l;
    const fs ux = dx * gn;
    const fs uy = dy * gn;
    const fs uz = dz * gn;
    const fs m = fs::cvt(k - 0x4000);
    const fs w = g::rdf(c.w);
    const fs p = m * ux;
    const fs p0 = p * ux;
    sm[0] = fs::trunc(p0 + w);
    sm[1] = fs::trunc(p * uy);
    sm[2] = fs::trunc(p * uz);
    sm[3] = sm[1];
    const fs r = m * uy;
    const fs r4 = r * uy;
    sm[4] = fs::trunc(r4 + w);
    sm[5] = fs::trunc(r * uz);
    sm[6] = sm[2];
    sm[7] = sm[5];
    const fs tz = m * uz;
    const fs t8 = tz * uz;
    sm[8] = fs::trunc(t8 + w);
    g::charge(60);
  } else {
    gx::skips(60);  // the direction's terms: the identity stands
  }
  for (u32 i = 0; i < 9; ++i) g::wr16(out + 2 * i, u16(sm[i]));
  // out := base x out, a column at a time from its old values.
  for (u32 j = 0; j < 3; ++j) {
    const s32 col[3] = {g::rds16(out + 2 * j), g::rds16(out + 6 + 2 * j), g::rds16(out + 12 + 2 * j)};
    for (u32 i = 0; i < 3; ++i) {
      u32 acc = 0;
      for (u32 n = 0; n < 3; ++n) acc += u32(s32(g::rds16(base + 6 * i + 2 * n))) * u32(col[n]);
      g::wr16(out + 6 * i + 2 * j, u16(u32(s32(acc) >> 14)));
    }
    gx::host_multiplies(9);  // three products in each element of the column
    gx::pass_end(j < 2, kStretchColumn + 3 * 9, kStretchColumn);
  }
}

}  // namespace stretched_draws
