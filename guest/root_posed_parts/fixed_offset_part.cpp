// A part held at a fixed offset (0, -2368, 0) along its parent's axes and
// turned by the fixed angles (0x4000, 0x8000, 0) with the Rz.Rx.Ry rotation,
// then drawn there.
#include "guest/root_posed_parts/root_posed_parts.h"

using namespace root_posed_parts;

// a0 = the part record. A 64-byte frame: ra at sp + 56, s3-s0 at
// sp + 52..40, the local rotation at sp + 16.
GUEST_ROUTINE(8010C2F8, 8010C5A0) {
  const u32 part = g::r(g::A0);
  const placement_frame pf(part);
  g::pc(0x8010C310u);
  links l;
  if (!take_over(part, l)) return pf.leave();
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
  pf.leave();
}
