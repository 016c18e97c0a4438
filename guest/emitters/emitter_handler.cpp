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

// Phase 4 (0x8006AA40-0x8006B5C0): the test of the link (5 words), the copy
// of the local pose with its jump on to the placement (14), the local
// matrix's arguments (4) and call, the indices read again with the tests that
// choose the side (7); the parent side's first words test its finished flag
// (4), the part side's tests fill their stretch (21 each); the break (12)
// runs on into the placement. The split is an estimate.
constexpr int kPoseTest = 5, kCopy = 14, kMatrixArgs = 4, kSides = 7;
constexpr int kVariantLead = 4, kPartTestA = 21, kPartTestB = 21, kBreakWords = 12;
static_assert(words_between(0x8006AA40u, 0x8006AA9Cu) == kPoseTest + kCopy + kMatrixArgs);
static_assert(words_between(0x8006AAA4u, 0x8006AAC0u) == kSides);
static_assert(stretch_words(ST_PART_TESTS) == kPartTestA + kPartTestB);
static_assert(stretch_words(ST_BREAK) == kBreakWords);

void world_pose() {
  const u32 r = g::r(g::S1);
  enter(ST_POSE);
  g::pc(0x8006AA40u);
  g::charge(kPoseTest);
  // A parent index outside the pool names no parent.
  if (!object_pool::in_pool(g::rds16(r + OBJ_PARENT_INDEX)) || g::rs(g::FP) >= 0) {
    pose_maths::copy_pose(r, pose_maths::LOCAL_TO_WORLD, pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(kCopy);
    gx::skips(kMatrixArgs + 2 + kSides);  // the linked way: the local matrix and the sides' tests
    placement();
    return;
  }
  gx::skips(kCopy);  // linked: the copy left out
  // Linked: the local matrix from the local angles first.
  if (!gx::call4(kAngleMatrix, 0x8006AA9Cu, u32(s32(g::rds16(r + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(r + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(r + OBJ_LOCAL_ANGLES + 4))),
                 r + OBJ_LOCAL_MATRIX))
    return;
  g::pc(0x8006AAA4u);
  const s32 p = g::rds16(r + OBJ_PARENT_INDEX), q = g::rds16(r + OBJ_PARENT_PART);
  const u32 parent = record(p);
  const bool finished = (g::rd32(parent + OBJ_STATE_FLAGS) & SF_FINISHED) != 0;
  g::charge(kSides);
  bool broken;
  if (q == p || !object_pool::in_pool(q)) {  // a part index outside the pool: the parent itself
    enter(ST_PARENT);
    g::pc(0x8006AAC0u);  // the parent variant's first words
    g::charge(kVariantLead);
    broken = finished;
    if (broken)
      gx::skips(stretch_words(ST_PARENT) - kVariantLead);  // finished: the parent's pose left out
    else if (!linked_pose(r, parent, false))
      return;
  } else {
    const u32 part = record(q);
    enter(ST_PART_TESTS);
    g::charge(kPartTestA);
    if (finished) {
      broken = true;
      gx::skips(kPartTestB);  // finished: the part's kind left out
    } else {
      broken = g::rds16(part + REC_KIND) != object_pool::KIND_PART;
      g::charge(kPartTestB);
    }
    if (!broken) {
      enter(ST_PART);
      g::charge(kVariantLead);
      if (!linked_pose(r, part, true)) return;
    }
  }
  if (broken) {
    // The link is broken: the object stays where it was.
    enter(ST_BREAK);
    g::pc(0x8006B594u);
    pose_maths::detach_pose(r, pose_maths::POSE_WITHOUT_MATRIX);
    g::charge(kBreakWords);
  }
  placement();
}

// Phase 3 (0x8006A998-0x8006AA3C): the trigger cleared and the marker set
// (6 words) before the allocation; after it the answer's test (2), the new
// record's address (8) and header (11), its word +32 with its two tests
// (2 + 2 + 2, 3 + 2) and its link halfword (2). The split is an estimate.
constexpr int kClearTrigger = 6, kAllocTest = 2, kRecordAddress = 8, kHeader = 11, kKeyLoad = 2, kKeyZeroTest = 2,
              kKeyDefault = 2, kClampTest = 3, kClamp = 2, kLinkStore = 2;
static_assert(words_between(kSpawn, 0x8006A9B0u) == kClearTrigger);
static_assert(words_between(0x8006A9B8u, 0x8006AA40u) == kAllocTest + kRecordAddress + kHeader + kKeyLoad +
                                                             kKeyZeroTest + kKeyDefault + kClampTest + kClamp +
                                                             kLinkStore);

void spawn() {
  const u32 r = g::r(g::S1);
  enter(ST_SPAWN);
  g::pc(kSpawn);
  g::wr32(r + OBJ_STATE_FLAGS, g::rd32(r + OBJ_STATE_FLAGS) & ~SF_TRIGGER);
  g::wr16(r + EMITTER_MARKER, 2);
  g::charge(kClearTrigger);
  if (!g::call(kAlloc, 0x8006A9B0u)) return;
  g::pc(0x8006A9B8u);
  const s32 n = g::rs(g::V0);
  g::charge(kAllocTest);
  if (!object_pool::in_pool(n)) {                                         // a full pool (or an answer outside it)
    gx::skips(stretch_words(ST_SPAWN) - kClearTrigger - 2 - kAllocTest);  // the new record's set-up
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
  g::charge(kRecordAddress + kHeader + kKeyLoad + kKeyZeroTest);
  if (v == 0) {
    g::wr32(s + SEQ_PARAM, 0x4000u);
    g::charge(kKeyDefault);
  } else {
    gx::skips(kKeyDefault);  // a value of its own: the default left out
  }
  g::charge(kClampTest);
  if (g::rds32(s + SEQ_PARAM) >= 0x7FFF) {
    g::wr32(s + SEQ_PARAM, 0x7FFFu);
    g::charge(kClamp);
  } else {
    gx::skips(kClamp);  // below the bound: the clamp left out
  }
  g::wr16(s + SEQ_PARENT, 0xFFFFu);
  g::charge(kLinkStore);
  world_pose();
}

// Phase 2 (0x8006A950-0x8006A994): the parent index and its test (3 words),
// the part index with its two tests (5), the part or the parent taken as the
// link (3 with the jump over the other, or 1), the parameter list's test
// (6). The split is an estimate.
constexpr int kLinkRead = 3, kPartRead = 5, kLinkPart = 3, kLinkParent = 1, kParamsTest = 6;
static_assert(stretch_words(ST_LINK) == kLinkRead + kPartRead + kLinkPart + kLinkParent + kParamsTest);

void link_select() {
  const u32 r = g::r(g::S1);
  enter(ST_LINK);
  g::pc(kLinkSelect);
  // Indices outside the pool name no record: no link, or the parent itself.
  const s32 p = object_pool::pool_index(g::rds16(r + OBJ_PARENT_INDEX));
  s32 link = -1;
  g::charge(kLinkRead);
  if (p >= 0) {
    const s32 q = object_pool::pool_index(g::rds16(r + OBJ_PARENT_PART));
    g::charge(kPartRead);
    if (q >= 0 && q != p) {
      link = q;
      g::charge(kLinkPart);
      gx::skips(kLinkParent);  // the part: the parent's move left out
    } else {
      link = p;
      g::charge(kLinkParent);
      gx::skips(kLinkPart);  // the parent: the part's move left out
    }
  } else {
    gx::skips(kPartRead + kLinkPart + kLinkParent);  // no parent: the part's tests and both moves
  }
  g::r(g::FP, u32(link));
  g::charge(kParamsTest);
  if (((g::rd32(r + EMITTER_PARAMS) + 1u) & 0xFFFFFFFEu) == 0) {
    emitter_exit();
    return;
  }
  spawn();
}

// Phase 5 (0x8006B5C4-0x8006B618): the position copied (6 words) and the
// angles' moves (3; the matrix address in the call's delay slot); after the
// call the list address (2), the kind's range test (4) and the table's word
// with the jump (5). The split is an estimate.
constexpr int kPlacePos = 6, kPlaceMoves = 3, kListCopy = 2, kSecondRange = 4, kSecondJump = 5;
static_assert(words_between(kPlacement, 0x8006B5E8u) == kPlacePos + kPlaceMoves);
static_assert(words_between(0x8006B5F0u, kLevelScatter) == kListCopy + kSecondRange + kSecondJump);

void placement() {
  const u32 r = g::r(g::S1), s = g::r(g::S7);
  enter(ST_PLACEMENT);
  g::pc(kPlacement);
  copy_words(s + SEQ_POS, r + OBJ_WORLD_POS, 3);
  g::charge(kPlacePos);
  if (!gx::call_args(kAngleMatrix, 0x8006B5E8u, kPlaceMoves, u32(s32(g::rds16(r + OBJ_WORLD_ANGLES))),
                     u32(s32(g::rds16(r + OBJ_WORLD_ANGLES + 2))), u32(s32(g::rds16(r + OBJ_WORLD_ANGLES + 4))),
                     s + SEQ_MATRIX))
    return;
  g::pc(0x8006B5F0u);
  g::wr32(s + EMITTED_PARAMS, g::rd32(r + EMITTER_PARAMS));
  const s32 k = g::rs(g::S5);
  g::charge(kListCopy + kSecondRange);
  if (u32(k) - 1u >= 9u) {
    gx::skips(kSecondJump);  // no table kind: the table's jump left out
    kind_finish(k);
    return;
  }
  g::pc(0x8006B608u);
  const u32 target = g::rd32(kSecondTable + 4u * u32(k - 1));
  switch (target) {
    case kLevelScatter:
    case kOrientedPad:
    case kOriented:
    case kBillboard:
    case kGroup1:
    case kGroup1 + kGroupStride:
    case kGroup1 + 2 * kGroupStride:
    case kGroup1 + 3 * kGroupStride:
    case kFirstWord:
    case kByDistance:
    case kKindFinish:
      g::charge(kSecondJump);
      break;
    default:
      g::charge(kSecondJump - 2);
      g::jump(target);
      return;  // the core resolves or reports it
  }
  switch (target) {
    case kLevelScatter:
      fragment_setup(false);
      return;
    case kOrientedPad:
      enter(ST_PAD);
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
    default:  // kKindFinish
      kind_finish(k);
      return;
  }
}

// Phase 1 (0x8006A864-0x8006A94C): the frame and the flag word (18 words),
// the pause, finished and skip tests (3 each) with the release (4) and the
// skip flag's clear (2), the key test (3) and the update's argument (1)
// before its call; after it the trigger (6), the kind's bound (4), the table's
// range (4) and the table's word with the jump (6). The split is an estimate.
constexpr int kEntry = 18, kPauseTest = 3, kFinishedTest = 3, kRelease = 4, kSkipTest = 3, kSkipClear = 2, kKeyTest = 3,
              kUpdateArg = 1, kTrigger = 6, kKindBound = 4, kFirstRange = 4, kFirstJump = 6;
constexpr int kBeforeUpdate =
    kEntry + kPauseTest + kFinishedTest + kRelease + kSkipTest + kSkipClear + kKeyTest + kUpdateArg;
constexpr int kAfterUpdate = kTrigger + kKindBound + kFirstRange + kFirstJump;
static_assert(words_between(kEmitter, 0x8006A8F8u) == kBeforeUpdate);
static_assert(words_between(0x8006A900u, kLinkSelect) == kAfterUpdate);

void gates() {
  enter(ST_GATES);
  const u32 sp = g::r(g::SP) - kFrame;
  g::r(g::SP, sp);
  for (const saved& k : kSaved) gx::keep_at(sp, k.reg, k.slot);
  g::wr32(sp + 112, g::f(20).bits);
  g::wr32(sp + 116, g::f(22).bits);
  const u32 r = g::r(g::A0);
  g::r(g::S1, r);
  g::wr32(r + OBJ_STATE_FLAGS, g::rd32(r + OBJ_STATE_FLAGS) | SF_RUN);
  g::charge(kEntry + kPauseTest);
  const u32 state = g::rd32(r + OBJ_STATE_FLAGS);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(stretch_words(ST_GATES) - kEntry - kPauseTest);  // paused: the rest of the gates
    emitter_exit();
    return;
  }
  g::charge(kFinishedTest);
  if (state & SF_FINISHED) {
    g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::charge(kRelease);
    gx::skips(stretch_words(ST_GATES) - kEntry - kPauseTest - kFinishedTest - kRelease);  // the rest of the gates
    emitter_exit();
    return;
  }
  g::charge(kSkipTest);
  if (g::rds16(r + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(r + OBJ_SKIP_UPDATE, 0);
    g::charge(kSkipClear);
    gx::skips(kRelease + kKeyTest + kUpdateArg + 2 + kAfterUpdate);  // the release and the rest of the gates
    emitter_exit();
    return;
  }
  g::charge(kKeyTest);
  gx::skips(kRelease + kSkipClear);  // neither the release nor the skip flag's clear
  if (g::rd32(r + REC_DESCRIPTOR) != 0) {
    if (!gx::call1(kObjectUpdate, 0x8006A8F8u, r + OBJ_STATE_FLAGS)) return;
  } else {
    gx::skips(kUpdateArg + 2);  // no key: the update's call left out
  }
  g::pc(0x8006A900u);
  const u32 f = g::rd32(r + OBJ_STATE_FLAGS);
  g::wr32(r + OBJ_STATE_FLAGS, f & ~SF_FRAME);
  g::charge(kTrigger);
  if ((f & SF_TRIGGER) == 0) {
    gx::skips(kKindBound + kFirstRange + kFirstJump);  // no trigger: the kind's tests
    emitter_exit();
    return;
  }
  const s32 k = s32(g::rd16(r + EMITTER_KIND) & 0x1FFu);
  g::r(g::S5, u32(k));
  g::charge(kKindBound);
  if (k >= 462) {
    gx::skips(kFirstRange + kFirstJump);  // no such kind: the table's test and jump
    emitter_exit();
    return;
  }
  g::r(g::FP, 0xFFFFFFFFu);
  g::charge(kFirstRange);
  if (u32(k) - 1u >= 9u) {
    gx::skips(kFirstJump);  // no table kind: on to the spawn
    spawn();
    return;
  }
  g::pc(0x8006A938u);  // the table's word and the jump, phase 1's last six words
  const u32 target = g::rd32(kFirstTable + 4u * u32(k - 1));
  switch (target) {
    case kLinkSelect:
      g::charge(kFirstJump);
      link_select();
      return;
    case kSpawn:
      g::charge(kFirstJump);
      spawn();
      return;
    default:
      g::charge(kFirstJump - 2);
      g::jump(target);
      return;  // the core resolves or reports it
  }
}

}  // namespace

// Phase 8: the registers back from the frame, and the return.
// The stretches the call did not enter are left out as a whole.
void emitter_exit() {
  enter(ST_EXIT);
  g::pc(kExit);
  const u32 sp = g::r(g::SP);
  for (const saved& k : kSaved) gx::restore_at(sp, k.reg, k.slot);
  g::f(22, g::fs::of_bits(g::rd32(sp + 116)));
  g::f(20, g::fs::of_bits(g::rd32(sp + 112)));
  g::r(g::SP, sp + kFrame);
  g::charge(stretch_words(ST_EXIT) - 2);  // the jr ra and its delay slot are the caller's call's
  int left = 0;
  for (u32 i = 0; i < ST_COUNT; ++i)
    if ((stretches_entered & (1u << i)) == 0) left += stretch_words(i);
  gx::skips(left);
  g::ret();
}

}  // namespace emitters

using namespace emitters;

namespace {

// The routine at its start or at one of its interior entries.
void emitter_entry(u32 pc) {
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
      enter(ST_PAD);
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

}  // namespace

// a0 = the emitter record. Interior entries: the targets of the two dispatch
// tables (the second one's blocks find the new record in s7, the kind in s5
// and the link index in fp) and the kind finish.
GUEST_ROUTINE(8006A864, 8006C908, kLinkSelect, kSpawn, kLevelScatter, kOrientedPad, kOriented, kBillboard, kGroup1,
              kGroup1 + kGroupStride, kGroup1 + 2 * kGroupStride, kGroup1 + 3 * kGroupStride, kFirstWord, kByDistance,
              kKindFinish) {
  // Each call starts with no stretch entered; an emitter that a stub of the
  // tests enters on the way keeps its own.
  const u32 outer = stretches_entered;
  stretches_entered = 0;
  emitter_entry(pc);
  stretches_entered = outer;
}
