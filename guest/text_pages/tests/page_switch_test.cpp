// The page request: the switch over the page index through the program's
// table of case bodies, the workers' page blocks, drawing once per page, and
// the index checks; plus whole pages with the real drawer.
#include <gtest/gtest.h>

#include "guest/text_pages/tests/text_pages_test.h"

using namespace text_pages;

namespace {

class PageSwitchTest : public TextPagesTest {
 protected:
  void SetUp() override {
    TextPagesTest::SetUp();
    for (u32 i = 0; i < kPages; ++i) poke32(kPageSwitchTable + 4 * i, case_body(i));
  }
  void request(u32 index) {
    g::r(g::A0, index);
    ASSERT_TRUE(run(kPageSwitch));
  }
  // The blocks handed to the (stubbed) drawer.
  std::vector<u32> drawn_blocks() const {
    std::vector<u32> v;
    for (const auto& c : calls())
      if (c.addr == kBlockDraw) v.push_back(c.a[0]);
    return v;
  }
};

}  // namespace

TEST_F(PageSwitchTest, EachIndexDrawsItsPageOnceWithItsBlocksInOrder) {
  for (u32 i = 0; i < kPages; ++i) {
    SetUp();
    stub(kBlockDraw);
    poke32(kShownPage, 0);
    g::r(g::S0, 0x4141);
    g::r(g::RA, 0x11110000);
    request(i);
    const page_worker& w = kWorkers[i];
    EXPECT_EQ(drawn_blocks(), std::vector<u32>(w.blocks, w.blocks + w.n_blocks)) << i;
    EXPECT_EQ(peek32(kShownPage), i + 1);
    EXPECT_EQ(at(0, 0), kClearCell);
    EXPECT_EQ(at(39, 29), kClearCell);
    for (const auto& c : calls()) EXPECT_EQ(c.sp, kStackTop - 48);  // the switch's frame and the worker's
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x4141u);
    // Requested again: nothing drawn, nothing stored.
    poke16(cell(0, 0), 0x5555);
    request(i);
    EXPECT_EQ(drawn_blocks().size(), w.n_blocks);
    EXPECT_EQ(at(0, 0), 0x5555u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PageSwitchTest, IndicesOutsideZeroToTenChangeNothing) {
  for (u32 index : {11u, 12u, 0xFFFFFFFFu, 0x80000000u}) {
    SetUp();
    stub(kBlockDraw);
    poke32(kShownPage, 4);
    g::r(g::RA, 0x22220000);
    request(index);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek32(kShownPage), 4u);
    EXPECT_EQ(cells_written(), 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PageSwitchTest, AnotherPageClearsTheVisibleAreaFirstAndLeavesTheRest) {
  // Page 3's blocks, one of them reaching outside the visible area; page 1's
  // block over a part of it.
  const u32 outside = line({0, 2, 0x0A0A, -1});
  const u32 inside = line({1, 0, 0x0B0B});
  const u32 p3a = block(38, 5, 64, {{0, outside}});  // columns 38-40
  const u32 p3b = block(0, 31, 64, {{1, inside}});   // rows 31-32
  const u32 p1 = block(1, 1, 64, {{0, inside}});
  // The blocks copied to the addresses the workers draw from.
  auto copy_block = [&](u32 from, u32 to, u32 words) {
    for (u32 k = 0; k < words; ++k) poke32(to + 4 * k, peek32(from + 4 * k));
  };
  copy_block(p3a, kWorkers[2].blocks[0], 6);
  copy_block(p3b, kWorkers[2].blocks[1], 6);
  copy_block(p1, kWorkers[0].blocks[0], 6);
  poke32(kShownPage, 0);
  request(2);
  EXPECT_EQ(peek32(kShownPage), 3u);
  EXPECT_EQ(row_of(38, 5, 3), (std::vector<u16>{0x0A0A, 0x0A0A, 0x0A0A}));
  EXPECT_EQ(at(0, 31), 0x0B0Bu);
  EXPECT_EQ(at(0, 32), 0x0B0Bu);
  request(0);
  EXPECT_EQ(peek32(kShownPage), 1u);
  EXPECT_EQ(at(1, 1), 0x0B0Bu);
  EXPECT_EQ(row_of(38, 5, 3), (std::vector<u16>{kClearCell, kClearCell, 0x0A0A}));  // column 40 stays
  EXPECT_EQ(at(0, 31), 0x0B0Bu);
  EXPECT_EQ(at(2, 2), kClearCell);
  EXPECT_TRUE(calls().empty());
}

TEST_F(PageSwitchTest, AfterTheDisplayResetThePageOnScreenIsDrawnAgain) {
  stub(kBlockDraw);
  poke32(kShownPage, 0);
  request(6);
  EXPECT_EQ(drawn_blocks().size(), 5u);
  request(6);
  EXPECT_EQ(drawn_blocks().size(), 5u);
  stub(0x80026B3Cu);
  stub(0x80026BA4u);
  stub(0x80026BD0u);
  stub(0x80026C08u);
  ASSERT_TRUE(run(kPatternDisplayPrep));
  request(6);
  EXPECT_EQ(drawn_blocks().size(), 10u);
}

using PageSwitchDeathTest = PageSwitchTest;

TEST_F(PageSwitchDeathTest, ATableWordThatIsNoCaseBodyStopsAtTheCoresTrap) {
  poke32(kPageSwitchTable + 4 * 3, 0x80026768u);  // inside a case body
  g::r(g::A0, 3);
  EXPECT_EXIT(run(kPageSwitch), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x80026768: entry inside a routine at an address that is no named entry");
}

// A request in range runs the whole switch (10 words), its case body and
// the common end 0x8002680C-0x80026818 (4): a case body of the first ten is
// the worker's jal pair and the jump to the end (4), the last one the jal
// pair and then the end itself (the end among its 6 words).
TEST_F(PageSwitchTest, ARequestRunsTheSwitchItsCaseBodyAndTheCommonEnd) {
  struct Case {
    u32 index;
    s32 instructions;
  } cases[] = {{0, 10 + 4 + 4}, {9, 10 + 4 + 4}, {10, 10 + 6}};
  for (const auto& c : cases) {
    SetUp();
    stub(kWorkers[c.index].routine);
    g::r(g::A0, c.index);
    EXPECT_EQ(spent(kPageSwitch), cost(c.instructions, 1)) << c.index;
    EXPECT_EQ(called_addrs(), std::vector<u32>{kWorkers[c.index].routine}) << c.index;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
