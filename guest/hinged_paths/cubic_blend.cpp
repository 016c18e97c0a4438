// One value of a cubic curve at a parameter t: a start and an end value and
// two tangents weighted in the Hermite form, the weights' coefficients of t
// squared and t cubed taken from the program's data.
#include "guest/hinged_paths/hinged_paths.h"

using namespace hinged_paths;

namespace {
constexpr u32 kSquareFactor = 0x802C0B80u;  // K1, of t squared
constexpr u32 kCubeFactor = 0x802C0B84u;    // K2, of t cubed in the end value's weight
}  // namespace

// f12 = start value, f14 = end value, a2/a3 = the tangents' bits, sp+16 = t.
// f0 = the blended value.
GUEST_ROUTINE(8006FBB4, 8006FC1C) {
  const fs p0 = g::f(12), p1 = g::f(14);
  const fs m0 = fs::of_bits(g::r(g::A2)), m1 = fs::of_bits(g::r(g::A3));
  const fs t = fs::of_bits(gx::arg(4));
  g::pc(0x8006FBC0u);
  const fs u = t * t;
  const fs w = u * t;
  fs r = w + w;
  const fs b = u * g::rdf(kSquareFactor);
  r = r - b;
  r = r * p0;
  r = r + p0;
  fs h = w * g::rdf(kCubeFactor);
  h = h + b;
  h = p1 * h;
  r = r + h;
  fs k = u + u;
  k = w - k;
  k = k + t;
  k = m0 * k;
  r = r + k;
  fs n = w - u;
  n = m1 * n;
  g::f(2, u);
  g::f(4, w);
  g::f(6, b);
  g::f(8, k);
  g::f(10, n);
  g::f(14, h);
  g::f(16, t);
  g::f(0, r + n);  // in the return's delay slot
  gx::exit_stretch(0x8006FBB4u, 0x8006FC1Cu);
  g::ret();
}
