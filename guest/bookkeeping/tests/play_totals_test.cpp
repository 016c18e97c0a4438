// Play totals: closing records of every kind (continuations under their
// game's kind), the link count, the save of block 3; filing a finished game
// by its ratio, time, continuations and end position, and the save of all.
#include <gtest/gtest.h>

#include "guest/bookkeeping/bookkeeping.h"
#include "guest/testing/routine_test.h"
#include "guest/program_addresses.h"

using namespace bookkeeping;

namespace {

constexpr u32 kClose = 0x80012808u, kFile = 0x8001262Cu, kPrev = 0x802CE7F0u;
using prog::kRecFrames;

class PlayTotalsTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<u32, u32>> writes;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    writes.clear();
    stub(kBlockWrite, [this](u32) { writes.push_back({g::r(g::A0), g::r(g::A1)}); });
  }
  void record(u32 frames, u32 kind, u32 link) {
    poke32(kRecFrames + 0, frames);
    poke32(kRecFrames + 4, kind);
    poke32(kRecFrames + 8, link);
  }
  void game(u32 frames, u32 continuations, u32 count, u32 base, u32 end) {
    poke32(kRecFrames + 0x0C, frames);
    poke32(kRecFrames + 0x10, continuations);
    poke32(kRecFrames + 0x14, count);
    poke32(kRecFrames + 0x18, base);
    poke32(kRecFrames + 0x1C, end);
  }
  // The block's words that differ from zero, by offset.
  std::vector<std::pair<u32, u32>> changed_words() {
    std::vector<std::pair<u32, u32>> v;
    for (u32 o = 0; o < 0xF4; o += 4)
      if (peek32(word(o))) v.push_back({o, peek32(word(o))});
    return v;
  }
  std::vector<std::pair<u32, u32>> changed_halves() {
    std::vector<std::pair<u32, u32>> v;
    for (u32 o = 0xF4; o < 0x284 + 4; o += 2)
      if (peek16(word(o))) v.push_back({o, peek16(word(o))});
    return v;
  }
};

using PV = std::vector<std::pair<u32, u32>>;

}  // namespace

TEST_F(PlayTotalsTest, ClosingRecordsFilesTimesCountsAndLinks) {
  struct Case {
    u32 prev, kind, link;
    PV words;
    u32 prev_after;
  } cases[] = {
      {0, 1, 0, {{0x20, 1000}, {0x38, 1}}, 1},
      {0, 1, 2, {{0x20, 1000}, {0x38, 1}, {0xF0, 1}}, 1},
      {0, 2, 2, {{0x24, 1000}, {0x3C, 1}}, 2},
      {0, 2, 1, {{0x24, 1000}, {0x3C, 1}, {0xF0, 1}}, 2},
      {0, 3, 1, {{0x28, 1000}, {0x40, 1}, {0xF0, 1}}, 3},
      {1, 4, 1, {{0x2C, 1000}, {0x44, 1}}, 1},  // continuation: game's kind, no link count
      {3, 4, 2, {{0x34, 1000}, {0x4C, 1}}, 3},
      {0, 4, 1, {}, 0},
      {4, 4, 0, {}, 4},  // a continuation of a kind past 3: filed nowhere
      {2, 0, 0, {}, 0},  // kind 0 still replaces the previous kind
      {2, 9, 1, {{0xF0, 1}}, 9},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPrev, c.prev);
    record(1000, c.kind, c.link);
    ASSERT_TRUE(run(kClose));
    EXPECT_EQ(changed_words(), c.words) << c.prev << " " << c.kind << " " << c.link;
    EXPECT_EQ(peek32(kPrev), c.prev_after);
    EXPECT_EQ(writes, (PV{{3, kBlock}}));
    EXPECT_EQ(peek32(kRecFrames), 1000u);  // the record is only read
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PlayTotalsTest, FilingAGameByItsBuckets) {
  struct Case {
    u32 kind, frames, continuations, count, base, end;
    PV words, halves;
  } cases[] = {
      {1, 1500, 1, 3, 20, 4, {{0x54, 1}, {0xA0, 1}}, {{0xF4 + 20 + 8, 1}}},
      {1, 7199, 0, 1, 10, 0, {{0x50, 1}, {0xA0, 1}}, {{0xF4, 1}}},
      {1, 7200, 0, 2, 10, 0, {{0x54, 1}, {0xA4, 1}}, {{0xF4, 1}}},
      {2, 64800, 12, 10, 10, 9, {{0x78 + 36, 1}, {0xC8 + 36, 1}}, {{0x1BC + 180 + 18, 1}}},
      {2, 1000000, 9, 15, 10, 9, {{0x78 + 36, 1}, {0xC8 + 36, 1}}, {{0x1BC + 180 + 18, 1}}},
      {2, 0, 0, 5, 0, 1, {{0x78, 1}, {0xC8, 1}}, {{0x1BC + 2, 1}}},
      {1, 0, 0, 0, 7, 2, {{0x50, 1}, {0xA0, 1}}, {{0xF4 + 4, 1}}},
      {1, 0, 0, 0xFFFFFFFFu, 1, 0, {{0x50 + 36, 1}, {0xA0, 1}}, {{0xF4, 1}}},  // 10c - 1 wraps: bucket 9
      // End positions past the ten elements are filed where the group's
      // offset plus twice the position lands: 10 in group 9 of kind 1 is
      // the kind-2 table's first halfword, 10 in group 9 of kind 2 the
      // halfword after the block; 0xFFFFFFFF is element -1, the halfword
      // before group 0 (the low half of the link count word +0xF0).
      {1, 0, 9, 1, 1, 10, {{0x50 + 36, 1}, {0xA0, 1}}, {{0x1BC, 1}}},
      {2, 0, 9, 1, 1, 10, {{0x78 + 36, 1}, {0xC8, 1}}, {{0x284, 1}}},
      {1, 0, 0, 1, 1, 0xFFFFFFFFu, {{0x50 + 36, 1}, {0xA0, 1}, {0xF0, 1}}, {}},
      {3, 100, 1, 1, 1, 1, {}, {}},
      {0, 100, 1, 1, 1, 1, {}, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kPrev, c.kind);
    game(c.frames, c.continuations, c.count, c.base, c.end);
    poke32(kBlock + 0x284, 0);
    ASSERT_TRUE(run(kFile));
    EXPECT_EQ(changed_words(), c.words) << c.kind << " " << c.frames << " " << c.count << "/" << c.base;
    EXPECT_EQ(changed_halves(), c.halves);
    EXPECT_EQ(writes, (PV{{3, kBlock}, {4, kBlock + 200}, {5, kBlock + 400}, {6, kBlock + 600}}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PlayTotalsTest, TableHalfwordsWrap) {
  poke32(kPrev, 1);
  game(0, 0, 0, 0, 3);
  poke16(word(0xF4 + 6), 0xFFFF);
  poke16(word(0xF4 + 4), 0x5A5A);
  ASSERT_TRUE(run(kFile));
  EXPECT_EQ(peek16(word(0xF4 + 6)), 0u);
  EXPECT_EQ(peek16(word(0xF4 + 4)), 0x5A5Au);
}
