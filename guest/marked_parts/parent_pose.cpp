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

bool world_angles(u32 rec, const angle_consts& k, const angle_copy& copy) {
  g::pc(copy.at);
  // The four calls, in the step's order: the pole's y, then y, x and z,
  // each after its two moves; the pole's y and z end at their tails.
  return pose_maths::world_angles_tailed({.matrix = rec + OBJ_WORLD_MATRIX,
                                          .angles = rec + OBJ_WORLD_ANGLES,
                                          .pole_triple = k.y_flat,
                                          .y_triple = k.y,
                                          .x_triple = k.x,
                                          .z_triple = k.z,
                                          .pole_site = copy.pole_site,
                                          .y_site = copy.y_site,
                                          .x_site = copy.x_site,
                                          .z_site = copy.z_site,
                                          .order = pose_maths::PROJECT_ROW_BY_ROW,
                                          .lengths = pose_maths::kRootsGuardedLengthsTested,
                                          .charge = copy.charge,
                                          .z_slot = 0,
                                          .pcs = pose_maths::kPcsAsTheyStand},
                                         copy.conv, copy.tails);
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
