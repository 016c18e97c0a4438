// Fixed-point float printing: the integer field, the point, the fraction
// digits cut off (not rounded), negative values above -1, and the digit
// multiplier read from the program's data.
#include <gtest/gtest.h>

#include "guest/testing/routine_test.h"
#include "guest/text_layer/tests/tilemap_view.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kAttr = 0x5000;
constexpr u32 kMultiplier = 0x802BF820u;

class FloatPrintTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    pokef(kMultiplier, 10.0f);
  }
  bool print(s32 col, s32 row, float value, s32 width, s32 digits) {
    g::r(g::A0, u32(col));
    g::r(g::A1, u32(row));
    g::r(g::A2, f32_bits(value));
    g::r(g::A3, u32(width));
    poke32(kStackTop + 16, u32(digits));
    poke32(kStackTop + 20, kAttr);
    return run(0x800023F0u);
  }
};

}  // namespace

TEST_F(FloatPrintTest, RightAlignedWithTheDigitsCutOff) {
  struct Case {
    float value;
    s32 width, digits;
    const char* shown;
  } cases[] = {
      {12.5f, 6, 2, "_12.50"}, {-12.5f, 6, 2, "-12.50"},  {-0.25f, 6, 2, "_-0.25"}, {0.25f, 6, 2, "__0.25"},
      {-0.0f, 6, 2, "__0.00"}, {1234.5f, 6, 2, "234.50"}, {7.0f, 3, 0, "_7."},      {-123.0f, 5, 1, "-23.0"},
      {0.999f, 5, 2, "_0.99"}, {-0.5f, 2, 1, "-0.5"},  // too narrow: the field grows to digits + 3
  };
  for (const auto& c : cases) {
    fill(cell(0, 3), 128, 0xEE);
    ASSERT_TRUE(print(10, 3, c.value, c.width, c.digits));
    const int n = int(std::string(c.shown).size());
    EXPECT_EQ(cells_text(10, 3, n, kAttr), c.shown) << c.value;
    EXPECT_EQ(peek16(cell(10 + n, 3)), 0xEEEEu) << c.value;
    EXPECT_EQ(peek16(cell(9, 3)), 0xEEEEu) << c.value;
  }
}

TEST_F(FloatPrintTest, FractionDigitsFollowTheMultiplier) {
  pokef(kMultiplier, 2.0f);  // binary digits
  ASSERT_TRUE(print(0, 5, 5.75f, 6, 3));
  EXPECT_EQ(cells_text(0, 5, 6, kAttr), "_5.110");
}

TEST_F(FloatPrintTest, PastColumn63OnlyTheIntegerPartWraps) {
  fill(cell(0, 7), 256, 0xEE);
  ASSERT_TRUE(print(60, 7, 12.5f, 6, 2));
  // Integer field columns 60-62, the point in 63, the digits in the next row.
  EXPECT_EQ(cells_text(60, 7, 4, kAttr), "_12.");
  EXPECT_EQ(cells_text(0, 8, 2, kAttr), "50");
}
