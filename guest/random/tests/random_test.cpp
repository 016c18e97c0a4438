// The random generators against a table of distinct bytes: the seeded step
// and its table index, the counter's wrap, the range formula with its
// negative and wrapped spans, and the seeding.
#include <gtest/gtest.h>

#include "guest/random/random.h"
#include "guest/testing/routine_test.h"

using namespace random_gen;

namespace {

class RandomTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Byte i of the table: a value that differs from its neighbours and from
    // byte i + 256 (the XOR on the second half), so that bit 8 of an index shows.
    for (u32 i = 0; i < 512; ++i) poke8(kAzimuths + i, table(i));
    fill(kAzimuths - 4, 4, 0xEE);
  }
  static u32 table(u32 i) { return u8((i * 37 + 11) ^ ((i >> 8) * 0x5A)); }
  u32 draw(u32 routine) {
    EXPECT_TRUE(run(routine));
    return g::r(g::V0);
  }
  u32 range(u32 low, u32 high) {
    g::r(g::A0, low);
    g::r(g::A1, high);
    return draw(kRandomRange);
  }
};

}  // namespace

TEST_F(RandomTest, SeededGeneratorStepsTheStateAndIndexesBitsFourToTwelve) {
  poke32(kSeed, 0);
  for (u32 want_seed : {17u, 102u, 527u}) {
    EXPECT_EQ(draw(kRandomByte), table((want_seed >> 4) & 0x1FF));
    EXPECT_EQ(peek32(kSeed), want_seed);
  }
  poke32(kSeed, 0xFFFFFFFFu);
  EXPECT_EQ(draw(kRandomByte), table(0));
  EXPECT_EQ(peek32(kSeed), 0x0000000Cu);
  poke32(kSeed, 0x7FFFFFF0u);  // 5 x that + 17 = 0x7FFFFFC1 mod 2^32: index 0x1FC
  EXPECT_EQ(draw(kRandomByte), table(0x1FC));
}

TEST_F(RandomTest, CounterGeneratorWalksTheTableAndWrapsItsIndexOnly) {
  poke32(kCounter, 0);
  EXPECT_EQ(draw(kRandomByteB), table(1));
  EXPECT_EQ(peek32(kCounter), 1u);
  poke32(kCounter, 0x12F);  // index 0x130: bit 8 of the index set
  EXPECT_EQ(draw(kRandomByteB), table(0x130));
  poke32(kCounter, 511);
  EXPECT_EQ(draw(kRandomByteB), table(0));
  EXPECT_EQ(peek32(kCounter), 512u);
  poke32(kCounter, 0xFFFFFFFFu);
  EXPECT_EQ(draw(kRandomByteB), table(0));
  EXPECT_EQ(peek32(kCounter), 0u);
}

TEST_F(RandomTest, RangeUsesTwoSeededBytesAndTheSpanFormula) {
  // Seed 0: the two draws pick indices 1 and 6, so R = t1 + 256 t6.
  const u32 r = table(1) + 256 * table(6);
  struct Case {
    u32 low, high, want;
  } cases[] = {
      {7, 7, 7},
      {0, 0xFFFF, r},
      {5, 4, 5},
      {10, 5, (10 + ((r * u32(-4)) >> 16)) & 0xFFFF},
      {0x10005, 0x10007, 5 + ((r * 3) >> 16)},
      {100, 199, 100 + ((r * 100) >> 16)},
      {0x8005, 0x8007, 0x8005 + ((r * 3) >> 16)},  // bit 15 of the low bound takes part in the span
  };
  for (const auto& c : cases) {
    poke32(kSeed, 0);
    EXPECT_EQ(range(c.low, c.high), c.want) << c.low << ".." << c.high;
    EXPECT_EQ(peek32(kSeed), 102u) << "two steps of the seed";
  }
}

TEST_F(RandomTest, NegativeSpanRunsFromLowDownToHighPlusOne) {
  // Table bytes chosen so that R is 0, then 1, then 65535.
  const std::pair<u32, u32> draws[] = {{0, 0}, {1, 0}, {255, 255}};
  const u32 want[] = {10, 9, 6};
  for (int k = 0; k < 3; ++k) {
    poke8(kAzimuths + 1, u8(draws[k].first));
    poke8(kAzimuths + 6, u8(draws[k].second));
    poke32(kSeed, 0);
    EXPECT_EQ(range(10, 5), want[k]);
  }
}

TEST_F(RandomTest, SeedingCopiesTheFrameCounterIntoBothStates) {
  poke32(kFrameCounter, 0x12345678u);
  poke32(kSeed, 1);
  poke32(kCounter, 2);
  ASSERT_TRUE(run(kSeedRandom));
  EXPECT_EQ(peek32(kSeed), 0x12345678u);
  EXPECT_EQ(peek32(kCounter), 0x12345678u);
}
