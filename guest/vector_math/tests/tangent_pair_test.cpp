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

// The two blocks at the addresses the program's data has them, written out
// here rather than taken from the routines' own table: D, the addend for x
// not negative, the addend for x negative, H, L, One and K. The first
// block's two addends lie in the reverse order of the second's.
constexpr tangent_consts kReducedBlockAt{
    0x802BFA10u, 0x802BFA18u, 0x802BFA14u, 0x802BFA1Cu, 0x802BFA20u, 0x802BFA24u, 0};
constexpr tangent_consts kTanBlockAt{0x802BFA28u, 0x802BFA2Cu, 0x802BFA30u, 0x802BFA34u,
                                     0x802BFA38u, 0x802BFA3Cu, 0x802BFA40u};

// Each twin with a block of its own: every constant different from the
// other twin's and from the usual values (no divisor pi/2, no addend 0.5,
// no L of 0, no One or K of 1), so that a twin that reads the other's
// block, a literal in place of a constant, or the wrong addend shows. The
// expected values follow the steps: q = x / D; n = trunc(q + the addend of
// x's sign); r = (x - n H) + n L; nine passes c = r^2 / (k - c); t = r / (One
// - c); the full tangent takes K / t for an odd n (0 when t is 0).
TEST_F(TangentPairTest, EachTwinReadsItsOwnBlock) {
  struct block {
    float d, add_nonneg, add_neg, high, low, one, odd;
  };
  const block reduced_block = {1.25f, 0.375f, -0.625f, 1.5f, 0.0625f, 1.375f, 0.0f};
  const block tan_block = {1.75f, 0.4375f, -0.3125f, 1.625f, -0.046875f, 1.1875f, -1.5f};
  const auto put = [this](const tangent_consts& k, const block& b) {
    pokef(k.divisor, b.d);
    pokef(k.add_nonneg, b.add_nonneg);
    pokef(k.add_neg, b.add_neg);
    pokef(k.high, b.high);
    pokef(k.low, b.low);
    pokef(k.one, b.one);
  };
  for (const bool full : {false, true}) {
    for (float x : {0.3f, -0.3f, 1.0f, -1.0f, 2.5f, -2.5f, 4.0f, -4.0f, 7.0f, -0.0f}) {
      SetUp();
      put(kReducedBlockAt, reduced_block);
      put(kTanBlockAt, tan_block);
      pokef(kTanBlockAt.odd, tan_block.odd);
      const block& b = full ? tan_block : reduced_block;
      arg(x);
      g::r(g::A1, kQuotient);
      ASSERT_TRUE(run(full ? kTan : kTanReduced));
      const float q = x / b.d;
      const s32 n = s32(0.0f <= x ? q + b.add_nonneg : q + b.add_neg);
      const float nf = float(n);
      float r = x - nf * b.high;
      r = r + nf * b.low;
      const float sq = r * r;
      float c = 0.0f;
      for (int k = 19; k >= 3; k -= 2) c = sq / (float(k) - c);
      const float t = r / (b.one - c);
      const float want = full && (n & 1) ? (t == 0.0f ? 0.0f : b.odd / t) : t;
      SCOPED_TRACE(testing::Message() << (full ? "tangent " : "reduced ") << x);
      EXPECT_EQ(s32(peek32(full ? kStackTop - 8 : kQuotient)), n);
      EXPECT_EQ(g::f(4).bits, f32_bits(sq));
      EXPECT_EQ(g::f(0).bits, f32_bits(want));
      TearDown();
    }
  }
}

// Each path takes the words of its steps, at the twins' addresses plus
// 0x8A0. The reduced tangent: the quotient and the sign test (10 words for
// x not negative, 8 for the likely branch of a negative x), n through a1
// (4), r (6), the fraction's set-up (3) and nine passes of 8, the result
// with the return (4). The tangent: the frame, quotient and test (9), the
// sum for x not negative (6) or negative (4), n read back (2), r (6), the
// fraction (3 + 9 x 8), the parity (6), then for an even n the branch (2),
// for an odd one the test of t (6) and K / t (2) unless t is 0, the exit (3).
TEST_F(TangentPairTest, APathTakesTheWordsOfItsSteps) {
  constexpr int kFraction = 3 + 9 * 8;
  struct Case {
    u32 routine;
    float x;
    int words;
  } cases[] = {
      {kTanReduced, 0.3f, 10 + 4 + 6 + kFraction + 4},         {kTanReduced, -0.3f, 8 + 4 + 6 + kFraction + 4},
      {kTan, 0.3f, 9 + 6 + 2 + 6 + kFraction + 6 + 2 + 3},     {kTan, -0.3f, 9 + 4 + 2 + 6 + kFraction + 6 + 2 + 3},
      {kTan, 1.0f, 9 + 6 + 2 + 6 + kFraction + 6 + 6 + 2 + 3},  // n = 1
      {kTan, kHalfPi, 9 + 6 + 2 + 6 + kFraction + 6 + 6 + 3},   // n = 1, t = 0
  };
  for (const auto& c : cases) {
    arg(c.x);
    g::r(g::A1, kQuotient);
    EXPECT_EQ(spent(c.routine), cost(c.words)) << std::hex << c.routine << " " << c.x;
  }
}
