// The second tangent pair: the reduction with its two rounding addends, the
// quotient written through a1 or kept below the caller's stack, nine passes
// of the continued fraction, and the odd-quotient correction.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/testing/routine_test.h"
#include "guest/vector_math/vector_math.h"

using namespace vector_math;

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr u32 kQuotient = 0x80500020u;

struct reduced {
  s32 n;
  float r, sq, c, t;
};
// The reduction and the continued fraction in host single precision, with
// the test's constants (divisor and H = pi/2, L = 0, One = 1).
reduced reference(float x) {
  const float q = x / kHalfPi;
  const float rounded = 0.0f <= x ? q + 0.5f : q + -0.5f;
  reduced v;
  v.n = s32(rounded);
  const float n = float(v.n);
  v.r = x - n * kHalfPi;
  v.r = v.r + n * 0.0f;
  v.sq = v.r * v.r;
  v.c = 0.0f;
  for (int k = 19; k >= 3; k -= 2) v.c = v.sq / (float(k) - v.c);
  v.t = v.r / (1.0f - v.c);
  return v;
}

class TangentPairTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (const tangent_consts& k : {kTanReducedConsts, kTanConsts}) {
      pokef(k.divisor, kHalfPi);
      pokef(k.add_nonneg, 0.5f);
      pokef(k.add_neg, -0.5f);
      pokef(k.high, kHalfPi);
      pokef(k.low, 0.0f);
      pokef(k.one, 1.0f);
    }
    pokef(kTanConsts.odd, -1.0f);
  }
  void arg(float x) { g::f(12, g::fs::of_bits(f32_bits(x))); }
};

}  // namespace

TEST_F(TangentPairTest, TheReducedTangentWritesTheQuotientThroughA1) {
  for (float x : {0.3f, -0.3f, 1.0f, -1.0f, 2.5f, -2.5f, 7.0f, -0.0f}) {
    arg(x);
    g::r(g::A1, kQuotient);
    ASSERT_TRUE(run(kTanReduced));
    const reduced v = reference(x);
    EXPECT_EQ(peek32(kQuotient), u32(v.n)) << x;
    EXPECT_EQ(g::f(0).bits, f32_bits(v.t)) << x;
    EXPECT_EQ(g::f(12).bits, f32_bits(v.r)) << x;
    EXPECT_EQ(g::f(4).bits, f32_bits(v.sq)) << x;
    EXPECT_EQ(g::f(2).bits, f32_bits(v.c)) << x;
    EXPECT_NEAR(v.t, std::tan(v.r), 1e-6);
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(g::r(g::V1), 1u);
  }
}

TEST_F(TangentPairTest, TheTangentCorrectsAnOddQuotient) {
  struct Case {
    float x;
    s32 n;
  } cases[] = {{0.3f, 0}, {-0.6f * kHalfPi, -1}, {0.6f * kHalfPi, 1}, {1.2f, 1}, {-2.0f, -1}, {4.0f, 3}, {3.0f, 2}};
  for (const auto& c : cases) {
    arg(c.x);
    ASSERT_TRUE(run(kTan));
    const reduced v = reference(c.x);
    ASSERT_EQ(v.n, c.n) << c.x;
    EXPECT_EQ(s32(peek32(kStackTop - 8)), c.n) << c.x;
    const float want = (c.n & 1) ? -1.0f / v.t : v.t;
    EXPECT_EQ(g::f(0).bits, f32_bits(want)) << c.x;
    EXPECT_NEAR(g::f(0).host(), std::tan(c.x), 2e-5 * (1 + std::fabs(std::tan(c.x))));
    EXPECT_EQ(g::f(12).bits, f32_bits(v.t));
    EXPECT_EQ(g::r(g::V0), u32(c.n & 1));
    EXPECT_EQ(g::r(g::V1), 1u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(TangentPairTest, AnOddQuotientWithAZeroReducedTangentReturnsPlusZero) {
  for (float x : {kHalfPi, -kHalfPi}) {
    arg(x);
    ASSERT_TRUE(run(kTan));
    EXPECT_EQ(s32(peek32(kStackTop - 8)), x > 0 ? 1 : -1);
    EXPECT_EQ(g::f(12).host(), 0.0f);
    EXPECT_EQ(g::f(0).bits, 0u);
  }
}
