// Distance-scaled marker: a model that takes the view's own first two angles,
// spins about its third, and grows with the square root of its distance so
// that it stays readable at range.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr u32 kAnimTable = 0x80232E74u;  // 16 s32 model offsets from 0x820, one per phase
using g::fr;
using g::fs;

// f0 := sqrt(v) through the program's square root.
bool square_root(fs v, u32 site, fs* out) {
  g::f(12, v);
  g::charge(1);
  if (!g::call(kSqrt, site)) return false;
  *out = g::f(0);
  return true;
}
}  // namespace

// (marker record): X, Y, Z, kind.
GUEST_ROUTINE(80093164, 8009330C) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(48, 40);
  g::charge(3);  // the frame's words before the clock's load (an estimate, as the split below)
  g::pc(0x80093170u);
  const s32 w = g::rds32(kFrameClock);
  const s32 q = w / 6;  // a multiply-high by 0x2AAAAAAB
  const s32 p = q - 16 * (q / 16);
  gx::host_multiplies(1);
  g::charge(19 + 3);
  const fs dx = fs::cvt(s32(g::rd32(rec) - g::rd32(kViewX)));
  const fs dy = fs::cvt(s32(g::rd32(rec + 4) - g::rd32(kViewY)));
  const fs dz = fs::cvt(s32(g::rd32(rec + 8) - g::rd32(kViewZ)));
  const fs t0 = dx * dx;
  const fs t1 = t0 + dy * dy;
  const fs d2 = t1 + dz * dz;
  g::charge(18);
  fs d, r;
  if (!square_root(d2, 0x80093208u, &d)) return;
  if (!square_root(d, 0x80093214u, &r)) return;
  g::pc(0x8009321Cu);
  const s32 s = s32(u32(fs::trunc(r)) << 2);
  g::charge(5);
  if (s == 0) {
    gx::skips(38 + 10);  // the model, the spin and the scaled draw
  } else {
    const u32 scale = s > 0x7FFF ? 0x7FFFu : u32(s);
    const s32 kind = g::rds32(rec + 12);
    u32 model, spin;
    if (kind == 2) {
      model = 0x820u + g::rd32(kAnimTable + 4u * u32(p));
      spin = (3u * u32(w)) << 11;
    } else {
      model = 0x819u + 6u * u32(kind);
      spin = (3u * u32(w)) << 9;
    }
    g::charge(38);  // the scale, the model and the spin (the split between the steps is an estimate)
    if (!scaled_draw(0x800932E8u, sx16(model), g::rd32(rec), g::rd32(rec + 4), g::rd32(rec + 8),
                     sx16(g::rd16(kViewAngles)), sx16(g::rd16(kViewAngleY)), sx16(spin), scale))
      return;
  }
  g::pc(0x800932F0u);
  g::charge(6);
  fr.pop();
  g::ret();
}
