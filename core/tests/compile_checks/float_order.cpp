// Compiled, not run: two guest float operations side by side in one
// expression must not compile, since C++ leaves their order open. Each
// FORM number is one refused form; FORM 0 holds the forms that stay
// allowed (an operation meeting a plain value or a named intermediate).
#include "core/guest.h"

using g::fr;
using g::fs;

namespace {

FS_SEQUENCED(take_two);
void take_two(fs, fs) {}

}  // namespace

void forms(fs a, fs b, fs c, fs d, s32 i, s32 j) {
#if FORM == 0
  const fs t0 = a * b;
  (void)(t0 + c * d);
  const fr named = a * b;
  (void)(named + c * d);
  (void)(a * b + c);
  (void)(g::rdf(0x80000000u) + c * d);
  (void)g::lt(a * b, c);
  (void)g::eq(a, c * d);
  (void)g::le(named, c * d);
  (void)(-(a * b) + c);
  (void)((a * b).abs() + c);
  take_two(a * b, c);
  take_two(t0, c * d);
  (void)fs::trunc(fs::cvt(i) + a);
#elif FORM == 1
  (void)(a * b + c * d);
#elif FORM == 2
  (void)((a + b) * (c - d));
#elif FORM == 3
  (void)(a / b - c / d);
#elif FORM == 4
  (void)(fs::cvt(i) / fs::cvt(j));
#elif FORM == 5
  (void)(fs::sqrt(a) * fs::sqrt(b));
#elif FORM == 6
  (void)g::lt(a * b, c * d);
#elif FORM == 7
  (void)g::eq(a + b, c + d);
#elif FORM == 8
  (void)g::le(a - b, c - d);
#elif FORM == 9
  (void)(-(a * b) + -(c * d));
#elif FORM == 10
  (void)((a * b).abs() + (c * d).abs());
#elif FORM == 11
  take_two(a * b, c * d);
#endif
  (void)a, (void)b, (void)c, (void)d, (void)i, (void)j;
}
