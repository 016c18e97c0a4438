// Steps that many guest routines share word for word: the compiler's
// single-to-unsigned conversion, an arctangent's radians turned into a 16-bit
// angle, and the arctangent call itself. A routine passes its own literal
// addresses, call sites and charges; the float operations run in the order
// the program gives them.
#pragma once
#include "core/guest.h"
#include "guest/program_addresses.h"

namespace pose_maths {

using g::fs;

// The compiler's single-to-unsigned conversion against `split` (2^31 in the
// program's data): below it, trunc(v); at or above it (an ordered compare,
// false for NaN), trunc(v - split) with bit 31 set, `high_charge` charged.
inline u32 unsigned_word(fs v, fs split, int high_charge = 0) {
  if (g::le(split, v)) {
    g::charge(high_charge);
    return u32(fs::trunc(v - split)) | 0x80000000u;
  }
  return u32(fs::trunc(v));
}

// An arctangent result r turned into the 16-bit angle unit with the triple
// of singles at k (multiplier, divisor, split): t = (r * K0) / K1, the
// product first, then the unsigned conversion of t against K2. The routine's
// charge for the step is `charge`, and `high_charge` more when t reaches the
// split. The caller keeps the low 16 bits (or the whole word).
inline u32 angle_word(fs r, u32 k, int charge, int high_charge = 0) {
  const fs p = r * g::rdf(k);
  const fs t = p / g::rdf(k + 4);
  const fs split = g::rdf(k + 8);
  g::charge(charge);
  return unsigned_word(t, split, high_charge);
}

FS_SEQUENCED(arctan);
// f0 := atan2(y, x): f12 and f14 set (two moves charged), the arctangent
// called at `site`. False while an unwind passes.
[[nodiscard]] inline bool arctan(fs y, fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(prog::kArctan, site);
}

}  // namespace pose_maths
