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

// The routine's blocks lie at the addresses its description gives: each
// path declares by address the blocks it leaves, where it leaves them. Where
// a block's steps are given only as its range, their split is an estimate
// of the steps' words, said where they are charged.

// How a half turns the local pose: the y rotation's call with the words
// before it, the position's factor, the product's call, the conversion.
struct turn_steps {
  u32 at_turn;
  int turn_moves;
  u32 k_pos, at_product;
  angle_steps angles;
  const pose_maths::world_angle_conversions* conversions;
};

// The local pose turned by the y rotation built at `turn` for `y`, placed at
// the three words at `origin`, then the world angles worked out.
bool turned_pose(u32 rec, u32 turn, s32 y, u32 origin, const turn_steps& t) {
  if (!gx::call_args(kRotYXZ, t.at_turn, t.turn_moves, 0, u32(y), 0, turn)) return false;
  g::pc(t.at_turn + 8);
  const fs k = g::rdf(t.k_pos);
  g::charge(kPositionLead);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, turn, j, k, origin + 4 * j)));
  if (!gx::call_args(kMatrixProduct, t.at_product, 3, turn, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return false;
  return matrix_angles_charged(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, t.angles, kAngleCharges, *t.conversions);
}
// The first half's steps after the parent's test: the turn's call
// (0x8003C4A0-C4B0, three moves, the call, a3 in its delay slot), the
// position (0x8003C4B4-C628), the product (0x8003C62C-C63C) and the
// conversion (0x8003C640-C988) with the stores it runs in the second half's
// code (0x8003D0B8-D0E0, 0x8003D39C-D3C4), which lie as 0x8003A9F8's do.
static_assert(kPositionLead + 3 * kPositionAxis == gx::words(0x8003C4B4u, 0x8003C628u));
static_assert(gx::words(0x8003C640u, 0x8003C988u) + gx::words(0x8003D0B8u, 0x8003D0E0u) +
                  gx::words(0x8003D39Cu, 0x8003D3C4u) ==
              pose_maths::world_angle_words_each(kAngleCharges, kParentConversions).total);
// The second half's: the turn's call (0x8003CE88-CE9C, four words, the call,
// a3 in its delay slot), the position and the product as the first half's,
// the conversion (0x8003D02C-D3C4).
static_assert(gx::words(0x8003CEA0u, 0x8003D028u) == gx::words(0x8003C4B4u, 0x8003C63Cu));
static_assert(gx::words(0x8003D02Cu, 0x8003D3C4u) ==
              pose_maths::world_angle_words_each(kAngleCharges, kPartConversions).total);

// The part angle recovery's words between its calls, by their addresses
// (0x8003CA84-CE84): before the first call 22 words, between the calls 35,
// 29, 41 and 101, after the last 19, the conversion that ends it. Each
// conversion 19 words, of which both sides 11 and each side 4 of its own
// (an estimate of the sides' words): the solver charges the 15 that one
// runs, and the 4 of the side each of the five conversions leaves out are
// declared here. The rest, an estimate of the steps' words: the y angle's
// clear and the two tests before case 1's block 6, case 1's x and arguments
// 12 and its jump to the end 2, the two tests that lie past case 1's call
// (q5, then q4 <= 0) 6 with case 2's x, arguments, z and jump 11, case 3's
// z arguments 5, its x arguments 20 and its y vectors 80 (the arctangent
// step's two moves apart from each). Case 3 reached through those two
// tests runs them without their words: the solver gives the tests that
// cases 2 and 3 share no charge of their own, so they stand with case 2.
constexpr int kRecoveryConv = 15, kRecoverySideWords = 4, kLateTests = 6;
constexpr object_math::angle_solver::charges kRecoveryCharges{.entry = 6,
                                                              .pole = 14,
                                                              .upright = kLateTests + 11,
                                                              .general = 5,
                                                              .x_args = 20,
                                                              .y_args = 80,
                                                              .conv = kRecoveryConv};
static_assert(kRecoveryCharges.entry + kRecoveryCharges.pole + kRecoveryCharges.upright + kRecoveryCharges.general +
                  kRecoveryCharges.x_args + kRecoveryCharges.y_args + 5 * (4 + kRecoveryConv + kRecoverySideWords) ==
              gx::words(0x8003CA84u, 0x8003CE84u));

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
  s.charge = kRecoveryCharges;
  s.entry_pc = 0x8003CA84u;
  gx::skips(5 * kRecoverySideWords);  // the side each conversion leaves out
  return object_math::matrix_angles(q, s, out, out + 2, out + 4);
}

// The whole step; false while an unwind passes. Each path declares the
// blocks it does not run as it leaves them: the path's choice
// 0x8003C440-C45C, the first half 0x8003C460-C988, the part's selection
// 0x8003C98C-C9FC, the detach path 0x8003CA00-CA80, the part angle recovery
// 0x8003CA84-CE84, the second half 0x8003CE88-D3C4, the unattached pose
// 0x8003D3C8-D43C and the draw step 0x8003D440-D484.
bool pose(u32 rec, u32 sp) {
  const entry_result e = entry_phase(rec, kYTurnPose);
  if (e == ENTRY_UNWOUND) return false;
  if (e == ENTRY_RELEASED) {
    // The release exit's jump to the return: everything up to it.
    gx::skips(0x8003C440u, 0x8003D484u);
    return true;
  }
  g::pc(0x8003C440u);
  bool detached = false;
  switch (choose_path(rec)) {
    case object_pool::CARRIED_BY_NONE:
      // Both halves, the selection, the detach path and the recovery.
      gx::skips(0x8003C460u, 0x8003D3C4u);
      g::pc(0x8003D3C8u);
      unattached_pose(rec);
      break;
    case object_pool::CARRIED_BY_PARENT: {
      // The selection and the recovery, and the unattached pose.
      gx::skips(0x8003C98Cu, 0x8003C9FCu);
      gx::skips(0x8003CA84u, 0x8003CE84u);
      gx::skips(0x8003D3C8u, 0x8003D43Cu);
      g::pc(0x8003C460u);
      const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
      // The parent's address and its removal test (11 and 5 words, split as
      // 0x8003A9F8's first half splits its own).
      g::charge(gx::words(0x8003C460u, 0x8003C49Cu));
      if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
        detached = true;
        gx::skips(0x8003C4A0u, 0x8003C988u);  // the rest of the first half
        gx::skips(0x8003CE88u, 0x8003D3C4u);  // the second half
        break;
      }
      // The detach path, and the second half but for the conversion's
      // stores that the first half's copy runs there.
      gx::skips(0x8003CA00u, 0x8003CA80u);
      gx::skips(0x8003CE88u, 0x8003D0B4u);
      gx::skips(0x8003D0E4u, 0x8003D398u);
      if (!turned_pose(rec, sp + kParentTurn, g::rds16(parent + OBJ_WORLD_ANGLES + 2), parent + OBJ_WORLD_POS,
                       {.at_turn = 0x8003C4ACu,
                        .turn_moves = gx::words(0x8003C4A0u, 0x8003C4A8u),
                        .k_pos = 0x802BFE80u,
                        .at_product = 0x8003C638u,
                        .angles = {.k_vertical_y = 0x802BFE84u,
                                   .k_y = 0x802BFE90u,
                                   .k_x = 0x802BFE9Cu,
                                   .k_z = 0x802BFEA8u,
                                   .at_vertical_y = 0x8003C6A0u,
                                   .at_y = 0x8003C6F4u,
                                   .at_x = 0x8003C7C0u,
                                   .at_z = 0x8003C958u,
                                   .lengths = pose_maths::kXRootGuardedLengthsTested},
                        .conversions = &kParentConversions}))
        return false;
      break;
    }
    case object_pool::CARRIED_BY_PART: {
      gx::skips(0x8003C460u, 0x8003C988u);  // the first half
      gx::skips(0x8003D3C8u, 0x8003D43Cu);  // the unattached pose
      g::pc(0x8003C98Cu);
      const u32 part = object_pool::record(g::rds16(rec + OBJ_PARENT_PART));
      const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
      // The selection's 29 words: the part's and the parent's addresses 20,
      // the parent's removal test 5, the part's kind test 4, as in
      // 0x8003A9F8's selection.
      constexpr int kKindTestWords = 4;
      g::charge(gx::words(0x8003C98Cu, 0x8003C9FCu) - kKindTestWords);
      if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
        detached = true;
        gx::skips(kKindTestWords);            // the kind test
        gx::skips(0x8003CA84u, 0x8003D3C4u);  // the recovery and the second half
        break;
      }
      g::charge(kKindTestWords);
      if (g::rds16(part + REC_KIND) != KIND_PART) {
        detached = true;
        gx::skips(0x8003CA84u, 0x8003D3C4u);  // the recovery and the second half
        break;
      }
      gx::skips(0x8003CA00u, 0x8003CA80u);  // the branch over the detach path
      if (!part_angles(part + PART_MATRIX, sp + kPartAngles)) return false;
      g::pc(0x8003CE88u);
      // The carrier's position is taken from the words at +204 of the part
      // record, as the game does, not from its part_pos.
      if (!turned_pose(rec, sp + kPartTurn, g::rds16(sp + kPartAngles + 2), part + OBJ_WORLD_POS,
                       {.at_turn = 0x8003CE98u,
                        .turn_moves = gx::words(0x8003CE88u, 0x8003CE94u),
                        .k_pos = 0x802BFEF0u,
                        .at_product = 0x8003D024u,
                        .angles = {.k_vertical_y = 0x802BFEF4u,
                                   .k_y = 0x802BFF00u,
                                   .k_x = 0x802BFF0Cu,
                                   .k_z = 0x802BFF18u,
                                   .at_vertical_y = 0x8003D08Cu,
                                   .at_y = 0x8003D104u,
                                   .at_x = 0x8003D1D8u,
                                   .at_z = 0x8003D370u,
                                   .lengths = pose_maths::kRootsPlainLengthsUntested},
                        .conversions = &kPartConversions}))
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
