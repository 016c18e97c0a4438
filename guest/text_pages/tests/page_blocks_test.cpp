// The page select, the page clear and the block drawer with its two kinds
// of tile line, on blocks laid out in guest memory.
#include <gtest/gtest.h>

#include "guest/text_pages/tests/text_pages_test.h"

using namespace text_pages;

namespace {
class PageBlocksTest : public TextPagesTest {
 protected:
  void draw(u32 block) {
    g::r(g::A0, block);
    ASSERT_TRUE(run(kBlockDraw));
  }
};
}  // namespace

TEST_F(PageBlocksTest, PageSelectStoresANewPageOnly) {
  struct Case {
    u32 shown, page, v0;
  } cases[] = {
      {0, 3, 0}, {3, 3, 0xFFFFFFFFu}, {3, 1, 0}, {11, 11, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kShownPage, c.shown);
    g::r(g::A0, c.page);
    ASSERT_TRUE(run(kPageSelect));
    EXPECT_EQ(g::r(g::V0), c.v0);
    EXPECT_EQ(peek32(kShownPage), c.page);
    TearDown();
  }
}

TEST_F(PageBlocksTest, ClearCoversTheVisibleFortyByThirtyCellsOnly) {
  ASSERT_TRUE(run(kPageClear));
  EXPECT_EQ(cells_written(), 40 * 30);
  EXPECT_EQ(at(0, 0), 0x0320u);
  EXPECT_EQ(at(39, 29), 0x0320u);
  EXPECT_EQ(at(40, 0), kCanary);
  EXPECT_EQ(at(63, 29), kCanary);
  EXPECT_EQ(at(0, 30), kCanary);
}

TEST_F(PageBlocksTest, RunLinesRepeatEachValue) {
  draw(block(2, 3, 64, {{0, line({0, 3, 0x1234, 0, 0x0041, -1})}}));
  EXPECT_EQ(row_of(1, 3, 7), (std::vector<u16>{kCanary, 0x1234, 0x1234, 0x1234, 0x1234, 0x0041, kCanary}));
  EXPECT_EQ(cells_written(), 5);
}

TEST_F(PageBlocksTest, CellLinesCopyCountPlusOneValues) {
  draw(block(10, 1, 64,
             {{0, line({1, 2, 0xA1, 0xB2, 0xC3, 0xD4})}, {0, line({1, -1, 0x77})}, {0, line({1, 0, 0x66, 0x88})}}));
  EXPECT_EQ(row_of(9, 1, 5), (std::vector<u16>{kCanary, 0xA1, 0xB2, 0xC3, kCanary}));
  EXPECT_EQ(row_of(9, 3, 3), (std::vector<u16>{kCanary, 0x66, kCanary}));  // count 0: one value
  EXPECT_EQ(cells_written(), 4);
}

TEST_F(PageBlocksTest, RepeatsAndRowSteps) {
  using halfwords = std::vector<s32>;
  const halfwords two{1, 1, 0x0201, 0x0202};
  const halfwords one{0, 0, 0x0301, -1};
  struct Case {
    s32 x, y, step;
    std::vector<std::pair<s32, halfwords>> lines;
    std::vector<std::pair<std::pair<s32, s32>, u16>> cells;  // (col, row) -> value
    int written;
  } cases[] = {
      // repeat 2, step 64: three consecutive rows
      {5, 5, 64, {{2, two}}, {{{5, 5}, 0x0201}, {{6, 6}, 0x0202}, {{5, 7}, 0x0201}, {{5, 8}, kCanary}}, 6},
      // repeat 0: once; the next line one row step below
      {0, 0, 64, {{0, two}, {0, one}}, {{{0, 0}, 0x0201}, {{1, 0}, 0x0202}, {{0, 1}, 0x0301}, {{1, 1}, kCanary}}, 3},
      // a line of another kind writes nothing but its row counts
      {3, 2, 64, {{0, {2, 5, 0x9999}}, {0, one}}, {{{3, 2}, kCanary}, {{3, 3}, 0x0301}}, 1},
      {3, 2, 64, {{0, {-1, 5, 0x9999}}, {0, one}}, {{{3, 2}, kCanary}, {{3, 3}, 0x0301}}, 1},
      // step 128: every other row; step -64: upwards
      {1, 10, 128, {{1, one}}, {{{1, 10}, 0x0301}, {{1, 11}, kCanary}, {{1, 12}, 0x0301}}, 2},
      {1, 10, -64, {{1, one}}, {{{1, 10}, 0x0301}, {{1, 9}, 0x0301}}, 2},
      // a step within the row: the repeats lie side by side
      {20, 4, 1, {{2, one}}, {{{20, 4}, 0x0301}, {{21, 4}, 0x0301}, {{22, 4}, 0x0301}}, 3},
      // past column 63: on at column 0 of the next row
      {62,
       7,
       64,
       {{0, two}, {0, {0, 2, 0x0401, -1}}},
       {{{62, 7}, 0x0201}, {{63, 7}, 0x0202}, {{62, 8}, 0x0401}, {{63, 8}, 0x0401}, {{0, 9}, 0x0401}},
       5},
      // a negative origin lands before the row
      {-1, 1, 64, {{0, two}}, {{{63, 0}, 0x0201}, {{0, 1}, 0x0202}}, 2},
      // a first repeat that is negative draws nothing
      {0, 0, 64, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    std::vector<std::pair<s32, u32>> lines;
    for (const auto& l : c.lines) lines.push_back({l.first, line(l.second)});
    draw(block(c.x, c.y, c.step, lines));
    for (const auto& cell : c.cells)
      EXPECT_EQ(at(cell.first.first, cell.first.second), cell.second)
          << c.x << "," << c.y << " step " << c.step << " cell " << cell.first.first << "," << cell.first.second;
    EXPECT_EQ(cells_written(), c.written) << c.x << "," << c.y << " step " << c.step;
    TearDown();
  }
}
