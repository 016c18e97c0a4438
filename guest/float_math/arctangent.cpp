// The maths library's arctangent, arcsine and arccosine: a range step maps a
// large argument to its reciprocal, a 24-term continued fraction gives the
// arctangent; the arcsine is the arctangent of x / sqrt(c - x x), the
// arccosine a constant minus the arcsine.
#include "guest/float_math/float_math.h"

using namespace float_math;

namespace {

const fs kZero = fs::of_bits(0);

// The range step at `at` (the load of U): u = U / x above U (code 1),
// u = V / x below W (code -1), else u = x (code 0); a1 = the code.
struct range_out {
  fs u;
  s32 code;
};
range_out range_step(fs x, const arc_range& c, u32 at) {
  const fs upper = g::rdf(c.upper);
  g::pc(at + 4);
  const bool above = g::lt(upper, x);
  g::r(g::A1, 1);
  if (above) {
    g::pc(at + 24);  // the divide in the branch's delay slot
    const fs u = upper / x;
    g::charge(7);
    return {u, 1};
  }
  const fs lower = g::rdf(c.lower);
  g::pc(at + 32);
  const bool below = g::lt(x, lower);
  g::r(g::A1, u32(-1));
  if (below) {
    g::pc(at + 56);
    const fs u = g::rdf(c.numerator) / x;
    g::charge(13);
    return {u, -1};
  }
  g::r(g::A1, 0);
  g::charge(11);
  return {x, 0};
}

FS_SEQUENCED(arc_finish);
// The end of the arctangent of u with the code's One and constant, at `at`
// (the blez on the code), in the layout of the arctangent (its codes 1 and -1
// share one subtraction) or of the arcsine (each code has its own). Returns
// f0; f2 as the path leaves it.
fr arc_finish(fs u, fs f4, s32 code, const arc_range& c, u32 at, bool asin_layout, fs* f2) {
  if (code > 0) {
    g::pc(at + 12);
    fs f0 = f4 + g::rdf(c.one_up);
    *f2 = g::rdf(c.minus_up);
    g::pc(asin_layout ? at + 16 : at + 24);
    f0 = u / f0;
    g::pc(asin_layout ? at + 28 : at + 68);
    f0 = *f2 - f0;
    g::charge(8);
    return g::fr(f0);
  }
  if (code == 0) {
    const u32 base = asin_layout ? at + 64 : at + 36;
    g::pc(base + 4);
    fs f0 = f4 + g::rdf(c.one_mid);
    g::pc(base + (asin_layout ? 8 : 12));
    f0 = u / f0;
    g::charge(asin_layout ? 7 : 8);
    return g::fr(f0);
  }
  const u32 base = asin_layout ? at + 40 : at + 52;
  g::pc(base + 4);
  fs f0 = f4 + g::rdf(c.one_down);
  g::pc(base + 8);
  f0 = u / f0;
  *f2 = g::rdf(c.minus_down);
  g::pc(asin_layout ? base + 20 : base + 16);
  f0 = *f2 - f0;
  g::charge(asin_layout ? 10 : 9);
  return g::fr(f0);
}

}  // namespace

// Arctangent: f0 = atan x through the range step and the continued fraction.
GUEST_ROUTINE(80028C9C, 80028D6C) {
  const range_out rg = range_step(g::f(12), kAtanConst, 0x80028C9Cu);
  const atan_fraction_out cf = atan_fraction(rg.u, 0x80028CE8u);
  fs f2 = cf.f2;
  const fs f0 = arc_finish(rg.u, cf.f4, rg.code, kAtanConst, 0x80028D20u, false, &f2);
  g::f(0, f0);
  g::f(2, f2);
  g::f(4, cf.f4);
  g::f(12, rg.u);
  g::ret();
}

// Arcsine: the special argument answers at once; otherwise the arctangent of
// x / sqrt(c - x x), the root by Newton's iteration from the larger of c and
// the radicand (a zero radicand divides by the f6 of the caller).
GUEST_ROUTINE(80028D70, 80028ED8) {
  const fs x = g::f(12);
  g::pc(0x80028D74u);
  if (g::eq(x, g::rdf(kAsinSpecial))) {
    g::f(0, g::rdf(kAsinAnswer));
    g::charge(8);
    g::ret();
    return;
  }
  g::pc(0x80028D80u);  // the branch-likely's delay slot
  const fs xx = x * x;
  g::charge(5);
  fs f2 = g::rdf(kAsinOne);
  g::pc(0x80028D94u);
  const fs d = f2 - xx;
  g::pc(0x80028DA0u);
  const bool positive = g::lt(kZero, d);
  g::charge(8);
  fs root = g::f(6);
  if (positive) {
    g::pc(0x80028DB0u);
    fs start = f2;
    g::charge(4);
    if (g::lt(f2, d)) {
      start = d;
      g::charge(1);
    }
    const fs divisor = g::rdf(kAsinRootDivisor);
    g::charge(2);
    fs last;
    root = newton_root(d, start, divisor, 0x80028DCCu, &last);
    g::charge(2);
  } else {
    g::pc(0x80028DF0u);
    if (!g::eq(d, kZero)) root = kZero;  // the branch-likely's delay slot
    g::charge(4);
  }
  g::pc(0x80028E00u);
  const fs v = x / root;
  g::charge(1);
  const range_out rg = range_step(v, kAsinConst, 0x80028E04u);
  const atan_fraction_out cf = atan_fraction(rg.u, 0x80028E50u);
  f2 = cf.f2;
  const fs f0 = arc_finish(rg.u, cf.f4, rg.code, kAsinConst, 0x80028E88u, true, &f2);
  g::f(0, f0);
  g::f(2, f2);
  g::f(4, cf.f4);
  g::f(6, root);
  g::f(12, rg.u);
  g::ret();
}

// Arccosine: [minus] - arcsine x, or the fixed answer for the special
// argument; ra is kept in the frame word at +16 on both paths.
GUEST_ROUTINE(80028EDC, 80028F18) {
  gx::frame fr(24, 16);
  const fs x = g::f(12);
  g::pc(0x80028EE4u);
  const bool special = g::eq(x, g::rdf(kAcosSpecial));
  g::charge(6);
  fs f0;
  if (!special) {
    if (!g::call(kAsin, 0x80028EF4u)) return;  // arcsine of f12
    g::pc(0x80028F04u);
    const fs f2 = g::rdf(kAcosMinus);
    f0 = f2 - g::f(0);
    g::f(2, f2);
    g::charge(3);
  } else {
    f0 = g::rdf(kAcosAnswer);
    g::charge(1);
  }
  g::pc(0x80028F0Cu);
  g::charge(2);
  g::f(0, f0);
  fr.pop();
  g::ret();
}
