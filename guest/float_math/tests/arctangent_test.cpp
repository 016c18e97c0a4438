// The arctangent, arcsine and arccosine: bit for bit the host model of the
// range step and the 24-pass continued fraction ((k k u) u over (2k + 1) +
// f4), the strict range bounds, the arcsine's special argument, its inline
// root and its zero and negative radicands, and the arccosine's call.
#include <gtest/gtest.h>

#include "guest/float_math/tests/float_fixture.h"

using namespace float_math;
using namespace float_ref;

namespace {

class ArctangentTest : public FloatMathTest {
 protected:
  struct result {
    float f0, u;
    s32 code;
  };
  result ref_arc(float x, const arc_range& a) {
    const float upper = peekf(a.upper), lower = peekf(a.lower);
    float u = x;
    s32 code = 0;
    if (upper < x) {
      u = upper / x;
      code = 1;
    } else if (x < lower) {
      u = peekf(a.numerator) / x;
      code = -1;
    }
    const float f4 = atan_cf(u);
    if (code > 0) return {peekf(a.minus_up) - u / (f4 + peekf(a.one_up)), u, code};
    if (code < 0) return {peekf(a.minus_down) - u / (f4 + peekf(a.one_down)), u, code};
    return {u / (f4 + peekf(a.one_mid)), u, code};
  }
  // The arcsine's f6 at entry is `f6`.
  result ref_asin(float x, float f6) {
    const float c = peekf(kAsinOne);
    const float d = c - x * x;
    float root = f6;
    if (0.0f < d) {
      int passes = 0;
      root = newton(d, c < d ? d : c, peekf(kAsinRootDivisor), &passes);
    } else if (!(d == 0.0f)) {
      root = 0.0f;
    }
    return ref_arc(x / root, kAsinConst);
  }
};

}  // namespace

TEST_F(ArctangentTest, ArctangentMatchesItsStepsBitForBit) {
  const float args[] = {0.0f, 0.1f, 0.5f, -0.5f, 0.999f, 1.0f, -1.0f, 1.001f, 2.0f, -3.0f, 100.0f, -1e6f};
  for (const float x : args) {
    const result r = ref_arc(x, kAtanConst);
    EXPECT_EQ(call_f(kAtan, x), bits(r.f0)) << x;
    EXPECT_EQ(g::f(12).bits, bits(r.u)) << x;
    EXPECT_EQ(s32(g::r(g::A1)), r.code) << x;
    EXPECT_EQ(g::r(g::V1), 0u);
    EXPECT_EQ(g::r(g::A0), 1u);
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_NEAR(g::f(0).host(), std::atan(double(x)), 3e-7) << x;
  }
}

// Each of the range step's and the finish's constants its own value (the
// bounds not mirror images, the numerators and Ones not 1, the constants not
// each other's negation), so that a path reading another path's constant
// changes the result; for the arctangent and the arcsine's own block.
TEST_F(ArctangentTest, EachConstantOfTheRangeAndTheFinishIsItsOwn) {
  const auto distinct = [this](const arc_range& a, float k) {
    pokef(a.upper, 1.25f * k);
    pokef(a.lower, -0.75f * k);
    pokef(a.numerator, 1.5f * k);
    pokef(a.one_up, 1.0625f * k);
    pokef(a.one_mid, 0.9375f * k);
    pokef(a.one_down, 1.125f * k);
    pokef(a.minus_up, 1.5625f * k);
    pokef(a.minus_down, -1.6875f * k);
  };
  distinct(kAtanConst, 1.0f);
  distinct(kAsinConst, 1.375f);  // the arcsine's block differs from the arctangent's
  for (const float x : {0.5f, -0.5f, 1.2f, 1.3f, -0.8f, -0.7f, 3.0f, -4.0f}) {
    const result r = ref_arc(x, kAtanConst);
    EXPECT_EQ(call_f(kAtan, x), bits(r.f0)) << x;
    EXPECT_EQ(s32(g::r(g::A1)), r.code) << x;
  }
  for (const float x : {0.25f, -0.25f, 0.6f, 0.9f, -0.9f}) {
    g::f(6, g::fs::of_bits(bits(0.0f)));
    const result r = ref_asin(x, 0.0f);
    EXPECT_EQ(call_f(kAsin, x), bits(r.f0)) << x;
    EXPECT_EQ(s32(g::r(g::A1)), r.code) << x;
  }
}

// The bounds are strict: U and W themselves take code 0, the values one
// unit in the last place beyond them take 1 and -1.
TEST_F(ArctangentTest, TheRangeCodesAndTheirCosts) {
  const float upper = peekf(kAtanConst.upper), lower = peekf(kAtanConst.lower);
  struct Case {
    float x;
    s32 code, cost;
  } cases[] = {{0.5f, 0, 434}, {1.0f, 0, 434},   {-1.0f, 0, 434},          {upper, 0, 434},          {lower, 0, 434},
               {2.0f, 1, 430}, {-3.0f, -1, 437}, {ulps(upper, 1), 1, 430}, {ulps(lower, 1), -1, 437}};
  for (const auto& c : cases) {
    EXPECT_EQ(spent(kAtan, c.x), c.cost) << c.x;
    EXPECT_EQ(s32(g::r(g::A1)), c.code) << c.x;
  }
}

// The fraction multiplies k k by u twice and adds the odd number before f4:
// on this u the order k k (u u) would leave another f4.
TEST_F(ArctangentTest, TheFractionKeepsItsOrderOfOperations) {
  const float u = fl(0x3DFC0435u);
  float reordered = 0.0f;
  for (int k = 24; k >= 1; --k) reordered = (float(k * k) * (u * u)) / (reordered + float(2 * k + 1));
  ASSERT_NE(bits(atan_cf(u)), bits(reordered));
  EXPECT_EQ(call_f(kAtan, u), bits(ref_arc(u, kAtanConst).f0));
  EXPECT_EQ(g::f(4).bits, bits(atan_cf(u)));
}

TEST_F(ArctangentTest, ANaNTakesCodeZeroAndRaisesInvalid) {
  g::ctc1(0);
  EXPECT_TRUE(std::isnan(fl(call_f(kAtan, kNaN))));
  EXPECT_EQ(g::r(g::A1), 0u);
  EXPECT_NE(g::cfc1() & 0x40u, 0u);
}

TEST_F(ArctangentTest, ArcsineMatchesItsStepsBitForBit) {
  const float args[] = {0.0f, 0.001f, 0.5f, -0.5f, 0.7071f, 0.9f, -0.99f, 0.99999f};
  for (const float x : args) {
    g::f(6, g::fs::of_bits(bits(7.0f)));
    const result r = ref_asin(x, 7.0f);
    EXPECT_EQ(call_f(kAsin, x), bits(r.f0)) << x;
    EXPECT_EQ(g::f(12).bits, bits(r.u)) << x;
    EXPECT_EQ(s32(g::r(g::A1)), r.code) << x;
    EXPECT_NEAR(g::f(0).host(), std::asin(double(x)), 2e-6) << x;
    // f6 leaves with the root of d = c - x x, Newton's steps from c (a unit
    // or so above 1) with the arcsine's own divisor (d never exceeds c): for
    // 0.5 the estimates 0.875.., 0.86607.. fall towards 0.8660254.
    int passes = 0;
    const float c = peekf(kAsinOne);
    const float d = c - x * x;
    EXPECT_EQ(g::f(6).bits, bits(newton(d, c, peekf(kAsinRootDivisor), &passes))) << x;
    if (x == 0.5f) {
      EXPECT_NEAR(g::f(6).host(), 0.8660254, 1e-6);
    }
  }
}

// The special argument is answered with the constant and nothing else is
// written; x x = c with another x divides by the entry f6; a negative
// radicand divides by zero and the infinite quotient takes code 1 or -1.
TEST_F(ArctangentTest, ArcsineSpecialZeroAndNegativeRadicands) {
  testing::internal::CaptureStderr();
  for (const int reg : {2, 4, 6}) g::f(reg, g::fs::of_bits(0xC0DE0000u + u32(reg)));
  g::r(g::A1, 0xAAAA);
  g::r(g::V1, 0xBBBB);
  EXPECT_EQ(call_f(kAsin, 1.0f), bits(kHalfPi));
  for (const int reg : {2, 4, 6}) EXPECT_EQ(g::f(reg).bits, 0xC0DE0000u + u32(reg));
  EXPECT_EQ(g::f(12).bits, bits(1.0f));
  EXPECT_EQ(g::r(g::A1), 0xAAAAu);
  EXPECT_EQ(g::r(g::V1), 0xBBBBu);

  struct Case {
    float x, f6;
    s32 code;
  } cases[] = {{-1.0f, 4.0f, 0}, {1.5f, 4.0f, 1}, {-1.5f, 4.0f, -1}};
  for (const auto& c : cases) {
    g::f(6, g::fs::of_bits(bits(c.f6)));
    const result r = ref_asin(c.x, c.f6);
    EXPECT_EQ(call_f(kAsin, c.x), bits(r.f0)) << c.x;
    EXPECT_EQ(s32(g::r(g::A1)), c.code) << c.x;
    // A zero radicand leaves the entry f6; a negative one leaves 0.
    EXPECT_EQ(g::f(6).bits, c.code == 0 ? bits(4.0f) : 0u) << c.x;
  }
  // -1 divided by the entry's 4 is -0.25; the others reach the constants.
  g::f(6, g::fs::of_bits(bits(4.0f)));
  EXPECT_EQ(call_f(kAsin, -1.0f), bits(ref_arc(-0.25f, kAsinConst).f0));
  EXPECT_EQ(call_f(kAsin, 1.5f), peek32(kAsinConst.minus_up));
  EXPECT_EQ(call_f(kAsin, -1.5f), peek32(kAsinConst.minus_down));
  testing::internal::GetCapturedStderr();
}

TEST_F(ArctangentTest, ArcsineCosts) {
  g::f(6, g::fs::of_bits(bits(4.0f)));
  // 0.5: d = 0.75 < c, the root from c; code 0.
  int passes = 0;
  newton(peekf(kAsinOne) - 0.25f, peekf(kAsinOne), peekf(kAsinRootDivisor), &passes);
  // The root's loop: passes of 7, the last one's slot annulled.
  EXPECT_EQ(spent(kAsin, 0.5f), 5 + 8 + 4 + 2 + 7 * passes - 1 + 2 + 1 + 11 + 3 + 17 * 24 + 7 + 4);
  // The special argument: 0x80028D70-0x80028D7C (the branch-likely not
  // taken, its slot annulled), 0x80028D84-0x80028D8C, the return.
  EXPECT_EQ(spent(kAsin, 1.0f), 4 + 3 + 4);
  EXPECT_EQ(spent(kAsin, 1.5f), 5 + 8 + 4 + 1 + 7 + 3 + 17 * 24 + 8 + 4);
}

// The arccosine keeps ra in its frame (the caller's sp - 8) on both paths,
// calls the arcsine for every other argument and subtracts its result.
TEST_F(ArctangentTest, ArccosineIsAConstantMinusTheArcsine) {
  for (const float x : {0.5f, -0.3f, 0.0f}) {
    const float want = peekf(kAcosMinus) - ref_asin(x, 0.0f).f0;
    EXPECT_EQ(call_f(kAcos, x), bits(want)) << x;
    EXPECT_EQ(g::f(2).bits, peek32(kAcosMinus));
    EXPECT_EQ(peek32(kStackTop - 8), kHostSite + 8);
    EXPECT_EQ(g::r(g::RA), kHostSite + 8);
    EXPECT_NEAR(g::f(0).host(), std::acos(double(x)), 2e-6) << x;
  }
  poke32(kStackTop - 8, 0);
  g::f(2, g::fs::of_bits(0x12121212u));
  g::f(6, g::fs::of_bits(0x34343434u));
  const s32 before = kq_budget;
  EXPECT_EQ(call_f(kAcos, 1.0f), 0u);
  EXPECT_EQ(before - kq_budget, 6 + 1 + 2 + 4);
  EXPECT_EQ(g::f(2).bits, 0x12121212u);
  EXPECT_EQ(g::f(6).bits, 0x34343434u);
  EXPECT_EQ(peek32(kStackTop - 8), kHostSite + 8);

  // The call itself, with the arcsine stubbed.
  stub(kAsin, [](u32) { g::f(0, g::fs::of_bits(f32_bits(0.25f))); });
  EXPECT_EQ(call_f(kAcos, 0.75f), bits(peekf(kAcosMinus) - 0.25f));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].addr, kAsin);
  EXPECT_EQ(calls()[0].sp, kStackTop - 24);
}

// The arcsine's and the arccosine's own constants each their own value (the
// two special arguments differ, c is not the special argument, the answers
// not pi / 2 or 0), so that reading one routine's constant for another's
// changes the result.
TEST_F(ArctangentTest, TheArcsineAndArccosineConstantsAreEachTheirOwn) {
  pokef(kAsinSpecial, 0.875f);
  pokef(kAsinAnswer, 1.25f);
  pokef(kAsinOne, 1.0625f);
  pokef(kAsinRootDivisor, 2.125f);  // not the square root's 2
  pokef(kAcosSpecial, 0.625f);
  pokef(kAcosMinus, 1.5f);
  pokef(kAcosAnswer, 0.375f);
  // The arcsine's special argument answers at once with its own answer.
  EXPECT_EQ(call_f(kAsin, 0.875f), bits(1.25f));
  // 1 is not special here: d = 1.0625 - 1 = 0.0625 below c, Newton's steps
  // (d / x + x) / 2.125 from c fall towards sqrt(d / 1.125) = 0.2357 (the
  // last estimate 0.2355), and 1 / 0.2355 = 4.25 is above U.
  g::f(6, g::fs::of_bits(bits(3.0f)));
  const result r = ref_asin(1.0f, 3.0f);
  EXPECT_EQ(call_f(kAsin, 1.0f), bits(r.f0));
  EXPECT_NEAR(g::f(6).host(), 0.2355, 1e-4);
  EXPECT_EQ(s32(g::r(g::A1)), 1);
  // The arccosine's special argument answers with its own answer; the
  // arcsine's is not special for it: 1.5 - the arcsine's 1.25.
  EXPECT_EQ(call_f(kAcos, 0.625f), bits(0.375f));
  EXPECT_EQ(call_f(kAcos, 0.875f), bits(0.25f));
}
