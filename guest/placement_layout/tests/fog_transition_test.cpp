// The fog transition's targets: colour split into 8.8 components, the frame
// count's floor of 1, the curve resampled with rounding towards zero, the
// far fill, the cleared table for a negative curve, and the start-up reset.
#include <gtest/gtest.h>

#include "guest/placement_layout/placement_layout.h"
#include "guest/testing/routine_test.h"

using namespace placement_layout;

namespace {

class FogTransitionTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    fill(kFogTargetTable + 512, 8, 0xA5);  // the unused bytes after the table
  }
  // Curve n with entry i = base + step * i (wrapping to 16 bits).
  void curve(u32 n, u32 base, s32 step) {
    for (u32 i = 0; i < 257; ++i) poke16(kCurves + kCurveBytes * n + 2 * i, u16(base + u32(step) * i));
  }
  u16 target(u32 i) { return peek16(kFogTargetTable + 2 * i); }
  bool start(u32 curve_no, u32 entries, u32 colour, u32 frames) {
    g::r(g::A0, curve_no);
    g::r(g::A1, entries);
    g::r(g::A2, colour);
    g::r(g::A3, frames);
    return run(kDepthFade);
  }
  void expect_canaries() { EXPECT_EQ(peek32(kFogTargetTable + 512), 0xA5A5A5A5u); }
};

}  // namespace

TEST_F(FogTransitionTest, ColourAndFramesAreRecorded) {
  struct Case {
    u32 colour, frames, r, g, b, count;
  } cases[] = {{0x12345678u, 5, 0x3400, 0x5600, 0x7800, 5},
               {0x00FFFFFFu, 0, 0xFF00, 0xFF00, 0xFF00, 1},
               {0xFF000000u, u32(-7), 0, 0, 0, 1}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(start(0, 0, c.colour, c.frames));
    EXPECT_EQ(peek16(kFogTarget), c.r);
    EXPECT_EQ(peek16(kFogTarget + 2), c.g);
    EXPECT_EQ(peek16(kFogTarget + 4), c.b);
    EXPECT_EQ(peek32(kFogFrames), c.count);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FogTransitionTest, CurveIsResampledOntoTheFirstEntries) {
  // Entries taken one to one for 256 and anything above (negatives too).
  for (u32 n : {256u, 300u, u32(-5)}) {
    SetUp();
    curve(2, 0x1000, 3);
    ASSERT_TRUE(start(2, n, 0, 1));
    for (u32 i = 0; i < 256; ++i) ASSERT_EQ(target(i), u16(0x1000 + 3 * i)) << n << " " << i;
    expect_canaries();
    TearDown();
  }
  // Three entries: positions 0, 21845, 43690 give (0, 0), (85, 85), (170, 170).
  curve(1, 100, 2);
  poke16(kCurves + kCurveBytes + 2 * 86, 50);  // falling between 85 and 86
  ASSERT_TRUE(start(1, 3, 0, 1));
  EXPECT_EQ(target(0), 100);
  // c[85] = 270, c[86] = 50: d = -220, t = -220 * 85 = -18700 -> -73.
  EXPECT_EQ(target(1), 270 - 73);
  // c[170] = 440, c[171] = 442: t = 2 * 170 / 256 = 1.
  EXPECT_EQ(target(2), 441);
  for (u32 i = 3; i < 256; ++i) ASSERT_EQ(target(i), 0x1FFF);
  expect_canaries();
}

TEST_F(FogTransitionTest, FallingNeighboursRoundTowardsZero) {
  // Two entries: position 32768 gives k = 128, f = 0; so use 255 entries for
  // f = 1 (step 257): entry 1 has k = 1, f = 1.
  curve(0, 0, 0);
  poke16(kCurves + 2 * 1, 100);
  poke16(kCurves + 2 * 2, 99);  // d = -1, f = 1: product -1 rounds to 0
  ASSERT_TRUE(start(0, 255, 0, 1));
  EXPECT_EQ(target(1), 100);
  EXPECT_EQ(target(255), 0x1FFF);
  // 512 entries of the curve is 256 entries: f = 128 needs step 384, n = 170.
  SetUp();
  curve(0, 0, 0);
  poke16(kCurves + 2 * 1, 100);  // entry 1: p = 385 -> k = 1, f = 129
  ASSERT_TRUE(start(0, 170, 0, 1));
  // d = -100, t = -12900 -> (-12900 + 255) >> 8 = -50 (towards zero: -50.39).
  EXPECT_EQ(target(1), 50);
}

// Steep neighbours, so the fraction and the rounding each move the result:
// three entries put entry 1 at k = 85, f = 85 and entry 2 at k = 170, f = 170.
// Rising by 3000: 3000 * 85 = 255000 -> 996 (with f one more it would be 1007).
// Falling by 128: -128 * 170 = -21760 is exactly -85 * 256, and
// (-21760 + 255) >> 8 = -85 (adding 256 would give -84).
TEST_F(FogTransitionTest, SteepNeighboursTakeTheFractionAndRoundExactly) {
  curve(1, 0, 0);
  const u32 c = kCurves + kCurveBytes;
  poke16(c, 700);
  poke16(c + 2 * 85, 1000);
  poke16(c + 2 * 86, 4000);
  poke16(c + 2 * 170, 5000);
  poke16(c + 2 * 171, 4872);
  ASSERT_TRUE(start(1, 3, 0, 1));
  EXPECT_EQ(target(0), 700);
  EXPECT_EQ(target(1), 1000 + 996);
  EXPECT_EQ(target(2), 5000 - 85);
  EXPECT_EQ(target(3), 0x1FFF);
}

TEST_F(FogTransitionTest, NegativeCurveClearsTheTable) {
  curve(0, 7, 1);
  ASSERT_TRUE(start(u32(-1), 100, 0x00102030u, 0));
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(target(i), 0) << i;
  EXPECT_EQ(peek16(kFogTarget + 2), 0x2000);
  EXPECT_EQ(peek32(kFogFrames), 1u);
  expect_canaries();
}

TEST_F(FogTransitionTest, ResetMakesWhiteFarFogInOneFrame) {
  ASSERT_TRUE(run(kFogReset));
  for (u32 i = 0; i < 256; ++i) ASSERT_EQ(target(i), 0x1FFF) << i;
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(peek16(kFogTarget + 2 * k), 0xFF00);
  EXPECT_EQ(peek32(kFogFrames), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  expect_canaries();
}
