// The two-argument arctangent that the object code calls to turn a direction
// into an angle: axis cases first, then y / x brought into a middle range by
// a reciprocal, a 24-term continued fraction and the quadrant from the sign
// of x and the range taken.
#include "guest/vector_math/vector_math.h"

using namespace vector_math;
using g::fr;
using g::fs;

namespace {

// The result in f0; the return itself is charged by the caller's call.
void done(fs result) {
  g::f(0, result);
  g::pc(0x800291F8u);
  g::ret();
}

}  // namespace

// f12 = y, f14 = x; f0 = the angle of (x, y).
GUEST_ROUTINE(80029068, 800291FC) {
  const fs zero = fs::of_bits(0);
  const fs y = g::f(12), x = g::f(14);
  g::pc(0x80029070u);
  g::charge(6);
  if (g::eq(x, zero)) {
    // x = 0: the result from the sign of y alone.
    g::pc(0x80029080u);
    g::charge(4);
    if (g::eq(y, zero)) return done(zero);
    g::pc(0x80029090u);
    const bool up = g::lt(zero, y);
    g::charge(4);
    if (!up) return done(g::rdf(kAtanYNegative));
    g::charge(3);
    return done(g::rdf(kAtanYPositive));
  }

  g::pc(0x800290B4u);
  g::f(2, zero);
  g::charge(6);
  if (g::eq(y, zero)) {
    // y = 0: +0 to the right, the constant otherwise.
    g::pc(0x800290C4u);
    const bool right = g::lt(zero, x);
    g::charge(4);
    if (right) return done(zero);
    g::charge(2);
    return done(g::rdf(kAtanXNegative));
  }
  g::pc(0x800290C0u);
  fs u = y / x;  // t

  // Range step: u = U / t above the middle range, V / t below it.
  g::pc(0x800290E0u);
  s32 code;
  fs bound = g::rdf(kAtanUpper);
  g::charge(5);
  if (g::lt(bound, u)) {
    code = 1;
    g::pc(0x800290F4u);
    u = bound / u;
    g::charge(2);
  } else {
    g::pc(0x800290FCu);
    bound = g::rdf(kAtanLower);
    g::charge(5);
    if (g::lt(u, bound)) {
      code = -1;
      g::pc(0x80029114u);
      u = g::rdf(kAtanLowerNum) / u;
      g::charge(3);
    } else {
      code = 0;
      g::charge(1);
    }
  }

  // Continued fraction: f4 = (k * k * u * u) / ((2k + 1) + f4), k = 24 .. 1.
  fs tail = zero, num = zero;
  g::charge(3);
  for (s32 k = 24, odd = 49; k > 0; --k, odd -= 2) {
    g::pc(0x80029134u);
    num = fs::cvt(k * k);
    num = num * u;
    num = num * u;
    g::pc(0x80029148u);
    fs den = fs::cvt(odd);
    den = den + tail;
    tail = num / den;
    g::loop(17);  // the pass, its multiply counted 4
  }

  g::pc(0x80029164u);
  const fs a = u / (tail + g::rdf(kAtanOne));  // A
  g::charge(4);
  // What the loop and the range step leave: the last pass's numerator, u,
  // A, the counters and the range code.
  g::f(2, num);
  g::f(12, u);
  g::f(4, a);
  g::r(g::V0, 1);
  g::r(g::V1, 0);
  g::r(g::A0, 1);
  g::r(g::A1, u32(code));

  fs result;
  if (code != 0) {
    // The reciprocal ranges: which constant A is taken from depends on the
    // code and the sign of x.
    g::charge(code > 0 ? 0 : 2);  // code -1 passes the bgez first
    g::pc(code > 0 ? 0x80029178u : 0x8002919Cu);
    const bool right = g::lt(zero, x);
    g::charge(6);
    const bool from_a = (code > 0) != right;
    g::pc(from_a ? 0x80029190u : 0x800291BCu);
    result = g::rdf(from_a ? kAtanFromA : kAtanFromB) - a;
    g::charge(3);
    return done(result);
  }
  g::charge(2);
  g::pc(0x800291C8u);
  g::charge(6);
  if (g::lt(zero, x)) return done(a);
  g::pc(0x800291E0u);
  g::charge(4);
  if (!g::lt(zero, a)) {
    g::pc(0x800291ECu);
    g::charge(2);
    return done(a + g::rdf(kAtanAddLow));
  }
  g::pc(0x800291F4u);
  g::charge(4);
  return done(a + g::rdf(kAtanAddHigh));
}
