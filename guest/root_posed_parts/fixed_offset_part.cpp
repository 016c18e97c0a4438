// A part held at a fixed offset (0, -2368, 0) along its parent's axes and
// turned by the fixed angles (0x4000, 0x8000, 0) with the Rz.Rx.Ry rotation,
// then drawn there.
#include "guest/root_posed_parts/root_posed_parts.h"

using namespace root_posed_parts;

// a0 = the part record. A 64-byte frame: ra at sp + 56, s3-s0 at
// sp + 52..40, the local rotation at sp + 16. The split of the 171 words is
// an estimate, each step's count holding its share of the words no step
// names: the frame 8, the links 13 and the flags 13, the offset's and the
// angles' stores 10, the placement 120 (the parent's pose 4, the position
// 3 x 30 + 4, the orientation 14, the model's test 3 and the draw's call 5),
// the reloads 5 and the return. The calls stand where these words put them.
GUEST_ROUTINE(8010C2F8, 8010C5A0) {
  constexpr int kShare = 1;  // the frame's, the links', the flags' and the stores' share each
  constexpr int kFlags = 12 + kShare, kDraw = 5, kPlaced = 9 + kShare + 4 + 3 * 30 + 4 + 14 + 3 + kDraw;
  const u32 part = g::r(g::A0);
  const placement_frame pf(part);
  g::charge(kShare);
  links l;
  const bool linked = jointed_part_poses::part_links(part, l);
  g::charge(kShare);
  if (!linked) {
    gx::skips(kFlags + kPlaced);  // the flags and the placement
    return pf.leave();
  }
  const bool released = jointed_part_poses::tie_flags(part, l, true);
  g::charge(kShare);
  if (released) {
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
  g::charge(9 + kShare);
  if (!place_model(part, l, pf.fr.sp(),
                   {.scale = kFixedScale,
                    .rotation = kAngleMatrix,
                    .position_share = 4,
                    .orient_site = 0x8010C54Cu,
                    .draw_site = 0x8010C580u}))
    return;
  if (g::rds16(part + PART_MODEL) < 0) gx::skips(kDraw);  // no model: the draw's call
  pf.leave();
}
