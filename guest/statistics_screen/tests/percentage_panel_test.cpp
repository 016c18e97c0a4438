// The percentage panel's frame by layout and the value's digits, point and
// sign.
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {
// Checks the percentage panel in two halves: the value routine through the blocks it draws, and
// the panel routine through its frame blocks and the arguments it hands to a stubbed value
// routine. Values are in tenths of a percent, so 709 reads 70.9. Digits are two by two blocks,
// four entries apart from entry 71.
class PercentagePanelTest : public ScreenTest {
 protected:
  static blk dg(u32 col, u32 row, u32 d) { return tb(col, row, 71 + 4 * d, 2, 2); }
};
}  // namespace

TEST_F(PercentagePanelTest, ValueWithPointAndSign) {
  // From 100 on, the leading digit stands at the given column; below 100 that place is skipped
  // without a blank and the next digit stays two columns in. Exactly 1000 drops the point and the
  // tenths. The leading place takes v / 100 whole, so 1234 asks for digit 12, which is entry 71 +
  // 48 = 119.
  struct Case {
    s32 v;
    std::vector<blk> want;
  } cases[] = {
      {1000, {dg(3, 8, 1), dg(5, 8, 0), dg(7, 8, 0), tb(9, 8, 834, 2, 2)}},
      {0, {dg(5, 8, 0), tb(7, 9, 838, 1, 1), dg(8, 8, 0), tb(10, 8, 834, 2, 2)}},
      {99, {dg(5, 8, 9), tb(7, 9, 838, 1, 1), dg(8, 8, 9), tb(10, 8, 834, 2, 2)}},
      {57, {dg(5, 8, 5), tb(7, 9, 838, 1, 1), dg(8, 8, 7), tb(10, 8, 834, 2, 2)}},                // 5.7
      {709, {dg(3, 8, 7), dg(5, 8, 0), tb(7, 9, 838, 1, 1), dg(8, 8, 9), tb(10, 8, 834, 2, 2)}},  // 70.9
      {100, {dg(3, 8, 1), dg(5, 8, 0), tb(7, 9, 838, 1, 1), dg(8, 8, 0), tb(10, 8, 834, 2, 2)}},
      {1234, {dg(3, 8, 12), dg(5, 8, 3), tb(7, 9, 838, 1, 1), dg(8, 8, 4), tb(10, 8, 834, 2, 2)}},
  };
  poke32(kScreenMode, 0);  // not checked here
  for (const auto& c : cases) {
    blocks.clear();
    g::r(g::A0, 3);
    g::r(g::A1, 8);
    g::r(g::A2, u32(c.v));
    ASSERT_TRUE(run(kPercentValue));
    EXPECT_EQ(blocks, c.want) << c.v;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(PercentagePanelTest, PanelFollowsTheLayout) {
  stub(kPercentValue);
  // Selector 0 shows the first argument, 1 the second, and -1 widens the frame and shows both. The
  // corner tiles sit one column outside first and last, and the edge row lies two below the band.
  struct Case {
    s16 sel;
    u32 first, last, edge, band;
    blk label, left, right;
    std::vector<std::vector<u32>> values;
  } cases[] = {
      {0,
       11,
       28,
       27,
       25,
       tb(10, 25, 814, 10, 2),
       tb(10, 27, 839, 1, 1),
       {kTileBlockMirrored, 29, 27, 839, 1, 1},
       {{21, 25, 111}}},
      {1,
       11,
       28,
       27,
       25,
       tb(10, 25, 814, 10, 2),
       tb(10, 27, 839, 1, 1),
       {kTileBlockMirrored, 29, 27, 839, 1, 1},
       {{21, 25, 222}}},
      {-1,
       5,
       33,
       28,
       26,
       tb(15, 26, 814, 10, 2),
       tb(4, 28, 839, 1, 1),
       {kTileBlockMirrored, 34, 28, 839, 1, 1},
       {{5, 26, 111}, {26, 26, 222}}},
  };
  poke32(kScreenMode, 3);
  for (const auto& c : cases) {
    blocks.clear();
    // SetUp() starts the row afresh, so the value stub and the mode are put in place again after
    // it.
    SetUp();
    stub(kPercentValue);
    poke32(kScreenMode, 3);
    poke16(kSelector, u16(c.sel));
    g::r(g::A0, 111);
    g::r(g::A1, 222);
    ASSERT_TRUE(run(kPercentPanel));
    std::vector<blk> want;
    // Edge and blank alternate column by column. The label must follow them because it lies in the
    // band: drawn earlier, its columns from first on would be blanked.
    for (u32 col = c.first; col <= c.last; ++col) {
      want.push_back(tb(col, c.edge, 840, 1, 1));
      want.push_back(fillb(col, c.band, 112, 1, 2));
    }
    want.insert(want.end(), {c.label, c.left, c.right});
    EXPECT_EQ(blocks, want) << c.sel;
    std::vector<std::vector<u32>> got;
    for (const auto& v : calls_of(kPercentValue)) got.push_back({v.a[0], v.a[1], v.a[2]});
    EXPECT_EQ(got, c.values) << c.sel;
    TearDown();
  }
  SetUp();
  stub(kPercentValue);
  poke32(kScreenMode, 7);
  // The call list takes in the block stubs too, so an empty one means that neither frame nor value
  // was drawn.
  ASSERT_TRUE(run(kPercentPanel));
  EXPECT_TRUE(calls().empty());
}

// Each division and mod 10 of the value is a divide (the description names no
// multiply for them): v / 100, v / 10 and its mod 10, v mod 10 from 100 on;
// v / 10 and v mod 10 below; none for 1000.
TEST_F(PercentagePanelTest, TheValuesDivisionsAreDivides) {
  // -5 costs two divides like 99, so the comparison with 100 is signed; 1001 costs four, so only
  // 1000 itself takes the short way.
  struct Case {
    s32 v;
    u32 divides;
  } cases[] = {{1000, 0}, {999, 4}, {1001, 4}, {100, 4}, {99, 2}, {0, 2}, {-5, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    g::r(g::A0, 3);
    g::r(g::A1, 8);
    g::r(g::A2, u32(c.v));
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kPercentValue));
    EXPECT_EQ(kq_n_divides - divides, c.divides);
    EXPECT_EQ(kq_n_mults - mults, 0u);
  }
}
