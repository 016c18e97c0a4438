// The per-frame routine of an object that hangs on a parent object or rides
// on a carrier part: common update, placement in the holder's frame (or
// detach when the holder goes), world angles from the world matrix, draw.
#include "guest/hanging_objects/hanging_objects.h"
#include "guest/pose_maths/pose_maths.h"

using g::fs;

namespace hanging_objects {

namespace {

// Step 7: world angles from W, with the path's triples at k.
bool world_angles(u32 rec, u32 k, const u32 site[4]) {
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
                                   .charge = {.entry = 8,
                                              .pole = 0,
                                              .pole_tail = 0,
                                              .y_args = 0,
                                              .upright_test = 8,
                                              .upright_second = 0,
                                              .upright = 0,
                                              .x_args = 0,
                                              .z_vectors = 60,
                                              .z_second = 0,
                                              .z_args = 0,
                                              .z_tail = 0,
                                              .conv = 10,
                                              .conv_high = 0},
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

}  // namespace

steps_end frame_steps(u32 rec, const routine_data& d) {
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(6);
  if (g::rds16(prog::kPause) == 0) {
    const pose_maths::stage_flow u = pose_maths::update_and_removal(
        rec, {.pc = 0, .site = d.update_site, .test_charge = 6, .charge = 8, .release_charge = 4});
    if (u == pose_maths::STAGE_UNWIND) return steps_end::unwound;
    if (u == pose_maths::STAGE_REMOVED) return steps_end::ended;
  }
  if (!pose_maths::local_matrix(rec, d.matrix_site)) return steps_end::unwound;
  // The holder: nothing (the local pose is the world pose), the parent, a
  // carrier part, or gone (detached where it stands).
  u32 p = 0, q = 0;
  const pose_maths::carrier_path path =
      pose_maths::choose_carrier(rec,
                                 {.pcs = {.choice = 0, .parent_test = 0, .part_test = 0, .free = 0, .let_go = 0},
                                  .charge = {.choice = 14, .parent = 0, .part = 0, .free = 50, .let_go = 50},
                                  .matrix = pose_maths::POSE_WITH_MATRIX},
                                 &p, &q);
  if (path == pose_maths::PATH_FREE || path == pose_maths::PATH_LET_GO) return steps_end::place;
  const int c = path == pose_maths::PATH_PART ? 1 : 0;
  const u32 holder = c ? q : p;
  const u32 mtx = holder + (c ? u32(PART_MATRIX) : u32(OBJ_WORLD_MATRIX));
  const u32 pos = holder + (c ? u32(PART_POS) : u32(OBJ_WORLD_POS));
  const u32 k = d.consts + (c ? 52u : 0u);
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = mtx,
                            .base_pos = pos,
                            .scale = k,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = true});
  if (!gx::call3(prog::kMatrixProduct, d.product_site[c], mtx, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return steps_end::unwound;
  if (!world_angles(rec, k + 4, d.atan_site[c])) return steps_end::unwound;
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
  const steps_end e = frame_steps(rec, kData);
  if (e == steps_end::unwound) return;
  if (e == steps_end::place) {
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(3);
    if (model >= kDrawLimit &&
        !gx::call3(prog::kModelPacket, 0x800E5D44u, u32(model), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX))
      return;
  }
  sv.leave();
}
