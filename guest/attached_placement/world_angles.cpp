// The steps that the attached objects' placement routines share: the world
// position under the frame of the record they hang on, the pose copies of a
// free record and of one let go, and the world angles turned back out of
// the world matrix (the angles of its Rz.Rx.Ry rotation).
#include "guest/attached_placement/attached_placement.h"
#include "guest/pose_maths/pose_maths.h"

namespace attached_placement {

u32 convert_angle(fs r, u32 triple) { return pose_maths::angle_word(r, triple, 9); }

bool arctan(fs y, fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(prog::kArctan, site);
}

bool world_angles(u32 rec, const angle_triples& t, u32 at) {
  const u32 w = rec + OBJ_WORLD_MATRIX;
  auto el = [w](u32 k) { return s32(g::rds16(w + 2 * k)); };
  const u32 angle = rec + OBJ_WORLD_ANGLES;
  const fs zero = fs::of_bits(0);
  g::pc(at);
  g::wr16(angle + 4, 0);
  g::charge(6);
  if ((g::rd16(w + 12) | g::rd16(w + 16)) == 0) {
    // The third row on the y axis: the first angle straight up or down, the
    // second from the first row.
    g::wr16(angle, el(7) >= 0 ? 0x4000 : 0xC000);
    const fs y = -fs::cvt(el(2));
    const fs x = fs::cvt(el(0));
    g::charge(8);
    if (!arctan(y, x, at + 0x34)) return false;
    g::wr16(angle + 2, u16(convert_angle(g::f(0), t.flat)));
    g::charge(2);
    return true;
  }
  {
    const fs y = fs::cvt(el(6));
    const fs x = fs::cvt(el(8));
    g::charge(6);
    if (!arctan(y, x, at + 0x8C)) return false;
    g::wr16(angle + 2, u16(convert_angle(g::f(0), t.second)));
  }
  g::charge(8);
  if ((g::rd16(w + 6) | g::rd16(w + 10)) == 0 && el(4) > 0) {
    g::wr16(angle, 0);
    g::charge(2);
    return true;
  }
  {
    const fs a = fs::cvt(el(6));
    const fs e2a = a * a;
    const fs b = fs::cvt(el(8));
    const fs p = b * b;
    const fs e2 = e2a + p;
    const fs e = g::lt(e2, zero) ? zero : fs(fs::sqrt(e2));
    const fs y = -fs::cvt(el(7));
    g::charge(16);
    if (!arctan(y, e, at + 0x13C)) return false;
    g::wr16(angle, u16(convert_angle(g::f(0), t.first)));
  }
  // The first row along u = (W8, 0, -W6) and along w, the third row x u.
  const s32 w0 = el(0), w1 = el(1), w2 = el(2), w6 = el(6), w7 = el(7), w8 = el(8);
  const fs ux = fs::cvt(w8), uy = zero, uz = fs::cvt(s32(0u - u32(w6)));
  const fs wx = fs::cvt(s32(u32(w7) * (0u - u32(w6))));
  const fs wy = fs::cvt(s32(u32(w6) * u32(w6) + u32(w8) * u32(w8)));
  const fs wz = fs::cvt(s32((0u - u32(w8)) * u32(w7)));
  const fs f0 = fs::cvt(w0), f1 = fs::cvt(w1), f2 = fs::cvt(w2);
  fs du = ux * f0;
  fs p = f1 * uy;
  du = du + p;
  p = uz * f2;
  du = du + p;
  fs dw = wx * f0;
  const fs p1 = wy * f1;
  dw = dw + p1;
  const fs p2 = wz * f2;
  fs n = ux * ux;
  n = n + uy;
  const fs p3 = uz * uz;
  n = n + p3;
  const bool flat = g::le(n, zero);
  dw = dw + p2;
  g::charge(48);
  if (flat) return true;
  n = g::lt(n, zero) ? zero : fs(fs::sqrt(n));
  du = du / n;
  fs m = wx * wx;
  p = wy * wy;
  m = m + p;
  p = wz * wz;
  m = m + p;
  g::charge(14);
  if (g::le(m, zero)) return true;
  m = g::lt(m, zero) ? zero : fs(fs::sqrt(m));
  dw = dw / m;
  g::charge(8);
  if (!arctan(dw, du, at + 0x318)) return false;
  g::wr16(angle + 4, u16(convert_angle(g::f(0), t.third)));
  return true;
}

void frame_position(u32 rec, u32 matrix, u32 scale, u32 pos) {
  for (u32 j = 0; j < 3; ++j) {
    const fs s = g::rdf(scale);
    const fs a = fs::cvt(g::rds16(matrix + 2 * j)) * s;
    const fs b = fs::cvt(g::rds16(matrix + 2 * (3 + j))) * s;
    const fs c = fs::cvt(g::rds16(matrix + 2 * (6 + j))) * s;
    fs r = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS)) * a;
    fs t = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 4)) * b;
    r = r + t;
    t = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 8)) * c;
    r = r + t;
    t = fs::cvt(g::rds32(pos + 4 * j));
    r = r + t;
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(fs::trunc(r)));
    g::charge(30);
  }
}

void copy_pose(u32 rec, bool to_world) {
  const u32 pos_from = to_world ? OBJ_LOCAL_POS : OBJ_WORLD_POS;
  const u32 pos_to = to_world ? OBJ_WORLD_POS : OBJ_LOCAL_POS;
  const u32 ang_from = to_world ? OBJ_LOCAL_ANGLES : OBJ_WORLD_ANGLES;
  const u32 ang_to = to_world ? OBJ_WORLD_ANGLES : OBJ_LOCAL_ANGLES;
  const u32 mat_from = to_world ? OBJ_LOCAL_MATRIX : OBJ_WORLD_MATRIX;
  const u32 mat_to = to_world ? OBJ_WORLD_MATRIX : OBJ_LOCAL_MATRIX;
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + pos_to + 4 * j, g::rd32(rec + pos_from + 4 * j));
  for (u32 j = 0; j < 3; ++j) g::wr16(rec + ang_to + 2 * j, g::rd16(rec + ang_from + 2 * j));
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + mat_to + 2 * e, g::rd16(rec + mat_from + 2 * e));
  g::charge(30);
}

}  // namespace attached_placement
