// Placement and drawing of a part hung on its root or on another part: the
// flags it takes over, its world position and orientation from the parent's
// frame and its own offset and angles, its model; and the world position of
// a second point of the part, where the hinges play their sounds.
#include "guest/hinged_parts/hinged_parts.h"

using namespace hinged_parts;

// a0 = the part record. The steps named come to 154 words of the 163: the
// other 9 are charged with the close, an estimate of their place.
GUEST_ROUTINE(8010C5B0, 8010C838) {
  // The place (4 + 3 x 30), the orientation (14), the model's test (3), the
  // draw's call (5) and the 9.
  constexpr int kPlaceWords = 4 + 3 * 30 + 14 + 3 + 5 + 9;
  const u32 part = g::r(g::A0);
  const placement_frame pf(part);
  g::pc(0x8010C5CCu);
  links l;
  if (!jointed_part_poses::part_links(part, l)) {
    gx::skips(12 + kPlaceWords);  // the flags' merge and the placement
    return pf.leave();
  }
  if (jointed_part_poses::tie_flags(part, l, true)) {
    gx::skips(kPlaceWords);  // the placement
    return pf.leave();
  }
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);
  if (!place_model(part, l, pf.fr.sp(), {kPlaceScale, kRotYXZ, 0x8010C650u, 0x8010C7B8u, 0x8010C818u})) return;
  if (g::rds16(part + PART_MODEL) < 0) gx::skips(5);  // the draw's call
  g::charge(9);
  pf.leave();
}

// a0 = the part record; a leaf. Neither the flags nor the release bit count.
// The steps named come to 109 words of the 123: the other 14 are charged
// with the point's position, an estimate of their place.
GUEST_ROUTINE(8010C83C, 8010CA24) {
  const u32 part = g::r(g::A0);
  links l;
  if (jointed_part_poses::part_links(part, l)) {
    const pose f = parent_frame(l);
    place(part + PART_POINT_POS, part + PART_POINT, f, kPointScale);
    g::charge(14);
  } else {
    gx::skips(4 + 3 * 30 + 14);  // the parent's frame and the point's position
  }
  g::charge(1);
  g::ret();
}
