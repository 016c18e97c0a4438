// The normalised copy of a vector given in registers: its length from the
// library's inline Newton square root, then the three components divided by
// it and stored one after another.
#include "guest/vector_math/vector_math.h"

using namespace vector_math;
using g::fr;
using g::fs;

// f12 = x, f14 = y, a2 = the bits of z, a3 = where the three singles go.
GUEST_ROUTINE(80028FCC, 80029064) {
  const fs x = g::f(12), y = g::f(14);
  const fs z = fs::of_bits(g::r(g::A2));
  const u32 out = g::r(g::A3);
  const fs zero = fs::of_bits(0);
  g::f(8, z);
  g::pc(0x80028FD0u);
  fs sum = x * x;
  fs sq = y * y;
  sum = sum + sq;
  g::pc(0x80028FDCu);
  sq = z * z;
  const fs s = sum + sq;
  g::f(2, sq);
  g::f(4, s);
  gx::stretch(0x80028FCCu, 0x80028FE0u);  // the sum of squares

  g::pc(0x80028FECu);
  fs len = g::f(6);                       // a sum of exactly zero leaves f6 as it came
  gx::stretch(0x80028FE4u, 0x80028FF8u);  // zero, the compare and the branch
  if (g::lt(zero, s)) {
    g::pc(0x80029000u);
    fs est = g::rdf(kRootStart);
    const bool above = g::lt(est, s);
    if (above) est = s;
    const fs d = g::rdf(kRootDivisor);
    fs prev = est;
    // The bound and its likely branch, whose slot (f0 := s) runs only when
    // s is above the bound; then the divisor and the first estimate.
    gx::likely_stretch(0x80028FFCu, 0x8002900Cu, above);
    if (!above) gx::skips(0x8002900Cu, 0x8002900Cu);  // the annulled slot
    gx::stretch(0x80029010u, 0x80029014u);
    for (;;) {
      g::pc(0x80029018u);
      fs next = s / prev;
      next = next + prev;
      next = next / d;
      g::pc(0x80029024u);
      if (!g::lt(next, prev)) {
        gx::likely_stretch(0x80029018u, 0x80029030u, false);  // the last pass, its slot annulled
        gx::skips(0x80029030u, 0x80029030u);
        break;
      }
      prev = next;
      gx::loop_stretch(0x80029018u, 0x80029030u);
    }
    len = prev;
    g::f(2, prev);
    gx::stretch(0x80029034u, 0x80029038u);  // the branch to the quotients, f6 := f2 in its slot
    gx::skips(0x8002903Cu, 0x80029048u);    // the other side's test
  } else {
    g::pc(0x8002903Cu);
    // The likely branch's slot (f6 := 0) runs only for a sum not equal to
    // 0: negative or NaN gives the length 0.
    const bool unequal = !g::eq(s, zero);
    gx::skips(0x80028FFCu, 0x80029038u);  // the root
    gx::likely_stretch(0x8002903Cu, 0x80029048u, unequal);
    if (!unequal) gx::skips(0x80029048u, 0x80029048u);  // the annulled slot
    if (unequal) len = zero;
  }
  g::f(6, len);

  g::pc(0x8002904Cu);
  fs q = x / len;
  g::wrf(out + 0, q);
  g::pc(0x80029054u);
  q = y / len;
  g::wrf(out + 4, q);
  g::pc(0x8002905Cu);
  q = z / len;
  g::f(0, q);
  g::pc(0x80029064u);
  g::wrf(out + 8, q);  // in the return's delay slot
  gx::exit_stretch(0x8002904Cu, 0x80029064u);
  g::ret();
}
