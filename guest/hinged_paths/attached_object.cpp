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
// named below come to 605 (the return's pair aside; each frame's position,
// product and angles 241), and each holds its share of the other 200 in
// proportion to its own, charged beside it: the gates 4, the release mark
// 2, the skip flag 1, the key test 1, the update 1, the state's read 2, its
// start test 1, its two sides 3 each, the pose's choice 2, each copy 5, the
// part's test 1, the let-go test 2, each frame's position 30, product 2 and
// angles 48, the draw's test 1 and call 2, the registers back 4. The steps
// stand where these words lay them, from the entry on.
constexpr int kGatesWords = 12 + 4, kReleaseWords = 5 + 2, kSkipWords = 3 + 1, kKeyTestWords = 4 + 1;
constexpr int kUpdateShare = 1, kUpdateWords = kUpdateShare + 3;
constexpr int kStateWords = 6 + 2, kStartTestWords = 4 + 1, kStartWords = 10 + 3, kRunningWords = 10 + 3;
constexpr int kDrawTestWords = 4 + 1, kDrawShare = 2, kDrawWords = kDrawShare + 5, kBackWords = 13 + 4;

// The pose copies leave the matrix.
constexpr u32 kEntry = 0x8006C90Cu;
constexpr u32 kUpdateSite =
    kEntry + 4u * u32(kGatesWords + kReleaseWords + kSkipWords + kKeyTestWords + kUpdateShare + 1);
constexpr u32 kStateAt = kUpdateSite + 8;
constexpr u32 kPoseAt = kStateAt + 4u * u32(kStateWords + kStartTestWords + kStartWords + kRunningWords);
constexpr carrier_pose kPose = {
    .pc = kPoseAt,
    .matrix = false,
    .copy_charge = 14 + 5,
    .parent_lits = kParentLits,
    .part_lits = kPartLits,
    .angles = world_angles,
    .angle_words = pose_maths::world_angle_words(kAngleCharges).total,
    .share = {.choice = 2, .part_test = 1, .let_go = 2, .position = 30, .product = 2, .angles = 48}};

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
  const int pose_words = carrier_pose_words(kPose);
  const u32 draw_at = kPoseAt + 4u * u32(pose_words), back_at = draw_at + 4u * u32(kDrawTestWords + kDrawWords);
  auto leave = [&] {
    g::pc(back_at);
    for (const auto& k : kSaved) fr.restore(k.reg, k.slot);
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 48)));
    g::f(22, fs::of_bits(g::rd32(fr.sp() + 52)));
    g::charge(kBackWords);
    fr.pop();
    g::ret();
  };

  // Gates.
  g::pc(kEntry);
  g::wr32(s + OBJ_STATE_FLAGS, g::rd32(s + OBJ_STATE_FLAGS) | OBJF_LINK_WORD);
  g::charge(kGatesWords);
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
    g::charge(kUpdateShare);
    if (!gx::call1(kObjectUpdate, kUpdateSite, s + OBJ_STATE_FLAGS)) return;
  } else {
    gx::skips(kUpdateWords);  // the update's call
  }
  // Animation state.
  g::pc(kStateAt);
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
  g::pc(draw_at);
  const s32 model = g::rds16(s + OBJ_MODEL);
  g::charge(kDrawTestWords);
  if (model >= 128) {
    g::charge(kDrawShare);
    if (!gx::call3(kModelPacket, draw_at + 4u * u32(kDrawTestWords + kDrawShare + 3), u32(model), s + OBJ_WORLD_POS,
                   s + OBJ_WORLD_MATRIX))
      return;
  } else {
    gx::skips(kDrawWords);  // not drawn: the draw's call
  }
  leave();
}
