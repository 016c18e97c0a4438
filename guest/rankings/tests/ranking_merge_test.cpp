// The linked cabinet's ranking: taken once until cleared, and merged into
// table 1 (new rows inserted, block 8 saved only when any went in).
#include <gtest/gtest.h>

#include "guest/rankings/tests/ranking_test.h"

using namespace rankings;

namespace {
constexpr u32 kPacked = 0x80510000u;
}

class RankingMergeTest : public RankTest {
 protected:
  void SetUp() override {
    RankTest::SetUp();
    map_chars();
    logged(kUnpack);
    logged(kBlockWrite, 0, [this](u32) { image = bytes(kImage, 104); });
    poke_str(kTagString1, "vdL0");
  }
  std::vector<u8> image;
};

TEST_F(RankingMergeTest, TakesOnePackedTableUntilCleared) {
  poke32(kReceivedFlag, 0);
  g::r(g::A0, kPacked);
  ASSERT_TRUE(run(kTakeOnce));
  g::r(g::A0, kPacked + 0x100);
  ASSERT_TRUE(run(kTakeOnce));
  EXPECT_EQ(log, (std::vector<logged_call>{{kUnpack, {kPacked, kReceived, 0, 0}}}));
  EXPECT_EQ(peek32(kReceivedFlag), 1u);
  ASSERT_TRUE(run(kClearReceived));
  EXPECT_EQ(peek32(kReceivedFlag), 0u);
  g::r(g::A0, kPacked + 0x100);
  ASSERT_TRUE(run(kTakeOnce));
  EXPECT_EQ(log_of(kUnpack).size(), 2u);
  EXPECT_EQ(log.back().a[0], kPacked + 0x100);
}

TEST_F(RankingMergeTest, WithoutAReceivedTableNothingMerges) {
  poke32(kReceivedFlag, 0);
  poke32(kSearchIndex, 0x1234);
  logged(kRankInsert);
  ASSERT_TRUE(run(kMerge));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(peek32(kSearchIndex), 0x1234u);
}

TEST_F(RankingMergeTest, InsertsOnlyRowsTheTableLacksAndSavesWhenAnyWentIn) {
  put_table(kRankingTable, 900, 1);
  put_table(kReceived, 900, 1);
  // Carried bytes differ but do not count; received rows 4 and 15 are new.
  for (u32 k = 0; k < 20; ++k) poke_bytes(kReceived + 20 * k + 17, {0xAA, 0xBB, 0xCC});
  poke8(kReceived + 3, 0x7E);
  poke8(kReceived + 20 * 4 + 5, '!');
  poke32(kReceived + 20 * 15 + 12, 5);
  poke32(kReceivedFlag, 1);
  std::vector<u32> inserted;
  stub(kRankInsert, [&](u32) {
    inserted.push_back(g::r(g::A0));
    EXPECT_EQ(g::r(g::A1), 1u);
    EXPECT_EQ(peek32(kSearchIndex), 19u);
  });
  ASSERT_TRUE(run(kMerge));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(inserted, (std::vector<u32>{kReceived + 20 * 15, kReceived + 20 * 4}));
  EXPECT_EQ(peek32(kReceivedFlag), 1u);
  ASSERT_EQ(log_of(kBlockWrite).size(), 1u);
  EXPECT_EQ(log_of(kBlockWrite)[0].a[0], 8u);
  std::vector<u8> want = {'v', 'd', 'L', '0'};
  auto rows = bytes(kRankingTable, 100);
  want.insert(want.end(), rows.begin(), rows.end());
  EXPECT_EQ(image, want);
}

TEST_F(RankingMergeTest, AllRowsPresentWritesNoBlock) {
  put_table(kRankingTable, 500, 2);
  put_table(kReceived, 500, 2);
  poke32(kReceivedFlag, 1);
  logged(kRankInsert);
  ASSERT_TRUE(run(kMerge));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_TRUE(log_of(kRankInsert).empty());
  EXPECT_TRUE(log_of(kBlockWrite).empty());
  EXPECT_EQ(peek32(kSearchIndex), 0u);
}

TEST_F(RankingMergeTest, SearchStartsWhereTheLastMatchStood) {
  // Two rows equal in all ranking keys stand in the opposite order in the two
  // tables: the second one searched lies below the last match and goes in again.
  put_table(kRankingTable, 900, 3);
  put_table(kReceived, 900, 3);
  for (u32 k = 0; k < 20; ++k) poke32(kReceived + 20 * k + 8, 1000 - 10 * k);
  for (u32 k = 0; k < 20; ++k) poke32(kRankingTable + 20 * k + 8, 1000 - 10 * k);
  put_row(kRankingTable + 20 * 5, {"AAA", "BBB", 1, 1, 0x21, {0, 0, 0}});
  put_row(kRankingTable + 20 * 6, {"CCC", "DDD", 1, 1, 0x21, {0, 0, 0}});
  put_row(kReceived + 20 * 5, {"CCC", "DDD", 1, 1, 0x21, {0, 0, 0}});
  put_row(kReceived + 20 * 6, {"AAA", "BBB", 1, 1, 0x21, {0, 0, 0}});
  poke32(kReceivedFlag, 1);
  logged(kRankInsert);
  ASSERT_TRUE(run(kMerge));
  ASSERT_EQ(log_of(kRankInsert).size(), 1u);
  EXPECT_EQ(log_of(kRankInsert)[0].a[0], kReceived + 20 * 5);
}

TEST_F(RankingMergeTest, EachComparedByteAloneMakesARowNew) {
  // One byte of received row 7 changed: time, score, name bytes 0-2 and 4-6
  // and the flags count, the name ends (bytes 3 and 7) and the carried bytes
  // 17-19 do not.
  struct byte_case {
    u32 offset;
    bool inserted;
  };
  const byte_case cases[] = {
      {0, true}, {1, true},  {2, true},  {3, false}, {4, true},  {5, true},   {6, true},   {7, false},
      {8, true}, {11, true}, {12, true}, {15, true}, {16, true}, {17, false}, {18, false}, {19, false},
  };
  const u32 row7 = kReceived + 20 * 7;
  for (const byte_case& c : cases) {
    SetUp();
    put_table(kRankingTable, 900, 4);
    put_table(kReceived, 900, 4);
    poke8(row7 + c.offset, u8(peek8(row7 + c.offset) ^ 0x40));
    poke32(kReceivedFlag, 1);
    logged(kRankInsert);
    ASSERT_TRUE(run(kMerge));
    EXPECT_EQ(g::r(g::V0), 1u);
    if (c.inserted) {
      ASSERT_EQ(log_of(kRankInsert).size(), 1u) << c.offset;
      EXPECT_EQ(log_of(kRankInsert)[0].a[0], row7) << c.offset;
      EXPECT_EQ(log_of(kBlockWrite).size(), 1u) << c.offset;
    } else {
      EXPECT_TRUE(log_of(kRankInsert).empty()) << c.offset;
      EXPECT_TRUE(log_of(kBlockWrite).empty()) << c.offset;
    }
    // Rows 6 .. 0 are found again from index 19 down, the last at 0.
    EXPECT_EQ(peek32(kSearchIndex), 0u) << c.offset;
    TearDown();
  }
}
