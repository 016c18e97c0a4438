// The emitter's per-frame handler: its gates (pause, finished, skip, the
// common-block update, the trigger), the link it follows, the new pool record
// it spawns on a trigger, its world pose (own, or in a parent's frame), the
// new record's placement and the dispatch by kind to the block that
// configures it, and the common exit.
#include "guest/emitters/emitters.h"
#include "guest/pose_maths/pose_maths.h"

namespace emitters {

namespace {

// Registers the routine keeps in its frame, with their slots.
struct saved {
  int reg;
  u32 slot;
};
constexpr saved kSaved[] = {{g::S0, 72}, {g::S1, 76}, {g::S2, 80},  {g::S3, 84},  {g::S4, 88},
                            {g::S5, 92}, {g::S6, 96}, {g::S7, 100}, {g::FP, 104}, {g::RA, 108}};

void copy_words(u32 dst, u32 src, int n) {
  for (int i = 0; i < n; ++i) g::wr32(dst + 4u * u32(i), g::rd32(src + 4u * u32(i)));
}

void placement();

// Phase 4: the world pose; every case continues with the placement.
void world_pose() {
  const u32 r = g::r(g::S1);
  g::pc(0x8006AA40u);
  g::charge(4);
  // A parent index outside the pool names no parent.
  if (!object_pool::in_pool(g::rds16(r + OBJ_PARENT_INDEX)) || g::rs(g::FP) >= 0) {
    pose_maths::copy_pose(r, pose_maths::LOCAL_TO_WORLD, pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(14);
    placement();
    return;
  }
  // Linked: the local matrix from the local angles first.
  if (!gx::call4(kAngleMatrix, 0x8006AA9Cu, u32(s32(g::rds16(r + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(r + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(r + OBJ_LOCAL_ANGLES + 4))),
                 r + OBJ_LOCAL_MATRIX))
    return;
  g::pc(0x8006AAA4u);
  const s32 p = g::rds16(r + OBJ_PARENT_INDEX), q = g::rds16(r + OBJ_PARENT_PART);
  const u32 parent = record(p);
  const bool finished = (g::rd32(parent + OBJ_STATE_FLAGS) & SF_FINISHED) != 0;
  g::charge(12);
  bool broken;
  if (q == p || !object_pool::in_pool(q)) {  // a part index outside the pool: the parent itself
    broken = finished;
    if (!broken && !linked_pose(r, parent, false)) return;
  } else {
    const u32 part = record(q);
    broken = finished || g::rds16(part + REC_KIND) != object_pool::KIND_PART;
    g::charge(4);
    if (!broken && !linked_pose(r, part, true)) return;
  }
  if (broken) {
    // The link is broken: the object stays where it was.
    g::pc(0x8006B594u);
    pose_maths::detach_pose(r, pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(16);
  }
  placement();
}

// Phase 3: the trigger is taken and a new record made.
void spawn() {
  const u32 r = g::r(g::S1);
  g::pc(kSpawn);
  g::wr32(r + OBJ_STATE_FLAGS, g::rd32(r + OBJ_STATE_FLAGS) & ~SF_TRIGGER);
  g::wr16(r + EMITTER_MARKER, 2);
  g::charge(6);
  if (!g::call(kAlloc, 0x8006A9B0u)) return;
  g::pc(0x8006A9B8u);
  const s32 n = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(n)) {  // a full pool (or an answer outside it)
    emitter_exit();
    return;
  }
  const u32 s = record(n);
  g::r(g::S7, s);
  g::wr16(s + REC_INDEX, u16(n));
  g::wr16(s + REC_FLAGS, object_pool::RECF_DEFERRED);
  g::wr16(s + REC_KIND, u16(object_pool::KIND_TYPED));
  for (u32 o = 14; o <= 20; o += 2) g::wr16(s + o, 0);
  g::wr16(s + SEQ_FRAME, 0);
  const u32 v = g::rd16(r + EMITTER_NEW_KEY);
  g::wr32(s + SEQ_PARAM, v);
  if (v == 0) g::wr32(s + SEQ_PARAM, 0x4000u);
  if (g::rds32(s + SEQ_PARAM) >= 0x7FFF) g::wr32(s + SEQ_PARAM, 0x7FFFu);
  g::wr16(s + SEQ_PARENT, 0xFFFFu);
  g::charge(30);
  world_pose();
}

// Phase 2: the link index from the parent and part indices.
void link_select() {
  const u32 r = g::r(g::S1);
  g::pc(kLinkSelect);
  // Indices outside the pool name no record: no link, or the parent itself.
  const s32 p = object_pool::pool_index(g::rds16(r + OBJ_PARENT_INDEX));
  s32 link = -1;
  if (p >= 0) {
    const s32 q = object_pool::pool_index(g::rds16(r + OBJ_PARENT_PART));
    link = (q >= 0 && q != p) ? q : p;
  }
  g::r(g::FP, u32(link));
  g::charge(10);
  if (((g::rd32(r + EMITTER_PARAMS) + 1u) & 0xFFFFFFFEu) == 0) {
    g::charge(4);
    emitter_exit();
    return;
  }
  g::charge(4);
  spawn();
}

// Phase 5: the new record at the emitter's world pose, then the kind's block.
void placement() {
  const u32 r = g::r(g::S1), s = g::r(g::S7);
  g::pc(kPlacement);
  copy_words(s + SEQ_POS, r + OBJ_WORLD_POS, 3);
  g::charge(6);
  if (!gx::call4(kAngleMatrix, 0x8006B5E8u, u32(s32(g::rds16(r + OBJ_WORLD_ANGLES))),
                 u32(s32(g::rds16(r + OBJ_WORLD_ANGLES + 2))), u32(s32(g::rds16(r + OBJ_WORLD_ANGLES + 4))),
                 s + SEQ_MATRIX))
    return;
  g::pc(0x8006B5F0u);
  g::wr32(s + EMITTED_PARAMS, g::rd32(r + EMITTER_PARAMS));
  const s32 k = g::rs(g::S5);
  g::charge(6);
  if (u32(k) - 1u >= 9u) {
    kind_finish(k);
    return;
  }
  g::pc(0x8006B608u);
  const u32 target = g::rd32(kSecondTable + 4u * u32(k - 1));
  g::charge(6);
  switch (target) {
    case kLevelScatter:
      fragment_setup(false);
      return;
    case kOrientedPad:
      g::charge(1);
      [[fallthrough]];
    case kOriented:
      fragment_setup(true);
      return;
    case kBillboard:
      billboard_setup();
      return;
    case kGroup1:
      spawn_group(1);
      return;
    case kGroup1 + kGroupStride:
      spawn_group(2);
      return;
    case kGroup1 + 2 * kGroupStride:
      spawn_group(3);
      return;
    case kGroup1 + 3 * kGroupStride:
      spawn_group(4);
      return;
    case kFirstWord:
      first_word_kind();
      return;
    case kByDistance:
      distance_kind();
      return;
    case kKindFinish:
      kind_finish(k);
      return;
    default:
      g::jump(target);
      return;  // the core resolves or reports it
  }
}

// Phase 1: the gates, then the first dispatch by kind.
void gates() {
  const u32 sp = g::r(g::SP) - kFrame;
  g::r(g::SP, sp);
  for (const saved& k : kSaved) gx::keep_at(sp, k.reg, k.slot);
  g::wr32(sp + 112, g::f(20).bits);
  g::wr32(sp + 116, g::f(22).bits);
  const u32 r = g::r(g::A0);
  g::r(g::S1, r);
  g::wr32(r + OBJ_STATE_FLAGS, g::rd32(r + OBJ_STATE_FLAGS) | SF_RUN);
  g::charge(18);
  const u32 state = g::rd32(r + OBJ_STATE_FLAGS);
  if (g::rds16(prog::kPause) != 0) {
    g::charge(3);
    emitter_exit();
    return;
  }
  if (state & SF_FINISHED) {
    g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::charge(8);
    emitter_exit();
    return;
  }
  if (g::rds16(r + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(r + OBJ_SKIP_UPDATE, 0);
    g::charge(8);
    emitter_exit();
    return;
  }
  g::charge(8);
  if (g::rd32(r + REC_DESCRIPTOR) != 0) {
    if (!gx::call1(kObjectUpdate, 0x8006A8F8u, r + OBJ_STATE_FLAGS)) return;
  }
  g::pc(0x8006A900u);
  const u32 f = g::rd32(r + OBJ_STATE_FLAGS);
  g::wr32(r + OBJ_STATE_FLAGS, f & ~SF_FRAME);
  g::charge(6);
  if ((f & SF_TRIGGER) == 0) {
    emitter_exit();
    return;
  }
  const s32 k = s32(g::rd16(r + EMITTER_KIND) & 0x1FFu);
  g::r(g::S5, u32(k));
  g::charge(4);
  if (k >= 462) {
    emitter_exit();
    return;
  }
  g::r(g::FP, 0xFFFFFFFFu);
  g::charge(3);
  if (u32(k) - 1u >= 9u) {
    spawn();
    return;
  }
  g::pc(0x8006A940u);
  const u32 target = g::rd32(kFirstTable + 4u * u32(k - 1));
  g::charge(6);
  switch (target) {
    case kLinkSelect:
      link_select();
      return;
    case kSpawn:
      spawn();
      return;
    default:
      g::jump(target);
      return;  // the core resolves or reports it
  }
}

}  // namespace

// Phase 8: the registers back from the frame, and the return.
void emitter_exit() {
  g::pc(kExit);
  const u32 sp = g::r(g::SP);
  for (const saved& k : kSaved) gx::restore_at(sp, k.reg, k.slot);
  g::f(22, g::fs::of_bits(g::rd32(sp + 116)));
  g::f(20, g::fs::of_bits(g::rd32(sp + 112)));
  g::r(g::SP, sp + kFrame);
  g::charge(15);
  g::ret();
}

}  // namespace emitters

using namespace emitters;

// a0 = the emitter record. Interior entries: the targets of the two dispatch
// tables (the second one's blocks find the new record in s7, the kind in s5
// and the link index in fp) and the kind finish.
GUEST_ROUTINE(8006A864, 8006C908, kLinkSelect, kSpawn, kLevelScatter, kOrientedPad, kOriented, kBillboard, kGroup1,
              kGroup1 + kGroupStride, kGroup1 + 2 * kGroupStride, kGroup1 + 3 * kGroupStride, kFirstWord, kByDistance,
              kKindFinish) {
  switch (pc) {
    case kLinkSelect:
      link_select();
      return;
    case kSpawn:
      spawn();
      return;
    case kLevelScatter:
      fragment_setup(false);
      return;
    case kOrientedPad:
      g::charge(1);
      [[fallthrough]];
    case kOriented:
      fragment_setup(true);
      return;
    case kBillboard:
      billboard_setup();
      return;
    case kGroup1:
      spawn_group(1);
      return;
    case kGroup1 + kGroupStride:
      spawn_group(2);
      return;
    case kGroup1 + 2 * kGroupStride:
      spawn_group(3);
      return;
    case kGroup1 + 3 * kGroupStride:
      spawn_group(4);
      return;
    case kFirstWord:
      first_word_kind();
      return;
    case kByDistance:
      distance_kind();
      return;
    case kKindFinish:
      kind_finish(g::rs(g::S5));
      return;
    default:
      gates();
      return;
  }
}
