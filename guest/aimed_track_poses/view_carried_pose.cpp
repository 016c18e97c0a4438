// The per-frame handler of a pool record hung on a viewer: its local pose is
// carried by the view pose of the one player record it targets or, when no
// single player qualifies, by the camera view; then it is drawn.
#include "guest/aimed_track_poses/aimed_track_poses.h"
#include "guest/object_pool/player_selection.h"

using namespace aimed_track_poses;
using namespace attached_poses;

namespace {

constexpr u32 kFrame = 80, kViewRotation = 16, kSlotS0 = 36, kSlotRa = 64, kSlotF20 = 68, kSlotF22 = 72;

// Whether player record p carries the record: it is one of the targeted
// players, it is active, and its object is the record's bound object when
// the record is bound.
bool qualifies(u32 p, u32 mask, s32 bound) {
  g::charge(8);
  return object_pool::player_answers(p, mask, bound);
}

// The words the steps leave short of the range (an estimate, see the routine).
constexpr int kShort = 133;
// The world angles' steps as their charges give them: the entry 6, the pole
// 20, the y angle, the upright test, x and z 107.
constexpr int kAnglesWords = 6 + 20 + 107;
// The pose after the entry: the two players' tests 16, the carrier's choice
// 12, a player's view rotation 6, the position 90, the world matrix 5, the
// angles, the draw.
constexpr int kPoseWords = 16 + 12 + kShort + 6 + 90 + 5 + kAnglesWords + kDrawWords;

bool pose(u32 rec, u32 sp) {
  const entry_result e = entry_phase(rec, kViewCarriedPose);
  if (e == ENTRY_UNWOUND) return false;
  if (e == ENTRY_RELEASED) {
    gx::skips(kPoseWords);
    return true;
  }
  g::pc(0x8003D564u);
  const u16 df = g::rd16(rec + OBJ_DRAW_FLAGS);
  const u32 mask = object_pool::selection_mask(df);
  const s32 bound = g::rds16(rec + OBJ_BOUND_INDEX);
  u32 sel = 0;
  if (qualifies(player(0), mask, bound)) sel += 1;
  if (qualifies(player(1), mask, bound)) sel += 2;
  g::charge(12 + kShort);
  u32 f = kViewMatrix, o = kCameraOrigin;
  if (sel != 1 && sel != 2) gx::skips(6);  // the player's view rotation
  if (sel == 1 || sel == 2) {
    const u32 p = player(sel - 1);
    f = sp + kViewRotation;
    o = p + PR_POS;
    if (!gx::call4(kAngleMatrix, 0x8003D63Cu, u32(g::rds16(p + PR_ANGLES)), u32(g::rds16(p + PR_ANGLES + 2)),
                   u32(g::rds16(p + PR_ANGLES + 4)), f))
      return false;
  }
  g::pc(0x8003D650u);
  const fs k = g::rdf(0x802BFF24u);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, f, j, k, o + 4 * j)));
  if (!gx::call_args(kMatrixProduct, 0x8003D7A4u, 3, f, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX)) return false;
  if (!matrix_angles(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES,
                     {.k_vertical_y = 0x802BFF28u,
                      .k_y = 0x802BFF34u,
                      .k_x = 0x802BFF40u,
                      .k_z = 0x802BFF4Cu,
                      .at_vertical_y = 0x8003D80Cu,
                      .at_y = 0x8003D860u,
                      .at_x = 0x8003D92Cu,
                      .at_z = 0x8003DAC4u,
                      .lengths = pose_maths::kXRootGuardedLengthsTested}))
    return false;
  return draw_step(rec, 0x8003DBB0u, 0x8003DBD8u, 0x8003DBE8u);
}

}  // namespace

// Pose and draw of a record carried by a player's view or the camera view.
//
// The split of the 469 words between the steps is an estimate: the sp move
// and ra store 2, the kept registers 9 in and 9 out, the ra reload 1, the
// end 2, the return 2; the entry 31; the two players' tests 16, the
// carrier's choice 12, a player's view rotation 6, the position 90, the
// world matrix 5, the angles 133 and the draw 18. The 133 words these leave
// short of the range are charged with the carrier's choice.
GUEST_ROUTINE(8003D4BC, 8003DC0C) {
  gx::frame fr(kFrame, int(kSlotRa));
  g::charge(2);  // the sp move and the ra store
  keep_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  if (!pose(rec, fr.sp())) return;
  g::pc(0x8003DBF0u);
  restore_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(2 + 1);  // the end, the ra reload
  g::ret();
}
