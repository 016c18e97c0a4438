// The scroll and raster-line setters and the text layer's start-up.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

using ScrollSetupTest = GuestRoutineTest;

}  // namespace

// The line is half the position plus 20, held to 511: 983 gives 491 + 20 = 511, and 985 would give
// 512. The negative positions tested end at 511 too, which is also kNoSplit.
TEST_F(ScrollSetupTest, RasterLineFromTheSplitPosition) {
  struct Case {
    s32 position;
    u32 line;
  } cases[] = {{0, 20}, {1, 20}, {600, 320}, {983, 511}, {985, 511}, {-1, 511}, {-2, 511}, {0x7FFFFFFF, 511}};
  for (const auto& c : cases) {
    SetUp();
    g::r(g::A0, u32(c.position));
    g::r(g::A1, 0xABC);
    ASSERT_TRUE(run(0x80001584u));
    EXPECT_EQ(peek32(kRasterLine), c.line) << c.position;
    EXPECT_EQ(writes_to(kK2r8Raster), std::vector<u32>{c.line}) << c.position;
    // The split scroll is stored as given; the 860 is added only when it goes to the register.
    EXPECT_EQ(peek32(kSplitXScroll), 0xABCu);
    TearDown();
  }
}

// Unlike the setters that only store a word, these write the register at once. Y goes out
// unchanged, X with 860 added, so -860 gives 0.
TEST_F(ScrollSetupTest, ImmediateScrollSetters) {
  g::r(g::A0, 0x10);
  ASSERT_TRUE(run(0x80000890u));
  g::r(g::A0, u32(-860));
  ASSERT_TRUE(run(0x800008A4u));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK2r8Y, 2, 0x10}, {kPageEnd, 2, 0}}));
}

TEST_F(ScrollSetupTest, StartUpSetsTheScrollOriginModesOneAndEightAndABlankPage) {
  // The mode switch is stubbed so that its two calls are recorded without loading any glyphs.
  stub(0x80000A38u);
  fill(kTilemap, 0x2000, 0xEE);
  poke32(kRasterLine, 100);
  ASSERT_TRUE(run(0x800015C0u));
  // Guards the slice below, which would run past the end of a shorter log.
  ASSERT_GE(chip_writes().size(), 6u);
  EXPECT_EQ(std::vector<chip_write>(chip_writes().begin(), chip_writes().begin() + 6),
            (std::vector<chip_write>{{kPageEnd, 2, 0x35C},
                                     {kK2r8Y, 2, 0},
                                     {kK2r8Reg4, 2, 0x87},
                                     {kK2r8Reg6, 2, 0},
                                     {kK2r8Raster, 2, 0x1FF},
                                     {kK2r8Reg4, 2, 0x87}}));
  // 4097 is 64 x 64, the number of cells in the page, plus one.
  EXPECT_EQ(writes_to(kK2r8Reg4).size(), 4097u);
  EXPECT_EQ(peek32(kRasterLine), kNoSplit);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].a[0], 1u);
  EXPECT_EQ(calls()[1].a[0], 8u);
  for (s32 r = 0; r < 64; ++r)
    for (s32 c = 0; c < 64; ++c) ASSERT_EQ(peek16(cell(c, r)), kBlank) << c << " " << r;
  EXPECT_EQ(peek16(kTilemap - 2), 0u);
}
