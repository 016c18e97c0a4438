// The steps that the jointed part handlers share: the local rotation of a
// part's angles turned into the parent's frame, the reset pose of a root in
// state 0 and the mirror of a mirrored root's track values.
#include <initializer_list>

#include "guest/jointed_part_poses/jointed_part_poses.h"

namespace jointed_part_poses {

namespace {
u32 mul(s32 a, s32 b) { return u32(a) * u32(b); }
s32 q14(u32 x) { return s32(x) >> 14; }
}  // namespace

void orient(u32 part, u32 matrix, u32 dest) {
  const s32 sx = sine_table::sine(g::rd16(part + PART_ANGLES)), cx = sine_table::cosine(g::rd16(part + PART_ANGLES));
  const s32 sy = sine_table::sine(g::rd16(part + PART_ANGLES + 2)), cy = sine_table::cosine(g::rd16(part + PART_ANGLES + 2));
  const s32 sz = sine_table::sine(g::rd16(part + PART_ANGLES + 4)), cz = sine_table::cosine(g::rd16(part + PART_ANGLES + 4));
  s32 r[3][3];
  const s32 a = q14(mul(sx, sy));
  r[0][0] = q14(mul(cy, cz) - mul(a, sz));
  r[0][1] = q14(mul(a, cz) + mul(cy, sz));
  r[0][2] = q14(0u - mul(cx, sy));
  r[1][0] = q14(0u - mul(cx, sz));
  r[1][1] = q14(mul(cx, cz));
  r[1][2] = sx;
  const s32 b = q14(mul(sx, cy));
  r[2][0] = q14(mul(b, sz) + mul(sy, cz));
  r[2][1] = q14(mul(sy, sz) - mul(b, cz));
  r[2][2] = q14(mul(cx, cy));
  g::charge(60);
  for (int i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c) {
      const u32 sum = mul(r[i][0], m(matrix, 0, c)) + mul(r[i][1], m(matrix, 1, c)) + mul(r[i][2], m(matrix, 2, c));
      g::wr16(dest + 6u * u32(i) + 2u * u32(c), u16(u32(q14(sum))));
      g::loop(16);
    }
}

void reset_pose(u32 part) {
  for (u32 off : {u32(PART_OFFSET + 8), u32(PART_OFFSET + 4), u32(PART_OFFSET), u32(PART_POS + 8), u32(PART_POS + 4), u32(PART_POS)})
    g::wr32(part + off, 0);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, (i % 4 == 0) ? 0x4000 : 0);
  g::charge(18);
}

void mirror(u32 part, u32 root) {
  g::charge(4);
  if (!(g::rd16(root + OBJ_PART_CONTROL) & PARTC_MIRRORED)) return;
  g::wr32(part + PART_OFFSET, 0u - g::rd32(part + PART_OFFSET));
  g::wr16(part + PART_ANGLES + 2, u16(0u - g::rd16(part + PART_ANGLES + 2)));
  g::wr16(part + PART_ANGLES + 4, u16(0u - g::rd16(part + PART_ANGLES + 4)));
  g::charge(9);
}

}  // namespace jointed_part_poses
