// Following a parent: the world position of the local one under the
// parent's matrix, the pose copies of standing alone and of the detach, and
// the world angles turned back out of a world matrix (Rz.Rx.Ry).
#include "guest/marked_parts/marked_parts.h"
#include "guest/pose_maths/pose_maths.h"

namespace marked_parts {

// An arctangent angle scaled to the 16-bit unit: (v * K1) / K2 converted to
// an unsigned word (through the split point K3); its low 16 bits.
u16 convert_angle(fs v, u32 consts) { return u16(pose_maths::angle_word(v, consts, 8)); }

// f0 = atan2(y, x); false while an unwind passes.
[[nodiscard]] bool arctan(fs y, fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(prog::kArctan, site);
}

// The world angles +254/+256/+258 from the world matrix, in the sense of the
// Rz.Rx.Ry rotation builder; false while an unwind passes.
[[nodiscard]] bool world_angles(u32 rec, const angle_consts& k, u32 at) {
  const u32 m = rec + OBJ_WORLD_MATRIX;
  auto el = [m](u32 i, u32 j) { return g::rds16(m + 2 * (3 * i + j)); };
  g::pc(at);
  g::wr16(rec + ATT_WORLD_ANGLE + 4, 0);
  g::charge(6);
  if ((g::rd16(m + 12) | g::rd16(m + 16)) == 0) {
    g::wr16(rec + ATT_WORLD_ANGLE, el(2, 1) >= 0 ? 0x4000 : 0xC000);
    const fs y = -fs::cvt(el(0, 2));
    const fs x = fs::cvt(el(0, 0));
    if (!arctan(y, x, at + 0x30)) return false;
    g::wr16(rec + ATT_WORLD_ANGLE + 2, convert_angle(g::f(0), k.y_flat));
    return true;
  }
  {
    const fs y = fs::cvt(el(2, 0));
    const fs x = fs::cvt(el(2, 2));
    if (!arctan(y, x, at + 0x70)) return false;
    g::wr16(rec + ATT_WORLD_ANGLE + 2, convert_angle(g::f(0), k.y));
  }
  g::charge(6);
  if (el(1, 0) == 0 && el(1, 2) == 0 && el(1, 1) > 0) {
    g::wr16(rec + ATT_WORLD_ANGLE, 0);
    return true;
  }
  const s32 m00 = el(0, 0), m01 = el(0, 1), m02 = el(0, 2), m20 = el(2, 0), m21 = el(2, 1), m22 = el(2, 2);
  {
    const fs a = fs::cvt(m20);
    const fs aa = a * a;
    const fs b = fs::cvt(m22);
    const fs bb = b * b;
    const fs s = aa + bb;
    const fs zero = fs::of_bits(0);
    const fs h = g::lt(s, zero) ? zero : fs(fs::sqrt(s));
    const fs y = -fs::cvt(m21);
    g::charge(12);
    if (!arctan(y, h, at + 0x100)) return false;
    g::wr16(rec + ATT_WORLD_ANGLE, convert_angle(g::f(0), k.x));
  }
  // The first row's components along a = (m22, 0, -m20) and b = row 2 x a.
  const fs zero = fs::of_bits(0);
  const fs b0 = fs::cvt(s32(u32(m21) * u32(-m20)));
  const fs b1 = fs::cvt(s32(u32(m20) * u32(m20) + u32(m22) * u32(m22)));
  const fs b2 = fs::cvt(s32(u32(-m22) * u32(m21)));
  const fs f00 = fs::cvt(m00), f01 = fs::cvt(m01), f02 = fs::cvt(m02);
  const fs f22 = fs::cvt(m22), fn20 = fs::cvt(-m20);
  fs ca = f22 * f00;
  ca = ca + f01 * zero;
  ca = ca + fn20 * f02;
  fs cb = b0 * f00;
  cb = cb + b1 * f01;
  cb = cb + b2 * f02;
  fs na = f22 * f22;
  na = na + zero;
  na = na + fn20 * fn20;
  g::charge(40);
  if (g::le(na, zero)) return true;
  na = g::lt(na, zero) ? zero : fs(fs::sqrt(na));
  ca = ca / na;
  fs nb = b0 * b0;
  nb = nb + b1 * b1;
  nb = nb + b2 * b2;
  g::charge(14);
  if (g::le(nb, zero)) return true;
  nb = g::lt(nb, zero) ? zero : fs(fs::sqrt(nb));
  cb = cb / nb;
  g::charge(6);
  if (!arctan(cb, ca, at + 0x2F0)) return false;
  g::wr16(rec + ATT_WORLD_ANGLE + 4, convert_angle(g::f(0), k.z));
  return true;
}

// World position from the local one under a parent's matrix and position.
void follow_position(u32 rec, u32 matrix, u32 pos, u32 scale) {
  const fs k = g::rdf(scale);
  s32 l[3];
  for (u32 j = 0; j < 3; ++j) l[j] = g::rds32(rec + ATT_LOCAL_POS + 4 * j);
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(place_axis(l, matrix, k, pos, j)));
}

void copy_pose(u32 rec, u32 pos_from, u32 pos_to, u32 angle_from, u32 angle_to, u32 mat_from, u32 mat_to) {
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + pos_to + 4 * j, g::rd32(rec + pos_from + 4 * j));
  for (u32 j = 0; j < 3; ++j) g::wr16(rec + angle_to + 2 * j, g::rd16(rec + angle_from + 2 * j));
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + mat_to + 2 * e, g::rd16(rec + mat_from + 2 * e));
  g::charge(30);
}

}  // namespace marked_parts
