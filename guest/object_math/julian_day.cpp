// The Julian day number of a Gregorian date, with the formula's divisions
// made in single precision and each quotient truncated toward zero.
#include "guest/object_math/object_math.h"

using namespace object_math;

// v0 = the Julian day number of year a0, month a1 (1 = January), day a2.
GUEST_ROUTINE(80034620, 80034718) {
  const u32 year = g::r(g::A0), month = g::r(g::A1), day = g::r(g::A2);
  g::fs k[8];
  for (u32 i = 0; i < 8; ++i) k[i] = g::rdf(kJulianConstants + 4 * i);
  g::pc(0x80034620u);
  // January and February count as months 13 and 14 of the year before.
  const s32 q = g::fs::trunc((g::fs::cvt(s32(month)) - k[1]) / k[2]);
  const g::fs t0 = g::fs::cvt(s32(year)) + k[0];
  const s32 a = g::fs::trunc(((t0 + g::fs::cvt(q)) * k[3]) / k[4]);
  u32 r = (u32(a) - 32075u) + day;
  const s32 b = g::fs::trunc((g::fs::cvt(s32(month - (12u * u32(q) + 2u))) * k[5]) / k[2]);
  r += u32(b);
  const s32 c = g::fs::trunc(g::fs::cvt(s32(year + 4900u + u32(q))) / k[6]);
  const s32 e = g::fs::trunc((g::fs::cvt(c) * k[7]) / k[4]);
  g::r(g::V0, r - u32(e));
  gx::exit_stretch(0x80034620u, 0x80034718u);
  g::ret();
}
