// Steps shared by the pose-and-draw handlers of carried pool records: the
// object update and release at the entry, the position carried by a frame,
// the conversion of a world matrix back to three angles, detaching from a
// carrier, the unattached pose and the draw of the record's model.
#include "guest/attached_poses/attached_poses.h"
#include "guest/pose_maths/pose_maths.h"

namespace attached_poses {

u16 angle_of(fs r, u32 k, const pose_maths::conversion_cost& c) { return u16(pose_maths::angle_word(r, k, c)); }

bool atan_angle(u32 site, fs y, fs x, u32 k, u16* out) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  if (!g::call(kArctan, site)) return false;
  g::pc(site + 8);
  *out = angle_of(g::f(0), k, {.charge = 8, .split_charge = 0, .plain_charge = 0});
  return true;
}

bool matrix_angles_charged(u32 m, u32 out, const angle_steps& s, const pose_maths::world_angle_charges& charge,
                           const pose_maths::world_angle_conversions& conversions) {
  return pose_maths::world_angles_each({.matrix = m,
                                        .angles = out,
                                        .pole_triple = s.k_vertical_y,
                                        .y_triple = s.k_y,
                                        .x_triple = s.k_x,
                                        .z_triple = s.k_z,
                                        .pole_site = s.at_vertical_y,
                                        .y_site = s.at_y,
                                        .x_site = s.at_x,
                                        .z_site = s.at_z,
                                        .order = pose_maths::PROJECT_ROW_BY_ROW,
                                        .lengths = s.lengths,
                                        .charge = charge,
                                        .z_slot = 0,
                                        .pcs = pose_maths::kPcsAsTheyStand},
                                       conversions);
}

bool matrix_angles(u32 m, u32 out, const angle_steps& s) {
  constexpr pose_maths::world_angle_charges kCharges{.entry = 6,
                                                     .pole = 8,
                                                     .pole_tail = 0,
                                                     .y_args = 0,
                                                     .upright_test = 6,
                                                     .upright_second = 0,
                                                     .upright = 0,
                                                     .x_args = 12,
                                                     .z_vectors = 40,
                                                     .z_second = 10,
                                                     .z_args = 0,
                                                     .z_tail = 3,
                                                     .conv = 8,
                                                     .conv_high = 0};
  return matrix_angles_charged(m, out, s, kCharges, pose_maths::uniform_conversions(kCharges));
}

s32 carried(u32 pos, u32 mat, u32 j, fs k, u32 origin) {
  g::charge(kPositionAxis);
  return pose_maths::offset_axis(pos, mat, j, k, origin);
}

entry_result entry_phase(u32 rec, u32 start) {
  g::pc(start + 0x2C);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    g::pc(start + 0x38);
    // The update's tests: skip_update's 3, then the key's 3, which a set
    // skip_update branches past (an estimate of the tests' words).
    g::charge(3);
    const bool skip = g::rds16(rec + OBJ_SKIP_UPDATE) != 0;
    if (skip)
      gx::skips(3);  // the key's test
    else
      g::charge(3);
    if (!skip && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      g::r(g::A0, rec + OBJ_STATE_FLAGS);
      if (!g::call(kObjectUpdate, start + 0x50)) return ENTRY_UNWOUND;
    } else {
      gx::skips(2);  // the update's call
    }
    g::pc(start + 0x58);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(6);
    g::pc(start + 0x70);
    g::charge(5);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(kReleaseWords);
      gx::skips(kLocalMatrixWords);  // the local matrix's loads and call
      return ENTRY_RELEASED;
    }
    gx::skips(kReleaseWords);  // the release
  } else {
    gx::skips(6 + 2 + 6 + 5 + kReleaseWords);  // the update, the flags' clear, the removal test and the release
  }
  // The three angles' loads, the matrix's address in the call's delay slot.
  g::pc(start + 0x94);
  if (!gx::call_args(kAngleMatrix, start + 0xA0, kLocalMatrixWords - 2, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)),
                     u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)), u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)),
                     rec + OBJ_LOCAL_MATRIX))
    return ENTRY_UNWOUND;
  return ENTRY_POSE;
}

// 8 words (the entry's start + 0xA8 .. + 0xC4): parent_index's read and test 3, then
// parent_part's read and its test against parent_index 3 (a plain branch,
// its delay slot empty) and its sign test 2, which the path of parent_part
// = parent_index leaves out.
object_pool::carrier_kind choose_path(u32 rec) {
  const object_pool::carrier_kind k = object_pool::carrier_of(rec, 3, 3);
  if (k == object_pool::CARRIED_BY_NONE) {
    gx::skips(3 + 2);  // parent_part's tests
  } else if (k == object_pool::CARRIED_BY_PARENT &&
             g::rds16(rec + OBJ_PARENT_PART) == g::rds16(rec + OBJ_PARENT_INDEX)) {
    gx::skips(2);  // the sign test
  } else {
    g::charge(2);
  }
  return k;
}

void detach(u32 rec) {
  g::r(g::V0, 0xFFFFFFFFu);
  pose_maths::detach_pose(rec, pose_maths::POSE_WITH_MATRIX);
  g::charge(33);
}

void unattached_pose(u32 rec) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(30);
}

bool draw_step(u32 rec, u32 at, u32 alt_site, u32 site) {
  g::pc(at);
  const s32 model = g::rds16(rec + OBJ_MODEL);
  g::charge(3);
  if (model < 128) {
    gx::skips(kDrawWords - 3);  // the no-draw test and the draw
    return true;
  }
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_NO_DRAW) {
    gx::skips(kDrawWords - 7);  // the draw
    return true;
  }
  const bool alt = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
  g::charge(5);
  g::r(g::A0, u32(model));
  g::r(g::A1, rec + OBJ_WORLD_POS);
  g::r(g::A2, rec + OBJ_WORLD_MATRIX);
  if (alt) {
    // The other builder's call, then the jump over the plain builder's call
    // that follows it.
    if (!g::call(kModelPacketAlt, alt_site)) return false;
    g::charge(2);
    gx::skips(2);  // that call
    return true;
  }
  gx::skips(2 + 2);  // the other builder's call and the jump after it
  return g::call(kModelPacket, site);
}

void keep_regs(u32 sp, u32 s_slot, int n, u32 f20_slot, u32 f22_slot) {
  for (int i = 0; i < n; ++i) gx::keep_at(sp, g::S0 + i, s_slot + 4u * u32(i));
  g::wrf(sp + f20_slot, g::f(20));
  g::wrf(sp + f22_slot, g::f(22));
  g::charge(n + 2);
}

void restore_regs(u32 sp, u32 s_slot, int n, u32 f20_slot, u32 f22_slot) {
  for (int i = 0; i < n; ++i) gx::restore_at(sp, g::S0 + i, s_slot + 4u * u32(i));
  g::f(20, g::rdf(sp + f20_slot));
  g::f(22, g::rdf(sp + f22_slot));
  g::charge(n + 2);
}

}  // namespace attached_poses
