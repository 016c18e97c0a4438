// The pose of an object that hangs on a parent record or on a kind-2 node
// record: its rotation composed with the frame's, its position moved into
// the frame, its world angles read back, the frame let go once the parent
// has ended, and last the object's own sound at its world position.
#include "guest/attached_placement/attached_placement.h"

using namespace attached_placement;

// a0 = the record.
GUEST_ROUTINE(80102770, 80103424) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  g::r(g::S0, rec);
  g::charge(7);

  // The object update and the end test, left out while paused.
  g::pc(0x8010279Cu);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(6);
    if (update && !gx::call1(prog::kObjectUpdate, 0x801027C0u, rec + OBJ_STATE_FLAGS)) return;
    g::pc(0x801027C8u);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(6);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::pc(0x801027E8u);
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      g::charge(4);
      fr.restore(g::S0, 16);
      fr.restore(g::S1, 20);
      g::charge(4);
      fr.pop();
      g::ret();
      return;
    }
  }

  // The local matrix, then the frame.
  if (!gx::call4(prog::kAngleMatrix, 0x80102804u, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return;
  g::pc(0x80102818u);
  const s32 p = pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 n = pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(5);
  bool let_go = false;
  if (p < 0) {
    g::pc(0x80103370u);
    copy_pose(rec, true);
  } else {
    const bool node_path = !(n == p || n < 0);
    g::pc(node_path ? 0x80102D50u : 0x80102850u);
    const u32 parent = object_pool::record(p);
    g::charge(node_path ? 10 : 8);
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      let_go = true;
    } else if (node_path && g::rds16(object_pool::record(n) + REC_KIND) != KIND_PART) {
      g::charge(4);
      let_go = true;
    } else {
      const u32 frame_rec = node_path ? object_pool::record(n) : parent;
      const u32 matrix = frame_rec + (node_path ? PART_MATRIX : OBJ_WORLD_MATRIX);
      g::pc(node_path ? 0x80102E48u : 0x80102878u);
      frame_position(rec, matrix, node_path ? kPoseNodeScale : kPoseParentScale,
                     frame_rec + (node_path ? PART_POS : OBJ_WORLD_POS));
      if (!gx::call3(prog::kMatrixProduct, node_path ? 0x80102FC8u : 0x801029F8u, matrix, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
        return;
      if (!world_angles(rec, node_path ? kPoseNodeAngles : kPoseParentAngles, node_path ? 0x80102FD0u : 0x80102A00u))
        return;
    }
  }
  if (let_go) {
    g::pc(0x80102DC4u);
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    copy_pose(rec, false);
    g::charge(4);
  }

  // The object's own sound at its world position, paused or not.
  g::pc(0x801033E8u);
  if (!gx::call2(kObjectSound, 0x801033F4u, rec + OBJ_STATE_FLAGS, rec + OBJ_WORLD_POS)) return;
  g::pc(0x801033FCu);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(5);
  fr.pop();
  g::ret();
}

// a0 = the record: marked with the pose flag, then posed.
GUEST_ROUTINE(80103428, 8010344C) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  g::pc(0x80103430u);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_HANDLER_MARK);
  g::charge(5);
  if (!g::call(kAttachedPose, 0x8010343Cu)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}
