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
  enum { ENTRY, POLE, POLE_TAIL, Y_ARGS, UPRIGHT_TEST, UPRIGHT, X_ARGS, Z_VECTORS, Z_SECOND, Z_ARGS, PARTS };
  constexpr int kBase[PARTS] = {6, 8, 2, 6, 8, 2, 16, 48, 14, 8};
  constexpr int kConv = 9;
  int base_words = 0;
  for (const int w : kBase) base_words += w;
  const int shared = base_words + 4 * kConv;
  // The split of the inline copy's words between its parts is an estimate:
  // each part holds its share of what the copy's words hold beyond them, in
  // proportion to its own words (the four conversions alike, the largest
  // remainders taking the odd words).
  const int more = words - (shared + 4 * (2 + 2));
  const int conv = kConv + gx::plain_share(kConv, more, shared);
  int part[PARTS];
  gx::share_out(kBase, PARTS, more, shared, 4 * (conv - kConv), part);
  for (int i = 0; i < PARTS; ++i) part[i] += kBase[i];
  // The four calls stand where these words put them, in the step's order:
  // the pole's y, then y, x and z.
  const int pole_site = part[ENTRY] + part[POLE] + 2;
  const int y_site = pole_site + 2 + conv + part[POLE_TAIL] + part[Y_ARGS] + 2;
  const int x_site = y_site + 2 + conv + part[UPRIGHT_TEST] + part[UPRIGHT] + part[X_ARGS] + 2;
  const int z_site = x_site + 2 + conv + part[Z_VECTORS] + part[Z_SECOND] + part[Z_ARGS] + 2;
  g::pc(at);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = t.flat,
                                   .y_triple = t.second,
                                   .x_triple = t.first,
                                   .z_triple = t.third,
                                   .pole_site = at + 4u * u32(pole_site),
                                   .y_site = at + 4u * u32(y_site),
                                   .x_site = at + 4u * u32(x_site),
                                   .z_site = at + 4u * u32(z_site),
                                   .order = pose_maths::PROJECT_INTERLEAVED,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = {.entry = part[ENTRY],
                                              .pole = part[POLE],
                                              .pole_tail = part[POLE_TAIL],
                                              .y_args = part[Y_ARGS],
                                              .upright_test = part[UPRIGHT_TEST],
                                              .upright_second = 0,
                                              .upright = part[UPRIGHT],
                                              .x_args = part[X_ARGS],
                                              .z_vectors = part[Z_VECTORS],
                                              .z_second = part[Z_SECOND],
                                              .z_args = part[Z_ARGS],
                                              .z_tail = 0,
                                              .conv = conv,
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
