// The side panels: nothing outside mode 3, the final page's two fields, the
// three layouts with their marks and blink tiles, the larger-side flags,
// and the result marks.
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {

class SidePanelsTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    poke32(kScreenMode, 3);
  }
  bool panels(s32 v0, s32 v1, u32 m0, u32 m1) {
    g::r(g::A0, u32(v0));
    g::r(g::A1, u32(v1));
    g::r(g::A2, m0);
    g::r(g::A3, m1);
    return run(kSidePanels);
  }
  // The 1 x 1 blocks on row 13, in order.
  std::vector<std::pair<u32, u32>> marks() const {
    std::vector<std::pair<u32, u32>> v;
    for (const auto& b : blocks)
      if (b.row == 13 && b.w == 1 && b.h == 1) v.push_back({b.col, b.entry});
    return v;
  }
  void page(s16 index, s16 selector, u32 anim) {
    poke16(kIndex, u16(index));
    poke16(kSelector, u16(selector));
    poke32(kAnimation, anim);
  }
};

using marks_t = std::vector<std::pair<u32, u32>>;

}  // namespace

TEST_F(SidePanelsTest, NothingOutsideModeThreeOrOnAOneSideFinalPage) {
  poke32(kFlags, 0x40);
  poke32(kScreenMode, 2);
  page(3, 2, 0);
  ASSERT_TRUE(panels(501, 500, 0, 0));
  EXPECT_TRUE(blocks.empty());
  poke32(kScreenMode, 3);
  page(9, 1, 0);
  ASSERT_TRUE(panels(501, 500, 0, 0));
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(peek32(kFlags), 0x40u);
  // Final page with both sides: the two fields on row 13 only.
  page(9, 2, 0);
  ASSERT_TRUE(panels(501, 7, 0, 0));
  ASSERT_EQ(blocks.size(), 14u);
  EXPECT_EQ(blocks[0], tb(14, 13, 71 + 4, 2, 2));
  EXPECT_EQ(blocks[2], tb(10, 13, 71 + 20, 2, 2));
  EXPECT_EQ(blocks[3], fillb(8, 13, 112, 2, 2));
  EXPECT_EQ(blocks[7], tb(36, 13, 71 + 28, 2, 2));
  EXPECT_EQ(blocks[8], fillb(34, 13, 112, 2, 2));
  EXPECT_EQ(peek32(kFlags), 0x40u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // A second value of two digits: its tens drawn, the place above blank.
  blocks.clear();
  ASSERT_TRUE(panels(501, 57, 0, 0));
  ASSERT_EQ(blocks.size(), 14u);
  EXPECT_EQ(blocks[7], tb(36, 13, 71 + 28, 2, 2));
  EXPECT_EQ(blocks[8], tb(34, 13, 71 + 20, 2, 2));
  EXPECT_EQ(blocks[9], fillb(32, 13, 112, 2, 2));
}

// The paths that draw nothing run only their tests: outside mode 3 the
// frame, the mode's test and the exit (0x8009AA98-0x8009AADC and
// 0x8009B460-0x8009B490, 31 words); on the final page with one side the
// index's test (4) and the selector's as well, a test and its branch at
// least and 4 words at most.
TEST_F(SidePanelsTest, PathsThatDrawNothingRunOnlyTheirTests) {
  poke32(kScreenMode, 2);
  page(3, 2, 0);
  EXPECT_EQ(spent(kSidePanels), cost(31));
  poke32(kScreenMode, 3);
  for (s16 selector : {0, 1}) {
    SCOPED_TRACE(selector);
    page(9, selector, 0);
    const s32 s = spent(kSidePanels);
    EXPECT_GE(s, cost(31 + 4 + 2));
    EXPECT_LE(s, cost(31 + 4 + 4));
    EXPECT_TRUE(blocks.empty());
  }
}

TEST_F(SidePanelsTest, LayoutsDrawPanelsFieldsMarksAndBlink) {
  struct Case {
    s16 index, selector;
    u32 anim, m0, m1;
    std::vector<blk> panels;
    marks_t marks;
  } cases[] = {
      {2,
       0,
       0,
       0x0140,
       0,
       {tb(10, 13, 391, 6, 4), {kTileBlockMirrored, 16, 13, 415, 15, 4}},
       {{17, 795}, {18, 802}, {19, 797}, {19, 803}}},
      {2,
       0,
       0x10,
       0x0140,
       0,
       {tb(10, 13, 391, 6, 4), {kTileBlockMirrored, 16, 13, 415, 15, 4}},
       {{17, 795}, {18, 802}, {19, 797}}},
      {0, 1, 0, 0, 0x100, {tb(10, 13, 391, 6, 4), tb(16, 13, 475, 15, 4)}, {{17, 798}, {17, 801}}},
      {1,
       2,
       0x20,
       0x100,
       0x80,
       {tb(17, 13, 367, 6, 4), tb(2, 13, 415, 15, 4), tb(23, 13, 475, 15, 4)},
       {{15, 795}, {24, 801}, {14, 802}, {25, 799}, {14, 802}, {25, 802}}},
      {-1, 0, 0, 0x1FF, 0, {tb(10, 13, 391, 6, 4), {kTileBlockMirrored, 16, 13, 415, 15, 4}}, {{16, 800}}},
      {-1,
       3,
       0,
       0x1FF,
       0x1FF,
       {tb(17, 13, 367, 6, 4), tb(2, 13, 415, 15, 4), tb(23, 13, 475, 15, 4)},
       {{16, 800}, {23, 800}}},
      {12,
       0,
       0x10,
       0x1FF,
       0,
       {tb(10, 13, 391, 6, 4), {kTileBlockMirrored, 16, 13, 415, 15, 4}},
       {{17, 795},
        {18, 796},
        {19, 797},
        {20, 795},
        {21, 796},
        {22, 797},
        {23, 795},
        {24, 796},
        {25, 797},
        {26, 801},
        {27, 802},
        {28, 803},
        {29, 801}}},
  };
  for (const auto& c : cases) {
    SetUp();
    page(c.index, c.selector, c.anim);
    ASSERT_TRUE(panels(0, 0, c.m0, c.m1));
    ASSERT_GE(blocks.size(), c.panels.size());
    EXPECT_EQ(std::vector<blk>(blocks.begin(), blocks.begin() + long(c.panels.size())), c.panels) << c.index;
    EXPECT_EQ(marks(), c.marks) << c.index << " " << c.selector;
    TearDown();
  }
}

TEST_F(SidePanelsTest, FieldsAndLargerSideFlags) {
  struct Case {
    s32 v0, v1;
    u32 flags;
  } cases[] = {{500, 500, 0x4}, {501, 500, 0x5}, {-1, 0, 0x6}};
  for (const auto& c : cases) {
    SetUp();
    page(3, 0, 0x10);
    poke32(kFlags, 0x4);
    ASSERT_TRUE(panels(c.v0, c.v1, 0, 0));
    EXPECT_EQ(peek32(kFlags), c.flags) << c.v0;
    TearDown();
  }
  // Layout 0 shows a0 at units column 29, row 14; twelve million shows 2345678.
  SetUp();
  page(0, 0, 0x10);
  ASSERT_TRUE(panels(12345678, 0, 0, 0));
  std::vector<blk> field(blocks.begin() + 2, blocks.begin() + 9);
  for (u32 k = 0; k < 7; ++k) EXPECT_EQ(field[k], tb(29 - 2 * k, 14, 71 + 4 * ((8 - k) % 10), 2, 2)) << k;
}

// Each layout shows its own side's value: layout 1 the second one at units
// column 29, layout 2 the first at column 14 and the second at column 36.
TEST_F(SidePanelsTest, EachLayoutShowsItsSidesValues) {
  page(0, 1, 0x10);
  ASSERT_TRUE(panels(9, 2345678, 0, 0));
  std::vector<blk> field(blocks.begin() + 2, blocks.begin() + 9);
  for (u32 k = 0; k < 7; ++k) EXPECT_EQ(field[k], tb(29 - 2 * k, 14, 71 + 4 * (8 - k), 2, 2)) << k;
  SetUp();
  page(3, 2, 0x10);
  ASSERT_TRUE(panels(12, 345, 0, 0));
  ASSERT_GE(blocks.size(), 17u);
  EXPECT_EQ(std::vector<blk>(blocks.begin() + 3, blocks.begin() + 6),
            (std::vector<blk>{tb(14, 14, 71 + 8, 2, 2), tb(12, 14, 71 + 4, 2, 2), fillb(10, 14, 112, 2, 2)}));
  EXPECT_EQ(std::vector<blk>(blocks.begin() + 10, blocks.begin() + 14),
            (std::vector<blk>{tb(36, 14, 71 + 20, 2, 2), tb(34, 14, 71 + 16, 2, 2), tb(32, 14, 71 + 12, 2, 2),
                              fillb(30, 14, 112, 2, 2)}));
}

TEST_F(SidePanelsTest, ResultMarksUnderTheLargerSides) {
  struct Case {
    s16 selector;
    u32 flags;
    std::vector<blk> want;
  } cases[] = {
      {3, 3, {tb(2, 17, 804, 5, 2), tb(33, 17, 804, 5, 2)}}, {2, 2, {tb(33, 17, 804, 5, 2)}}, {1, 3, {}}, {-1, 1, {}}};
  for (const auto& c : cases) {
    blocks.clear();
    poke16(kSelector, u16(c.selector));
    poke32(kFlags, c.flags);
    ASSERT_TRUE(run(kResultMarks));
    EXPECT_EQ(blocks, c.want) << c.selector;
  }
  blocks.clear();
  poke32(kScreenMode, 7);
  poke16(kSelector, 2);
  ASSERT_TRUE(run(kResultMarks));
  EXPECT_TRUE(blocks.empty());
}

// The result marks on the paths whose steps run whole: both marks run every
// word (2 calls); a layout below 2 runs the frame (2), both tests (8) and
// the exit (4).
TEST_F(SidePanelsTest, TheResultMarksTakeTheWordsOfTheirSteps) {
  struct Case {
    s16 selector;
    int words, calls;
  } cases[] = {{2, 34, 2}, {1, 2 + 8 + 4, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    poke32(kScreenMode, 3);
    poke16(kSelector, u16(c.selector));
    poke32(kFlags, 3);
    EXPECT_EQ(spent(kResultMarks), cost(c.words, c.calls));
  }
}

// Each field divides by 10 seven times and each item mark and blink tile
// takes its entry mod 3, each a multiply (by 0x66666667, by 0x55555556):
// one side with index 2 makes 7 + 3 + 1 of them, both sides 14 + 6 + 2.
TEST_F(SidePanelsTest, TheDivisionsByTenAndThreeAreMultiplies) {
  struct Case {
    s16 selector;
    u32 multiplies;
  } cases[] = {{0, 11}, {1, 11}, {2, 22}};
  for (const auto& c : cases) {
    page(2, c.selector, 0);
    const u32 before = kq_n_mults;
    ASSERT_TRUE(panels(5, 6, 0x1FF, 0x1FF));
    EXPECT_EQ(kq_n_mults - before, c.multiplies) << c.selector;
  }
}
