// The steps that the attached objects' placement routines share: the world
// position under the frame of the record they hang on, the pose copies of a
// free record and of one let go, and the world angles turned back out of
// the world matrix (the angles of its Rz.Rx.Ry rotation).
#include "guest/attached_placement/attached_placement.h"
#include "guest/pose_maths/pose_maths.h"

namespace attached_placement {

u32 convert_angle(fs r, u32 triple) { return pose_maths::angle_word(r, triple, 9); }

bool world_angles(u32 rec, const angle_triples& t, u32 at) {
  g::pc(at);
  return pose_maths::world_angles({rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, t.flat, t.second, t.first, t.third,
                                   at + 0x34, at + 0x8C, at + 0x13C, at + 0x318, pose_maths::PROJECT_INTERLEAVED,
                                   {6, 8, 2, 6, 8, 0, 2, 16, 48, 14, 8, 0, 9, 0}});
}

void frame_position(u32 rec, u32 matrix, u32 scale, u32 pos) {
  pose_maths::place_offset(rec + OBJ_LOCAL_POS, matrix, pos, scale, rec + OBJ_WORLD_POS, 30);
}

void copy_pose(u32 rec, bool to_world) {
  pose_maths::copy_pose(rec, to_world ? pose_maths::LOCAL_TO_WORLD : pose_maths::WORLD_TO_LOCAL);
  g::charge(30);
}

}  // namespace attached_placement
