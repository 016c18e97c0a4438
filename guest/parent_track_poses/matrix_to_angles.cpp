// Orientation steps that the track-pose routines share: a Q14 rotation
// matrix turned back into the three 16-bit angles the poses are stored in
// (the inverse of the Rz.Rx.Ry builder), the position placed through a
// parent matrix, and the Q14 matrix product the orientations compose with.
#include "guest/parent_track_poses/parent_track_poses.h"
#include "guest/pose_maths/pose_maths.h"

namespace parent_track_poses {

namespace {

using g::fr;
using g::fs;

s32 el(u32 p, u32 k) { return g::rds16(p + 2 * k); }
fr fel(u32 p, u32 k) { return fs::cvt(el(p, k)); }

// f0 := atan2(y, x), the arctangent called at `site`.
using pose_maths::arctan;

// Radians to a 16-bit angle with triple `k` (1-4) of the block at `lits`:
// t = (r * M) / D, converted to an unsigned word through the threshold B.
u16 to_angle(fs r, u32 lits, int k) {
  return u16(pose_maths::angle_word(r, lits + 12u * u32(k - 1), 9));
}

}  // namespace

bool guest_matrix_to_angles(u32 p, u32 out, u32 lits, u32 first_call) {
  const u32 site_y_gimbal = first_call, site_y = first_call + 0x78u;
  const u32 site_x = first_call + 0x14Cu, site_z = first_call + 0x2E4u;
  g::pc(first_call - 0x50u);
  g::wr16(out + 4, 0);
  g::charge(12);

  // The third row along the second axis: gimbal case, angle y from the first row.
  if ((el(p, 6) | el(p, 8)) == 0) {
    g::wr16(out + 0, el(p, 7) < 0 ? 0xC000 : 0x4000);
    g::pc(first_call - 0x14u);
    const fs y = fel(p, 2);
    const fs x = fel(p, 0);
    g::charge(8);
    if (!arctan(-y, x, site_y_gimbal)) return false;
    g::pc(site_y_gimbal + 8);
    g::wr16(out + 2, to_angle(g::f(0), lits, 1));
    g::charge(2);
    return true;
  }

  // Angle y from the third row.
  g::pc(site_y - 0x10u);
  {
    const fs y = fel(p, 6);
    const fs x = fel(p, 8);
    g::charge(6);
    if (!arctan(y, x, site_y)) return false;
  }
  g::pc(site_y + 8);
  g::wr16(out + 2, to_angle(g::f(0), lits, 2));
  g::charge(2);

  // No tilt of the second row: angle x is 0 and there is no roll.
  if (el(p, 3) == 0 && el(p, 5) == 0 && el(p, 4) > 0) {
    g::wr16(out + 0, 0);
    g::charge(8);
    return true;
  }

  // Angle x from the third row's middle entry against its length in the other two.
  g::pc(site_x - 0x3Cu);
  {
    const fs c6 = fel(p, 6);
    fs s = c6 * c6;
    const fs c8 = fel(p, 8);
    const fs q = c8 * c8;
    s = s + q;
    const fs zero = fs::of_bits(0);
    g::charge(14);
    g::pc(site_x - 0x14u);
    const fs h = g::lt(s, zero) ? zero : fs::sqrt(s);
    const fs y = -fel(p, 7);
    g::charge(6);
    if (!arctan(y, h, site_x)) return false;
  }
  g::pc(site_x + 8);
  g::wr16(out + 0, to_angle(g::f(0), lits, 3));
  g::charge(2);

  // The roll: the first row projected on u = (P8, 0, -P6) and on w = r x u.
  g::pc(site_x + 0x20u);
  const s32 p0 = el(p, 0), p1 = el(p, 1), p2 = el(p, 2);
  const s32 p6 = el(p, 6), p7 = el(p, 7), p8 = el(p, 8);
  const s32 w0 = s32(u32(-p6) * u32(p7));
  const s32 w1 = s32(u32(p8) * u32(p8) + u32(p6) * u32(p6));
  const s32 w2 = s32(u32(-p8) * u32(p7));
  g::charge(24);
  const fs u0 = fs::cvt(p8);
  const fs zero = fs::of_bits(0);
  const fs u2 = fs::cvt(-p6);
  const fs W0 = fs::cvt(w0), W1 = fs::cvt(w1), W2 = fs::cvt(w2);
  const fs Q0 = fs::cvt(p0);
  fs xn = u0 * Q0;
  const fs Q1 = fs::cvt(p1);
  xn = xn + Q1 * zero;
  const fs Q2 = fs::cvt(p2);
  xn = xn + u2 * Q2;
  fs yn = W0 * Q0;
  yn = yn + W1 * Q1;
  const fs e = W2 * Q2;
  fs uu = u0 * u0;
  uu = uu + zero;
  const fs v = u2 * u2;
  uu = uu + v;
  g::charge(30);
  g::pc(site_x + 0xC0u);
  const bool flat_u = g::le(uu, zero);
  yn = yn + e;
  g::charge(4);
  if (flat_u) return true;
  g::pc(site_z - 0x50u);
  const fs un = g::lt(uu, zero) ? zero : fs::sqrt(uu);
  const fs x = xn / un;
  fs ww = W0 * W0;
  ww = ww + W1 * W1;
  ww = ww + W2 * W2;
  g::charge(16);
  if (g::le(ww, zero)) return true;
  g::pc(site_z - 4u);
  const fs wn = g::lt(ww, zero) ? zero : fs::sqrt(ww);
  const fs y = yn / wn;
  g::charge(8);
  if (!arctan(y, x, site_z)) return false;
  g::pc(site_z + 8);
  g::wr16(out + 4, to_angle(g::f(0), lits, 4));
  g::charge(2);
  return true;
}

void place_position(u32 m, u32 scale, u32 local, u32 base, u32 out) {
  g::charge(2);
  pose_maths::place_offset(local, m, base, scale, out, 24);
}

void q14_times_in_place(u32 t, u32 m) {
  for (u32 i = 0; i < 3; ++i) {
    const u32 row = t + 6 * i;
    const u32 a0 = u32(el(row, 0)), a1 = u32(el(row, 1)), a2 = u32(el(row, 2));
    s32 r[3];
    for (u32 j = 0; j < 3; ++j) {
      const u32 sum = a0 * u32(el(m, j)) + a1 * u32(el(m, 3 + j)) + a2 * u32(el(m, 6 + j));
      r[j] = s32(sum) >> 14;
    }
    g::wr16(row + 4, u16(r[2]));
    g::wr16(row + 0, u16(r[0]));
    g::wr16(row + 2, u16(r[1]));
    g::charge(40);
  }
}

}  // namespace parent_track_poses
