// Placement and drawing of a part hung on its root or on another part: the
// flags it takes over, its world position and orientation from the parent's
// frame and its own offset and angles, its model; and the world position of
// a second point of the part, where the hinges play their sounds.
#include "guest/hinged_parts/hinged_parts.h"

using namespace hinged_parts;

// a0 = the part record.
GUEST_ROUTINE(8010C5B0, 8010C838) {
  const u32 part = g::r(g::A0);
  const placement_frame pf(part);
  g::pc(0x8010C5CCu);
  links l;
  if (!take_over(part, l)) return pf.leave();
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);
  if (!place_model(part, l, pf.fr.sp(), {kPlaceScale, kRotYXZ, 0x8010C650u, 0x8010C7B8u, 0x8010C818u})) return;
  pf.leave();
}

// a0 = the part record; a leaf. Neither the flags nor the release bit count.
GUEST_ROUTINE(8010C83C, 8010CA24) {
  const u32 part = g::r(g::A0);
  links l;
  if (jointed_part_poses::part_links(part, l)) {
    const pose f = parent_frame(l);
    g::pc(0x8010C8A0u);
    place(part + PART_POINT_POS, part + PART_POINT, f, kPointScale);
  }
  g::charge(1);
  g::ret();
}
