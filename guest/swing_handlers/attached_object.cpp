// An object hanging on another pool record: it follows its parent's (or a
// carrier's) position and rotation with a local offset and rotation, draws
// its model and four sub-models, and stays where it was when its parent ends.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/pose_maths/pose_maths.h"

using namespace swing_handlers;
using g::fr;
using g::fs;

namespace {

constexpr u32 kSubModel = 0x900u;

s32 m(u32 mtx, int r, int c) { return g::rds16(mtx + 6u * u32(r) + 2u * u32(c)); }
fr fm(u32 mtx, int r, int c) { return fs::cvt(m(mtx, r, c)); }

}  // namespace

namespace swing_handlers {

namespace {

constexpr pose_maths::world_angle_charges kAngleCharges{.entry = 6,
                                                        .pole = 1,
                                                        .pole_tail = 0,
                                                        .y_args = 1,
                                                        .upright_test = 8,
                                                        .upright_second = 0,
                                                        .upright = 0,
                                                        .x_args = 5,
                                                        .z_vectors = 40,
                                                        .z_second = 4,
                                                        .z_args = 5,
                                                        .z_tail = 0,
                                                        .conv = 10,
                                                        .conv_high = 0};

}  // namespace

// The copy's 126 words in their order: the entry 6, the pole's y 15 (its
// call 9 words in), y's 15, the upright test 8, x 19, z 63; so that each
// call stands where the words before it put it: y's 15 words after the
// pole's, x's 27 after y's, z's 63 after x's.
bool world_angles(u32 rec, const angle_consts& k, u32 site) {
  // The arctangent calls charge 3 where the shared step charges 2.
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k.y_upright,
                                   .y_triple = k.y_general,
                                   .x_triple = k.x,
                                   .z_triple = k.z,
                                   .pole_site = site,
                                   .y_site = site + 0x3C,
                                   .x_site = site + 0x3C + 0x6C,
                                   .z_site = site + 0x3C + 0x6C + 0xFC,
                                   .order = pose_maths::PROJECT_U_THEN_W,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = kAngleCharges,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

}  // namespace swing_handlers

namespace {

// The steps' words: the entry's pause test 6, the update stage, the first
// run's store 6, the local matrix's moves and jal pair 6, the carrier's
// choice, a site (its position's pass 30, the product's moves and jal pair
// 5, the angles), the main model's draw 5 and a sub-model's pass 9 (its
// test 4, its draw 5). The split of the 864 words between the steps is an
// estimate: the steps' charges (the frame's sp move, ra store and reload
// with them) and the return's 2 hold 476, and the other 388 are charged at
// the two sites' positions, 194 each. The calls stand where the words
// before them put them: the local matrix's after the update stage's and
// the first run's, each site's angles after its product, the draws after
// the second site's angles, a sub-model's pass 9 words after the one
// before it.
constexpr pose_maths::update_stage kUpdate{
    .pc = 0, .site = 0x800D3470u, .test_charge = 0, .charge = 8, .release_charge = 4};
constexpr pose_maths::carrier_choice kChoice{
    .pcs = {.choice = 0, .parent_test = 0, .part_test = 0, .free = 0, .let_go = 0},
    .charge = {.choice = 6, .parent = 0, .part = 0, .free = 48, .let_go = 48, .attached = 0},
    .matrix = pose_maths::POSE_WITH_MATRIX};
constexpr int kEntryWords = 6, kFirstRunWords = 6, kMatrixWords = 4 + 2;
constexpr int kAxisWords = 30, kSiteExtra = 194, kProductWords = 3 + 2;
constexpr int kSiteWords = kAxisWords + kSiteExtra + kProductWords + pose_maths::world_angle_words(kAngleCharges).total;
constexpr int kDrawWords = 3 + 2, kSubTestWords = 4, kSubPassWords = kSubTestWords + kDrawWords;

}  // namespace

// The attached object's per-frame handler, a0 = its pool record.
GUEST_ROUTINE(800D342C, 800D41A8) {
  gx::frame fr(64, 60, gx::charged);
  const u32 rec = g::r(g::A0);
  g::charge(kEntryWords);
  if (g::rds16(prog::kPause) == 0) {
    // One frame of the object, then the removal test.
    const pose_maths::stage_flow u = pose_maths::update_and_removal(rec, kUpdate);
    if (u == pose_maths::STAGE_UNWIND) return;
    if (u == pose_maths::STAGE_REMOVED) {
      // Finished: the first run's store, the pose and the draws left out.
      gx::skips(kFirstRunWords + kMatrixWords + pose_maths::carrier_choice_words(kChoice) + 2 * kSiteWords +
                kDrawWords + kSubPassWords);
      fr.pop();
      g::ret();
      return;
    }
    if (g::rds16(rec + SWINGER_FIRST_RUN) == 0) {
      g::wr16(rec + SWINGER_FIRST_RUN, 1);
      g::wr32(kGameState, g::rd32(kGameState) & ~kSubModelBits);
      g::charge(kFirstRunWords);
    } else {
      gx::skips(kFirstRunWords);  // not the first run
    }
  } else {
    gx::skips(pose_maths::update_stage_words(kUpdate) + kFirstRunWords);  // paused: the bookkeeping
  }
  // Local matrix from the local angles.
  if (!pose_maths::local_matrix(rec, 0x800D34C0u)) return;
  u32 a = 0, b = 0;
  const pose_maths::carrier_path mode = pose_maths::choose_carrier(rec, kChoice, &a, &b);
  if (mode == pose_maths::PATH_PARENT || mode == pose_maths::PATH_PART) {
    gx::skips(kSiteWords);  // the other site
    const bool parent = mode == pose_maths::PATH_PARENT;
    const u32 t = parent ? a : b;
    const u32 tm = t + (parent ? OBJ_WORLD_MATRIX : 0xBCu);
    const u32 tp = t + (parent ? OBJ_WORLD_POS : 0x80u);
    const u32 scale = parent ? kParentScale : kCarrierScale;
    g::charge(kSiteExtra);
    for (u32 c = 0; c < 3; ++c) {
      const fs s = g::rdf(scale);
      const fs e0 = fm(tm, 0, int(c)) * s, e1 = fm(tm, 1, int(c)) * s, e2 = fm(tm, 2, int(c)) * s;
      const fs lx = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS))), ly = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS + 4))),
               lz = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS + 8)));
      const fs t0 = lx * e0;
      const fs t1 = t0 + ly * e1;
      const fs t2 = t1 + lz * e2;
      const fs w = t2 + fs::cvt(s32(g::rd32(tp + 4u * c)));
      g::wr32(rec + OBJ_WORLD_POS + 4u * c, u32(fs::trunc(w)));
      gx::counted_pass(c, 3, kAxisWords);
    }
    if (!gx::call3(prog::kMatrixProduct, parent ? 0x800D3700u : 0x800D3C00u, tm, rec + OBJ_LOCAL_MATRIX,
                   rec + OBJ_WORLD_MATRIX))
      return;
    if (!world_angles(rec, parent ? kParentAngles : kCarrierAngles, parent ? 0x800D372Cu : 0x800D3C2Cu)) return;
  } else {
    gx::skips(2 * kSiteWords);  // not carried: both sites
  }
  if (!gx::call3(prog::kModelPacket, 0x800D3E0Cu, u32(s32(g::rds16(rec + OBJ_MODEL))), rec + OBJ_WORLD_POS,
                 rec + OBJ_WORLD_MATRIX))
    return;
  for (u32 n = 0; n < 4; ++n) {
    g::charge(kSubTestWords);
    if (g::rd32(kGameState) & (0x00100000u << n)) {
      gx::skips(kDrawWords);  // hidden: its draw
    } else if (!gx::call3(prog::kModelPacket, 0x800D3E30u + 0x24u * n, kSubModel + n, rec + OBJ_WORLD_POS,
                          rec + OBJ_WORLD_MATRIX)) {
      return;
    }
    gx::pass_end(n + 1 < 4, 0, kSubPassWords);
  }
  fr.pop();
  g::ret();
}
