// The tangent, sine and cosine: bit for bit the host model of their steps
// (reduction, nine-pass continued fraction, half-angle step), close to the
// true functions with radian constants, the quotient n in the stack word,
// the sign test on the value reduced, the zero cases, and the paths' costs.
#include <gtest/gtest.h>

#include "guest/float_math/tests/float_fixture.h"

using namespace float_math;
using namespace float_ref;

namespace {

class TangentSineTest : public FloatMathTest {
 protected:
  struct result {
    float f0, r;
    s32 n;
  };
  result ref_tan_reduced(float x) {
    const red_consts c = consts(kTanReducedConst);
    const reduced red = reduce(x, x / c.divisor, c);
    return {red.r / (c.one - tan_cf(red.r)), red.r, red.n};
  }
  // f0, and in r the reduced tangent t that the routine leaves in f12.
  result ref_tan(float x) {
    const red_consts c = consts(kTanConst);
    const reduced red = reduce(x, x / c.divisor, c);
    const float t = red.r / (c.one - tan_cf(red.r));
    float f0 = t;
    if (red.n & 1) f0 = t == 0.0f ? 0.0f : peekf(kTanOdd) / t;
    return {f0, t, red.n};
  }
  result half_angle(const reduced& red, const red_consts& c) {
    const float t = red.r / (c.one - tan_cf(red.r));
    float s = (t + t) / (t * t + c.one);
    if (red.n & 1) s = -s;
    return {s, red.r, red.n};
  }
  result ref_sin(float x) {
    const red_consts c = consts(kSinConst);
    const float v = x / peekf(kSinScale);
    return half_angle(reduce(v, v / c.divisor, c), c);
  }
  result ref_cos(float x) {
    const red_consts c = consts(kCosConst);
    const float ax = 0.0f <= x ? x : -x;
    const float v = (c.divisor - ax) / peekf(kCosScale);
    return half_angle(reduce(v, v / c.divisor, c), c);
  }
  u32 n_word() { return peek32(kStackTop - 8); }
};

const float kArgs[] = {0.0f,  0.001f,      0.5f, 1.0f,  -1.0f,   1.5f,      3.0f,
                       -3.0f, 3.14159265f, 6.0f, 10.0f, -100.0f, 12345.678f};

}  // namespace

TEST_F(TangentSineTest, SineAndCosineMatchTheirStepsBitForBit) {
  for (const float x : kArgs) {
    g::r(g::S0, 0x5150);
    const result s = ref_sin(x);
    EXPECT_EQ(call_f(kFloatSine, x), bits(s.f0)) << x;
    EXPECT_EQ(g::f(12).bits, bits(s.r)) << x;
    EXPECT_EQ(n_word(), u32(s.n)) << x;
    EXPECT_EQ(g::r(g::V0), u32(s.n & 1)) << x;
    EXPECT_EQ(g::r(g::V1), 1u) << x;
    EXPECT_EQ(g::f(4).bits, peek32(kSinConst.one)) << x;
    if (std::fabs(x) <= 100.0f) {
      EXPECT_NEAR(g::f(0).host(), std::sin(double(x)), 2e-6) << x;
    }

    const result c = ref_cos(x);
    EXPECT_EQ(call_f(kCos, x), bits(c.f0)) << x;
    EXPECT_EQ(g::f(6).bits, bits(c.r)) << x;
    EXPECT_EQ(g::f(12).bits, bits(std::fabs(x))) << x;
    EXPECT_EQ(n_word(), u32(c.n)) << x;
    EXPECT_EQ(g::r(g::V0), u32(c.n & 1)) << x;
    if (std::fabs(x) <= 100.0f) {
      EXPECT_NEAR(g::f(0).host(), std::cos(double(x)), 2e-6) << x;
    }
    EXPECT_EQ(g::r(g::S0), 0x5150u);
  }
}

TEST_F(TangentSineTest, TangentsMatchTheirStepsBitForBit) {
  const float args[] = {0.0f, 0.25f, 1.0f, -1.0f, 1.5f, 1.57079637f, 2.0f, -2.5f, 3.0f, 10.0f, -100.0f};
  for (const float x : args) {
    const result t = ref_tan(x);
    EXPECT_EQ(call_f(kTan, x), bits(t.f0)) << x;
    EXPECT_EQ(g::f(12).bits, bits(t.r)) << x;
    EXPECT_EQ(n_word(), u32(t.n)) << x;
    EXPECT_EQ(g::r(g::V0), u32(t.n & 1)) << x;
    EXPECT_EQ(g::r(g::V1), 1u) << x;
    const double want = std::tan(double(x));
    EXPECT_NEAR(g::f(0).host(), want, 1e-4 * std::max(1.0, std::fabs(want))) << x;

    // The reduced tangent writes n through a1 and leaves r in f12.
    const u32 word = 0x80600000u;
    poke32(word - 4, 0xEEEEEEEEu);
    poke32(word + 4, 0xEEEEEEEEu);
    g::r(g::A1, word);
    const result r = ref_tan_reduced(x);
    EXPECT_EQ(call_f(kTanReduced, x), bits(r.f0)) << x;
    EXPECT_EQ(g::f(12).bits, bits(r.r)) << x;
    EXPECT_EQ(peek32(word), u32(r.n)) << x;
    EXPECT_EQ(peek32(word - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(word + 4), 0xEEEEEEEEu);
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(g::r(g::V1), 1u);
  }
}

// Each routine's reduction block its own (divisor, roundings, split of the
// divisor, One all different from the other blocks' and from 1 and 0.5), the
// sine's and the cosine's scales different: every routine still matches its
// steps with its own block, so a routine reading another's block shows.
TEST_F(TangentSineTest, EachRoutineReducesWithItsOwnBlock) {
  const reduction* blocks[] = {&kTanReducedConst, &kTanConst, &kSinConst, &kCosConst};
  for (u32 i = 0; i < 4; ++i) {
    const float f = float(i + 1);
    set_reduction(*blocks[i], {kHalfPi * (1.0f + 0.03125f * f), 0.5f + 0.0625f * f, -0.5f + 0.046875f * f,
                               kHigh * (1.0f + 0.03125f * f), kLow * (1.0f + 0.25f * f), 1.0f + 0.015625f * f});
  }
  pokef(kSinScale, 2.25f);
  pokef(kCosScale, 1.75f);
  pokef(kTanOdd, -1.125f);
  for (const float x : {0.5f, -1.0f, 2.0f, 3.0f, -7.5f}) {
    EXPECT_EQ(call_f(kFloatSine, x), bits(ref_sin(x).f0)) << x;
    EXPECT_EQ(call_f(kCos, x), bits(ref_cos(x).f0)) << x;
    EXPECT_EQ(call_f(kTan, x), bits(ref_tan(x).f0)) << x;
    g::r(g::A1, 0x80600000u);
    EXPECT_EQ(call_f(kTanReduced, x), bits(ref_tan_reduced(x).f0)) << x;
  }
}

// The divisor is read only for the quotient that rounds to n, so it shows
// only where n changes with it. Each routine's divisor its own, none pi / 2,
// and an argument whose n is another for every other divisor (and, for the
// sine, for its scale 2.5 as a divisor): n = trunc(q + rounding) with the
// roundings 0.5 and -0.5 (a few units in the last place off):
//   tangent (reduced), D = 1.25:  q = 10 / 1.25 = 8,       n = 8
//   tangent,           D = 1.125: q = 10 / 1.125 = 8.89,   n = 9
//   sine, scale 2.5,   D = 1.375: v = 25 / 2.5 = 10, q = 7.27, n = 7
//   cosine, scale 1.25, D = 0.875 (also the shift): v = (0.875 - 20.875) /
//     1.25 = -16, q = -16 / 0.875 = -18.29, n = -18
// With pi / 2 the quotients would round to 6, 6, 6 and -10; on 10 the
// divisors 1.25, 1.125, 1.375, 0.875 and 2.5 give 8, 9, 7, 11 and 4, on
// the cosine's -16 the first three give -13, -14 and -12.
TEST_F(TangentSineTest, EachDivisorDecidesItsOwnN) {
  pokef(kTanReducedConst.divisor, 1.25f);
  pokef(kTanConst.divisor, 1.125f);
  pokef(kSinConst.divisor, 1.375f);
  pokef(kCosConst.divisor, 0.875f);
  pokef(kSinScale, 2.5f);
  pokef(kCosScale, 1.25f);
  const u32 word = 0x80600000u;
  g::r(g::A1, word);
  EXPECT_EQ(call_f(kTanReduced, 10.0f), bits(ref_tan_reduced(10.0f).f0));
  EXPECT_EQ(s32(peek32(word)), 8);
  EXPECT_EQ(g::f(12).bits, bits((10.0f - 8.0f * kHigh) + 8.0f * kLow));

  EXPECT_EQ(call_f(kTan, 10.0f), bits(ref_tan(10.0f).f0));
  EXPECT_EQ(s32(n_word()), 9);
  EXPECT_EQ(g::r(g::V0), 1u);

  EXPECT_EQ(call_f(kFloatSine, 25.0f), bits(ref_sin(25.0f).f0));
  EXPECT_EQ(s32(n_word()), 7);
  EXPECT_EQ(g::f(12).bits, bits((10.0f - 7.0f * kHigh) + 7.0f * kLow));

  for (const float x : {20.875f, -20.875f}) {
    EXPECT_EQ(call_f(kCos, x), bits(ref_cos(x).f0)) << x;
    EXPECT_EQ(s32(n_word()), -18) << x;
    EXPECT_EQ(g::f(6).bits, bits((-16.0f + 18.0f * kHigh) - 18.0f * kLow)) << x;
  }
}

// n goes out to memory and comes back: a word that does not keep what is
// stored (the data ROM) gives the n that the reduction then uses.
TEST_F(TangentSineTest, TheReducedTangentReadsNBackFromTheWord) {
  const u32 word = 0xA8000100u;
  rom32(word, 5);
  g::r(g::A1, word);
  const float x = 1.0f;
  const float nf = 5.0f;
  const float r = (x - nf * kHigh) + nf * kLow;
  EXPECT_EQ(call_f(kTanReduced, x), bits(r / (1.0f - tan_cf(r))));
  EXPECT_EQ(g::f(12).bits, bits(r));
}

// With a rounding constant of -1.5 for negative values, the branch taken
// shows in n: -0 counts as not negative, so does +0; the smallest negative
// value does not.
TEST_F(TangentSineTest, TheSignTestIsMadeOnTheValueReduced) {
  pokef(kTanConst.neg, -1.5f);
  pokef(kSinConst.neg, -1.5f);
  pokef(kTanReducedConst.neg, -1.5f);
  struct Case {
    float x;
    s32 n;
  } cases[] = {{-0.0f, 0}, {0.0f, 0}, {-0.001f, -1}};
  for (const auto& c : cases) {
    call_f(kFloatSine, c.x);
    EXPECT_EQ(s32(n_word()), c.n) << c.x;
    EXPECT_EQ(g::f(0).bits, bits(ref_sin(c.x).f0)) << c.x;
    call_f(kTan, c.x);
    EXPECT_EQ(s32(n_word()), c.n) << c.x;
    g::r(g::A1, 0x80600000u);
    call_f(kTanReduced, c.x);
    EXPECT_EQ(s32(peek32(0x80600000u)), c.n) << c.x;
  }
  // The sine tests v = x / scale, not x: with a scale of -2.25, x = 1 gives
  // v = -0.444 and q = v / D = -0.283, which takes the rounding -1.5 (n = -1);
  // x = -1 gives q = +0.283 and the rounding 0.5 (n = 0).
  pokef(kSinScale, -2.25f);
  const Case sin_cases[] = {{1.0f, -1}, {-1.0f, 0}};
  for (const auto& c : sin_cases) {
    call_f(kFloatSine, c.x);
    EXPECT_EQ(s32(n_word()), c.n) << c.x;
  }
  // The cosine tests v = (D - |x|) / scale: |x| = D gives v = +0, not
  // negative (0 / D + 0.5 truncates to 0); a |x| one step above D gives a
  // negative v (a tiny negative q - 1.5 truncates to -1).
  pokef(kCosConst.neg, -1.5f);
  const float above = std::nextafter(kHalfPi, 2.0f);
  const Case cos_cases[] = {{kHalfPi, 0}, {-kHalfPi, 0}, {above, -1}, {-above, -1}};
  for (const auto& c : cos_cases) {
    call_f(kCos, c.x);
    EXPECT_EQ(s32(n_word()), c.n) << c.x;
  }
}

// The tangents test x, not the quotient q = x / D: with D = -pi/2, x = 1
// gives q = -0.637, which takes the rounding 0.5 of a non-negative x
// (-0.137 truncates to n = 0); x = -1 gives q = +0.637 and the rounding
// -1.5 (-0.863, n = 0). Testing q would give n = -2 and n = 1.
TEST_F(TangentSineTest, TheTangentsTestTheSignOfXNotOfTheQuotient) {
  for (const reduction* c : {&kTanConst, &kTanReducedConst}) {
    pokef(c->divisor, -kHalfPi);
    pokef(c->neg, -1.5f);
  }
  for (const float x : {1.0f, -1.0f}) {
    EXPECT_EQ(call_f(kTan, x), bits(ref_tan(x).f0)) << x;
    EXPECT_EQ(s32(n_word()), 0) << x;
    g::r(g::A1, 0x80600000u);
    EXPECT_EQ(call_f(kTanReduced, x), bits(ref_tan_reduced(x).f0)) << x;
    EXPECT_EQ(s32(peek32(0x80600000u)), 0) << x;
  }
}

// With L = 0, x = 2H (sine) and x = H (tangent) reduce to exactly 0 with an
// odd n: the sine flips the sign of its zero, the tangent returns the +0 it
// compared with instead of K / 0.
TEST_F(TangentSineTest, AZeroAfterAnOddReductionIsMinusZeroForTheSineAndZeroForTheTangent) {
  pokef(kSinConst.low, 0.0f);
  pokef(kTanConst.low, 0.0f);
  EXPECT_EQ(call_f(kFloatSine, 2.0f * kHigh), 0x80000000u);
  EXPECT_EQ(n_word(), 1u);
  EXPECT_EQ(call_f(kTan, kHigh), 0u);
  EXPECT_EQ(n_word(), 1u);
  EXPECT_EQ(g::f(12).bits, 0u);
  // A negative zero from an even reduction stays as it is.
  EXPECT_EQ(call_f(kTan, -0.0f), bits(ref_tan(-0.0f).f0));
}

TEST_F(TangentSineTest, TheCosineOfXAndMinusXAreTheSame) {
  for (const float x : {0.75f, 2.0f, 40.0f}) {
    const u32 plus = call_f(kCos, x);
    EXPECT_EQ(g::f(12).bits, bits(x));
    const u32 minus = call_f(kCos, -x);
    EXPECT_EQ(plus, minus) << x;
    EXPECT_EQ(g::f(12).bits, bits(x)) << x;  // |x| left in f12
  }
}

// A NaN fails the sign test, takes the negative rounding, truncates to
// 0x80000000 (even) and comes out as a NaN; the compare raised invalid.
TEST_F(TangentSineTest, ANaNRunsThroughAsANaN) {
  testing::internal::CaptureStderr();
  for (const u32 routine : {kFloatSine, kTan, kCos}) {
    expect_reports(0, 0, 1);  // the truncation of the NaN, once
    g::ctc1(0);
    EXPECT_TRUE(std::isnan(fl(call_f(routine, kNaN)))) << std::hex << routine;
    EXPECT_EQ(n_word(), 0x80000000u) << std::hex << routine;
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_NE(g::cfc1() & 0x40u, 0u) << std::hex << routine;  // invalid flag
  }
  // The cosine negated the NaN in place (its sign test failed).
  EXPECT_EQ(g::f(12).bits, kNaN ^ 0x80000000u);
  testing::internal::GetCapturedStderr();
}

// Instructions of each path (the call and return's 4 included): the nine
// passes of eight are always made. The reduced tangent of a non-negative x
// runs its branch-likely at 0x80028978 untaken, the slot annulled:
// 2 + (5 + 2) + 10 + (3 + 9 * 8) + 2 + 4 = 100; of a negative x the branch is
// taken with its slot: 2 + 6 + 10 + 75 + 2 + 4 = 99.
TEST_F(TangentSineTest, EachPathCostsItsInstructions) {
  g::r(g::A1, 0x80600000u);
  struct Case {
    u32 routine;
    float x;
    s32 cost;
  } cases[] = {
      {kFloatSine, 1.0f, 115}, {kFloatSine, -1.0f, 113}, {kFloatSine, 4.0f, 116},  {kCos, 1.0f, 121},
      {kCos, -1.0f, 122},      {kCos, 4.0f, 120},        {kTan, 0.5f, 111},        {kTan, -0.5f, 109},
      {kTan, 1.0f, 117},       {kTan, -1.0f, 115},       {kTanReduced, 1.0f, 100}, {kTanReduced, -1.0f, 99},
  };
  for (const auto& c : cases) EXPECT_EQ(spent(c.routine, c.x), c.cost) << std::hex << c.routine << " " << c.x;
}
