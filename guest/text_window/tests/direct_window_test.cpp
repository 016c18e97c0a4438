// The direct text window on the real text layer: window limits, cursor
// steps (tab, newline, wrap, scroll), the output switch, the clear and the
// number printers, with canaries around the window.
#include <gtest/gtest.h>

#include <string>

#include "guest/testing/routine_test.h"
#include "guest/text_window/text_window.h"

using namespace text_window;

namespace {

// A cell that still holds this was never written: a character drawn with the fixture's attribute
// 0xF000 reads 0xF0xx, so the two can't be confused.
constexpr u16 kCanary = 0x7777;

class DirectWindowTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The number printers look their characters up in guest memory at kDigits, so the table has to
    // be there before a printer runs.
    poke_str(kDigits, "0123456789ABCDEF");
    // The filled area is a full 64-cell line stride by 32 rows, larger than the 40 x 30 screen, so
    // a write past the right or bottom edge also lands on a canary.
    for (s32 r = 0; r < 32; ++r)
      for (s32 c = 0; c < 64; ++c) poke16(cell(c, r), kCanary);
  }
  // Arguments not given are passed as 0. The ASSERT leaves only this helper, so after a failed run
  // the calling test still goes on to its own checks.
  void call(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    ASSERT_TRUE(run(addr)) << std::hex << addr;
  }
  // The switch and attribute are poked after kSetWindow rather than set through their routines,
  // because kSetSwitch can blank cells and move the cursor and would disturb the canaries.
  void window(s32 left, s32 top, s32 width, s32 height, s16 sw = 1) {
    call(kSetWindow, u32(left), u32(top), u32(width), u32(height));
    poke16(kSwitch, u16(sw));
    poke16(kAttr, 0xF000);
  }
  // Read as signed, since kSetCursor can leave a negative position such as row -3.
  s32 col() { return s16(peek16(kCurCol)); }
  s32 row() { return s16(peek16(kCurRow)); }
  // The characters of row r from column c (attribute 0xF000 taken off).
  std::string text(s32 c, s32 r, int n) {
    std::string s;
    // A cell left at the canary would come out as 'w' (low byte 0x77), so a gap in the output
    // shows up in the comparison.
    for (int k = 0; k < n; ++k) s += char(peek16(cell(c + k, r)) - 0xF000);
    return s;
  }
  // The cursor starts at column 0 and ends just after the last character, so its column is the
  // length printed. This holds only while the output is shorter than the 40 columns; a wrap would
  // return it to 0.
  std::string print_dec(s32 v, s32 width) {
    window(0, 0, 40, 30);
    call(kPrintDec, u32(v), u32(width));
    return text(0, 0, col());
  }
  std::string print_hex(u32 v, s32 count) {
    window(0, 0, 40, 30);
    call(kWindowHex, v, u32(count));
    return text(0, 0, col());
  }
};

}  // namespace

TEST_F(DirectWindowTest, WindowEdgesAreLimitedToTheScreen) {
  struct Case {
    // The expected edges are inclusive: left 20 and width 19 give 20 + 19 - 1 = 38, while left 1
    // and width 45 give 45, limited to 39.
    s32 l, t, w, h, right, bottom;
  } cases[] = {{1, 0, 45, 40, 39, 29},
               {20, 6, 19, 8, 38, 13},
               {1, 0, 39, 30, 39, 29},
               {1, 0, 40, 31, 39, 29}};  // right 40 and bottom 30: one past the screen
  for (const auto& c : cases) {
    // A nonzero column beforehand makes the later check for 0 prove that setting the window homes
    // the cursor.
    poke16(kCurCol, 5);
    call(kSetWindow, u32(c.l), u32(c.t), u32(c.w), u32(c.h));
    EXPECT_EQ(s16(peek16(kRight)), c.right);
    EXPECT_EQ(s16(peek16(kBottom)), c.bottom);
    EXPECT_EQ(s16(peek16(kLastCol)), c.right - c.l);
    EXPECT_EQ(s16(peek16(kLastRow)), c.bottom - c.t);
    EXPECT_EQ(col(), 0);
  }
  call(kInit, 0);
  EXPECT_EQ(peek16(kSwitch), 0);
  EXPECT_EQ(peek16(kAttr), 0xF000);
  EXPECT_EQ(s16(peek16(kLeft)), 1);
  EXPECT_EQ(s16(peek16(kLastCol)), 38);
  EXPECT_EQ(s16(peek16(kLastRow)), 29);
  EXPECT_EQ(peek16(cell(1, 0)), kCanary) << "no clear";
}

TEST_F(DirectWindowTest, CursorStepsTabsNewlinesAndWraps) {
  window(2, 3, 20, 4);  // last column 19
  // Tab goes to the next multiple of 8: 5 gives 8, 8 gives 16, and 16 would give 24, past the last
  // column 19, so it becomes a newline.
  struct Case {
    s16 col_before;
    u32 code;
    s32 col_after, row_after;
  } cases[] = {{0, 9, 8, 0}, {5, 9, 8, 0}, {8, 9, 16, 0}, {16, 9, 0, 1}, {7, 10, 0, 1}, {19, 0x41, 0, 1}};
  for (const auto& c : cases) {
    poke16(kCurCol, u16(c.col_before));
    poke16(kCurRow, 0);
    call(kPutChar, c.code);
    EXPECT_EQ(col(), c.col_after) << c.col_before << " " << c.code;
    EXPECT_EQ(row(), c.row_after) << c.col_before << " " << c.code;
  }
  // Cursor positions count from the window's corner but cell() takes screen positions, hence the
  // added 2 and row 3.
  EXPECT_EQ(peek16(cell(2 + 19, 3)), 0xF041) << "the last column is drawn before the wrap";
  EXPECT_EQ(peek16(cell(2 + 8, 3)), kCanary) << "tab writes no cell";
}

TEST_F(DirectWindowTest, NewlineOnTheLastRowScrollsOnlyTheWindowsColumns) {
  window(3, 2, 4, 3);
  // Each cell encodes its own place, so after the scroll row 2 must hold row 3's values, 0x303 to
  // 0x306.
  for (s32 r = 2; r <= 4; ++r)
    for (s32 c = 3; c <= 6; ++c) poke16(cell(c, r), u16(0x100 * r + c));
  poke16(kCurRow, 2);
  call(kPutChar, 10);
  EXPECT_EQ(row(), 2);
  for (s32 c = 3; c <= 6; ++c) {
    EXPECT_EQ(peek16(cell(c, 2)), 0x300 + c);
    EXPECT_EQ(peek16(cell(c, 3)), 0x400 + c);
    EXPECT_EQ(peek16(cell(c, 4)), kBlank);
  }
  for (s32 r = 1; r <= 5; ++r) {
    EXPECT_EQ(peek16(cell(2, r)), kCanary);
    EXPECT_EQ(peek16(cell(7, r)), kCanary);
  }
  EXPECT_EQ(peek16(cell(3, 1)), kCanary);
  EXPECT_EQ(peek16(cell(3, 5)), kCanary);
  // A window of one row is only blanked.
  window(10, 10, 3, 1);
  poke16(cell(10, 10), 0x1234);
  call(kPutChar, 10);
  EXPECT_EQ(peek16(cell(10, 10)), kBlank);
  EXPECT_EQ(peek16(cell(10, 9)), kCanary);
}

TEST_F(DirectWindowTest, SwitchedOffWindowMovesTheCursorButDrawsNothing) {
  window(1, 1, 5, 2, 0);
  poke_str(0x80100000u, "AB");
  call(kWindowPrint, 0x80100000u);
  EXPECT_EQ(col(), 2);
  poke16(kCurRow, 1);
  // With a height of 2 the cursor is already on the last row, so this newline takes the scroll
  // path, which must leave the canaries alone too.
  call(kPutChar, 10);
  EXPECT_EQ(row(), 1);
  call(kWindowClear);
  EXPECT_EQ(col(), 0);
  for (s32 r = 0; r < 4; ++r)
    for (s32 c = 0; c < 8; ++c) EXPECT_EQ(peek16(cell(c, r)), kCanary);
}

TEST_F(DirectWindowTest, OutputSwitchTogglesAndBlanksWhenSwitchedOff) {
  window(1, 1, 3, 2, 1);
  poke16(kCurCol, 2);
  // Switching off blanks the window and homes the column; the second toggle below switches on
  // again and leaves both cells and cursor as they are.
  call(kSetSwitch, u32(-1));
  EXPECT_EQ(peek16(kSwitch), 0);
  EXPECT_EQ(col(), 0);
  for (s32 r = 1; r <= 2; ++r)
    for (s32 c = 1; c <= 3; ++c) EXPECT_EQ(peek16(cell(c, r)), kBlank);
  EXPECT_EQ(peek16(cell(4, 1)), kCanary);
  EXPECT_EQ(peek16(cell(1, 3)), kCanary);
  poke16(kCurCol, 2);
  poke16(cell(1, 1), 0x1111);
  call(kSetSwitch, u32(-1));
  EXPECT_EQ(peek16(kSwitch), 1);
  EXPECT_EQ(col(), 2);
  EXPECT_EQ(peek16(cell(1, 1)), 0x1111);
  // A value that is not negative is stored as given, not reduced to 1.
  call(kSetSwitch, 5);
  EXPECT_EQ(peek16(kSwitch), 5);
  EXPECT_EQ(peek16(cell(1, 1)), 0x1111);
}

TEST_F(DirectWindowTest, CursorSetAttributeAndGetters) {
  window(1, 0, 39, 30);
  // Only the upper side is limited: 100 becomes the last column 38, but -3 stays.
  call(kSetCursor, 100, u32(-3));
  EXPECT_EQ(col(), 38);
  EXPECT_EQ(row(), -3);
  call(0x800CFCE4u);
  EXPECT_EQ(g::rs(g::V0), -3);
  call(0x800CFCF0u);
  EXPECT_EQ(g::rs(g::V0), 38);
  call(kWindowAttr, 0xE000);
  // The result is the previous attribute, sign-extended: 0xF000 from window() reads as -4096,
  // while 0xE000 is what is now stored.
  EXPECT_EQ(g::rs(g::V0), -4096);
  EXPECT_EQ(peek16(kAttr), 0xE000);

  // Column and row each limited to their own last value (11 and 6 here), on
  // the limit, one past it and below it.
  window(3, 4, 12, 7);
  const struct {
    s32 col, row, want_col, want_row;
  } cases[] = {{11, 6, 11, 6}, {12, 7, 11, 6}, {5, 9, 5, 6}, {20, 2, 11, 2}, {10, 5, 10, 5}};
  for (const auto& c : cases) {
    call(kSetCursor, u32(c.col), u32(c.row));
    EXPECT_EQ(col(), c.want_col) << c.col << "," << c.row;
    EXPECT_EQ(row(), c.want_row) << c.col << "," << c.row;
  }
}

TEST_F(DirectWindowTest, DecimalFieldsAreRightAlignedAndCut) {
  struct Case {
    // The sign takes one place of the width and the lowest digits fill the rest, so -12345 in 3
    // gives "-45" and -5 in 1 leaves room for the sign alone.
    s32 v, width;
    const char* want;
  } cases[] = {{7, 3, "  7"},
               {-42, 4, " -42"},
               {12345, 3, "345"},
               {-12345, 3, "-45"},
               {0, 2, " 0"},
               {-5, 1, "-"},
               {1, 20, "          1"},
               {5, 0, ""},
               {2147483647, 11, " 2147483647"},
               {1, 12, "          1"},  // one past the limit of 11
               // Room for exactly one digit: a positive value in 1, a negative one in 2.
               {5, 1, "5"},
               {123, 1, "3"},
               {-5, 2, "-5"},
               {-123, 2, "-3"}};
  for (const auto& c : cases) EXPECT_EQ(print_dec(c.v, c.width), c.want) << c.v << " in " << c.width;
}

TEST_F(DirectWindowTest, HexadecimalPrintsTheLowestDigits) {
  struct Case {
    // The count is both a cut and a padding: 0x1234 in 2 keeps "34", 0x12 in 4 gains leading
    // zeros, and 9 or 12 is held to 8 digits.
    u32 v;
    s32 count;
    const char* want;
  } cases[] = {{0x1234, 2, "34"},
               {0x12, 4, "0012"},
               {0xABCD, 8, "0000ABCD"},
               {0xFFFFFFFFu, 4, "FFFF"},
               {0x89ABCDEFu, 12, "89ABCDEF"},
               {0x5, 0, ""},
               {0x89ABCDEFu, 9, "89ABCDEF"}};
  for (const auto& c : cases) EXPECT_EQ(print_hex(c.v, c.count), c.want) << std::hex << c.v;
}
