// Orientation steps that the track-pose routines share: a Q14 rotation
// matrix turned back into the three 16-bit angles the poses are stored in
// (the inverse of the Rz.Rx.Ry builder), the position placed through a
// parent matrix, and the Q14 matrix product the orientations compose with.
#include "guest/parent_track_poses/parent_track_poses.h"
#include "guest/pose_maths/pose_maths.h"

namespace parent_track_poses {

namespace {

s32 el(u32 p, u32 k) { return g::rds16(p + 2 * k); }

// Every conversion charges 9.
constexpr pose_maths::world_angle_charges kCharges{.entry = 12,
                                                   .pole = 8,
                                                   .pole_tail = 2,
                                                   .y_args = 6,
                                                   .upright_test = 2,
                                                   .upright_second = 0,
                                                   .upright = 8,
                                                   .x_args = 20,
                                                   .z_vectors = 60,
                                                   .z_second = 16,
                                                   .z_args = 8,
                                                   .z_tail = 2,
                                                   .conv = 9,
                                                   .conv_high = 0};
static_assert(pose_maths::world_angle_words(kCharges).total == kMatrixToAnglesWords);

}  // namespace

// The four arctangent calls lie at fixed distances from the first, the four
// triples one after another at `lits`.
bool guest_matrix_to_angles(u32 p, u32 out, u32 lits, u32 first_call) {
  const pose_maths::world_angle_step s{.matrix = p,
                                       .angles = out,
                                       .pole_triple = lits,
                                       .y_triple = lits + 12,
                                       .x_triple = lits + 24,
                                       .z_triple = lits + 36,
                                       .pole_site = first_call,
                                       .y_site = first_call + 0x78u,
                                       .x_site = first_call + 0x14Cu,
                                       .z_site = first_call + 0x2E4u,
                                       .order = pose_maths::PROJECT_INTERLEAVED,
                                       .lengths = pose_maths::kRootsGuardedLengthsTested,
                                       .charge = kCharges,
                                       .z_slot = 0,
                                       .pcs = {.entry = first_call - 0x50u,
                                               .pole_args = first_call - 0x14u,
                                               .y_args = first_call + 0x68u,
                                               .x_squares = first_call + 0x110u,
                                               .x_root = first_call + 0x138u,
                                               .z_vectors = first_call + 0x16Cu,
                                               .u_test = first_call + 0x20Cu,
                                               .u_root = first_call + 0x294u,
                                               .w_root = first_call + 0x2E0u}};
  return pose_maths::world_angles(s);
}

void place_position(u32 m, u32 scale, u32 local, u32 base, u32 out) {
  g::charge(2);
  pose_maths::place_offset({.offset = local,
                            .base = m,
                            .base_pos = base,
                            .scale = scale,
                            .out = out,
                            .charge = 24,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

void q14_times_in_place(u32 t, u32 m) {
  for (u32 i = 0; i < 3; ++i) {
    const u32 row = t + 6 * i;
    const u32 a0 = u32(el(row, 0)), a1 = u32(el(row, 1)), a2 = u32(el(row, 2));
    s32 r[3];
    for (u32 j = 0; j < 3; ++j) {
      const u32 sum = a0 * u32(el(m, j)) + a1 * u32(el(m, 3 + j)) + a2 * u32(el(m, 6 + j));
      r[j] = s32(sum) >> 14;
    }
    g::wr16(row + 4, u16(r[2]));
    g::wr16(row + 0, u16(r[0]));
    g::wr16(row + 2, u16(r[1]));
    gx::host_multiplies(9);  // three products in each element of the row
    g::charge(40 + 3 * 9);
  }
}

}  // namespace parent_track_poses
