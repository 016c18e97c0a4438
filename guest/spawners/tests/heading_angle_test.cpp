// The heading angle: the arctangent of the negated x and z, the scaling and
// the conversion against the threshold, the low sixteen bits sign-extended,
// and the converted word left in a0.
#include "guest/spawners/tests/spawner_fixture.h"

using namespace spawner_fixture;

namespace {
using HeadingTest = SpawnerTest;
}  // namespace

TEST_F(HeadingTest, KeepsTheLowSixteenBitsSigned) {
  struct Case {
    float t, thr;
    u32 v0, a0;
  } cases[] = {
      {4660.0f, 65536.0f, 0x1234, 0x1234},
      {49152.0f, 65536.0f, 0xFFFFC000u, 0xC000},
      {74565.0f, 1.0e9f, 0x2345, 0x12345},
      {70000.0f, 65536.0f, 0x1170, 0x80001170u},  // at or above the threshold: bit 31 set
      {65536.0f, 65536.0f, 0, 0x80000000u},       // on the threshold
      {65535.0f, 65536.0f, 0xFFFFFFFFu, 0xFFFF},  // just below it
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(0x802C103Cu, c.thr);
    atan_results = {c.t};
    g::r(g::A0, 0xBAD);
    g::r(g::A1, kDir);
    ASSERT_TRUE(run(kHeading));
    EXPECT_EQ(g::r(g::V0), c.v0) << c.t;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::A0), c.a0);
    EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{-3.0f, -4.0f}}));
  }
}

// The routine's own multiplier and divisor (0x802C1034, 0x802C1038; every
// other block a decoy): 2345.25 x 3.75 = 8794.6875, / 1.125 = 7817.5; below
// a split of 10000 at 0x802C103C that is 7817 (0x1E89), past a split of
// 7000 it is 817 (0x331) with bit 31.
TEST_F(HeadingTest, ConvertsThroughItsOwnBlock) {
  for (float split : {10000.0f, 7000.0f}) {
    SetUp();
    own_blocks();
    pokef(0x802C1034u, 3.75f);
    pokef(0x802C1038u, 1.125f);
    pokef(0x802C103Cu, split);
    atan_results = {2345.25f};
    g::r(g::A1, kDir);
    ASSERT_TRUE(run(kHeading));
    EXPECT_EQ(g::r(g::V0), split == 7000.0f ? 817u : 0x1E89u) << split;
    EXPECT_EQ(g::r(g::A0), split == 7000.0f ? 0x80000331u : 0x1E89u) << split;
    TearDown();
  }
  SetUp();
}
