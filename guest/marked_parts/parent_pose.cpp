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

bool world_angles(u32 rec, const angle_consts& k, u32 at, int words) {
  // The parts with words of their own, shared out by the largest remainder
  // (the four conversions alike, their share rounded down).
  const pose_maths::world_angle_charges& c = kWorldAngleCharges;
  enum { ENTRY, UPRIGHT_TEST, X_ARGS, Z_VECTORS, Z_SECOND, Z_ARGS, PARTS };
  const int base[PARTS] = {c.entry, c.upright_test, c.x_args, c.z_vectors, c.z_second, c.z_args};
  int own = 0;
  for (const int w : base) own += w;
  const int shared = own + 4 * c.conv;
  const int more = words - kWorldAngleWords;
  const int conv = c.conv + gx::plain_share(c.conv, more, shared);
  int part[PARTS];
  gx::share_out(base, PARTS, more, shared, 4 * (conv - c.conv), part);
  for (int i = 0; i < PARTS; ++i) part[i] += base[i];
  pose_maths::world_angle_charges charge = c;
  charge.entry = part[ENTRY];
  charge.upright_test = part[UPRIGHT_TEST];
  charge.x_args = part[X_ARGS];
  charge.z_vectors = part[Z_VECTORS];
  charge.z_second = part[Z_SECOND];
  charge.z_args = part[Z_ARGS];
  charge.conv = conv;
  // The four calls, in the step's order: the pole's y, then y, x and z.
  const int pole_site = charge.entry + charge.pole + 2;
  const int y_site = pole_site + 2 + conv + charge.pole_tail + charge.y_args + 2;
  const int x_site =
      y_site + 2 + conv + charge.upright_test + charge.upright_second + charge.upright + charge.x_args + 2;
  const int z_site = x_site + 2 + conv + charge.z_vectors + charge.z_second + charge.z_args + 2;
  g::pc(at);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k.y_flat,
                                   .y_triple = k.y,
                                   .x_triple = k.x,
                                   .z_triple = k.z,
                                   .pole_site = at + 4u * u32(pole_site),
                                   .y_site = at + 4u * u32(y_site),
                                   .x_site = at + 4u * u32(x_site),
                                   .z_site = at + 4u * u32(z_site),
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
