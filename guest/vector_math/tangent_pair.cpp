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
// r = (x - n * H) + n * L, with n the reduction quotient as a single: the
// six words from `first` (the load of H) on.
fr reduce(fs x, fs n, const tangent_consts& k, u32 first) {
  g::pc(first + 4);
  fs r = x - n * g::rdf(k.high);
  g::pc(first + 20);
  r = r + n * g::rdf(k.low);
  gx::stretch(first, first + 20);
  return g::fr(r);
}

// Nine passes c = r² / (k - c), k = 19, 17, ..., 3; f4 = r², v1 and v0 as
// the loop leaves them.
fr fraction(fs r, u32 head) {
  g::pc(head - 12);
  const fs sq = r * r;
  g::f(4, sq);
  fs c = fs::of_bits(0);
  gx::stretch(head - 12, head - 4);  // r², c := 0, v1 := 19
  for (s32 k = 19; k >= 3; k -= 2) {
    g::pc(head + 8);
    const fs d = fs::cvt(k) - c;
    g::pc(head + 28);
    c = sq / d;
    gx::loop_stretch(head, head + 28);  // the pass, its quotient in the branch's slot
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
  // The quotient; the sign test, whose likely branch for a negative (or
  // NaN) x runs the sum in its slot and skips the other addend's two words.
  gx::stretch(0x80029200u, nonneg ? 0x80029224u : 0x8002921Cu);
  if (!nonneg) gx::skips(0x80029220u, 0x80029224u);  // the other addend

  g::pc(0x80029228u);
  g::wr32(out, u32(fs::trunc(rounded)));
  const fs n = fs::cvt(g::rds32(out));
  gx::stretch(0x80029228u, 0x80029234u);  // n stored through a1 and read back
  const fs r = reduce(x, n, k, 0x80029238u);
  g::f(12, r);
  const fs c = fraction(r, 0x8002925Cu);

  g::pc(0x80029280u);
  const fs d = g::rdf(k.one) - c;
  g::pc(0x80029288u);
  g::f(0, r / d);
  gx::exit_stretch(0x8002927Cu, 0x80029288u);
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
  gx::stretch(0x8002928Cu, 0x800292ACu);  // the frame, the quotient and the sign test
  g::pc(nonneg ? 0x800292B4u : 0x800292CCu);
  const fs rounded = q + g::rdf(nonneg ? k.add_nonneg : k.add_neg);
  g::wr32(sp, u32(fs::trunc(rounded)));
  if (nonneg) {
    gx::stretch(0x800292B0u, 0x800292C4u);  // with the branch past the other sum
    gx::skips(0x800292C8u, 0x800292D4u);
  } else {
    gx::skips(0x800292B0u, 0x800292C4u);  // the other sum
    gx::stretch(0x800292C8u, 0x800292D4u);
  }

  g::pc(0x800292D8u);
  const fs n = fs::cvt(g::rds32(sp));
  gx::stretch(0x800292D8u, 0x800292DCu);  // n read back
  const fs r = reduce(x, n, k, 0x800292E0u);
  const fs c = fraction(r, 0x80029304u);

  g::pc(0x80029328u);
  const fs d = g::rdf(k.one) - c;
  const u32 odd = g::rd32(sp) & 1u;
  g::r(g::V0, odd);
  g::pc(0x80029338u);
  const fs t = r / d;
  g::f(12, t);
  gx::stretch(0x80029324u, 0x80029338u);  // the denominator, n's parity and t in the branch's slot
  if (!odd) {
    g::f(0, t);
    gx::stretch(0x8002933Cu, 0x80029340u);
    gx::skips(0x80029344u, 0x80029360u);  // the odd quotient's correction
  } else {
    gx::skips(0x8002933Cu, 0x80029340u);  // the even quotient's result
    g::pc(0x8002934Cu);
    g::f(0, zero);
    gx::stretch(0x80029344u, 0x80029358u);  // the test of t = 0
    if (!g::eq(t, zero)) {
      g::pc(0x80029360u);
      g::f(0, g::rdf(k.odd) / t);
      gx::stretch(0x8002935Cu, 0x80029360u);
    } else {
      gx::skips(0x8002935Cu, 0x80029360u);  // the quotient
    }
  }
  g::pc(0x80029364u);
  fr.pop();
  gx::exit_stretch(0x80029364u, 0x8002936Cu);  // sp restored, the return
  g::ret();
}
