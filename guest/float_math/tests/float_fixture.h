// What the maths library's tests share: the small-data constants set to the
// values a radian library needs (pi / 2 split in a short high part and a
// correction), each block's One and roundings a few units in the last place
// off 1 and one half so that no two coincide, a call with f12 set, and host
// single-precision models of the routines' steps in the guest's order, which
// the routines must match bit for bit.
#pragma once
#include <cmath>
#include <cstdint>
#include <vector>

#include "guest/float_math/float_math.h"
#include "guest/testing/routine_test.h"

namespace float_ref {

constexpr float kHalfPi = 1.57079637f;
constexpr float kHigh = 1.5703125f;      // 201 / 128: n x kHigh is exact
constexpr float kLow = -4.83826794e-4f;  // added back: r = (v - n H) + n L
constexpr u32 kNaN = 0x7FC00001u;

inline u32 bits(float x) { return f32_bits(x); }

// trunc.w.s: a NaN or a value out of range gives 0x80000000.
inline s32 trunc(float x) {
  if (std::isnan(x) || x < -0x1p31f || x >= 0x1p31f) return INT32_MIN;
  return s32(x);
}

struct red_consts {
  float divisor, pos, neg, high, low, one;
};
struct reduced {
  float r;
  s32 n;
};
inline reduced reduce(float v, float q, const red_consts& c) {
  const s32 n = trunc(q + (0.0f <= v ? c.pos : c.neg));
  const float nf = float(n);
  return {(v - nf * c.high) + nf * c.low, n};
}
// f2 after the nine passes of the tangent continued fraction.
inline float tan_cf(float r) {
  const float f4 = r * r;
  float f2 = 0.0f;
  for (int k = 19; k >= 3; k -= 2) f2 = f4 / (float(k) - f2);
  return f2;
}
// f4 after the 24 passes of the arctangent continued fraction.
inline float atan_cf(float u) {
  float f4 = 0.0f;
  for (int k = 24; k >= 1; --k) f4 = ((float(k * k) * u) * u) / (float(2 * k + 1) + f4);
  return f4;
}
// Newton's root from `start`; `passes` counts the loop's passes.
inline float newton(float a, float start, float d, int* passes) {
  float x = start;
  *passes = 1;
  for (;;) {
    const float y = (a / x + x) / d;
    if (!(y < x)) return x;
    x = y;
    ++*passes;
  }
}

}  // namespace float_ref

class FloatMathTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    using namespace float_math;
    using namespace float_ref;
    // Each block's One and roundings its own value, a few units in the last
    // place off 1 and one half (the divisors, splits and scales stay the
    // radian library's, whose results the true functions check): a routine
    // that reads another block's constant, or a 1 of its own, leaves other
    // bits.
    set_reduction(kTanReducedConst, {kHalfPi, 0.5f, -0.5f, kHigh, kLow, ulps(1.0f, 1)});
    set_reduction(kTanConst, {kHalfPi, ulps(0.5f, 1), ulps(-0.5f, 1), kHigh, kLow, ulps(1.0f, 2)});
    pokef(kTanOdd, ulps(-1.0f, 3));
    pokef(kSinScale, 2.0f);
    set_reduction(kSinConst, {kHalfPi, ulps(0.5f, 2), ulps(-0.5f, 2), kHigh, kLow, ulps(1.0f, 4)});
    pokef(kCosScale, 2.0f);
    set_reduction(kCosConst, {kHalfPi, ulps(0.5f, 3), ulps(-0.5f, 3), kHigh, kLow, ulps(1.0f, 5)});
    // The root's divisor 2 (its results are checked against the true root);
    // the normalisation's start and divisor its own, neither 1 nor 2.
    pokef(kSqrtStart, 1.375f);
    pokef(kSqrtDivisor, 2.0f);
    pokef(kNormStart, 1.625f);
    pokef(kNormDivisor, 2.125f);
    // arctan x = pi/2 - arctan(1/x) above 1, -pi/2 - arctan(1/x) below -1.
    set_range(kAtanConst, 0);
    set_range(kAsinConst, 4);
    pokef(kAsinSpecial, 1.0f);
    pokef(kAsinAnswer, kHalfPi);
    pokef(kAsinOne, 1.0f);
    pokef(kAsinRootDivisor, 2.0f);
    pokef(kAcosSpecial, 1.0f);
    pokef(kAcosMinus, ulps(kHalfPi, 4));
    pokef(kAcosAnswer, 0.0f);
  }
  void set_reduction(const float_math::reduction& a, const float_ref::red_consts& c) {
    pokef(a.divisor, c.divisor);
    pokef(a.pos, c.pos);
    pokef(a.neg, c.neg);
    pokef(a.high, c.high);
    pokef(a.low, c.low);
    pokef(a.one, c.one);
  }
  float_ref::red_consts consts(const float_math::reduction& a) {
    return {peekf(a.divisor), peekf(a.pos), peekf(a.neg), peekf(a.high), peekf(a.low), peekf(a.one)};
  }
  // The constants a unit or two in the last place off 1 and pi / 2, none
  // equal to another or the mirror image of another; `k` units further out
  // for a second block, so that two blocks differ in every constant.
  void set_range(const float_math::arc_range& a, int k) {
    pokef(a.upper, ulps(1.0f, 1 + k));
    pokef(a.lower, ulps(-1.0f, 2 + k));
    pokef(a.numerator, ulps(1.0f, -1 - k));
    pokef(a.one_up, ulps(1.0f, 2 + k));
    pokef(a.one_mid, ulps(1.0f, -2 - k));
    pokef(a.one_down, ulps(1.0f, 3 + k));
    pokef(a.minus_up, ulps(float_ref::kHalfPi, 1 + k));
    pokef(a.minus_down, ulps(-float_ref::kHalfPi, -1 - k));
  }
  // x moved n units in the last place away from zero (towards it for n < 0).
  static float ulps(float x, int n) { return bits_f32(f32_bits(x) + u32(n)); }
  // Calls `routine` with f12 = x (bits); returns f0's bits.
  u32 call_f(u32 routine, u32 x) {
    g::f(12, g::fs::of_bits(x));
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::f(0).bits;
  }
  u32 call_f(u32 routine, float x) { return call_f(routine, f32_bits(x)); }
  // The budget that a call of `routine` with f12 = x spends, the call's own 4 included.
  s32 spent(u32 routine, float x) {
    const s32 before = kq_budget;
    call_f(routine, x);
    return before - kq_budget;
  }
  static float fl(u32 b) { return bits_f32(b); }
};
