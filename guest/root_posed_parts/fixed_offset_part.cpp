// A part held at a fixed offset (0, -2368, 0) along its parent's axes and
// turned by the fixed angles (0x4000, 0x8000, 0) with the Rz.Rx.Ry rotation,
// then drawn there.
#include "guest/root_posed_parts/root_posed_parts.h"

using namespace root_posed_parts;

// a0 = the part record. A 64-byte frame: ra at sp + 56, s3-s0 at
// sp + 52..40, the local rotation at sp + 16.
GUEST_ROUTINE(8010C2F8, 8010C5A0) {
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
  g::pc(0x8010C310u);
  links l;
  if (!take_over(part, l)) return leave();
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);
  g::wr32(part + PART_OFFSET, 0);
  g::wr32(part + PART_OFFSET + 4, u32(-2368));
  g::wr32(part + PART_OFFSET + 8, 0);
  g::wr16(part + PART_ANGLES, 0x4000);
  g::wr16(part + PART_ANGLES + 2, 0x8000);
  g::wr16(part + PART_ANGLES + 4, 0);
  g::charge(9);
  const pose f = parent_frame(l);
  g::r(g::S3, f.matrix);
  g::pc(0x8010C3B0u);
  place(part + PART_POS, part + PART_OFFSET, f, kFixedScale);
  if (!orient(part, f, kAngleMatrix, fr.sp() + 16, 0x8010C51Cu)) return;
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model >= 0 && !gx::call3(kModelPacket, 0x8010C57Cu, u32(model), part + PART_POS, part + PART_MATRIX)) return;
  leave();
}
