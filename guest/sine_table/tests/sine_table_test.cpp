// The sine table build: every one of the 65,537 entries from the sine
// routine through the program's constants, truncated toward zero and cut to
// 16 bits, at 15 instructions a pass; and the one-entry lookup.
#include <gtest/gtest.h>

#include <vector>

#include "guest/sine_table/sine_table.h"
#include "guest/testing/routine_test.h"

using namespace sine_table;

namespace {

class SineTableTest : public GuestRoutineTest {
 protected:
  std::vector<u32> arguments;  // f12 of each call of the sine, in order
  // The stand-in's answer: x x - 8 x, in single precision. Not linear and
  // not even, so that no wrong argument, and no scaling of the argument in
  // place of the result, answers what the right argument does.
  static float answer(float x) { return x * x - 8.0f * x; }
  void SetUp() override {
    GuestRoutineTest::SetUp();
    arguments.clear();
    arguments.reserve(kEntries);
    stub(kFloatSine, [this](u32) {
      const float x = g::f(12).host();
      arguments.push_back(f32_bits(x));
      g::f(0, g::fs::of_bits(f32_bits(answer(x))));
    });
    // A scale and divisor whose quotient n x 3 / 5 rounds (the order of the
    // multiply and the divide shows), an amplitude neither 1 nor a power of
    // two.
    pokef(kScale, 3.0f);
    pokef(kDivisor, 5.0f);
    pokef(kAmplitude, -0.75f);
  }
  // Checks every argument and entry of a build with these constants by the
  // build's steps in single precision: the argument (n x scale) / divisor,
  // the answer times the amplitude, truncated toward zero, cut to 16 bits.
  void expect_every_entry(float scale, float divisor, float amplitude) {
    ASSERT_EQ(arguments.size(), kEntries);
    u32 wrong_args = 0, wrong_entries = 0;
    for (u32 n = 0; n < kEntries; ++n) {
      const float x = (float(s32(n)) * scale) / divisor;
      const s32 v = s32(answer(x) * amplitude);
      if (arguments[n] != f32_bits(x)) ++wrong_args;
      if (peek16(entry(n)) != u16(u32(v))) ++wrong_entries;
    }
    EXPECT_EQ(wrong_args, 0u) << scale << " " << divisor;
    EXPECT_EQ(wrong_entries, 0u) << amplitude;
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
  ASSERT_EQ(arguments.size(), kEntries);
  // Worked by hand: x = n 3 / 5, answer x x - 8 x, times -0.75, toward zero.
  struct Case {
    u32 n;
    float x;
    u16 v;
  } cases[] = {
      {0, 0.0f, 0},           {1, 0.6f, 0x0003},  // 0.36 - 4.8 = -4.44, x -0.75 = 3.33: 3
      {5, 3.0f, 0x000B},                          // 9 - 24 = -15: 11.25 toward zero: 11
      {15, 9.0f, 0xFFFA},                         // 81 - 72 = 9: -6.75 toward zero: -6
      {20, 12.0f, 0xFFDC},                        // 144 - 96 = 48: -36
      {1000, 600.0f, 0xEF60},                     // 360000 - 4800 = 355200: -266400 cut to 16 bits
  };
  for (const auto& c : cases) {
    EXPECT_EQ(arguments[c.n], f32_bits(c.x)) << c.n;
    EXPECT_EQ(peek16(entry(c.n)), c.v) << c.n;
  }
  expect_every_entry(3.0f, 5.0f, -0.75f);
  EXPECT_EQ(peek32(kTable - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(entry(kEntries)), 0xEEEEEEEEu);
  EXPECT_GE(spent, s32(kEntries * 15));
  EXPECT_LT(spent, s32(kEntries * 15 + 64));
  EXPECT_EQ(g::r(g::S0), 0x1111u);
  EXPECT_EQ(g::r(g::S2), 0x2222u);
  EXPECT_EQ(g::f(20).bits, 0x3F800000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The three constants are read at each build: another set (the scale and the
// divisor each other's, the amplitude positive and small enough that no
// entry leaves the word's range) gives the table by its steps.
TEST_F(SineTableTest, TheBuildReadsItsThreeConstants) {
  pokef(kScale, 5.0f);
  pokef(kDivisor, 3.0f);
  pokef(kAmplitude, 0.15f);
  ASSERT_TRUE(run(0x8000A2B0u));
  expect_every_entry(5.0f, 3.0f, 0.15f);
  EXPECT_EQ(arguments[3], f32_bits(5.0f));  // 3 x 5 / 3
  EXPECT_EQ(peek16(entry(3)), 0xFFFEu);     // (25 - 40) x 0.15 = -2.25: -2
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
