// Exponent-form float printing from the bit pattern: sign, leading digit,
// rounded digits after the point, exponent, the zero strings, the
// out-of-range string, and the clamping of the digit count.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_layer/tests/tilemap_view.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kAttr = 0x2000;

class ExponentPrintTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke_str(0x802C2494u, "0.");     // zero prefix: the leading digit and the point
    poke_str(0x802C2498u, "E+0");    // zero suffix
    poke_str(0x802C249Cu, "RANGE");  // out of range
    fill(cell(0, 4), 256, 0xEE);
  }
  bool print(u32 bits, s32 digits, s32 col = 10) {
    g::r(g::A0, u32(col));
    g::r(g::A1, 4);
    g::r(g::A2, bits);
    g::r(g::A3, u32(digits));
    poke32(kStackTop + 16, kAttr);
    return run(0x80001994u);
  }
  std::string shown(int n, s32 col = 10) { return cells_text(col, 4, n, kAttr); }
};

}  // namespace

TEST_F(ExponentPrintTest, DigitsRoundHalfUpAndTheExponentCountsFromOne) {
  struct Case {
    float value;
    s32 digits;
    const char* text;  // sign column first
  } cases[] = {
      {1.23456f, 3, " 1.235+1 "},
      {123.456f, 5, " 1.23456+3 "},
      {3.0f, 3, " 3.000+1 "},
      {1.0f, 2, " 1.00+1 "},
      {0.5f, 2, " 5.00+0 "},
      {-2.5e-7f, 4, "-2.5000-6 "},
      {9.9996f, 3, " 1.000+2 "},  // the rounding carries into the leading digit and the exponent
      {1e20f, 1, " 1.0+21"},      // 9.99...e19 after the dropped remainders, rounded up
      {2.96f, 1, " 3.0+1 "},      // a carry from 2 to 3
      {9.94f, 1, " 9.9+1 "},
      {0.5f, 0, " 5.0+0 "},  // below 1 digit counts as 1
      {0.5f, -3, " 5.0+0 "},
      {0.5f, 12, " 5.00000000+0 "},  // above 8 counts as 8
      // 1.23456f is 1.2345600128...: seven digits round at the eighth (a 1),
      // eight are shown as they stand.
      {1.23456f, 7, " 1.2345600+1 "},
      {1.23456f, 8, " 1.23456001+1 "},
      {1.23456f, 9, " 1.23456001+1 "},  // 9 is one above 8
      // Significands that end on exactly 10^9 (1.0 at once, 10.0 after its
      // doublings): it still takes the last division by 10, and with all
      // eight digits no rounding carry hides it.
      {1.0f, 8, " 1.00000000+1 "},
      {10.0f, 8, " 1.00000000+2 "},
      // 2^29 = 536870912 and 2^30 = 1073741824: the exponent's last one-digit
      // and first two-digit values.
      {536870912.0f, 3, " 5.369+9 "},
      {1073741824.0f, 3, " 1.074+10"},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(print(f32_bits(c.value), c.digits));
    const int n = int(std::string(c.text).size());
    EXPECT_EQ(shown(n), c.text) << c.value << " " << c.digits;
    EXPECT_EQ(peek16(cell(9, 4)), 0xEEEEu);
    TearDown();
  }
}

TEST_F(ExponentPrintTest, LargestNumberShowsTheDroppedRemainders) {
  ASSERT_TRUE(print(0x7F7FFFFFu, 8));
  EXPECT_EQ(shown(14), " 3.40282306+39");
}

TEST_F(ExponentPrintTest, ZeroUsesTheZeroStrings) {
  struct Case {
    u32 bits;
    const char* text;
  } cases[] = {{0x00000000u, " 0.00E+0"}, {0x80000000u, "-0.00E+0"}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(print(c.bits, 2));
    EXPECT_EQ(shown(8), c.text) << std::hex << c.bits;
    TearDown();
  }
}

TEST_F(ExponentPrintTest, DenormalsInfinitiesAndNansPrintTheOutOfRangeString) {
  for (u32 bits : {0x00000001u, 0x7F800000u, 0xFF800000u, 0x7FC00000u}) {
    SetUp();
    ASSERT_TRUE(print(bits, 4));
    EXPECT_EQ(shown(7), "RANGE__") << std::hex << bits;  // the blanks of the first step stay
    EXPECT_EQ(peek16(cell(17, 4)), 0xEEEEu);
    TearDown();
  }
}
