// Positional sound: the source of a sound request, seen from the current 3D
// view, becomes an attenuation (0-240, growing with the square of the
// distance) and a balance (-64 to 64, following the sideways direction).
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {
// The frame's scratch: difference vector, adjugate of the view matrix,
// view-space vector.
constexpr u32 kDiff = 16, kAdj = 28, kView = 48;
}  // namespace

GUEST_ROUTINE(8009E3E4, 8009E5BC) {
  // The split of the range's words between the steps is an estimate: the
  // entry 26 (17 of them words no step holds), the difference 12, the two
  // calls 9, the view vector's loads 8, the depth's two sign tests 2 each
  // with the sides 3 (above), 4 (below) and 5 (zero), the clamp's two tests
  // 2 each and their sides 1 each, the balance's store 2, the attenuation 30
  // and its cap 1, its store 3, the frame's reloads 4 and the return. The
  // places are plausible ones, laid out by that split (the words no step
  // holds before the difference).
  gx::frame fr(80, 76);
  fr.keep(g::S0, 64);
  fr.keep(g::S1, 68);
  fr.keep(g::S2, 72);
  const u32 entry = g::r(g::A0);
  g::r(g::S0, entry);
  g::r(g::S1, g::r(g::A1));
  g::r(g::S2, g::r(g::A2));
  g::charge(9 + 17);
  const u32 sp = fr.sp();
  for (u32 k = 0; k < 3; ++k) {
    g::pc(0x8009E44Cu + 16 * k);
    g::wr32(sp + kDiff + 4 * k, g::rd32(entry + RQ_X + 4 * k) - g::rd32(kCameraOrigin + 4 * k));
    g::charge(4);
  }
  // The view matrix's adjugate, then the difference in view space (matrix library).
  if (!gx::call2(kAdjugate, 0x8009E484u, kViewMatrix, sp + kAdj)) return;
  if (!gx::call3(kRowTimesFull, 0x8009E498u, sp + kAdj, sp + kDiff, sp + kView)) return;
  g::pc(0x8009E4A0u);
  const s32 x = g::rds32(sp + kView), y = g::rds32(sp + kView + 4);
  const s32 q = div_pow2(g::rds32(sp + kView + 8), 5);
  g::charge(8 + 2);

  s32 b;
  if (q > 0) {
    gx::skips(2 + 4 + 5);  // the test for below and the other sides
    b = gx::div_checked(u32(x), u32(q), 0x8009E4C8u, 38);
  } else {
    g::charge(2);
    if (q < 0) {
      gx::skips(3 + 5);  // the other sides
      b = gx::div_checked(0u - u32(x), u32(q), 0x8009E4DCu, 39);
    } else {
      gx::skips(3 + 4);  // the quotients' sides
      b = x < 0 ? -64 : x > 0 ? 64 : 0;
      g::charge(5);
    }
  }
  g::charge(2);
  if (b < -64) {
    b = -64;
    g::charge(1);
    gx::skips(2 + 1);  // the upper test and its clamp
  } else {
    g::charge(2);
    if (b >= 65) {
      b = 64;
      g::charge(1);
      gx::skips(1);  // the lower clamp
    } else {
      gx::skips(1 + 1);  // both clamps
    }
  }
  g::pc(0x8009E518u);
  g::wr32(g::r(g::S2), u32(b));
  g::charge(2);

  const s32 xs = div_pow2(x, 12), ys = div_pow2(y, 12), zs = div_pow2(q, 9);
  const u32 s = u32(xs) * u32(xs) + u32(ys) * u32(ys) + u32(zs) * u32(zs);
  s32 m = div_pow2(s32(s), 6);
  gx::host_multiplies(3);  // the three squares
  g::charge(30 + 3 * 3);
  if (m >= 241) {
    m = 240;
    g::charge(1);
  } else {
    gx::skips(1);  // the cap
  }
  g::pc(0x8009E59Cu);
  g::wr32(g::r(g::S1), u32(m));
  g::charge(3);
  fr.restore(g::S0, 64);
  fr.restore(g::S1, 68);
  fr.restore(g::S2, 72);
  g::charge(4);
  fr.pop();
  g::ret();
}
