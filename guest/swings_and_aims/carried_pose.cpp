// The placement that the swinging and the aiming carried object share: each
// frame the object's update and removal test, its local rotation, and its
// world position, rotation and angles taken from the record that carries it
// (a parent, or a part record of kind 2), or its own values when it hangs on
// nothing; it detaches and keeps its last world transform when the carrier goes.
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/pose_maths/pose_maths.h"

namespace swings_and_aims {

namespace {

bool removed(s32 index) { return (g::rd32(object_pool::record(index) + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0; }

// The world position: the local position as a row vector times the carrier's
// matrix X (scaled by the float at k), plus the carrier's position words Q.
void place(u32 rec, u32 X, u32 Q, u32 k) {
  pose_maths::place_offset(rec + OBJ_LOCAL_POS, X, Q, k, rec + OBJ_WORLD_POS, 30);
}


// The world angles from the world matrix M: x from M21, y from M20 and M22,
// z from rows 0 and 2. `k` is the first of the four triples (y of the
// upright case, y, x, z); false while an unwind passes.
bool world_angles(u32 rec, u32 k, const u32 (&site)[4]) {
  return pose_maths::world_angles({rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, k, k + 12, k + 24, k + 36, site[0],
                                   site[1], site[2], site[3], pose_maths::PROJECT_ROW_BY_ROW,
                                   {6, 0, 0, 0, 8, 0, 0, 4, 40, 12, 4, 0, 9, 0}});
}

}  // namespace

u16 angle_of(fs f0, u32 k) { return u16(pose_maths::angle_word(f0, k, 9)); }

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
  parent_flags = 0;
  g::r(g::S1, rec);
  g::pc(L.pause_read);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    // The frame's update unless held, then the removal test.
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(kObjectUpdate, L.update_call, rec + REC_BLOCK)) return CARRIED_UNWIND;
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(9);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(3);
      return CARRIED_REMOVED;
    }
    if (L.swing_call && !gx::call1(kSwingMotionStep, L.swing_call, rec)) return CARRIED_UNWIND;
  }
  const u32 la = rec + OBJ_LOCAL_ANGLES;
  g::charge(3);
  if (!gx::call4(kAngleMatrix, L.matrix_call, u32(s32(g::rds16(la))), u32(s32(g::rds16(la + 2))),
                 u32(s32(g::rds16(la + 4))), rec + OBJ_LOCAL_MATRIX))
    return CARRIED_UNWIND;

  const s32 parent = pool_index_at(rec + OBJ_PARENT_INDEX);
  const s32 link = pool_index_at(rec + OBJ_PARENT_PART);
  g::charge(7);
  if (parent < 0) {
    // No carrier: the local transform is the world transform.
    pose_maths::copy_pose(rec, pose_maths::LOCAL_TO_WORLD);
    g::charge(30);
    return CARRIED_PLACED;
  }
  const u32 P = object_pool::record(parent);
  enum { PARENT, LINK, DETACH } how;
  g::charge(8);
  if (link == parent || link < 0) {
    how = removed(parent) ? DETACH : PARENT;
  } else {
    g::charge(10);
    if (removed(parent)) how = DETACH;
    else how = g::rds16(object_pool::record(link) + REC_KIND) == KIND_PART ? LINK : DETACH;
  }
  if (how == DETACH) {
    pose_maths::detach_pose(rec);
    g::charge(32);
    return CARRIED_PLACED;
  }
  if (how == PARENT) {
    g::pc(L.parent_place);
    if (L.parent_flags) {
      parent_flags = g::rd16(P + OBJ_DRAW_FLAGS);
      g::charge(1);
    }
    place(rec, P + OBJ_WORLD_MATRIX, P + OBJ_WORLD_POS, L.consts);
    g::charge(2);
    if (!gx::call3(kMatrixProduct, L.parent_product, P + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX,
                   rec + OBJ_WORLD_MATRIX))
      return CARRIED_UNWIND;
    return world_angles(rec, L.consts + 4, L.parent_atan) ? CARRIED_PLACED : CARRIED_UNWIND;
  }
  const u32 C = object_pool::record(link);
  g::pc(L.link_place);
  if (L.parent_flags) {
    parent_flags = g::rd16(P + OBJ_DRAW_FLAGS);
    g::charge(10);
  }
  place(rec, C + PART_MATRIX, C + PART_POS, L.consts + 0x34);
  g::charge(2);
  if (!gx::call3(kMatrixProduct, L.link_product, C + PART_MATRIX, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return CARRIED_UNWIND;
  return world_angles(rec, L.consts + 0x38, L.link_atan) ? CARRIED_PLACED : CARRIED_UNWIND;
}

}  // namespace swings_and_aims
