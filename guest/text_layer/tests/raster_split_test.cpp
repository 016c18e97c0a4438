// The scroll words and the raster split at interrupt level: the setters, the
// vertical-blank reload, the raster switch's one-line window, and the beam
// position read until two reads agree.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

using RasterSplitTest = GuestRoutineTest;

}  // namespace

// The words wait in memory for the vertical-blank reload or the raster switch to send them, so the
// chip log must stay empty here.
TEST_F(RasterSplitTest, SettersOnlyStoreTheWords) {
  g::r(g::A0, 0xFFFFFFF0u);
  ASSERT_TRUE(run(0x800026F4u));
  g::r(g::A0, 123);
  ASSERT_TRUE(run(0x80002700u));
  EXPECT_EQ(peek32(kYScroll), 0xFFFFFFF0u);
  EXPECT_EQ(peek32(kClearStart), 123u);
  EXPECT_TRUE(chip_writes().empty());
}

TEST_F(RasterSplitTest, VerticalBlankReloadUsesTheSplitScrollWhileALineIsSet) {
  struct Case {
    u32 x, split, line;
    u32 x_reg, flag;
  } cases[] = {
      {0, 77, kNoSplit, 0x035C, 0},
      {u32(-860), 77, kNoSplit, 0x0000, 0},
      {5, 77, 100, 77 + 860, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kClearStart, c.x);
    poke32(kYScroll, 0x12345);
    poke32(kSplitXScroll, c.split);
    poke32(kRasterLine, c.line);
    ASSERT_TRUE(run(0x80002A08u));
    EXPECT_EQ(chip_writes(),
              (std::vector<chip_write>{{kK2r8Y, 2, 0x2345}, {kPageEnd, 2, c.x_reg}, {kK3p7Unclaimed, 4, c.flag}}));
    TearDown();
  }
}

TEST_F(RasterSplitTest, RasterSwitchActsWithinOneLineOfTheRasterLine) {
  struct Case {
    u32 line;
    u16 status, beam;
    bool switched;
  } cases[] = {
      {100, 1, 197, false},      {100, 1, 198, true},  {100, 1, 199, true}, {100, 1, 200, true}, {100, 1, 201, true},
      {100, 1, 202, true},       {100, 1, 203, false}, {20, 0, 0, false},  // status 0: the position is -1
      {kNoSplit, 1, 1022, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRasterLine, c.line);
    poke32(kClearStart, 40);
    poke32(kYScroll, 8);
    script_read(kK2r8Status, {c.status});
    script_read(kRasterPort, {c.beam});
    ASSERT_TRUE(run(0x80002A78u));
    const u32 flag = c.line != kNoSplit ? 1 : 0;
    // The flag is written as 0 and then as its new value even when the beam misses the window. A
    // switch loads kClearStart, not the split scroll.
    std::vector<chip_write> want = {{kK3p7Unclaimed, 4, 0}, {kK3p7Unclaimed, 4, flag}};
    if (c.switched) {
      want.push_back({kK2r8Y, 2, 8});
      want.push_back({kPageEnd, 2, 40 + 860});
    }
    EXPECT_EQ(chip_writes(), want) << c.line << " " << c.beam;
    // Two equal reads settle the position; with status 0 the port is not read.
    EXPECT_EQ(reads_of(kRasterPort), c.status ? 2 : 0);
    TearDown();
  }
}

TEST_F(RasterSplitTest, BeamPositionIsTheFirstValueReadTwiceInARow) {
  script_read(kK2r8Status, {1});
  script_read(kRasterPort, {10, 12, 14, 14});
  ASSERT_TRUE(run(0x800026B4u));
  EXPECT_EQ(g::r(g::V0), 14u);
  EXPECT_EQ(reads_of(kRasterPort), 4);

  script_read(kK2r8Status, {0});
  ASSERT_TRUE(run(0x800026B4u));
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
}
