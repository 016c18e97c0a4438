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

// The steps of a world transform in the order of its code, with their
// estimates (only the range is given): each holds its share of the 165
// words of each copy's range that no step names, in proportion to its
// words; the calls' jal pairs, the world-angle calls' moves and the yaw's
// arctangent moves hold none (the roll's call has its a0 in the delay
// slot). Laid over the rolling copy's 906 words; the other two lack only
// the roll's call, after every place.
constexpr gx::step kTransformSteps[] = {{.name = "frame", .words = 8},
                                        {.name = "pause", .words = 3},
                                        {.name = "update_tests", .words = 6},
                                        {.name = "update_move", .words = 1},
                                        {.name = "update_call", .fixed = 2},
                                        {.name = "clear", .words = 6},
                                        {.name = "release", .words = 5},
                                        {.name = "blend_move", .words = 1},
                                        {.name = "blend_call", .fixed = 2},
                                        {.name = "matrix_moves", .words = 4},
                                        {.name = "matrix_call", .fixed = 2},
                                        {.name = "reads", .words = 6},
                                        {.name = "free", .words = 30},
                                        {.name = "parent_test", .words = 10},
                                        {.name = "parent_place", .words = 90},
                                        {.name = "parent_copy", .words = 18},
                                        {.name = "parent_angles", .words = 154},
                                        {.name = "parent_angle_calls", .fixed = 4 * (2 + 2)},
                                        {.name = "parent_yaw_args", .words = 4},
                                        {.name = "parent_yaw_call", .fixed = 2 + 2},
                                        {.name = "parent_yaw_conv", .words = 9},
                                        {.name = "node_end", .words = 6},
                                        {.name = "node_kind", .words = 6},
                                        {.name = "node_place", .words = 90},
                                        {.name = "node_copy", .words = 18},
                                        {.name = "node_angles", .words = 154},
                                        {.name = "node_angle_calls", .fixed = 4 * (2 + 2)},
                                        {.name = "node_yaw_args", .words = 4},
                                        {.name = "node_yaw_call", .fixed = 2 + 2},
                                        {.name = "node_yaw_conv", .words = 9},
                                        {.name = "let_go", .words = 3},
                                        {.name = "let_go_copy", .words = 30},
                                        {.name = "flag", .words = 4},
                                        {.name = "closing_pause", .words = 3},
                                        {.name = "aim_moves", .words = 3},
                                        {.name = "aim_call", .fixed = 2},
                                        {.name = "roll_call", .fixed = 2},
                                        {.name = "close", .words = 4},
                                        {.name = "return", .fixed = 2}};
constexpr gx::layout kTransform = gx::lay_out({.first = 0, .last = 4u * (906 - 1)}, kTransformSteps);
constexpr gx::laid<kTransform> lay;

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

// One frame of a world transform, a0 = the record. The split of the
// range's words between the steps is an estimate (kTransformSteps, in the order
// of the code: the frame, the update, the end test, the angle blend's and
// the local matrix's calls, the attachment's reads, the free pose, the
// parent path, the node path, the let-go, the closing tests and calls and
// the close), each step holding its share of the 165 words of each copy's
// range that no step names; the places stand where these words put them.
void world_transform(const transform_kind& k) {
  constexpr int kUpdateCall = lay.steps("update_move", "update_call");  // a0's move and the jal pair
  constexpr int kAfterPause = lay.steps("update_tests", "release");
  constexpr int kParentAngles = lay.steps("parent_angles", "parent_angle_calls");
  constexpr int kNodeAngles = lay.steps("node_angles", "node_angle_calls");
  static constexpr gx::layout kParentAngleCopy = world_angle_copy(kParentAngles);
  static constexpr gx::layout kNodeAngleCopy = world_angle_copy(kNodeAngles);
  constexpr int kParentPlace = lay.steps("parent_place", "parent_yaw_conv");
  constexpr int kNodePlace = lay.steps("node_place", "node_yaw_conv");
  constexpr int kLetGo = lay.steps("let_go", "let_go_copy");
  const int roll_words = k.roll ? 2 : 0;                                    // the roll's call, its a0 in the delay slot
  const int calls_words = lay.steps("aim_moves", "aim_call") + roll_words;  // the aim step's call and the roll's
  const int closing_words = lay.steps("flag", "closing_pause") + calls_words;  // the flag and pause tests and the calls
  const int attach_words = lay.steps("free", "let_go_copy");
  const u32 rec = g::r(g::A0);
  const auto at = [&k](u32 offset) { return k.self + offset; };
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  g::r(g::S0, rec);
  lay.run("frame");
  auto leave = [&]() {
    fr.restore(g::S0, 24);
    fr.restore(g::S1, 28);
    lay.run("close");
    fr.pop();
    g::ret();
  };

  // The object update and the end test, left out while paused.
  g::pc(at(lay.at("pause")));
  lay.run("pause");
  if (g::rds16(prog::kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    lay.run("update_tests");
    if (update) {
      g::charge(lay.with("update_move") - 1);
      if (!gx::call1(prog::kObjectUpdate, at(lay.at("update_call")), rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateCall);  // no update: its call left out
    }
    g::pc(at(lay.at("clear")));
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    lay.run("clear");
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      lay.run("release");
      // ended: everything up to the return left out
      gx::skips(lay.steps("blend_move", "reads") + attach_words + closing_words);
      return leave();
    }
    lay.skip("release");  // not ended: the release mark left out
  } else {
    gx::skips(kAfterPause);  // paused: the update and end test left out
  }

  g::charge(lay.with("blend_move") - 1);
  if (!gx::call1(kAngleBlend, at(lay.at("blend_call")), rec)) return;
  g::pc(at(lay.at("matrix_moves")));
  g::charge(lay.with("matrix_moves") - 4);
  if (!gx::call4(prog::kAngleMatrix, at(lay.at("matrix_call")), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return;
  g::pc(at(lay.at("reads")));
  u32 yaw = g::rd16(rec + OBJ_LOCAL_ANGLES + 2);
  const s32 p = pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 h = pool_index(g::rds16(rec + OBJ_PARENT_PART));
  lay.run("reads");
  bool let_go = false;
  if (p < 0) {
    gx::skips(attach_words - lay.with("free"));  // free: the attached paths and the let-go left out
    copy_pose(rec, true);
    g::charge(lay.share("free"));
  } else if (h == p || h < 0) {
    // the parent path: the free pose and the node path left out
    gx::skips(lay.with("free") + lay.with("node_end") + lay.with("node_kind") + kNodePlace);
    const u32 parent = object_pool::record(p);
    g::pc(at(lay.at("parent_test")));
    lay.run("parent_test");
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(kParentPlace);  // the parent ended: its placement left out
      let_go = true;
    } else {
      gx::skips(kLetGo);  // placed: the let-go left out
      frame_position(rec, parent + OBJ_WORLD_MATRIX, k.block + BLK_PARENT_SCALE, parent + OBJ_WORLD_POS);
      g::charge(lay.share("parent_place"));
      own_matrix_as_world(rec);
      g::charge(lay.share("parent_copy"));
      if (!world_angles(rec, triples_at(k.block + BLK_PARENT_ANGLES), at(lay.at("parent_angles")), kParentAngleCopy))
        return;
      g::pc(at(lay.at("parent_yaw_args")));
      if (!frame_yaw(parent + OBJ_WORLD_MATRIX + 12, parent + OBJ_WORLD_MATRIX + 16, k.block + BLK_YAW,
                     at(lay.site("parent_yaw_call", 2)), yaw, lay.with("parent_yaw_args"), lay.with("parent_yaw_conv")))
        return;
    }
  } else {
    // the node path: the free pose and the parent path left out
    gx::skips(lay.with("free") + lay.with("parent_test") + kParentPlace);
    const u32 parent = object_pool::record(p);
    const u32 node = object_pool::record(h);
    g::pc(at(lay.at("node_end")));
    lay.run("node_end");
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      gx::skips(lay.with("node_kind") + kNodePlace);  // the parent ended: the kind test and the placement left out
      let_go = true;
    } else if (lay.run("node_kind"); g::rds16(node + REC_KIND) != KIND_PART) {
      gx::skips(kNodePlace);  // not a part: the placement left out
      let_go = true;
    } else {
      gx::skips(kLetGo);  // placed: the let-go left out
      frame_position(rec, node + PART_MATRIX, k.block + BLK_NODE_SCALE, node + PART_POS);
      g::charge(lay.share("node_place"));
      own_matrix_as_world(rec);
      g::charge(lay.share("node_copy"));
      if (!world_angles(rec, triples_at(k.block + BLK_NODE_ANGLES), at(lay.at("node_angles")), kNodeAngleCopy)) return;
      g::pc(at(lay.at("node_yaw_args")));
      if (!frame_yaw(node + PART_MATRIX + 12, node + PART_MATRIX + 16, k.block + BLK_YAW,
                     at(lay.site("node_yaw_call", 2)), yaw, lay.with("node_yaw_args"), lay.with("node_yaw_conv")))
        return;
    }
  }
  if (let_go) {
    g::pc(at(lay.at("let_go")));
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    copy_pose(rec, false);
    g::charge(lay.with("let_go") + lay.share("let_go_copy"));  // beyond the copy's 30
  }

  // The closing hand-over to the aim step (and the roll).
  g::pc(at(lay.at("flag")));
  lay.run("flag");
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) {
    gx::skips(lay.with("closing_pause") + calls_words);  // link-fed: the pause test and the calls left out
    return leave();
  }
  lay.run("closing_pause");
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(calls_words);  // paused: the calls left out
    return leave();
  }
  g::charge(lay.with("aim_moves") - 3);
  if (!gx::call3(kTrackTarget, at(lay.at("aim_call")), rec, u32(s32(s16(u16(yaw)))), k.mode)) return;
  if (k.roll && !gx::call1_in_slot(kRollResponse, at(lay.at("roll_call")), rec)) return;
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
