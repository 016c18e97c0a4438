// The per-frame routine of an attached object: its animation state, its
// world pose in the frame of its parent (or of a part record of the parent),
// the world angles read back from the world matrix, letting go of a finished
// parent, and the draw of its model.
#include "guest/hinged_paths/hinged_paths.h"
#include "guest/pose_maths/pose_maths.h"

namespace hinged_paths {

namespace {

constexpr u32 kParentLits = 0x802C0A80u;  // K, then triples: level y, y, x, z
constexpr u32 kPartLits = 0x802C0AB4u;

struct saved {
  int reg;
  u32 slot;
};
constexpr saved kSaved[] = {{g::S0, 16}, {g::S1, 20}, {g::S2, 24}, {g::S3, 28}, {g::S4, 32}, {g::S5, 36}, {g::S6, 40}};

constexpr pose_maths::world_angle_charges kAngleCharges{.entry = 8,
                                                        .pole = 0,
                                                        .pole_tail = 0,
                                                        .y_args = 0,
                                                        .upright_test = 8,
                                                        .upright_second = 0,
                                                        .upright = 0,
                                                        .x_args = 12,
                                                        .z_vectors = 50,
                                                        .z_second = 12,
                                                        .z_args = 0,
                                                        .z_tail = 0,
                                                        .conv = 10,
                                                        .conv_high = 0};

// World angles from the world matrix, its step from `entry`; false while an
// unwind passes. The arctangent calls stand where the step's words lay them:
// the entry, the pole's way, y's, the upright test, x's, z's.
bool world_angles(u32 s, u32 lits, u32 entry) {
  constexpr pose_maths::world_angle_charges c = kAngleCharges;
  constexpr pose_maths::world_angle_word_counts w = pose_maths::world_angle_words(c);
  const u32 pole_site = entry + 4u * u32(c.entry + c.pole + 2);
  const u32 y_way = entry + 4u * u32(c.entry + w.pole);
  const u32 x_way = y_way + 4u * u32(c.y_args + w.angle + c.upright_test + w.upright);
  const u32 z_way = x_way + 4u * u32(w.x);
  g::pc(entry);
  return pose_maths::world_angles({.matrix = s + OBJ_WORLD_MATRIX,
                                   .angles = s + OBJ_WORLD_ANGLES,
                                   .pole_triple = lits + 4,
                                   .y_triple = lits + 16,
                                   .x_triple = lits + 28,
                                   .z_triple = lits + 40,
                                   .pole_site = pole_site,
                                   .y_site = y_way + 4u * u32(c.y_args + 2),
                                   .x_site = x_way + 4u * u32(c.x_args + 2),
                                   .z_site = z_way + 4u * u32(c.z_vectors + c.z_second + c.z_args + 2),
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = kAngleCharges,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

// The split of the 807 words between the steps is an estimate: the steps
// named below, each frame's position, product and angles among them, and
// the return's pair; each holds its share of the words they leave in
// proportion to its own, charged beside it. The steps stand where these
// words lay them, from the entry on.
constexpr gx::step kObjectSteps[] = {
    {.name = "gates", .words = 12},
    {.name = "release", .words = 5},
    {.name = "skip", .words = 3},
    {.name = "key_test", .words = 4},
    {.name = "update", .words = 1 + 2},  // the update's move and jal pair
    {.name = "state", .words = 6},
    {.name = "start_test", .words = 4},
    {.name = "start", .words = 10},
    {.name = "running", .words = 10},
    // The pose: its copies leave the matrix.
    {.name = "choice", .words = 6},
    {.name = "alone", .words = 14},
    {.name = "part_test", .words = 4},
    {.name = "let_go", .words = 6},
    {.name = "let_go_copy", .words = 14},
    {.name = "parent_position", .words = kFramePositionWords},
    {.name = "parent_product", .words = 3 + 2},
    {.name = "parent_angles", .words = pose_maths::world_angle_words(kAngleCharges).total},
    {.name = "part_position", .again = "parent_position"},
    {.name = "part_product", .again = "parent_product"},
    {.name = "part_angles", .again = "parent_angles"},
    {.name = "draw_test", .words = 4},
    {.name = "draw", .words = 3 + 2},  // the draw's moves and jal pair
    {.name = "back", .words = 13},
    {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kObject = gx::lay_out({.first = 0x8006C90Cu, .last = 0x8006D5A4u}, kObjectSteps);
constexpr gx::laid<kObject> lay;

constexpr carrier_pose kPose = {
    .matrix = false, .parent_lits = kParentLits, .part_lits = kPartLits, .angles = world_angles};

}  // namespace

}  // namespace hinged_paths

using namespace hinged_paths;

// a0 = the object's record.
GUEST_ROUTINE(8006C90C, 8006D5A4) {
  gx::frame fr(56, 44);
  for (const auto& k : kSaved) fr.keep(k.reg, k.slot);
  g::wr32(fr.sp() + 48, g::f(20).bits);
  g::wr32(fr.sp() + 52, g::f(22).bits);
  const u32 s = g::r(g::A0);
  g::r(g::S0, s);
  auto leave = [&] {
    g::pc(lay.at("back"));
    for (const auto& k : kSaved) fr.restore(k.reg, k.slot);
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 48)));
    g::f(22, fs::of_bits(g::rd32(fr.sp() + 52)));
    lay.run("back");
    fr.pop();
    g::ret();
  };

  // Gates.
  g::pc(lay.at("gates"));
  g::wr32(s + OBJ_STATE_FLAGS, g::rd32(s + OBJ_STATE_FLAGS) | OBJF_LINK_WORD);
  lay.run("gates");
  if (g::rds16(prog::kPause) != 0) {
    lay.skip("release", "draw");  // paused: everything after the test
    return leave();
  }
  if (g::rd32(s + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
    lay.run("release");
    lay.skip("skip", "draw");  // finished: the skip flag, the update, the pose and the draw
    return leave();
  }
  lay.skip("release");  // the release mark
  if (g::rds16(s + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(s + OBJ_SKIP_UPDATE, 0);
    lay.run("skip");
    lay.skip("key_test", "draw");  // skipped: the update, the pose and the draw
    return leave();
  }
  lay.skip("skip");  // the skip flag's clear
  lay.run("key_test");
  if (g::rd32(s + REC_DESCRIPTOR) != 0) {
    lay.lead("update");
    if (!gx::call1(kObjectUpdate, lay.site("update", 1), s + OBJ_STATE_FLAGS)) return;
  } else {
    lay.skip("update");  // the update's call
  }
  // Animation state.
  g::pc(lay.at("state"));
  const u32 f = g::rd32(s + OBJ_STATE_FLAGS);
  g::wr32(s + OBJ_STATE_FLAGS, f & ~OBJF_ONE_FRAME);
  lay.run("state");
  if (f & OBJF_START_ACTION) {
    lay.run("start_test");
    if (((g::rd32(s + HINGED_TABLE) + 1u) & 0xFFFFFFFEu) == 0) {
      lay.skip("start", "draw");  // held back: the rest of the run
      return leave();
    }
    g::wr32(s + OBJ_STATE_FLAGS, f & 0xFFFEFFFDu);
    g::wr16(s + OBJ_FRAME_STATE, 1);
    if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0) g::wr16(s + OBJ_TRACK_FRAME, 0);
    lay.run("start");
    lay.skip("running");  // the running side
  } else if (g::rds16(s + OBJ_FRAME_STATE) != 0) {
    g::wr16(s + OBJ_FRAME_STATE, 2);
    if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0)
      g::wr16(s + OBJ_TRACK_FRAME, u16(g::rd16(s + OBJ_TRACK_FRAME) + 1));
    lay.run("running");
    lay.skip("start_test", "start");  // the start side
  } else {
    lay.skip("start_test", "running");  // no state: both sides
  }

  // Pose.
  if (!pose_in_carrier(kPose, lay, s)) return;

  // Draw.
  g::pc(lay.at("draw_test"));
  const s32 model = g::rds16(s + OBJ_MODEL);
  lay.run("draw_test");
  if (model >= 128) {
    lay.lead("draw");
    if (!gx::call3(kModelPacket, lay.site("draw", 3), u32(model), s + OBJ_WORLD_POS, s + OBJ_WORLD_MATRIX)) return;
  } else {
    lay.skip("draw");  // not drawn: the draw's call
  }
  leave();
}
