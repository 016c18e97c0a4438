// The maths library's tangent, sine and cosine on single-precision radians:
// an argument reduction by a split multiple, then Lambert's continued
// fraction for the tangent of the reduced value; the sine and cosine turn it
// into 2t / (t t + 1). The rotation builders, the object handlers and the
// start-up sine table call them.
#include "guest/float_math/float_math.h"

using namespace float_math;

namespace {

const fs kZero = fs::of_bits(0);

// The rounding step of the tangent, sine and cosine, entered after the branch
// on the sign of v: n = trunc(q + rounding) is stored in the frame's word
// `slot` and read back (lw through the same address), then r = (v - n H) + n L.
// `pos_at` is the first address of the block for a v that is not negative;
// the block for a negative (or NaN) v follows 0x18 later and the common
// reduction 0x10 after that.
struct reduced {
  fs r, f0, f2;
};
FS_SEQUENCED(reduce);
reduced reduce(fs q, bool nonneg, fs v, const reduction& c, u32 pos_at, u32 slot) {
  const u32 at = nonneg ? pos_at : pos_at + 0x18;
  const u32 tail = pos_at + 0x28;
  g::pc(at + 4);
  const fs rounded = q + g::rdf(nonneg ? c.pos : c.neg);
  g::pc(at + 8);
  const s32 n = fs::trunc(rounded);
  g::pc(at + 12);
  g::wr32(slot, u32(n));
  // The rounding block of the sign taken; the non-negative one ends with a
  // branch over the other.
  gx::stretch(at, nonneg ? at + 0x14 : at + 0x0C);
  if (nonneg)
    gx::skips(pos_at + 0x18, pos_at + 0x24);  // the negative one's block
  else
    gx::skips(pos_at, pos_at + 0x14);  // the non-negative one's block
  g::pc(tail);
  const s32 word = s32(g::rd32(slot));
  g::pc(tail + 4);
  const fs nf = fs::cvt(word);
  g::pc(tail + 12);
  fs f2 = nf * g::rdf(c.high);
  g::pc(tail + 16);
  fs r = v - f2;
  f2 = g::rdf(c.low);
  g::pc(tail + 24);
  const fs f0 = nf * f2;
  g::pc(tail + 28);
  r = r + f0;
  gx::stretch(tail, tail + 0x1C);  // n read back, r = (v - n H) + n L
  return {r, f0, f2};
}

}  // namespace

// Tangent of the reduced argument: f0 = tan r with r = x - n D (n rounded
// from x / D), and n written to the word at a1 and read back from it. No
// routine calls it.
GUEST_ROUTINE(80028960, 800289E8) {
  const fs x = g::f(12);
  const u32 a1 = g::r(g::A1);
  g::pc(0x80028964u);
  const fs q = x / g::rdf(kTanReducedConst.divisor);
  g::pc(0x80028970u);
  const bool nonneg = g::le(kZero, x);
  fs f0;
  gx::stretch(0x80028960u, 0x80028964u);  // the quotient q
  if (!nonneg) {
    g::pc(0x8002897Cu);  // the branch-likely's delay slot
    f0 = q + g::rdf(kTanReducedConst.neg);
    gx::stretch(0x80028968u, 0x8002897Cu);  // the test, the branch taken with its slot
    gx::skips(0x80028980u, 0x80028984u);    // q + pos
  } else {
    g::pc(0x80028984u);
    f0 = q + g::rdf(kTanReducedConst.pos);
    // The test and the branch not taken, its slot annulled; then q + pos.
    gx::stretch(0x80028968u, 0x80028978u);
    gx::skips(0x8002897Cu, 0x8002897Cu);  // the annulled slot
    gx::stretch(0x80028980u, 0x80028984u);
  }
  g::pc(0x80028988u);
  const s32 n = fs::trunc(f0);
  g::pc(0x8002898Cu);
  g::wr32(a1, u32(n));
  g::pc(0x80028990u);
  const s32 word = s32(g::rd32(a1));
  g::pc(0x80028994u);
  const fs nf = fs::cvt(word);
  g::pc(0x8002899Cu);
  fs f2 = nf * g::rdf(kTanReducedConst.high);
  g::pc(0x800289A0u);
  fs r = x - f2;
  f2 = g::rdf(kTanReducedConst.low);
  g::pc(0x800289A8u);
  f0 = nf * f2;
  g::pc(0x800289ACu);
  r = r + f0;
  gx::stretch(0x80028988u, 0x800289ACu);  // n through a1, r = (x - n H) + n L
  const tan_fraction_out cf = tan_fraction(r, 0x800289BCu);
  g::pc(0x800289E0u);
  f0 = g::rdf(kTanReducedConst.one) - cf.f2;
  g::pc(0x800289E8u);  // the divide in the return's delay slot
  f0 = r / f0;
  gx::exit_stretch(0x800289DCu, 0x800289E8u);
  g::f(0, f0);
  g::f(2, cf.f2);
  g::f(4, cf.f4);
  g::f(12, r);
  g::ret();
}

// Tangent: f0 = tan x; for an odd n the reduced tangent t becomes K / t, and
// a reduced tangent of zero gives 0.
GUEST_ROUTINE(800289EC, 80028ACC) {
  g::frame fr(8);
  const u32 slot = g::r(g::SP);
  const fs x = g::f(12);
  g::pc(0x800289F4u);
  const fs q = x / g::rdf(kTanConst.divisor);
  g::pc(0x80028A00u);
  const bool nonneg = g::le(kZero, x);
  g::r(g::V1, slot);
  gx::stretch(0x800289ECu, 0x80028A0Cu);  // the frame, q and the sign test
  const reduced red = reduce(q, nonneg, x, kTanConst, 0x80028A10u, slot);
  const tan_fraction_out cf = tan_fraction(red.r, 0x80028A64u);
  g::pc(0x80028A88u);
  fs f0 = g::rdf(kTanConst.one) - cf.f2;
  g::pc(0x80028A8Cu);
  const u32 odd = g::rd32(slot) & 1u;
  g::r(g::V0, odd);
  g::pc(0x80028A98u);  // the divide in the branch's delay slot
  const fs t = red.r / f0;
  gx::stretch(0x80028A84u, 0x80028A98u);  // t and the test of n's parity
  if (odd == 0) {
    f0 = t;
    gx::stretch(0x80028A9Cu, 0x80028AA0u);  // n even: the branch to the end
    gx::skips(0x80028AA4u, 0x80028AC0u);    // n odd's steps
  } else {
    f0 = kZero;
    g::pc(0x80028AACu);
    const bool zero = g::eq(t, f0);
    // n odd: the zero test, and K / t when t is not zero.
    gx::skips(0x80028A9Cu, 0x80028AA0u);  // n even's branch
    gx::stretch(0x80028AA4u, zero ? 0x80028AB8u : 0x80028AC0u);
    if (zero) gx::skips(0x80028ABCu, 0x80028AC0u);  // K / t
    if (!zero) {
      g::pc(0x80028AC0u);
      f0 = g::rdf(kTanOdd) / t;
    }
  }
  g::pc(0x80028AC4u);
  gx::exit_stretch(0x80028AC4u, 0x80028ACCu);
  fr.pop();
  g::f(0, f0);
  g::f(2, cf.f2);
  g::f(4, cf.f4);
  g::f(12, t);
  g::ret();
}

// Sine: v = x / [scale] is reduced, t = tan r, f0 = 2t / (t t + One),
// negated (sign bit flipped) for an odd n.
GUEST_ROUTINE(80028AD0, 80028BA4) {
  g::frame fr(8);
  const u32 slot = g::r(g::SP);
  g::pc(0x80028AD8u);
  const fs v = g::f(12) / g::rdf(kSinScale);
  g::pc(0x80028AE0u);
  const fs q = v / g::rdf(kSinConst.divisor);
  g::pc(0x80028AECu);
  const bool nonneg = g::le(kZero, v);
  g::r(g::V1, slot);
  gx::stretch(0x80028AD0u, 0x80028AF8u);  // the frame, v, q and the sign test
  const reduced red = reduce(q, nonneg, v, kSinConst, 0x80028AFCu, slot);
  const tan_fraction_out cf = tan_fraction(red.r, 0x80028B50u);
  const fs one = g::rdf(kSinConst.one);
  g::pc(0x80028B74u);
  fs f0 = one - cf.f2;
  g::pc(0x80028B78u);
  f0 = red.r / f0;
  g::pc(0x80028B7Cu);
  const fs f2 = f0 + f0;
  g::pc(0x80028B80u);
  f0 = f0 * f0;
  g::pc(0x80028B84u);
  f0 = f0 + one;
  g::pc(0x80028B88u);
  const u32 odd = g::rd32(slot) & 1u;
  g::r(g::V0, odd);
  g::pc(0x80028B94u);  // the divide in the branch's delay slot
  f0 = f2 / f0;
  gx::stretch(0x80028B70u, 0x80028B84u);  // t, 2t and t t + One
  if (odd != 0) f0 = -f0;
  // The parity test, s in the branch's delay slot, the negation for an odd n.
  gx::stretch(0x80028B88u, odd != 0 ? 0x80028B98u : 0x80028B94u);
  if (odd == 0) gx::skips(0x80028B98u, 0x80028B98u);  // the negation
  g::pc(0x80028B9Cu);
  gx::exit_stretch(0x80028B9Cu, 0x80028BA4u);
  fr.pop();
  g::f(0, f0);
  g::f(2, f2);
  g::f(4, one);
  g::f(12, red.r);
  g::ret();
}

// Cosine: the sine of ([shift] - |x|) by the same method, so x and -x give
// the same result; |x| is left in f12.
GUEST_ROUTINE(80028BA8, 80028C98) {
  fs ax = g::f(12);
  g::pc(0x80028BB0u);
  const bool nonneg = g::le(kZero, ax);
  g::frame fr(8);  // in the branch's delay slot
  const u32 slot = g::r(g::SP);
  if (!nonneg) ax = -ax;
  // The sign test with the frame in the branch's delay slot; the negation
  // when the branch is not taken.
  gx::stretch(0x80028BA8u, nonneg ? 0x80028BBCu : 0x80028BC0u);
  if (nonneg) gx::skips(0x80028BC0u, 0x80028BC0u);  // the negation
  const fs shift = g::rdf(kCosShift);
  g::pc(0x80028BC8u);
  const fs f2 = shift - ax;
  g::pc(0x80028BD0u);
  const fs v = f2 / g::rdf(kCosScale);
  g::r(g::V1, slot);
  g::pc(0x80028BE0u);
  const bool vpos = g::le(kZero, v);
  g::pc(0x80028BECu);  // the divide in the branch's delay slot
  const fs q = v / shift;
  gx::stretch(0x80028BC4u, 0x80028BECu);  // v, its sign test and q
  const reduced red = reduce(q, vpos, v, kCosConst, 0x80028BF0u, slot);
  const tan_fraction_out cf = tan_fraction(red.r, 0x80028C44u);
  const fs one = g::rdf(kCosConst.one);
  g::pc(0x80028C68u);
  fs f0 = one - cf.f2;
  g::pc(0x80028C6Cu);
  f0 = red.r / f0;
  g::pc(0x80028C70u);
  const fs twice = f0 + f0;
  g::pc(0x80028C74u);
  f0 = f0 * f0;
  g::pc(0x80028C78u);
  f0 = f0 + one;
  g::pc(0x80028C7Cu);
  const u32 odd = g::rd32(slot) & 1u;
  g::r(g::V0, odd);
  g::pc(0x80028C88u);  // the divide in the branch's delay slot
  f0 = twice / f0;
  gx::stretch(0x80028C64u, 0x80028C78u);  // t, 2t and t t + One
  if (odd != 0) f0 = -f0;
  // The parity test, the quotient in the branch's delay slot, the negation
  // for an odd n.
  gx::stretch(0x80028C7Cu, odd != 0 ? 0x80028C8Cu : 0x80028C88u);
  if (odd == 0) gx::skips(0x80028C8Cu, 0x80028C8Cu);  // the negation
  g::pc(0x80028C90u);
  gx::exit_stretch(0x80028C90u, 0x80028C98u);
  fr.pop();
  g::f(0, f0);
  g::f(2, twice);
  g::f(4, one);
  g::f(6, red.r);
  g::f(12, ax);
  g::ret();
}
