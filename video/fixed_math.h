// Float-to-integer conversions with the results the renderer was tuned on:
// a truncating conversion whose value does not fit in 32 bits (NaN, infinity,
// out of range) gives the most negative integer, as the processor's own
// truncating conversion does. C++ leaves those cases undefined, so every
// conversion of a value that can come from guest data goes through here.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/types.h"

// Truncation toward zero; INT32_MIN when the value is NaN or outside the
// 32-bit range.
inline s32 f2i_trunc(double x) {
  if (x > -2147483649.0 && x < 2147483648.0) return s32(x);
  return INT32_MIN;
}

// The same after rounding up (ceil), used for pixel-centre coverage.
inline s32 f2i_ceil(double x) { return f2i_trunc(std::ceil(x)); }

// Clamp an integer result into lo..hi.
inline s64 clamp_s64(s64 v, s64 lo, s64 hi) { return v < lo ? lo : (v > hi ? hi : v); }
