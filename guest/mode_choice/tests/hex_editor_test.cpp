// The hex word editor: once a frame, picking a word and a digit with wrap,
// raising and lowering the picked digit with carries, and the line it draws
// through the text layer's real tile and hex-digit routines.
#include "guest/mode_choice/tests/mode_choice_test.h"
#include "guest/text_layer/text_layer.h"

using namespace mode_choice;

namespace {

class HexEditorTest : public ModeChoiceTest {
 protected:
  void SetUp() override {
    ModeChoiceTest::SetUp();
    // The editor's own glyphs: digit i shows as character 'a' + i; the
    // library's hex glyphs (for the index) as '0'-'9', 'A'-'F'.
    for (u32 i = 0; i < 16; ++i) {
      poke8(kEditGlyphs + i, u8('a' + i));
      poke8(text_layer::kHexDigits + i, u8(i < 10 ? '0' + i : 'A' + i - 10));
    }
    for (u32 i = 0; i < 16; ++i) poke32(kEditWords + 4 * i, 0x01234567u + 0x11111111u * i);
    poke32(kEditWords + 64, 0xCAFEBABEu);  // canary after the words
    poke32(kFrameCounter, 50);
    poke32(kEditFrame, 49);
    fill(text_layer::cell(0, 12), 128, 0xEE);
  }
  bool edit(s32 col, s32 row, u32 set, s16 e, s16 r) {
    poke16(set ? kNewP2 : kNewP1, u16(e));
    poke16(set ? kRepeatP2 : kRepeatP1, u16(r));
    poke16(set ? kNewP1 : kNewP2, 0x0FFF);  // the other player's buttons are ignored
    poke16(set ? kRepeatP1 : kRepeatP2, 0x0FFF);
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, set);
    const bool ok = run(kHexEditor);
    poke32(kFrameCounter, peek32(kFrameCounter) + 1);
    return ok;
  }
  u16 tile(s32 col, s32 row = 12) { return peek16(text_layer::cell(col, row)); }
  u32 index() { return peek32(kEditIndex); }
  u32 digit() { return peek32(kEditDigit); }
};

}  // namespace

TEST_F(HexEditorTest, SelectionWrapsAndPicksInTheTestedOrder) {
  struct Case {
    u32 index, digit;
    s16 e;
    u32 index_after, digit_after;
  } cases[] = {
      {3, 2, 0x004, 4, 2}, {15, 2, 0x004, 0, 2}, {0, 2, 0x400, 15, 2}, {3, 2, 0x404, 3, 2},
      {3, 0, 0x001, 3, 7}, {3, 0, 0x010, 3, 7},  {3, 7, 0x002, 3, 0},  {3, 7, 0x020, 3, 0},
      {3, 4, 0x033, 3, 4}, {5, 5, 0x0C8, 5, 5},  {5, 5, 0x421, 4, 5},  {19, 9, 0, 3, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kEditIndex, c.index);
    poke32(kEditDigit, c.digit);
    ASSERT_TRUE(edit(20, 12, 0, c.e, 0));
    EXPECT_EQ(index(), c.index_after) << std::hex << c.e;
    EXPECT_EQ(digit(), c.digit_after) << std::hex << c.e;
    TearDown();
  }
}

TEST_F(HexEditorTest, RaiseAndLowerCarryThroughTheWord) {
  struct Case {
    u32 value, digit;
    s16 r;
    u32 after;
  } cases[] = {
      {0x0000000Fu, 0, 0x80, 0x00000010u}, {0xF0000000u, 7, 0x80, 0x00000000u}, {0x00000000u, 0, 0x40, 0xFFFFFFFFu},
      {0x12345678u, 3, 0xC0, 0x12345678u}, {0x12345678u, 3, 0x40, 0x12344678u}, {0x12345678u, 2, 0x3F, 0x12345678u},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kEditIndex, 6);
    poke32(kEditDigit, c.digit);
    poke32(kEditWords + 24, c.value);
    ASSERT_TRUE(edit(20, 12, 1, 0, c.r));  // player 2's buttons
    EXPECT_EQ(peek32(kEditWords + 24), c.after) << std::hex << c.value << " " << c.r;
    EXPECT_EQ(peek32(kEditWords + 20), 0x01234567u + 0x11111111u * 5);
    EXPECT_EQ(peek32(kEditWords + 28), 0x01234567u + 0x11111111u * 7);
    EXPECT_EQ(peek32(kEditWords + 64), 0xCAFEBABEu);
    TearDown();
  }
}

TEST_F(HexEditorTest, LineShowsIndexColonAndTheWordWithThePickedDigitMarked) {
  struct Case {
    s32 base;
    s32 index_col, colon_col;
    s32 digit_cols[8];  // most significant first
  } cases[] = {
      {10, 8, 9, {10, 11, 12, 13, 14, 15, 16, 17}},
      {60, 59, 60, {61, 62, 63, 0, 1, 2, 3, 4}},
      {0, 62, 63, {0, 1, 2, 3, 4, 5, 6, 7}},
      {57, 56, 57, {58, 59, 60, 61, 62, 63, 0, 1}},    // start column 64 becomes 1
      {56, 54, 55, {56, 57, 58, 59, 60, 61, 62, 63}},  // start column 63 stays
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kEditIndex, 11);
    poke32(kEditDigit, 2);
    poke32(kEditWords + 44, 0x9AB0C1F2u);
    ASSERT_TRUE(edit(c.base, 12, 0, 0, 0));
    const u32 value = 0x9AB0C1F2u;
    for (int k = 0; k < 8; ++k) {
      const u32 nib = (value >> (4 * (7 - k))) & 15;
      const u32 attr = 7 - k == 2 ? kPickedAttr : kDigitAttr;
      EXPECT_EQ(tile(c.digit_cols[k]), u16('a' + nib + attr)) << c.base << " digit " << k;
    }
    EXPECT_EQ(tile(c.colon_col), u16(':' + kIndexAttr)) << c.base;
    EXPECT_EQ(tile(c.index_col), u16('B' + kIndexAttr)) << c.base;
    int touched = 0;
    for (s32 col = 0; col < 64; ++col) touched += tile(col) != 0xEEEE;
    EXPECT_EQ(touched, 10);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(HexEditorTest, SecondCallInAFrameDoesNothing) {
  poke32(kEditIndex, 2);
  poke32(kEditDigit, 0);
  poke32(kFrameCounter, 50);
  poke32(kEditFrame, 50);
  ASSERT_TRUE(edit(10, 12, 0, 0x004, 0x80));
  EXPECT_EQ(index(), 2u);
  EXPECT_EQ(peek32(kEditWords + 8), 0x01234567u + 0x22222222u);
  EXPECT_EQ(tile(10), 0xEEEEu);
  EXPECT_TRUE(calls().empty());

  // A new frame works once, and the copy of the frame counter holds it.
  ASSERT_TRUE(edit(10, 12, 0, 0x004, 0x80));
  EXPECT_EQ(index(), 3u);
  EXPECT_EQ(peek32(kEditFrame), 51u);
  poke32(kFrameCounter, 51);
  ASSERT_TRUE(edit(10, 12, 0, 0x004, 0x80));
  EXPECT_EQ(index(), 3u);
  EXPECT_EQ(peek32(kEditWords + 12), 0x01234567u + 0x33333333u + 1);
}
