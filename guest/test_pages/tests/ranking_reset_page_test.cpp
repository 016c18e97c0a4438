// The ranking reset question: the two answers' attributes, toggling with
// either step switch (0x1000 first), the reset only on the second answer,
// and leaving with the answers blanked.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kPage = 0x8000D4A0u;
constexpr u32 kReset = 0x80023BA0u;

// The choice lives in a guest word that the page itself changes, so pass() writes it anew each
// time. The three-blank text is what the page draws over both answers when it leaves.
class RankingResetPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    stub(kReset);
    text(0x802C268Cu, "RESET?");
    text(0x802C2598u, "NO");
    text(0x802C2594u, "YES");
    text(0x802C26C8u, "   ");
    on_page(21, 0, 20, 3);
  }
  bool pass(s32 choice, u16 repeat = 0, u16 fresh = 0, u16 idle = 0) {
    poke32(kConfirmChoice, u32(choice));
    keys(repeat, fresh, idle);
    return run(kPage);
  }
};

}  // namespace

// The selected answer blinks with bit 8 of the idle counter, dropping to 0xE000 while it is set.
// Unselected, the first answer stays 0xF000 and the second 0xE000. A choice of 5 counts as the
// second answer.
TEST_F(RankingResetPageTest, TheSelectedAnswerIsHighlighted) {
  struct Case {
    s32 choice;
    u16 idle;
    u32 first, second;
  } cases[] = {{0, 0, 0xF000, 0xE000},
               {0, 8, 0xE000, 0xE000},
               {1, 0, 0xF000, 0xD000},
               {1, 8, 0xF000, 0xE000},
               {5, 0, 0xF000, 0xD000}};
  for (const auto& c : cases) {
    ASSERT_TRUE(pass(c.choice, 0, 0, c.idle));
    EXPECT_EQ(cells_text(5, 13, 6, 0xD000), "RESET?");
    EXPECT_EQ(cells_text(20, 13, 2, c.first), "NO") << c.choice << " " << c.idle;
    EXPECT_EQ(cells_text(20, 15, 3, c.second), "YES") << c.choice << " " << c.idle;
  }
}

// The two switches differ outside 0 and 1: 0x1000 turns 5 into 0, while 0x2000 flips the lowest
// bit and gives 4. With 0x3000 a single toggle happens, as two would bring 0 back to 0.
TEST_F(RankingResetPageTest, EitherStepSwitchTogglesThe1000BitFirst) {
  struct Case {
    s32 from;
    u16 repeat;
    s32 to;
  } cases[] = {{0, 0x1000, 1}, {1, 0x1000, 0}, {0, 0x2000, 1}, {1, 0x2000, 0},
               {0, 0x3000, 1}, {5, 0x1000, 0}, {5, 0x2000, 4}, {1, 0, 1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(pass(c.from, c.repeat));
    EXPECT_EQ(s32(peek32(kConfirmChoice)), c.to) << c.from << " " << c.repeat;
  }
  EXPECT_EQ(count(kReset), 0);
  EXPECT_EQ(page(), 21);
}

// The step is applied before the confirm is judged: 0 with 0x1000 becomes 1 and resets, and 1 with
// 0x2000 becomes 0 and does not.
TEST_F(RankingResetPageTest, ConfirmResetsOnlyOnTheSecondAnswerAndLeaves) {
  struct Case {
    s32 choice;
    u16 repeat;
    int resets;
  } cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 0x1000, 1}, {1, 0x2000, 0}};
  for (const auto& c : cases) {
    // Each case pops the page, so the stack and the call counts have to be set up again.
    SetUp();
    ASSERT_TRUE(pass(c.choice, c.repeat, 0x0200));
    EXPECT_EQ(count(kReset), c.resets) << c.choice << " " << c.repeat;
    EXPECT_EQ(cells_text(20, 13, 3, 0xE000), "   ");
    EXPECT_EQ(cells_text(20, 15, 3, 0xE000), "   ");
    EXPECT_EQ(cells_text(5, 13, 6, 0xD000), "RESET?");
    // The choice goes back to 0, so the question starts on the first answer when next opened.
    EXPECT_EQ(peek32(kConfirmChoice), 0u);
    EXPECT_EQ(page(), 20);
    EXPECT_EQ(cursor(), 3);
    EXPECT_EQ(count(screens::kClearPage), 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
