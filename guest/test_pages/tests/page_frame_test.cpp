// The steps every test page makes, as routines: PUSH and POP, the cursor
// step with its wrap, the byte step within a range, and the settings save.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

// These routines take their arguments in A0 to A2 and work on the page words in guest memory, so
// each test sets both before it runs one.
constexpr u32 kSave = 0x8000C3A0u;
constexpr u32 kPush = 0x8000C3C4u;
constexpr u32 kPop = 0x8000C408u;
constexpr u32 kCursorStep = 0x8000C440u;
constexpr u32 kByteStep = 0x8000C4BCu;

class PageFrameTest : public PageTest {};

}  // namespace

// An entry is two halfwords, page then cursor, and the depth counts the entries in use. With depth
// 1 the push writes 12 and 3 at offset 4; the 0xEE bytes after them must survive.
TEST_F(PageFrameTest, PushThenPopRestoresPageAndCursor) {
  on_page(12, 3, 10, 2);
  fill(kPageStack + 8, 4, 0xEE);
  g::r(g::A0, 25);
  ASSERT_TRUE(run(kPush));
  EXPECT_EQ(page(), 25);
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(peek16(kPageStack + 4), 12u);
  EXPECT_EQ(peek16(kPageStack + 6), 3u);
  EXPECT_EQ(peek32(kPageStack + 8), 0xEEEEEEEEu);
  // The cursor moves on the opened page, so the pop has to bring back the saved 3 and not leave
  // this 4.
  poke16(kCursor, 4);
  ASSERT_TRUE(run(kPop));
  EXPECT_EQ(page(), 12);
  EXPECT_EQ(cursor(), 3);
  EXPECT_EQ(depth(), 1);
  ASSERT_TRUE(run(kPop));
  EXPECT_EQ(page(), 10);
  EXPECT_EQ(cursor(), 2);
  EXPECT_EQ(depth(), 0);
}

// PUSH runs its 17 instructions through, without a decision.
TEST_F(PageFrameTest, PushRunsItsSeventeenInstructions) {
  on_page(12, 3, 10, 2);
  g::r(g::A0, 25);
  EXPECT_EQ(spent(kPush), cost(17));
}

// A0 holds the number of lines, and positions run from 0 to one less. Going forward, anything at
// or past the count becomes 0, so 6 of 5 lines also lands on 0. With both step bits set, forward
// wins. V0 is 1 for a new 0x0200, and 0xFDFF shows that no other bit counts.
TEST_F(PageFrameTest, TheCursorStepWrapsAndReturnsTheConfirmSwitch) {
  struct Case {
    s16 from;
    u16 repeat, fresh;
    s32 lines;
    s16 to;
    u32 v0;
  } cases[] = {
      {4, 0x2000, 0, 5, 0, 0},      {0, 0x1000, 0, 5, 4, 0},      {2, 0x3000, 0, 5, 3, 0},
      {2, 0, 0x0200, 5, 2, 1},      {4, 0x2000, 0x0200, 5, 0, 1}, {6, 0x2000, 0xFDFF, 5, 0, 0},
      {1, 0x1000, 0x0000, 1, 0, 0}, {1, 0x1000, 0, 5, 0, 0},  // down to 0: no wrap yet
  };
  for (const auto& c : cases) {
    poke16(kCursor, u16(c.from));
    keys(c.repeat, c.fresh);
    g::r(g::A0, u32(c.lines));
    ASSERT_TRUE(run(kCursorStep));
    EXPECT_EQ(cursor(), c.to) << c.from << " " << c.repeat;
    EXPECT_EQ(g::r(g::V0), c.v0);
  }
}

// Here 0x2000 counts down and 0x1000 up, and down wins when both are set. Each direction checks
// just its own end: in the range 1 to 9, a 12 steps down to 11 but up to 1.
TEST_F(PageFrameTest, TheByteStepWrapsAtItsEnds) {
  struct Case {
    u8 from;
    u16 repeat;
    u32 low, high;
    u8 to;
  } cases[] = {
      {1, 0x2000, 1, 9, 9},
      {9, 0x1000, 1, 9, 1},
      {5, 0x3000, 1, 9, 4},
      {5, 0, 1, 9, 5},
      {0, 0x2000, 1, 9, 9},
      {0, 0x1000, 1, 9, 1},
      {12, 0x2000, 1, 9, 11},
      {12, 0x1000, 1, 9, 1},
      {0xFF, 0x1000, 0x105, 0x1FF, 0x05},  // only the low bytes of the limits count
      {6, 0x2000, 0x105, 0x1FF, 5},        // on both paths
  };
  for (const auto& c : cases) {
    poke8(setting(1), c.from);
    // The neighbouring byte shows that the step writes a single byte.
    poke8(setting(2), 0x77);
    keys(c.repeat);
    g::r(g::A0, setting(1));
    g::r(g::A1, c.low);
    g::r(g::A2, c.high);
    ASSERT_TRUE(run(kByteStep));
    EXPECT_EQ(peek8(setting(1)), c.to) << int(c.from) << " " << c.repeat;
    EXPECT_EQ(peek8(setting(2)), 0x77u);
  }
}

TEST_F(PageFrameTest, TheSaveWritesSettingsBlockTwo) {
  ASSERT_TRUE(run(kSave));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kBlockWrite}));
  EXPECT_EQ(calls()[0].a[0], 2u);
  EXPECT_EQ(calls()[0].a[1], kSettings);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
