// The text window's road on the demonstration set: in a game started after
// exactly fourteen coins the handlers' gate brings in objects whose scripts
// call the text windows' cursor and attribute routines that only a routine
// address of the program's data names (the scripts' routine-call commands,
// a0 = the object body, a1 = the long form's word 2). What each routine
// leaves is worked out from what it does with its arguments and the
// windows' start-up state.
#include <string>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// The pool record whose object id (record +154) is `id`, live or ended
// (an ended record keeps its words until the pool hands it out again);
// 0 when there is none.
u32 record_with_id(const whole_run& r, u16 id, bool live_only) {
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.half(rec + 154) == id && (!live_only || !(r.half(rec + 8) & 0x8000u))) return rec;
  }
  return 0;
}

// The direct window the game's start and state screens set (width 19,
// height 8): its last column (right - left) 18, its last row 7.
constexpr s32 kLastCol = 18, kLastRow = 7;

// The column the cursor setter keeps from a0 = `body`: the low half, signed,
// limited to the last column.
u32 column_from(u32 body) {
  const s32 col = s16(u16(body));
  return u16(col > kLastCol ? kLastCol : col);
}

TEST(WholeTextWindowCalls, FourteenCoinsBringInTheTextWindowsCursorAndAttributeCalls) {
  const std::string coins = gate_coins(14);
  const whole_run r =
      run_whole("text_window_calls", 2100, "VDL_PRESS=" + coins + pulls(850, 950, 12) + " VDL_TEXTDUMP=2090:text.bin");
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play
  const u32 controller = record_with_id(r, 760, true), first = record_with_id(r, 761, false),
            reader = record_with_id(r, 762, true), second = record_with_id(r, 763, false),
            late_row = record_with_id(r, 764, true), late_col = record_with_id(r, 765, true),
            writer = record_with_id(r, 766, true);
  ASSERT_NE(controller, 0u);
  ASSERT_NE(first, 0u);
  ASSERT_NE(reader, 0u);
  ASSERT_NE(second, 0u);
  ASSERT_NE(late_row, 0u);
  ASSERT_NE(late_col, 0u);
  ASSERT_NE(writer, 0u);
  const u32 body = 24, pc = body + 12, cont = body + 16, regs = body + 60;

  // The direct window as the game's screens set it.
  ASSERT_EQ(r.word(0x802CEC60u), u32(kLastCol) << 16 | u32(kLastRow));
  // The first setter (row 30, past the last row): the row limited to 7,
  // the column from its body's address. The controller copied the cursor
  // word (column in the upper half) into R0 after ending it.
  const u32 col1 = column_from(first + body), col2 = column_from(second + body);
  EXPECT_EQ(r.word(controller + regs), (col1 << 16) | u32(kLastRow)) << std::hex << first;
  // The second setter (row 0, the first row): the row kept as given; R1
  // and the cursor word at the end hold its column and row 0.
  EXPECT_EQ(r.word(controller + regs + 4), col2 << 16) << std::hex << second;
  EXPECT_EQ(r.word(0x802CEC5Cu), col2 << 16);

  // The reader: the buffered window's attribute set to its body's address
  // answered the start-up attribute 0xF000 (not 0), so the script went on;
  // the row getter answered 7 (after the first setter) and went on; the
  // column getter answered the first setter's column, which moves the
  // script on to its wait unless it is 0.
  EXPECT_EQ(r.word(0x802CEC88u), reader + body);
  const u32 at = r.word(reader + pc);
  if (col1 != 0) {
    EXPECT_EQ(r.word(at) >> 16, 0xFFFFu);  // the wait: a branch to itself
    EXPECT_EQ(r.word(at - 4), 0x800CFCF0u);
    EXPECT_EQ(r.word(at - 12), 0x800CFCE4u);
    EXPECT_EQ(r.word(at - 20), 0x800D01F8u);
  } else {
    EXPECT_EQ(r.word(at + 4), 0x800CFCF0u);
  }
  // The late readers, after the second setter's row 0: the row getter
  // answered 0, so its script waits on that 8-byte call (its continuation
  // word the call's address + 8); the column getter answered the second
  // setter's column.
  const u32 row_at = r.word(late_row + pc);
  EXPECT_EQ(r.word(row_at + 4), 0x800CFCE4u);
  EXPECT_EQ(r.word(late_row + cont), row_at + 8);
  const u32 col_at = r.word(late_col + pc);
  if (col2 != 0) {
    EXPECT_EQ(r.word(col_at) >> 16, 0xFFFFu);
    EXPECT_EQ(r.word(col_at - 4), 0x800CFCF0u);
  } else {
    EXPECT_EQ(r.word(col_at + 4), 0x800CFCF0u);
  }

  // The writer, in the buffered window as its start-up left it (16 x 16
  // cells at column 0, row 0, blanked with 0x0020, the cursor home), with
  // the reader's attribute: each character is put as its code plus the
  // attribute's low half. The printer of a0 = its body's address with a
  // count of 9 (limited to 8) put the body's eight digits, high digit
  // first, eight times: columns 0-7 and 8-15 of rows 0-3 (the cursor
  // wrapped to column 0 of the next row past the last column 15), then
  // with a count of 1 the lowest digit at row 4, column 0 (the cursor at
  // column 1). The scroll then moved buffer rows 1-15 up one and blanked
  // row 15.
  const u32 value = writer + body;
  const u16 attr = u16(reader + body);
  const char* digits = "0123456789ABCDEF";
  auto put = [&](u32 nibble) { return u16(u8(digits[(value >> (4 * nibble)) & 0xF]) + attr); };
  auto digit_row = [&](u32 c) { return put(7 - c % 8); };
  const u32 buffer = 0x802D2580u;  // 16 rows of 16 cells, 32 bytes a row
  auto buf = [&](u32 row, u32 col) { return r.half(buffer + 32 * row + 2 * col); };
  EXPECT_EQ(r.word(r.word(writer + pc)) >> 16, 0xFFFFu);  // at its wait
  EXPECT_EQ(r.word(0x802CEC78u), 1u);                     // the buffer cursor: column 1
  EXPECT_EQ(r.word(0x802CEC7Cu), 4u);                     // row 4
  for (u32 row = 0; row < 3; ++row)
    for (u32 c = 0; c < 16; ++c) EXPECT_EQ(buf(row, c), digit_row(c)) << row << " " << c;
  EXPECT_EQ(buf(3, 0), put(0));
  for (u32 c = 1; c < 16; ++c) EXPECT_EQ(buf(3, c), 0x0020u) << c;
  for (u32 c = 0; c < 16; ++c) EXPECT_EQ(buf(4, c), 0x0020u) << c;
  for (u32 c = 0; c < 16; ++c) EXPECT_EQ(buf(15, c), 0x0020u) << c;

  for (u32 routine : {0x800CFC90u, 0x800CFCE4u, 0x800CFCF0u, 0x800D01F8u, 0x800D045Cu, 0x800D02B8u, 0x800D0208u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
