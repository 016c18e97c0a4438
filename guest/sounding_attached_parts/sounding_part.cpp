// The part routine that plays its track on the owner's command, poses every
// part (also one with no open track or no model), draws it when it has a
// model, and outside the pause runs the owner's movement sound 0xB3 at it.
#include "guest/sounding_attached_parts/sounding_attached_parts.h"

using namespace sounding_attached_parts;

// a0 = the part record.
GUEST_ROUTINE(800E3AA8, 800E406C) {
  static const layout L = [] {
    layout l = member_layout(0x800E3AA8u, 0x800E406Cu, kSoundingScale);
    l.frame_size = 40;
    l.ra_slot = 32;
    l.scratch = 16;
    l.saves[0].slot = 20;
    l.saves[1].slot = 24;
    l.saves[2].slot = 28;
    l.nsaves = 3;
    l.parent_reg = g::S2;
    l.root_reg = g::S1;
    return l;
  }();
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = pose(L, rec, fr.sp(), false);
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    g::pc(L.draw_call - 0x10);
    const s32 model = g::rds16(part + PART_MODEL);
    g::charge(4);
    if (model >= kFirstModel) {
      if (!gx::call3(kModelPacket, L.draw_call, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    }
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      if (!gx::call2(kMovementSoundB3, L.draw_call + 0x20, rec.root + REC_BLOCK, part + PART_POS)) return;
    }
  }
  leave(L, fr);
}
