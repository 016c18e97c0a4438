// A play record closed into the play-time totals and counts (continuations
// filed under the kind of their game) with the link count; and a finished
// game filed into the ratio and time histograms and the table by
// continuations and end position of its kind.
#include "guest/bookkeeping/bookkeeping.h"

using namespace bookkeeping;

namespace {

constexpr u32 kRecordFrames = 0x802F3FB0u, kKind = 0x802F3FB4u, kLinkKind = 0x802F3FB8u;
constexpr u32 kGameFrames = 0x802F3FBCu, kContinuations = 0x802F3FC0u, kRatioCount = 0x802F3FC4u,
              kRatioBase = 0x802F3FC8u, kEndPosition = 0x802F3FCCu;
constexpr u32 kPreviousKind = 0x802CE7F0u;
constexpr u32 KIND_CONTINUATION = 4;
constexpr u32 kFramesPerTimeBucket = 7200;
constexpr u32 kBuckets = 10;

void add32(u32 addr, u32 v) {
  g::wr32(addr, g::rd32(addr) + v);
  g::charge(4);
}

u32 capped(u32 v) { return v >= kBuckets ? kBuckets - 1 : v; }

// The record's frames and one count added by kind 1-3 to the words at
// `time_at` and `count_at` (4 apart by kind), nothing for another kind. Its
// words (kByKindWords, an estimate): the kind's range test 4, the table's
// jump 6, a case block of 10 for each kind (the two adds 8, the jump to the
// join 2).
constexpr int kCaseBlock = 10, kByKindWords = 4 + 6 + 3 * kCaseBlock;
void add_by_kind(u32 k, u32 time_at, u32 count_at, u32 frames) {
  g::charge(4);
  if (k >= 1 && k <= 3) {
    g::charge(6);
    add32(word(time_at + 4u * (k - 1)), frames);
    add32(word(count_at + 4u * (k - 1)), 1);
    g::charge(2);
    gx::skips(2 * kCaseBlock);  // the other kinds' blocks
  } else {
    gx::skips(6 + 3 * kCaseBlock);  // the table's jump, the kinds' blocks
  }
}

// The steps of filing a finished game, in the order of its range, and their
// words: the split is an estimate (only the range is given). The frame's sp
// move and ra store 2, the loads and the ratio's tests 6, the ratio's divide
// 5, the time, group and element 16 (the frames' divide among them), each
// kind's test 3 and its block 22 (the three adds 14, their addresses 6, the
// jump to the save 2), the save walk's set-up 4 (the first block's number,
// the bytes to save, the block's address 2); then a save pass 12 (its call
// after its first 4 words), the end 5, the ra's reload and the return's
// pair. The estimates hold their share of the range's words that no step
// names, in proportion to their words, charged at the step's start; the
// frame's, the save pass's and the end's own words hold none. So a path
// charges the shares of the steps it runs and declares those of the steps
// it leaves out.
constexpr int kKindTest = 3, kKindBlock = 22;
constexpr gx::step kFileSteps[] = {
    {.name = "frame", .fixed = 2},
    {.name = "loads", .words = 6},
    {.name = "divide", .words = 5},
    {.name = "indices", .words = 16},
    {.name = "kind1_test", .words = kKindTest},
    {.name = "kind1_block", .words = kKindBlock},
    {.name = "kind2_test", .words = kKindTest},
    {.name = "kind2_block", .words = kKindBlock},
    {.name = "save_set_up", .words = 4},
    {.name = "save_pass", .fixed = 12},
    {.name = "end", .fixed = 5},
    {.name = "ra_reload", .fixed = 1},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kFile = gx::lay_out({.first = 0x8001262Cu, .last = 0x80012804u}, kFileSteps);
constexpr gx::laid<kFile> lay;
// A divide's word takes 36 cycles.
constexpr int kDivide = 36;

}  // namespace

// File the finished game into the statistics of its kind.
GUEST_ROUTINE(8001262C, 80012804) {
  gx::frame fr(32, 24, gx::charged);
  const u32 c = g::rd32(kRatioCount), b = g::rd32(kRatioBase);
  u32 ratio = 0;
  lay.run("loads");
  if (b != 0 && c != 0) {
    gx::host_divides(1);
    g::charge(lay.with("divide") - 1 + kDivide);
    ratio = capped((10u * c - 1u) / b);
  } else {
    lay.skip("divide");  // the ratio's divide
  }
  const u32 time = capped(g::rd32(kGameFrames) / kFramesPerTimeBucket);
  const u32 group = capped(g::rd32(kContinuations));
  const u32 element = g::rd32(kEndPosition);
  const u32 kind = g::rd32(kPreviousKind);
  gx::host_divides(1);  // the frames by 7200
  g::charge(lay.with("indices") - 1 + kDivide);
  u32 ratios = 0, times = 0, table = 0;
  int block_share = lay.share("kind1_block");
  lay.run("kind1_test");
  if (kind == 1) {
    ratios = 0x50, times = 0xA0, table = 0xF4;
    lay.skip("kind2_test", "kind2_block");  // kind 2's test and block
  } else {
    lay.skip("kind1_block");  // kind 1's block
    lay.run("kind2_test");
    block_share = lay.share("kind2_block");
    if (kind == 2)
      ratios = 0x78, times = 0xC8, table = 0x1BC;
    else
      lay.skip("kind2_block");  // kind 2's block
  }
  if (ratios != 0) {
    g::charge(block_share);
    add32(word(ratios + 4u * ratio), 1);
    add32(word(times + 4u * time), 1);
    // The end position is taken as stored: one past the ten elements of a
    // group counts in the halfword the program's arithmetic names (the next
    // group's, or past the table).
    const u32 at = word(table + 20u * group + 2u * element);
    g::wr16(at, u16(g::rd16(at) + 1u));
    g::charge(6 + 6 + 2);
  }
  lay.run("save_set_up");
  if (!save_all(lay.site("save_pass", 4))) return;
  lay.run("end");
  fr.pop();
  g::ret();
}

// Close the running play record into the totals. The estimates hold their
// share of the 8 words of the range that no step names: the two sides of the
// kind's test 4 each, in proportion to their words (the kind's loads, the
// link counts and the tail hold none).
GUEST_ROUTINE(80012808, 800129F4) {
  constexpr int kShare = 4, kContinuationSide = kByKindWords + 2 + kShare, kOtherSide = kByKindWords + 1 + kShare;
  gx::frame fr(24, 16, gx::charged);
  g::pc(0x80012814u);
  const u32 kind = g::rd32(kKind), frames = g::rd32(kRecordFrames);
  g::charge(5);
  if (kind == KIND_CONTINUATION) {
    gx::skips(kOtherSide);  // the other kinds' side
    add_by_kind(g::rd32(kPreviousKind), 0x2C, 0x44, frames);
    g::charge(2 + kShare);  // the jump over the other side
  } else {
    gx::skips(kContinuationSide);  // the continuation's side
    add_by_kind(kind, 0x20, 0x38, frames);
    g::wr32(kPreviousKind, kind);
    g::charge(1 + kShare);
  }
  g::pc(0x80012998u);
  const u32 link = g::rd32(kLinkKind);
  g::charge(4);
  if (kind == 1 && link == 2)
    add32(word(0xF0), 1);
  else
    gx::skips(4);  // the link count's add
  g::charge(4);
  if (kind != KIND_CONTINUATION && link == 1)
    add32(word(0xF0), 1);
  else
    gx::skips(4);                                                               // the link count's add
  if (!gx::call2(kBlockWrite, 0x800129D8u, kFirstBackupBlock, kBlock)) return;  // before the close's 4 words
  g::charge(3);
  fr.pop();
  g::ret();
}
