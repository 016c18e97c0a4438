// The maths library's square root (Newton's iteration from a start bound,
// stopped when an estimate no longer decreases), absolute value, and the
// in-place scaling of a 3-D vector of singles to unit length.
#include "guest/float_math/float_math.h"

using namespace float_math;

namespace {
const fs kZero = fs::of_bits(0);
}  // namespace

// Square root: f0 = sqrt a for a > 0, else +0 with f2 and f4 untouched.
GUEST_ROUTINE(800288E0, 80028938) {
  const fs a = g::f(12);
  g::pc(0x800288E8u);
  const bool positive = g::lt(kZero, a);
  gx::stretch(0x800288E0u, 0x800288F4u);  // f0 = 0 and the test 0 < a
  if (!positive) {
    g::f(0, kZero);
    gx::skips(0x800288F8u, 0x80028930u);         // steps 2 to 5 but the return
    gx::exit_stretch(0x80028934u, 0x80028938u);  // the branch's target: the return
    g::ret();
    return;
  }
  fs start = g::rdf(kSqrtStart);
  g::pc(0x800288FCu);
  const bool above = g::lt(start, a);
  if (above) start = a;                                 // the branch-likely's delay slot
  gx::likely_stretch(0x800288F8u, 0x80028908u, above);  // the start bound or a
  if (!above) gx::skips(0x80028908u, 0x80028908u);      // the annulled slot
  const fs d = g::rdf(kSqrtDivisor);
  gx::stretch(0x8002890Cu, 0x80028910u);  // the divisor, f2 = the start
  fs last;
  const fs root = newton_root(a, start, d, 0x80028914u, &last);
  g::pc(0x80028930u);
  gx::exit_stretch(0x80028930u, 0x80028938u);  // f0 = f2 and the return
  g::f(0, root);
  g::f(2, root);
  g::f(4, d);
  g::ret();
}

// Absolute value: f0 = x when 0 <= x holds (so -0 stays -0), else x with its
// sign bit flipped (a NaN too).
GUEST_ROUTINE(8002893C, 8002895C) {
  const fs x = g::f(12);
  g::pc(0x80028944u);
  const bool nonneg = g::le(kZero, x);
  fs f0 = x;
  // The test 0 <= x, f0 = x in the branch's delay slot; the negation below
  // it when the branch is not taken.
  gx::stretch(0x8002893Cu, nonneg ? 0x80028950u : 0x80028954u);
  if (!nonneg)
    f0 = -x;
  else
    gx::skips(0x80028954u, 0x80028954u);  // the negation
  gx::exit_stretch(0x80028958u, 0x8002895Cu);
  g::f(0, f0);
  g::ret();
}

// Scales the three singles at a0 by the reciprocal of their length, each
// read again and divided in place. A zero sum of squares divides by the f4
// of the caller; a NaN sum by 0.
GUEST_ROUTINE(80028F1C, 80028FC8) {
  const u32 a0 = g::r(g::A0);
  g::pc(0x80028F1Cu);
  fs s = g::rdf(a0);
  g::pc(0x80028F20u);
  s = s * s;
  g::pc(0x80028F24u);
  fs f0 = g::rdf(a0 + 4);
  g::pc(0x80028F28u);
  f0 = f0 * f0;
  g::pc(0x80028F2Cu);
  s = s + f0;
  g::pc(0x80028F30u);
  f0 = g::rdf(a0 + 8);
  g::pc(0x80028F34u);
  f0 = f0 * f0;
  g::pc(0x80028F38u);
  s = s + f0;
  g::pc(0x80028F44u);
  const bool positive = g::lt(kZero, s);
  // The sum of squares, then the test 0 < s.
  gx::stretch(0x80028F1Cu, 0x80028F50u);
  fs len = g::f(4);
  if (positive) {
    fs start = g::rdf(kNormStart);
    g::pc(0x80028F58u);
    const bool above = g::lt(start, s);
    if (above) start = s;
    gx::likely_stretch(0x80028F54u, 0x80028F64u, above);  // the start bound or s
    if (!above) gx::skips(0x80028F64u, 0x80028F64u);      // the annulled slot
    const fs d = g::rdf(kNormDivisor);
    g::f(6, d);
    gx::stretch(0x80028F68u, 0x80028F6Cu);  // the divisor, f4 = the start
    fs last;
    len = newton_root(s, start, d, 0x80028F70u, &last);
    gx::stretch(0x80028F8Cu, 0x80028F90u);  // the branch over the zero test
    gx::skips(0x80028F94u, 0x80028FA0u);    // the zero test
  } else {
    gx::skips(0x80028F54u, 0x80028F90u);  // the length's loop
    g::pc(0x80028F94u);
    const bool nonzero = !g::eq(s, kZero);
    if (nonzero) len = kZero;  // the branch-likely's delay slot
    gx::likely_stretch(0x80028F94u, 0x80028FA0u, nonzero);
    if (!nonzero) gx::skips(0x80028FA0u, 0x80028FA0u);  // the annulled slot
  }
  for (u32 k = 0; k < 3; ++k) {
    const u32 at = a0 + 4 * k;
    g::pc(0x80028FA4u + 12 * k);
    f0 = g::rdf(at);
    g::pc(0x80028FA8u + 12 * k);
    f0 = f0 / len;
    g::pc(0x80028FACu + 12 * k);
    g::wrf(at, f0);
  }
  gx::exit_stretch(0x80028FA4u, 0x80028FC8u);  // the three divisions, the last store in the return's slot
  g::f(0, f0);
  g::f(2, s);
  g::f(4, len);
  g::ret();
}
