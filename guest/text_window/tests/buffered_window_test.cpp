// The buffered text window: the window's limits, the buffer's cursor,
// wrap and scroll, the copy onto the text layer and its blanking, and the
// hexadecimal and string puts, with canaries around buffer and screen area.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_window/text_window.h"

using namespace text_window;

namespace {

constexpr u16 kCanary = 0x7777;

class BufferedWindowTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke_str(kDigits, "0123456789ABCDEF");
    fill(kBuffer - 16, 512 + 32, 0x77);
    for (s32 r = 0; r < 32; ++r)
      for (s32 c = 0; c < 64; ++c) poke16(cell(c, r), kCanary);
  }
  void call(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    ASSERT_TRUE(run(addr)) << std::hex << addr;
  }
  void window(s32 left, s32 top, s32 width, s32 height) {
    call(kBufSetWindow, u32(left), u32(top), u32(width), u32(height));
    poke32(kBufAttr, 0xF000);
  }
  s32 col() { return s32(peek32(kBufCurCol)); }
  s32 row() { return s32(peek32(kBufCurRow)); }
};

}  // namespace

TEST_F(BufferedWindowTest, WindowIsLimitedToSixteenAndToTheScreen) {
  struct Case {
    s32 l, t, w, h, last_col, last_row;
  } cases[] = {{17, 12, 16, 12, 15, 11}, {30, 25, 16, 16, 9, 4}, {0, 0, 20, 17, 15, 15},
               {0, 0, 16, 3, 15, 2},     {2, 1, 17, 15, 15, 14},  // a width of 17 cut to 16
               {24, 14, 16, 16, 15, 15},                          // right 39 and bottom 29: on the screen's edges
               {25, 15, 16, 16, 14, 14}};                         // right 40 and bottom 30: one past them
  for (const auto& c : cases) {
    poke32(kBufCurRow, 3);
    call(kBufSetWindow, u32(c.l), u32(c.t), u32(c.w), u32(c.h));
    EXPECT_EQ(s32(peek32(kBufLastCol)), c.last_col);
    EXPECT_EQ(s32(peek32(kBufLastRow)), c.last_row);
    EXPECT_EQ(s32(peek32(kBufRight)), c.l + c.last_col);
    EXPECT_EQ(row(), 0);
  }
}

TEST_F(BufferedWindowTest, InitialiseBlanksTheWholeBuffer) {
  ASSERT_TRUE(run(kBufInit));
  EXPECT_EQ(peek32(kBufAttr), 0xF000u);
  EXPECT_EQ(s32(peek32(kBufLastRow)), 15);
  for (s32 r = 0; r < 16; ++r)
    for (s32 c = 0; c < 16; ++c) EXPECT_EQ(peek16(buf_cell(r, c)), kBlank);
  EXPECT_EQ(peek8(kBuffer - 1), 0x77);
  EXPECT_EQ(peek8(kBuffer + 512), 0x77);
}

TEST_F(BufferedWindowTest, CharactersTabsAndNewlinesMoveTheCursor) {
  window(0, 0, 16, 4);
  struct Case {
    s32 col_before;
    u32 code;
    s32 col_after, row_after;
  } cases[] = {{8, 9, 0, 1}, {3, 9, 8, 0}, {5, 10, 0, 1}, {15, 0x41, 0, 1}, {2, 0x109, 3, 0}};
  for (const auto& c : cases) {
    poke32(kBufCurCol, u32(c.col_before));
    poke32(kBufCurRow, 0);
    call(kBufPutChar, c.code);
    EXPECT_EQ(col(), c.col_after) << c.code;
    EXPECT_EQ(row(), c.row_after) << c.code;
  }
  EXPECT_EQ(peek16(buf_cell(0, 15)), 0xF041);
  EXPECT_EQ(peek16(buf_cell(0, 2)), 0xF109);
  EXPECT_EQ(peek16(buf_cell(0, 8)), 0x7777) << "tab stores nothing";
  poke32(kBufAttr, 0xFFF0);
  poke32(kBufCurCol, 0);
  call(kBufPutChar, 0x20);
  EXPECT_EQ(peek16(buf_cell(0, 0)), 0x0010);
}

TEST_F(BufferedWindowTest, LastCellWrapsAndScrollsTheBuffer) {
  window(0, 0, 3, 2);  // last indices 2 and 1
  for (s32 r = 0; r < 2; ++r)
    for (s32 c = 0; c < 3; ++c) poke16(buf_cell(r, c), u16(0x100 * r + c));
  poke32(kBufCurCol, 2);
  poke32(kBufCurRow, 1);
  call(kBufPutChar, 0x5A);
  EXPECT_EQ(col(), 0);
  EXPECT_EQ(row(), 1);
  EXPECT_EQ(peek16(buf_cell(0, 0)), 0x100);
  EXPECT_EQ(peek16(buf_cell(0, 2)), 0xF05A);
  for (s32 c = 0; c < 3; ++c) EXPECT_EQ(peek16(buf_cell(1, c)), kBlank);
  EXPECT_EQ(peek16(buf_cell(0, 3)), 0x7777);
  EXPECT_EQ(peek16(buf_cell(2, 0)), 0x7777);
}

TEST_F(BufferedWindowTest, CopyAndBlankTouchOnlyTheWindowsScreenCells) {
  window(17, 12, 3, 2);
  for (s32 r = 0; r < 2; ++r)
    for (s32 c = 0; c < 3; ++c) poke16(buf_cell(r, c), u16(0xA000 + 0x10 * r + c));
  ASSERT_TRUE(run(kBufShow));
  for (s32 r = 0; r < 2; ++r)
    for (s32 c = 0; c < 3; ++c) EXPECT_EQ(peek16(cell(17 + c, 12 + r)), 0xA000 + 0x10 * r + c);
  EXPECT_EQ(peek16(cell(16, 12)), kCanary);
  EXPECT_EQ(peek16(cell(20, 13)), kCanary);
  EXPECT_EQ(peek16(cell(17, 14)), kCanary);
  ASSERT_TRUE(run(kBufHide));
  for (s32 r = 0; r < 2; ++r)
    for (s32 c = 0; c < 3; ++c) EXPECT_EQ(peek16(cell(17 + c, 12 + r)), kBlank);
  EXPECT_EQ(peek16(buf_cell(1, 2)), 0xA012) << "the buffer stays";
  EXPECT_EQ(peek16(cell(20, 12)), kCanary);
  // A window in the screen's last column and row: both are drawn and
  // blanked, the cells past them are not.
  window(37, 28, 3, 2);
  ASSERT_TRUE(run(kBufShow));
  for (s32 r = 0; r < 2; ++r)
    for (s32 c = 0; c < 3; ++c) EXPECT_EQ(peek16(cell(37 + c, 28 + r)), 0xA000 + 0x10 * r + c) << c << "," << r;
  EXPECT_EQ(peek16(cell(40, 29)), kCanary);
  EXPECT_EQ(peek16(cell(39, 30)), kCanary);
  ASSERT_TRUE(run(kBufHide));
  EXPECT_EQ(peek16(cell(39, 29)), kBlank);
  EXPECT_EQ(peek16(cell(39, 28)), kBlank);
  EXPECT_EQ(peek16(cell(37, 29)), kBlank);
  // A window with no rows hides nothing; one with a negative corner stays
  // inside the screen.
  poke32(kBufLastRow, u32(-1));
  poke16(cell(17, 12), 0x4444);
  ASSERT_TRUE(run(kBufHide));
  EXPECT_EQ(peek16(cell(17, 12)), 0x4444);
  poke16(kTilemap - 4, kCanary);
  window(-2, 0, 4, 1);
  ASSERT_TRUE(run(kBufHide));
  EXPECT_EQ(peek16(cell(0, 0)), kBlank);
  EXPECT_EQ(peek16(cell(1, 0)), kBlank);
  EXPECT_EQ(peek16(kTilemap - 4), kCanary);
}

TEST_F(BufferedWindowTest, StringsAndHexadecimalDigitsGoThroughThePutRoutine) {
  window(0, 0, 16, 16);
  struct Case {
    u32 v;
    s32 count;
    const char* want;
  } cases[] = {{0x1234, 3, "234"},
               {0x89ABCDEFu, 12, "89ABCDEF"},
               {0x7, 0, ""},
               {0x89ABCDEFu, 8, "89ABCDEF"},
               {0x89ABCDEFu, 9, "89ABCDEF"}};  // on the limit and one past
  for (const auto& c : cases) {
    poke32(kBufCurCol, 0);
    call(kBufPrintHex, c.v, u32(c.count));
    const std::string want = c.want;
    EXPECT_EQ(col(), s32(want.size()));
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(peek16(buf_cell(0, s32(k))), 0xF000 + u8(want[k]));
  }
  poke32(kBufCurCol, 0);
  poke32(kBufCurRow, 2);
  poke_str(0x80100000u, "Hi\n");
  call(kBufPrint, 0x80100000u);
  EXPECT_EQ(peek16(buf_cell(2, 0)), 0xF048);
  EXPECT_EQ(peek16(buf_cell(2, 1)), 0xF069);
  EXPECT_EQ(row(), 3);
  poke_str(0x80100000u, "");
  call(kBufPrint, 0x80100000u);
  EXPECT_EQ(row(), 3);
  EXPECT_EQ(col(), 0);
}

// The attribute setter hands back the attribute it replaces, every
// instruction of its range run once; the scroll routine moves each row of
// the window up one and blanks the last, outside the window nothing moves.
TEST_F(BufferedWindowTest, AttributeSetterAndScroll) {
  poke32(kBufAttr, 0xE000);
  g::r(g::A0, 0xD000);
  EXPECT_EQ(spent(0x800D01F8u), cost(4));
  EXPECT_EQ(g::r(g::V0), 0xE000u);
  EXPECT_EQ(peek32(kBufAttr), 0xD000u);

  SetUp();
  window(0, 0, 2, 3);  // last indices 1 and 2
  for (s32 r = 0; r < 3; ++r)
    for (s32 c = 0; c < 2; ++c) poke16(buf_cell(r, c), u16(0x100 * r + c + 1));
  call(0x800D0208u);
  for (s32 c = 0; c < 2; ++c) {
    EXPECT_EQ(peek16(buf_cell(0, c)), 0x100 + c + 1) << c;
    EXPECT_EQ(peek16(buf_cell(1, c)), 0x200 + c + 1) << c;
    EXPECT_EQ(peek16(buf_cell(2, c)), kBlank) << c;
  }
  EXPECT_EQ(peek16(buf_cell(0, 2)), 0x7777);
  EXPECT_EQ(peek16(buf_cell(3, 0)), 0x7777);
}
