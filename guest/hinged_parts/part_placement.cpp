// Placement and drawing of a part hung on its root or on another part: the
// flags it takes over, its world position and orientation from the parent's
// frame and its own offset and angles, its model; and the world position of
// a second point of the part, where the hinges play their sounds.
#include "guest/hinged_parts/hinged_parts.h"

using namespace hinged_parts;

// a0 = the part record.
GUEST_ROUTINE(8010C5B0, 8010C838) {
  const u32 part = g::r(g::A0);
  gx::frame fr(64, 56);
  fr.keep(g::S3, 52);
  fr.keep(g::S2, 48);
  fr.keep(g::S1, 44);
  fr.keep(g::S0, 40);
  g::r(g::S0, part);
  g::charge(7);
  auto leave = [&] {
    fr.restore(g::S3, 52);
    fr.restore(g::S2, 48);
    fr.restore(g::S1, 44);
    fr.restore(g::S0, 40);
    g::charge(5);
    fr.pop();
    g::ret();
  };
  g::pc(0x8010C5CCu);
  links l;
  if (!take_over(part, l)) return leave();
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);
  const pose f = parent_frame(l);
  g::r(g::S3, f.matrix);
  g::pc(0x8010C650u);
  place(part + PART_POS, part + PART_OFFSET, f, kPlaceScale);
  if (!orient(part, f, kRotYXZ, fr.sp() + 16, 0x8010C7B8u)) return;
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model >= 0 && !gx::call3(kModelPacket, 0x8010C818u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
  leave();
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
