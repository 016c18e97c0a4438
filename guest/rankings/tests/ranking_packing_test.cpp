// The packed ranking table: its byte layout, what survives a round trip and
// what is cut (score bits 31-24, time bits 31-20, flags, bytes 3, 7, 17-19).
#include <gtest/gtest.h>

#include "guest/rankings/tests/ranking_test.h"

using namespace rankings;

namespace {
// Source, packed form and result lie in separate areas, so the unpacked rows can be compared with
// an intact source.
constexpr u32 kSrc = 0x80500000u, kPacked = 0x80510000u, kDst = 0x80520000u;
}

class RankingPackingTest : public RankTest {
 protected:
  void SetUp() override {
    RankTest::SetUp();
    map_chars();
    // Four guard bytes on either side of the 190 make a write outside the packed table visible.
    fill(kPacked - 4, kPackedSize + 8, 0xCC);
  }
  void pack() {
    g::r(g::A0, kSrc);
    g::r(g::A1, kPacked);
    ASSERT_TRUE(run(kPackRanking));
  }
  void unpack() {
    g::r(g::A0, kPacked);
    g::r(g::A1, kDst);
    ASSERT_TRUE(run(kUnpack));
  }
};

TEST_F(RankingPackingTest, PacksNamesScoresAndTimesIntoTheirBits) {
  put_table(kSrc, 50, 1);
  put_row(kSrc, {"BC?", "Z_A", 0x12345678, 0x000ABCDE, 0x23, {9, 9, 9}});
  put_row(kSrc + 20, {"AAA", "AAA", -1, 0x7FF12345, 0x10, {9, 9, 9}});
  pack();
  // B=1 C=2 ?=29: ((1*32+2)*32+29)*2 | 1; Z=25 _=30 A=0 with flag 0x10 clear.
  EXPECT_EQ(bytes(kPacked, 7), (std::vector<u8>{0x08, 0xBB, 0xCF, 0x80, 0x34, 0x56, 0x78}));
  // Score -1 keeps only its low 24 bits, and flag 0x10 sets bit 0 of the second name's halfword
  // alone.
  EXPECT_EQ(bytes(kPacked + 7, 7), (std::vector<u8>{0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF}));
  // Two times share the first byte: 0xABCDE gives its high digit A, and 0x7FF12345, cut to
  // 0x12345, gives 1; the low 16 bits of each follow.
  EXPECT_EQ(bytes(kPacked + 140, 5), (std::vector<u8>{0xA1, 0xBC, 0xDE, 0x23, 0x45}));
  EXPECT_EQ(peek8(kPacked + kPackedSize), 0xCC);
  EXPECT_EQ(peek8(kPacked - 1), 0xCC);
}

TEST_F(RankingPackingTest, RoundTripKeepsWhatThePackedFormCarries) {
  // 16777215 is the largest 24-bit score, and 1048575 below the largest 20-bit time.
  put_table(kSrc, 16777215, 2);
  for (u32 k = 0; k < 20; ++k) {  // names of map characters only, bytes 3 and 7 zero
    poke_bytes(kSrc + 20 * k, {u8('A' + k), u8('?'), u8('A' + (k * 7) % 26), 0, u8('.'), u8('Z' - k), u8('-'), 0});
    poke32(kSrc + 20 * k + 12, 1048575 - 1000 * k);
  }
  fill(kDst, kTableSize, 0xD7);
  pack();
  unpack();
  for (u32 k = 0; k < 20; ++k) {
    EXPECT_EQ(bytes(kDst + 20 * k, 17), bytes(kSrc + 20 * k, 17)) << k;
    EXPECT_EQ(bytes(kDst + 20 * k + 17, 3), std::vector<u8>(3, 0xD7)) << k;
  }
}

TEST_F(RankingPackingTest, CutsWhatItDoesNotCarry) {
  put_table(kSrc, 0, 3);
  // The name count in flag bits 0-1 is not packed. The unpacker rebuilds it from the two name
  // bits: 0x20 gives 0x21, 0x10 gives 0x11, both give 0x32 and neither gives 0, so 0x1E comes back
  // as 0x11.
  struct Case {
    s32 score, time;
    u8 flags;
    const char* n1;
    s32 score_back, time_back;
    u8 flags_back;
    const char* n1_back;
  } cases[] = {
      {0x01000005, 0x00123456, 0x20, "ABCx", 5, 0x23456, 0x21, "ABC\0"},
      {-2, -1, 0x03, "y?Ax", 0xFFFFFE, 0xFFFFF, 0x00, "_?A\0"},
      {7, 0x7FFFFFFF, 0x11, "..!x", 7, 0xFFFFF, 0x11, "..!\0"},
      {7, 0, 0x33, "ZZZx", 7, 0, 0x32, "ZZZ\0"},
      {7, 0, 0x1E, "ZZZx", 7, 0, 0x11, "ZZZ\0"},
  };
  for (u32 i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The character 0x01 has no code in the map, so it packs as the blank, 30, and returns as '_'.
    put_row(kSrc + 20 * i, {c.n1, "Q\x01Rx", c.score, c.time, c.flags, {1, 1, 1}});
  }
  pack();
  unpack();
  for (u32 i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const u32 e = kDst + 20 * i;
    EXPECT_EQ(peek32(e + 8), u32(c.score_back)) << i;
    EXPECT_EQ(peek32(e + 12), u32(c.time_back)) << i;
    EXPECT_EQ(peek8(e + 16), c.flags_back) << i;
    EXPECT_EQ(bytes(e, 4), std::vector<u8>(c.n1_back, c.n1_back + 4)) << i;
    EXPECT_EQ(bytes(e + 4, 4), (std::vector<u8>{'Q', '_', 'R', 0})) << i;
  }
}
