// The per-frame routine of a record that hangs from a parent object or from
// one part of a multi-part model: it turns its local pose into a world pose
// (position, Q14 matrix and three angles), lets go of a carrier that goes
// away, spawns a record of a requested kind at its world pose, and draws its
// model.
#include "guest/spawning_attachments/spawning_attachments.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/pose_maths/row_one_angles.h"

using namespace spawning_attachments;

namespace spawning_attachments {

s32 carried(u32 pos, u32 mat, u32 j, fs k, u32 origin, int charge) {
  g::charge(charge);
  return pose_maths::offset_axis(pos, mat, j, k, origin);
}

}  // namespace spawning_attachments

namespace {

constexpr u32 kFrame = 56, kSlotRa = 44, kSlotF20 = 48, kSlotF22 = 52;
// s0 .. s6 at sp + 16 .. sp + 40.
constexpr u32 kSlotS0 = 16;
constexpr int kSaved = 7;

// The sections of the range, by their addresses.
constexpr u32 kEntryTests = 0x80068540u;   // .. 0x800685A4: release, skip, update, spawn request
constexpr u32 kSpawn = 0x800685A8u;        // .. 0x800686B0: spawn, pose-once gate, local matrix
constexpr u32 kSpawnChoice = 0x800686B4u;  // .. 0x800686D0
constexpr u32 kCopy1 = 0x800686D4u;        // .. 0x80068C40: parent object, spawn path
constexpr u32 kSpawnPartTest = 0x80068C44u;
constexpr u32 kSpawnDetach = 0x80068CB8u;  // .. 0x80068D38
constexpr u32 kCopy2 = 0x80068D3Cu;        // .. 0x800692D8: model part, spawn path
constexpr u32 kSpawnNoParent = 0x800692DCu;
constexpr u32 kHandOver = 0x80069354u;  // .. 0x80069384
constexpr u32 kFramePath = 0x80069388u;
constexpr u32 kFrameChoice = 0x800693A8u;  // .. 0x800693C4
constexpr u32 kCopy3 = 0x800693C8u;        // .. 0x80069934: parent object, per-frame path
constexpr u32 kFramePartTest = 0x80069938u;
constexpr u32 kFrameDetach = 0x800699ACu;  // .. 0x80069A38
constexpr u32 kCopy4 = 0x80069A3Cu;        // .. 0x80069FD8: model part, per-frame path
constexpr u32 kFrameNoParent = 0x80069FDCu;
constexpr u32 kValid = 0x8006A054u;  // .. 0x8006A058
constexpr u32 kDraw = 0x8006A05Cu;   // .. 0x8006A070
constexpr u32 kEpilogue = 0x8006A074u;

// The words of the sections every path reckons with.
constexpr int kReleaseTest = gx::words(kCopy1, 0x80068710u);  // 16, P's release bit tested
constexpr int kPartTest = gx::words(kSpawnPartTest, 0x80068CB4u);
constexpr int kCopyWords = gx::words(kCopy2, kSpawnNoParent - 4);  // a model part's copy
// The three tails of copy 2 (and of copy 4) that copy 1 (and copy 3) ends
// its conversions c1, c2 and c5 in: 0x80068F58-0x80068F80,
// 0x80068FEC-0x80069018 and 0x800692B0-0x800692D8.
constexpr int kBorrowedTails =
    gx::words(0x80068F58u, 0x80068F80u) + gx::words(0x80068FECu, 0x80069018u) + gx::words(0x800692B0u, 0x800692D8u);
// What a detach runs before it copies a pose: the two -1 stores (the -1
// loaded in the delay slot of the branch that came there).
constexpr int kLetGoWords = 2;
// The copy of one pose into the other: 30 words, and on a detach the jump
// that goes on (its delay slot holds the last store).
constexpr int kPoseCopy = 30;

// One of the four copies of the world-pose computation: where its world
// position starts, its scale constant, the first constant of each of its
// five angle conversions, the sites of its five arctangent calls and of its
// matrix product, and whether it ends its conversions c1, c2 and c5 in the
// model-part copy's tails.
struct pose_copy {
  u32 position_at;
  u32 k0;
  u32 k1[5];
  u32 atan_at[5];
  u32 product_at;
  bool borrows_tails;
};
constexpr pose_copy kSpawnParent{.position_at = 0x80068714u,
                                 .k0 = 0x802C0910u,
                                 .k1 = {0x802C0914u, 0x802C0920u, 0x802C092Cu, 0x802C0938u, 0x802C0944u},
                                 .atan_at = {0x80068904u, 0x80068974u, 0x800689C8u, 0x80068A74u, 0x80068C10u},
                                 .product_at = 0x80068898u,
                                 .borrows_tails = true};
constexpr pose_copy kSpawnPart{.position_at = 0x80068D3Cu,
                               .k0 = 0x802C0950u,
                               .k1 = {0x802C0954u, 0x802C0960u, 0x802C096Cu, 0x802C0978u, 0x802C0984u},
                               .atan_at = {0x80068F2Cu, 0x80068FC0u, 0x8006903Cu, 0x800690E8u, 0x80069284u},
                               .product_at = 0x80068EC0u,
                               .borrows_tails = false};
constexpr pose_copy kFrameParent{.position_at = 0x80069408u,
                                 .k0 = 0x802C0990u,
                                 .k1 = {0x802C0994u, 0x802C09A0u, 0x802C09ACu, 0x802C09B8u, 0x802C09C4u},
                                 .atan_at = {0x800695F8u, 0x80069668u, 0x800696BCu, 0x80069768u, 0x80069904u},
                                 .product_at = 0x8006958Cu,
                                 .borrows_tails = true};
constexpr pose_copy kFramePart{.position_at = 0x80069A3Cu,
                               .k0 = 0x802C09D0u,
                               .k1 = {0x802C09D4u, 0x802C09E0u, 0x802C09ECu, 0x802C09F8u, 0x802C0A04u},
                               .atan_at = {0x80069C2Cu, 0x80069CC0u, 0x80069D3Cu, 0x80069DE8u, 0x80069F84u},
                               .product_at = 0x80069BC0u,
                               .borrows_tails = false};

// The world angles of copy c. The words between its call sites are the
// addresses' (the model-part copy's: 25 before the pole's call, 35 after
// it, 29 after the upright's, 41 after z's, 101 after x's, 20 after y's to
// the copy's end); a parent copy runs the same but for its three
// conversions that end in the model-part copy's tails, each reached by a
// jump of 2 words of its own. Their split between the steps is an
// estimate: the entry's clear and tests 10, the pole's x 13, the upright
// test 4 and the upright's x 9, the general way's start 6, x's root and
// moves 23, the projections 50, |w|^2 20 and y's moves 13; a conversion 12
// words on its plain side and 4 more on the split's; the ends after the
// pole's z 4, the upright's y 5 and the general y 4 (2 more each in a
// parent copy).
pose_maths::row_one_step angles_of(u32 rec, const pose_copy& c) {
  const int jump = c.borrows_tails ? 2 : 0;
  return {.matrix = rec + OBJ_WORLD_MATRIX,
          .angles = rec + OBJ_WORLD_ANGLES,
          .conv = c.k1[0],
          .pole_site = c.atan_at[0],
          .upright_site = c.atan_at[1],
          .z_site = c.atan_at[2],
          .x_site = c.atan_at[3],
          .y_site = c.atan_at[4],
          .no_z = false,
          .store_at_end = false,
          .keeps_projections = false,
          .entry_pc = c.product_at + 8,
          .pc_after_calls = true,
          .rereads = true,
          .lengths = pose_maths::kRootsGuardedLengthsTested,
          .charge = {.entry = 10,
                     .pole = 13,
                     .upright = 9,
                     .general = 6,
                     .arctan = 2,
                     .x_args = 23,
                     .projections = 50,
                     .w_length = 20,
                     .y_args = 13,
                     .tail = 0,
                     .conv = 12,
                     .length_exit = 0,
                     .upright_test = 4,
                     .conv_high = 4,
                     .pole_tail = 4 + jump,
                     .upright_tail = 5 + jump,
                     .general_tail = 4 + jump}};
}

// The world pose of `rec` carried by the position at `pos` and the Q14
// matrix at `mat` (a parent object's or a model part's): world position,
// world matrix through the product, then the three world angles read back
// from the world matrix. False while an unwind passes.
bool world_pose(u32 rec, u32 pos, u32 mat, const pose_copy& c) {
  g::pc(c.position_at);
  const fs k0 = g::rdf(c.k0);
  // An estimate of the 94 words: 4 for K0's read before the first axis, 30
  // an axis (the three elements' loads, conversions and scalings, the row's
  // products and sums, the origin and the truncated store).
  g::charge(4);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, mat, j, k0, pos + 4 * j, 30)));
  g::pc(c.product_at - 12);
  if (!gx::call_args(kMatrixProduct, c.product_at, 3, mat, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return false;
  // The three world angles read back from the world matrix, each stored as
  // it comes, the matrix read again after every call.
  return pose_maths::row_one_angles(angles_of(rec, c));
}

// The record lets go of its carrier for good.
void let_go(u32 rec) {
  g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
  g::wr16(rec + OBJ_PARENT_PART, 0xFFFF);
  g::charge(kLetGoWords);
}
// The world pose kept as the local pose, then the jump on.
void world_to_local(u32 rec) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * i, g::rd16(rec + OBJ_WORLD_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_LOCAL_MATRIX + 2 * i, g::rd16(rec + OBJ_WORLD_MATRIX + 2 * i));
  g::charge(kPoseCopy + 1);
}
// The local pose taken as the world pose; it runs on into what follows.
void local_to_world(u32 rec) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(kPoseCopy);
}

// The local rotation matrix of the local angles: `moves` words before the
// call (R + 564 goes in its delay slot). False while an unwind passes.
bool local_matrix(u32 rec, u32 site, u32 moves) {
  return gx::call_args(kRotYXZ, site, moves, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)),
                       u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)), u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)),
                       rec + OBJ_LOCAL_MATRIX);
}

// What carries the record: nothing, the parent object, or a model part.
// The choice is 8 words, 3 up to the test of the parent index; a path
// without a parent leaves the other 5 out.
object_pool::carrier_kind choose(u32 rec, u32 at) {
  g::pc(at);
  const object_pool::carrier_kind k = object_pool::carrier_of(rec, 3, 5);
  if (k == object_pool::CARRIED_BY_NONE) gx::skips(5);  // the model-part index's tests
  return k;
}

// The parent's release request, and for a model part its kind: whether the
// record still follows its carrier.
bool parent_stays(u32 rec, u32 at) {
  g::pc(at);
  const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::charge(kReleaseTest);
  return (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) == 0;
}
// The part test's 29 words: an estimate of 25 to the parent's release test
// (both records' addresses, the flag word and its branch), 4 for the part's
// kind.
bool part_stays(u32 rec, u32 at) {
  g::pc(at);
  const u32 part = record(g::rds16(rec + OBJ_PARENT_PART));
  const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::charge(kPartTest - 4);
  if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    gx::skips(4);  // the part's kind
    return false;
  }
  g::charge(4);
  return g::rds16(part + REC_KIND) == KIND_PART;
}

// The spawn path's world pose, from the parent choice to the hand-over.
// False while an unwind passes.
bool spawn_pose(u32 rec) {
  switch (choose(rec, kSpawnChoice)) {
    case object_pool::CARRIED_BY_NONE:
      gx::skips(kCopy1, kSpawnNoParent - 4);  // both copies, the part test and the detach
      g::pc(kSpawnNoParent);
      local_to_world(rec);
      return true;
    case object_pool::CARRIED_BY_PARENT:
      if (parent_stays(rec, kCopy1)) {
        const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
        if (!world_pose(rec, parent + OBJ_WORLD_POS, parent + OBJ_WORLD_MATRIX, kSpawnParent)) return false;
        gx::skips(kSpawnPartTest, kCopy2 - 4);     // the part test and the detach
        gx::skips(kCopyWords - kBorrowedTails);    // copy 2 but for the tails copy 1 ended in
        gx::skips(kSpawnNoParent, kHandOver - 4);  // the no-parent copy
        return true;
      }
      gx::skips(0x80068714u, kSpawnDetach - 4);  // copy 1's pose and the part test
      break;
    case object_pool::CARRIED_BY_PART:
      gx::skips(kCopy1, kSpawnPartTest - 4);  // copy 1
      if (part_stays(rec, kSpawnPartTest)) {
        const u32 part = record(g::rds16(rec + OBJ_PARENT_PART));
        gx::skips(kSpawnDetach, kCopy2 - 4);  // the detach
        if (!world_pose(rec, part + PART_POS, part + PART_MATRIX, kSpawnPart)) return false;
        gx::skips(kSpawnNoParent, kHandOver - 4);  // the no-parent copy
        return true;
      }
      break;
  }
  // Detach: the world pose as it stands becomes the local pose.
  g::pc(kSpawnDetach);
  let_go(rec);
  world_to_local(rec);
  gx::skips(kCopy2, kHandOver - 4);  // copy 2 and the no-parent copy
  return true;
}

// The per-frame path's world pose, from the parent choice to the valid
// flag; every route ends with the flag. False while an unwind passes.
bool frame_pose(u32 rec) {
  bool detach = false;
  switch (choose(rec, kFrameChoice)) {
    case object_pool::CARRIED_BY_NONE:
      gx::skips(kCopy3, kFrameNoParent - 4);  // both copies, the part test and the detach
      g::pc(kFrameNoParent);
      local_to_world(rec);
      break;
    case object_pool::CARRIED_BY_PARENT:
      if (parent_stays(rec, kCopy3)) {
        const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
        if (!world_pose(rec, parent + OBJ_WORLD_POS, parent + OBJ_WORLD_MATRIX, kFrameParent)) return false;
        gx::skips(kFramePartTest, kCopy4 - 4);   // the part test and the detach
        gx::skips(kCopyWords - kBorrowedTails);  // copy 4 but for the tails copy 3 ended in
        gx::skips(kFrameNoParent, kValid - 4);   // the no-parent copy
      } else {
        gx::skips(0x80069408u, kFrameDetach - 4);  // copy 3's pose and the part test
        detach = true;
      }
      break;
    case object_pool::CARRIED_BY_PART:
      gx::skips(kCopy3, kFramePartTest - 4);  // copy 3
      if (part_stays(rec, kFramePartTest)) {
        const u32 part = record(g::rds16(rec + OBJ_PARENT_PART));
        gx::skips(kFrameDetach, kCopy4 - 4);  // the detach
        if (!world_pose(rec, part + PART_POS, part + PART_MATRIX, kFramePart)) return false;
        gx::skips(kFrameNoParent, kValid - 4);  // the no-parent copy
      } else {
        detach = true;
      }
      break;
  }
  if (detach) {
    // A pose never formed takes the local pose; a formed one stays where
    // it is and becomes the local pose.
    g::pc(kFrameDetach);
    let_go(rec);
    g::charge(3);
    gx::skips(kCopy4, kFrameNoParent - 4);  // copy 4
    if (g::rds16(rec + SPAWNER_VALID) == 0) {
      gx::skips(kPoseCopy + 1);  // the copy into the local pose and its jump
      g::pc(kFrameNoParent);
      local_to_world(rec);
    } else {
      world_to_local(rec);
      gx::skips(kFrameNoParent, kValid - 4);  // the no-parent copy
    }
  }
  g::pc(kValid);
  g::wr16(rec + SPAWNER_VALID, 1);
  g::charge(2);
  return true;
}

// Serves a spawn request from the allocation on: a new record of the
// requested kind, initialised from the kind table. Returns the new record's
// address, 0 when the pool is full, or 1 while an unwind passes.
u32 spawn_record(u32 rec, u32 kind) {
  g::pc(0x800685D0u);
  if (!g::call(kAlloc, 0x800685D0u)) return 1;
  g::pc(0x800685D8u);
  const s32 n = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(n)) {           // a full pool (or an answer outside it)
    gx::skips(0x800685E0u, kEpilogue - 4);  // the rest of the routine
    return 0;
  }
  const u32 rn = record(n);
  g::wr16(rn + REC_INDEX, u16(n));
  g::wr16(rn + REC_FLAGS, RECF_DEFERRED);
  g::wr16(rn + REC_KIND, KIND_TYPED);
  for (u32 i = 0; i < 4; ++i) g::wr16(rn + REC_WORK + 2 * i, 0);
  g::wr16(rn + SEQ_PARENT, 0xFFFF);
  g::wr16(rn + SEQ_FRAME, 0);
  g::charge(gx::words(0x800685E0u, 0x80068630u));  // the record's address and its nine stores
  // The switches' kind: an estimate of 3 words for the kind's test, 5 for
  // the switch bit's, 1 for the substitution.
  g::pc(0x80068634u);
  g::charge(3);
  if (kind == kSwitchKind) {
    g::charge(5);
    if ((gx::io_rd16(kDipSwitches) & kDipKindBit) == 0) {
      kind = kSwitchedKind;
      g::charge(1);
    } else {
      gx::skips(1);  // the substitution
    }
  } else {
    gx::skips(6);  // the switch bit's test and the substitution
  }
  // The table entry: 9 words, and 3 for the default handler (an estimate).
  g::pc(0x80068658u);
  const u32 e = kKindTable + 8 * kind;
  g::wr32(rn + SEQ_TABLE, g::rd32(e));
  const u32 h = g::rd32(e + 4);
  g::wr32(rn + REC_HANDLER, h);
  g::charge(9);
  if (h == 0) {
    g::wr32(rn + REC_HANDLER, kBlendedDraw);
    g::charge(3);
  } else {
    gx::skips(3);  // the default handler
  }
  g::pc(0x80068688u);
  g::wr32(rn + SEQ_PARAM, g::rd16(rec + SPAWNER_KEY));
  g::charge(2);
  return rn;
}

// Entry tests and the spawn path. Returns 0 to go on with the per-frame
// path, 1 when the routine is done, -1 while an unwind passes.
int entry_and_spawn(u32 rec) {
  g::pc(kEntryTests);
  g::charge(5);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
    g::charge(4);
    gx::skips(0x80068564u, kEpilogue - 4);  // the rest of the routine
    return 1;
  }
  gx::skips(4);  // the release
  g::pc(0x80068564u);
  g::charge(3);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(2);
    gx::skips(0x80068578u, kEpilogue - 4);  // the rest of the routine
    return 1;
  }
  gx::skips(2);  // the skip flag's clear
  g::pc(0x80068578u);
  g::charge(3);
  if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
    g::r(g::A0, rec + OBJ_STATE_FLAGS);  // in the jal's delay slot
    if (!g::call(kObjectUpdate, 0x80068584u)) return -1;
  } else {
    gx::skips(0x80068584u, 0x80068588u);  // the update's call
  }
  g::pc(0x8006858Cu);
  const u32 w = g::rd32(rec + OBJ_STATE_FLAGS);
  g::wr32(rec + OBJ_STATE_FLAGS, w & ~OBJF_ONE_FRAME);
  g::charge(gx::words(0x8006858Cu, 0x800685A4u));
  if ((w & SPAWNER_SPAWN) == 0) {
    gx::skips(kSpawn, kFramePath - 4);  // the spawn and its pose
    return 0;
  }

  g::pc(kSpawn);
  g::wr32(rec + OBJ_STATE_FLAGS, w & ~OBJF_ONE_FRAME & ~SPAWNER_SPAWN);
  g::wr16(rec + SPAWNER_HOLD, 2);
  g::charge(gx::words(kSpawn, 0x800685B8u));
  g::pc(0x800685BCu);
  const u32 kind = g::rd16(rec + SPAWNER_KIND) & 0x01FFu;
  g::charge(gx::words(0x800685BCu, 0x800685CCu));
  if (kind >= kSpawnKinds) {
    gx::skips(0x800685D0u, kFramePath - 4);  // the allocation and the spawn's pose
    return 0;
  }
  const u32 rn = spawn_record(rec, kind);
  if (rn == 1) return -1;
  if (rn == 0) return 1;
  g::r(g::S4, rn);

  g::pc(0x80068690u);
  g::charge(3);
  if (g::rds16(rec + SPAWNER_VALID) == 0) {
    g::pc(0x8006869Cu);
    g::wr16(rec + SPAWNER_VALID, 1);
    if (!local_matrix(rec, 0x800686ACu, 4)) return -1;
    if (!spawn_pose(rec)) return -1;
  } else {
    gx::skips(0x8006869Cu, kHandOver - 4);  // the local matrix and the pose
  }
  // Hand-over: the new record takes the world position and the matrix of
  // the world angles; the handled record is not drawn in this call.
  g::pc(kHandOver);
  for (u32 i = 0; i < 3; ++i) g::wr32(rn + SEQ_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i));
  g::charge(6);
  if (!gx::call_args(kRotXYZ, 0x80069378u, 3, u32(g::rds16(rec + OBJ_WORLD_ANGLES)),
                     u32(g::rds16(rec + OBJ_WORLD_ANGLES + 2)), u32(g::rds16(rec + OBJ_WORLD_ANGLES + 4)),
                     rn + SEQ_MATRIX))
    return -1;
  g::pc(0x80069380u);
  g::charge(2);
  gx::skips(kFramePath, kEpilogue - 4);  // the per-frame path
  return 1;
}

}  // namespace

// The attached-object routine; a0 = the record.
GUEST_ROUTINE(80068508, 8006A0A4) {
  gx::frame fr(kFrame, int(kSlotRa));
  for (int i = 0; i < kSaved; ++i) fr.keep(g::S0 + i, kSlotS0 + 4u * u32(i));
  g::wrf(fr.sp() + kSlotF20, g::f(20));
  g::wrf(fr.sp() + kSlotF22, g::f(22));
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  g::charge(gx::words(0x80068508u, 0x80068530u));

  g::pc(0x80068534u);
  g::charge(3);
  bool frame_path = true;
  if (g::rds16(kPause) == 0) {
    const int r = entry_and_spawn(rec);
    if (r < 0) return;
    frame_path = r == 0;
  } else {
    gx::skips(kEntryTests, kFramePath - 4);  // the entry tests, the spawn and its pose
  }
  if (frame_path) {
    g::pc(kFramePath);
    g::charge(3);
    if (g::rds16(rec + SPAWNER_HOLD) == 0) {
      g::pc(0x80069394u);
      if (!local_matrix(rec, 0x800693A0u, 3)) return;
      if (!frame_pose(rec)) return;
    } else {
      gx::skips(0x80069394u, kDraw - 4);  // the local matrix, the pose and the valid flag
    }
    g::pc(kDraw);
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(4);
    if (model >= 128) {
      // a1 and a2 in the delay slots of the branch and of the jal.
      g::r(g::A0, u32(model));
      g::r(g::A1, rec + OBJ_WORLD_POS);
      g::r(g::A2, rec + OBJ_WORLD_MATRIX);
      if (!g::call(kModelPacket, 0x8006A06Cu)) return;
    } else {
      gx::skips(0x8006A06Cu, 0x8006A070u);  // the draw's call
    }
  }

  g::pc(kEpilogue);
  for (int i = 0; i < kSaved; ++i) fr.restore(g::S0 + i, kSlotS0 + 4u * u32(i));
  g::f(20, g::rdf(fr.sp() + kSlotF20));
  g::f(22, g::rdf(fr.sp() + kSlotF22));
  g::charge(gx::words(kEpilogue, 0x8006A0A4u) - 2);
  fr.pop();
  g::ret();
}
