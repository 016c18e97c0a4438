// The program's signed divide with the checks its compiler puts after it,
// as the routines whose descriptions give only their ranges lay it out: a
// branch over break 7 for a divisor of 0, the divisor's test for -1 and, on
// -1, the dividend's test for 0x80000000 over break 6, then the quotient's
// move. The layout is an estimate: the divide and 10 words, of which a
// divisor of -1 runs 8 and any other 6 (the breaks are left out; the one
// that traps is told by gx::div_checked).
#pragma once
#include <algorithm>

#include "guest/gx.h"

namespace gx {

constexpr int kCheckedQuotientWords = 1 + 10;

// The quotient n / d of the divide at `at`, charged `cycles`, break 6 at
// `overflow_at`.
inline s32 checked_quotient(u32 n, s32 d, u32 at, int cycles, u32 overflow_at) {
  const s32 q = div_checked(n, u32(d), at, cycles);
  if (d == -1) {
    // The tests up to break 6 run before it, as many as the words between
    // the divide and break 6 hold (where the routine's layout puts break 6
    // nearer), the rest with the quotient's move after it.
    const int before = overflow_at > at ? std::min(7, int((overflow_at - at) / 4) - 1) : 0;
    g::charge(before);
    if (n == 0x80000000u) {
      g::pc(overflow_at);
      brk(6);
    }
    g::charge(8 - before);
    skips(2);  // break 7 and break 6
  } else {
    g::charge(6);
    skips(4);  // break 7, the dividend's test and break 6
  }
  return q;
}

}  // namespace gx
