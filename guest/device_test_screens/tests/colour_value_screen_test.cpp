// The colour value screen: set-up, the three component fields with the
// selection highlighted, and the component and selection steps.
#include <gtest/gtest.h>

#include "guest/device_test_screens/tests/screen_test.h"

using namespace device_test_screens;

namespace {
constexpr u32 kSetUp = 0x8008EDC0u, kPass = 0x8008EE34u;
class ColourValueScreenTest : public ScreenTest {};
}  // namespace

TEST_F(ColourValueScreenTest, SetUpPrintsLabelsAndStartsWhiteWithRedSelected) {
  stub(prog::kClearPage);
  ASSERT_TRUE(run(kSetUp));
  EXPECT_EQ(prints, (std::vector<printed>{str(15, 2, 0x802C3280u, kLabel), str(2, 4, 0x802C328Cu, kLabel),
                                          str(22, 4, 0x802C32A0u, kLabel)}));
  EXPECT_EQ(peek32(kColourValue), 0x00FFFFFFu);
  EXPECT_EQ(peek32(kColourSelect), 0u);
  EXPECT_EQ(peek32(kTopMode), 74u);
  ASSERT_TRUE(run(kPass));
  // The first three prints are the labels. Each field is given the colour shifted right by 16, 8
  // or 0 and not masked, so green arrives as 0xFFFF and blue as the whole word; the digit count of
  // 2 is passed with them.
  EXPECT_EQ(std::vector<printed>(prints.begin() + 3, prints.end()),
            (std::vector<printed>{hex(10, 4, 0x00FF, 2, kHighlight), hex(14, 4, 0xFFFF, 2, kValue),
                                  hex(18, 4, 0x00FFFFFF, 2, kValue)}));
}

TEST_F(ColourValueScreenTest, StepsChangeOnlyTheSelectedComponent) {
  // Repeat bit 0x0040 adds one to the selected byte, 0x0080 takes one off, and 0x0200 moves the
  // selection on. Selections 0, 1 and 2 are the bytes at bits 16, 8 and 0. Red 0xFF plus one wraps
  // to 0x00 inside its byte, so 0x00FF1234 becomes 0x00001234.
  struct Case {
    u32 value;
    s32 select;
    u16 repeat;
    u32 value_after;
    s32 select_after;
  } cases[] = {
      {0x00FF1234u, 0, 0x0040, 0x00001234u, 0},  // no carry out of red
      {0x00123400u, 2, 0x0080, 0x001234FFu, 2},  // no borrow into green
      {0x0012FF34u, 1, 0x0040, 0x00120034u, 1}, {0x00120034u, 1, 0x0080, 0x0012FF34u, 1},
      {0x00000000u, 0, 0x0080, 0x00FF0000u, 0}, {0x00123456u, 0, 0x00C0, 0x00123456u, 0},  // +1 then -1
      {0x00123456u, 2, 0x0240, 0x00123457u, 3},  // the old selection changes, then it moves
      {0x00123456u, 3, 0x00C0, 0x00123456u, 3},  // no component
      {0x00123456u, 7, 0x0200, 0x00123456u, 8},  // below 9: kept
      {0x00123456u, 8, 0x0200, 0x00123456u, 0}, {0x00123456u, -4, 0x0200, 0x00123456u, -3},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kColourValue, c.value);
    // The selection is compared as a signed number and goes back to 0 only on reaching 9. So 8
    // gives 0, while 3 to 8 and negative values stay possible and select no byte.
    poke32(kColourSelect, u32(c.select));
    poke16(kP1Repeat, c.repeat);
    ASSERT_TRUE(run(kPass));
    EXPECT_EQ(peek32(kColourValue), c.value_after) << std::hex << c.value << " " << c.repeat;
    EXPECT_EQ(s32(peek32(kColourSelect)), c.select_after);
    TearDown();
  }
}

TEST_F(ColourValueScreenTest, FieldsShowThePreviousValueAndLeaveStillEdits) {
  poke32(kColourValue, 0x00ABCDEFu);
  poke32(kColourSelect, 2);
  poke16(kP1Repeat, 0x0040);
  poke16(kP1New, kLeaveBit);
  ASSERT_TRUE(run(kPass));
  // The fields are printed before the edit: blue shows 0xEF in this pass, and the stored byte
  // becomes 0xF0 for the next one. The highlight likewise follows the selection as it was on
  // entry.
  EXPECT_EQ(prints, (std::vector<printed>{hex(10, 4, 0xAB, 2, kValue), hex(14, 4, 0xABCD, 2, kValue),
                                          hex(18, 4, 0x00ABCDEF, 2, kHighlight)}));
  EXPECT_EQ(peek32(kColourValue), 0x00ABCDF0u);
  // Leaving selects mode 3 in the same pass that still carried out the edit above.
  EXPECT_EQ(peek32(kTopMode), 3u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
