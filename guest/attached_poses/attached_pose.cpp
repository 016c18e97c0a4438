// The per-frame pose step of a pool record that a parent record, or a part
// record of a multi-part object, may carry: the object update, the local
// rotation, the world pose from the carrier (or the local pose when there is
// none), and the draw of the record's model. The twin without the draw
// leaves the drawing to its caller.
#include "guest/attached_poses/attached_poses.h"

using namespace attached_poses;

namespace {

// Where the two members of the family differ: the code of the twin lies
// `code` bytes higher up to its return, its float constants `k` bytes
// higher, and it has no draw step.
struct member {
  u32 code;
  u32 k;
  bool draws;
  u32 ret;  // the return block
};
constexpr member kDrawn{0, 0, true, 0x8003B6B8u};
constexpr member kUndrawn{0xCF4u, 0x68u, false, 0x8003C364u};

constexpr u32 kFrame = 56, kSlotS0 = 16, kSlotRa = 44, kSlotF20 = 48, kSlotF22 = 52;

// The blocks lie at 0x8003A9F8's addresses its description gives (the
// twin's 0xCF4 higher, in the same order, without the draw step): each path
// declares by address the blocks it leaves, where it leaves them, and
// charges the words of the blocks it runs.
// A block of the member's code, by 0x8003A9F8's addresses, left out.
void skips(const member& v, u32 first, u32 last) { gx::skips(first + v.code, last + v.code); }

// Carried by the parent record itself: the parent's world pose carries the
// local pose; an ended parent detaches the record.
bool parent_half(u32 rec, const member& v, bool* detached) {
  const u32 c = v.code;
  g::pc(0x8003AAC0u + c);
  const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::charge(gx::words(0x8003AAC0u, 0x8003AAE8u));
  g::pc(0x8003AAECu + c);
  g::charge(gx::words(0x8003AAECu, 0x8003AAFCu));  // the parent's removal test
  if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    *detached = true;
    skips(v, 0x8003AB00u, 0x8003AFD4u);  // the rest of the half
    return true;
  }
  g::pc(0x8003AB00u + c);
  const fs k = g::rdf(0x802BFDB0u + v.k);
  g::charge(kPositionLead);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j,
            u32(carried(rec + OBJ_LOCAL_POS, parent + OBJ_WORLD_MATRIX, j, k, parent + OBJ_WORLD_POS + 4 * j)));
  g::pc(0x8003AC78u + c);
  if (!gx::call_args(kMatrixProduct, 0x8003AC84u + c, 3, parent + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
    return false;
  const u32 kk = 0x802BFDB4u + v.k;
  return matrix_angles_charged(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES,
                               {.k_vertical_y = kk,
                                .k_y = kk + 12,
                                .k_x = kk + 24,
                                .k_z = kk + 36,
                                .at_vertical_y = 0x8003ACECu + c,
                                .at_y = 0x8003AD40u + c,
                                .at_x = 0x8003AE0Cu + c,
                                .at_z = 0x8003AFA4u + c,
                                .lengths = pose_maths::kXRootGuardedLengthsTested},
                               kAngleCharges, kParentConversions);
}
// The position steps fill their blocks (0x8003AB00-AC74, 0x8003B0D0-B244),
// the products' calls theirs (0x8003AC78-AC88, 0x8003B248-B258).
static_assert(kPositionLead + 3 * kPositionAxis == gx::words(0x8003AB00u, 0x8003AC74u));
static_assert(gx::words(0x8003B0D0u, 0x8003B258u) == gx::words(0x8003AB00u, 0x8003AC88u));

// Carried by a part record: its part_pos and part_matrix carry the local
// pose; an ended parent or a record that is not a part detaches the record.
bool part_half(u32 rec, const member& v, bool* detached) {
  const u32 c = v.code;
  g::pc(0x8003AFD8u + c);
  const u32 part = object_pool::record(g::rds16(rec + OBJ_PARENT_PART));
  const u32 parent = object_pool::record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::charge(gx::words(0x8003AFD8u, 0x8003B024u));
  g::pc(0x8003B028u + c);
  g::charge(gx::words(0x8003B028u, 0x8003B038u));  // the parent's removal test
  if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    *detached = true;
    skips(v, 0x8003B03Cu, 0x8003B048u);  // the kind test
    skips(v, 0x8003B0D0u, 0x8003B5F4u);  // the pose
    return true;
  }
  g::pc(0x8003B03Cu + c);
  g::charge(gx::words(0x8003B03Cu, 0x8003B048u));  // the kind test
  if (g::rds16(part + REC_KIND) != KIND_PART) {
    *detached = true;
    skips(v, 0x8003B0D0u, 0x8003B5F4u);  // the pose
    return true;
  }
  skips(v, 0x8003B04Cu, 0x8003B0CCu);  // the branch over the detach path
  g::pc(0x8003B0D0u + c);
  const fs k = g::rdf(0x802BFDE4u + v.k);
  g::charge(kPositionLead);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j,
            u32(carried(rec + OBJ_LOCAL_POS, part + PART_MATRIX, j, k, part + PART_POS + 4 * j)));
  g::pc(0x8003B248u + c);
  if (!gx::call_args(kMatrixProduct, 0x8003B254u + c, 3, part + PART_MATRIX, rec + OBJ_LOCAL_MATRIX,
                     rec + OBJ_WORLD_MATRIX))
    return false;
  const u32 kk = 0x802BFDE8u + v.k;
  return matrix_angles_charged(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES,
                               {.k_vertical_y = kk,
                                .k_y = kk + 12,
                                .k_x = kk + 24,
                                .k_z = kk + 36,
                                .at_vertical_y = 0x8003B2BCu + c,
                                .at_y = 0x8003B334u + c,
                                .at_x = 0x8003B408u + c,
                                .at_z = 0x8003B5A0u + c,
                                .lengths = pose_maths::kXRootGuardedLengthsTested},
                               kAngleCharges, kPartConversions);
}

// The whole step; false while an unwind passes. Its blocks: the path's
// choice 0x8003AAA0-AABC, the first half 0x8003AAC0-AFD4, the second half
// 0x8003AFD8-B5F4 (the part's selection, the detach path 0x8003B04C-B0CC,
// the part's pose), the unattached pose 0x8003B5F8-B66C, the draw step
// 0x8003B670-B6B4 where the member has it.
bool pose(u32 rec, const member& v) {
  const u32 start = kAttachedPose + v.code;
  const entry_result e = entry_phase(rec, start);
  if (e == ENTRY_UNWOUND) return false;
  if (e == ENTRY_RELEASED) {
    // The release exit's branch to the return: everything up to it.
    skips(v, 0x8003AAA0u, v.draws ? 0x8003B6B4u : 0x8003B66Cu);
    return true;
  }
  g::pc(0x8003AAA0u + v.code);
  bool detached = false;
  switch (choose_path(rec)) {
    case object_pool::CARRIED_BY_NONE:
      skips(v, 0x8003AAC0u, 0x8003B5F4u);  // both halves and the detach path
      g::pc(0x8003B5F8u + v.code);
      unattached_pose(rec);
      break;
    case object_pool::CARRIED_BY_PARENT:
      if (!parent_half(rec, v, &detached)) return false;
      // The second half (but for the detach path, or the stores the
      // conversion shares with it) and the unattached pose.
      if (detached) {
        skips(v, 0x8003AFD8u, 0x8003B048u);
        skips(v, 0x8003B0D0u, 0x8003B66Cu);
      } else {
        skips(v, 0x8003AFD8u, 0x8003B2E4u);
        skips(v, 0x8003B314u, 0x8003B5C8u);
        skips(v, 0x8003B5F8u, 0x8003B66Cu);
      }
      break;
    case object_pool::CARRIED_BY_PART:
      skips(v, 0x8003AAC0u, 0x8003AFD4u);  // the first half
      if (!part_half(rec, v, &detached)) return false;
      skips(v, 0x8003B5F8u, 0x8003B66Cu);  // the unattached pose
      break;
  }
  if (detached) {
    g::pc(0x8003B04Cu + v.code);
    detach(rec);
  }
  if (!v.draws) return true;
  return draw_step(rec, 0x8003B670u, 0x8003B6A0u, 0x8003B6B0u);
}
// The draw step fills its block.
static_assert(kDrawWords == gx::words(0x8003B670u, 0x8003B6B4u));

void run(const member& v) {
  gx::frame fr(kFrame, int(kSlotRa), gx::charged);  // the sp move, the ra store and, at pop, its reload
  keep_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  if (!pose(rec, v)) return;
  g::pc(v.ret);
  restore_regs(fr.sp(), kSlotS0, 7, kSlotF20, kSlotF22);
  fr.pop();
  g::charge(1);  // the sp move back before the return
  g::ret();
}

}  // namespace

// Pose and draw of a record carried by its parent, a part record or nothing.
GUEST_ROUTINE(8003A9F8, 8003B6E8) { run(kDrawn); }

// The same pose step without the draw; the caller draws the record.
GUEST_ROUTINE(8003B6EC, 8003C394) { run(kUndrawn); }
