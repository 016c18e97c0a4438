// The leave test and the cursor step of the system test pages: which key
// combinations leave or choose, and how the cursor wraps at both ends.
#include <gtest/gtest.h>

#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

class PageInputTest : public SystemPageTest {};

constexpr u32 kCursorWord = 0x80401000u;

}  // namespace

TEST_F(PageInputTest, LeaveNeedsSelectNewlyPressedWithTheModifierHeld) {
  struct leave_case {
    u32 fresh, held, v0;
  } cases[] = {
      {KEY_SELECT, KEY_MODIFIER, 1},
      {0xFFFFu, 0xFFFFu, 1},
      {KEY_SELECT, 0, 0},
      {KEY_SELECT, 0xFFFFu & ~KEY_MODIFIER, 0},
      {KEY_MODIFIER, KEY_MODIFIER | KEY_SELECT, 0},  // modifier pressed while select is held
      {0, KEY_MODIFIER | KEY_SELECT, 0},
      {KEY_SELECT | KEY_MODIFIER, 0, 0},  // the modifier counts only as held
  };
  for (const auto& c : cases) {
    SetUp();
    keys(c.fresh, c.held);
    g::r(g::V0, 0x5555);
    ASSERT_TRUE(run(kLeaveTest));
    EXPECT_EQ(g::r(g::V0), c.v0) << std::hex << c.fresh << " " << c.held;
    EXPECT_EQ(peek32(kP1Pressed), c.fresh);
    EXPECT_EQ(peek32(kP1Held), c.held);
    TearDown();
  }
}

TEST_F(PageInputTest, CursorStepsWrapAndChooseTheItemUnderTheMovedCursor) {
  struct step_case {
    s32 cursor, count;
    u32 fresh, held;
    s32 after;
    u32 v0;
  } cases[] = {
      {0, 4, KEY_NEXT, 0, 1, 0},
      {3, 4, KEY_NEXT, 0, 0, 0},
      {0, 4, KEY_PREVIOUS, 0, 3, 0},
      {2, 4, KEY_PREVIOUS, 0, 1, 0},
      {1, 4, KEY_PREVIOUS, 0, 0, 0},             // down to 0: no wrap yet
      {2, 4, KEY_NEXT | KEY_PREVIOUS, 0, 3, 0},  // next alone acts
      {0, 1, KEY_NEXT, 0, 0, 0},
      {0, 1, KEY_PREVIOUS, 0, 0, 0},
      {7, 4, KEY_NEXT, 0, 0, 0},      // at or above the count: next gives 0
      {7, 4, KEY_PREVIOUS, 0, 6, 0},  // and previous one down
      {-3, 6, KEY_PREVIOUS, 0, 5, 0},
      {1, 6, KEY_NEXT | KEY_SELECT, 0, 2, 1},
      {1, 6, KEY_SELECT, 0, 1, 1},
      {1, 6, KEY_SELECT, KEY_MODIFIER, 1, 0},
      {4, 6, 0, KEY_SELECT, 4, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    fill(kCursorWord - 4, 12, 0xC3);
    poke32(kCursorWord, u32(c.cursor));
    keys(c.fresh, c.held);
    g::r(g::A0, kCursorWord);
    g::r(g::A1, u32(c.count));
    ASSERT_TRUE(run(kCursorStep));
    EXPECT_EQ(s32(peek32(kCursorWord)), c.after) << c.cursor << " " << c.count << " " << std::hex << c.fresh;
    EXPECT_EQ(g::r(g::V0), c.v0) << c.cursor << " " << std::hex << c.fresh;
    EXPECT_EQ(peek32(kCursorWord - 4), 0xC3C3C3C3u);
    EXPECT_EQ(peek32(kCursorWord + 4), 0xC3C3C3C3u);
    TearDown();
  }
}
