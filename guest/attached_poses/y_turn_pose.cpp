// The per-frame pose step of a pool record whose carrier passes on only its
// turn about the y axis: the parent's world y angle, or the y angle worked
// out of a part record's matrix, turns the local pose, which is then placed
// at the carrier's position and drawn.
#include "guest/attached_poses/attached_poses.h"
#include "guest/object_math/object_math.h"

using namespace attached_poses;

namespace {

constexpr u32 kFrame = 112, kSlotS0 = 72, kSlotRa = 100, kSlotF20 = 104, kSlotF22 = 108;
constexpr u32 kParentTurn = 16, kPartTurn = 40, kPartAngles = 64;  // frame locals

// The local pose turned by the y rotation built at `turn` for `y`, placed at
// the three words at `origin`, then the world angles worked out.
bool turned_pose(u32 rec, u32 turn, s32 y, u32 origin, u32 at_turn, u32 k_pos, u32 at_product, const angle_steps& s) {
  if (!gx::call4(kRotYXZ, at_turn, 0, u32(y), 0, turn)) return false;
  g::pc(at_turn + 8);
  const fs k = g::rdf(k_pos);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, turn, j, k, origin + 4 * j)));
  if (!gx::call_args(kMatrixProduct, at_product, 3, turn, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX)) return false;
  return matrix_angles(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, s);
}

// The angles of a part record's matrix, read as the rotation the other
// builder makes (its middle row gives x and z, its first row against the
// middle row gives y), stored at `out` (x, y, z): the steps the orientation
// solver takes, with this routine's conversions, sites and charges.
bool part_angles(u32 q, u32 out) {
  object_math::angle_solver s{object_math::conv_at(0x802BFEB4u),
                              object_math::conv_at(0x802BFEC0u),
                              object_math::conv_at(0x802BFECCu),
                              object_math::conv_at(0x802BFED8u),
                              object_math::conv_at(0x802BFEE4u),
                              0x8003CADCu,
                              0x8003CB70u,
                              0x8003CBECu,
                              0x8003CC98u,
                              0x8003CE34u,
                              false,
                              true};
  s.charge = {8, 0, 0, 0, 10, 50, 8};
  s.entry_pc = 0x8003CA84u;
  return object_math::matrix_angles(q, s, out, out + 2, out + 4);
}

bool pose(u32 rec, u32 sp) {
  const entry_result e = entry_phase(rec, kYTurnPose);
  if (e == ENTRY_UNWOUND) return false;
  if (e == ENTRY_RELEASED) return true;
  g::pc(0x8003C440u);
  bool detached = false;
  switch (choose_path(rec)) {
    case object_pool::CARRIED_BY_NONE:
      g::pc(0x8003D3C8u);
      unattached_pose(rec);
      break;
    case object_pool::CARRIED_BY_PARENT: {
      g::pc(0x8003C460u);
      const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
      g::charge(12);
      if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
        detached = true;
        break;
      }
      if (!turned_pose(rec, sp + kParentTurn, g::rds16(parent + OBJ_WORLD_ANGLES + 2), parent + OBJ_WORLD_POS,
                       0x8003C4ACu, 0x802BFE80u, 0x8003C638u,
                       {.k_vertical_y = 0x802BFE84u,
                        .k_y = 0x802BFE90u,
                        .k_x = 0x802BFE9Cu,
                        .k_z = 0x802BFEA8u,
                        .at_vertical_y = 0x8003C6A0u,
                        .at_y = 0x8003C6F4u,
                        .at_x = 0x8003C7C0u,
                        .at_z = 0x8003C958u,
                        .lengths = pose_maths::kXRootGuardedLengthsTested}))
        return false;
      break;
    }
    case object_pool::CARRIED_BY_PART: {
      g::pc(0x8003C98Cu);
      const u32 part = object_pool::record(g::rds16(rec + OBJ_PARENT_PART));
      const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
      g::charge(20);
      if ((g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) || g::rds16(part + REC_KIND) != KIND_PART) {
        detached = true;
        break;
      }
      if (!part_angles(part + PART_MATRIX, sp + kPartAngles)) return false;
      g::pc(0x8003CE88u);
      // The carrier's position is taken from the words at +204 of the part
      // record, as the game does, not from its part_pos.
      if (!turned_pose(rec, sp + kPartTurn, g::rds16(sp + kPartAngles + 2), part + OBJ_WORLD_POS, 0x8003CE98u,
                       0x802BFEF0u, 0x8003D024u,
                       {.k_vertical_y = 0x802BFEF4u,
                        .k_y = 0x802BFF00u,
                        .k_x = 0x802BFF0Cu,
                        .k_z = 0x802BFF18u,
                        .at_vertical_y = 0x8003D08Cu,
                        .at_y = 0x8003D104u,
                        .at_x = 0x8003D1D8u,
                        .at_z = 0x8003D370u,
                        .lengths = pose_maths::kRootsPlainLengthsUntested}))
        return false;
      break;
    }
  }
  if (detached) {
    g::pc(0x8003CA00u);
    detach(rec);
  }
  return draw_step(rec, 0x8003D440u, 0x8003D470u, 0x8003D480u);
}

}  // namespace

// Pose and draw of a record that takes over only its carrier's turn about y.
GUEST_ROUTINE(8003C398, 8003D4B8) {
  gx::frame fr(kFrame, int(kSlotRa), gx::charged);  // the sp move, the ra store and, at pop, its reload
  keep_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  const u32 rec = g::r(g::A0);
  g::r(g::S2, rec);
  if (!pose(rec, fr.sp())) return;
  g::pc(0x8003D488u);
  restore_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(1);  // the sp move back before the return
  g::ret();
}
