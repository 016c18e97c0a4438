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
    // The split of the words after the track open is an estimate: the follow
    // test 9 words (the display's sign 3, its -2 test 3, the model test 3),
    // the rigid pose 61 (of which 21 are charged at it as an estimate: the
    // routine's words beyond what its steps name), the draw 19 (its height
    // test 2).
    const u32 part = rec.part;
    g::pc(L.eval - 0x30);
    const s32 display = g::rds16(rec.root + OBJ_DRAW_SELECT);
    g::charge(3);
    bool rigid = false;
    if (display < 0) {
      g::charge(3);
      rigid = display != kPoseOnly;
    } else {
      gx::skips(3);  // the -2 test
    }
    if (rigid) {
      gx::skips(3);  // the model test
    } else {
      g::charge(3);
      rigid = g::rds16(part + PART_MODEL) < kFirstModel;
    }
    if (rigid) {
      // Rigid on the parent: no offset, no angles, the base pose itself.
      const parent_frame base = base_of(rec);
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(base.pos + 4 * i));
      for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(base.matrix + 2 * i));
      g::charge(40 + 21);
      gx::skips(gx::words(L.eval, L.visible - 4) + 19);  // the evaluation, the pose, the draw
    } else {
      gx::skips(61);  // the rigid pose
      if (evaluate(L, rec) == UNWIND) return;
      place(L, rec);
      if (!draw_part(L, rec, g::rds32(part + PART_POS + 4) < 0, 2, false)) return;
    }
  }
  gx::skips(3);  // the three words after the return, up to the next module
  leave(L, fr);
}
