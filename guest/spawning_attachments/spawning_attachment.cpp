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

s32 carried(u32 pos, u32 mat, u32 j, fs k, u32 origin) {
  g::charge(38);
  return pose_maths::offset_axis(pos, mat, j, k, origin);
}

}  // namespace spawning_attachments

namespace {

constexpr u32 kFrame = 56, kSlotRa = 44, kSlotF20 = 48, kSlotF22 = 52;
// s0 .. s6 at sp + 16 .. sp + 40.
constexpr u32 kSlotS0 = 16;
constexpr int kSaved = 7;

// One of the four copies of the world-pose computation: where its world
// position starts, its scale constant, the first constant of each of its
// five angle conversions, the sites of its five arctangent calls and of its
// matrix product.
struct pose_copy {
  u32 position_at;
  u32 k0;
  u32 k1[5];
  u32 atan_at[5];
  u32 product_at;
};
constexpr pose_copy kSpawnParent{0x80068714u,
                                 0x802C0910u,
                                 {0x802C0914u, 0x802C0920u, 0x802C092Cu, 0x802C0938u, 0x802C0944u},
                                 {0x80068904u, 0x80068974u, 0x800689C8u, 0x80068A74u, 0x80068C10u},
                                 0x80068898u};
constexpr pose_copy kSpawnPart{0x80068D3Cu,
                               0x802C0950u,
                               {0x802C0954u, 0x802C0960u, 0x802C096Cu, 0x802C0978u, 0x802C0984u},
                               {0x80068F2Cu, 0x80068FC0u, 0x8006903Cu, 0x800690E8u, 0x80069284u},
                               0x80068EC0u};
constexpr pose_copy kFrameParent{0x80069408u,
                                 0x802C0990u,
                                 {0x802C0994u, 0x802C09A0u, 0x802C09ACu, 0x802C09B8u, 0x802C09C4u},
                                 {0x800695F8u, 0x80069668u, 0x800696BCu, 0x80069768u, 0x80069904u},
                                 0x8006958Cu};
constexpr pose_copy kFramePart{0x80069A3Cu,
                               0x802C09D0u,
                               {0x802C09D4u, 0x802C09E0u, 0x802C09ECu, 0x802C09F8u, 0x802C0A04u},
                               {0x80069C2Cu, 0x80069CC0u, 0x80069D3Cu, 0x80069DE8u, 0x80069F84u},
                               0x80069BC0u};

// The world pose of `rec` carried by the position at `pos` and the Q14
// matrix at `mat` (a parent object's or a model part's): world position,
// world matrix through the product, then the three world angles read back
// from the world matrix. False while an unwind passes.
bool world_pose(u32 rec, u32 pos, u32 mat, const pose_copy& c) {
  g::pc(c.position_at);
  const fs k0 = g::rdf(c.k0);
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(carried(rec + OBJ_LOCAL_POS, mat, j, k0, pos + 4 * j)));
  g::pc(c.product_at - 12);
  if (!gx::call_args(kMatrixProduct, c.product_at, 3, mat, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return false;

  // The three world angles read back from the world matrix, each stored as
  // it comes, the matrix read again after every call.
  const pose_maths::row_one_step a{.matrix = rec + OBJ_WORLD_MATRIX,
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
                                   .charge = {.entry = 8,
                                              .pole = 6,
                                              .upright = 6,
                                              .general = 4,
                                              .arctan = 2,
                                              .x_args = 12,
                                              .projections = 40,
                                              .w_length = 12,
                                              .y_args = 4,
                                              .tail = 3,
                                              .conv = 9,
                                              .length_exit = 0,
                                              .upright_test = 0}};
  return pose_maths::row_one_angles(a);
}

// The record lets go of its carrier for good.
void let_go(u32 rec) {
  g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
  g::wr16(rec + OBJ_PARENT_PART, 0xFFFF);
  g::charge(3);
}
// The world pose kept as the local pose.
void world_to_local(u32 rec) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * i, g::rd16(rec + OBJ_WORLD_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_LOCAL_MATRIX + 2 * i, g::rd16(rec + OBJ_WORLD_MATRIX + 2 * i));
  g::charge(31);
}
// The local pose taken as the world pose.
void local_to_world(u32 rec) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(30);
}

// The local rotation matrix of the local angles. False while an unwind passes.
bool local_matrix(u32 rec, u32 site) {
  return gx::call_args(kRotYXZ, site, 5, u32(g::rds16(rec + OBJ_LOCAL_ANGLES)),
                       u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2)), u32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4)),
                       rec + OBJ_LOCAL_MATRIX);
}

// What carries the record: nothing, the parent object, or a model part.
object_pool::carrier_kind choose(u32 rec, u32 at) {
  g::pc(at);
  return object_pool::carrier_of(rec, 3, 5);
}

// The parent's release request, and for a model part its kind: whether the
// record still follows its carrier.
bool parent_stays(u32 rec, u32 at) {
  g::pc(at);
  const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::charge(12);
  return (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) == 0;
}
bool part_stays(u32 rec, u32 at) {
  g::pc(at);
  const u32 part = record(g::rds16(rec + OBJ_PARENT_PART));
  const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
  g::charge(22);
  if (g::rd32(parent + OBJ_STATE_FLAGS) & OBJF_REMOVE) return false;
  g::charge(4);
  return g::rds16(part + REC_KIND) == KIND_PART;
}

// The spawn path's world pose. False while an unwind passes.
bool spawn_pose(u32 rec) {
  switch (choose(rec, 0x800686B4u)) {
    case object_pool::CARRIED_BY_NONE:
      g::pc(0x800692DCu);
      local_to_world(rec);
      return true;
    case object_pool::CARRIED_BY_PARENT:
      if (parent_stays(rec, 0x800686D4u)) {
        const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
        return world_pose(rec, parent + OBJ_WORLD_POS, parent + OBJ_WORLD_MATRIX, kSpawnParent);
      }
      break;
    case object_pool::CARRIED_BY_PART:
      if (part_stays(rec, 0x80068C44u)) {
        const u32 part = record(g::rds16(rec + OBJ_PARENT_PART));
        return world_pose(rec, part + PART_POS, part + PART_MATRIX, kSpawnPart);
      }
      break;
  }
  // Detach: the world pose as it stands becomes the local pose.
  g::pc(0x80068CB8u);
  let_go(rec);
  world_to_local(rec);
  return true;
}

// The per-frame path's world pose; every route ends with the valid flag.
// False while an unwind passes.
bool frame_pose(u32 rec) {
  bool detach = false;
  switch (choose(rec, 0x800693A8u)) {
    case object_pool::CARRIED_BY_NONE:
      g::pc(0x80069FDCu);
      local_to_world(rec);
      break;
    case object_pool::CARRIED_BY_PARENT:
      if (parent_stays(rec, 0x800693C8u)) {
        const u32 parent = record(g::rds16(rec + OBJ_PARENT_INDEX));
        if (!world_pose(rec, parent + OBJ_WORLD_POS, parent + OBJ_WORLD_MATRIX, kFrameParent)) return false;
      } else {
        detach = true;
      }
      break;
    case object_pool::CARRIED_BY_PART:
      if (part_stays(rec, 0x80069938u)) {
        const u32 part = record(g::rds16(rec + OBJ_PARENT_PART));
        if (!world_pose(rec, part + PART_POS, part + PART_MATRIX, kFramePart)) return false;
      } else {
        detach = true;
      }
      break;
  }
  if (detach) {
    // A pose never formed takes the local pose; a formed one stays where
    // it is and becomes the local pose.
    g::pc(0x800699ACu);
    let_go(rec);
    g::charge(3);
    if (g::rds16(rec + SPAWNER_VALID) == 0) {
      g::pc(0x80069FDCu);
      local_to_world(rec);
    } else {
      world_to_local(rec);
    }
  }
  g::pc(0x8006A054u);
  g::wr16(rec + SPAWNER_VALID, 1);
  g::charge(2);
  return true;
}

// Serves a spawn request: a new record of the requested kind, initialised
// from the kind table. Returns the new record's address, 0 when the pool is
// full, or 1 while an unwind passes.
u32 spawn_record(u32 rec, u32 kind) {
  g::pc(0x800685D0u);
  if (!g::call(kAlloc, 0x800685D0u)) return 1;
  g::pc(0x800685D8u);
  const s32 n = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(n)) return 0;  // a full pool (or an answer outside it)
  const u32 rn = record(n);
  g::charge(14);
  g::wr16(rn + REC_INDEX, u16(n));
  g::wr16(rn + REC_FLAGS, RECF_DEFERRED);
  g::wr16(rn + REC_KIND, KIND_TYPED);
  for (u32 i = 0; i < 4; ++i) g::wr16(rn + REC_WORK + 2 * i, 0);
  g::wr16(rn + SEQ_PARENT, 0xFFFF);
  g::wr16(rn + SEQ_FRAME, 0);
  g::charge(9);
  g::pc(0x80068634u);
  g::charge(3);
  if (kind == kSwitchKind && (gx::io_rd16(kDipSwitches) & kDipKindBit) == 0) kind = kSwitchedKind;
  g::pc(0x80068658u);
  const u32 e = kKindTable + 8 * kind;
  g::wr32(rn + SEQ_TABLE, g::rd32(e));
  const u32 h = g::rd32(e + 4);
  g::wr32(rn + REC_HANDLER, h);
  g::charge(9);
  if (h == 0) {
    g::wr32(rn + REC_HANDLER, kBlendedDraw);
    g::charge(2);
  }
  g::pc(0x80068688u);
  g::wr32(rn + SEQ_PARAM, g::rd16(rec + SPAWNER_KEY));
  g::charge(2);
  return rn;
}

// Entry tests and the spawn path. Returns 0 to go on with the per-frame
// path, 1 when the routine is done, -1 while an unwind passes.
int entry_and_spawn(u32 rec) {
  g::pc(0x80068540u);
  g::charge(5);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
    g::charge(4);
    return 1;
  }
  g::pc(0x80068564u);
  g::charge(3);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(2);
    return 1;
  }
  g::pc(0x80068578u);
  g::charge(3);
  if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
    g::r(g::A0, rec + OBJ_STATE_FLAGS);
    g::charge(1);
    if (!g::call(kObjectUpdate, 0x80068584u)) return -1;
  }
  g::pc(0x8006858Cu);
  const u32 w = g::rd32(rec + OBJ_STATE_FLAGS);
  g::wr32(rec + OBJ_STATE_FLAGS, w & ~OBJF_ONE_FRAME);
  g::charge(7);
  if ((w & SPAWNER_SPAWN) == 0) return 0;

  g::pc(0x800685A8u);
  g::wr32(rec + OBJ_STATE_FLAGS, w & ~OBJF_ONE_FRAME & ~SPAWNER_SPAWN);
  g::wr16(rec + SPAWNER_HOLD, 2);
  g::charge(5);
  g::pc(0x800685BCu);
  const u32 kind = g::rd16(rec + SPAWNER_KIND) & 0x01FFu;
  g::charge(4);
  if (kind >= kSpawnKinds) return 0;
  const u32 rn = spawn_record(rec, kind);
  if (rn == 1) return -1;
  if (rn == 0) return 1;
  g::r(g::S4, rn);

  g::pc(0x80068690u);
  g::charge(3);
  if (g::rds16(rec + SPAWNER_VALID) == 0) {
    g::pc(0x8006869Cu);
    g::wr16(rec + SPAWNER_VALID, 1);
    if (!local_matrix(rec, 0x800686ACu)) return -1;
    if (!spawn_pose(rec)) return -1;
  }
  // Hand-over: the new record takes the world position and the matrix of
  // the world angles; the handled record is not drawn in this call.
  g::pc(0x80069354u);
  for (u32 i = 0; i < 3; ++i) g::wr32(rn + SEQ_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i));
  g::charge(6);
  if (!gx::call_args(kRotXYZ, 0x80069378u, 4, u32(g::rds16(rec + OBJ_WORLD_ANGLES)),
                     u32(g::rds16(rec + OBJ_WORLD_ANGLES + 2)), u32(g::rds16(rec + OBJ_WORLD_ANGLES + 4)),
                     rn + SEQ_MATRIX))
    return -1;
  g::pc(0x80069380u);
  g::charge(2);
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
  g::charge(11);

  g::pc(0x80068534u);
  g::charge(3);
  bool frame_path = true;
  if (g::rds16(kPause) == 0) {
    const int r = entry_and_spawn(rec);
    if (r < 0) return;
    frame_path = r == 0;
  }
  if (frame_path) {
    g::pc(0x80069388u);
    g::charge(3);
    if (g::rds16(rec + SPAWNER_HOLD) == 0) {
      g::pc(0x80069394u);
      if (!local_matrix(rec, 0x800693A0u)) return;
      if (!frame_pose(rec)) return;
    }
    g::pc(0x8006A05Cu);
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(3);
    if (model >= 128) {
      if (!gx::call3(kModelPacket, 0x8006A06Cu, u32(model), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX)) return;
    }
  }

  g::pc(0x8006A074u);
  for (int i = 0; i < kSaved; ++i) fr.restore(g::S0 + i, kSlotS0 + 4u * u32(i));
  g::f(20, g::rdf(fr.sp() + kSlotF20));
  g::f(22, g::rdf(fr.sp() + kSlotF22));
  g::charge(12);
  fr.pop();
  g::ret();
}
