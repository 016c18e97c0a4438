// The per-frame handler of a pool record hung on a viewer: its local pose is
// carried by the view pose of the one player record it targets or, when no
// single player qualifies, by the camera view; then it is drawn.
#include "guest/aimed_track_poses/aimed_track_poses.h"
#include "guest/object_pool/player_selection.h"

using namespace aimed_track_poses;
using namespace attached_poses;

namespace {

constexpr u32 kFrame = 80, kViewRotation = 16, kSlotS0 = 36, kSlotRa = 64, kSlotF20 = 68, kSlotF22 = 72;

// The split of the routine's 469 words between its steps is an estimate:
// each step's own words, and its share of the range's words that no step
// names (133 of them, in proportion to the step's own words), written
// `own + share`, stand with the step; the draw (18) takes no share.

// Whether player record p carries the record: it is one of the targeted
// players, it is active, and its object is the record's bound object when
// the record is bound. The test: 8 + 4.
constexpr int kTestWords = 8 + 4;
bool qualifies(u32 p, u32 mask, s32 bound) {
  g::charge(kTestWords);
  return object_pool::player_answers(p, mask, bound);
}

// The routine's steps in their order, and the words from the entry to each
// place, laid out from them:
// - the sp move and ra store 2, the kept registers 9, the entry 31;
constexpr int kOpen = 2, kKeepRegs = 9, kEntryWords = 31, kPoseAt = kOpen + kKeepRegs + kEntryWords;
// - the two players' tests, the carrier's choice 12 + 6, a player's view
//   rotation 6 + 3 (the share, the four moves, the call's pair);
constexpr int kChoiceWords = 12 + 6, kViewShare = 3, kViewWords = kViewShare + 4 + 2;
constexpr int kViewSiteAt = kPoseAt + 2 * kTestWords + kChoiceWords + kViewShare + 4;  // after its moves
constexpr int kPositionAt = kViewSiteAt + 2;
// - the position 30 + 15 an axis; the world matrix 5 + 3 (the share, the
//   three moves, the call's pair);
constexpr int kAxisWords = kPositionAxis + 15, kMatrixShare = 3;
constexpr int kMatrixSiteAt = kPositionAt + 3 * kAxisWords + kMatrixShare + 3;
constexpr int kAnglesAt = kMatrixSiteAt + 2;
// - the angles 133 + 68: the shared conversion's charges with the share,
//   in proportion to each part: the entry 6 + 3, the pole 8 + 10, the y
//   angle's arguments 0 + 6, the upright test 6 + 3, the x angle's 12 + 13
//   and z's vectors 40 + 25, second length 10 + 6 and tail 3 + 2, each
//   arctangent's call and conversion between them;
constexpr pose_maths::world_angle_charges kAngleCharges{.entry = 6 + 3,
                                                        .pole = 8 + 10,
                                                        .pole_tail = 0,
                                                        .y_args = 0 + 6,
                                                        .upright_test = 6 + 3,
                                                        .upright_second = 0,
                                                        .upright = 0,
                                                        .x_args = 12 + 13,
                                                        .z_vectors = 40 + 25,
                                                        .z_second = 10 + 6,
                                                        .z_args = 0,
                                                        .z_tail = 3 + 2,
                                                        .conv = kArctanConv,
                                                        .conv_high = 0};
constexpr pose_maths::world_angle_conversions kAngleConversions = pose_maths::uniform_conversions(kAngleCharges);
constexpr int kAnglesWords =
    kAngleCharges.entry + (kAngleCharges.pole + kArctanCall + kArctanConv) +
    (kAngleCharges.y_args + kArctanCall + kArctanConv) + kAngleCharges.upright_test +
    (kAngleCharges.x_args + kArctanCall + kArctanConv) +
    (kAngleCharges.z_vectors + kAngleCharges.z_second + kArctanCall + kArctanConv + kAngleCharges.z_tail);
constexpr int kPoleSiteAt = kAnglesAt + kAngleCharges.entry + kAngleCharges.pole + kArctanMoves;
constexpr int kYSiteAt = kPoleSiteAt + kArctanPair + kArctanConv + kAngleCharges.y_args + kArctanMoves;
constexpr int kXSiteAt =
    kYSiteAt + kArctanPair + kArctanConv + kAngleCharges.upright_test + kAngleCharges.x_args + kArctanMoves;
constexpr int kZSiteAt =
    kXSiteAt + kArctanPair + kArctanConv + kAngleCharges.z_vectors + kAngleCharges.z_second + kArctanMoves;
// - the draw: the second builder's call after the draw's tests and moves
//   (3 + 4 + 5) and a branch 2, the first's call after it;
constexpr int kDrawAt = kAnglesAt + kAnglesWords;
constexpr int kAltSiteAt = kDrawAt + 3 + 4 + 5 + 2, kDrawSiteAt = kAltSiteAt + 2;
// - the end: the kept registers' reloads 9, the end 2, the ra reload 1, the
//   return 2.
constexpr int kEndAt = kDrawAt + kDrawWords;
constexpr int kEndWords = 2, kRaReload = 1, kReturn = 2;
constexpr u32 word_at(int w) { return kViewCarriedPose + 4u * u32(w); }
// The pose after the entry, as a released record leaves it out.
constexpr int kPoseWords = kEndAt - kPoseAt;
static_assert(kEndAt + kKeepRegs + kEndWords + kRaReload + kReturn == 469, "the steps hold the range's 469 words");

bool pose(u32 rec, u32 sp) {
  const entry_result e = entry_phase(rec, kViewCarriedPose);
  if (e == ENTRY_UNWOUND) return false;
  if (e == ENTRY_RELEASED) {
    gx::skips(kPoseWords);
    return true;
  }
  g::pc(word_at(kPoseAt));
  const u16 df = g::rd16(rec + OBJ_DRAW_FLAGS);
  const u32 mask = object_pool::selection_mask(df);
  const s32 bound = g::rds16(rec + OBJ_BOUND_INDEX);
  u32 sel = 0;
  if (qualifies(player(0), mask, bound)) sel += 1;
  if (qualifies(player(1), mask, bound)) sel += 2;
  g::charge(kChoiceWords);
  u32 f = kViewMatrix, o = kCameraOrigin;
  if (sel != 1 && sel != 2) gx::skips(kViewWords);  // the player's view rotation
  if (sel == 1 || sel == 2) {
    const u32 p = player(sel - 1);
    f = sp + kViewRotation;
    o = p + PR_POS;
    g::charge(kViewShare);
    if (!gx::call4(kAngleMatrix, word_at(kViewSiteAt), u32(g::rds16(p + PR_ANGLES)), u32(g::rds16(p + PR_ANGLES + 2)),
                   u32(g::rds16(p + PR_ANGLES + 4)), f))
      return false;
  }
  g::pc(word_at(kPositionAt));
  const fs k = g::rdf(0x802BFF24u);
  for (u32 j = 0; j < 3; ++j) {
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, f, j, k, o + 4 * j)));
    g::charge(kAxisWords - kPositionAxis);
  }
  g::charge(kMatrixShare);
  if (!gx::call_args(kMatrixProduct, word_at(kMatrixSiteAt), 3, f, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return false;
  g::pc(word_at(kAnglesAt));
  if (!matrix_angles_charged(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES,
                             {.k_vertical_y = 0x802BFF28u,
                              .k_y = 0x802BFF34u,
                              .k_x = 0x802BFF40u,
                              .k_z = 0x802BFF4Cu,
                              .at_vertical_y = word_at(kPoleSiteAt),
                              .at_y = word_at(kYSiteAt),
                              .at_x = word_at(kXSiteAt),
                              .at_z = word_at(kZSiteAt),
                              .lengths = pose_maths::kXRootGuardedLengthsTested},
                             kAngleCharges, kAngleConversions))
    return false;
  return draw_step(rec, word_at(kDrawAt), word_at(kAltSiteAt), word_at(kDrawSiteAt));
}

}  // namespace

// Pose and draw of a record carried by a player's view or the camera view.
GUEST_ROUTINE(8003D4BC, 8003DC0C) {
  gx::frame fr(kFrame, int(kSlotRa));
  g::charge(kOpen);
  keep_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  if (!pose(rec, fr.sp())) return;
  g::pc(word_at(kEndAt));
  restore_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(kEndWords + kRaReload);
  g::ret();
}
