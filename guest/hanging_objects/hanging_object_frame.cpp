// The per-frame routine of an object that hangs on a parent object or rides
// on a carrier part: common update, placement in the holder's frame (or
// detach when the holder goes), world angles from the world matrix, draw.
#include "guest/hanging_objects/hanging_objects.h"
#include "guest/pose_maths/pose_maths.h"

using g::fs;

namespace hanging_objects {

namespace {

// The words between the calls, as the call sites of the two routines give
// them (the first nine steps of both lie at the same distances): the entry
// 23 up to the update's call (the frame 10, the state and the pause test 6,
// the update's tests 6 and its argument 1), 18 up to the local matrix's
// call, 121 up to the parent's product (the choice, the parent's test and
// its position, the product's moves), the parent's angles 24, 19, 49 and
// 100 between its arctangent calls, 170 up to the carrier's product (the
// roll's conversion and jump, the carrier's test and its position), the
// carrier's angles 24, 28, 51 and 100, then the roll's conversion and jump
// 12 and the two copies 36 before the routine's own last step. The split of
// each stretch between the steps in it is an estimate; the carrier's
// stretch holds 65 words beyond its position and the roll's conversion,
// charged at the carrier's test.
constexpr pose_maths::update_stage kUpdate{.pc = 0, .site = 0, .test_charge = 6, .charge = 9, .release_charge = 5};
constexpr pose_maths::carrier_choice kChoice{
    .pcs = {.choice = 0, .parent_test = 0, .part_test = 0, .free = 0, .let_go = 0},
    .charge = {.choice = 14, .parent = 14, .part = 65, .free = 17, .let_go = 19, .attached = 0},
    .matrix = pose_maths::POSE_WITH_MATRIX};
constexpr int kAxisCharge = 30, kPositionWords = 3 * kAxisCharge;
constexpr int kProductWords = 3 + 2, kMatrixWords = 4 + 2;  // the calls' moves and jal pairs
constexpr pose_maths::world_angle_charges kParentAngles{.entry = 8,
                                                        .pole = 14,
                                                        .pole_tail = 2,
                                                        .y_args = 5,
                                                        .upright_test = 6,
                                                        .upright_second = 3,
                                                        .upright = 3,
                                                        .x_args = 25,
                                                        .z_vectors = 60,
                                                        .z_second = 20,
                                                        .z_args = 8,
                                                        .z_tail = 2,
                                                        .conv = 10,
                                                        .conv_high = 0};
constexpr pose_maths::world_angle_charges kCarrierAngles{.entry = 8,
                                                         .pole = 14,
                                                         .pole_tail = 2,
                                                         .y_args = 14,
                                                         .upright_test = 6,
                                                         .upright_second = 3,
                                                         .upright = 3,
                                                         .x_args = 27,
                                                         .z_vectors = 60,
                                                         .z_second = 20,
                                                         .z_args = 8,
                                                         .z_tail = 2,
                                                         .conv = 10,
                                                         .conv_high = 0};
constexpr int kParentSiteWords = kPositionWords + kProductWords + pose_maths::world_angle_words(kParentAngles).total;
constexpr int kCarrierSiteWords = kPositionWords + kProductWords + pose_maths::world_angle_words(kCarrierAngles).total;

// Step 7: world angles from W, with the path's triples at k.
bool world_angles(u32 rec, u32 k, const u32 site[4], const pose_maths::world_angle_charges& charge) {
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k,
                                   .y_triple = k + 12,
                                   .x_triple = k + 24,
                                   .z_triple = k + 36,
                                   .pole_site = site[0],
                                   .y_site = site[1],
                                   .x_site = site[2],
                                   .z_site = site[3],
                                   .order = pose_maths::PROJECT_ROW_BY_ROW,
                                   .lengths = pose_maths::kRootsPlainLengthsUntested,
                                   .charge = charge,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

}  // namespace

steps_end frame_steps(u32 rec, const routine_data& d) {
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(6);
  if (g::rds16(prog::kPause) == 0) {
    pose_maths::update_stage u = kUpdate;
    u.site = d.update_site;
    const pose_maths::stage_flow f = pose_maths::update_and_removal(rec, u);
    if (f == pose_maths::STAGE_UNWIND) return steps_end::unwound;
    if (f == pose_maths::STAGE_REMOVED) {
      // Ending: the matrix, the placement and the angles left out.
      gx::skips(kMatrixWords + pose_maths::carrier_choice_words(kChoice) + kParentSiteWords + kCarrierSiteWords);
      return steps_end::ended;
    }
  } else {
    gx::skips(pose_maths::update_stage_words(kUpdate));  // paused: the update and the removal test
  }
  if (!pose_maths::local_matrix(rec, d.matrix_site)) return steps_end::unwound;
  // The holder: nothing (the local pose is the world pose), the parent, a
  // carrier part, or gone (detached where it stands).
  u32 p = 0, q = 0;
  const pose_maths::carrier_path path = pose_maths::choose_carrier(rec, kChoice, &p, &q);
  if (path == pose_maths::PATH_FREE || path == pose_maths::PATH_LET_GO) {
    gx::skips(kParentSiteWords + kCarrierSiteWords);  // not carried: both sites
    return steps_end::place;
  }
  const int c = path == pose_maths::PATH_PART ? 1 : 0;
  gx::skips(c ? kParentSiteWords : kCarrierSiteWords);  // the other site
  const u32 holder = c ? q : p;
  const u32 mtx = holder + (c ? u32(PART_MATRIX) : u32(OBJ_WORLD_MATRIX));
  const u32 pos = holder + (c ? u32(PART_POS) : u32(OBJ_WORLD_POS));
  const u32 k = d.consts + (c ? 52u : 0u);
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = mtx,
                            .base_pos = pos,
                            .scale = k,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = kAxisCharge,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
  if (!gx::call3(prog::kMatrixProduct, d.product_site[c], mtx, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return steps_end::unwound;
  if (!world_angles(rec, k + 4, d.atan_site[c], c ? kCarrierAngles : kParentAngles)) return steps_end::unwound;
  return steps_end::place;
}

}  // namespace hanging_objects

using namespace hanging_objects;

namespace {
constexpr routine_data kData{
    0x802C1B00u,
    0x800E510Cu,
    0x800E515Cu,
    {0x800E5348u, 0x800E5918u},
    {{0x800E53B0u, 0x800E5404u, 0x800E54D0u, 0x800E5668u}, {0x800E5980u, 0x800E59F8u, 0x800E5ACCu, 0x800E5C64u}}};
}  // namespace

// a0 = the object record.
GUEST_ROUTINE(800E50B0, 800E5D7C) {
  saved sv(56, 16);
  const u32 rec = g::r(g::A0);
  // The draw's test 3, its call's moves and jal pair 5.
  constexpr int kDrawTestWords = 3, kDrawWords = 3 + 2;
  const steps_end e = frame_steps(rec, kData);
  if (e == steps_end::unwound) return;
  if (e == steps_end::place) {
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(kDrawTestWords);
    if (model < kDrawLimit) {
      gx::skips(kDrawWords);  // not drawn
    } else if (!gx::call3(prog::kModelPacket, 0x800E5D44u, u32(model), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX)) {
      return;
    }
  } else {
    gx::skips(kDrawTestWords + kDrawWords);  // ending: the draw
  }
  sv.leave();
}
