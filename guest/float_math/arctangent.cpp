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
    gx::stretch(at, at + 0x18);       // U < x: the branch to the fraction, u = U / x
    gx::skips(at + 0x1C, at + 0x3C);  // the test on W and both its ends
    return {u, 1};
  }
  gx::stretch(at, at + 0x10);       // the test on U, not taken
  gx::skips(at + 0x14, at + 0x18);  // the branch to the fraction with u = U / x
  const fs lower = g::rdf(c.lower);
  g::pc(at + 32);
  const bool below = g::lt(x, lower);
  g::r(g::A1, u32(-1));
  if (below) {
    g::pc(at + 56);
    const fs u = g::rdf(c.numerator) / x;
    gx::stretch(at + 0x1C, at + 0x38);  // x < W: u = V / x
    gx::skips(at + 0x3C, at + 0x3C);    // a1 = 0
    return {u, -1};
  }
  g::r(g::A1, 0);
  gx::stretch(at + 0x1C, at + 0x2C);  // the test on W, not taken
  gx::skips(at + 0x30, at + 0x38);    // u = V / x
  gx::stretch(at + 0x3C, at + 0x3C);  // a1 = 0
  return {x, 0};
}

// The return after the code's paths: 0x48 past the arctangent's test on the
// code, 0x4C past the arcsine's.
void exit_stretch_at(u32 at, bool asin_layout) {
  const u32 jr = at + (asin_layout ? 0x4C : 0x48);
  gx::exit_stretch(jr, jr + 4);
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
    if (asin_layout) {
      gx::stretch(at, at + 0x1C);       // the code's test, One, the quotient and the subtraction
      gx::skips(at + 0x20, at + 0x48);  // codes 0 and -1
    } else {
      gx::stretch(at, at + 0x18);         // the code's test, One, the quotient
      gx::skips(at + 0x1C, at + 0x40);    // codes 0 and -1 up to the shared subtraction
      gx::stretch(at + 0x44, at + 0x44);  // the subtraction shared with code -1
    }
    exit_stretch_at(at, asin_layout);
    return g::fr(f0);
  }
  if (code == 0) {
    const u32 base = asin_layout ? at + 64 : at + 36;
    g::pc(base + 4);
    fs f0 = f4 + g::rdf(c.one_mid);
    g::pc(base + (asin_layout ? 8 : 12));
    f0 = u / f0;
    gx::stretch(at, at + 4);  // the test code <= 0
    if (asin_layout) {
      gx::skips(at + 8, at + 0x1C);       // code 1
      gx::stretch(at + 0x20, at + 0x24);  // the test code >= 0, taken
      gx::skips(at + 0x28, at + 0x3C);    // code -1
      gx::stretch(at + 0x40, at + 0x48);  // One and the quotient
    } else {
      gx::skips(at + 8, at + 0x18);       // code 1
      gx::stretch(at + 0x1C, at + 0x30);  // the test code < 0, One and the quotient
      gx::skips(at + 0x34, at + 0x44);    // code -1
    }
    exit_stretch_at(at, asin_layout);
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
  gx::stretch(at, at + 4);  // the test code <= 0
  if (asin_layout) {
    gx::skips(at + 8, at + 0x1C);       // code 1
    gx::stretch(at + 0x20, at + 0x3C);  // the test code >= 0, One, the quotient and the subtraction
    gx::skips(at + 0x40, at + 0x48);    // code 0
  } else {
    gx::skips(at + 8, at + 0x18);       // code 1
    gx::stretch(at + 0x1C, at + 0x20);  // the test code < 0, taken
    gx::skips(at + 0x24, at + 0x30);    // code 0
    gx::stretch(at + 0x34, at + 0x44);  // One, the quotient and the subtraction
  }
  exit_stretch_at(at, asin_layout);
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
  const bool special = g::eq(x, g::rdf(kAsinSpecial));
  gx::likely_stretch(0x80028D70u, 0x80028D80u, !special);  // the test on the special argument
  if (special) {
    g::f(0, g::rdf(kAsinAnswer));
    gx::skips(0x80028D80u, 0x80028D80u);    // the annulled slot
    gx::stretch(0x80028D84u, 0x80028D8Cu);  // the answer and the branch to the return
    gx::skips(0x80028D90u, 0x80028ED0u);    // steps 2 to 12
    gx::exit_stretch(0x80028ED4u, 0x80028ED8u);
    g::ret();
    return;
  }
  gx::skips(0x80028D84u, 0x80028D8Cu);  // the special argument's answer
  g::pc(0x80028D80u);                   // the branch-likely's delay slot
  const fs xx = x * x;
  fs f2 = g::rdf(kAsinOne);
  g::pc(0x80028D94u);
  const fs d = f2 - xx;
  g::pc(0x80028DA0u);
  const bool positive = g::lt(kZero, d);
  gx::stretch(0x80028D90u, 0x80028DACu);  // d = c - x x and the test 0 < d
  fs root = g::f(6);
  if (positive) {
    g::pc(0x80028DB0u);
    fs start = f2;
    const bool above = g::lt(f2, d);
    if (above) start = d;
    // The test c < d, start = c in the branch's delay slot, start = d when
    // the branch is not taken.
    gx::stretch(0x80028DB0u, above ? 0x80028DC0u : 0x80028DBCu);
    if (!above) gx::skips(0x80028DC0u, 0x80028DC0u);  // start = d
    const fs divisor = g::rdf(kAsinRootDivisor);
    gx::stretch(0x80028DC4u, 0x80028DC8u);  // the divisor, f2 = the start
    fs last;
    root = newton_root(d, start, divisor, 0x80028DCCu, &last);
    gx::stretch(0x80028DE8u, 0x80028DECu);  // the branch over the zero test, f6 = the root
    gx::skips(0x80028DF0u, 0x80028DFCu);    // the zero test
  } else {
    gx::skips(0x80028DB0u, 0x80028DECu);  // the root's loop
    g::pc(0x80028DF0u);
    const bool nonzero = !g::eq(d, kZero);
    if (nonzero) root = kZero;  // the branch-likely's delay slot
    gx::likely_stretch(0x80028DF0u, 0x80028DFCu, nonzero);
    if (!nonzero) gx::skips(0x80028DFCu, 0x80028DFCu);  // the annulled slot
  }
  g::pc(0x80028E00u);
  const fs v = x / root;
  gx::stretch(0x80028E00u, 0x80028E00u);  // x / the root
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
  gx::stretch(0x80028EDCu, 0x80028EF0u);  // the frame and the test on the special argument
  fs f0;
  if (!special) {
    if (!g::call(kAsin, 0x80028EF4u)) return;  // arcsine of f12
    g::pc(0x80028F04u);
    const fs f2 = g::rdf(kAcosMinus);
    f0 = f2 - g::f(0);
    g::f(2, f2);
    gx::stretch(0x80028EFCu, 0x80028F04u);  // the constant less the arcsine
    gx::skips(0x80028F08u, 0x80028F08u);    // the fixed answer
  } else {
    f0 = g::rdf(kAcosAnswer);
    gx::skips(0x80028EF4u, 0x80028F04u);    // the arcsine's call and the difference
    gx::stretch(0x80028F08u, 0x80028F08u);  // the fixed answer
  }
  g::pc(0x80028F0Cu);
  gx::exit_stretch(0x80028F0Cu, 0x80028F18u);
  g::f(0, f0);
  fr.pop();
  g::ret();
}
