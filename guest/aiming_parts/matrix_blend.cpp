// The step that turns an aiming part's matrix toward its aim: rows 1 and 2 of
// a Q14 matrix are blended toward two target directions by one weight, and a
// new orthogonal matrix is built from them (row 1 normalised, row 0 their
// normalised cross product, row 2 the cross product of rows 0 and 1).
#include "guest/aiming_parts/aiming_parts.h"

using namespace aiming_parts;

namespace {

constexpr u32 kWeightMax = 0x802C044Cu;  // upper bound of the weight, and the whole when unclamped
constexpr u32 kWhole = 0x802C0450u;      // the whole when the weight was clamped
constexpr u32 kRow1Length = 0x802C0454u;
constexpr u32 kRow0Length = 0x802C0458u;

}  // namespace

// a0 = source matrix, a1 = first target (three singles), a2 = second target,
// a3 = the weight's bits, fifth argument = output matrix. v0 = 1 when the
// output is complete, 0 when a vector to normalise has no length.
GUEST_ROUTINE(80053DE4, 8005413C) {
  const u32 src = g::r(g::A0), p = g::r(g::A1), q = g::r(g::A2);
  const g::frame fr(24);
  const u32 sp = g::r(g::SP);
  const fs t = fs::of_bits(g::r(g::A3));
  g::f(12, t);
  const u32 out = g::rd32(sp + 40);
  g::r(g::A3, out);
  g::charge(4);

  // The weight clamped to [0, max] and its complement.
  g::pc(0x80053DF4u);
  fs w, m;
  if (g::lt(t, zero())) {
    w = zero();
    m = g::rdf(kWhole) - w;
  } else if (g::lt(g::rdf(kWeightMax), t)) {
    w = g::rdf(kWeightMax);
    m = g::rdf(kWhole) - w;
  } else {
    w = t;
    m = g::rdf(kWeightMax) - t;
  }
  g::f(12, w);
  g::f(14, m);
  g::charge(gx::words(0x80053DF4u, 0x80053E24u));

  // Row 1 toward the first target, normalised into output row 1.
  g::pc(0x80053E28u);
  for (u32 k = 0; k < 3; ++k) {
    const fs t0 = m * fs::cvt(elem(src, 1, k));
    g::wrf(sp + 4 * k, t0 + (w * g::rdf(p + 4 * k)));
  }
  fs u0 = g::rdf(sp), u1 = g::rdf(sp + 4), u2 = g::rdf(sp + 8);
  const fs t1 = u0 * u0;
  const fs t2 = t1 + (u1 * u1);
  const fs len = length(t2 + (u2 * u2));
  g::charge(gx::words(0x80053E28u, 0x80053EC0u));
  // The test (0x80053EC4-0x80053ED8): the compare, the branch and its
  // slot; the exit's v0 = 0 before its return (whose pair is the caller's).
  g::pc(0x80053EC4u);
  if (g::le(len, zero())) {
    g::r(g::V0, 0);
    g::charge(4);
    gx::skips(gx::words(0x80053EDCu, 0x8005413Cu));  // steps 6 to 13
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(3);  // the exit's v0 and its return
  const fs gain = g::rdf(kRow1Length) / len;
  for (u32 k = 0; k < 3; ++k) g::wr16(out + 6 + 2 * k, u16(fs::trunc(g::rdf(sp + 4 * k) * gain)));
  g::charge(3 + gx::words(0x80053EDCu, 0x80053F28u));

  // Row 2 toward the second target; row 0 from the cross product of the
  // new row 1 (as stored) with it.
  g::pc(0x80053F2Cu);
  for (u32 k = 0; k < 3; ++k) {
    const fs t3 = m * fs::cvt(elem(src, 2, k));
    g::wrf(sp + 12 + 4 * k, t3 + (w * g::rdf(q + 4 * k)));
  }
  const fs v0 = g::rdf(sp + 12), v1 = g::rdf(sp + 16), v2 = g::rdf(sp + 20);
  const fs n0 = fs::cvt(elem(out, 1, 0)), n1 = fs::cvt(elem(out, 1, 1)), n2 = fs::cvt(elem(out, 1, 2));
  const fs t4 = n1 * v2;
  g::wrf(sp, t4 - (v1 * n2));
  const fs t5 = n2 * v0;
  g::wrf(sp + 4, t5 - (v2 * n0));
  const fs t6 = n0 * v1;
  g::wrf(sp + 8, t6 - (v0 * n1));
  u0 = g::rdf(sp);
  u1 = g::rdf(sp + 4);
  u2 = g::rdf(sp + 8);
  const fs t7 = u0 * u0;
  const fs t8 = t7 + (u1 * u1);
  const fs len2 = length(t8 + (u2 * u2));
  g::charge(gx::words(0x80053F2Cu, 0x80054054u));
  // The second test (0x80054058-0x8005406C), as the first.
  g::pc(0x80054058u);
  if (g::le(len2, zero())) {
    g::r(g::V0, 0);
    g::charge(4);
    gx::skips(gx::words(0x80054070u, 0x8005413Cu));  // steps 11 to 13
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(3);  // the exit's v0 and its return
  const fs gain0 = g::rdf(kRow0Length) / len2;
  for (u32 k = 0; k < 3; ++k) g::wr16(out + 2 * k, u16(fs::trunc(g::rdf(sp + 4 * k) * gain0)));
  g::charge(3 + gx::words(0x80054070u, 0x800540BCu));

  // Row 2 = row 0 x row 1 in Q14 integers.
  g::pc(0x800540C0u);
  auto o = [out](u32 r, u32 c) { return elem(out, r, c); };
  g::wr16(out + 12, u16(q14(mul(o(0, 1), o(1, 2)) - mul(o(1, 1), o(0, 2)))));
  g::wr16(out + 14, u16(q14(mul(o(0, 2), o(1, 0)) - mul(o(1, 2), o(0, 0)))));
  g::wr16(out + 16, u16(q14(mul(o(0, 0), o(1, 1)) - mul(o(1, 0), o(0, 1)))));
  gx::host_multiplies(6);
  g::charge(gx::words(0x800540C0u, 0x8005412Cu) + 3 * 6);
  // v0 = 1 and the two instructions before the return (its pair is the
  // caller's).
  g::pc(0x80054130u);
  g::r(g::V0, 1);
  g::charge(2);
  fr.pop();
  g::ret();
}
