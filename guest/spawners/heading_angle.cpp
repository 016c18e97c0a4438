// Heading of a direction vector: the arctangent of its negated x and z,
// scaled to 16-bit angle units; a response routine of the shot's table whose
// result the shot keeps as the hit object's response angle.
#include "guest/spawners/spawners.h"

using namespace spawners;

// Heading of a direction vector as a signed 16-bit angle.
GUEST_ROUTINE(800850F4, 80085168) {
  gx::frame fr(24, 16, gx::charged);
  g::charge(2);
  if (!heading(g::r(g::A1), 0x8008510Cu)) return;
  const u32 n = to_angle(g::f(0), {0x802C1034u, 0x802C1038u, 0x802C103Cu});
  g::r(g::A0, n);
  g::r(g::V0, u32(s32(s16(n))));
  // The conversion's end and the result's shifts: the words of the range
  // after the conversion's test (an estimate).
  g::charge(9);
  fr.pop();
  g::ret();
}
