// Kind blocks that make the new record the first of a group: each entry of
// the emitter's parameter list gives a kind, an offset, a scale, a velocity
// and a width; the first describes the new record, each further one a child
// record made as a copy of it. Every record carries the block's group level.
#include "guest/emitters/emitters.h"

namespace emitters {

namespace {

constexpr u32 kEntryWords = 9;

// The words of a member's steps (176 in all), an estimate: the first kind's
// test (6) and the release with its jump to the exit (6); a kind's data word
// and handler (16) before the follow-up map's move and call and the store of
// its answer (1); the group offset kept (8); the values of an entry (30)
// with the scale's default (2) and bound (1); a child's pass (103): its
// kind's test (6), the allocation's call and its test (2), the header (16),
// the copy's set-up (5) and one pass of its copy loop (5), the kind, the
// move by its offset (12), the values and the branch back (2).
constexpr int kKindTestWords = 6, kReleaseWords = 6, kTakeKindWords = 16, kOffsetWords = 8, kValuesWords = 30,
              kScaleDefault = 2, kScaleBound = 1, kChildKindTest = 6, kAllocTest = 2, kChildHeader = 16, kCopySetup = 5,
              kCopyPass = 5, kChildMove = 12, kBackWords = 2;
constexpr int kTakeKind = kTakeKindWords + 1 + 2 + 1;
constexpr int kValues = kValuesWords + kScaleDefault + kScaleBound;
constexpr int kHead = kKindTestWords + kReleaseWords + kTakeKind + kOffsetWords + kValues;
constexpr int kChildPass = kChildKindTest + 2 + kAllocTest + kChildHeader + kCopySetup + kCopyPass + kTakeKind +
                           kChildMove + kValues + kBackWords;
constexpr u32 kCopiedWords = 38;  // bytes +24 .. +175
static_assert(stretch_words(ST_GROUP1) == kHead + kChildPass);
// The call sites, by the words before them.
constexpr u32 kHeadMapSite = 4u * (kKindTestWords + kReleaseWords + kTakeKindWords + 1);
constexpr u32 kAllocSite = 4u * (kHead + kChildKindTest);
constexpr u32 kChildMapSite =
    kAllocSite + 4u * (2 + kAllocTest + kChildHeader + kCopySetup + kCopyPass + kTakeKindWords + 1);

// Kind table data word and (follow-up) handler of kind k into record c; the
// follow-up map is called from `at`. False while an unwind passes.
bool take_kind(u32 c, s32 k, u32 at) {
  const u32 e = kind_entry(k);
  g::wr32(c + SEQ_TABLE, g::rd32(e));
  const u32 h = g::rd32(e + 4);
  g::wr32(c + REC_HANDLER, h != 0 ? h : kViewSequence);
  g::charge(kTakeKindWords);
  if (!gx::call1(kCounterpart, at, g::rd32(c + REC_HANDLER))) return false;
  g::pc(at + 8);
  g::wr32(c + REC_HANDLER, g::r(g::V0));
  g::charge(1);
  return true;
}

// Scale, velocity, width and group level of entry q into record c.
void take_values(u32 c, u32 q, u32 level) {
  u32 scale = 2u * g::rd32(q + 16);
  g::charge(kValuesWords);
  if (s32(scale) <= 0) {
    scale = 0x4000u;
    g::charge(kScaleDefault);
  } else {
    gx::skips(kScaleDefault);  // above 0: no default
  }
  if (s32(scale) >= 0x7FFF) {
    scale = 0x7FFFu;
    g::charge(kScaleBound);
  } else {
    gx::skips(kScaleBound);  // below the bound: kept
  }
  g::wr32(c + SEQ_PARAM, scale);
  for (u32 i = 0; i < 3; ++i) g::wr32(c + EMITTED_VEL + 4 * i, g::rd32(q + 20 + 4 * i));
  g::wr16(c + EMITTED_GROUP_W, u16(2u * g::rd32(q + 32)));
  g::wr16(c + EMITTED_GROUP_A, u16(level));
  g::wr16(c + EMITTED_GROUP_B, u16(level));
}

}  // namespace

void spawn_group(u32 level) {
  const u32 base = kGroup1 + kGroupStride * (level - 1);
  const u32 r = g::r(g::S7);
  enter(ST_GROUP1 + (level - 1));
  g::pc(base);
  const s32 k = g::rds32(g::rd32(r + EMITTED_PARAMS));
  g::charge(kKindTestWords);
  if (!valid_kind(k)) {
    g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::wr32(r + REC_HANDLER, kEmptyHandler);
    g::charge(kReleaseWords);
    gx::skips(kHead + kChildPass - kKindTestWords - kReleaseWords);  // no such kind: the rest of the member
    emitter_exit();
    return;
  }
  gx::skips(kReleaseWords);  // a kind of the table: the release left out
  if (!take_kind(r, k, base + kHeadMapSite)) return;
  const u32 p = g::rd32(r + EMITTED_PARAMS);
  const u32 sp = g::r(g::SP);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + kScratch + 4 * i, g::rd32(p + 4 + 4 * i));
  g::charge(kOffsetWords);
  take_values(r, p, level);

  for (u32 q = p + 4 * kEntryWords;; q += 4 * kEntryWords) {
    g::pc(base + kAllocSite - 4u * kChildKindTest);
    const s32 ck = g::rds32(q);
    g::charge(kChildKindTest);
    if (!valid_kind(ck)) {
      gx::skips(kChildPass - kChildKindTest);  // the end of the list: the child left out
      break;
    }
    if (!g::call(kAlloc, base + kAllocSite)) return;
    g::pc(base + kAllocSite + 8);
    const s32 n = g::rs(g::V0);
    g::charge(kAllocTest);
    if (!object_pool::in_pool(n)) {                             // a full pool (or an answer outside it)
      gx::skips(kChildPass - kChildKindTest - 2 - kAllocTest);  // no record: the child left out
      break;
    }
    const u32 c = record(n);
    g::wr16(c + REC_INDEX, u16(n));
    g::wr16(c + REC_FLAGS, object_pool::RECF_DEFERRED);
    g::wr16(c + REC_KIND, u16(object_pool::KIND_TYPED));
    for (u32 o = 14; o <= 20; o += 2) g::wr16(c + o, 0);
    g::charge(kChildHeader + kCopySetup);
    for (u32 i = 0; i < kCopiedWords; ++i) {
      g::wr32(c + 24 + 4 * i, g::rd32(r + 24 + 4 * i));
      gx::counted_pass(i, kCopiedWords, kCopyPass);
    }
    const s32 kq = g::rds32(q);
    if (!take_kind(c, kq, base + kChildMapSite)) return;
    for (u32 i = 0; i < 3; ++i) g::wr32(c + SEQ_POS + 4 * i, g::rd32(c + SEQ_POS + 4 * i) + g::rd32(q + 4 + 4 * i));
    g::charge(kChildMove);
    take_values(c, q, level);
    gx::loop_pass(kBackWords, kChildPass);
  }
  group_end();
}

// The common end of the four blocks: the new record moved by the group
// offset, the last store in the delay slot of the jump to the exit (13
// words, an estimate).
void group_end() {
  const u32 r = g::r(g::S7), sp = g::r(g::SP);
  enter(ST_GROUP_END);
  g::pc(kGroupEnd);
  for (u32 i = 0; i < 3; ++i)
    g::wr32(r + SEQ_POS + 4 * i, g::rd32(r + SEQ_POS + 4 * i) + g::rd32(sp + kScratch + 4 * i));
  g::charge(stretch_words(ST_GROUP_END));
  emitter_exit();
}

}  // namespace emitters
