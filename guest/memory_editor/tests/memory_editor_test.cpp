// The memory editor screen on the text layer (through the text library's own
// print routines): the opening page, the dump, the cursor line and change
// mark, cursor moves, address and value edits with their wrap-arounds,
// refresh and write, and leaving the screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "guest/memory_editor/memory_editor.h"
#include "guest/testing/routine_test.h"
#include "guest/text_layer/tests/tilemap_view.h"

using namespace memory_editor;

namespace {

class MemoryEditorTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke_str(text_layer::kHexDigits, "0123456789ABCDEF");
    poke_str(kTitle, "MEM EDIT");
    poke_str(kHelp, "HELP LINE");
    // Address steps: the digit weights, but 2 for the last digit.
    for (u32 c = 0; c < 8; ++c) poke32(kAddressSteps + 4 * c, c == 7 ? 2u : 1u << (4 * (7 - c)));
    for (u32 c = 8; c < 12; ++c) poke16(kValueSteps + 2 * c, u16(1u << (4 * (11 - c))));
    // The backup RAM and a stretch of main RAM with distinct halfwords.
    for (u32 i = 0; i < 0x100; ++i) poke16(0xA6000000u + 2 * i, u16(0x1000 + i * 0x0101));
    for (u32 i = 0; i < 0x100; ++i) poke16(0xA0400000u + 2 * i, u16(0xF000 - i));
    stub(kClearPage);
    stub(kBackdrop);
    fill(text_layer::cell(0, 0), 64 * 30 * 2, 0xEE);
  }
  static std::string hex(u32 v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "%0*X", digits, v);
    return std::string(b).substr(std::string(b).size() - size_t(digits));
  }
  void open() {
    ASSERT_TRUE(run(kOpen));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  void frame(u32 held = 0, u32 repeat = 0, u32 fresh = 0) {
    poke16(controls::kP1Now, u16(held));
    poke16(controls::kP1Repeat, u16(repeat));
    poke16(controls::kP1New, u16(fresh));
    ASSERT_TRUE(run(kFrame));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // Dump row i as shown: address and four halfwords.
  std::string dump_row(int i) {
    const s32 row = kDumpRow + i;
    std::string s = cells_text(kAddressCol, row, 8, kDumpAttr);
    for (int k = 0; k < 4; ++k) s += " " + cells_text(kFirstWordCol + kWordColStep * k, row, 4, kDumpAttr);
    return s;
  }
  std::string want_row(u32 addr) {
    std::string s = hex(addr, 8);
    for (u32 k = 0; k < 4; ++k) s += " " + hex(peek16(addr + 2 * k), 4);
    return s;
  }
  // The cursor line: each digit with the cursor's attribute shows as '^'
  // after it, so "A6000000^" has the cursor on the last address digit.
  std::string cursor_line() {
    std::string s;
    for (s32 col = kAddressCol; col <= kValueLastCol; ++col) {
      if (col == kMarkCol) {
        s += cells_text(col, kDumpRow, 1, kDumpAttr) == "*" ? "*" : "|";
        continue;
      }
      const std::string normal = cells_text(col, kDumpRow, 1, kDumpAttr);
      const std::string lit = cells_text(col, kDumpRow, 1, kCursorAttr);
      s += lit != "?" ? lit + "^" : normal;
    }
    return s;
  }
  s32 cursor() { return g::rds16(kCursor); }
};

TEST_F(MemoryEditorTest, OpeningShowsTheBackupRamFromItsStart) {
  poke32(kAddress, 0x12345678);
  poke16(kCursor, 3);
  open();
  EXPECT_EQ(called_addrs().front(), kClearPage);
  EXPECT_EQ(cells_text(kTitleCol, kTitleRow, 8, kTextAttr), "MEM EDIT");
  EXPECT_EQ(cells_text(kHelpCol, kHelpRow, 9, kTextAttr), "HELP LINE");
  for (int i = 0; i < kDumpRows; ++i) EXPECT_EQ(dump_row(i), want_row(0xA6000000u + 8 * u32(i))) << i;
  EXPECT_EQ(dump_row(19).substr(0, 8), "A6000098");
  EXPECT_EQ(cells_text(kAddressCol, kDumpRow + 20, 8, kDumpAttr), "????????");  // canary below
  EXPECT_EQ(peek32(kAddress), 0xA6000000u);
  EXPECT_EQ(cursor(), 7);
  EXPECT_EQ(peek16(kValue), 0x1000u);
  EXPECT_EQ(peek16(kSavedValue), 0x1000u);
  EXPECT_EQ(peek32(controls::kTopMode), 44u);

  frame();
  EXPECT_EQ(calls().back().addr, kBackdrop);
  EXPECT_EQ(calls().back().a[0], 0x00FFFFFFu);
  EXPECT_EQ(cursor_line(), "A6000000^|1000");
  EXPECT_EQ(peek32(controls::kTopMode), 44u);
}

TEST_F(MemoryEditorTest, CursorMovesWrapAndTheLeftmostDigitIsNeverReached) {
  open();
  const struct {
    s32 from;
    u32 repeat;
    s32 to;
  } cases[] = {
      {7, kRepeatRight, 8},
      {10, kRepeatRight, 11},
      {11, kRepeatRight, 1},
      {1, kRepeatLeft, 11},
      {2, kRepeatLeft, 1},
      {8, kRepeatLeft, 7},
      {5, kRepeatRight | kRepeatLeft, 6},
      {5, kRepeatRight | kRepeatUp, 6},  // the move alone acts
      {5, 0, 5},
  };
  for (const auto& c : cases) {
    poke16(kCursor, u16(c.from));
    frame(0, c.repeat);
    EXPECT_EQ(cursor(), c.to) << c.from << " " << c.repeat;
    EXPECT_EQ(peek32(kAddress), 0xA6000000u);
  }
  // The line shows the cursor of the frame's start.
  poke16(kCursor, 1);
  frame(0, kRepeatLeft);
  EXPECT_EQ(cursor_line(), "A6^000000|1000");
  frame();
  EXPECT_EQ(cursor_line(), "A6000000|1000^");
  poke16(kCursor, 8);
  frame();
  EXPECT_EQ(cursor_line(), "A6000000|1^000");
}

TEST_F(MemoryEditorTest, AddressEditsMoveTheDumpAtOnceAndKeepTheSegment) {
  open();
  const struct {
    u32 from;
    s32 cursor;
    u32 repeat;
    u32 to;
  } cases[] = {
      {0xA6000000u, 7, kRepeatUp, 0xA6000002u},
      {0xA6000000u, 2, kRepeatDown, 0xA5F00000u},
      {0xA03FFF00u, 5, kRepeatUp, 0xA0400000u},
      {0xAFFFFFFCu, 7, kRepeatUp, 0xAFFFFFFEu},
      {0xAFFFFFFCu, 6, kRepeatUp, 0xA000000Cu},    // 0xB000000C
      {0xA0000004u, 5, kRepeatDown, 0xAFFFFF04u},  // 0x9FFFFF04
      {0xA0000002u, 7, kRepeatDown, 0xA0000000u},
      {0xA0000000u, 7, kRepeatDown, 0xAFFFFFFEu},
      {0xA6000010u, 7, kRepeatUp | kRepeatDown, 0xA6000012u},  // increase first
  };
  for (const auto& c : cases) {
    poke32(kAddress, c.from);
    poke16(kCursor, u16(c.cursor));
    poke16(kValue, 0x7777);
    frame(0, c.repeat);
    EXPECT_EQ(peek32(kAddress), c.to) << std::hex << c.from << " " << c.cursor;
    EXPECT_EQ(dump_row(1), want_row(c.to + 8)) << std::hex << c.to;
    EXPECT_EQ(peek16(kValue), peek16(c.to)) << std::hex << c.to;
    EXPECT_EQ(peek16(kSavedValue), peek16(c.to));
    EXPECT_EQ(cursor(), c.cursor);
  }
  // A move to main RAM shows that RAM; the cursor line follows on the next frame.
  poke32(kAddress, 0xA03FFF00u);
  poke16(kCursor, 5);
  frame(0, kRepeatUp);
  EXPECT_EQ(dump_row(0).substr(8), " F000 EFFF EFFE EFFD");
  frame();
  EXPECT_EQ(cursor_line(), "A04000^00|F000");
}

TEST_F(MemoryEditorTest, ValueEditsStayUntilWrittenAndAreMarked) {
  open();
  poke16(kCursor, 11);
  frame(0, kRepeatDown);
  EXPECT_EQ(peek16(kValue), 0x0FFFu);
  frame(0, kRepeatUp);
  frame(0, kRepeatUp);
  EXPECT_EQ(peek16(kValue), 0x1001u);
  EXPECT_EQ(cursor_line().substr(8, 1), "*");
  EXPECT_EQ(peek16(0xA6000000u), 0x1000u);  // memory not written
  poke16(kCursor, 8);
  for (int k = 0; k < 2; ++k) frame(0, kRepeatDown);  // 0x1001 - 0x2000 wraps
  EXPECT_EQ(peek16(kValue), 0xF001u);
  EXPECT_EQ(peek16(kSavedValue), 0x1000u);
  // Write: the value is stored and the mark goes in the same frame.
  routine_test::writes.clear();
  frame(kHeldWrite);
  EXPECT_EQ(peek16(0xA6000000u), 0xF001u);
  EXPECT_EQ(peek16(kSavedValue), 0xF001u);
  EXPECT_EQ(cursor_line(), "A6000000|F^001");
  // Held, the write repeats every frame.
  frame(kHeldWrite);
  EXPECT_EQ(writes_to(0xA6000000u), (std::vector<u32>{0xF001, 0xF001}));
  // Unmarked back at the stored value.
  frame(0, kRepeatUp);
  EXPECT_EQ(cursor_line().substr(8, 1), "*");
  frame(0, kRepeatDown);
  EXPECT_EQ(cursor_line().substr(8, 1), "|");
}

TEST_F(MemoryEditorTest, RefreshWinsOverWriteAndDiscardsTheEdit) {
  open();
  poke16(kCursor, 10);
  frame(0, kRepeatUp);
  EXPECT_EQ(peek16(kValue), 0x1010u);
  poke16(0xA6000000u, 0x2222);
  poke16(0xA6000026u, 0x3333);
  routine_test::writes.clear();
  routine_test::reads.clear();
  frame(kHeldRefresh | kHeldWrite);
  EXPECT_TRUE(writes_to(0xA6000000u).empty());
  EXPECT_EQ(peek16(0xA6000000u), 0x2222u);
  EXPECT_EQ(peek16(kValue), 0x2222u);
  EXPECT_EQ(peek16(kSavedValue), 0x2222u);
  EXPECT_EQ(dump_row(4).substr(8), " 2010 2111 2212 3333");
  EXPECT_EQ(cursor_line(), "A6000000|222^2");
  // Each shown halfword read once, the value once more.
  EXPECT_EQ(reads_of(0xA6000000u), 2);
  EXPECT_EQ(reads_of(0xA6000002u), 1);
  EXPECT_EQ(reads_of(0xA600009Eu), 1);
  EXPECT_EQ(reads_of(0xA60000A0u), 0);
}

TEST_F(MemoryEditorTest, ANewPressOfTheLeaveBitEndsTheScreen) {
  open();
  frame(0x0100);  // held only
  EXPECT_EQ(peek32(controls::kTopMode), 44u);
  frame(0, kRepeatRight, 0x0100);
  EXPECT_EQ(peek32(controls::kTopMode), 3u);
  EXPECT_EQ(cursor(), 8);
}

}  // namespace
