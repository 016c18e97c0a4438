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

// World angles from the world matrix; false while an unwind passes.
bool world_angles(u32 s, u32 lits, u32 site) {
  g::pc(site - 0x20u);
  return pose_maths::world_angles({.matrix = s + OBJ_WORLD_MATRIX,
                                   .angles = s + OBJ_WORLD_ANGLES,
                                   .pole_triple = lits + 4,
                                   .y_triple = lits + 16,
                                   .x_triple = lits + 28,
                                   .z_triple = lits + 40,
                                   .pole_site = site,
                                   .y_site = site + 0x50u,
                                   .x_site = site + 0x110u,
                                   .z_site = site + 0x2A0u,
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = kAngleCharges,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

// The split of the 807 words between the steps is an estimate: the steps'
// charges hold 607 of them (each site's position, product and angles 241),
// and the other 200 are charged at the two sites' positions, 100 each.
constexpr int kSiteExtra = 100;

// The pose copies leave the matrix; the angle steps' calls from 0x8006CB10
// (parent) and 0x8006D030 (part).
constexpr carrier_pose kPose = {.pc = 0x8006CA10u,
                                .matrix = false,
                                .copy_charge = 14,
                                .parent_lits = kParentLits,
                                .part_lits = kPartLits,
                                .parent_site = 0x8006CB10u,
                                .part_site = 0x8006D030u,
                                .position_back = 0x1A0u,
                                .product_back = 0x30u,
                                .angles = world_angles,
                                .angle_words = pose_maths::world_angle_words(kAngleCharges).total,
                                .site_extra = kSiteExtra};

// The words of the steps after the pause test: the release mark 5, the
// skip flag's clear 3, the key test 4 and the update's move and jal pair 3,
// the animation state's read 6, its start side 4 + 10 and its running
// side 10, the pose, the draw's test 4 and its call's three moves and jal
// pair 5.
constexpr int kReleaseWords = 5, kSkipWords = 3, kKeyTestWords = 4, kUpdateWords = 3;
constexpr int kStateWords = 6, kStartTestWords = 4, kStartWords = 10, kRunningWords = 10;
constexpr int kDrawTestWords = 4, kDrawWords = 5;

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
    g::pc(0x8006D580u);
    for (const auto& k : kSaved) fr.restore(k.reg, k.slot);
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 48)));
    g::f(22, fs::of_bits(g::rd32(fr.sp() + 52)));
    g::charge(13);
    fr.pop();
    g::ret();
  };

  // Gates.
  g::pc(0x8006C930u);
  g::wr32(s + OBJ_STATE_FLAGS, g::rd32(s + OBJ_STATE_FLAGS) | OBJF_LINK_WORD);
  g::charge(12);
  const int pose_words = carrier_pose_words(kPose);
  const int draw_words = kDrawTestWords + kDrawWords;
  const int state_words = kStateWords + kStartTestWords + kStartWords + kRunningWords;
  const int update_words = kKeyTestWords + kUpdateWords + state_words + pose_words + draw_words;
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(kReleaseWords + kSkipWords + update_words);  // paused: everything after the test
    return leave();
  }
  if (g::rd32(s + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::charge(kReleaseWords);
    gx::skips(kSkipWords + update_words);  // finished: the skip flag, the update, the pose and the draw
    return leave();
  }
  gx::skips(kReleaseWords);  // the release mark
  if (g::rds16(s + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(s + OBJ_SKIP_UPDATE, 0);
    g::charge(kSkipWords);
    gx::skips(update_words);  // skipped: the update, the pose and the draw
    return leave();
  }
  gx::skips(kSkipWords);  // the skip flag's clear
  g::charge(kKeyTestWords);
  if (g::rd32(s + REC_DESCRIPTOR) != 0) {
    if (!gx::call1(kObjectUpdate, 0x8006C988u, s + OBJ_STATE_FLAGS)) return;
  } else {
    gx::skips(kUpdateWords);  // the update's call
  }
  // Animation state.
  g::pc(0x8006C990u);
  const u32 f = g::rd32(s + OBJ_STATE_FLAGS);
  g::wr32(s + OBJ_STATE_FLAGS, f & ~OBJF_ONE_FRAME);
  g::charge(kStateWords);
  if (f & OBJF_START_ACTION) {
    g::charge(kStartTestWords);
    if (((g::rd32(s + HINGED_TABLE) + 1u) & 0xFFFFFFFEu) == 0) {
      gx::skips(kStartWords + kRunningWords + pose_words + draw_words);  // held back: the rest of the run
      return leave();
    }
    g::wr32(s + OBJ_STATE_FLAGS, f & 0xFFFEFFFDu);
    g::wr16(s + OBJ_FRAME_STATE, 1);
    if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0) g::wr16(s + OBJ_TRACK_FRAME, 0);
    g::charge(kStartWords);
    gx::skips(kRunningWords);  // the running side
  } else if (g::rds16(s + OBJ_FRAME_STATE) != 0) {
    g::wr16(s + OBJ_FRAME_STATE, 2);
    if ((g::rd32(s + OBJ_STATE_FLAGS) & HINGED_HOLD) == 0)
      g::wr16(s + OBJ_TRACK_FRAME, u16(g::rd16(s + OBJ_TRACK_FRAME) + 1));
    g::charge(kRunningWords);
    gx::skips(kStartTestWords + kStartWords);  // the start side
  } else {
    gx::skips(kStartTestWords + kStartWords + kRunningWords);  // no state: both sides
  }

  // Pose.
  if (!pose_in_carrier(kPose, s)) return;

  // Draw.
  g::pc(0x8006D550u);
  const s32 model = g::rds16(s + OBJ_MODEL);
  g::charge(kDrawTestWords);
  if (model >= 128) {
    if (!gx::call3(kModelPacket, 0x8006D56Cu, u32(model), s + OBJ_WORLD_POS, s + OBJ_WORLD_MATRIX)) return;
  } else {
    gx::skips(kDrawWords);  // not drawn: the draw's call
  }
  leave();
}
