// The pose of an object that hangs on a parent record or on a kind-2 node
// record: its rotation composed with the frame's, its position moved into
// the frame, its world angles read back, the frame let go once the parent
// has ended, and last the object's own sound at its world position.
#include "guest/attached_placement/attached_placement.h"

using namespace attached_placement;

// a0 = the record. The words of each step follow the addresses of its code:
// the frame's set-up 0x80102770-0x80102798 (11), the update and end test
// 0x8010279C-0x80102800 (26, the return at once its last 7), the local
// matrix 0x80102804-0x80102814 (5), the frame's choice 0x80102818-0x80102874
// (24) and, on the node path, 0x80102D50-0x80102DC0 (29), the composition
// 0x80102878-0x80102A00 / 0x80102E48-0x80102FD0 (99 each), the world angles
// 0x80102A04-0x80102D4C (211) / 0x80102FD4-0x8010336C (231), the let-go
// 0x80102DC4-0x80102E44 (33), the free pose 0x80103370-0x801033E4 (30) and the
// sound and return 0x801033E8-0x80103424 (16). Inside a step the split
// between its tests and moves is an estimate.
GUEST_ROUTINE(80102770, 80103424) {
  // Words of the steps that a path leaves out.
  constexpr int kUpdateCall = 3;      // a0's move and the jal pair
  constexpr int kAfterPause = 23;     // the update and end test after the pause test
  constexpr int kEndReturn = 7;       // the release mark and the return at once
  constexpr int kAfterEnd = 777;      // everything from the local matrix on
  constexpr int kParentChoice = 4;    // n against p and n's sign
  constexpr int kParentEnd = 15;      // the parent's address and its end bit
  constexpr int kNodeChoice = 29;     // the node path's end bit and kind tests
  constexpr int kNodeKind = 15;       // its kind test
  constexpr int kCompose = 99;        // one path's composition
  constexpr int kParentAngles = 211;  // the parent path's world angles
  constexpr int kNodeAngles = 231;    // the node path's world angles
  static constexpr gx::layout kParentAngleCopy = world_angle_copy(kParentAngles);
  static constexpr gx::layout kNodeAngleCopy = world_angle_copy(kNodeAngles);
  constexpr int kLetGo = 33;
  constexpr int kFree = 30;
  constexpr int kCopy = 30;  // the pose copy itself, charged by copy_pose
  const u32 rec = g::r(g::A0);
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  g::r(g::S0, rec);
  g::charge(11);

  // The object update and the end test, left out while paused.
  g::pc(0x8010279Cu);
  g::charge(3);
  if (g::rds16(prog::kPause) == 0) {
    const bool update = g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0;
    g::charge(5);
    if (update) {
      if (!gx::call1(prog::kObjectUpdate, 0x801027C0u, rec + OBJ_STATE_FLAGS)) return;
    } else {
      gx::skips(kUpdateCall);  // no update: its call left out
    }
    g::pc(0x801027C8u);
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::pc(0x801027E8u);
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
      fr.restore(g::S0, 16);
      fr.restore(g::S1, 20);
      g::charge(kEndReturn - 2);
      gx::skips(kAfterEnd);  // ended: the pose and the sound left out
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kEndReturn);  // not ended: the return at once left out
  } else {
    gx::skips(kAfterPause);  // paused: the update and end test left out
  }

  // The local matrix, then the frame (one argument's move in the jal's delay
  // slot).
  if (!gx::call_args(prog::kAngleMatrix, 0x80102804u, 3, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                     u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                     rec + OBJ_LOCAL_MATRIX))
    return;
  g::pc(0x80102818u);
  const s32 p = pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  const s32 n = pool_index(g::rds16(rec + OBJ_PARENT_PART));
  g::charge(5);
  bool let_go = false;
  if (p < 0) {
    // Free: the parent and node paths left out.
    gx::skips(kParentChoice + kParentEnd + kCompose + kParentAngles + kNodeChoice + kLetGo + kCompose + kNodeAngles);
    g::pc(0x80103370u);
    copy_pose(rec, true);
  } else {
    gx::skips(kFree);  // attached: the free pose left out
    const bool node_path = !(n == p || n < 0);
    g::charge(kParentChoice);
    if (node_path) {
      gx::skips(kParentEnd + kCompose + kParentAngles);  // the parent path left out
    } else {
      gx::skips(kNodeChoice + kCompose + kNodeAngles);  // the node path left out
    }
    if (node_path) g::pc(0x80102D50u);  // the parent path's end test runs on in the choice
    const u32 parent = object_pool::record(p);
    g::charge(node_path ? kNodeChoice - kNodeKind : kParentEnd);
    bool composed = !node_path;
    if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      if (node_path) gx::skips(kNodeKind);  // the parent ended: the node's kind test left out
      composed = false;
    } else if (node_path) {
      g::charge(kNodeKind);
      composed = g::rds16(object_pool::record(n) + REC_KIND) == KIND_PART;
    }
    if (composed) {
      const u32 frame_rec = node_path ? object_pool::record(n) : parent;
      const u32 matrix = frame_rec + (node_path ? PART_MATRIX : OBJ_WORLD_MATRIX);
      gx::skips(kLetGo);  // composed: the let-go left out
      g::pc(node_path ? 0x80102E48u : 0x80102878u);
      g::charge(4);  // the frame's addresses
      frame_position(rec, matrix, node_path ? kPoseNodeScale : kPoseParentScale,
                     frame_rec + (node_path ? PART_POS : OBJ_WORLD_POS));
      if (!gx::call3(prog::kMatrixProduct, node_path ? 0x80102FCCu : 0x801029FCu, matrix, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
        return;
      if (!world_angles(rec, node_path ? kPoseNodeAngles : kPoseParentAngles, node_path ? 0x80102FD4u : 0x80102A04u,
                        node_path ? kNodeAngleCopy : kParentAngleCopy))
        return;
    } else {
      gx::skips(kCompose + (node_path ? kNodeAngles : kParentAngles));  // let go: the composition left out
      let_go = true;
    }
  }
  if (let_go) {
    g::pc(0x80102DC4u);
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFFu);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFFu);
    copy_pose(rec, false);
    g::charge(kLetGo - kCopy);
  }

  // The object's own sound at its world position, paused or not.
  g::pc(0x801033E8u);
  if (!gx::call2(kObjectSound, 0x801033F0u, rec + OBJ_STATE_FLAGS, rec + OBJ_WORLD_POS)) return;
  g::pc(0x801033F8u);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(10);
  fr.pop();
  g::ret();
}

// a0 = the record: marked with the pose flag, then posed.
GUEST_ROUTINE(80103428, 8010344C) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  g::pc(0x80103428u);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_HANDLER_MARK);
  g::charge(5);
  if (!g::call(kAttachedPose, 0x8010343Cu)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}
