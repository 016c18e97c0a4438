// Guest data of the geometry chip's float words: the chip's split float
// format (a 16-bit exponent E over a Q14 mantissa halfword, value
// mantissa / 16384 * 2^(E - 32)), the conversions from and to single
// precision, and the view parameter block built from the view record.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace k3p7_words {

// ---- routines ------------------------------------------------------------------------------
constexpr u32 kToChipFloat = 0x800297E8u;    // f12 = single; v0 = chip float
constexpr u32 kFromChipFloat = 0x80029858u;  // a0 = chip float; f0 = single
constexpr u32 kFourFromArray = 0x800298CCu;  // a0 = group 0-5, a1 = four singles, a2 = halfword array
using prog::kViewWords;

// ---- data -----------------------------------------------------------------------------------
constexpr u32 kGroupOffsets = 0x802C2E40u;  // six words: start of group i in halfwords
constexpr u32 kViewBlockBytes = 186;

// The view record's angle reduction and tangent: divisor, quadrant divisor,
// the two rounding addends, the two reduction constants, the continued
// fraction's first term and the odd-quotient numerator.
constexpr u32 kAngleDivisor = 0x802BFA44u;   // K0
constexpr u32 kQuadrant = 0x802BFA48u;       // K1
constexpr u32 kRoundNonNeg = 0x802BFA4Cu;    // K2
constexpr u32 kRoundNeg = 0x802BFA50u;       // K3
constexpr u32 kReduceSub = 0x802BFA54u;      // K4
constexpr u32 kReduceAdd = 0x802BFA58u;      // K5
constexpr u32 kFractionFirst = 0x802BFA5Cu;  // K6
constexpr u32 kOddNumerator = 0x802BFA60u;   // K7

// ---- the two conversions (integer work only, no FPU operation) ----------------------------
// Single-precision bits to a chip float: exponent e - 95, mantissa 0x4000 |
// the fraction's top 14 bits, or 0x8000 | the top bits of the fraction's
// negation for a negative value; +0 and -0 give 0.
inline u32 chip_from_single(u32 b) {
  const u32 s = b >> 31, e = (b >> 23) & 0xFFu, m = b & 0x7FFFFFu;
  if (m == 0 && e == 0) return 0;
  const u32 E = e - 95u;
  const u32 mh = s == 0 ? (0x4000u | (m >> 9)) : (0x8000u | (((0u - m) & 0x7FFFFFu) >> 9));
  return (E << 16) | mh;
}
// A chip float back to single-precision bits (sign bit 15, exponent bits
// 23-16, mantissa bits 13-0); the exponent sum may carry into the sign.
inline u32 single_from_chip(u32 w) {
  const u32 sign = (w >> 15) & 1u, e8 = (w >> 16) & 0xFFu, m14 = w & 0x3FFFu;
  const u32 x = (e8 + 95u) << 23;
  return sign == 0 ? (x | (m14 << 9)) : (0x80000000u | x | (((0u - m14) << 9) & 0x7FFFFFu));
}

}  // namespace k3p7_words
