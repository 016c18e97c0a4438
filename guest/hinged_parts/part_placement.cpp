// Placement and drawing of a part hung on its root or on another part: the
// flags it takes over, its world position and orientation from the parent's
// frame and its own offset and angles, its model; and the world position of
// a second point of the part, where the hinges play their sounds.
#include "guest/hinged_parts/hinged_parts.h"

using namespace hinged_parts;

// a0 = the part record. The split of the 163 words between the steps is an
// estimate, each step's count holding its share of the words no step names:
// the frame 8, the links 13 and the flags' merge 13, the placement 122 (the
// parent's frame 4, the position 3 x 30 + 6, the orientation 14, the
// model's test 3 and the draw's call 5), the reloads 5 and the return. The
// calls stand where these words put them.
GUEST_ROUTINE(8010C5B0, 8010C838) {
  constexpr int kShare = 1;  // the frame's, the links' and the flags' share each
  constexpr int kFlags = 12 + kShare, kPlaceWords = 4 + 3 * 30 + 6 + 14 + 3 + 5;
  const u32 part = g::r(g::A0);
  const placement_frame pf(part);
  g::charge(kShare);
  links l;
  const bool linked = jointed_part_poses::part_links(part, l);
  g::charge(kShare);
  if (!linked) {
    gx::skips(kFlags + kPlaceWords);  // the flags' merge and the placement
    return pf.leave();
  }
  const bool released = jointed_part_poses::tie_flags(part, l, true);
  g::charge(kShare);
  if (released) {
    gx::skips(kPlaceWords);  // the placement
    return pf.leave();
  }
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);
  if (!place_model(part, l, pf.fr.sp(),
                   {.scale = kPlaceScale,
                    .rotation = kRotYXZ,
                    .position_share = 6,
                    .orient_site = 0x8010C7E4u,
                    .draw_site = 0x8010C818u}))
    return;
  if (g::rds16(part + PART_MODEL) < 0) gx::skips(5);  // the draw's call
  pf.leave();
}

// a0 = the part record; a leaf. Neither the flags nor the release bit count.
// The split of the 123 words is an estimate, each step's count holding its
// share of the words no step names: the links 14, the parent's frame 4, the
// point's position 3 x 30 + 12, the last word 1 and the return.
GUEST_ROUTINE(8010C83C, 8010CA24) {
  constexpr int kLinksShare = 2, kFrame = 4, kPosition = 3 * 30 + 12;
  const u32 part = g::r(g::A0);
  links l;
  const bool linked = jointed_part_poses::part_links(part, l);
  g::charge(kLinksShare);
  if (linked) {
    const pose f = parent_frame(l);
    place(part + PART_POINT_POS, part + PART_POINT, f, kPointScale);
    g::charge(kPosition - 3 * 30);
  } else {
    gx::skips(kFrame + kPosition);  // the parent's frame and the point's position
  }
  g::charge(1);
  g::ret();
}
