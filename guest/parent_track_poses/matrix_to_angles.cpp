// Orientation steps that the track-pose routines share: a Q14 rotation
// matrix turned back into the three 16-bit angles the poses are stored in
// (the inverse of the Rz.Rx.Ry builder), the position placed through a
// parent matrix, and the Q14 matrix product the orientations compose with.
#include "guest/parent_track_poses/parent_track_poses.h"
#include "guest/pose_maths/pose_maths.h"

namespace parent_track_poses {

namespace {

s32 el(u32 p, u32 k) { return g::rds16(p + 2 * k); }

}  // namespace

// The four arctangent calls lie at fixed distances from the first, the four
// triples one after another at `lits`. The code names the copy's first word,
// its calls and its three square roots; between them each part's words are
// an estimate, the parts laid out as the calls and roots fall: the set-up
// (the copy's own words before its first call, less the pole's 8 and the
// call's two moves), the pole's tail and the y arguments in the 28 words
// between the first two calls, the y angle, the upright test and store and
// the x squares in the 46 words up to the x root, the 5 from the root to the
// x call, the x angle and the vectors in the 80 words up to the u root, the
// 19 from it to the w root, its one word, and the z angle in the 19 words
// after the last call.
bool guest_matrix_to_angles(u32 p, u32 out, u32 lits, const angles_copy& at) {
  const u32 call = at.first_call_slot - 4;
  const pose_maths::world_angle_step s{.matrix = p,
                                       .angles = out,
                                       .pole_triple = lits,
                                       .y_triple = lits + 12,
                                       .x_triple = lits + 24,
                                       .z_triple = lits + 36,
                                       .pole_site = call,
                                       .y_site = call + 0x78u,
                                       .x_site = call + 0x14Cu,
                                       .z_site = call + 0x2E4u,
                                       .order = pose_maths::PROJECT_INTERLEAVED,
                                       .lengths = pose_maths::kRootsGuardedLengthsTested,
                                       .charge = angle_charges(at),
                                       .z_slot = 0,
                                       .pcs = {.entry = at.first,
                                               .pole_args = 0,
                                               .y_args = 0,
                                               .x_squares = 0,
                                               .x_root = call + 0x138u,
                                               .z_vectors = 0,
                                               .u_test = 0,
                                               .u_root = call + 0x294u,
                                               .w_root = call + 0x2E0u}};
  return pose_maths::world_angles(s);
}

void place_position(u32 m, u32 scale, u32 local, u32 base, u32 out) {
  g::charge(kPlaceSetUpWords);
  pose_maths::place_offset({.offset = local,
                            .base = m,
                            .base_pos = base,
                            .scale = scale,
                            .out = out,
                            .charge = kPlaceAxisWords,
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
    g::charge(kQ14RowWords + 3 * pose_maths::kElementProductCycles);
  }
}

}  // namespace parent_track_poses
