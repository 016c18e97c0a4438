// Pose arithmetic that several behaviour routines share: the even move from
// a kept start pose to a target pose, and the offset point that a fixed
// vector turned by the target angles gives beside the target position.
#include "guest/record_behaviours/record_behaviours.h"

namespace record_behaviours {

void linear_pose(u32 rec, u32 target_pos, u32 target_angles, u32 angle_stride) {
  const s32 frame = g::rds16(rec + PR_TRACK_POS);
  const s32 last = s32(g::rds16(rec + PR_TRACK_LEN)) - 1;
  const g::fs t0 = g::fs::cvt(frame);
  const g::fs t = t0 / g::fs::cvt(last);
  g::charge(8);
  for (u32 k = 0; k < 3; ++k) {
    const u32 start = g::rd32(rec + PR_START_POS + 4 * k);
    const u32 diff = g::rd32(target_pos + 4 * k) - start;
    const s32 d = s32(diff << 8) >> 8;  // signed 24 bits
    g::wr32(rec + PR_POS + 4 * k, start + u32(g::fs::trunc(g::fs::cvt(d) * t)));
    g::charge(12);
  }
  for (u32 k = 0; k < 3; ++k) {
    const s32 start = g::rds16(rec + PR_START_ANGLES + 2 * k);
    const s32 a = s32(g::rds16(target_angles + angle_stride * k)) - start;
    g::wr16(rec + PR_ANGLES + 2 * k, u16(start + g::fs::trunc(g::fs::cvt(a) * t)));
    g::charge(11);
  }
}

bool offset_point(u32 rec, u32 buf, u32 scale, u32 vector, u32 site) {
  g::charge(4);
  if (!gx::call4(kAngleMatrix, site, u32(s32(g::rds16(rec + PR_TARGET_ANGLES))),
                 u32(s32(g::rds16(rec + PR_TARGET_ANGLES + 2))), u32(s32(g::rds16(rec + PR_TARGET_ANGLES + 4))), buf))
    return false;
  g::pc(site + 8);
  const g::fs s = g::rdf(scale);
  const g::fs x = g::fs::cvt(g::rds32(vector)), y = g::fs::cvt(g::rds32(vector + 4)),
              z = g::fs::cvt(g::rds32(vector + 8));
  g::charge(10);
  for (u32 j = 0; j < 3; ++j) {
    const g::fs e0 = g::fs::cvt(g::rds16(buf + 2 * j)) * s;
    const g::fs e1 = g::fs::cvt(g::rds16(buf + 2 * (3 + j))) * s;
    const g::fs e2 = g::fs::cvt(g::rds16(buf + 2 * (6 + j))) * s;
    g::fs acc = x * e0;
    acc = acc + y * e1;
    acc = acc + z * e2;
    acc = acc + g::fs::cvt(g::rds32(rec + PR_TARGET_POS + 4 * j));
    g::wr32(rec + PR_OFFSET_POINT + 4 * j, u32(g::fs::trunc(acc)));
    g::charge(24);
  }
  for (u32 k = 0; k < 6; k += 2) g::wr16(rec + PR_OFFSET_ANGLES + k, g::rd16(rec + PR_TARGET_ANGLES + k));
  g::charge(6);
  return true;
}

}  // namespace record_behaviours
