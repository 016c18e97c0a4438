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

bool world_angles(u32 rec, const angle_triples& t, u32 at, const gx::layout& copy) {
  const gx::laid_member<kWorldAngleNames> lay{copy};
  g::pc(at);
  // The four calls, in the step's order: the pole's y, then y, x and z,
  // each after its two moves.
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = t.flat,
                                   .y_triple = t.second,
                                   .x_triple = t.first,
                                   .z_triple = t.third,
                                   .pole_site = at + lay.site("pole_call", 2),
                                   .y_site = at + lay.site("y_call", 2),
                                   .x_site = at + lay.site("x_call", 2),
                                   .z_site = at + lay.site("z_call", 2),
                                   .order = pose_maths::PROJECT_INTERLEAVED,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = {.entry = lay.with("entry"),
                                              .pole = lay.with("pole"),
                                              .pole_tail = lay.with("pole_tail"),
                                              .y_args = lay.with("y_args"),
                                              .upright_test = lay.with("upright_test"),
                                              .upright_second = 0,
                                              .upright = lay.with("upright"),
                                              .x_args = lay.with("x_args"),
                                              .z_vectors = lay.with("z_vectors"),
                                              .z_second = lay.with("z_second"),
                                              .z_args = lay.with("z_args"),
                                              .z_tail = 0,
                                              .conv = lay.with("conv"),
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
