// The two-argument arctangent: the axis cases and their constants, the three
// ranges with the constant each quadrant takes, the continued fraction to
// the last bit, and what the routine leaves in the registers.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/testing/routine_test.h"
#include "guest/vector_math/vector_math.h"

using namespace vector_math;

namespace {

constexpr float kPi = 3.14159265f;
const float kNaN = std::nanf("");

// The continued fraction as the routine forms it, in host single precision.
float fraction(float u, float one = 1.0f) {
  float tail = 0.0f;
  for (int k = 24, odd = 49; k > 0; --k, odd -= 2) {
    float num = float(k * k);
    num = num * u;
    num = num * u;
    float den = float(odd);
    den = den + tail;
    tail = num / den;
  }
  return u / (tail + one);
}

class Atan2Test : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    real_constants();
  }
  // The values that make the routine the usual atan2.
  void real_constants() {
    pokef(kAtanYNegative, -kPi / 2);
    pokef(kAtanYPositive, kPi / 2);
    pokef(kAtanXNegative, kPi);
    pokef(kAtanUpper, 1.0f);
    pokef(kAtanLower, -1.0f);
    pokef(kAtanLowerNum, 1.0f);
    pokef(kAtanOne, 1.0f);
    pokef(kAtanFromA, -kPi / 2);
    pokef(kAtanFromB, kPi / 2);
    pokef(kAtanAddLow, kPi);
    pokef(kAtanAddHigh, -kPi);
  }
  // Distinct markers, so that a result tells which constant it came from.
  void marker_constants() {
    pokef(kAtanYNegative, 100.0f);
    pokef(kAtanYPositive, 200.0f);
    pokef(kAtanXNegative, 300.0f);
    pokef(kAtanFromA, 1000.0f);
    pokef(kAtanFromB, 2000.0f);
    pokef(kAtanAddLow, 3000.0f);
    pokef(kAtanAddHigh, 4000.0f);
  }
  float atan2(float y, float x) {
    g::f(12, g::fs::of_bits(f32_bits(y)));
    g::f(14, g::fs::of_bits(f32_bits(x)));
    EXPECT_TRUE(run(kArctan));
    return g::f(0).host();
  }
};

}  // namespace

TEST_F(Atan2Test, AxisCasesTakeTheirConstantsAndLeaveF2AsItWasOnlyForXZero) {
  marker_constants();
  struct Case {
    float y, x, result;
    bool f2_written;
  } cases[] = {
      {0.0f, 0.0f, 0.0f, false},     {-0.0f, -0.0f, 0.0f, false}, {2.0f, 0.0f, 200.0f, false},
      {-2.0f, -0.0f, 100.0f, false}, {kNaN, 0.0f, 100.0f, false}, {0.0f, 5.0f, 0.0f, true},
      {-0.0f, 5.0f, 0.0f, true},     {0.0f, -5.0f, 300.0f, true}, {0.0f, kNaN, 300.0f, true},
  };
  for (const auto& c : cases) {
    g::f(2, g::fs::of_bits(0x12345678u));
    const float r = atan2(c.y, c.x);
    EXPECT_EQ(f32_bits(r), f32_bits(c.result)) << c.y << " " << c.x;
    EXPECT_EQ(g::f(2).bits, c.f2_written ? 0u : 0x12345678u) << c.y << " " << c.x;
    EXPECT_EQ(f32_bits(g::f(14).host()), f32_bits(c.x));
  }
  // A NaN fails the ordered compare and raises the invalid operation.
  ASSERT_TRUE(std::isnan(kNaN));
  g::ctc1(0);
  atan2(kNaN, 0.0f);
  EXPECT_NE(g::cfc1() & 0x40u, 0u);  // invalid-operation flag
}

TEST_F(Atan2Test, EachRangeAndQuadrantTakesItsConstant) {
  marker_constants();
  struct Case {
    float y, x;
    s32 code;
    float base, sign;  // result = base + sign * A
  } cases[] = {
      {3.0f, 1.0f, 1, 2000.0f, -1.0f},                                     // t > U, x > 0
      {-3.0f, -1.0f, 1, 1000.0f, -1.0f},                                   // t > U, x < 0
      {-3.0f, 1.0f, -1, 1000.0f, -1.0f},                                   // t < W, x > 0
      {3.0f, -1.0f, -1, 2000.0f, -1.0f},                                   // t < W, x < 0
      {0.5f, 1.0f, 0, 0.0f, 1.0f},                                         // middle, x > 0
      {-0.5f, 1.0f, 0, 0.0f, 1.0f},      {0.5f, -1.0f, 0, 3000.0f, 1.0f},  // middle, x < 0, A < 0
      {-0.5f, -1.0f, 0, 4000.0f, 1.0f},                                    // middle, x < 0, A > 0
      {1.0f, 1.0f, 0, 0.0f, 1.0f},                                         // t = U exactly: middle
      {-1.0f, 1.0f, 0, 0.0f, 1.0f},                                        // t = W exactly: middle
  };
  for (const auto& c : cases) {
    const float r = atan2(c.y, c.x);
    const float t = c.y / c.x;
    const float u = c.code == 1 ? 1.0f / t : c.code == -1 ? 1.0f / t : t;
    const float a = fraction(u);
    const float want = c.base == 0.0f ? a : c.sign > 0 ? a + c.base : c.base - a;
    EXPECT_EQ(f32_bits(r), f32_bits(want)) << c.y << " " << c.x;
    EXPECT_EQ(g::rs(g::A1), c.code) << c.y << " " << c.x;
    EXPECT_EQ(f32_bits(g::f(12).host()), f32_bits(u));
    EXPECT_EQ(f32_bits(g::f(4).host()), f32_bits(a));
    EXPECT_EQ(f32_bits(g::f(2).host()), f32_bits((1.0f * u) * u));
    EXPECT_EQ(f32_bits(g::f(14).host()), f32_bits(c.x));
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(g::r(g::V1), 0u);
    EXPECT_EQ(g::r(g::A0), 1u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(Atan2Test, WithTheProgramsConstantsItIsTheArctangentOfYOverX) {
  for (int i = -179; i <= 180; i += 7) {
    const double angle = i * M_PI / 180.0;
    for (float radius : {0.001f, 1.0f, 3000.0f}) {
      const float y = float(radius * std::sin(angle)), x = float(radius * std::cos(angle));
      EXPECT_NEAR(atan2(y, x), std::atan2(y, x), 2e-6) << i << " " << radius;
    }
  }
}

TEST_F(Atan2Test, AQuotientThatUnderflowsToZeroTakesTheLowAddendWhateverTheSignOfY) {
  marker_constants();
  for (float y : {1e-30f, -1e-30f}) {
    const float r = atan2(y, -1e30f);
    EXPECT_EQ(r, 3000.0f) << y;
    EXPECT_EQ(g::rs(g::A1), 0);
  }
}

// The range bounds, the lower range's numerator and the fraction's last
// term as the program's data leaves them open: values other than 1 and -1
// and different from each other, so that reading one for another, or a
// literal 1 in place of one, changes the result. t on each side of each
// bound and on it.
TEST_F(Atan2Test, RangeBoundsNumeratorAndLastTermAsTheDataGivesThem) {
  struct Case {
    float y, x;
    s32 code;
  } cases[] = {
      {3.0f, 1.0f, 1},  {1.5f, 1.0f, 1},   {1.25f, 1.0f, 0},  {1.0f, 1.0f, 0},   {0.5f, -1.0f, 0},
      {-0.5f, 1.0f, 0}, {-0.75f, 1.0f, 0}, {-1.0f, 1.0f, -1}, {3.0f, -1.0f, -1}, {-3.0f, -1.0f, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    marker_constants();
    pokef(kAtanUpper, 1.25f);
    pokef(kAtanLower, -0.75f);
    pokef(kAtanLowerNum, 1.5f);
    pokef(kAtanOne, 1.125f);
    const float r = atan2(c.y, c.x);
    const float t = c.y / c.x;
    const float u = c.code == 1 ? 1.25f / t : c.code == -1 ? 1.5f / t : t;
    const float a = fraction(u, 1.125f);
    float want = a;
    if (c.code != 0)
      want = ((c.code > 0) != (c.x > 0) ? 1000.0f : 2000.0f) - a;
    else if (c.x < 0)
      want = a + (a > 0 ? 4000.0f : 3000.0f);
    EXPECT_EQ(g::rs(g::A1), c.code) << c.y << " " << c.x;
    EXPECT_EQ(f32_bits(g::f(12).host()), f32_bits(u)) << c.y << " " << c.x;
    EXPECT_EQ(f32_bits(r), f32_bits(want)) << c.y << " " << c.x;
    TearDown();
  }
}

// Each case takes the words of its steps: the axis tests (6, then 4 + 4 + 3
// for x = 0 or 6 + 4 + 2 for y = 0), the range step (7 for code 1, 13 for
// code -1, 11 for code 0), the continued fraction (3, then 24 passes of 14
// words with a multiply each), A (4), the quadrant (code 1: 6 + 3; code -1:
// 2 + 6 + 3; code 0: 2 + 6, + 6, + 2), and the return (2).
TEST_F(Atan2Test, EachCaseTakesTheWordsOfItsSteps) {
  constexpr int kFraction = 3 + 24 * 14 + 4;
  struct Case {
    float y, x;
    int words, multiplies;
  } cases[] = {
      {0.0f, 0.0f, 6 + 4 + 2, 0},
      {-2.0f, 0.0f, 6 + 4 + 4 + 2, 0},
      {2.0f, 0.0f, 6 + 4 + 4 + 3 + 2, 0},
      {0.0f, 5.0f, 6 + 6 + 4 + 2, 0},
      {0.0f, -5.0f, 6 + 6 + 6 + 2, 0},
      {3.0f, 1.0f, 12 + 7 + kFraction + 6 + 3 + 2, 24},
      {-3.0f, -1.0f, 12 + 7 + kFraction + 6 + 3 + 2, 24},
      {-3.0f, 1.0f, 12 + 13 + kFraction + 2 + 6 + 3 + 2, 24},
      {3.0f, -1.0f, 12 + 13 + kFraction + 2 + 6 + 3 + 2, 24},
      {0.5f, 1.0f, 12 + 11 + kFraction + 2 + 6 + 2, 24},
      {0.5f, -1.0f, 12 + 11 + kFraction + 2 + 6 + 6 + 2, 24},
      {-0.5f, -1.0f, 12 + 11 + kFraction + 2 + 6 + 6 + 2 + 2, 24},
  };
  for (const auto& c : cases) {
    g::f(12, g::fs::of_bits(f32_bits(c.y)));
    g::f(14, g::fs::of_bits(f32_bits(c.x)));
    EXPECT_EQ(spent(kArctan), cost(c.words) + 3 * c.multiplies) << c.y << " " << c.x;
  }
}
