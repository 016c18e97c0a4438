// The world transforms of objects that hang on a parent record or on a
// kind-2 node record: the world position follows the frame, the world
// rotation stays the object's own, the world angles are read back from it,
// and a yaw taken from the frame goes to the aim step. Three copies that
// differ in their constants and aim mode, each with an installer.
#include <initializer_list>

#include "guest/attached_placement/attached_placement.h"

namespace attached_placement {
namespace {

struct transform_kind {
  u32 self;   // the routine's address (sites are laid out from it)
  u32 block;  // its 29 constants
  u32 mode;   // aim mode handed to the aim step
  bool roll;  // the roll response follows the aim step
};

constexpr transform_kind kRolling = {kRollingTransform, kRollingBlock, 2, true};
constexpr transform_kind kTurning = {kTurningTransform, kTurningBlock, 1, false};
constexpr transform_kind kAiming = {kAimingTransform, kAimingBlock, 2, false};

// The world matrix is the record's own rotation, copied as it stands.
void own_matrix_as_world(u32 rec) {
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * e, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * e));
  g::charge(18);
}

// The yaw from two elements of the frame's matrix.
[[nodiscard]] bool frame_yaw(u32 y_at, u32 x_at, u32 triple, u32 site, u32& yaw) {
  const fs y = fs::cvt(g::rds16(y_at));
  const fs x = fs::cvt(g::rds16(x_at));
  g::charge(4);
  if (!arctan(y, x, site)) return false;
  yaw = convert_angle(g::f(0), triple);
  return true;
}

// One frame of a world transform, a0 = the record. The split of the
// range's words between the steps is an estimate: what the steps' own
// charges leave of the range (165 words in each copy) is held by the
// world-angle step, 82 words in its parent copy and 83 in its node copy,
// each of its parts its share.
// The places stand where these words put them, in the order of the code:
// the frame 8, the update 12, the end test 11, the angle blend's call 3, the
// local matrix's 6, the attachment's reads 6, the free pose 30, the parent
// path 387 (its world angles from word 194), the node path 390 (from word
// 583), the let-go 33, the closing tests and calls 12 (14 with the roll)
// and the close 4.
void world_transform(const transform_kind& k) {
  // Words of the steps that a path leaves out.
  constexpr int kUpdateCall = 3;              // a0's move and the jal pair
  constexpr int kRelease = 5;                 // the release mark of an ended record
  constexpr int kAfterPause = 6 + 3 + 6 + 5;  // the update tests, its call, the end test, the release mark
  constexpr int kFree = 30;                   // the free pose copy
  constexpr int kLetGo = 33;                  // the links cleared and the pose copied back
  constexpr int kPlace = 90 + 18;             // the world position and the matrix copy
  constexpr int kYaw = 4 + 2 + 2 + 9;         // the yaw's arguments, call and conversion
  constexpr int kParentTest = 10, kNodeEnd = 6, kNodeKind = 6;
  constexpr int kParentAngles = 170 + 82, kNodeAngles = 170 + 83;
  constexpr int kParentPlace = kPlace + kParentAngles + kYaw;
  constexpr int kNodePlace = kPlace + kNodeAngles + kYaw;
  const int roll_words = k.roll ? 2 : 0;          // the roll's call, its a0 in the delay slot
  const int calls_words = 5 + roll_words;         // the aim step's call and the roll's
  const int closing_words = 4 + 3 + calls_words;  // the flag and pause tests and the calls
  const int attach_words = kFree + kParentTest + kParentPlace + kNodeEnd + kNodeKind + kNodePlace + kLetGo;
  const u32 rec = g::r(g::A0);
  const u32 at = k.self;
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  g::r(g::S0, rec);
  g::charge(8);
  auto leave = [&]() {
    fr.restore(g::S0, 24);
    fr.restore(g::S1, 28);
    g::charge(4);
    fr.pop();
    g::ret();
  };

  // The object update and the end test, left out while paused.
  g::pc(at + 0x20);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(6);
    if (update) {
      if (!gx::call1(prog::kObjectUpdate, at + 0x48, rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateCall);  // no update: its call left out
    }
    g::pc(at + 0x50);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(6);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(kRelease);
      gx::skips(3 + 6 + 6 + attach_words + closing_words);  // ended: everything up to the return left out
      return leave();
    }
    gx::skips(kRelease);  // not ended: the release mark left out
  } else {
    gx::skips(kAfterPause);  // paused: the update and end test left out
  }

  if (!gx::call1(kAngleBlend, at + 0x80, rec)) return;
  g::pc(at + 0x88);
  if (!gx::call4(prog::kAngleMatrix, at + 0x98, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return;
  g::pc(at + 0xA0);
  u32 yaw = g::rd16(rec + OBJ_LOCAL_ANGLES + 2);
  const s32 p = pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 h = pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(6);
  bool let_go = false;
  if (p < 0) {
    gx::skips(attach_words - kFree);  // free: the attached paths and the let-go left out
    copy_pose(rec, true);
  } else if (h == p || h < 0) {
    gx::skips(kFree + kNodeEnd + kNodeKind + kNodePlace);  // the parent path: the free pose and the node path left out
    const u32 parent = object_pool::record(p);
    g::pc(at + 0x130);
    g::charge(kParentTest);
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(kParentPlace);  // the parent ended: its placement left out
      let_go = true;
    } else {
      gx::skips(kLetGo);  // placed: the let-go left out
      frame_position(rec, parent + OBJ_WORLD_MATRIX, k.block + BLK_PARENT_SCALE, parent + OBJ_WORLD_POS);
      own_matrix_as_world(rec);
      if (!world_angles(rec, triples_at(k.block + BLK_PARENT_ANGLES), at + 0x308, kParentAngles)) return;
      g::pc(at + 0x6F8);
      if (!frame_yaw(parent + OBJ_WORLD_MATRIX + 12, parent + OBJ_WORLD_MATRIX + 16, k.block + BLK_YAW, at + 0x710,
                     yaw))
        return;
    }
  } else {
    gx::skips(kFree + kParentTest + kParentPlace);  // the node path: the free pose and the parent path left out
    const u32 parent = object_pool::record(p);
    const u32 node = object_pool::record(h);
    g::pc(at + 0x73C);
    g::charge(kNodeEnd);
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(kNodeKind + kNodePlace);  // the parent ended: the kind test and the placement left out
      let_go = true;
    } else if (g::charge(kNodeKind); g::rds16(node + REC_KIND) != KIND_PART) {
      gx::skips(kNodePlace);  // not a part: the placement left out
      let_go = true;
    } else {
      gx::skips(kLetGo);  // placed: the let-go left out
      frame_position(rec, node + PART_MATRIX, k.block + BLK_NODE_SCALE, node + PART_POS);
      own_matrix_as_world(rec);
      if (!world_angles(rec, triples_at(k.block + BLK_NODE_ANGLES), at + 0x91C, kNodeAngles)) return;
      g::pc(at + 0xD10);
      if (!frame_yaw(node + PART_MATRIX + 12, node + PART_MATRIX + 16, k.block + BLK_YAW, at + 0xD28, yaw)) return;
    }
  }
  if (let_go) {
    g::pc(at + 0xD54);
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    copy_pose(rec, false);
    g::charge(kLetGo - 30);  // beyond the copy's 30
  }

  // The closing hand-over to the aim step (and the roll).
  g::pc(at + 0xDD8);
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) {
    gx::skips(3 + calls_words);  // link-fed: the pause test and the calls left out
    return leave();
  }
  g::charge(3);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(calls_words);  // paused: the calls left out
    return leave();
  }
  if (!gx::call3(kTrackTarget, at + 0xE00, rec, u32(s32(s16(u16(yaw)))), k.mode)) return;
  if (k.roll && !gx::call1_in_slot(kRollResponse, at + 0xE08, rec)) return;
  leave();
}

// The installer: the record's work fields cleared, the transform made its
// routine and run once. Twenty instructions, the call's site placed by the
// words before it (only the range is given).
void install(u32 self, u32 transform) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  for (u32 o : {REC_WORK, REC_WORK + 2, REC_WORK + 4, REC_MODEL_FIRST}) g::wr16(rec + o, 0);
  g::wr32(rec + OBJ_COMMAND_WORK + 12, 0);
  g::wr16(rec + PLACED_REFERENCE_ID, 0xFFFFu);
  for (u32 o : {PLACED_X_RATE, PLACED_Y_RATE, PLACED_Z_RATE}) g::wr32(rec + o, 0);
  g::wr32(rec + REC_HANDLER, transform);
  g::charge(15);
  if (!g::call(transform, self + 0x3C)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

}  // namespace
}  // namespace attached_placement

using namespace attached_placement;

// a0 = the record.
GUEST_ROUTINE(800FFC18, 80100A3C) { world_transform(kRolling); }
GUEST_ROUTINE(80100A40, 80100A8C) { install(kRollingInstaller, kRollingTransform); }
GUEST_ROUTINE(80100A90, 801018AC) { world_transform(kTurning); }
GUEST_ROUTINE(801018B0, 801018FC) { install(kTurningInstaller, kTurningTransform); }
GUEST_ROUTINE(80101900, 8010271C) { world_transform(kAiming); }
GUEST_ROUTINE(80102720, 8010276C) { install(kAimingInstaller, kAimingTransform); }
