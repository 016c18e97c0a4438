// Integer helpers with the board's results where plain C++ would be
// undefined: wrapping 32-bit sums, float-to-integer conversion of NaN or
// out-of-range values, and the geometry chip's 2.14 fixed-point products.
// Used by the geometry chip model and the render worker.
#pragma once
#include <cmath>

#include "core/types.h"

// 32-bit sums and differences that wrap like the hardware's adders.
inline s32 fx_add32(s32 a, s32 b) { return s32(u32(a) + u32(b)); }
inline s32 fx_sub32(s32 a, s32 b) { return s32(u32(a) - u32(b)); }

// The low 16 bits of a value, as a signed number.
inline s16 fx_low16(s64 v) { return s16(u16(u64(v))); }

// Truncation toward zero to a 32-bit integer. NaN and values outside the
// 32-bit range give 0x80000000, the x86 "integer indefinite" result that the
// conversion instructions produce.
inline s32 fx_trunc_s32(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return s32(0x80000000u);
  return s32(v);
}

// Rounding to the nearest integer with halves away from zero, then clamped
// to [lo, hi]; NaN gives 0.
inline s32 fx_round_clamp(double v, s32 lo, s32 hi) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);
  if (r <= double(lo)) return lo;
  if (r >= double(hi)) return hi;
  return s32(r);
}

// A 24-bit signed value in the low bits of `v`, sign-extended to 32 bits.
inline s32 fx_sext24(u32 v) { return s32(v << 8) >> 8; }

// 2.14 fixed point: the sum of three 16 x 16-bit products as a wrapping
// 32-bit integer, shifted right by 14, kept to its low 16 bits.
inline s16 fx_dot3_q14(s16 a0, s16 b0, s16 a1, s16 b1, s16 a2, s16 b2) {
  const u32 sum = u32(s32(a0) * b0) + u32(s32(a1) * b1) + u32(s32(a2) * b2);
  return fx_low16(s32(sum) >> 14);
}

// A vector component against 2.14 elements: the sum of three 32 x 16-bit
// products in 64 bits, shifted right by 14, kept to its low 32 bits.
inline s32 fx_dot3_vec(s32 v0, s16 m0, s32 v1, s16 m1, s32 v2, s16 m2) {
  const s64 sum = s64(v0) * m0 + s64(v1) * m1 + s64(v2) * m2;
  return s32(u32(u64(sum >> 14)));
}
