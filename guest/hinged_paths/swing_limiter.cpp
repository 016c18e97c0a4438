// Keeps a 16-bit angle of an object inside a range of angles and, in its two
// swing modes, moves it by a decaying rate: kicked off one end of the range,
// it comes to rest at the other (with a damped bounce, or a snap). The
// result code tells where the angle stands.
#include "guest/hinged_paths/hinged_paths.h"

using namespace hinged_paths;

// a0 = &angle (s16), a1 = &rate (s16), a2/a3 = the range's bounds, sp+16 = mode.
// v0 = 0-6.
GUEST_ROUTINE(8006ED84, 8006EF98) {
  const u32 angle_at = g::r(g::A0), rate_at = g::r(g::A1);
  const s32 a2 = g::rs(g::A2), a3 = g::rs(g::A3);
  const s32 mode = s32(gx::arg(4));
  g::pc(0x8006ED84u);
  s32 w = g::rds16(angle_at);
  s32 sign = 1, upper = a2, lower = a3;
  g::charge(8);
  if (a2 < a3) {
    sign = -1;
    upper = s32(0u - u32(a2));
    lower = s32(0u - u32(a3));
    w = s32(0u - u32(w));
    g::charge(4);
  }
  auto store_angle = [&](s32 v) { g::wr16(angle_at, u16(u32(mul(sign, v)))); };
  auto finish = [&](u32 result) {
    g::r(g::V0, result);
    g::charge(2);
    g::ret();
  };

  // Wrap into the range, then clamp what lies outside it.
  g::pc(0x8006EDB0u);
  if (w > upper) {
    do {
      w = s32(u32(w) - 0x10000u);
      g::loop(4);
    } while (w > upper);
  }
  g::pc(0x8006EDD0u);
  if (w < lower) {
    do {
      w = s32(u32(w) + 0x10000u);
      g::loop(4);
    } while (w < lower);
  }
  g::pc(0x8006EDF0u);
  g::charge(4);
  if (w > upper) {
    const s32 d = s32(u32(w) - u32(upper));
    g::charge(6);
    if (!(d <= 0x4000 && g::rds16(rate_at) < 0)) {
      w = d <= 0x7FFF ? upper : lower;
      store_angle(w);
      g::charge(6);
    }
  }

  // Mode.
  g::pc(0x8006EE30u);
  g::charge(6);
  if (mode != 1 && mode != 2) {
    return finish(w == lower ? 1u : w == upper ? 4u : 0u);
  }
  if (mode == 1) {
    if (w == upper) return finish(4);
    if (w == lower) g::wr16(rate_at, 0x580);
  } else {
    if (w == lower) return finish(1);
    if (w == upper) g::wr16(rate_at, u16(-0x480));
  }

  // Swing step.
  g::pc(0x8006EE80u);
  g::charge(4);
  if (g::rds16(prog::kPause) != 0) return finish(mode == 1 ? 2u : 5u);
  s32 r = g::rds16(rate_at);
  w = s32(u32(w) + u32(r));
  const s32 q = r / 15;
  gx::host_divides(1);  // its cycles in the 44
  g::charge(44);
  if (q != 0) {
    r -= q;
  } else if (r >= 5) {
    r -= 1;
  } else if (r <= -5) {
    r += 1;
  }
  u32 result;
  if (mode == 1) {
    g::charge(8);
    if (r >= 0) {
      if (w <= upper) {
        result = 2;
      } else if (s32(u32(w) - u32(upper)) <= 0x300) {
        w = upper;
        result = 3;
      } else {
        r = -(r >> 2);
        result = 2;
      }
    } else {
      if (w >= upper) {
        result = 2;
      } else if (s32(u32(upper) - u32(w)) <= 0x300) {
        w = upper;
        result = 3;
      } else {
        r = -(r >> 2);
        result = 2;
      }
    }
  } else {
    g::charge(4);
    if (w > lower) {
      result = 5;
    } else {
      w = lower;
      result = 6;
    }
  }
  g::pc(0x8006EF80u);
  g::wr16(rate_at, u16(r));
  store_angle(w);
  g::charge(4);
  finish(result);
}
