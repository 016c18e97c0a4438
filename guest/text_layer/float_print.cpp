// Float values on the text layer as right-aligned decimals with a fixed
// number of fraction digits (cut off, not rounded); the status display and
// the text-window screens print their float values through it.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kDigitMultiplier = 0x802BF820u;  // single precision: 10.0 gives decimal digits

// Words of the steps, an estimate (no addresses inside the range): the
// arguments 10, the truncation and its test 4, the compare with zero 2, a
// value above -1 21 (the count 8, a blank's pass 7, the minus and the zero 3
// each, their writes'), the signed field 80 and the point's column 4, the
// point 3, the fraction 4, its negation 1, the multiplier 3, a digit's pass
// 15, the return 2. The 28 words of the range's 177 they leave are shared out
// over the steps by their words (the loops' passes and the return take none).
constexpr gx::step kFloatSteps[] = {
    {.name = "arguments", .words = 10}, {.name = "truncation", .words = 4}, {.name = "compare", .words = 2},
    {.name = "count", .words = 8},      {.name = "blank", .fixed = 7},  // a blank's pass
    {.name = "minus", .words = 3},      {.name = "zero", .words = 3},       {.name = "field", .words = 80},
    {.name = "column", .words = 4},     {.name = "point", .words = 3},      {.name = "fraction", .words = 4},
    {.name = "negation", .words = 1},   {.name = "multiplier", .words = 3}, {.name = "digit", .fixed = 15},  // a pass
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kFloat = gx::lay_out({.first = 0x800023F0u, .last = 0x800026B0u}, kFloatSteps);

}  // namespace

// a0 column, a1 row, a2 the float's bits, a3 width; fifth: fraction digits,
// sixth: attribute.
GUEST_ROUTINE(800023F0, 800026B0) {
  constexpr gx::laid<kFloat> lay;
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), width = g::rs(g::A3);
  const s32 digits = s32(gx::arg(4));
  const u32 attr = gx::arg(5);
  const g::fs x = g::fs::of_bits(g::r(g::A2));
  const g::fs zero = g::fs::of_bits(0);
  lay.run("arguments");

  const s32 whole = g::fs::trunc(x);
  s32 point;
  lay.run("truncation");
  bool above_minus_one = false;  // -0.0 does not count
  if (whole == 0) above_minus_one = g::lt(x, zero);
  lay.run_if(whole == 0, "compare");
  if (above_minus_one) {
    lay.skip("field", "column");
    // Above -1: blanks, minus, zero, written without a wrap.
    const s32 n = width - digits - 3;
    s32 c = col;
    if (n <= 0) lay.skip("blank");  // the blanks
    for (s32 k = 0; k < n; ++k) {
      put(c++, row, kBlank);
      gx::pass_end(k + 1 < n, 4, lay.with("blank"));
    }
    lay.lead("minus");
    put(c++, row, 0x2Du + attr);
    lay.lead("zero");
    put(c++, row, 0x30u + attr);
    point = col + (n > 0 ? n : 0) + 2;
    lay.run("count");
  } else {
    lay.skip("count", "zero");
    lay.lead("field");
    signed_field(col, row, whole, width - digits - 1, attr);
    point = col + width - digits - 1;
    lay.run("column");
  }
  lay.lead("point");
  put(point, row, 0x2Eu + attr);

  g::fs frac = x - g::fs::cvt(whole);
  lay.run("fraction");
  const bool negative = g::lt(frac, zero);
  if (negative) frac = -frac;
  lay.run_if(negative, "negation");
  const g::fs mult = g::rdf(kDigitMultiplier);
  lay.run("multiplier");
  if (digits <= 0) lay.skip("digit");  // the digits
  for (s32 k = 0; k < digits; ++k) {
    frac = frac * mult;
    const s32 d = g::fs::trunc(frac);
    frac = frac - g::fs::cvt(d);
    put(point + 1 + k, row, 0x30u + u32(d) + attr);
    gx::pass_end(k + 1 < digits, 12, lay.with("digit"));
  }
  g::ret();
}
