// Guest data of the single-precision maths library: the routines' addresses
// and the small-data constants each one reads at every call, plus the loops
// that several of them share (the tangent and arctangent continued fractions
// and Newton's square-root iteration), written once with the guest's own
// operation order.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace float_math {

using g::fr;
using g::fs;

// ---- routines ----------------------------------------------------------------------------
using prog::kSqrt;
constexpr u32 kAbs = 0x8002893Cu;         // f12 = x: f0 = |x|
constexpr u32 kTanReduced = 0x80028960u;  // f12 = x, a1 = word for n: f0 = tan of the reduced x
using prog::kTan;
using prog::kFloatSine;  // f12 = x: f0 = sine
using prog::kCos;
using prog::kAtan;
constexpr u32 kAsin = 0x80028D70u;  // f12 = x: f0 = arcsine
using prog::kAcos;
constexpr u32 kNormalise = 0x80028F1Cu;  // a0 = three singles, scaled to unit length in place

// ---- small-data constants (singles) ----------------------------------------------------------
// Square root: start bound and divisor of Newton's step.
constexpr u32 kSqrtStart = 0x802BF900u, kSqrtDivisor = 0x802BF904u;

// The argument reductions: divisor D, the rounding constants added to the
// quotient for a value reduced that is not negative (pos) or that is negative
// or NaN (neg), the split multiple H and L of the reduction, and One of the
// final quotient.
struct reduction {
  u32 divisor, pos, neg, high, low, one;
};
constexpr reduction kTanReducedConst{0x802BF908u, 0x802BF910u, 0x802BF90Cu, 0x802BF914u, 0x802BF918u, 0x802BF91Cu};
constexpr reduction kTanConst{0x802BF920u, 0x802BF924u, 0x802BF928u, 0x802BF92Cu, 0x802BF930u, 0x802BF934u};
constexpr u32 kTanOdd = 0x802BF938u;    // K of K / t for an odd n
constexpr u32 kSinScale = 0x802BF93Cu;  // the sine's argument is divided by it first
constexpr reduction kSinConst{0x802BF940u, 0x802BF944u, 0x802BF948u, 0x802BF94Cu, 0x802BF950u, 0x802BF954u};
constexpr u32 kCosShift = 0x802BF958u;  // the cosine's value is (this - |x|) / kCosScale; also its D
constexpr u32 kCosScale = 0x802BF95Cu;
constexpr reduction kCosConst{0x802BF958u, 0x802BF960u, 0x802BF964u, 0x802BF968u, 0x802BF96Cu, 0x802BF970u};

// The arctangent's range step: above U, u = U / x (code 1); below W, u = V / x
// (code -1); the final quotient's One for each code and the constants the
// arctangent of u is subtracted from.
struct arc_range {
  u32 upper, lower, numerator, one_up, one_mid, one_down, minus_up, minus_down;
};
constexpr arc_range kAtanConst{0x802BF974u, 0x802BF978u, 0x802BF97Cu, 0x802BF980u,
                               0x802BF988u, 0x802BF98Cu, 0x802BF984u, 0x802BF990u};
constexpr arc_range kAsinConst{0x802BF9A4u, 0x802BF9A8u, 0x802BF9ACu, 0x802BF9B0u,
                               0x802BF9C0u, 0x802BF9B8u, 0x802BF9B4u, 0x802BF9BCu};
constexpr u32 kAsinSpecial = 0x802BF994u;  // the argument the arcsine answers at once
constexpr u32 kAsinAnswer = 0x802BF998u;   // ... with this
constexpr u32 kAsinOne = 0x802BF99Cu;      // c of c - x x, also the root's start bound
constexpr u32 kAsinRootDivisor = 0x802BF9A0u;
constexpr u32 kAcosSpecial = 0x802BF9C4u;  // the argument the arccosine answers at once
constexpr u32 kAcosMinus = 0x802BF9C8u;    // arccosine = this - arcsine
constexpr u32 kAcosAnswer = 0x802BF9CCu;
constexpr u32 kNormStart = 0x802BF9D0u, kNormDivisor = 0x802BF9D4u;

// ---- shared loops ------------------------------------------------------------------------------
// The tangent continued fraction on r, with its loop at `head` (eight
// instructions a pass, nine passes for k = 19, 17, ..., 3): returns f2 after
// the last pass, f2 = r r / (k - f2); leaves f0 = the last denominator, f4 = r r,
// v1 = 1 and v0 = 1.
struct tan_fraction_out {
  fs f0, f2, f4;
};
inline tan_fraction_out tan_fraction(fs r, u32 head) {
  g::pc(head - 12);
  const fs f4 = r * r;
  fs f2 = fs::of_bits(0);
  fs f0;
  gx::stretch(head - 12, head - 4);  // f4 = r r, f2 = 0, v1 = 19
  for (s32 v1 = 19;;) {
    g::pc(head + 8);
    f0 = fs::cvt(v1);
    g::pc(head + 12);
    f0 = f0 - f2;
    v1 -= 2;
    const u32 v0 = v1 < 3 ? 1u : 0u;
    g::r(g::V1, u32(v1));
    g::r(g::V0, v0);
    g::pc(head + 28);  // the divide in the branch's delay slot
    f2 = f4 / f0;
    if (v0 != 0) {
      gx::stretch(head, head + 28);  // the last pass
      break;
    }
    gx::loop_stretch(head, head + 28);
  }
  return {f0, f2, f4};
}

// The arctangent continued fraction on u with its loop at `head` (14
// instructions, a multiply among them, a pass; 24 passes, k = 24 down to 1):
// f4 = (k k u) u / ((2k + 1) + f4). Leaves v1 = 0, a0 = 1, v0 = 1; returns f4,
// and f0 and f2 as the last pass left them.
struct atan_fraction_out {
  fs f0, f2, f4;
};
inline atan_fraction_out atan_fraction(fs u, u32 head) {
  gx::stretch(head - 12, head - 4);  // f4 = 0, v1 = 24, a0 = 49
  fs f4 = fs::of_bits(0), f2, f0;
  s32 v1 = 24, a0 = 49;
  for (;;) {
    const s32 v0 = s32(u32(v1) * u32(v1));  // mul: HI and LO untouched
    gx::host_multiplies(1);                 // its 3 cycles beyond the instruction are in the pass's 17
    g::r(g::V0, u32(v0));
    g::pc(head + 12);
    f2 = fs::cvt(v0);
    g::pc(head + 16);
    f2 = f2 * u;
    g::pc(head + 20);
    f2 = f2 * u;
    g::pc(head + 32);
    f0 = fs::cvt(a0);
    g::pc(head + 36);
    f0 = f0 + f4;
    g::pc(head + 40);
    f4 = f2 / f0;
    v1 -= 1;
    a0 -= 2;
    g::r(g::V1, u32(v1));
    g::r(g::A0, u32(a0));
    if (v1 <= 0) {
      gx::stretch(head, head + 52, {.multiplies = 1});  // the last pass
      break;
    }
    gx::loop_stretch(head, head + 52, {.multiplies = 1});
  }
  return {f0, f2, f4};
}

FS_SEQUENCED(newton_root);
// Newton's iteration for the square root of a (loop at `head`, seven words
// a pass: the three operations, the compare, its empty slot, the likely
// branch back and its delay slot; the last pass, whose branch is not taken,
// has its slot annulled): x <- (a / x + x) / d from `start`, while the new
// estimate is strictly below the last one. Returns the last estimate that
// decreased (or the start); `last` receives the first one that did not.
inline fr newton_root(fs a, fs start, fs d, u32 head, fs* last) {
  fs x = start, y;
  for (;;) {
    g::pc(head);
    y = a / x;
    g::pc(head + 4);
    y = y + x;
    g::pc(head + 8);
    y = y / d;
    g::pc(head + 12);
    if (!g::lt(y, x)) {
      gx::likely_stretch(head, head + 24, false);
      gx::skips(head + 24, head + 24);  // the annulled slot
      break;
    }
    x = y;
    gx::likely_stretch(head, head + 24, true);
    g::tick();
  }
  *last = y;
  return g::fr(x);
}

}  // namespace float_math
