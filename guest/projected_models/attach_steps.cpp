// Steps that the two handlers of attached models share: the frame entry with
// the object update and the release, the choice of the carrier, the
// placement of the rider through the carrier, the world matrix turned back
// into three angles, and the free and detached poses.
#include "guest/projected_models/projected_models.h"
#include "guest/pose_maths/pose_maths.h"

namespace projected_models {

entry_result attach_entry(u32 rec, const attach_sites& s) {
  g::pc(s.update - 4u * (3 + 6 + 1));
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      g::r(g::A0, rec + OBJ_STATE_FLAGS);
      g::charge(1);
      if (!g::call(kObjectUpdate, s.update)) return ENTRY_UNWOUND;  // the object update
    } else {
      gx::skips(1 + 2);  // the update's move and jal pair
    }
    g::pc(s.update + 8);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(6);
    g::charge(4);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(3);
      gx::skips(kAttachMatrixWords);  // released: the local matrix
      return ENTRY_RELEASED;
    }
    gx::skips(3);  // the release mark
  } else {
    gx::skips(6 + 1 + 2 + 6 + 4 + 3);  // paused: the update, the flags' clear and the removal test
  }
  g::pc(s.local_matrix - 0x10);
  if (!gx::call4(kAngleMatrix, s.local_matrix, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)),
                 u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)), u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)),
                 rec + OBJ_LOCAL_MATRIX))
    return ENTRY_UNWOUND;
  return ENTRY_ON;
}

carrier_kind choose_carrier(u32 rec, u32* carrier) {
  // An index outside the pool counts as none: no carrier, or the parent itself.
  const object_pool::carrier_kind by = object_pool::carrier_of(rec, 3, 10);
  if (by == object_pool::CARRIED_BY_NONE) {
    gx::skips(10 + 4 + 12 + 3);  // no parent: the part index and both ways' tests
    return CARRIER_NONE;
  }
  const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
  if (by == object_pool::CARRIED_BY_PARENT) {
    g::charge(4);
    gx::skips(12 + 3);  // the part's tests
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) return CARRIER_LOST;
    *carrier = parent;
    return CARRIER_PARENT;
  }
  gx::skips(4);  // the parent's test
  const u32 part = record(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(12);
  if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    gx::skips(3);  // the kind's test
    return CARRIER_LOST;
  }
  g::charge(3);
  if (g::rds16(part + REC_KIND) != KIND_PART) return CARRIER_LOST;
  *carrier = part;
  return CARRIER_PART;
}

bool place(u32 rec, u32 mat, u32 pos, u32 scale, u32 at) {
  pose_maths::place_offset({.offset = rec + OBJ_LOCAL_POS,
                            .base = mat,
                            .base_pos = pos,
                            .scale = scale,
                            .out = rec + OBJ_WORLD_POS,
                            .charge = kPlaceAxisWords,
                            .axis_pc = at,
                            .axis_step = 4u * kPlaceAxisWords,
                            .counted_loop = false});
  g::charge(1);  // the product's share
  const u32 product_site = at + 4u * u32(3 * kPlaceAxisWords + kPlaceProductWords - 2);
  return gx::call_args(kMatrixProduct, product_site, 3, mat, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX);
}

bool world_angles(u32 rec, u32 k, u32 at, const pose_maths::world_angle_charges& charge) {
  // The arctangent calls stand where the copy's words lay them from its
  // first word: the entry and the pole's way, then y's, the upright test,
  // x's and z's.
  const pose_maths::world_angle_word_counts w = pose_maths::world_angle_words(charge);
  const u32 y_way = at + 4u * u32(charge.entry + w.pole);
  const u32 x_way = y_way + 4u * u32(charge.y_args + w.angle + charge.upright_test + w.upright);
  const u32 z_way = x_way + 4u * u32(w.x);
  g::pc(at);
  return pose_maths::world_angles({.matrix = rec + OBJ_WORLD_MATRIX,
                                   .angles = rec + OBJ_WORLD_ANGLES,
                                   .pole_triple = k,
                                   .y_triple = k + 12,
                                   .x_triple = k + 24,
                                   .z_triple = k + 36,
                                   .pole_site = at + 4u * u32(charge.entry + charge.pole + 2),
                                   .y_site = y_way + 4u * u32(charge.y_args + 2),
                                   .x_site = x_way + 4u * u32(charge.x_args + 2),
                                   .z_site = z_way + 4u * u32(charge.z_vectors + charge.z_second + charge.z_args + 2),
                                   .order = pose_maths::PROJECT_WITHOUT_ZERO_TERM,
                                   .lengths = pose_maths::kRootsGuardedLengthsTested,
                                   .charge = charge,
                                   .z_slot = 0,
                                   .pcs = pose_maths::kPcsAsTheyStand});
}

void copy_local_to_world(u32 rec) {
  pose_maths::copy_pose(rec, pose_maths::LOCAL_TO_WORLD, pose_maths::POSE_WITH_MATRIX);
  g::charge(30);
}

void detach(u32 rec) {
  pose_maths::detach_pose(rec, pose_maths::POSE_WITH_MATRIX);
  g::charge(33);
}

void keep_saved(u32 sp, int n, u32 s_slot, u32 f20_slot, u32 f22_slot) {
  for (int i = 0; i < n; ++i) gx::keep_at(sp, g::S0 + i, s_slot + 4u * u32(i));
  g::wrf(sp + f20_slot, g::f(20));
  g::wrf(sp + f22_slot, g::f(22));
  g::charge(n + 2);
}

void restore_saved(u32 sp, int n, u32 s_slot, u32 f20_slot, u32 f22_slot) {
  for (int i = 0; i < n; ++i) gx::restore_at(sp, g::S0 + i, s_slot + 4u * u32(i));
  g::f(20, g::rdf(sp + f20_slot));
  g::f(22, g::rdf(sp + f22_slot));
  g::charge(n + 2);
}

}  // namespace projected_models
