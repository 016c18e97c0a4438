// The pose steps that several part routines share: the part's local offset
// and angles placed on its base frame, giving its world position and world
// orientation.
#include "guest/object_parts/object_parts.h"
#include "guest/pose_maths/pose_maths.h"

namespace object_parts {

void compose_position(u32 part, u32 m, u32 p, u32 scale) {
  pose_maths::place_offset(part + PART_OFFSET, m, p, scale, part + PART_POS, 30);
}

void compose_orientation(u32 part, u32 m, u32 out) {
  s32 r[9];
  pose_maths::local_rotation(part + PART_ANGLES, r);
  pose_maths::rotate_into(r, m, part + out, pose_maths::BASE_READ_PER_ELEMENT);
  g::charge(30 + 20 + 12 + 24 + 9 * 16);
}

}  // namespace object_parts

namespace object_parts {

bool draw_part(u32 part, u32 root, u32 sp, u32 site) {
  const s32 m = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (m < kFirstDrawnModel) return true;
  g::charge(4);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200) return gx::call3(kModelPacketAlt, site, u32(m), part + PART_POS, part + PART_MATRIX);
  g::charge(4);
  if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
    g::wr32(sp + 16, 0x060E);
    return gx::call4(kModelPacketThird, site, u32(m), part + PART_POS, part + PART_MATRIX, 0x000F);
  }
  return gx::call3(kModelPacket, site, u32(m), part + PART_POS, part + PART_MATRIX);
}

}  // namespace object_parts
