// The button-stepped viewpoint: the tap-or-hold counters over a run of
// frames, the direct targets, and the horizontal move along the heading with
// its single-precision pass and truncation toward zero.
#include <cmath>

#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

constexpr u32 kX = kToolViewOrigin, kY = kToolViewOrigin + 4, kZ = kToolViewOrigin + 8;
constexpr u32 kP = kToolViewAngles, kH = kToolViewAngles + 2;
// The three steps differ from each other and from the angle steps 128 and 256, so a target moved
// by the wrong step fails.
constexpr s32 kVStep = 100, kFStep = 1000, kSStep = 10;

class SteppedViewpointTest : public ViewToolTest {
 protected:
  float cos_value = 1.0f, sin_value = 0.0f;  // what the stubs answer, when fixed
  bool real_trig = false;

  void SetUp() override {
    ViewToolTest::SetUp();
    // Reset here as well as in the declarations because one test calls SetUp again for each of its
    // cases.
    real_trig = false;
    cos_value = 1.0f;
    sin_value = 0.0f;
    record(kCos, [this] {
      const float v = real_trig ? std::cos(g::f(12).host()) : cos_value;
      g::f(0, g::fs::of_bits(f32_bits(v)));
      g::f(12, g::fs::of_bits(0x7FC00000u));  // the callee may leave f12 changed
    });
    record(kFloatSine, [this] {
      // With real_trig on, the sine depends on the routine loading the angle into f12 again. The
      // NaN left by the cosine stub would otherwise reach the result.
      const float v = real_trig ? std::sin(g::f(12).host()) : sin_value;
      g::f(0, g::fs::of_bits(f32_bits(v)));
    });
  }
  void frame(u32 buttons) {
    log.clear();
    args(buttons, u32(kVStep), u32(kFStep), u32(kSStep));
    // The stack holds the two angle steps, then the addresses of the three coordinates and two
    // angles that the routine updates in place.
    stack_args({128, 256, kX, kY, kZ, kP, kH});
    ASSERT_TRUE(run(kSteppedView));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // Counters are signed bytes: one button of a pair counts up and the other down, so the sign
  // remembers the direction until release.
  s8 counter(u32 i) { return s8(peek8(kTapCounters + i)); }
};

}  // namespace

TEST_F(SteppedViewpointTest, ATapStepsOnceOnRelease) {
  poke16(kP, 0x1000);
  frame(0x0004);
  EXPECT_EQ(peek16(kP), 0x1000);
  EXPECT_EQ(counter(0), 1);
  frame(0);
  // The step is 128, or 0x80, and it is taken from the counter's sign, since no button is down in
  // this frame.
  EXPECT_EQ(peek16(kP), 0x1080);
  EXPECT_EQ(counter(0), 0);
  frame(0);
  EXPECT_EQ(peek16(kP), 0x1080);
}

TEST_F(SteppedViewpointTest, AHoldStepsEveryFrameFromTheSeventhAndOnceOnRelease) {
  poke16(kP, 0x0100);
  // The count stops at -6. Frames one to six only count, and from the seventh (k = 6) each frame
  // steps, so four steps are done after ten frames.
  const s8 counters[10] = {-1, -2, -3, -4, -5, -6, -6, -6, -6, -6};
  for (int k = 0; k < 10; ++k) {
    frame(0x0400);
    EXPECT_EQ(counter(0), counters[k]) << k;
    EXPECT_EQ(peek16(kP), u16(0x0100 - 128 * (k < 6 ? 0 : k - 5))) << k;
  }
  // Release adds a fifth step even after a hold. 0x0100 - 640 passes below zero, hence the u16
  // wrap to 0xFE80.
  frame(0);
  EXPECT_EQ(counter(0), 0);
  EXPECT_EQ(peek16(kP), u16(0x0100 - 5 * 128));
}

TEST_F(SteppedViewpointTest, BothBitsOfAPairHoldTheCounter) {
  for (int k = 0; k < 3; ++k) frame(0x0002);
  ASSERT_EQ(counter(1), 3);
  // With both bits down the count of 3 neither grows nor resets, so the later release still gives
  // one positive step.
  for (int k = 0; k < 4; ++k) {
    frame(0x0003);
    EXPECT_EQ(counter(1), 3);
    EXPECT_EQ(peek16(kH), 0u);
  }
  frame(0);
  EXPECT_EQ(peek16(kH), 256u);
  EXPECT_EQ(counter(1), 0);
}

TEST_F(SteppedViewpointTest, EachPairDrivesItsTarget) {
  struct Case {
    u32 bits;
    u32 counter;  // index of the tap counter
    s32 sign;
  } cases[] = {{0x0004, 0, 1},  {0x0400, 0, -1}, {0x0002, 1, 1},  {0x0001, 1, -1}, {0x0008, 2, 1},
               {0x0800, 2, -1}, {0x0040, 4, 1},  {0x0080, 4, -1}, {0x0010, 3, 1},  {0x0020, 3, -1}};
  for (const auto& c : cases) {
    // Each case needs counters and targets that start from zero, so the fixture is rebuilt inside
    // the loop and torn down at its end.
    SetUp();
    poke32(kX, 1000000);
    poke32(kY, 2000000);
    poke32(kZ, 3000000);
    // Six frames fill the counter and the seventh makes exactly one step, so each target moves by
    // a single step.
    for (int k = 0; k < 7; ++k) frame(c.bits | 0xF300);  // other bits do nothing
    EXPECT_EQ(counter(c.counter), 6 * c.sign) << c.bits;
    const s32 p = s16(peek16(kP)), h = s16(peek16(kH));
    EXPECT_EQ(p, c.counter == 0 ? 128 * c.sign : 0) << c.bits;
    EXPECT_EQ(h, c.counter == 1 ? 256 * c.sign : 0) << c.bits;
    EXPECT_EQ(s32(peek32(kY)), 2000000 + (c.counter == 2 ? kVStep * c.sign : 0)) << c.bits;
    // Heading 0 (cos 1, sin 0): forward moves z, sideways moves x.
    EXPECT_EQ(s32(peek32(kZ)), 3000000 + (c.counter == 4 ? kFStep * c.sign : 0)) << c.bits;
    EXPECT_EQ(s32(peek32(kX)), 1000000 + (c.counter == 3 ? kSStep * c.sign : 0)) << c.bits;
    TearDown();
  }
  // Leaves the fixture set up, because the framework will call TearDown once more after the test
  // body.
  SetUp();
}

TEST_F(SteppedViewpointTest, TheMoveFollowsTheHeadingThroughSinglePrecision) {
  real_trig = true;
  poke16(kH, 0x3000);
  poke32(kX, 500);
  poke32(kZ, u32(-700));
  // 6 and -6 (0xFA) are the counter limits, so a single frame is enough to step both ways.
  poke8(kTapCounters + 4, 6);  // forward and sideways both step in this frame
  poke8(kTapCounters + 3, 0xFA);
  frame(0x0040 | 0x0020);
  ASSERT_EQ(routines(), (std::vector<u32>{kCos, kFloatSine, kCos, kFloatSine}));
  // Heading 0x3000 is 67.5 degrees. Multiplying before dividing matters, since another order could
  // round to different bits.
  const float theta = (float(0x3000) * 3.14159274f) / 32768.0f;
  for (const auto& c : log) EXPECT_EQ(c.f12, f32_bits(theta));
  const float co = std::cos(theta), si = std::sin(theta);
  const float f = float(kFStep), s = float(-kSStep);
  // Each product is kept in its own float and the two are combined before the coordinate is added,
  // to match the rounding order. Here z is -700 + 391.9, which truncates to -308, and x is 500 +
  // 920.05, which gives 1420.
  const float fz = f * co, sz = s * si;
  const s32 z = s32(float(-700) + (fz - sz));
  const float sx = s * co, fx = f * si;
  const s32 x = s32(float(500) + (sx + fx));
  EXPECT_EQ(s32(peek32(kZ)), z);
  EXPECT_EQ(s32(peek32(kX)), x);
  // An independent check in double precision. The tolerance of 1.0 allows for the fraction lost in
  // truncation.
  EXPECT_NEAR(z, -700 + 1000 * std::cos(1.1780972) + 10 * std::sin(1.1780972), 1.0);
}

TEST_F(SteppedViewpointTest, CoordinatesPassThroughSinglesAndTruncateTowardZero) {
  // 5 - 0.000004 truncates to 4 and -5 + 0.000004 to -4, where rounding down would give -5. The
  // other two are odd numbers above 2^24, which a single cannot hold: they go to the even
  // neighbour even though the move is zero.
  struct Case {
    s32 z;
    float cos;
    s32 want;
  } cases[] = {{5, -0.000004f, 4}, {-5, 0.000004f, -4}, {16777217, 0.0f, 16777216}, {-16777219, 0.0f, -16777220}};
  for (const auto& c : cases) {
    poke32(kZ, u32(c.z));
    poke8(kTapCounters + 4, 6);
    cos_value = c.cos;
    // The forward step of 1 times the cosine is the whole contribution.
    log.clear();
    // Called directly rather than through frame(), which would pass a forward step of 1000.
    args(0x0040, 0, 1, 0);
    stack_args({128, 256, kX, kY, kZ, kP, kH});
    ASSERT_TRUE(run(kSteppedView));
    EXPECT_EQ(s32(peek32(kZ)), c.want) << c.z;
  }
}
