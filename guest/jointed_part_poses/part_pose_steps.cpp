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
  // The rotation 54 words, each element 12: an estimate, from the track
  // handler's 266 words between an evaluation's return and the next call's
  // moves, which hold the mirror (13), the placement (91) and this.
  g::charge(54 + pose_maths::kRotationProductCycles);
  // Each element's pass: its three multiplies of 4 cycles each among them.
  pose_maths::rotate_into(
      r, matrix, dest,
      {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 12 + pose_maths::kElementProductCycles});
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
  // The opening steps lie alike in both track handlers (their prologues
  // apart, their first call returns after 67 more words): the links 12, the
  // flag merge 12, a branch to the shared epilogue 2, the state tests 10, the
  // reset block 20 (its stores and its branch to the epilogue), the track
  // open 11 (the index chosen by the mirror bit 5, its four moves and the jal
  // pair). The split between the steps is an estimate.
  constexpr int kExit = 2, kFlags = 12, kStateTests = 10, kReset = 20, kOpen = 11;
  if (!part_links(part, l)) {
    g::charge(kExit);
    gx::skips(kFlags + kStateTests + kReset + kOpen);  // the merge and the state's steps
    return TRACK_DONE;
  }
  if (tie_flags(part, l, false)) {
    g::charge(kExit);
    gx::skips(kStateTests + kReset + kOpen);  // the state's steps
    return TRACK_DONE;
  }
  gx::skips(kExit);  // the released part's branch out
  const s32 state = g::rds16(l.root + OBJ_FRAME_STATE);
  g::charge(kStateTests);
  if (state == 0) {
    reset_pose(part);
    g::charge(kReset - 18);
    gx::skips(kOpen);  // the track open
    return TRACK_DONE;
  }
  gx::skips(kReset);  // the reset block
  if (state == 1) {
    const s32 index = pose_maths::track_number(part, l.root);
    g::charge(5);
    if (!gx::call4(prog::kTrackOpen, open_site, g::rd32(l.root + OBJ_TRACK_BANK), u32(index), part + PART_TRACK_STATE,
                   count))
      return TRACK_UNWIND;
  } else {
    gx::skips(kOpen);  // the track open
  }
  return TRACK_READY;
}

}  // namespace jointed_part_poses
