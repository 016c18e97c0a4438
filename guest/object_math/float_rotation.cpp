// A Q14 rotation matrix built from three 16-bit angles through the
// program's single-precision sine and cosine, for the routines that combine
// it with the fixed-point matrices.
#include "guest/object_math/object_math.h"

using namespace object_math;

namespace {

constexpr u32 kFrame = 64;
enum : u32 { F_C1 = 20, F_S0 = 24, F_RA = 36, F_F20 = 40 };  // f20 .. f30 at +40 .. +60

// f0 := the routine at `fn` of x, called from `site` (the move of x into
// f12 charged with the stretch before the call).
bool trig(u32 fn, g::fs x, u32 site, g::fs* out) {
  g::f(12, x);
  if (!g::call(fn, site)) return false;
  *out = g::f(0);
  return true;
}

}  // namespace

// Angles a0, a1, a2 (low 16 bits, signed) to nine Q14 halfwords at a3; v0 = a3.
// No decision: its path runs the whole range, the six calls at the sites of
// the code's layout between the stretches.
GUEST_ROUTINE(800343E0, 8003461C) {
  gx::frame fr(kFrame, F_RA);
  const u32 sp = fr.sp();
  const s16 angle[3] = {s16(g::r(g::A0)), s16(g::r(g::A1)), s16(g::r(g::A2))};
  const u32 out = g::r(g::A3);
  g::pc(0x800343E4u);
  for (u32 i = 0; i < 3; ++i) fr.keep(g::S0 + int(i), F_S0 + 4 * i);
  for (u32 i = 0; i < 6; ++i) g::wr32(sp + F_F20 + 4 * i, g::f(20 + 2 * int(i)).bits);

  const g::fs mul = g::rdf(kRotationMul), div = g::rdf(kRotationDiv);
  g::fs theta[3];
  for (u32 i = 0; i < 3; ++i) theta[i] = (g::fs::cvt(angle[i]) * mul) / div;
  gx::stretch(0x800343E0u, 0x8003445Cu);
  g::fs c0, c1, c2, s0, s1, s2;
  if (!trig(kCos, theta[0], 0x80034460u, &c0)) return;
  gx::stretch(0x80034468u, 0x80034468u);
  if (!trig(kCos, theta[1], 0x8003446Cu, &c1)) return;
  g::pc(0x80034474u);
  g::wr32(sp + F_C1, c1.bits);
  gx::stretch(0x80034474u, 0x80034478u);
  if (!trig(kCos, theta[2], 0x8003447Cu, &c2)) return;
  gx::stretch(0x80034484u, 0x80034488u);
  if (!trig(kFloatSine, theta[0], 0x8003448Cu, &s0)) return;
  gx::stretch(0x80034494u, 0x80034494u);
  if (!trig(kFloatSine, theta[1], 0x80034498u, &s1)) return;
  gx::stretch(0x800344A0u, 0x800344A0u);
  if (!trig(kFloatSine, theta[2], 0x800344A4u, &s2)) return;

  g::pc(0x800344ACu);
  c1 = g::rdf(sp + F_C1);
  const g::fs scale = g::rdf(kRotationScale);
  const g::fs s0s1 = s0 * s1, s0c1 = s0 * c1;
  // The nine elements in order, each sum's products left to right.
  const g::fs p00 = -(s0s1 * s2);
  const g::fs e00 = p00 + c1 * c2;
  const g::fs p01 = s0s1 * c2;
  const g::fs e01 = p01 + c1 * s2;
  const g::fs e02 = (-c0) * s1;
  const g::fs e10 = (-c0) * s2;
  const g::fs e11 = c0 * c2;
  const g::fs p20 = s0c1 * s2;
  const g::fs e20 = p20 + s1 * c2;
  const g::fs p21 = -(s0c1 * c2);
  const g::fs e21 = p21 + s1 * s2;
  const g::fs e[9] = {
      e00, e01, e02, e10, e11, s0, e20, e21, c0 * c1,
  };
  for (u32 i = 0; i < 9; ++i) g::wr16(out + 2 * i, u16(u32(g::fs::trunc(e[i] * scale))));
  g::r(g::V0, out);
  g::pc(0x800345D8u);
  for (u32 i = 0; i < 6; ++i) g::f(20 + 2 * int(i), g::rdf(sp + F_F20 + 4 * i));
  for (u32 i = 0; i < 3; ++i) fr.restore(g::S0 + int(i), F_S0 + 4 * i);
  fr.pop();
  gx::exit_stretch(0x800344ACu, 0x8003461Cu);
  g::ret();
}
