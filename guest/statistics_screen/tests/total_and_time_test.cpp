// The total row (rows by page, large-digit field) and the time row
// (minutes, seconds, hundredths, separators, bonus, animation start).
#include "guest/statistics_screen/tests/screen_test.h"

using namespace statistics_screen;

namespace {
class TotalAndTimeTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    poke32(kScreenMode, 3);
  }
};
}  // namespace

TEST_F(TotalAndTimeTest, TotalRowFollowsThePage) {
  struct Case {
    s16 index, selector;
    s32 value;
    u32 row;
    std::vector<u32> entries;  // units first; 112 = blank
  } cases[] = {{3, 0, 7, 22, {53, 112, 112, 112, 112, 112, 112}},
               {9, 1, 10000000, 15, {11, 11, 11, 11, 11, 11, 11}},
               {9, 2, 1234567, 17, {53, 47, 41, 35, 29, 23, 17}}};
  for (const auto& c : cases) {
    blocks.clear();
    poke16(kIndex, u16(c.index));
    poke16(kSelector, u16(c.selector));
    g::r(g::A0, u32(c.value));
    ASSERT_TRUE(run(kTotalRow));
    ASSERT_EQ(blocks.size(), 9u);
    EXPECT_EQ(blocks[0], tb(10, c.row, 595, 16, 4));
    EXPECT_EQ(blocks[1], tb(26, c.row, 659, 4, 4));
    for (u32 k = 0; k < 7; ++k)
      EXPECT_EQ(blocks[2 + k],
                (blk{c.entries[k] == 112 ? kFillEntry : kTileBlock, 28 - 2 * k, c.row, c.entries[k], 2, 3}))
          << c.value << " " << k;
  }
  blocks.clear();
  poke32(kScreenMode, 0);
  ASSERT_TRUE(run(kTotalRow));
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TotalAndTimeTest, TimeRowShowsMinutesSecondsHundredths) {
  auto d = [](u32 col, u32 row, u32 digit) { return tb(col, row, 71 + 4 * digit, 2, 2); };
  struct Case {
    s32 t;
    u32 h10, h1, s10, s1, m1, m10;  // m10 = 99: blank
  } cases[] = {{3723, 0, 5, 0, 2, 1, 99},
               {59, 9, 8, 0, 0, 0, 99},
               {360000, 0, 0, 0, 0, 0, 99},
               {36000, 0, 0, 0, 0, 0, 1},
               // 35999 = 9 x 3600 + 59 x 60 + 59: 9 minutes (tens blank), 59 seconds, 5900 / 60 = 98 hundredths.
               {35999, 9, 8, 5, 9, 9, 99},
               // 85651 = 23 x 3600 + 47 x 60 + 31: 23 minutes, 47 seconds, 3100 / 60 = 51 hundredths.
               {85651, 5, 1, 4, 7, 3, 2}};
  poke16(kIndex, 3);
  for (const auto& c : cases) {
    blocks.clear();
    g::r(g::A0, u32(c.t));
    g::r(g::A1, 0);
    ASSERT_TRUE(run(kTimeBlock));
    const u32 r = 18;
    std::vector<blk> want{tb(10, r, 535, 16, 3), tb(26, r, 583, 4, 3),
                          d(26, r, c.h10),       d(28, r, c.h1),
                          d(21, r, c.s10),       d(23, r, c.s1),
                          d(18, r, c.m1),        c.m10 == 99 ? fillb(16, r, 112, 2, 2) : d(16, r, c.m10),
                          tb(20, r, 111, 1, 2),  tb(25, r, 113, 1, 2)};
    EXPECT_EQ(blocks, want) << c.t;
  }
}

TEST_F(TotalAndTimeTest, BonusAndAnimationStart) {
  poke16(kIndex, 9);
  poke16(kSelector, 1);
  poke32(kAnimation, 0);
  g::r(g::A0, 0);
  g::r(g::A1, 350);
  ASSERT_TRUE(run(kTimeBlock));
  EXPECT_EQ(blocks[0], tb(10, 20, 535, 16, 3));
  EXPECT_EQ(std::vector<blk>(blocks.end() - 4, blocks.end()),
            (std::vector<blk>{tb(28, 20, 0, 1, 1), tb(27, 20, 5, 1, 1), tb(26, 20, 3, 1, 1), tb(25, 20, 10, 1, 1)}));
  EXPECT_EQ(peek32(kAnimation), 1u);
  poke32(kAnimation, 5);
  poke16(kSelector, 2);
  blocks.clear();
  g::r(g::A1, 0);
  ASSERT_TRUE(run(kTimeBlock));
  EXPECT_EQ(blocks.size(), 10u);
  EXPECT_EQ(blocks[0].row, 22u);
  EXPECT_EQ(peek32(kAnimation), 5u);
  poke32(kScreenMode, 1);
  poke32(kAnimation, 0);
  blocks.clear();
  ASSERT_TRUE(run(kTimeBlock));
  EXPECT_TRUE(blocks.empty());
  EXPECT_EQ(peek32(kAnimation), 0u);
}

// The seven places divide by 10 seven times, each a multiply by 0x66666667:
// seven multiplies whatever the value, each 3 cycles beyond its instruction
// in the budget.
TEST_F(TotalAndTimeTest, TheTotalRowsDivisionsByTenAreMultiplies) {
  for (const s32 v : {7, 1234567}) {
    const u32 before = kq_n_mults;
    g::r(g::A0, u32(v));
    ASSERT_TRUE(run(kTotalRow));
    EXPECT_EQ(kq_n_mults - before, 7u) << v;
  }
}

// The total row's charge by its steps' words: off screen mode 3 the frame
// and the test (0x8009B494-0x8009B4C0, 12 words) and the end
// (0x8009B618-0x8009B63C, 10); on it, between the label panel's two calls
// the second one's 4 words and its jal pair, and from there to the units
// digit's call the 19 words before it with its multiply and jal pair.
TEST_F(TotalAndTimeTest, TotalRowChargesItsStepsWords) {
  poke32(kScreenMode, 0);
  g::r(g::A0, 1234567);
  EXPECT_EQ(spent(kTotalRow), cost(12 + 10));
  poke32(kScreenMode, 3);
  std::vector<s32> at;
  for (u32 r : {kTileBlock, kFillEntry}) stub(r, [&at](u32) { at.push_back(kq_budget); });
  for (const s32 v : {7, 1234567}) {
    at.clear();
    g::r(g::A0, u32(v));
    ASSERT_TRUE(run(kTotalRow));
    ASSERT_EQ(at.size(), 9u);
    EXPECT_EQ(at[0] - at[1], 4 + 4) << v;
    EXPECT_EQ(at[1] - at[2], 19 + 3 + 4) << v;
  }
}
