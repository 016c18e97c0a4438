// The placement that every carrier-placed object's handler runs each frame:
// the common update and removal test, the local matrix, the world position,
// matrix and angles in the frame of the parent or the part that carries it,
// the detach when the carrier goes, and the local values when it has none.
#include "guest/carrier_placed_objects/carrier_placed_objects.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"

using g::fs;

namespace carrier_placed_objects {
namespace {

// World position: the local position as a row vector times the carrier's
// matrix x, scaled by K, plus the carrier's position q; axis by axis.
void transform(u32 rec, u32 x, u32 q, u32 k_at) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = x,
                            .base_pos = q,
                            .scale = k_at,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

// World angles from the world matrix with the path's triples from k, the
// rows and angles in the registers the code leaves them in. False while an
// unwind passes.
bool world_angles(u32 rec, u32 k, const u32 site[4], u32 at, const int row_reg[3]) {
  g::pc(at);
  for (int i = 0; i < 3; ++i) g::r(row_reg[i], rec + OBJ_WORLD_MATRIX + 6u * u32(i));
  g::r(g::S4, rec + OBJ_WORLD_ANGLES);
  g::r(g::S5, rec + OBJ_WORLD_ANGLES + 2);
  g::r(g::S6, rec + OBJ_WORLD_ANGLES + 4);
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
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = {.entry = 12,
                                              .pole = 10,
                                              .pole_tail = 0,
                                              .y_args = 8,
                                              .upright_test = 8,
                                              .upright_second = 0,
                                              .upright = 0,
                                              .x_args = 16,
                                              .z_vectors = 50,
                                              .z_second = 20,
                                              .z_args = 0,
                                              .z_tail = 0,
                                              .conv = 10,
                                              .conv_high = 0},
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

}  // namespace

placed place(u32 rec, bool paused, const handler_data& d) {
  if (!paused) {
    const pose_maths::stage_flow u = pose_maths::update_and_removal(
        rec, {.pc = d.at_update, .site = d.update_site, .test_charge = 6, .charge = 10, .release_charge = 5});
    if (u == pose_maths::STAGE_UNWIND) return placed::unwound;
    if (u == pose_maths::STAGE_REMOVED) return placed::removed;
  }

  g::pc(d.at_local);
  if (!pose_maths::local_matrix(rec, d.matrix_site)) return placed::unwound;

  u32 parent = 0, part = 0;
  const pose_maths::carrier_path path =
      pose_maths::choose_carrier(rec,
                                 {.pcs = {.choice = d.at_choice,
                                          .parent_test = d.at_parent_test,
                                          .part_test = d.at_part_test,
                                          .free = d.at_none,
                                          .let_go = d.at_detach},
                                  .charge = {.choice = 8, .parent = 16, .part = 20, .free = 30, .let_go = 33},
                                  .matrix = pose_maths::POSE_WITH_MATRIX},
                                 &parent, &part);
  if (path == pose_maths::PATH_FREE || path == pose_maths::PATH_LET_GO) return placed::done;
  const int c = path == pose_maths::PATH_PART ? 1 : 0;
  const u32 carrier = c ? part : parent;
  const u32 x = carrier + (c ? u32(PART_MATRIX) : u32(OBJ_WORLD_MATRIX));
  const u32 q = carrier + (c ? u32(PART_POS) : u32(OBJ_WORLD_POS));
  const u32 k = d.consts + (c ? 52u : 0u);
  g::pc(c ? d.at_part : d.at_parent);
  transform(rec, x, q, k);
  g::charge(4);
  if (!gx::call3(prog::kMatrixProduct, d.product_site[c], x, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return placed::unwound;
  if (!world_angles(rec, k + 4, d.atan_site[c], d.at_angles[c], d.row_reg)) return placed::unwound;
  return placed::done;
}

}  // namespace carrier_placed_objects
