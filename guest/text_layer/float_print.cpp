// Float values on the text layer as right-aligned decimals with a fixed
// number of fraction digits (cut off, not rounded); the status display and
// the text-window screens print their float values through it.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kDigitMultiplier = 0x802BF820u;  // single precision: 10.0 gives decimal digits

// Words of the steps, an estimate (no addresses inside the range): the
// arguments 10, the truncation and its test 4, the compare with zero 2, a
// value above -1 21 (the count 8, a blank's pass 7, the minus and the zero 6),
// the signed field 84 (its 80 and the point's column 4), the point 3, the
// fraction 4, its negation 1, the multiplier 3, a digit's pass 15, the
// return 2. These leave 28 of the range's 177 words over; the steps that run
// once hold them in proportion to their words (the loops' passes keep their
// own): the arguments 2, the truncation 1, the count above -1 3, the point's
// column after the signed field 19, the point 1, the fraction 1 and the
// multiplier 1.
constexpr int kArguments = 10 + 2, kTruncation = 4 + 1, kCompare = 2;
constexpr int kBlankPass = 7, kAboveCount = 8 + 3, kAboveMinusOne = kAboveCount + kBlankPass + 3 + 3;
constexpr int kFieldColumn = 4 + 19, kIntegerField = 80 + kFieldColumn;
constexpr int kPointShare = 1, kFraction = 4 + 1, kMultiplier = 3 + 1;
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
  g::charge(kArguments);

  const s32 whole = g::fs::trunc(x);
  s32 point;
  g::charge(kTruncation);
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
    g::charge(kAboveCount);
  } else {
    gx::skips(kAboveMinusOne);
    signed_field(col, row, whole, width - digits - 1, attr);
    point = col + width - digits - 1;
    g::charge(kFieldColumn);
  }
  put(point, row, 0x2Eu + attr);
  g::charge(kPointShare);

  g::fs frac = x - g::fs::cvt(whole);
  g::charge(kFraction);
  if (g::lt(frac, zero)) {
    frac = -frac;
    g::charge(1);
  } else {
    gx::skips(1);  // the negation
  }
  const g::fs mult = g::rdf(kDigitMultiplier);
  g::charge(kMultiplier);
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
