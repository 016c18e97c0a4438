// The print primitives: a tile, strings (wrapping on their row, codes from
// 0x5B up), and the signed, unsigned and hexadecimal number fields with
// their right alignment, truncation and wrap of the field's end.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_layer/tests/tilemap_view.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kAttr = 0x3000;

class PrintTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke_str(kHexDigits, "0123456789ABCDEF");
  }
  // A number routine: (column, row, value, width) and the attribute as the
  // fifth argument.
  bool number(u32 routine, s32 col, s32 row, u32 value, s32 width, u32 attr = kAttr) {
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, value);
    g::r(g::A3, u32(width));
    poke32(kStackTop + 16, attr);
    return run(routine);
  }
  bool string(s32 col, s32 row, const char* text, u32 attr = kAttr) {
    poke_str(0x80100000u, text);
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, 0x80100000u);
    g::r(g::A3, attr);
    return run(0x800016BCu);
  }
};

}  // namespace

TEST_F(PrintTest, TileIsCodePlusAttributeWithNoClipping) {
  struct Case {
    s32 col, row;
    u32 code, attr;
    u32 cell;
    u16 word;
  } cases[] = {
      {3, 4, 0x41, 0xF000, cell(3, 4), 0xF041},
      {70, 2, 0x41, 0x1000, cell(6, 3), 0x1041},    // past column 63: the next row
      {0, 0, 0x1FFFF, 0x0001, cell(0, 0), 0x0000},  // only the low 16 bits of the sum
  };
  for (const auto& c : cases) {
    g::r(g::A0, u32(c.col));
    g::r(g::A1, u32(c.row));
    g::r(g::A2, c.code);
    g::r(g::A3, c.attr);
    ASSERT_TRUE(run(0x80001694u));
    EXPECT_EQ(peek16(c.cell), c.word) << c.col << " " << c.row;
  }
}

TEST_F(PrintTest, StringsStayOnTheirRow) {
  fill(cell(0, 5), 128, 0xEE);
  ASSERT_TRUE(string(62, 5, "ABCD"));
  EXPECT_EQ(cells_text(62, 5, 2, kAttr), "AB");
  EXPECT_EQ(cells_text(0, 5, 2, kAttr), "CD");
  EXPECT_EQ(peek16(cell(2, 5)), 0xEEEEu);
  EXPECT_EQ(peek16(cell(0, 6)), 0u);

  fill(cell(0, 7), 128, 0xEE);
  ASSERT_TRUE(string(10, 7, ""));
  EXPECT_EQ(peek16(cell(10, 7)), 0xEEEEu);
}

TEST_F(PrintTest, HighCharacterCodesSelectTheUpperGlyphs) {
  struct Case {
    u8 code;
    u16 word;
  } cases[] = {{0x01, 0x1001}, {0x5A, 0x105A}, {0x5B, 0x13E0}, {0x7A, 0x13FF}, {0x7B, 0x1400}, {0xFF, 0x1484}};
  for (const auto& c : cases) {
    const char text[2] = {char(c.code), 0};
    ASSERT_TRUE(string(0, 9, text, 0x1000));
    EXPECT_EQ(peek16(cell(0, 9)), c.word) << int(c.code);
  }
}

TEST_F(PrintTest, SignedDecimalFieldsAreExactlyTheirWidth) {
  struct Case {
    s32 value, width;
    const char* shown;  // from the field's first column
  } cases[] = {
      {0, 3, "__0"},
      {-5, 3, "_-5"},
      {12345, 3, "345"},
      {-123, 3, "-23"},
      {-7, 1, "-"},
      {42, 5, "___42"},
      {-2147483647, 11, "-2147483647"},
      // The one value that stays negative when negated: the quotients are
      // then negative and the sign-bit correction makes the division round
      // toward 0, each remainder -1..-9 giving the code 0x30 less it:
      // -2147483648 = -214748364 x 10 - 8, -214748364 = -21474836 x 10 - 4, ...
      // remainders -8 -4 -6 -3 -8 -4 -7 -4 -1 -2, read from the right.
      {-2147483647 - 1, 11, "-./,),(-*,("},
  };
  for (const auto& c : cases) {
    fill(cell(0, 10), 128, 0xEE);
    ASSERT_TRUE(number(0x8000173Cu, 20, 10, u32(c.value), c.width));
    EXPECT_EQ(cells_text(20, 10, c.width, kAttr), c.shown) << c.value;
    EXPECT_EQ(peek16(cell(19, 10)), 0xEEEEu) << c.value;
    EXPECT_EQ(peek16(cell(20 + c.width, 10)), 0xEEEEu) << c.value;
  }
  // No room: only a negative value's minus sign, at the column before.
  fill(cell(0, 10), 128, 0xEE);
  ASSERT_TRUE(number(0x8000173Cu, 20, 10, 9, 0));
  ASSERT_TRUE(number(0x8000173Cu, 30, 10, u32(-9), 0));
  EXPECT_EQ(cells_text(19, 10, 3, kAttr), "???");
  EXPECT_EQ(cells_text(29, 10, 1, kAttr), "-");
}

TEST_F(PrintTest, AFieldEndingPastColumn63EndsNearTheLeftAndWraps) {
  // Column 62, width 4: the end 65 becomes 2; the characters land in columns
  // 2, 1, 0 and 63 of the same row.
  fill(cell(0, 12), 128, 0xEE);
  ASSERT_TRUE(number(0x80001884u, 62, 12, 1234, 4));
  EXPECT_EQ(cells_text(0, 12, 3, kAttr), "234");
  EXPECT_EQ(cells_text(63, 12, 1, kAttr), "1");
  EXPECT_EQ(peek16(cell(62, 12)), 0xEEEEu);
}

TEST_F(PrintTest, UnsignedAndHexadecimalFieldsKeepTheirLowDigits) {
  struct Case {
    u32 routine, value;
    s32 width;
    const char* shown;
  } cases[] = {
      {0x80001884u, 7, 4, "0007"},
      {0x80001884u, 0xFFFFFFFFu, 10, "4294967295"},
      {0x80001884u, 12345, 3, "345"},
      {0x80001884u, 5, 0, ""},
      {0x8000191Cu, 0x80000000u, 10, "FF80000000"},  // the sign repeats above the eighth digit
      {0x8000191Cu, 0x0001ABCDu, 10, "000001ABCD"},
      {0x8000191Cu, 0xDEADBEEFu, 4, "BEEF"},
  };
  for (const auto& c : cases) {
    fill(cell(0, 14), 128, 0xEE);
    ASSERT_TRUE(number(c.routine, 5, 14, c.value, c.width));
    EXPECT_EQ(cells_text(5, 14, c.width, kAttr), c.shown) << std::hex << c.value;
    EXPECT_EQ(peek16(cell(5 + c.width, 14)), 0xEEEEu);
    EXPECT_EQ(peek16(cell(4, 14)), 0xEEEEu);
  }
}

TEST_F(PrintTest, EveryLoopPassIsChargedTheLastOneIncluded) {
  // The routines' ranges are all their layout gives: the words below are
  // estimates. The string routine reads and tests its first character in 3
  // words and sets up its position and counter in 8; a character's pass
  // takes 19 words less the second bank's add (1) for a code below 0x5B and
  // less the wrap (3) while the counter stays below 64, or less the advance
  // (1) when it wraps: 15 for "A" at column 10, 16 for 0x5B, 17 for a
  // character that wraps from column 63. The signed field's set-up
  // takes 16 (the argument and the end column 6 with 1 of the words its
  // steps leave over, the position 4 with 1 more, the sign's test 2, the
  // room's test 2; its end column's limit 1 not run), 4 more for a negative
  // value's negation (with 1 of those words), 2 more for the multiplier
  // before the digits; a digit's pass 26 words (the digit 13, the tile 3,
  // the column, the steps and the room's test 7, the quotient's test and the
  // branch back 3; the wrap 2 not run) and the multiply's 3 cycles beyond its
  // word, 23 words when the room ends it before the quotient's test; the
  // minus sign's test 2 and its side 10 (with 2 of those words; its wrap not
  // run); the blanks' count and test 4 (with 1 of those words) and a blank's
  // pass 9 (the tile 3, the column, the step and the branch back 6). The string's loop tests at the end of a pass, after the
  // character, so the pass that leaves runs every word of it. Each path ends
  // with the return's 2 words.
  struct Text {
    const char* text;
    s32 words;
    s32 column;
  } texts[] = {{"", 3 + 2, 10},
               {"A", 3 + 8 + 15 + 2, 10},
               {"AB", 3 + 8 + 2 * 15 + 2, 10},
               {"ABC", 3 + 8 + 3 * 15 + 2, 10},
               {"[", 3 + 8 + 16 + 2, 10},
               {"AB", 3 + 8 + 17 + 15 + 2, 63}};
  for (const auto& c : texts) {
    poke_str(0x80100000u, c.text);
    g::r(g::A0, u32(c.column));
    g::r(g::A1, 5);
    g::r(g::A2, 0x80100000u);
    g::r(g::A3, kAttr);
    EXPECT_EQ(spent(0x800016BCu), cost(c.words)) << '"' << c.text << '"';
  }
  struct Signed {
    s32 value, width, words;
  } values[] = {
      {555, 3, 16 + 2 + 2 * (26 + 3) + 23 + 3 + 2 + 4 + 2},   // the quotient 0 and the end of the room at once
      {5555, 3, 16 + 2 + 2 * (26 + 3) + 23 + 3 + 2 + 4 + 2},  // the room ends the digits, a quotient of 5 left
      {55, 3, 16 + 2 + 2 * (26 + 3) + 2 + 4 + 9 + 2},         // a quotient of 0 with room left: one blank
      {-5, 3, 16 + 4 + 2 + 26 + 3 + 2 + 10 + 4 + 9 + 2},      // the digit, the minus sign, one blank
  };
  for (const auto& c : values) {
    g::r(g::A0, 20);
    g::r(g::A1, 10);
    g::r(g::A2, u32(c.value));
    g::r(g::A3, u32(c.width));
    poke32(kStackTop + 16, kAttr);
    EXPECT_EQ(spent(0x8000173Cu), cost(c.words)) << c.value << " in " << c.width;
  }
}
