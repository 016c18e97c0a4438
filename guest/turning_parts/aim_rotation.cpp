// The rotations a turning part is turned by: guarded vector lengths, the
// conversion of a turn to a 16-bit angle, and the Q14 rotation matrix about
// an axis by an angle read from the sine table.
#include "guest/turning_parts/turning_parts.h"
#include "guest/pose_maths/pose_maths.h"

namespace turning_parts {

fr length(fs a, fs b, fs c) {
  const fs t0 = a * a;
  const fs t1 = t0 + (b * b);
  const fs q = t1 + (c * c);
  const fs zero{};
  return g::fr(g::lt(q, zero) ? zero : fs::sqrt(q));
}

fr length_of_words(u32 at) {
  const fs a = fs::cvt(g::rds32(at)), b = fs::cvt(g::rds32(at + 4)), c = fs::cvt(g::rds32(at + 8));
  return length(a, b, c);
}

u32 angle_word(fs v, fs t) { return pose_maths::unsigned_word(v, t, {.split_charge = 0, .plain_charge = 0}); }

void axis_rotation(u32 axis, fs len, fs norm, u32 angle, fs unit, u32 dest, bool t_first) {
  const fs f = norm / len;
  const fs x = fs::cvt(g::rds32(axis)) * f;
  const fs y = fs::cvt(g::rds32(axis + 4)) * f;
  const fs z = fs::cvt(g::rds32(axis + 8)) * f;
  const s32 a = s16(angle);
  const fs c = fs::cvt(sine(u32(a + 0x4000)));
  const fs s = fs::cvt(sine(u32(a)));
  auto put = [dest](u32 k, fs v) { g::wr16(dest + 2 * k, u16(fs::trunc(v))); };
  fs t;
  if (t_first) t = unit - c;
  const fs xx = x * x;
  if (!t_first) t = unit - c;
  put(0, (xx * t) + c);
  const fs p = (x * y) * t;
  const fs zs = z * s;
  put(1, p + zs);
  const fs q = (x * z) * t;
  const fs ys = y * s;
  put(2, q - ys);
  put(3, p - zs);
  put(4, ((y * y) * t) + c);
  const fs u = (y * z) * t;
  const fs xs = x * s;
  put(5, u + xs);
  put(6, q + ys);
  put(7, u - xs);
  put(8, ((z * z) * t) + c);
}

void store_identity(u32 dest) {
  for (u32 k = 0; k < 9; ++k) g::wr16(dest + 2 * k, k % 4 == 0 ? 0x4000 : 0);
}

}  // namespace turning_parts
