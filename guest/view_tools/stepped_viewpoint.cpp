// The button-stepped flight of a tool viewpoint: five pairs of inputs, each
// through a tap-or-hold counter (one step on release of a short press, one
// step a frame from the seventh frame of a hold), turn the viewpoint, raise
// it, and move it forwards and sideways along its heading.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;
using g::fr;
using g::fs;

namespace {

constexpr u32 kFrame = 64;
constexpr u32 kRaSlot = 36;
constexpr u32 kPi = 0x40490FDBu;        // single-precision pi, built in the code
constexpr u32 kHalfTurn = 0x47000000u;  // 32768.0

// The words of the steps, on the path that runs them: a counter's copy (its
// test, the release, the count with its two tests, the two holds), the
// direct targets' sums, the heading, the two moves and the end. The split
// between the steps is an estimate: the description gives only the range,
// and the steps hold in proportion the words of it that none of them names.
constexpr int kCounterTest = 7, kRelease = 7, kCount = 13, kHold = 2;
constexpr int kCounter = kCounterTest + kRelease + kCount + 2 * kHold;
constexpr int kEntry = 30, kTargetSum = 5, kHeading = 7, kCosSin = 1 + 2 + 2 + 2 + 1, kMove = 17, kEnd = 17,
              kReturn = 2;
constexpr int kSteps = kEntry + 5 * kCounter + 3 * kTargetSum + 2 * (kHeading + kCosSin + kMove) + kEnd + kReturn;
static_assert(kSteps == gx::words(0x8002B6ECu, 0x8002BB54u), "the steps fill the range");
// The calls stand where the steps before them put them: each cosine's jal
// past the counters, the sums, the heading and its move, the sine's 16
// bytes on.
constexpr u32 kFirstCosine = 0x8002B6ECu + 4u * (kEntry + 5 * kCounter + 3 * kTargetSum + kHeading + 1);
constexpr u32 kSecondCosine = kFirstCosine + 4u * (kCosSin + kMove + kHeading);

// One tap-or-hold counter: the step amount of this call for the bit pair.
s32 counter_step(u32 counter, u32 buttons, u32 up, u32 down, s32 step) {
  const s32 c = g::rds8(counter);
  g::charge(kCounterTest);
  if ((buttons & (up | down)) == 0) {
    g::wr8(counter, 0);
    g::charge(kRelease);
    gx::skips(kCount + 2 * kHold);  // the count and its holds
    return c > 0 ? step : c < 0 ? -step : 0;
  }
  gx::skips(kRelease);
  const s32 next = c + ((buttons & up) ? 1 : 0) - ((buttons & down) ? 1 : 0);
  g::wr8(counter, u8(next));
  g::charge(kCount);
  if (next >= 7) {
    g::wr8(counter, 6);
    g::charge(kHold);
    gx::skips(kHold);
    return step;
  }
  if (next <= -7) {
    g::wr8(counter, u8(-6));
    g::charge(kHold);
    gx::skips(kHold);
    return -step;
  }
  gx::skips(2 * kHold);
  return 0;
}

// The heading in radians: single(H) * pi / 32768.
fr heading(u32 h_addr) {
  g::charge(kHeading);
  return (fs::cvt(g::rds16(h_addr)) * fs::of_bits(kPi)) / fs::of_bits(kHalfTurn);
}

// Cosine then sine of theta.
bool cos_sin(fs theta, fs* c, fs* s, u32 site) {
  g::f(12, theta);
  g::charge(1);
  if (!g::call(kCos, site)) return false;
  *c = g::f(0);
  g::f(12, theta);
  g::charge(2);
  if (!g::call(kFloatSine, site + 16)) return false;
  *s = g::f(0);
  g::charge(1);
  return true;
}

}  // namespace

// a0 buttons, a1 vertical step, a2 forward step, a3 sideways step; fifth and
// sixth: the angle steps of P and H; seventh to eleventh: the addresses of
// X, Y, Z, P and H.
GUEST_ROUTINE(8002B6EC, 8002BB54) {
  const u32 p_step = gx::arg(4), h_step = gx::arg(5);
  const u32 xa = gx::arg(6), ya = gx::arg(7), za = gx::arg(8), pa = gx::arg(9), ha = gx::arg(10);
  gx::frame fr(kFrame, kRaSlot);
  const u32 buttons = g::r(g::A0);
  const s32 vstep = g::rs(g::A1), fstep = g::rs(g::A2), sstep = g::rs(g::A3);
  g::charge(kEntry);

  s32 amount = counter_step(kTapCounters + 0, buttons, 0x0004, 0x0400, s32(p_step));
  g::wr16(pa, u16(g::rd16(pa) + u32(amount)));
  g::charge(kTargetSum);
  amount = counter_step(kTapCounters + 1, buttons, 0x0002, 0x0001, s32(h_step));
  g::wr16(ha, u16(g::rd16(ha) + u32(amount)));
  g::charge(kTargetSum);
  amount = counter_step(kTapCounters + 2, buttons, 0x0008, 0x0800, vstep);
  g::wr32(ya, g::rd32(ya) + u32(amount));
  g::charge(kTargetSum);
  const s32 forward = counter_step(kTapCounters + 4, buttons, 0x0040, 0x0080, fstep);
  const s32 sideways = counter_step(kTapCounters + 3, buttons, 0x0010, 0x0020, sstep);

  // Along the heading: z first, then x, each through single precision.
  fs c, s;
  if (!cos_sin(heading(ha), &c, &s, kFirstCosine)) return;
  const fs fz = fs::cvt(forward) * c;
  const fs sz = fs::cvt(sideways) * s;
  const fs dz = fz - sz;
  g::wr32(za, u32(fs::trunc(fs::cvt(g::rds32(za)) + dz)));
  g::charge(kMove);

  if (!cos_sin(heading(ha), &c, &s, kSecondCosine)) return;
  const fs sx = fs::cvt(sideways) * c;
  const fs fx = fs::cvt(forward) * s;
  const fs dx = sx + fx;
  g::wr32(xa, u32(fs::trunc(fs::cvt(g::rds32(xa)) + dx)));
  g::charge(kMove);

  g::charge(kEnd);
  fr.pop();
  g::ret();
}
