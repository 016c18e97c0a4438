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
      {0x00000000u, 0x00000000u}, {0x80000000u, 0x00000000u}, {0x3F800000u, 0x00204000u}, {0xBF800000u, 0x00208000u},
      {0x3F000000u, 0x001F4000u}, {0xBF000000u, 0x001F8000u}, {0x3FC00000u, 0x00206000u}, {0xBFC00000u, 0x0020A000u},
      {0x43A00000u, 0x00285000u}, {0x2F800000u, 0x00004000u}, {0x2F000000u, 0xFFFF4000u}, {0x000116C2u, 0xFFA1408Bu},
      {0x7F7FFFFFu, 0x009F7FFFu}, {0x7F800000u, 0x00A04000u}, {0xFF800000u, 0x00A08000u}, {0x7FC00000u, 0x00A06000u},
      {0xBFFFFFFFu, 0x00208000u},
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
      {0x00204000u, 0x3F800000u},
      {0x0020A000u, 0xBFC00000u},
      {0x00208000u, 0xBF800000u},
      {0x00000000u, 0x2F800000u},
      {0xFFFF4000u, 0xAF000000u},
      {0xAB204000u, 0x3F800000u},  // bits 31-24 and 14 ignored
      // M14 = 0x3001: (-0x3001 << 9) & 0x7FFFFF = 0x800000 - 0x600200 = 0x1FFE00.
      {0x0020B001u, 0xBF9FFE00u},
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
  // Halfword pairs j: exponent 32 + j, then a positive mantissa 0x4000 + j
  // for even j and a negative one with M14 = 0x1000 + j for odd j (bit 14
  // clear for j = 1 mod 4, set for j = 3 mod 4), so that -M14 differs from M14.
  for (u32 j = 0; j < 40; ++j) {
    poke16(kArray + 4 * j, u16(32 + j));
    poke16(kArray + 4 * j + 2, u16(j & 1 ? ((j & 2) ? 0xD000 : 0x9000) + j : 0x4000 + j));
  }
  // B = ((E8 + 95) << 23) | M14 << 9 for a positive mantissa, and
  // 0x80000000 | ((E8 + 95) << 23) | ((-M14 << 9) & 0x7FFFFF) for a negative
  // one: M14 = 0x1000 + j gives 0x600000 - 512 j. An odd offset starts on a
  // pair's low halfword, so E8 is the low byte of a mantissa (0x9001 -> 1)
  // and the mantissa is the next pair's exponent (34 -> M14 0x22 -> 0x4400).
  const u32 want[6][4] = {
      // j = 0..3: 1.0; 33 -> 128 << 23, 0x5FFE00; 34 -> 129 << 23, 2 << 9; 35 -> 130 << 23, 0x5FFA00.
      {0x3F800000u, 0xC05FFE00u, 0x40800400u, 0xC15FFA00u},
      // j = 5..8: 37 -> 132 << 23, 0x5FF600; 38, 6 << 9; 39 -> 134 << 23, 0x5FF200; 40, 8 << 9.
      {0xC25FF600u, 0x42800C00u, 0xC35FF200u, 0x43801000u},
      // halfwords 3..10: (0x9001, 34) (0x4002, 35) (0xD003, 36) (0x4004, 37).
      {0x30004400u, 0x30804600u, 0x31004800u, 0x31804A00u},
      // halfwords 7..14: (0xD003, 36) (0x4004, 37) (0x9005, 38) (0x4006, 39).
      {0x31004800u, 0x31804A00u, 0x32004C00u, 0x32804E00u},
      // j = 10..13: 42, 10 << 9; 43 -> 138 << 23, 0x5FEA00; 44, 12 << 9; 45 -> 140 << 23, 0x5FE600.
      {0x44801400u, 0xC55FEA00u, 0x45801800u, 0xC65FE600u},
      // halfwords 1..8: (0x4000, 33) (0x9001, 34) (0x4002, 35) (0xD003, 36).
      {0x2F804200u, 0x30004400u, 0x30804600u, 0x31004800u},
  };
  for (u32 group = 0; group < 6; ++group) {
    fill(kOut - 4, 24, 0xEE);
    g::r(g::A0, group);
    g::r(g::A1, kOut);
    g::r(g::A2, kArray);
    ASSERT_TRUE(run(kFourFromArray));
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(peek32(kOut + 4 * k), want[group][k]) << group << " " << k;
    EXPECT_EQ(peek32(kOut - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kOut + 16), 0xEEEEEEEEu);
    EXPECT_EQ(g::f(0).bits, want[group][3]);
    EXPECT_EQ(g::r(g::A1), kOut + 16);
    EXPECT_EQ(g::r(g::T0), 4u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // Group 1 starts at halfword 10: the pairs at +20, +24, +28, +32.
  g::r(g::A0, 1);
  g::r(g::A1, kOut);
  g::r(g::A2, kArray);
  ASSERT_TRUE(run(kFourFromArray));
  EXPECT_EQ(peek32(kOut), 0xC25FF600u);      // (37, 0x9005)
  EXPECT_EQ(peek32(kOut + 4), 0x42800C00u);  // (38, 0x4006)
}
