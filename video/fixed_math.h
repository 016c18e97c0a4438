// Float-to-integer conversions with the results the renderer was tuned on:
// a truncating conversion whose value does not fit in 32 bits (NaN, infinity,
// out of range) gives the most negative integer, as the processor's own
// truncating conversion does. C++ leaves those cases undefined, so every
// conversion of a value that can come from guest data goes through here.
#pragma once
#include <cmath>
#include <cstdint>
#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "core/types.h"

// Truncation toward zero; INT32_MIN when the value is NaN or outside the
// 32-bit range. On x86 the truncating conversion instruction gives exactly
// that; elsewhere the range is tested first.
inline s32 f2i_trunc(double x) {
#if defined(__SSE2__) || defined(_M_X64)
  return _mm_cvttsd_si32(_mm_set_sd(x));
#else
  if (x > -2147483649.0 && x < 2147483648.0) return s32(x);
  return INT32_MIN;
#endif
}

// Rounding up without a library call (the baseline instruction set has no
// rounding instruction): exact for every double; NaN and infinities pass
// through.
inline double ceil_fast(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return x;  // 2^52: already integral, or not finite
  const double t = double(s64(x));
  return t < x ? t + 1.0 : t;
}

// Clamp an integer result into lo..hi.
inline s64 clamp_s64(s64 v, s64 lo, s64 hi) { return v < lo ? lo : (v > hi ? hi : v); }
