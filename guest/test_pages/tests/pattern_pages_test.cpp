// The display pattern pages: the menu that prepares the display and draws
// the chosen pattern, the pattern page's steps within 1-10 on new presses,
// and the hand-over between the two through page numbers 17 and 18.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kMenu = 0x8000E028u;
constexpr u32 kPatternPage = 0x8000E1BCu;
constexpr u32 kPrepare = 0x80026700u;
constexpr u32 kPattern = 0x8002673Cu;

class PatternPagesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    stub(kPrepare);
    record(kPattern);
    record(screens::kSetTextMode);
    lines(0x8022A58Cu, 11);
    text(0x802C25BCu, "PATTERNS");
  }
};

}  // namespace

TEST_F(PatternPagesTest, TheMenuDrawsTheChosenPatternAndHandsOver) {
  on_page(17, 2, 20, 7);
  keys(0x2000, 0x0200);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kPrepare, kPattern}));
  EXPECT_EQ(recorded[0].a0, 2u);
  EXPECT_EQ(page(), 18);
  EXPECT_EQ(cursor(), 3);
  EXPECT_EQ(depth(), 1);
  EXPECT_EQ(count(screens::kClearPage), 0);
  EXPECT_EQ(cells_text(14, 2, 8, 0xE000), "PATTERNS");
  EXPECT_TRUE(footer_shown());

  // Line 10 forward wraps to the back line; confirming it pops.
  on_page(17, 10, 20, 7);
  keys(0x2000, 0x0200);
  ASSERT_TRUE(run(kMenu));
  EXPECT_EQ(page(), 20);
  EXPECT_EQ(cursor(), 7);
  EXPECT_EQ(count(screens::kClearPage), 1);
}

TEST_F(PatternPagesTest, ThePatternPageStepsOnNewPressesOnly) {
  struct Case {
    s16 from;
    u16 repeat, fresh;
    s16 to;
  } cases[] = {{10, 0, 0x2000, 1}, {1, 0, 0x1000, 10}, {5, 0x2000, 0, 5}, {5, 0, 0x3000, 6},
               {4, 0, 0, 4},       {9, 0, 0x2000, 10}, {2, 0, 0x1000, 1}};  // one from each end: no wrap
  for (const auto& c : cases) {
    on_page(18, u16(c.from));
    keys(c.repeat, c.fresh);
    recorded.clear();
    ASSERT_TRUE(run(kPatternPage));
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].a0, u32(c.from - 1));  // drawn before the step
    EXPECT_EQ(cursor(), c.to) << c.from;
    EXPECT_EQ(page(), 18);
  }
}

TEST_F(PatternPagesTest, ConfirmRestoresTheTextScreenAndTheMenu) {
  on_page(18, 4);
  keys(0, 0x2200);
  ASSERT_TRUE(run(kPatternPage));
  EXPECT_EQ(routines_a0(), (std::vector<std::pair<u32, u32>>{{kPattern, 3}, {screens::kSetTextMode, 1}}));
  EXPECT_EQ(count(screens::kClearPage), 1);
  EXPECT_EQ(page(), 17);
  EXPECT_EQ(cursor(), 4);
  EXPECT_EQ(depth(), 1);
}
