// A second copy of the library's two tangent routines, each with its own
// block of constants: the tangent of the reduced argument with the reduction
// quotient written through a pointer, and the full tangent with the
// correction for an odd quotient.
#include "guest/vector_math/vector_math.h"

using namespace vector_math;
using g::fr;
using g::fs;

namespace {

FS_SEQUENCED(reduce);
// r = (x - n * H) + n * L, with n the reduction quotient as a single.
fr reduce(fs x, fs n, const tangent_consts& k, u32 at) {
  g::pc(at);
  fs r = x - n * g::rdf(k.high);
  g::pc(at + 16);
  r = r + n * g::rdf(k.low);
  g::charge(6);
  return g::fr(r);
}

// Nine passes c = r² / (k - c), k = 19, 17, ..., 3; f4 = r², v1 and v0 as
// the loop leaves them.
fr fraction(fs r, u32 head) {
  g::pc(head - 12);
  const fs sq = r * r;
  g::f(4, sq);
  fs c = fs::of_bits(0);
  g::charge(3);
  for (s32 k = 19; k >= 3; k -= 2) {
    g::pc(head + 8);
    const fs d = fs::cvt(k) - c;
    g::pc(head + 28);
    c = sq / d;
    g::loop(8);
  }
  g::f(2, c);
  g::r(g::V1, 1);
  g::r(g::V0, 1);
  return g::fr(c);
}

}  // namespace

// Reduced tangent: f12 = x, a1 = the word that receives the quotient n.
GUEST_ROUTINE(80029200, 80029288) {
  const tangent_consts& k = kTanReducedConsts;
  const fs x = g::f(12);
  const u32 out = g::r(g::A1);
  const fs zero = fs::of_bits(0);
  g::pc(0x80029204u);
  const fs q = x / g::rdf(k.divisor);
  g::pc(0x80029210u);
  const bool nonneg = g::le(zero, x);
  g::pc(nonneg ? 0x80029224u : 0x8002921Cu);
  const fs rounded = q + g::rdf(nonneg ? k.add_nonneg : k.add_neg);
  g::charge(nonneg ? 10 : 8);

  g::pc(0x80029228u);
  g::wr32(out, u32(fs::trunc(rounded)));
  const fs n = fs::cvt(g::rds32(out));
  g::charge(4);
  const fs r = reduce(x, n, k, 0x8002923Cu);
  g::f(12, r);
  const fs c = fraction(r, 0x8002925Cu);

  g::pc(0x80029280u);
  const fs d = g::rdf(k.one) - c;
  g::pc(0x80029288u);
  g::f(0, r / d);
  g::charge(2);
  g::ret();
}

// Tangent: f12 = x; n kept in the word at the caller's sp - 8.
GUEST_ROUTINE(8002928C, 8002936C) {
  const tangent_consts& k = kTanConsts;
  g::frame fr(8);
  const u32 sp = g::r(g::SP);
  const fs x = g::f(12);
  const fs zero = fs::of_bits(0);
  g::pc(0x80029294u);
  const fs q = x / g::rdf(k.divisor);
  g::pc(0x800292A0u);
  const bool nonneg = g::le(zero, x);
  g::r(g::V1, sp);
  g::charge(9);
  g::pc(nonneg ? 0x800292B4u : 0x800292CCu);
  const fs rounded = q + g::rdf(nonneg ? k.add_nonneg : k.add_neg);
  g::wr32(sp, u32(fs::trunc(rounded)));
  g::charge(nonneg ? 6 : 4);

  g::pc(0x800292D8u);
  const fs n = fs::cvt(g::rds32(sp));
  g::charge(2);
  const fs r = reduce(x, n, k, 0x800292E4u);
  const fs c = fraction(r, 0x80029304u);

  g::pc(0x80029328u);
  const fs d = g::rdf(k.one) - c;
  const u32 odd = g::rd32(sp) & 1u;
  g::r(g::V0, odd);
  g::pc(0x80029338u);
  const fs t = r / d;
  g::f(12, t);
  g::charge(6);
  if (!odd) {
    g::f(0, t);
    g::charge(2);
  } else {
    g::pc(0x8002934Cu);
    g::f(0, zero);
    g::charge(6);
    if (!g::eq(t, zero)) {
      g::pc(0x80029360u);
      g::f(0, g::rdf(k.odd) / t);
      g::charge(2);
    }
  }
  g::pc(0x80029364u);
  g::charge(1);
  fr.pop();
  g::ret();
}
