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

bool world_angles(u32 rec, const angle_triples& t, u32 at, int words) {
  // The charges of the step's parts; the four arctangent calls each charge
  // two moves and their jal pair, the four conversions theirs.
  constexpr int kEntry = 6, kPole = 8, kPoleTail = 2, kYArgs = 6, kUprightTest = 8, kUpright = 2, kXArgs = 16,
                kZVectors = 48, kZSecond = 14, kZArgs = 8, kConv = 9;
  constexpr int kParts = kEntry + kPole + kPoleTail + kYArgs + kUprightTest + kUpright + kXArgs + kZVectors + kZSecond +
                         kZArgs + 4 * (2 + 2 + kConv);
  // The split of the inline copy's words between its parts is an estimate:
  // what its words hold beyond the parts above is charged with z's vectors.
  // The four calls stand where these words put them, in the step's order:
  // the pole's y, then y, x and z.
  const int more = words - kParts;
  constexpr int kPoleSite = kEntry + kPole + 2;
  constexpr int kYSite = kPoleSite + 2 + kConv + kPoleTail + kYArgs + 2;
  constexpr int kXSite = kYSite + 2 + kConv + kUprightTest + kUpright + kXArgs + 2;
  const int z_site = kXSite + 2 + kConv + kZVectors + more + kZSecond + kZArgs + 2;
  g::pc(at);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = t.flat,
                                   .y_triple = t.second,
                                   .x_triple = t.first,
                                   .z_triple = t.third,
                                   .pole_site = at + 4u * kPoleSite,
                                   .y_site = at + 4u * kYSite,
                                   .x_site = at + 4u * kXSite,
                                   .z_site = at + 4u * u32(z_site),
                                   .order = pose_maths::PROJECT_INTERLEAVED,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = {.entry = kEntry,
                                              .pole = kPole,
                                              .pole_tail = kPoleTail,
                                              .y_args = kYArgs,
                                              .upright_test = kUprightTest,
                                              .upright_second = 0,
                                              .upright = kUpright,
                                              .x_args = kXArgs,
                                              .z_vectors = kZVectors + more,
                                              .z_second = kZSecond,
                                              .z_args = kZArgs,
                                              .z_tail = 0,
                                              .conv = kConv,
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
