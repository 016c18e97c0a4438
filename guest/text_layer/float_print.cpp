// Float values on the text layer as right-aligned decimals with a fixed
// number of fraction digits (cut off, not rounded); the status display and
// the text-window screens print their float values through it.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kDigitMultiplier = 0x802BF820u;  // single precision: 10.0 gives decimal digits

// Words of the steps, an estimate (no addresses inside the range): the
// arguments 10, the truncation and its test 32, the compare with zero 2, a
// value above -1 21 (the count 8, a blank's pass 7, the minus and the zero 6),
// the signed field 84 (its 80 and the point's column 4), the point 3, the
// fraction 4, its negation 1, the multiplier 3, a digit's pass 15, the
// return 2; the 28 words the named steps leave short of the 177 are charged
// with the truncation.
constexpr int kCompare = 2, kBlankPass = 7, kAboveMinusOne = 8 + kBlankPass + 3 + 3, kIntegerField = 80 + 4;
constexpr int kDigitPass = 15;

}  // namespace

// a0 column, a1 row, a2 the float's bits, a3 width; fifth: fraction digits,
// sixth: attribute.
GUEST_ROUTINE(800023F0, 800026B0) {
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), width = g::rs(g::A3);
  const s32 digits = s32(gx::arg(4));
  const u32 attr = gx::arg(5);
  const g::fs x = g::fs::of_bits(g::r(g::A2));
  const g::fs zero = g::fs::of_bits(0);
  g::charge(10);

  const s32 whole = g::fs::trunc(x);
  s32 point;
  g::charge(4 + 28);
  bool above_minus_one = false;  // -0.0 does not count
  if (whole == 0) {
    above_minus_one = g::lt(x, zero);
    g::charge(kCompare);
  } else {
    gx::skips(kCompare);
  }
  if (above_minus_one) {
    gx::skips(kIntegerField);
    // Above -1: blanks, minus, zero, written without a wrap.
    const s32 n = width - digits - 3;
    s32 c = col;
    if (n <= 0) gx::skips(kBlankPass);  // the blanks
    for (s32 k = 0; k < n; ++k) {
      put(c++, row, kBlank);
      gx::pass_end(k + 1 < n, 4, kBlankPass);
    }
    put(c++, row, 0x2Du + attr);
    put(c++, row, 0x30u + attr);
    point = col + (n > 0 ? n : 0) + 2;
    g::charge(8);
  } else {
    gx::skips(kAboveMinusOne);
    signed_field(col, row, whole, width - digits - 1, attr);
    point = col + width - digits - 1;
    g::charge(4);
  }
  put(point, row, 0x2Eu + attr);

  g::fs frac = x - g::fs::cvt(whole);
  g::charge(4);
  if (g::lt(frac, zero)) {
    frac = -frac;
    g::charge(1);
  } else {
    gx::skips(1);  // the negation
  }
  const g::fs mult = g::rdf(kDigitMultiplier);
  g::charge(3);
  if (digits <= 0) gx::skips(kDigitPass);  // the digits
  for (s32 k = 0; k < digits; ++k) {
    frac = frac * mult;
    const s32 d = g::fs::trunc(frac);
    frac = frac - g::fs::cvt(d);
    put(point + 1 + k, row, 0x30u + u32(d) + attr);
    gx::pass_end(k + 1 < digits, 12, kDigitPass);
  }
  g::ret();
}
