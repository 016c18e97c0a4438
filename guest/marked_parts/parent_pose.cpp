// Following a parent: the world position of the local one under the
// parent's matrix, the pose copies of standing alone and of the detach, and
// the world angles turned back out of a world matrix (Rz.Rx.Ry).
#include "guest/marked_parts/marked_parts.h"
#include "guest/pose_maths/pose_maths.h"

namespace marked_parts {

// The world angles +254/+256/+258 from the world matrix, in the sense of the
// Rz.Rx.Ry rotation builder; false while an unwind passes.
[[nodiscard]] bool world_angles(u32 rec, const angle_consts& k, u32 at) {
  g::pc(at);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k.y_flat,
                                   .y_triple = k.y,
                                   .x_triple = k.x,
                                   .z_triple = k.z,
                                   .pole_site = at + 0x30,
                                   .y_site = at + 0x70,
                                   .x_site = at + 0x100,
                                   .z_site = at + 0x2F0,
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = kWorldAngleCharges,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

bool world_angles(u32 rec, const angle_consts& k, const gx::layout& copy) {
  const gx::laid_member<kWorldAngleNames> lay{copy};
  pose_maths::world_angle_charges charge = kWorldAngleCharges;
  charge.entry = lay.with("entry");
  charge.upright_test = lay.with("upright_test");
  charge.x_args = lay.with("x_args");
  charge.z_vectors = lay.with("z_vectors");
  charge.z_second = lay.with("z_second");
  charge.z_args = lay.with("z_args");
  charge.conv = lay.with("conv");
  g::pc(copy.first);
  // The four calls, in the step's order: the pole's y, then y, x and z,
  // each after its two moves.
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k.y_flat,
                                   .y_triple = k.y,
                                   .x_triple = k.x,
                                   .z_triple = k.z,
                                   .pole_site = lay.site("pole_call", 2),
                                   .y_site = lay.site("y_call", 2),
                                   .x_site = lay.site("x_call", 2),
                                   .z_site = lay.site("z_call", 2),
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = charge,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

// World position from the local one under a parent's matrix and position.
void follow_position(u32 rec, u32 matrix, u32 pos, u32 scale) {
  follow_position(rec, matrix, pos, scale, kFollowAxisWords);
}

void follow_position(u32 rec, u32 matrix, u32 pos, u32 scale, int axis_words) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = matrix,
                            .base_pos = pos,
                            .scale = scale,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = axis_words,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

void copy_pose(u32 rec, u32 pos_from, u32 pos_to, u32 angle_from, u32 angle_to, u32 mat_from, u32 mat_to) {
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + pos_to + 4 * j, g::rd32(rec + pos_from + 4 * j));
  for (u32 j = 0; j < 3; ++j) g::wr16(rec + angle_to + 2 * j, g::rd16(rec + angle_from + 2 * j));
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + mat_to + 2 * e, g::rd16(rec + mat_from + 2 * e));
  g::charge(kCopyPoseWords);
}

}  // namespace marked_parts
