// The per-frame handler of a jointed part that does not animate: it is
// pinned to its parent's pose, so the parts hanging on it follow the parent.
#include "guest/jointed_part_poses/jointed_part_poses.h"

using namespace jointed_part_poses;

// a0 = the part record; a leaf.
GUEST_ROUTINE(800E789C, 800E79B4) {
  const u32 part = g::r(g::A0);
  links l;
  if (!part_links(part, l) || tie_flags(part, l, false)) return g::ret();
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  const pose p = parent_pose(l);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(p.pos + 4 * i));
  copy_matrix(p.matrix, part + PART_MATRIX);
  g::charge(14);
  g::ret();
}
