// The part routine whose part plays its track and is drawn while its owner
// shows it, is posed but not drawn while the owner only poses it, and
// otherwise (or with no model) rides rigidly on its parent.
#include <initializer_list>

#include "guest/requested_part_draws/requested_part_draws.h"

using namespace requested_part_draws;

namespace {

// The follow test's words and the rigid pose's lie between the track open
// and the evaluation: the family's layout with the steps from the
// evaluation on moved past them. Their 70 words are an estimate: the
// display's sign 4, its -2 test 4, the model test 5, the rigid pose 57 (the
// stores 40 the description names, with these steps' share, in proportion,
// of the 21 words that no step of the routine names).
constexpr int kSign = 4, kPoseOnlyTest = 4, kModelTest = 5, kFollowTest = kSign + kPoseOnlyTest + kModelTest;
constexpr int kRigid = 57;
static_assert(kFollowTest + kRigid == 70);

layout follow_layout() {
  layout L = member_layout(0x800E2850u, 0x800E2F60u, kFollowScale);
  const u32 d = 4u * u32(kFollowTest + kRigid);
  for (u32* at : {&L.eval, &L.eval_call, &L.mirror, &L.parent, &L.place, &L.sines, &L.compose, &L.visible, &L.draw})
    *at += d;
  return L;
}

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E2850, 800E2F60) {
  static const layout L = follow_layout();
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = begin_pose(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    // After the track open: the follow test, the rigid pose, or the
    // evaluation, the pose and the draw 19 (its height test 2).
    const u32 part = rec.part;
    const u32 follow_at = L.open_call + 8;
    g::pc(follow_at);
    const s32 display = g::rds16(rec.root + OBJ_DRAW_SELECT);
    g::charge(kSign);
    bool rigid = false;
    if (display < 0) {
      g::charge(kPoseOnlyTest);
      rigid = display != kPoseOnly;
    } else {
      gx::skips(kPoseOnlyTest);  // the -2 test
    }
    if (rigid) {
      gx::skips(kModelTest);  // the model test
    } else {
      g::charge(kModelTest);
      rigid = g::rds16(part + PART_MODEL) < kFirstModel;
    }
    if (rigid) {
      // Rigid on the parent: no offset, no angles, the base pose itself.
      g::pc(follow_at + 4u * u32(kFollowTest));
      const parent_frame base = base_of(rec);
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_POS + 4 * i, g::rd32(base.pos + 4 * i));
      for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(base.matrix + 2 * i));
      g::charge(kRigid);
      gx::skips(gx::words(L.eval, L.visible - 4) + 19);  // the evaluation, the pose, the draw
    } else {
      gx::skips(kRigid);  // the rigid pose
      if (evaluate(L, rec) == UNWIND) return;
      place(L, rec);
      if (!draw_part(L, rec, g::rds32(part + PART_POS + 4) < 0, 2, false)) return;
    }
  }
  gx::skips(3);  // the three words after the return, up to the next module
  leave(L, fr);
}
