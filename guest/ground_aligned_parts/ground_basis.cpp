// The two geometric helpers of the ground-aligned part: the normal of a
// quadrilateral of sampled ground points by Newell's method, scaled to a
// fixed length, and a Q14 basis whose y axis is a given vector and whose z
// axis follows a reference.
#include "guest/ground_aligned_parts/ground_aligned_parts.h"

using namespace ground_aligned_parts;

// a0..a3 = &corner 0..3 (three s32 each); sp+16 = &normal (three s16).
GUEST_ROUTINE(800E2F70, 800E3208) {
  const u32 out = gx::arg(4);
  const u32 c[4] = {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)};
  // The fifth argument's load and the twelve coordinates, each loaded once.
  g::charge(1 + 12);
  fs n[3];
  // Component k: the differences of axis (k + 1) % 3, the sums of axis (k + 2) % 3.
  for (u32 k = 0; k < 3; ++k) {
    const u32 da = 4 * ((k + 1) % 3), sa = 4 * ((k + 2) % 3);
    for (u32 i = 0; i < 4; ++i) {
      const u32 pi = c[i], pj = c[(i + 1) % 4];
      const fs d = fs::cvt(s32(g::rd32(pi + da) - g::rd32(pj + da)));
      const fs s = fs::cvt(s32(g::rd32(pi + sa) + g::rd32(pj + sa)));
      const fs t = d * s;
      n[k] = i == 0 ? t : n[k] + t;
      // The difference and the sum, each moved to the FPU and converted;
      // the product; its addition to the sum after the first term.
      g::charge(2 + 2 * 2 + 1 + (i == 0 ? 0 : 1));
    }
  }
  const fs zero = fs::cvt(0);
  const fs xx = n[0] * n[0];
  const fs yy = n[1] * n[1];
  const fs xy = xx + yy;
  const fs zz = n[2] * n[2];
  const fs l2 = xy + zz;
  const fs len = g::lt(l2, zero) ? zero : fs::sqrt(l2);
  g::charge(12);
  gx::skips(1);  // the other choice of the length (its 0 or its root)
  // The scaling charges 44: the words the path that runs every step needs to
  // reach the range are charged here, an estimate (the three truncations'
  // rounding-mode words among them).
  constexpr int kScale = 44;
  if (g::lt(zero, len)) {
    const fs s = g::rdf(kNormalLength) / len;
    for (u32 k = 0; k < 3; ++k) g::wr16(out + 2 * k, u16(u32(fs::trunc(n[k] * s))));
    g::charge(kScale);
  } else {
    gx::skips(kScale);
  }
  g::charge(2);
  g::ret();
}

// a0 = &y axis (three s16), a1 = &reference (three s16), a2 = &matrix (nine s16).
GUEST_ROUTINE(800E320C, 800E33CC) {
  const u32 u = g::r(g::A0), r = g::r(g::A1), m = g::r(g::A2);
  g::r(g::SP, g::r(g::SP) - 16);
  const u32 sp = g::r(g::SP);
  for (u32 i = 0; i < 3; ++i) g::wr16(m + 6 + 2 * i, g::rd16(u + 2 * i));
  const s32 ux = g::rds16(u), uy = g::rds16(u + 2), uz = g::rds16(u + 4);
  const s32 rx = g::rds16(r), ry = g::rds16(r + 2), rz = g::rds16(r + 4);
  const fs cx = fs::cvt(s32(u32(uy) * u32(rz) - u32(ry) * u32(uz)) >> 14);
  const fs cy = fs::cvt(s32(u32(uz) * u32(rx) - u32(ux) * u32(rz)) >> 14);
  const fs cz = fs::cvt(s32(u32(ux) * u32(ry) - u32(uy) * u32(rx)) >> 14);
  gx::host_multiplies(6);
  g::charge(3 * 6);
  g::wrf(sp, cx);
  g::wrf(sp + 4, cy);
  g::wrf(sp + 8, cz);
  g::charge(40);
  const fs zero = fs::cvt(0);
  const fs xx = cx * cx;
  const fs yy = cy * cy;
  const fs xy = xx + yy;
  const fs zz = cz * cz;
  const fs l2 = xy + zz;
  const fs len = g::lt(l2, zero) ? zero : fs::sqrt(l2);
  g::charge(12);
  gx::skips(1);  // the other choice of the length (its 0 or its root)
  // The two rows charge 18 + 56: the words the path that runs every step
  // needs to reach the range are charged here, an estimate.
  constexpr int kRows = 56;
  if (!g::lt(zero, len)) {
    gx::skips(kRows);
  } else {
    const fs s = g::rdf(kRowLength) / len;
    g::wr16(m, u16(u32(fs::trunc(g::rdf(sp) * s))));
    g::wr16(m + 2, u16(u32(fs::trunc(g::rdf(sp + 4) * s))));
    g::wr16(m + 4, u16(u32(fs::trunc(g::rdf(sp + 8) * s))));
    const s32 m00 = g::rds16(m), m01 = g::rds16(m + 2), m02 = g::rds16(m + 4);
    const s32 m10 = g::rds16(m + 6), m11 = g::rds16(m + 8), m12 = g::rds16(m + 10);
    g::wr16(m + 12, u16(u32(s32(u32(m01) * u32(m12) - u32(m02) * u32(m11)) >> 14)));
    g::wr16(m + 14, u16(u32(s32(u32(m02) * u32(m10) - u32(m00) * u32(m12)) >> 14)));
    g::wr16(m + 16, u16(u32(s32(u32(m00) * u32(m11) - u32(m01) * u32(m10)) >> 14)));
    gx::host_multiplies(6);
    g::charge(3 * 6);
    g::charge(kRows);
  }
  g::r(g::SP, sp + 16);
  g::charge(2);
  g::ret();
}
