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
// triples one after another at `lits`; every conversion charges 9.
bool guest_matrix_to_angles(u32 p, u32 out, u32 lits, u32 first_call) {
  pose_maths::world_angle_step s{p,
                                 out,
                                 lits,
                                 lits + 12,
                                 lits + 24,
                                 lits + 36,
                                 first_call,
                                 first_call + 0x78u,
                                 first_call + 0x14Cu,
                                 first_call + 0x2E4u,
                                 pose_maths::PROJECT_INTERLEAVED,
                                 {12, 8, 2, 6, 2, 0, 8, 20, 60, 16, 8, 2, 9, 0}};
  s.pcs = {first_call - 0x50u, first_call - 0x14u, first_call + 0x68u, first_call + 0x110u, first_call + 0x138u,
           first_call + 0x16Cu, first_call + 0x20Cu, first_call + 0x294u, first_call + 0x2E0u};
  return pose_maths::world_angles(s);
}

void place_position(u32 m, u32 scale, u32 local, u32 base, u32 out) {
  g::charge(2);
  pose_maths::place_offset(local, m, base, scale, out, 24);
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
    g::charge(40);
  }
}

}  // namespace parent_track_poses
