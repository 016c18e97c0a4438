// The ranking tables: reset to the defaults with both blocks written, the
// start-up load and its tag checks, the save of one table, and the ordered
// insertion with its place query.
#include <gtest/gtest.h>

#include "guest/rankings/tests/ranking_test.h"

using namespace rankings;

namespace {
constexpr u32 kQuery = 0x8002408Cu;
constexpr u32 kLoad = 0x80023D58u;
constexpr u32 kNewRow = 0x80500000u;
}  // namespace

class RankingTablesTest : public RankTest {
 protected:
  std::vector<std::vector<u8>> written;  // image bytes 0-103 at each block write
  std::vector<u32> written_blocks;
  std::vector<std::vector<u8>> table0_at_write;

  void SetUp() override {
    RankTest::SetUp();
    written.clear();
    written_blocks.clear();
    table0_at_write.clear();
    stub(kBlockWrite, [this](u32) {
      EXPECT_EQ(g::r(g::A1), kImage);
      written_blocks.push_back(g::r(g::A0));
      written.push_back(bytes(kImage, 104));
      table0_at_write.push_back(bytes(kTable0, kTableSize));
    });
    put_table(kDefaults0, 9000, 1);
    put_table(kDefaults1, 7000, 2);
    fill(kTable0 - 8, kTableSize + 16, 0xC5);
    fill(kRankingTable - 8, 8, 0xC6);
  }
  std::vector<u8> image_of(const char* tag, u32 rows) {
    std::vector<u8> v(tag, tag + 4);
    auto r = bytes(rows, 100);
    v.insert(v.end(), r.begin(), r.end());
    return v;
  }
};

TEST_F(RankingTablesTest, ResetWritesEachBlockBeforeRefillingItsTable) {
  ASSERT_TRUE(run(kRankingsReset));
  EXPECT_EQ(written_blocks, (std::vector<u32>{7, 8}));
  EXPECT_EQ(written[0], image_of("vdS0", kDefaults0));
  EXPECT_EQ(written[1], image_of("vdL0", kDefaults1));
  EXPECT_EQ(table0_at_write[0], std::vector<u8>(kTableSize, 0xC5));
  EXPECT_EQ(bytes(kTable0, kTableSize), bytes(kDefaults0, kTableSize));
  EXPECT_EQ(bytes(kRankingTable, kTableSize), bytes(kDefaults1, kTableSize));
  EXPECT_EQ(peek8(kTable0 + kTableSize), 0xC5);
  EXPECT_EQ(peek8(kRankingTable - 1), 0xC6);
}

TEST_F(RankingTablesTest, LoadTakesFiveRowsFromEachGoodBlockAndResetsOnAnyBadTag) {
  struct Case {
    const char* tag7;  // nullptr: the reader finds no good copy and writes nothing
    const char* tag8;
    int reads, resets;
  } cases[] = {{"vdS0", "vdL0", 2, 0}, {"vdS1", "vdL0", 1, 1}, {nullptr, "vdL0", 1, 1},
               {"vdS0", "vdl0", 2, 1}, {"VdS0", "vdL0", 1, 1}, {"vdS0", nullptr, 2, 1}};
  for (const auto& c : cases) {
    SetUp();
    put_table(0x80510000u, 5000, 3);  // block 7's rows
    put_table(0x80520000u, 3000, 4);  // block 8's rows
    poke_str(kImage, "junk");
    stub(kBlockRead, [&](u32) {
      EXPECT_EQ(peek32(kImage), 0u);
      EXPECT_EQ(g::r(g::A1), kImage);
      EXPECT_EQ(g::r(g::A2), 104u);
      EXPECT_EQ(g::r(g::A3), 0u);
      const bool first = g::r(g::A0) == 7;
      const char* tag = first ? c.tag7 : c.tag8;
      if (!tag) return;
      poke_bytes(kImage, {u8(tag[0]), u8(tag[1]), u8(tag[2]), u8(tag[3])});
      for (u32 i = 0; i < 100; ++i) poke8(kImage + 4 + i, peek8((first ? 0x80510000u : 0x80520000u) + i));
    });
    stub(kRankingsReset);
    ASSERT_TRUE(run(kLoad));
    EXPECT_EQ(count(kBlockRead), c.reads);
    EXPECT_EQ(count(kRankingsReset), c.resets);
    if (c.reads == 2) {
      EXPECT_EQ(bytes(kTable0, 100), bytes(0x80510000u, 100));
      EXPECT_EQ(bytes(kTable0 + 100, 300), bytes(kDefaults0 + 100, 300));
    }
    if (c.resets == 0) {
      EXPECT_EQ(bytes(kRankingTable, 100), bytes(0x80520000u, 100));
      EXPECT_EQ(bytes(kRankingTable + 100, 300), bytes(kDefaults1 + 100, 300));
    }
    EXPECT_EQ(peek8(kTable0 + kTableSize), 0xC5);
    TearDown();
  }
}

TEST_F(RankingTablesTest, SaveWritesTheTagAndTopFiveRowsOfTheChosenTable) {
  poke_str(kTagString0, "vdS0");
  poke_str(kTagString1, "vdL0");
  put_table(kTable0, 800, 5);
  put_table(kRankingTable, 600, 6);
  fill(kImage + 104, 8, 0xAB);
  struct Case {
    u32 a0, block;
    const char* tag;
    u32 table;
  } cases[] = {{0, 7, "vdS0", kTable0}, {1, 8, "vdL0", kRankingTable}, {0x80000000u, 8, "vdL0", kRankingTable}};
  for (const auto& c : cases) {
    written.clear();
    written_blocks.clear();
    g::r(g::A0, c.a0);
    ASSERT_TRUE(run(kSave));
    EXPECT_EQ(written_blocks, (std::vector<u32>{c.block}));
    EXPECT_EQ(written[0], image_of(c.tag, c.table));
  }
  EXPECT_EQ(peek8(kImage + 104), 0xAB);
}

TEST_F(RankingTablesTest, InsertionKeepsKeyThenNameCountThenTimeOrder) {
  // Table: scores 900, 890, ..., 710; flags alternate 0x32 / 0x21; times 100 + k.
  struct Case {
    s32 score, time;
    u8 flags;
    u32 place;
  } cases[] = {
      {901, 999, 0x21, 1},                      // above place 1
      {900, 100, 0x32, 2},                      // equal to place 1 in all keys: below it
      {900, 99, 0x32, 1},                       // same key and count, lower time
      {890, 0, 0x22, 2},                        // place 2 has count 1: more names rank above it
      {890, 500, 0x20, 3},                      // fewer names (0) rank below place 2
      {710, 119, 0x21, 21},                     // equal to place 20: does not enter
      {710, 118, 0x21, 20}, {-5, 0, 0x32, 21},  // a negative key ranks below every positive one
  };
  for (const auto& c : cases) {
    SetUp();
    put_table(kRankingTable, 900, 7);
    put_row(kNewRow, {"NEW", "ROW", c.score, c.time, c.flags, {1, 2, 3}});
    const auto before = bytes(kRankingTable, kTableSize);
    g::r(g::A0, kNewRow);
    g::r(g::A1, 2);
    ASSERT_TRUE(run(kQuery));
    EXPECT_EQ(g::r(g::V0), c.place) << c.score;
    EXPECT_EQ(bytes(kRankingTable, kTableSize), before);
    g::r(g::A0, kNewRow);
    g::r(g::A1, 2);
    ASSERT_TRUE(run(kRankInsert));
    EXPECT_EQ(g::r(g::V0), c.place) << c.score;
    std::vector<u8> want = before;
    if (c.place <= 20) {
      const u32 at = 20 * (c.place - 1);
      want.insert(want.begin() + at, 20, 0);
      for (u32 i = 0; i < 20; ++i) want[at + i] = peek8(kNewRow + i);
      want.resize(kTableSize);
    }
    EXPECT_EQ(bytes(kRankingTable, kTableSize), want) << c.score;
    EXPECT_EQ(peek8(kRankingTable - 1), 0xC6);
    // Table 0 follows table 1: a row that does not enter must not land there.
    EXPECT_EQ(bytes(kTable0, 20), std::vector<u8>(20, 0xC5)) << c.score;
    TearDown();
  }
}

TEST_F(RankingTablesTest, SelectorZeroInsertsIntoTableZero) {
  put_table(kTable0, 100, 1);
  put_table(kRankingTable, 100, 2);
  const auto t1 = bytes(kRankingTable, kTableSize);
  put_row(kNewRow, {"ABC", "\0\0\0", 1000, 5, 0x21, {0, 0, 0}});
  g::r(g::A0, kNewRow);
  g::r(g::A1, 0);
  ASSERT_TRUE(run(kRankInsert));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(bytes(kTable0, 20), bytes(kNewRow, 20));
  EXPECT_EQ(bytes(kRankingTable, kTableSize), t1);
}
