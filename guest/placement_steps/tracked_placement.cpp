// The per-frame placement of a tracked object: its update, its own rotation,
// its world position after the parent object or part it follows (its world
// matrix stays its own), the detach from a parent that is gone, and the
// heading and axis of the parent handed to the tracking and the sway.
#include <initializer_list>

#include "guest/marked_parts/marked_parts.h"
#include "guest/multipart_models/multipart_models.h"
#include "guest/placement_steps/placement_steps.h"
#include "guest/pose_maths/pose_maths.h"

using namespace placement_steps;
using marked_parts::angle_consts;

namespace {

constexpr angle_consts kAnglesAfterObject = {0x802C1F88u, 0x802C1F94u, 0x802C1FA0u, 0x802C1FACu};
constexpr angle_consts kAnglesAfterPart = {0x802C1FC8u, 0x802C1FD4u, 0x802C1FE0u, 0x802C1FECu};
// Frame of 64 bytes: s0-s7 at +16..+44, ra at +48, f20 at +52, f22 at +56.
constexpr int kSaved[] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6, g::S7};

}  // namespace

// a0 = the record.
GUEST_ROUTINE(800FED2C, 800FFBC4) {
  // Only the range is given: the split of its 935 words between the steps
  // is an estimate, said at each step. The steps' charges and the return's
  // 2 hold 622, and the other 313 are the two ways' words that no step
  // names (below). What an early return leaves out is the range less the
  // words of the steps before it and of the return.
  constexpr int kRange = gx::words(0x800FED2Cu, 0x800FFBC4u);
  constexpr int kPrologue = 14, kReturn = 12 + 2;  // the saves; the restores, the jr ra and its delay slot
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 48);
  for (u32 i = 0; i < 8; ++i) fr.keep(kSaved[i], 16 + 4 * i);
  g::wrf(fr.sp() + 52, g::f(20));
  g::wrf(fr.sp() + 56, g::f(22));
  g::r(g::S0, rec);
  g::charge(kPrologue);
  auto leave = [&]() {
    for (u32 i = 0; i < 8; ++i) fr.restore(kSaved[i], 16 + 4 * i);
    g::f(20, g::rdf(fr.sp() + 52));
    g::f(22, g::rdf(fr.sp() + 56));
    g::charge(kReturn - 2);
    fr.pop();
    g::ret();
  };

  // The bookkeeping: the update's tests 8, its move and jal pair 3, the
  // flags' clear and the removal test 7, the release mark 4.
  constexpr int kUpdateTestWords = 8, kUpdateWords = 1 + 2, kClearWords = 7, kReleaseWords = 4;
  constexpr int kBookkeeping = kUpdateTestWords + kUpdateWords + kClearWords + kReleaseWords;
  if (g::rds16(prog::kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(kUpdateTestWords);
    if (update) {
      if (!gx::call1(prog::kObjectUpdate, 0x800FED8Cu, rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateWords);  // the update's call
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(kClearWords);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + 8, u16(g::rd16(rec + 8) | 0x8000u));
      g::charge(kReleaseWords);
      gx::skips(kRange - kPrologue - kBookkeeping - kReturn);  // removed: the pose and the hand-over
      return leave();
    }
    gx::skips(kReleaseWords);  // the release mark
  } else {
    gx::skips(kBookkeeping);  // paused
  }

  // The blend's call (its move and jal pair) and the matrix's (four moves
  // and the pair).
  if (!gx::call1(kAngleBlend, 0x800FEDC8u, rec)) return;
  if (!gx::call4(prog::kAngleMatrix, 0x800FEDE4u, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return;
  // The choice of the way: 8 words. A way: its test (5 after an object, 8
  // after a part), its position, the matrix's copy 18, the angles, the
  // heading (its two moves and jal pair, its conversion 8, the axis 4), and
  // the way's words that no step names, 157 after an object, charged with
  // its axis at the way's end, and 156 after a part, charged with its test
  // at the way's start. The detach: its stores 3 and its copy.
  constexpr int kChoiceWords = 8, kObjectTestWords = 5, kPartTestWords = 8, kObjectExtra = 157, kPartExtra = 156;
  constexpr int kOwnMatrixWords = 18, kConversion = 8, kAxisWords = 4, kHeadingWords = 2 + 2 + kConversion + kAxisWords;
  constexpr int kAfterTestWords =
      marked_parts::kFollowWords + kOwnMatrixWords + marked_parts::kWorldAngleWords + kHeadingWords;
  constexpr int kObjectWords = kObjectTestWords + kObjectExtra + kAfterTestWords;
  constexpr int kPartWords = kPartTestWords + kPartExtra + kAfterTestWords;
  constexpr int kDetachStores = 3, kDetachWords = kDetachStores + marked_parts::kCopyPoseWords;
  u32 heading = g::rd16(rec + OBJ_LOCAL_ANGLES + 2);

  u32 axis = 0;
  // An index outside the pool names no record, like a negative one.
  const s32 obj_index = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 part_index = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(kChoiceWords);
  bool detach = false;
  auto copy_own_matrix = [rec]() {
    for (u32 e = 0; e < 9; ++e) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * e, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * e));
    g::charge(kOwnMatrixWords);
  };
  if (obj_index < 0) {
    marked_parts::copy_pose(rec, OBJ_LOCAL_POS, OBJ_WORLD_POS, OBJ_LOCAL_ANGLES, OBJ_WORLD_ANGLES, OBJ_LOCAL_MATRIX,
                            OBJ_WORLD_MATRIX);
    gx::skips(kObjectWords + kPartWords + kDetachWords);  // standing alone: both ways and the detach
  } else if (part_index == obj_index || part_index < 0) {
    gx::skips(marked_parts::kCopyPoseWords + kPartWords);  // standing alone's copy and the part's way
    const u32 p = object_pool::record(obj_index);
    g::charge(kObjectTestWords);
    if (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      detach = true;
      gx::skips(kObjectWords - kObjectTestWords);  // the object's pose
    } else {
      gx::skips(kDetachWords);  // the detach
      marked_parts::follow_position(rec, p + OBJ_WORLD_MATRIX, p + OBJ_WORLD_POS, kPlacedObjectScale);
      copy_own_matrix();
      if (!marked_parts::world_angles(rec, kAnglesAfterObject, 0x800FEFE0u)) return;
      const fs y = fs::cvt(g::rds16(p + OBJ_WORLD_MATRIX + 12));
      const fs x = fs::cvt(g::rds16(p + OBJ_WORLD_MATRIX + 16));
      if (!pose_maths::arctan(y, x, 0x800FF358u)) return;
      heading = u16(pose_maths::angle_word(g::f(0), kHeadingAfterObject,
                                           {.charge = kConversion, .split_charge = 0, .plain_charge = 0}));
      axis = p + OBJ_WORLD_MATRIX + 6;
      g::charge(kAxisWords + kObjectExtra);  // the axis, and the way's words no step names
    }
  } else {
    gx::skips(marked_parts::kCopyPoseWords + kObjectWords);  // standing alone's copy and the object's way
    const u32 a = object_pool::record(obj_index);
    const u32 b = object_pool::record(part_index);
    g::charge(kPartTestWords);
    if ((g::rd32(a + OBJ_STATE_FLAGS) & OBJF_REMOVE) || g::rds16(b + object_pool::REC_KIND) != 2) {
      detach = true;
      gx::skips(kPartWords - kPartTestWords);  // the part's pose
    } else {
      gx::skips(kDetachWords);  // the detach
      g::charge(kPartExtra);    // the way's words no step names
      marked_parts::follow_position(rec, b + multipart_models::PART_MATRIX, b + multipart_models::PART_POS,
                                    kPlacedPartScale);
      copy_own_matrix();
      if (!marked_parts::world_angles(rec, kAnglesAfterPart, 0x800FF560u)) return;
      const fs y = fs::cvt(g::rds16(b + multipart_models::PART_MATRIX + 12));
      const fs x = fs::cvt(g::rds16(b + multipart_models::PART_MATRIX + 16));
      if (!pose_maths::arctan(y, x, 0x800FF8D8u)) return;
      heading = u16(pose_maths::angle_word(g::f(0), kHeadingAfterPart,
                                           {.charge = kConversion, .split_charge = 0, .plain_charge = 0}));
      axis = b + multipart_models::PART_MATRIX + 6;
      g::charge(kAxisWords);
    }
  }
  if (detach) {
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    marked_parts::copy_pose(rec, OBJ_WORLD_POS, OBJ_LOCAL_POS, OBJ_WORLD_ANGLES, OBJ_LOCAL_ANGLES, OBJ_WORLD_MATRIX,
                            OBJ_LOCAL_MATRIX);
    g::charge(kDetachStores);
  }

  // The hand-over: its tests 6, its calls' moves and jal pairs 5 and 4.
  constexpr int kHandOverTestWords = 6, kHandOverWords = (3 + 2) + (2 + 2);
  g::charge(kHandOverTestWords);
  if ((g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) || g::rds16(prog::kPause) != 0) {
    gx::skips(kHandOverWords);  // no hand-over
    return leave();
  }
  if (!gx::call3(kTrackTarget, 0x800FFB6Cu, rec, u32(s32(s16(u16(heading)))), 0)) return;
  if (!gx::call2(kAxisSway, 0x800FFB7Cu, rec, axis)) return;
  leave();
}

// a0 = the record: armed and placed at once.
GUEST_ROUTINE(800FFBC8, 800FFC14) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's).
  g::charge(2);
  for (u32 o : {14u, 16u, 18u, 20u}) g::wr16(rec + o, 0);
  g::wr32(rec + 128, 0);
  g::wr16(rec + 176, 0xFFFFu);
  for (u32 o : {180u, 184u, 188u}) g::wr32(rec + o, 0);
  g::wr32(rec + object_pool::REC_HANDLER, kTrackedPlacement);  // in the call's delay slot
  g::charge(13);
  if (!g::call(kTrackedPlacement, 0x800FFC04u)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}
