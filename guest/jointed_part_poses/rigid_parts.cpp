// The per-frame handler of a jointed part that does not animate: it is
// pinned to its parent's pose, so the parts hanging on it follow the parent.
#include "guest/jointed_part_poses/jointed_part_poses.h"

using namespace jointed_part_poses;

// a0 = the part record; a leaf.
GUEST_ROUTINE(800E789C, 800E79B4) {
  // The split of the 71 words is an estimate: the links 12, the flags' tie
  // 12, the return of a released part 2, the parent pose's test 2 and each
  // side 2 (the root's with a jump past the other 2), the stores and the
  // position's copy 17, the matrix's copy 18, the return 2.
  const u32 part = g::r(g::A0);
  links l;
  if (!part_links(part, l)) {
    gx::skips(12 + 45);  // the flags' tie and the pose's steps
    return g::ret();
  }
  if (tie_flags(part, l, false)) {
    gx::skips(45);  // the pose's steps
    return g::ret();
  }
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  const pose p = parent_pose(l);
  if (l.parent == l.root) {
    g::charge(2);      // the jump past the parent part's side
    gx::skips(2 + 2);  // the released part's return and the parent part's side
  } else {
    gx::skips(2 + 4);  // the released part's return and the root's side with its jump
  }
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(p.pos + 4 * i));
  copy_matrix(p.matrix, part + PART_MATRIX);
  g::charge(17);
  g::ret();
}
