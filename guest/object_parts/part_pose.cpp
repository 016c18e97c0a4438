// The pose steps that several part routines share: the part's local offset
// and angles placed on its base frame, giving its world position and world
// orientation.
#include <initializer_list>

#include "guest/object_parts/object_parts.h"
#include "guest/pose_maths/pose_maths.h"

namespace object_parts {

void compose_position(u32 part, u32 m, u32 p, u32 scale) {
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = m,
                            .base_pos = p,
                            .scale = scale,
                            .out = part + PART_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

void rest_pose(u32 part, int words) {
  pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, 0);
  g::charge(words);
}

bool open_track(u32 part, u32 root, u32 scratch, u32 site, int choice) {
  const u32 e = u32(pose_maths::track_number(part, root));
  g::charge(choice);
  return gx::call4(kTrackOpen, site, g::rd32(root + OBJ_TRACK_BANK), e, part + PART_TRACK_STATE, scratch);
}

void compose_orientation(u32 part, u32 m, u32 out, pose_maths::rotation_form form) {
  s32 r[9];
  pose_maths::local_rotation(part + PART_ANGLES, r, form);
  pose_maths::rotate_into(r, m, part + out, {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0});
  // The 160 words of the step (as the MADD form's routines lay it out, from
  // the sines to the last store), its fourteen multiplies of the rotation and
  // 27 of the product taking 4 cycles each.
  g::charge(160 + pose_maths::kRotationProductCycles + pose_maths::kCompositionProductCycles);
}

}  // namespace object_parts

namespace object_parts {

bool draw_part(u32 part, u32 root, u32 sp, u32 site) {
  constexpr int kAlt = 5, kThird = 1 + 6, kPlain = 5;
  const s32 m = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (m < kFirstDrawnModel) {
    gx::skips(kDrawPartWords - 3);  // the builder's choice and the draw
    return true;
  }
  g::charge(4);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200) {
    gx::skips(4 + kThird + kPlain);  // the other builders
    return gx::call3(kModelPacketAlt, site, u32(m), part + PART_POS, part + PART_MATRIX);
  }
  gx::skips(kAlt);  // the second builder
  g::charge(4);
  if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
    gx::skips(kPlain);  // the plain builder
    g::wr32(sp + 16, 0x060E);
    g::charge(1);
    return gx::call4(kModelPacketThird, site, u32(m), part + PART_POS, part + PART_MATRIX, 0x000F);
  }
  gx::skips(kThird);  // the third builder
  return gx::call3(kModelPacket, site, u32(m), part + PART_POS, part + PART_MATRIX);
}

void place_in_parent(const frame_place& f, u32 part, u32 root, u32 parent) {
  const bool on_root = root == parent;
  const u32 p = on_root ? root + OBJ_WORLD_POS : parent + PART_POS;
  const u32 m = on_root ? root + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::charge(f.charge - f.other_way);
  gx::skips(f.other_way);  // the other frame's way
  g::pc(f.position_pc);
  compose_position(part, m, p, f.scale);
  g::charge(f.position_rest);
  g::pc(f.orient_pc);
  compose_orientation(part, m, f.out, f.rotation);
}

bool pose_from_track(u32 eval_site, const frame_place& f, const mirror_words& mirror, u32 part, u32 root, u32 parent,
                     int eval_moves) {
  if (!gx::call_args(kTrackEval, eval_site, eval_moves, u32(s32(g::rds16(root + OBJ_TRACK_FRAME))),
                     part + PART_TRACK_STATE, part + PART_OFFSET, part + PART_ANGLES))
    return false;  // the track at the root's frame
  g::pc(eval_site + 8);
  mirror_track_values(part, root, mirror);
  place_in_parent(f, part, root, parent);
  return true;
}

}  // namespace object_parts
