// Guest data of the maths library's second module: the two-argument
// arctangent, the normalised copy of a vector and the second tangent pair.
// Every constant is a single of the program's small-data area, read at every
// call and never written.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace vector_math {

// ---- routines ------------------------------------------------------------------------------
using prog::kArctan;                          // f12 = y, f14 = x; f0 = angle in radians
constexpr u32 kNormalisedCopy = 0x80028FCCu;  // f12, f14, a2 = bits of z; a3 = output
constexpr u32 kTanReduced = 0x80029200u;      // f12 = x, a1 = word for n; f0 = reduced tangent
constexpr u32 kTan = 0x8002928Cu;             // f12 = x; f0 = tangent

// ---- two-argument arctangent -----------------------------------------------------------------
constexpr u32 kAtanYNegative = 0x802BF9E0u;  // x = 0, y negative or NaN
constexpr u32 kAtanYPositive = 0x802BF9E4u;  // x = 0, y > 0
constexpr u32 kAtanXNegative = 0x802BF9E8u;  // y = 0, x not positive
constexpr u32 kAtanUpper = 0x802BF9ECu;      // upper bound of the middle range, numerator above it
constexpr u32 kAtanLower = 0x802BF9F0u;      // lower bound of the middle range
constexpr u32 kAtanLowerNum = 0x802BF9F4u;   // numerator below the middle range
constexpr u32 kAtanOne = 0x802BF9F8u;        // added to the continued fraction's tail
constexpr u32 kAtanFromA = 0x802BF9FCu;      // minuends of the reciprocal ranges
constexpr u32 kAtanFromB = 0x802BFA00u;
constexpr u32 kAtanAddLow = 0x802BFA04u;   // middle range, x not positive, result not above 0
constexpr u32 kAtanAddHigh = 0x802BFA08u;  // middle range, x not positive, result above 0

// ---- square root of the normalised copy -------------------------------------------------------
constexpr u32 kRootStart = 0x802BF9D8u;    // least start estimate
constexpr u32 kRootDivisor = 0x802BF9DCu;  // Newton step: (s / x + x) / divisor

// ---- second tangent pair: reduction divisor, the two rounding addends, the two
// reduction constants, the continued fraction's first term (and the odd-quotient
// numerator of the full tangent) ------------------------------------------------------------
struct tangent_consts {
  u32 divisor, add_nonneg, add_neg, high, low, one, odd;
};
constexpr tangent_consts kTanReducedConsts{
    0x802BFA10u, 0x802BFA18u, 0x802BFA14u, 0x802BFA1Cu, 0x802BFA20u, 0x802BFA24u, 0};
constexpr tangent_consts kTanConsts{0x802BFA28u, 0x802BFA2Cu, 0x802BFA30u, 0x802BFA34u,
                                    0x802BFA38u, 0x802BFA3Cu, 0x802BFA40u};

}  // namespace vector_math
