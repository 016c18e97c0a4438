// The view parameter block that the 3D frame start sends to the geometry
// chip: the focal length from the view angle's tangent and the window
// half-width, four side planes, the near row and the focal length as chip
// floats in three clip blocks, then the viewport block and a fixed block.
#include <initializer_list>

#include "guest/k3p7_words/k3p7_words.h"

using namespace k3p7_words;
using g::fr;
using g::fs;

namespace {

constexpr u32 kFrame = 144;
constexpr u32 kRaSlot = 136;
constexpr u32 kQuotientSlot = 16;  // the integer n of the angle reduction
constexpr u32 kUSlot = 30;         // the copy of the viewport offset U

u32 half(u32 v) { return u32(s32(s16(v))); }

// The block's halfwords from index `first` on: a constant zero is stored
// from the zero register (one word), any other halfword loaded and stored
// (two); `computed` halfwords are charged as loaded, whatever their value.
void put(u32 out, u32 first, std::initializer_list<u32> words, bool computed = false) {
  u32 i = first;
  int n = 0;
  for (u32 w : words) {
    g::wr16(out + 2 * i++, u16(w));
    n += w == 0 && !computed ? 1 : 2;
  }
  g::charge(n);
}

// One chip float at halfwords `at` and `at + 1`, converted right before.
bool put_float(u32 out, u32 at, fs v, u32 site) {
  g::f(12, v);
  g::charge(1);
  if (!g::call(kToChipFloat, site)) return false;
  g::pc(site + 8);
  const u32 w = g::r(g::V0);
  g::wr16(out + 2 * at, u16(w >> 16));
  g::wr16(out + 2 * at + 2, u16(w));
  g::charge(4);
  return true;
}

}  // namespace

// a0 = view record, a1 = block (186 bytes); v0 = 186. The split of the 286
// words between the steps is an estimate (only the range is given). Up to
// the blocks (laid out below): the frame with its kept registers 4, the
// record's reads and the U copy 26, the reduction by the quadrant 12, the
// continued fraction's set-up 12 and its pass 8, the tangent 5, the odd
// quadrant's test 4 and its reciprocal 2, the focal length and the plane
// values 30. Then the blocks, each halfword's words charged beside it, and
// the chip floats' calls where those words put them; the result and the
// frame's end take the range's words less the others.
constexpr gx::step kViewHeadSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0 (the record), s1 (the block)
    {.name = "reads", .words = 26},     {.name = "reduction", .words = 12}, {.name = "fraction_setup", .words = 12},
    {.name = "fraction", .fixed = 8},   {.name = "tangent", .words = 5},    {.name = "odd_test", .words = 4},
    {.name = "reciprocal", .words = 2}, {.name = "planes", .words = 30},
};
constexpr gx::layout kViewHead = gx::lay_out({.first = 0x80029370u, .last = 0x80029508u}, kViewHeadSteps);

GUEST_ROUTINE(80029370, 800297E4) {
  constexpr gx::laid<kViewHead> head;
  // The first clip block's 11 words and the float's move before its call.
  static_assert(head.end("planes") + 4 * (11 + 1) == 0x8002953Cu);
  gx::frame fr(kFrame, kRaSlot);
  head.run("frame");
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0), out = g::r(g::A1);
  const fs zero = fs::of_bits(0);

  const u32 w = half(g::rd16(rec + 4)), h = half(g::rd16(rec + 6));
  g::wr16(sp + kUSlot, g::rd16(rec + 16));
  const u32 neg_v = 0u - u32(g::rd16(rec + 18));
  const u32 p14 = g::rd16(rec + 14) & 7u;
  const fs theta = g::rdf(rec);
  head.run("reads");

  // The tangent of theta / K0: reduction by the quadrant, then Lambert's
  // continued fraction with nine terms.
  const fs t = theta / g::rdf(kAngleDivisor);
  const fs q = t / g::rdf(kQuadrant);
  const bool nonneg = g::le(zero, t);
  g::wr32(sp + kQuotientSlot, u32(fs::trunc(q + g::rdf(nonneg ? kRoundNonNeg : kRoundNeg))));
  head.run("reduction");
  const s32 n = g::rds32(sp + kQuotientSlot);
  const fs nf = fs::cvt(n);
  fs r = t - nf * g::rdf(kReduceSub);
  r = r + nf * g::rdf(kReduceAdd);
  const fs sq = r * r;
  fs c = zero;
  head.run("fraction_setup");
  for (s32 k = 19; k >= 3; k -= 2) {
    const fs d = fs::cvt(k) - c;
    c = sq / d;
    gx::pass_end(k > 3, head.with("fraction"), head.with("fraction"));
  }
  const fs tau = r / (g::rdf(kFractionFirst) - c);
  head.run("tangent");
  fs tangent = tau;
  if (n & 1) {
    head.run("odd_test");
    if (g::eq(tau, zero)) {
      tangent = zero;
      head.skip("reciprocal");
    } else {
      tangent = g::rdf(kOddNumerator) / tau;
      head.run("reciprocal");
    }
  } else {
    head.skip("odd_test", "reciprocal");  // the odd quadrant's test and reciprocal
  }

  // Focal length and plane values.
  const fs f = fs::cvt(s32(w)) / tangent;
  const u32 x = half(g::rd16(rec + 10)), y = half(g::rd16(rec + 12));
  const fs a = -fs::cvt(s32(w - x)) / f;
  const fs b = -fs::cvt(s32(w + x)) / f;
  const fs cc = -fs::cvt(s32(h - y)) / f;
  const fs d = -fs::cvt(s32(h + y)) / f;
  const fs e = fs::cvt(s32(0u - half(g::rd16(rec + 8))));
  head.run("planes");

  // The three clip blocks.
  put(out, 0, {0x4F12, 200, 0, 32, 0x4000, 0, 0});
  if (!put_float(out, 7, a, 0x8002953Cu)) return;
  put(out, 9, {0, 0, 31, 0x8000, 0, 0});
  if (!put_float(out, 15, b, 0x80029578u)) return;
  put(out, 17, {0, 0, 0x4F12, 200, 0, 0, 0, 32, 0x4000});
  if (!put_float(out, 26, cc, 0x800295C8u)) return;
  put(out, 28, {0, 0, 0, 0, 31, 0x8000});
  if (!put_float(out, 34, d, 0x80029604u)) return;
  put(out, 36, {0, 0, 0x4F12, 200, 0, 0, 0, 0, 0, 31, 0x8000});
  if (!put_float(out, 47, e, 0x8002965Cu)) return;
  put(out, 49, {0, 0, 0, 0, 0, 0});
  if (!put_float(out, 55, f, 0x80029690u)) return;

  // The viewport block: the focal length repacked, the viewport offsets.
  const u32 fw = g::r(g::V0);
  const u32 vw = (g::rd16(sp + kUSlot) & 0xFFFu) + ((neg_v & 0xFFFu) << 12);
  put(out, 57,
      {0x4F0E, 70, 0, (fw >> 12) & 0xFFu, (fw & 0xFFFu) << 4, ((fw >> 16) & 0xF0u) + p14, 0x1010, 8, 0x4020, vw >> 16,
       vw & 0xFFFFu, 0x7F, 0xF800, 0x7F, 0xF800},
      true);
  g::charge(14 - 1);  // its one zero from the zero register

  // The fixed block.
  put(out, 72, {0x4F14, 9, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 31, 0xFFFF});
  g::r(g::V0, kViewBlockBytes);
  // The split between the steps is an estimate: the result and the frame's
  // end take the range's words less the others.
  g::charge(4);
  fr.pop();
  g::ret();
}
