// A part held at a fixed offset (0, -2368, 0) along its parent's axes and
// turned by the fixed angles (0x4000, 0x8000, 0) with the Rz.Rx.Ry rotation,
// then drawn there.
#include "guest/root_posed_parts/root_posed_parts.h"

using namespace root_posed_parts;

// a0 = the part record. A 64-byte frame: ra at sp + 56, s3-s0 at
// sp + 52..40, the local rotation at sp + 16. The split of the 171 words is
// an estimate: the frame 7, the links 12 and the flags 12, the offset's and
// the angles' stores 9, the placement 116 (the parent's pose 4, the position
// 90, the orientation 14, the model's test 3 and the draw's call 5), the
// reloads 5 and the return 2; the 8 words the steps so split leave over are
// charged with the frame.
GUEST_ROUTINE(8010C2F8, 8010C5A0) {
  constexpr int kLinks = 12, kDraw = 5, kPlaced = 9 + 116;
  const u32 part = g::r(g::A0);
  const placement_frame pf(part);
  g::charge(8);
  g::pc(0x8010C310u);
  links l;
  if (!jointed_part_poses::part_links(part, l)) {
    gx::skips(kLinks + kPlaced);  // the flags and the placement
    return pf.leave();
  }
  if (jointed_part_poses::tie_flags(part, l, true)) {
    gx::skips(kPlaced);  // a released part: the placement
    return pf.leave();
  }
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);
  g::wr32(part + PART_OFFSET, 0);
  g::wr32(part + PART_OFFSET + 4, u32(-2368));
  g::wr32(part + PART_OFFSET + 8, 0);
  g::wr16(part + PART_ANGLES, 0x4000);
  g::wr16(part + PART_ANGLES + 2, 0x8000);
  g::wr16(part + PART_ANGLES + 4, 0);
  g::charge(9);
  if (!place_model(part, l, pf.fr.sp(), {kFixedScale, kAngleMatrix, 0x8010C3B0u, 0x8010C51Cu, 0x8010C57Cu})) return;
  if (g::rds16(part + PART_MODEL) < 0) gx::skips(kDraw);  // no model: the draw's call
  pf.leave();
}
