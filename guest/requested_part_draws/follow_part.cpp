// The part routine whose part plays its track and is drawn while its owner
// shows it, is posed but not drawn while the owner only poses it, and
// otherwise (or with no model) rides rigidly on its parent.
#include "guest/requested_part_draws/requested_part_draws.h"

using namespace requested_part_draws;

// a0 = the part record.
GUEST_ROUTINE(800E2850, 800E2F60) {
  static const layout L = member_layout(0x800E2850u, 0x800E2F60u, kFollowScale);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = begin_pose(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    g::pc(L.eval - 0x30);
    const s32 display = g::rds16(rec.root + OBJ_DRAW_SELECT);
    g::charge(8);
    if ((display < 0 && display != kPoseOnly) || g::rds16(part + PART_MODEL) < kFirstModel) {
      // Rigid on the parent: no offset, no angles, the base pose itself.
      const parent_frame base = base_of(rec);
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(base.pos + 4 * i));
      for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(base.matrix + 2 * i));
      g::charge(40);
    } else {
      if (evaluate(L, rec) == UNWIND) return;
      place(L, rec);
      if (!draw_part(L, rec, g::rds32(part + PART_POS + 4) < 0, false)) return;
    }
  }
  leave(L, fr);
}
