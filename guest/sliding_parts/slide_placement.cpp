// What every sliding part does once its travel is set: it sits at its
// parent's position moved by the local offset turned by the parent's
// matrix, takes the parent's orientation and draws its model.
#include "guest/sliding_parts/sliding_parts.h"

namespace sliding_parts {

bool place_and_draw(u32 part, const links& l, u32 scale, u32 draw_site) {
  const pose p = parent_pose(l);
  place(part, p, scale, part + PART_POS);
  copy_matrix(p.matrix, part + PART_MATRIX);
  const s32 model = g::rds16(part + PART_MODEL);
  g::r(g::V0, 1);
  g::charge(4);
  if (model < kDrawLimit) {
    gx::skips(3 + 2);  // the draw's moves and jal pair
    return true;
  }
  return gx::call3(prog::kModelPacket, draw_site, u32(model), part + PART_POS, part + PART_MATRIX);
}

}  // namespace sliding_parts
