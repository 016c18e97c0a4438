// The world transforms of objects that hang on a parent record or on a
// kind-2 node record: the world position follows the frame, the world
// rotation stays the object's own, the world angles are read back from it,
// and a yaw taken from the frame goes to the aim step. Three copies that
// differ in their constants and aim mode, each with an installer.
#include <array>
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

// The words of a world transform's steps that hold a share of the words
// of the range no step names, by their estimates; the calls' jal pairs, the
// world-angle calls' moves and the yaw's arctangent moves hold none.
enum step {
  FRAME,
  PAUSE,
  UPDATE_TESTS,
  UPDATE_MOVE,
  CLEAR,
  RELEASE,
  BLEND_MOVE,
  MATRIX_MOVES,
  READS,
  FREE,
  PARENT_TEST,
  PARENT_PLACE,
  PARENT_COPY,
  PARENT_ANGLES,
  PARENT_YAW_ARGS,
  PARENT_YAW_CONV,
  NODE_END,
  NODE_KIND,
  NODE_PLACE,
  NODE_COPY,
  NODE_ANGLES,
  NODE_YAW_ARGS,
  NODE_YAW_CONV,
  LET_GO,
  LET_GO_COPY,
  FLAG,
  CLOSING_PAUSE,
  AIM_MOVES,
  CLOSE,
  STEPS
};
constexpr std::array<int, STEPS> kEstimates = {8, 3, 6, 1,  6,  5,   1, 4, 6, 30, 10, 90, 18, 154, 4,
                                               9, 6, 6, 90, 18, 154, 4, 9, 3, 30, 4,  3,  3,  4};
constexpr int kAngleCalls = 4 * (2 + 2);  // the world angles' four calls: moves and jal pairs
constexpr int kYawCall = 2 + 2;           // the yaw's arctangent: its moves and jal pair
// What the steps leave of each copy's range (906 words with the roll, 904
// without), the same in the three.
constexpr int kUnnamed = 165;

// The estimates with their shares of `more`, in proportion to their words
// (the largest remainders taking the odd words).
constexpr std::array<int, STEPS> with_shares(const std::array<int, STEPS>& base, int more) {
  int total = 0;
  for (const int w : base) total += w;
  std::array<int, STEPS> out{};
  gx::share_out(base.data(), int(STEPS), more, total, 0, out.data());
  for (size_t i = 0; i < STEPS; ++i) out[i] += base[i];
  return out;
}
constexpr std::array<int, STEPS> W = with_shares(kEstimates, kUnnamed);

// A share charged after a shared step that charges its estimate itself.
constexpr int share(step s) { return W[s] - kEstimates[s]; }

// The world matrix is the record's own rotation, copied as it stands.
void own_matrix_as_world(u32 rec) {
  for (u32 e = 0; e < 9; ++e) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * e, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * e));
  g::charge(18);
}

// The yaw from two elements of the frame's matrix.
[[nodiscard]] bool frame_yaw(u32 y_at, u32 x_at, u32 triple, u32 site, u32& yaw, int args, int conv) {
  const fs y = fs::cvt(g::rds16(y_at));
  const fs x = fs::cvt(g::rds16(x_at));
  g::charge(args);
  if (!arctan(y, x, site)) return false;
  yaw = convert_angle(g::f(0), triple);
  g::charge(conv - 9);
  return true;
}

// The places, in words from the start, where the steps' words put them.
constexpr int kPauseAt = W[FRAME];
constexpr int kUpdateSite = kPauseAt + W[PAUSE] + W[UPDATE_TESTS] + W[UPDATE_MOVE];
constexpr int kClearAt = kUpdateSite + 2;
constexpr int kBlendSite = kClearAt + W[CLEAR] + W[RELEASE] + W[BLEND_MOVE];
constexpr int kMatrixAt = kBlendSite + 2, kMatrixSite = kMatrixAt + W[MATRIX_MOVES];
constexpr int kReadsAt = kMatrixSite + 2;
constexpr int kParentAt = kReadsAt + W[READS] + W[FREE];
constexpr int kParentAnglesAt = kParentAt + W[PARENT_TEST] + W[PARENT_PLACE] + W[PARENT_COPY];
constexpr int kParentYawAt = kParentAnglesAt + W[PARENT_ANGLES] + kAngleCalls;
constexpr int kParentYawSite = kParentYawAt + W[PARENT_YAW_ARGS] + 2;
constexpr int kNodeAt = kParentYawSite + 2 + W[PARENT_YAW_CONV];
constexpr int kNodeAnglesAt = kNodeAt + W[NODE_END] + W[NODE_KIND] + W[NODE_PLACE] + W[NODE_COPY];
constexpr int kNodeYawAt = kNodeAnglesAt + W[NODE_ANGLES] + kAngleCalls;
constexpr int kNodeYawSite = kNodeYawAt + W[NODE_YAW_ARGS] + 2;
constexpr int kLetGoAt = kNodeYawSite + 2 + W[NODE_YAW_CONV];
constexpr int kClosingAt = kLetGoAt + W[LET_GO] + W[LET_GO_COPY];
constexpr int kAimSite = kClosingAt + W[FLAG] + W[CLOSING_PAUSE] + W[AIM_MOVES];
static_assert(kAimSite + 2 + 2 + W[CLOSE] + 2 == 906, "the rolling copy's range");

// One frame of a world transform, a0 = the record. The split of the
// range's words between the steps is an estimate (kEstimates, in the order
// of the code: the frame, the update, the end test, the angle blend's and
// the local matrix's calls, the attachment's reads, the free pose, the
// parent path, the node path, the let-go, the closing tests and calls and
// the close), each step holding its share of the 165 words of each copy's
// range that no step names; the places stand where these words put them.
void world_transform(const transform_kind& k) {
  constexpr int kUpdateCall = W[UPDATE_MOVE] + 2;  // a0's move and the jal pair
  constexpr int kAfterPause = W[UPDATE_TESTS] + kUpdateCall + W[CLEAR] + W[RELEASE];
  constexpr int kParentYaw = W[PARENT_YAW_ARGS] + kYawCall + W[PARENT_YAW_CONV];
  constexpr int kNodeYaw = W[NODE_YAW_ARGS] + kYawCall + W[NODE_YAW_CONV];
  constexpr int kParentAngles = W[PARENT_ANGLES] + kAngleCalls, kNodeAngles = W[NODE_ANGLES] + kAngleCalls;
  static constexpr gx::layout kParentAngleCopy = world_angle_copy(kParentAngles);
  static constexpr gx::layout kNodeAngleCopy = world_angle_copy(kNodeAngles);
  constexpr int kParentPlace = W[PARENT_PLACE] + W[PARENT_COPY] + kParentAngles + kParentYaw;
  constexpr int kNodePlace = W[NODE_PLACE] + W[NODE_COPY] + kNodeAngles + kNodeYaw;
  constexpr int kLetGo = W[LET_GO] + W[LET_GO_COPY];
  const int roll_words = k.roll ? 2 : 0;                               // the roll's call, its a0 in the delay slot
  const int calls_words = W[AIM_MOVES] + 2 + roll_words;               // the aim step's call and the roll's
  const int closing_words = W[FLAG] + W[CLOSING_PAUSE] + calls_words;  // the flag and pause tests and the calls
  const int attach_words = W[FREE] + W[PARENT_TEST] + kParentPlace + W[NODE_END] + W[NODE_KIND] + kNodePlace + kLetGo;
  const u32 rec = g::r(g::A0);
  const auto at = [&k](int words) { return k.self + 4u * u32(words); };
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  g::r(g::S0, rec);
  g::charge(W[FRAME]);
  auto leave = [&]() {
    fr.restore(g::S0, 24);
    fr.restore(g::S1, 28);
    g::charge(W[CLOSE]);
    fr.pop();
    g::ret();
  };

  // The object update and the end test, left out while paused.
  g::pc(at(kPauseAt));
  g::charge(W[PAUSE]);
  if (g::rds16(prog::kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(W[UPDATE_TESTS]);
    if (update) {
      g::charge(W[UPDATE_MOVE] - 1);
      if (!gx::call1(prog::kObjectUpdate, at(kUpdateSite), rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateCall);  // no update: its call left out
    }
    g::pc(at(kClearAt));
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(W[CLEAR]);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(W[RELEASE]);
      // ended: everything up to the return left out
      gx::skips(W[BLEND_MOVE] + 2 + W[MATRIX_MOVES] + 2 + W[READS] + attach_words + closing_words);
      return leave();
    }
    gx::skips(W[RELEASE]);  // not ended: the release mark left out
  } else {
    gx::skips(kAfterPause);  // paused: the update and end test left out
  }

  g::charge(W[BLEND_MOVE] - 1);
  if (!gx::call1(kAngleBlend, at(kBlendSite), rec)) return;
  g::pc(at(kMatrixAt));
  g::charge(W[MATRIX_MOVES] - 4);
  if (!gx::call4(prog::kAngleMatrix, at(kMatrixSite), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return;
  g::pc(at(kReadsAt));
  u32 yaw = g::rd16(rec + OBJ_LOCAL_ANGLES + 2);
  const s32 p = pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 h = pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(W[READS]);
  bool let_go = false;
  if (p < 0) {
    gx::skips(attach_words - W[FREE]);  // free: the attached paths and the let-go left out
    copy_pose(rec, true);
    g::charge(share(FREE));
  } else if (h == p || h < 0) {
    // the parent path: the free pose and the node path left out
    gx::skips(W[FREE] + W[NODE_END] + W[NODE_KIND] + kNodePlace);
    const u32 parent = object_pool::record(p);
    g::pc(at(kParentAt));
    g::charge(W[PARENT_TEST]);
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(kParentPlace);  // the parent ended: its placement left out
      let_go = true;
    } else {
      gx::skips(kLetGo);  // placed: the let-go left out
      frame_position(rec, parent + OBJ_WORLD_MATRIX, k.block + BLK_PARENT_SCALE, parent + OBJ_WORLD_POS);
      g::charge(share(PARENT_PLACE));
      own_matrix_as_world(rec);
      g::charge(share(PARENT_COPY));
      if (!world_angles(rec, triples_at(k.block + BLK_PARENT_ANGLES), at(kParentAnglesAt), kParentAngleCopy)) return;
      g::pc(at(kParentYawAt));
      if (!frame_yaw(parent + OBJ_WORLD_MATRIX + 12, parent + OBJ_WORLD_MATRIX + 16, k.block + BLK_YAW,
                     at(kParentYawSite), yaw, W[PARENT_YAW_ARGS], W[PARENT_YAW_CONV]))
        return;
    }
  } else {
    // the node path: the free pose and the parent path left out
    gx::skips(W[FREE] + W[PARENT_TEST] + kParentPlace);
    const u32 parent = object_pool::record(p);
    const u32 node = object_pool::record(h);
    g::pc(at(kNodeAt));
    g::charge(W[NODE_END]);
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(W[NODE_KIND] + kNodePlace);  // the parent ended: the kind test and the placement left out
      let_go = true;
    } else if (g::charge(W[NODE_KIND]); g::rds16(node + REC_KIND) != KIND_PART) {
      gx::skips(kNodePlace);  // not a part: the placement left out
      let_go = true;
    } else {
      gx::skips(kLetGo);  // placed: the let-go left out
      frame_position(rec, node + PART_MATRIX, k.block + BLK_NODE_SCALE, node + PART_POS);
      g::charge(share(NODE_PLACE));
      own_matrix_as_world(rec);
      g::charge(share(NODE_COPY));
      if (!world_angles(rec, triples_at(k.block + BLK_NODE_ANGLES), at(kNodeAnglesAt), kNodeAngleCopy)) return;
      g::pc(at(kNodeYawAt));
      if (!frame_yaw(node + PART_MATRIX + 12, node + PART_MATRIX + 16, k.block + BLK_YAW, at(kNodeYawSite), yaw,
                     W[NODE_YAW_ARGS], W[NODE_YAW_CONV]))
        return;
    }
  }
  if (let_go) {
    g::pc(at(kLetGoAt));
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    copy_pose(rec, false);
    g::charge(W[LET_GO] + share(LET_GO_COPY));  // beyond the copy's 30
  }

  // The closing hand-over to the aim step (and the roll).
  g::pc(at(kClosingAt));
  g::charge(W[FLAG]);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) {
    gx::skips(W[CLOSING_PAUSE] + calls_words);  // link-fed: the pause test and the calls left out
    return leave();
  }
  g::charge(W[CLOSING_PAUSE]);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(calls_words);  // paused: the calls left out
    return leave();
  }
  g::charge(W[AIM_MOVES] - 3);
  if (!gx::call3(kTrackTarget, at(kAimSite), rec, u32(s32(s16(u16(yaw)))), k.mode)) return;
  if (k.roll && !gx::call1_in_slot(kRollResponse, at(kAimSite + 2), rec)) return;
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
