// The two-argument arctangent that the object code calls to turn a direction
// into an angle: axis cases first, then y / x brought into a middle range by
// a reciprocal, a 24-term continued fraction and the quadrant from the sign
// of x and the range taken.
#include "guest/vector_math/vector_math.h"

using namespace vector_math;
using g::fr;
using g::fs;

namespace {

// The result in f0, and the return at 0x800291F8 (charged by the caller's
// call).
void done(fs result) {
  g::f(0, result);
  g::pc(0x800291F8u);
  gx::exit_stretch(0x800291F8u, 0x800291FCu);
  g::ret();
}

}  // namespace

// f12 = y, f14 = x; f0 = the angle of (x, y).
GUEST_ROUTINE(80029068, 800291FC) {
  const fs zero = fs::of_bits(0);
  const fs y = g::f(12), x = g::f(14);
  g::pc(0x80029070u);
  gx::stretch(0x80029068u, 0x8002907Cu);  // the test of x
  if (g::eq(x, zero)) {
    // x = 0: the result from the sign of y alone.
    g::pc(0x80029080u);
    gx::stretch(0x80029080u, 0x8002908Cu);  // y = 0
    if (g::eq(y, zero)) {
      gx::skips(0x80029090u, 0x800291F4u);  // the sign of y and all past the axis
      return done(zero);
    }
    g::pc(0x80029090u);
    const bool up = g::lt(zero, y);
    gx::stretch(0x80029090u, 0x8002909Cu);  // y > 0
    if (!up) {
      gx::skips(0x800290A0u, 0x800291F4u);  // y > 0 and all past the axis
      return done(g::rdf(kAtanYNegative));
    }
    gx::stretch(0x800290A0u, 0x800290A8u);
    gx::skips(0x800290ACu, 0x800291F4u);  // all past the axis
    return done(g::rdf(kAtanYPositive));
  }

  gx::skips(0x80029080u, 0x800290A8u);  // the case x = 0
  g::pc(0x800290B4u);
  g::f(2, zero);
  // The test of y; the likely branch's slot (the quotient) counted either way.
  gx::stretch(0x800290ACu, 0x800290C0u);
  if (g::eq(y, zero)) {
    // y = 0: +0 to the right, the constant otherwise.
    g::pc(0x800290C4u);
    const bool right = g::lt(zero, x);
    gx::stretch(0x800290C4u, 0x800290D0u);
    if (right) {
      gx::skips(0x800290D4u, 0x800291F4u);  // x < 0 and all past the axis
      return done(zero);
    }
    gx::stretch(0x800290D4u, 0x800290D8u);
    gx::skips(0x800290DCu, 0x800291F4u);  // all past the axis
    return done(g::rdf(kAtanXNegative));
  }
  gx::skips(0x800290C4u, 0x800290D8u);  // the case y = 0
  g::pc(0x800290C0u);
  fs u = y / x;  // t

  // Range step: u = U / t above the middle range, V / t below it.
  g::pc(0x800290E0u);
  s32 code;
  fs bound = g::rdf(kAtanUpper);
  gx::stretch(0x800290DCu, 0x800290ECu);  // the compare with U, a1 = 1 in the slot
  if (g::lt(bound, u)) {
    code = 1;
    g::pc(0x800290F4u);
    u = bound / u;
    gx::stretch(0x800290F0u, 0x800290F4u);
    gx::skips(0x800290F8u, 0x80029118u);  // the lower range's compare and steps
  } else {
    gx::skips(0x800290F0u, 0x800290F4u);  // the upper range's quotient
    g::pc(0x800290FCu);
    bound = g::rdf(kAtanLower);
    gx::stretch(0x800290F8u, 0x80029108u);  // the compare with W, a1 = -1 in the slot
    if (g::lt(u, bound)) {
      code = -1;
      g::pc(0x80029114u);
      u = g::rdf(kAtanLowerNum) / u;
      gx::stretch(0x8002910Cu, 0x80029114u);
      gx::skips(0x80029118u, 0x80029118u);  // the middle range's word
    } else {
      code = 0;
      gx::skips(0x8002910Cu, 0x80029114u);  // the lower range's quotient
      gx::stretch(0x80029118u, 0x80029118u);
    }
  }

  // Continued fraction: f4 = (k * k * u * u) / ((2k + 1) + f4), k = 24 .. 1.
  fs tail = zero, num = zero;
  gx::stretch(0x8002911Cu, 0x80029124u);
  for (s32 k = 24, odd = 49; k > 0; --k, odd -= 2) {
    g::pc(0x80029134u);
    num = fs::cvt(k * k);
    gx::host_multiplies(1);  // the mul of k by itself
    num = num * u;
    num = num * u;
    g::pc(0x80029148u);
    fs den = fs::cvt(odd);
    den = den + tail;
    tail = num / den;
    gx::loop_stretch(0x80029128u, 0x8002915Cu, {.multiplies = 1});
  }

  g::pc(0x80029164u);
  const fs a = u / (tail + g::rdf(kAtanOne));  // A
  gx::stretch(0x80029160u, 0x8002916Cu);
  // What the loop and the range step leave: the last pass's numerator, u,
  // A, the counters and the range code.
  g::f(2, num);
  g::f(12, u);
  g::f(4, a);
  g::r(g::V0, 1);
  g::r(g::V1, 0);
  g::r(g::A0, 1);
  g::r(g::A1, u32(code));

  if (code != 0) {
    // The reciprocal ranges: which constant A is taken from depends on the
    // code and the sign of x. Code 1 tests x at 0x80029170, code -1 after
    // the bgez at 0x80029194 at 0x8002919C; [0x802BF9FC] - A is formed at
    // 0x80029188, [0x802BFA00] - A at 0x800291B4.
    gx::skips(0x800291C0u, 0x800291F4u);  // the middle range's quadrant
    if (code > 0) {
      gx::stretch(0x80029170u, 0x80029184u);
      gx::skips(0x80029194u, 0x800291B0u);  // code -1's tests
    } else {
      gx::skips(0x80029170u, 0x80029184u);  // code 1's test
      gx::stretch(0x80029194u, 0x800291B0u);
    }
    g::pc(code > 0 ? 0x80029178u : 0x8002919Cu);
    const bool right = g::lt(zero, x);
    const bool from_a = (code > 0) != right;
    g::pc(from_a ? 0x80029190u : 0x800291BCu);
    if (from_a) {
      gx::stretch(0x80029188u, 0x80029190u);
      gx::skips(0x800291B4u, 0x800291BCu);  // the difference from the other constant
    } else {
      gx::skips(0x80029188u, 0x80029190u);  // the difference from the other constant
      gx::stretch(0x800291B4u, 0x800291BCu);
    }
    return done(g::rdf(from_a ? kAtanFromA : kAtanFromB) - a);
  }
  g::pc(0x800291C8u);
  gx::stretch(0x80029194u, 0x80029198u);  // the bgez to code 0
  gx::skips(0x80029170u, 0x80029190u);    // the reciprocal ranges' quadrants
  gx::skips(0x8002919Cu, 0x800291BCu);
  gx::stretch(0x800291C0u, 0x800291D4u);  // x > 0, f0 = A in the slot
  if (g::lt(zero, x)) {
    gx::skips(0x800291D8u, 0x800291F4u);  // the quadrants of x < 0
    return done(a);
  }
  g::pc(0x800291E0u);
  gx::stretch(0x800291D8u, 0x800291ECu);  // A > 0, the likely branch's slot counted either way
  if (!g::lt(zero, a)) {
    g::pc(0x800291ECu);
    gx::skips(0x800291F0u, 0x800291F4u);  // the other quadrant's sum
    return done(a + g::rdf(kAtanAddLow));
  }
  g::pc(0x800291F4u);
  gx::stretch(0x800291F0u, 0x800291F4u);
  return done(a + g::rdf(kAtanAddHigh));
}
