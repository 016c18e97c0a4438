// The steps that the jointed part handlers share: the local rotation of a
// part's angles turned into the parent's frame, the reset pose of a root in
// state 0, the mirror of a mirrored root's track values, and the opening
// steps of the animated parts up to their track.
#include <initializer_list>

#include "guest/jointed_part_poses/jointed_part_poses.h"
#include "guest/pose_maths/pose_maths.h"

namespace jointed_part_poses {

void orient(u32 part, u32 matrix, u32 dest) {
  s32 r[9];
  pose_maths::local_rotation(part + PART_ANGLES, r, pose_maths::ROTATION_PLAIN);
  g::charge(60 + pose_maths::kRotationProductCycles);
  // Each element's pass: its three multiplies of 4 cycles each among them.
  pose_maths::rotate_into(
      r, matrix, dest,
      {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 16 + pose_maths::kElementProductCycles});
}

void reset_pose(u32 part) {
  pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, 0);
  g::charge(18);
}

void mirror(u32 part, u32 root) {
  g::charge(4);
  if (pose_maths::mirror_track(part, root))
    g::charge(9);
  else
    gx::skips(9);  // the three negations
}

track_flow begin_track(u32 part, links& l, u32 count, u32 open_site) {
  if (!part_links(part, l) || tie_flags(part, l, false)) return TRACK_DONE;
  const s32 state = g::rds16(l.root + OBJ_FRAME_STATE);
  g::charge(4);
  if (state == 0) {
    reset_pose(part);
    return TRACK_DONE;
  }
  if (state == 1) {
    const s32 index = pose_maths::track_number(part, l.root);
    if (!gx::call4(prog::kTrackOpen, open_site, g::rd32(l.root + OBJ_TRACK_BANK), u32(index), part + PART_TRACK_STATE,
                   count))
      return TRACK_UNWIND;
  }
  return TRACK_READY;
}

}  // namespace jointed_part_poses
