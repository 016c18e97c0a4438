// The square root (start estimate, the loop that stops at the first estimate
// that does not decrease, nothing touched for arguments not above 0), the
// absolute value (signed zeros and NaNs), and the in-place normalisation
// (the length by the same loop, the zero and NaN sums).
#include <gtest/gtest.h>

#include <array>

#include "guest/float_math/tests/float_fixture.h"

using namespace float_math;
using namespace float_ref;

namespace {

class SquareRootTest : public FloatMathTest {
 protected:
  static constexpr u32 kVec = 0x80600010u;
  void vec(float x, float y, float z) {
    pokef(kVec, x);
    pokef(kVec + 4, y);
    pokef(kVec + 8, z);
  }
  std::vector<u32> vec_bits() { return {peek32(kVec), peek32(kVec + 4), peek32(kVec + 8)}; }
};

}  // namespace

TEST_F(SquareRootTest, RootsFollowNewtonsStepsFromTheLargerOfAAndTheBound) {
  pokef(kSqrtStart, 1.5f);
  struct Case {
    float a;
  } cases[] = {{0.25f}, {1.5f}, {2.0f}, {4.0f}, {100.0f}, {12345.0f}, {1e10f}, {3e-5f}};
  for (const auto& c : cases) {
    int passes = 0;
    const float want = newton(c.a, c.a > 1.5f ? c.a : 1.5f, peekf(kSqrtDivisor), &passes);
    const s32 before = kq_budget;
    EXPECT_EQ(call_f(kSqrt, c.a), bits(want)) << c.a;
    // Step 1 (0x800288E0-0x800288F4, 6), step 2 (0x800288F8-0x80028908:
    // the branch-likely's slot f0 = a runs only when a is above the bound,
    // 5 or 4), step 3 (2), the loop 0x80028914-0x8002892C of seven words a
    // pass, the last pass's slot annulled (6), f0 := f2 and the return.
    EXPECT_EQ(before - kq_budget, 6 + (c.a > 1.5f ? 5 : 4) + 2 + 7 * passes - 1 + 1 + 4) << c.a;
    EXPECT_EQ(g::f(2).bits, bits(want)) << c.a;
    EXPECT_EQ(g::f(4).bits, peek32(kSqrtDivisor)) << c.a;
    EXPECT_NEAR(g::f(0).host(), std::sqrt(double(c.a)), 2e-7 * std::sqrt(double(c.a))) << c.a;
  }
}

// The loop keeps the smallest estimate: with a divisor of 3 the estimates
// from 8 fall to 3 and 17/9 and then rise again; the rise is dropped.
TEST_F(SquareRootTest, TheSmallestEstimateReachedIsTheResult) {
  pokef(kSqrtDivisor, 3.0f);
  int passes = 0;
  const float want = newton(8.0f, 8.0f, 3.0f, &passes);
  EXPECT_EQ(call_f(kSqrt, 8.0f), bits(want));
  EXPECT_EQ(passes, 3);
  EXPECT_NEAR(g::f(0).host(), 17.0 / 9.0, 1e-6);
}

TEST_F(SquareRootTest, NothingAboveZeroGivesPlusZeroAndKeepsF2AndF4) {
  const u32 args[] = {0u, 0x80000000u, bits(-4.0f), kNaN, 0xFF800000u};
  for (const u32 a : args) {
    g::f(2, g::fs::of_bits(0x12345678u));
    g::f(4, g::fs::of_bits(0x9ABCDEF0u));
    const s32 before = kq_budget;
    EXPECT_EQ(call_f(kSqrt, a), 0u) << std::hex << a;
    EXPECT_EQ(before - kq_budget, 10) << std::hex << a;
    EXPECT_EQ(g::f(2).bits, 0x12345678u);
    EXPECT_EQ(g::f(4).bits, 0x9ABCDEF0u);
  }
}

// Infinity: infinity / infinity is invalid, the compare with its NaN fails
// and the start estimate (infinity) comes back.
TEST_F(SquareRootTest, TheRootOfInfinityIsInfinity) {
  g::ctc1(0);
  EXPECT_EQ(call_f(kSqrt, 0x7F800000u), 0x7F800000u);
  EXPECT_NE(g::cfc1() & 0x40u, 0u);
}

TEST_F(SquareRootTest, AbsoluteValueFlipsTheSignOnlyWhenZeroIsNotAtMostX) {
  struct Case {
    u32 x, want;
    bool invalid;
  } cases[] = {
      {bits(2.5f), bits(2.5f), false},   {bits(-2.5f), bits(2.5f), false},
      {0x80000000u, 0x80000000u, false}, {0u, 0u, false},
      {0xFF800000u, 0x7F800000u, false}, {kNaN, kNaN ^ 0x80000000u, true},
  };
  for (const auto& c : cases) {
    g::ctc1(0);
    g::f(2, g::fs::of_bits(0x11111111u));
    EXPECT_EQ(call_f(kAbs, c.x), c.want) << std::hex << c.x;
    EXPECT_EQ((g::cfc1() & 0x40u) != 0, c.invalid) << std::hex << c.x;
    EXPECT_EQ(g::f(2).bits, 0x11111111u);
  }
}

TEST_F(SquareRootTest, NormalisationDividesEachComponentByTheLength) {
  struct Case {
    float x, y, z;
  } cases[] = {{3.0f, 4.0f, 0.0f}, {-1.0f, 2.0f, -2.0f}, {0.001f, 0.0f, 0.0f}, {1e3f, -7.5f, 0.25f}};
  for (const auto& c : cases) {
    fill(kVec - 4, 4, 0xEE);
    fill(kVec + 12, 4, 0xEE);
    vec(c.x, c.y, c.z);
    const float s = (c.x * c.x + c.y * c.y) + c.z * c.z;
    int passes = 0;
    const float start = peekf(kNormStart), d = peekf(kNormDivisor);
    const float len = newton(s, s > start ? s : start, d, &passes);
    g::r(g::A0, kVec);
    const s32 before = kq_budget;
    ASSERT_TRUE(run(kNormalise));
    // Steps 1-2 (14), the start (0x80028F54-0x80028F64, its slot only when
    // s is above the bound: 5 or 4), 0x80028F68-0x80028F6C (2), the loop's
    // passes (the last one 6), the branch at 0x80028F8C (2), step 5 less the
    // return (8).
    EXPECT_EQ(before - kq_budget, 14 + (s > start ? 5 : 4) + 2 + 7 * passes - 1 + 2 + 8 + 4) << c.x;
    EXPECT_EQ(vec_bits(), (std::vector<u32>{bits(c.x / len), bits(c.y / len), bits(c.z / len)})) << c.x;
    EXPECT_EQ(g::f(4).bits, bits(len));
    EXPECT_EQ(g::f(2).bits, bits(s));
    EXPECT_EQ(g::f(6).bits, bits(d));
    EXPECT_EQ(peek32(kVec - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kVec + 12), 0xEEEEEEEEu);
  }
}

// The normalisation's own start and divisor (the root's a decoy with other
// values): Newton's steps from the larger of the sum and its own start.
TEST_F(SquareRootTest, NormalisationTakesItsOwnStartAndDivisor) {
  pokef(kNormStart, 1.25f);
  pokef(kNormDivisor, 2.125f);
  pokef(kSqrtStart, 0.75f);
  pokef(kSqrtDivisor, 1.875f);
  for (const auto& v : {std::array<float, 3>{3.0f, 4.0f, 12.0f}, std::array<float, 3>{0.25f, -0.5f, 0.125f}}) {
    vec(v[0], v[1], v[2]);
    const float s = (v[0] * v[0] + v[1] * v[1]) + v[2] * v[2];
    int passes = 0;
    const float len = newton(s, s > 1.25f ? s : 1.25f, 2.125f, &passes);
    g::r(g::A0, kVec);
    ASSERT_TRUE(run(kNormalise));
    EXPECT_EQ(vec_bits(), (std::vector<u32>{bits(v[0] / len), bits(v[1] / len), bits(v[2] / len)})) << v[0];
    EXPECT_EQ(g::f(4).bits, bits(len));
  }
}

// A zero sum divides by the f4 of the caller (here -2: the signs of the
// zeros flip); a NaN sum divides by 0.
TEST_F(SquareRootTest, ZeroAndNaNSumsDivideByTheEntryF4AndByZero) {
  testing::internal::CaptureStderr();
  vec(-0.0f, 0.0f, -0.0f);
  g::f(4, g::fs::of_bits(bits(-2.0f)));
  g::r(g::A0, kVec);
  s32 before = kq_budget;
  ASSERT_TRUE(run(kNormalise));
  // Steps 1-2 (14), step 4 with the branch-likely not taken, its slot
  // annulled (3), step 5 less the return (8).
  EXPECT_EQ(before - kq_budget, 14 + 3 + 8 + 4);
  EXPECT_EQ(vec_bits(), (std::vector<u32>{0u, 0x80000000u, 0u}));
  EXPECT_EQ(g::f(4).bits, bits(-2.0f));

  vec(0.0f, 0.0f, 0.0f);
  g::f(4, g::fs::of_bits(0));
  ASSERT_TRUE(run(kNormalise));
  for (const u32 b : vec_bits()) EXPECT_TRUE(std::isnan(fl(b)));

  poke32(kVec, kNaN);
  pokef(kVec + 4, 1.0f);
  pokef(kVec + 8, -1.0f);
  g::f(4, g::fs::of_bits(bits(5.0f)));
  before = kq_budget;
  ASSERT_TRUE(run(kNormalise));
  EXPECT_EQ(before - kq_budget, 14 + 4 + 8 + 4);  // the slot f4 = 0 runs
  EXPECT_EQ(g::f(4).bits, 0u);
  EXPECT_TRUE(std::isnan(peekf(kVec)));
  EXPECT_EQ(peek32(kVec + 4), 0x7F800000u);
  EXPECT_EQ(peek32(kVec + 8), 0xFF800000u);
  testing::internal::GetCapturedStderr();
}
