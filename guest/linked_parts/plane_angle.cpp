// The heading of a vector in the plane of two directions: its components
// along the unit vectors of two Q14 rows of an orientation, then the angle of
// that point by the two-argument arctangent.
#include "guest/linked_parts/linked_parts.h"

using namespace linked_parts;

namespace {

// The component of v along the direction of the three halfwords at `dir`;
// `before` words of the caller's (the call's moves) run before the divide.
fr component(u32 v, u32 dir, u32 div_at, int before) {
  const fs p0 = fs::cvt(g::rds16(dir)), p1 = fs::cvt(g::rds16(dir + 2)), p2 = fs::cvt(g::rds16(dir + 4));
  const fs t0 = p0 * g::rdf(v);
  const fs t1 = t0 + (p1 * g::rdf(v + 4));
  const fs dot = t1 + (p2 * g::rdf(v + 8));
  const fs t2 = p0 * p0;
  const fs t3 = t2 + (p1 * p1);
  const fs norm = t3 + (p2 * p2);
  g::charge(26);
  const fs len = guarded_root(norm);
  g::charge(2 + before);
  g::pc(div_at);
  return dot / len;
}

}  // namespace

// a0 = three singles, a1 and a2 = three halfwords each: f0 = the angle.
GUEST_ROUTINE(800519E8, 80051B30) {
  const u32 v = g::r(g::A0), p = g::r(g::A1), q = g::r(g::A2);
  gx::frame fr(24, 16);
  g::charge(2);
  // The first divide's address is an estimate past the words before it.
  const fs x = component(v, p, 0x80051A70u, 0);
  g::f(14, x);
  // The arctangent's moves (11, an estimate: the jal at 0x80051B1C leaves
  // no more) run before its jal, the division in the jal's delay slot.
  const fs y = component(v, q, 0x80051B20u, 11);
  g::f(12, y);
  if (!g::call(kArctan, 0x80051B1Cu)) return;
  g::pc(0x80051B24u);
  g::charge(2);  // the two words between the call's return and the jr ra
  fr.pop();
  g::ret();
}
