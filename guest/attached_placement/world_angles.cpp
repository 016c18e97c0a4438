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
  const u32 pos_from = to_world ? OBJ_LOCAL_POS : OBJ_WORLD_POS;
  const u32 pos_to = to_world ? OBJ_WORLD_POS : OBJ_LOCAL_POS;
  const u32 ang_from = to_world ? OBJ_LOCAL_ANGLES : OBJ_WORLD_ANGLES;
  const u32 ang_to = to_world ? OBJ_WORLD_ANGLES : OBJ_LOCAL_ANGLES;
  const u32 mat_from = to_world ? OBJ_LOCAL_MATRIX : OBJ_WORLD_MATRIX;
  const u32 mat_to = to_world ? OBJ_WORLD_MATRIX : OBJ_LOCAL_MATRIX;
  for (u32 j = 0; j < 3; ++j) g::wr32(rec + pos_to + 4 * j, g::rd32(rec + pos_from + 4 * j));
  for (u32 j = 0; j < 3; ++j) g::wr16(rec + ang_to + 2 * j, g::rd16(rec + ang_from + 2 * j));
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + mat_to + 2 * e, g::rd16(rec + mat_from + 2 * e));
  g::charge(30);
}

}  // namespace attached_placement
