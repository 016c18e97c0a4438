// The steps that the attached objects' placement routines share: the world
// position under the frame of the record they hang on, the pose copies of a
// free record and of one let go, and the world angles turned back out of
// the world matrix (the angles of its Rz.Rx.Ry rotation).
#include "guest/attached_placement/attached_placement.h"
#include "guest/pose_maths/pose_maths.h"

namespace attached_placement {

u32 convert_angle(fs r, u32 triple) {
  return pose_maths::angle_word(r, triple, {.charge = 9, .split_charge = 0, .plain_charge = 0});
}

bool world_angles(u32 rec, const angle_triples& t, u32 at) {
  g::pc(at);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = t.flat,
                                   .y_triple = t.second,
                                   .x_triple = t.first,
                                   .z_triple = t.third,
                                   .pole_site = at + 0x34,
                                   .y_site = at + 0x8C,
                                   .x_site = at + 0x13C,
                                   .z_site = at + 0x318,
                                   .order = pose_maths::PROJECT_INTERLEAVED,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = {.entry = 6,
                                              .pole = 8,
                                              .pole_tail = 2,
                                              .y_args = 6,
                                              .upright_test = 8,
                                              .upright_second = 0,
                                              .upright = 2,
                                              .x_args = 16,
                                              .z_vectors = 48,
                                              .z_second = 14,
                                              .z_args = 8,
                                              .z_tail = 0,
                                              .conv = 9,
                                              .conv_high = 0},
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

void frame_position(u32 rec, u32 matrix, u32 scale, u32 pos) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = matrix,
                            .base_pos = pos,
                            .scale = scale,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

void copy_pose(u32 rec, bool to_world) {
  pose_maths::copy_pose(rec, to_world ? pose_maths::LOCAL_TO_WORLD : pose_maths::WORLD_TO_LOCAL,
                        pose_maths::POSE_WITH_MATRIX);
  g::charge(30);
}

}  // namespace attached_placement
