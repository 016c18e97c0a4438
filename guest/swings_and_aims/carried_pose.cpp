// The placement that the swinging and the aiming carried object share: each
// frame the object's update and removal test, its local rotation, and its
// world position, rotation and angles taken from the record that carries it
// (a parent, or a part record of kind 2), or its own values when it hangs on
// nothing; it detaches and keeps its last world transform when the carrier goes.
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/pose_maths/pose_maths.h"

namespace swings_and_aims {

namespace {

// The world position: the local position as a row vector times the carrier's
// matrix X (scaled by the float at k), plus the carrier's position words Q.
void place(u32 rec, u32 X, u32 Q, u32 k) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = X,
                            .base_pos = Q,
                            .scale = k,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
}

// The world angles from the world matrix M: x from M21, y from M20 and M22,
// z from rows 0 and 2. `k` is the first of the four triples (y of the
// upright case, y, x, z); false while an unwind passes.
bool world_angles(u32 rec, u32 k, const u32 (&site)[4], bool second) {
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
                                   .charge = carrier_placed_objects::angle_charges(second, true),
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

}  // namespace

u16 angle_of(fs f0, u32 k) {
  return u16(pose_maths::angle_word(f0, k, {.charge = 9, .split_charge = 0, .plain_charge = 0}));
}

void keep(const gx::frame& fr, const saves& s) {
  for (int i = 0; i < s.count; ++i) fr.keep(g::S0 + i, s.s0_slot + 4u * u32(i));
  g::wr32(fr.sp() + s.f20_slot, g::f(20).bits);
  g::wr32(fr.sp() + s.f22_slot, g::f(22).bits);
  g::charge(s.count + 2);
}
void restore(const gx::frame& fr, const saves& s) {
  for (int i = 0; i < s.count; ++i) fr.restore(g::S0 + i, s.s0_slot + 4u * u32(i));
  g::f(20, g::rdf(fr.sp() + s.f20_slot));
  g::f(22, g::rdf(fr.sp() + s.f22_slot));
  g::charge(s.count + 4);
}

carried_flow place_carried(const carried_layout& L, u32 rec, u32& parent_flags) {
  namespace cpo = carrier_placed_objects;
  const cpo::stage_words& w = L.words;
  parent_flags = 0;
  g::r(g::S1, rec);
  g::pc(L.pause_read);
  g::charge(5);
  if (g::rds16(kPause) == 0) {
    // The frame's update unless held, then the removal test.
    const pose_maths::stage_flow u = cpo::update_stage(rec, 0, L.update_call, w);
    if (u == pose_maths::STAGE_UNWIND) return CARRIED_UNWIND;
    if (u == pose_maths::STAGE_REMOVED) return CARRIED_REMOVED;
    // The swing motion, the record moved in the jal's delay slot.
    if (L.swing_call && !gx::call1_in_slot(kSwingMotionStep, L.swing_call, rec)) return CARRIED_UNWIND;
  } else {
    gx::skips(cpo::kUpdateWords + w.swing);  // paused: the update, the removal test and the swing left out
  }
  if (!cpo::local_matrix(rec, L.matrix_call)) return CARRIED_UNWIND;

  // No carrier: the local transform is the world transform; a carrier that
  // is gone: the object keeps its last world transform.
  u32 P = 0, C = 0;
  const pose_maths::carrier_path how = cpo::carrier_stage(rec, w, {0, 0, 0, 0, 0}, &P, &C);
  if (how == pose_maths::PATH_FREE || how == pose_maths::PATH_LET_GO) return CARRIED_PLACED;
  if (how == pose_maths::PATH_PARENT) {
    g::pc(L.parent_place);
    if (L.parent_flags) {
      parent_flags = g::rd16(P + OBJ_DRAW_FLAGS);
      g::charge(1);
    }
    place(rec, P + OBJ_WORLD_MATRIX, P + OBJ_WORLD_POS, L.consts);
    g::charge(4);
    if (!gx::call3(kMatrixProduct, L.parent_product, P + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX,
                   rec + OBJ_WORLD_MATRIX))
      return CARRIED_UNWIND;
    return world_angles(rec, L.consts + 4, L.parent_atan, false) ? CARRIED_PLACED : CARRIED_UNWIND;
  }
  g::pc(L.link_place);
  if (L.parent_flags) {
    // The parent's record found again from its index.
    parent_flags = g::rd16(P + OBJ_DRAW_FLAGS);
    g::charge(11);
  }
  place(rec, C + PART_MATRIX, C + PART_POS, L.consts + 0x34);
  g::charge(4);
  if (!gx::call3(kMatrixProduct, L.link_product, C + PART_MATRIX, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return CARRIED_UNWIND;
  return world_angles(rec, L.consts + 0x38, L.link_atan, true) ? CARRIED_PLACED : CARRIED_UNWIND;
}

}  // namespace swings_and_aims
