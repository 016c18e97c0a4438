// Steps that the multi-part routine and the track-driven placing routines
// share: the local rotation built in line from a part's three angles and
// turned into its parent's orientation, and the hold oscillation that moves
// a part along its local y while its object's frame stands still.
#include "guest/multipart_placement/multipart_placement.h"

namespace multipart_placement {

void rotate_into(s32 x, s32 y, s32 z, u32 parent, u32 out) {
  const s32 cx = cosine(x), cy = cosine(y), cz = cosine(z);
  const s32 sx = sine(x), sy = sine(y), sz = sine(z);
  // Each compound entry is summed at 32 bits and shifted once.
  s32 r[3][3];
  const s32 p = q14(mul(sx, sy));
  r[0][0] = q14(mul(cy, cz) - mul(p, sz));
  r[0][1] = q14(mul(p, cz) + mul(cy, sz));
  r[0][2] = q14(0u - mul(cx, sy));
  r[1][0] = q14(0u - mul(cx, sz));
  r[1][1] = q14(mul(cx, cz));
  r[1][2] = sx;
  const s32 q = q14(mul(sx, cy));
  r[2][0] = q14(mul(q, sz) + mul(sy, cz));
  r[2][1] = q14(mul(sy, sz) - mul(q, cz));
  r[2][2] = q14(mul(cx, cy));
  // The parent's elements are read again for every output: a part that is
  // its own parent sees the rows it has already written.
  for (u32 i = 0; i < 3; ++i) {
    for (u32 j = 0; j < 3; ++j) {
      const u32 sum = mul(r[i][0], g::rds16(parent + 2 * j)) + mul(r[i][1], g::rds16(parent + 6 + 2 * j)) +
                      mul(r[i][2], g::rds16(parent + 12 + 2 * j));
      g::wr16(out + 6 * i + 2 * j, u16(q14(sum)));
    }
  }
}

bool hold_oscillation(u32 part, u32 obj, u32 at, u32 random_site) {
  g::pc(at);
  if (g::rds16(kPause) != 0) {
    g::charge(4);
    return true;
  }
  if (g::rds16(part + PART_HOLD_FRAME) == g::rds16(obj + OBJ_TRACK_FRAME)) {
    const u32 p = u32(g::rd16(part + PART_HOLD_PHASE)) + g::rd16(part + PART_HOLD_STEP);
    g::wr16(part + PART_HOLD_PHASE, u16(p));
    const s32 d = sine(s32(p)) >> 8;  // the entry's high byte, signed
    g::wr32(part + PART_OFFSET + 4, g::rd32(part + PART_OFFSET + 4) + u32(d));
    g::charge(22);
  } else {
    // The frame has moved: the phase restarts with a new random step.
    g::wr16(part + PART_HOLD_PHASE, 0);
    g::charge(10);
    if (!g::call(kRandomByte, random_site)) return false;  // random byte
    g::pc(random_site + 8);
    g::wr16(part + PART_HOLD_STEP, u16(896 + (g::r(g::V0) & 63)));
    g::charge(4);
  }
  g::wr16(part + PART_HOLD_FRAME, g::rd16(obj + OBJ_TRACK_FRAME));
  g::charge(3);
  return true;
}

}  // namespace multipart_placement
