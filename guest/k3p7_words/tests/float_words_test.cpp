// The chip float conversions: the table of singles and their chip words
// (signs, exact powers of two, the exponent's 16-bit wrap, denormals,
// infinities and NaNs), the way back with its carry into the sign, and the
// four-value read through the group table.
#include <gtest/gtest.h>

#include "guest/k3p7_words/k3p7_words.h"
#include "guest/testing/routine_test.h"

using namespace k3p7_words;

namespace {

class FloatWordsTest : public GuestRoutineTest {};

}  // namespace

TEST_F(FloatWordsTest, SinglesBecomeChipFloats) {
  struct Case {
    u32 bits, word;
  } cases[] = {
      {0x00000000u, 0x00000000u}, {0x80000000u, 0x00000000u}, {0x3F800000u, 0x00204000u},
      {0xBF800000u, 0x00208000u}, {0x3F000000u, 0x001F4000u}, {0xBF000000u, 0x001F8000u},
      {0x3FC00000u, 0x00206000u}, {0xBFC00000u, 0x0020A000u}, {0x43A00000u, 0x00285000u},
      {0x2F800000u, 0x00004000u}, {0x2F000000u, 0xFFFF4000u}, {0x000116C2u, 0xFFA1408Bu},
      {0x7F7FFFFFu, 0x009F7FFFu}, {0x7F800000u, 0x00A04000u}, {0xFF800000u, 0x00A08000u},
      {0x7FC00000u, 0x00A06000u}, {0xBFFFFFFFu, 0x00208000u},
  };
  for (const auto& c : cases) {
    poke32(kStackTop, 0xEEEEEEEEu);
    poke32(kStackTop - 4, 0xEEEEEEEEu);
    g::f(12, g::fs::of_bits(c.bits));
    g::ctc1(0);
    ASSERT_TRUE(run(kToChipFloat));
    EXPECT_EQ(g::r(g::V0), c.word) << std::hex << c.bits;
    EXPECT_EQ(g::r(g::V1), c.bits);
    EXPECT_EQ(peek32(kStackTop), c.bits);  // the caller's argument word
    EXPECT_EQ(peek32(kStackTop - 4), 0xEEEEEEEEu);
    EXPECT_EQ(g::cfc1(), 0u);  // integer work only
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(FloatWordsTest, ChipFloatsBecomeSingles) {
  struct Case {
    u32 word, bits;
  } cases[] = {
      {0x00204000u, 0x3F800000u}, {0x0020A000u, 0xBFC00000u}, {0x00208000u, 0xBF800000u},
      {0x00000000u, 0x2F800000u}, {0xFFFF4000u, 0xAF000000u}, {0xAB204000u, 0x3F800000u},  // bits 31-24 and 14 ignored
  };
  for (const auto& c : cases) {
    g::r(g::A0, c.word);
    ASSERT_TRUE(run(kFromChipFloat));
    EXPECT_EQ(g::f(0).bits, c.bits) << std::hex << c.word;
    EXPECT_EQ(peek32(kStackTop - 8), c.bits);  // through the frame word
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // The way back inverts the way there up to the nine dropped fraction bits.
  for (u32 b : {0x3F800000u, 0x42F6E979u, 0xC2F6E979u, 0x3E99999Au, 0xBE99999Au, 0x7F7FFFFFu, 0x2F8ABCDEu}) {
    g::f(12, g::fs::of_bits(b));
    ASSERT_TRUE(run(kToChipFloat));
    g::r(g::A0, g::r(g::V0));
    ASSERT_TRUE(run(kFromChipFloat));
    const u32 back = g::f(0).bits;
    if (b >> 31) {
      // Negative values come back truncated toward minus infinity.
      EXPECT_EQ(back & 0xFF800000u, b & 0xFF800000u) << std::hex << b;
      EXPECT_EQ(back & 0x1FFu, 0u);
      EXPECT_GE(back, b & ~0x1FFu);
      EXPECT_LE(back, (b & ~0x1FFu) + 0x200u);
    } else {
      EXPECT_EQ(back, b & ~0x1FFu) << std::hex << b;
    }
  }
}

TEST_F(FloatWordsTest, FourChipFloatsFromTheGroupChosenByTheTable) {
  constexpr u32 kArray = 0x80500000u, kOut = 0x80510000u;
  const u32 offsets[6] = {0, 10, 3, 7, 20, 1};
  for (u32 i = 0; i < 6; ++i) poke32(kGroupOffsets + 4 * i, offsets[i]);
  // Halfword pairs: exponent 32 + j, mantissa alternating positive and negative.
  for (u32 j = 0; j < 40; ++j) {
    poke16(kArray + 4 * j, u16(32 + j));
    poke16(kArray + 4 * j + 2, u16(j & 1 ? 0xA000 : 0x4000 + j));
  }
  for (u32 group = 0; group < 6; ++group) {
    fill(kOut - 4, 24, 0xEE);
    g::r(g::A0, group);
    g::r(g::A1, kOut);
    g::r(g::A2, kArray);
    ASSERT_TRUE(run(kFourFromArray));
    for (u32 k = 0; k < 4; ++k) {
      const u32 at = kArray + 2 * offsets[group] + 4 * k;
      const u32 w = (u32(peek16(at)) << 16) | peek16(at + 2);
      EXPECT_EQ(peek32(kOut + 4 * k), single_from_chip(w)) << group << " " << k;
    }
    EXPECT_EQ(peek32(kOut - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kOut + 16), 0xEEEEEEEEu);
    EXPECT_EQ(g::f(0).bits, peek32(kOut + 12));
    EXPECT_EQ(g::r(g::A1), kOut + 16);
    EXPECT_EQ(g::r(g::T0), 4u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // Group 1 starts at halfword 10: the pairs at +20, +24, +28, +32.
  g::r(g::A0, 1);
  g::r(g::A1, kOut);
  g::r(g::A2, kArray);
  ASSERT_TRUE(run(kFourFromArray));
  EXPECT_EQ(peek32(kOut), single_from_chip((37u << 16) | 0xA000u));
  EXPECT_EQ(peek32(kOut + 4), single_from_chip((38u << 16) | 0x4006u));
}
