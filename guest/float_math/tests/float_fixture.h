// What the maths library's tests share: the small-data constants set to the
// values a radian library needs (pi / 2 split in a short high part and a
// correction, rounding by one half, One = 1), a call with f12 set, and host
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
constexpr float kHigh = 1.5703125f;                 // 201 / 128: n x kHigh is exact
constexpr float kLow = -4.83826794e-4f;             // added back: r = (v - n H) + n L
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
    set_reduction(kTanReducedConst, {kHalfPi, 0.5f, -0.5f, kHigh, kLow, 1.0f});
    set_reduction(kTanConst, {kHalfPi, 0.5f, -0.5f, kHigh, kLow, 1.0f});
    pokef(kTanOdd, -1.0f);
    pokef(kSinScale, 2.0f);
    set_reduction(kSinConst, {kHalfPi, 0.5f, -0.5f, kHigh, kLow, 1.0f});
    pokef(kCosScale, 2.0f);
    set_reduction(kCosConst, {kHalfPi, 0.5f, -0.5f, kHigh, kLow, 1.0f});
    pokef(kSqrtStart, 1.0f);
    pokef(kSqrtDivisor, 2.0f);
    pokef(kNormStart, 1.0f);
    pokef(kNormDivisor, 2.0f);
    // arctan x = pi/2 - arctan(1/x) above 1, -pi/2 - arctan(1/x) below -1.
    set_range(kAtanConst);
    set_range(kAsinConst);
    pokef(kAsinSpecial, 1.0f);
    pokef(kAsinAnswer, kHalfPi);
    pokef(kAsinOne, 1.0f);
    pokef(kAsinRootDivisor, 2.0f);
    pokef(kAcosSpecial, 1.0f);
    pokef(kAcosMinus, kHalfPi);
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
  void set_range(const float_math::arc_range& a) {
    pokef(a.upper, 1.0f);
    pokef(a.lower, -1.0f);
    pokef(a.numerator, 1.0f);
    pokef(a.one_up, 1.0f);
    pokef(a.one_mid, 1.0f);
    pokef(a.one_down, 1.0f);
    pokef(a.minus_up, float_ref::kHalfPi);
    pokef(a.minus_down, -float_ref::kHalfPi);
  }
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
