// The bottom message line on the text layer: placement of a message image,
// erasing the message shown before, its colour in palette bank 0x7F, the
// line's off, on and showing states, layout switches and closing.
#include <gtest/gtest.h>

#include "guest/palette/palette.h"
#include "guest/screens/tests/screen_test.h"

using namespace screens;

namespace {

constexpr u32 kShow = 0x80009C00u;
constexpr u32 kSwitch = 0x80009E3Cu;
constexpr u32 kClose = 0x80009ED0u;
constexpr u32 kColourOffset = kMessageBank * 512 + kMessageColourEntry * 2;

class MessageLineTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    canary_rows(15, 26);
    text_mode(9);
    // Message 4: 3 columns, 2 rows, centred 2 columns right of column 20.
    message(4, 0x400, 48, 32, 4);
    // Message 6: 2 columns, 1 row, centre 0.
    message(6, 0x600, 40, 16, 0);
    for (u32 m : {13u, 14u, 15u, 16u, 22u}) message(m, 0x700, 16, 16, 0);
    // Message 0 has a place of its own (columns 14-15 of row 24), so that
    // erasing it when nothing is shown would show.
    message(0, 0x900, 32, 16, -10);
  }
  void expect_message0_untouched() {
    EXPECT_EQ(entry_at(14, 24), -1);
    EXPECT_EQ(entry_at(15, 24), -1);
  }
  void message(u32 n, u32 image, u32 width, u32 height, s32 centre) {
    const u32 e = kMessageTable + 16 * n;
    poke32(e, image);
    poke32(e + 4, width);
    poke32(e + 8, height);
    poke32(e + 12, u32(centre));
  }
  bool show(u32 n, u32 colour = 0x00123456u) {
    args(n, colour);
    return run(kShow);
  }
  s32 shown() { return s32(peek32(kShownMessage)); }
  u32 colour() {
    return u32(peek16(palette::kPlaneR + kColourOffset) & 0xFF) << 16 |
           u32(peek16(palette::kPlaneG + kColourOffset) & 0xFF) << 8 |
           (peek16(palette::kPlaneB + kColourOffset) & 0xFF);
  }
  // Message 4 drawn at columns 20 + 2 - 1 = 21..23, rows 23-24.
  void expect_message4() {
    for (s32 r = 0; r < 2; ++r)
      for (s32 c = 0; c < 3; ++c) EXPECT_EQ(entry_at(21 + c, 23 + r), 0x400 + r * 3 + c);
    EXPECT_EQ(entry_at(20, 23), -1);
    EXPECT_EQ(entry_at(24, 24), -1);
  }
  void expect_message4_blanked() {
    for (s32 r = 0; r < 2; ++r)
      for (s32 c = 0; c < 3; ++c) EXPECT_EQ(entry_at(21 + c, 23 + r), -2);
  }
};

}  // namespace

TEST_F(MessageLineTest, AMessageIsPlacedAboveRow25AndColoured) {
  poke32(kShownMessage, 0);
  ASSERT_TRUE(show(4));
  expect_message4();
  expect_message0_untouched();  // 0 shown before: nothing to erase
  EXPECT_EQ(shown(), 4);
  EXPECT_EQ(colour(), 0x123456u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  struct Case {
    u32 width;
    s32 centre, col;
  } cases[] = {{40, 0, 19}, {24, 0, 20}, {16, -3, 19}, {16, 3, 21}, {48, -4, 17}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kShownMessage, 0);
    message(8, 0x800, c.width, 16, c.centre);
    ASSERT_TRUE(show(8));
    EXPECT_EQ(entry_at(c.col, 24), 0x800) << c.width << " " << c.centre;
    EXPECT_EQ(entry_at(c.col - 1, 24), -1);
    EXPECT_EQ(entry_at(c.col + s32(c.width / 16), 24), -1);
    TearDown();
  }
}

TEST_F(MessageLineTest, ANewMessageErasesTheOneShownBefore) {
  poke32(kShownMessage, 0);
  ASSERT_TRUE(show(4));
  ASSERT_TRUE(show(6, 0x00ABCDEFu));
  expect_message4_blanked();
  EXPECT_EQ(entry_at(19, 24), 0x600);
  EXPECT_EQ(entry_at(20, 24), 0x601);
  EXPECT_EQ(shown(), 6);
  EXPECT_EQ(colour(), 0xABCDEFu);

  // Message 0 and the five numbers taken as 0 only erase; the colour stays.
  for (u32 none : {0u, 13u, 14u, 15u, 16u, 22u}) {
    canary_rows(15, 26);
    poke32(kShownMessage, 0);
    ASSERT_TRUE(show(4, 0x00010203u));
    ASSERT_TRUE(show(none, 0x00FFFFFFu));
    expect_message4_blanked();
    EXPECT_EQ(entry_at(20, 24), -1) << none;  // message 0x700 was not drawn
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(colour(), 0x010203u);
    ASSERT_TRUE(show(0, 0x00FFFFFFu));  // 0 after 0: still nothing erased
    expect_message0_untouched();
  }
}

TEST_F(MessageLineTest, OutsideTextModes9To21TheLineSwitchesOff) {
  for (s32 mode : {5, 8, 22}) {
    SetUp();
    text_mode(mode);
    poke32(kShownMessage, 0);
    ASSERT_TRUE(show(4));
    EXPECT_EQ(shown(), -1);
    EXPECT_EQ(entry_at(21, 23), -1);
    // Off stays off, also back in a text mode of the line.
    text_mode(9);
    ASSERT_TRUE(show(4));
    EXPECT_EQ(shown(), -1);
    EXPECT_EQ(entry_at(21, 23), -1);
    EXPECT_EQ(colour(), 0u);
    TearDown();
  }
}

// Modes 9 and 21, the ends of the line's range, show the message.
TEST_F(MessageLineTest, TheLineShowsInModes9And21) {
  for (s32 mode : {9, 21}) {
    SetUp();
    text_mode(mode);
    poke32(kShownMessage, 0);
    ASSERT_TRUE(show(4));
    EXPECT_EQ(shown(), 4) << mode;
    expect_message4();
    TearDown();
  }
}

TEST_F(MessageLineTest, ALayoutSwitchRearmsTheLineInModes0_2_9And10) {
  poke32(kScreenModeTable + 4 * 3, 12);
  struct Case {
    s32 mode;
    bool cleared, switched;
  } cases[] = {{0, true, true},   {2, true, true},   {9, false, true},
               {10, false, true}, {5, false, false}, {21, false, false}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kScreenModeTable + 4 * 3, 12);
    stub(kClearPage);
    bool blank_before_switch = false;
    record(kSetTextMode, [&](u32) { blank_before_switch = entry_at(21, 23) == -2; });
    text_mode(9);
    poke32(kShownMessage, 0);
    ASSERT_TRUE(show(4));
    text_mode(c.mode);
    args(3);
    ASSERT_TRUE(run(kSwitch));
    if (c.switched) {
      ASSERT_EQ(recorded.size(), 1u);
      EXPECT_EQ(recorded[0].a0, 12u);
      EXPECT_EQ(shown(), 0);
    } else {
      EXPECT_TRUE(recorded.empty());
      EXPECT_EQ(shown(), -1);
    }
    EXPECT_EQ(blank_before_switch, c.mode == 9 || c.mode == 10) << c.mode;
    const auto called = called_addrs();
    EXPECT_EQ(!called.empty() && called.front() == kClearPage, c.cleared) << c.mode;
    TearDown();
  }
}

TEST_F(MessageLineTest, ClosingReturnsToTextMode2WhileTheLineWasOn) {
  struct Case {
    s32 mode, line;
    bool to_mode2;
    s32 after;
  } cases[] = {{9, 4, true, -1}, {12, 0, true, -1}, {9, -1, false, -1}, {7, 4, false, 4}, {3, 0, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    record(kSetTextMode);
    text_mode(c.mode);
    poke32(kShownMessage, u32(c.line));
    ASSERT_TRUE(run(kClose));
    EXPECT_EQ(recorded.size(), c.to_mode2 ? 1u : 0u) << c.mode;
    if (c.to_mode2) {
      EXPECT_EQ(recorded[0].a0, 2u);
    }
    EXPECT_EQ(shown(), c.after);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
