// The sine table build: every one of the 65,537 entries from the sine
// routine through the program's constants, truncated toward zero and cut to
// 16 bits, at 15 instructions a pass; and the one-entry lookup.
#include <gtest/gtest.h>

#include "guest/sine_table/sine_table.h"
#include "guest/testing/routine_test.h"

using namespace sine_table;

namespace {

class SineTableTest : public GuestRoutineTest {
 protected:
  u32 sine_calls = 0;
  float sixth_argument = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    sine_calls = 0;
    // A "sine" that doubles its argument, so that an entry shows the
    // arithmetic around the call and that the result, not the argument, is
    // scaled: n x 3 / 4, doubled, x -2.5 = -3.75 n (exact in single
    // precision for the entries checked).
    stub(kFloatSine, [this](u32) {
      if (++sine_calls == 6) sixth_argument = g::f(12).host();
      const g::fs x = g::f(12);
      g::f(0, x + x);
    });
    pokef(kScale, 3.0f);
    pokef(kDivisor, 4.0f);
    pokef(kAmplitude, -2.5f);
  }
};

}  // namespace

TEST_F(SineTableTest, EveryEntryIsWrittenAndTruncatedTowardZero) {
  fill(kTable - 4, 4, 0xEE);
  fill(entry(kEntries), 4, 0xEE);
  g::r(g::S0, 0x1111);
  g::r(g::S2, 0x2222);
  g::f(20, g::fs::of_bits(0x3F800000u));
  const s32 budget = kq_budget;
  ASSERT_TRUE(run(0x8000A2B0u));
  const s32 spent = budget - kq_budget;
  EXPECT_EQ(sine_calls, kEntries);
  struct Case {
    u32 n;
    u16 v;
  } cases[] = {
      {0, 0},
      {1, 0xFFFD},        // -3.75 toward zero: -3
      {2, 0xFFF9},        // -7.5: -7
      {5, 0xFFEE},        // -18.75: -18
      {0x4000, 0x1000},   // -61440 cut to 16 bits
      {0x10000, 0x4000},  // -245760 cut to 16 bits
  };
  for (const auto& c : cases) EXPECT_EQ(peek16(entry(c.n)), c.v) << c.n;
  EXPECT_EQ(sixth_argument, 3.75f);  // n = 5: 5 x 3 / 4
  EXPECT_EQ(peek32(kTable - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(entry(kEntries)), 0xEEEEEEEEu);
  EXPECT_GE(spent, s32(kEntries * 15));
  EXPECT_LT(spent, s32(kEntries * 15 + 64));
  EXPECT_EQ(g::r(g::S0), 0x1111u);
  EXPECT_EQ(g::r(g::S2), 0x2222u);
  EXPECT_EQ(g::f(20).bits, 0x3F800000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SineTableTest, TheLookupTakesTheLow16BitsOfTheAngle) {
  poke16(entry(0), 0x0001);
  poke16(entry(0x2345), 0x8000);
  poke16(entry(0xFFFF), 0x7FFF);
  poke16(entry(0x10000), 0x1234);
  struct Case {
    u32 a0, v0;
  } cases[] = {{0x00012345u, 0xFFFF8000u}, {0xFFFFFFFFu, 0x7FFFu}, {0x10000u, 1u}, {0, 1u}};
  for (const auto& c : cases) {
    g::r(g::A0, c.a0);
    ASSERT_TRUE(run(0x8000A350u));
    EXPECT_EQ(g::r(g::V0), c.v0) << std::hex << c.a0;
  }
}
