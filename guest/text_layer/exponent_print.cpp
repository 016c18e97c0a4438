// Float values on the text layer in exponent form (sign, one digit, point,
// up to eight digits, exponent), decoded from the bit pattern with integer
// arithmetic so that every normal single-precision number prints.
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kZeroPrefix = 0x802C2494u;  // strings of the program's data
constexpr u32 kZeroSuffix = 0x802C2498u;
constexpr u32 kOutOfRange = 0x802C249Cu;
constexpr u32 kBillion = 1000000000u;
constexpr u32 kTop = 100000000u;  // the leading digit's weight
constexpr u32 kPow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The routine's steps in the order they lie, from its entry to its
// return (no addresses inside the range: the split is an estimate). The
// library's steps inline charge their own words: one tile 3, a string 30, a
// number field 80; a step that holds one names them with its own. The
// loops' passes keep their own words; the other words of the range go to
// the steps that run once, in proportion to their words.
constexpr int kBlankPass = 4;  // a column's tile and the loop
constexpr int kZeroPass = 4;   // a zero's tile and the loop
// A bit's pass: its test, the weight's add, the rest's test, the halving
// and the branch back.
constexpr int kBitTest = 3, kBitAdd = 1, kRestTest = 3, kHalve = 4;
constexpr int kUpDivide = 3, kDownMultiply = 4;
constexpr int kUpPass = 1 + 3 + kUpDivide + 3;        // the step and test, the division by ten, the branch back
constexpr int kDownPass = 1 + 3 + kDownMultiply + 3;  // the step and test, the multiply by ten, the branch back
constexpr int kDivPass = 3;                           // a division by ten
constexpr gx::step kSteps[] = {
    {.name = "clamp", .words = 8},  // the digit count held to 1..8
    {.name = "raise", .words = 1},  // to 1
    {.name = "cut", .words = 1},    // to 8
    {.name = "blank pass", .fixed = kBlankPass},
    {.name = "sign", .words = 4},              // the sign's test
    {.name = "minus", .words = 3 + 3},         // its tile, the clear
    {.name = "plus", .words = 3},              // the space's tile
    {.name = "zero test", .words = 2},         //
    {.name = "zero prefix", .words = 30 + 2},  // its string and its own words
    {.name = "zero pass", .fixed = kZeroPass},
    {.name = "zero suffix", .words = 30 + 2},  // its string and its own words
    {.name = "mantissa set-up", .words = 6},   // the significand's
    {.name = "bit pass", .fixed = kBitTest + kBitAdd + kRestTest + kHalve},
    {.name = "field test", .words = 6},         // the exponent field's
    {.name = "out of range", .words = 30 + 2},  // its string and its own words
    {.name = "scale set-up", .words = 2 + 2},   // the set-up, the doublings' test
    {.name = "up pass", .fixed = kUpPass},
    {.name = "down test", .words = 2},  // the halvings'
    {.name = "down pass", .fixed = kDownPass},
    {.name = "adjust test", .words = 3},         //
    {.name = "adjust divide", .words = 5},       // the division by ten
    {.name = "second adjust test", .words = 3},  //
    {.name = "adjust multiply", .words = 4},     // the multiply by ten
    {.name = "lead", .words = 3},                // the leading digit's divide
    {.name = "digits test", .words = 2},         // the count's
    {.name = "digits loop test", .words = 2},    //
    {.name = "div pass", .fixed = kDivPass},
    {.name = "round head", .words = 4},          // the rounding's divide
    {.name = "round add", .words = 1},           //
    {.name = "round tail", .words = 2},          // the division by ten
    {.name = "lead field", .words = 80},         // the leading digit's field
    {.name = "digits field", .words = 80},       //
    {.name = "point", .words = 3},               // its tile
    {.name = "exponent test", .words = 3},       // its sign's
    {.name = "exponent plus", .words = 3 + 2},   // its tile and two
    {.name = "exponent minus", .words = 3 + 1},  // its tile, the negation
    {.name = "wide test", .words = 3},           //
    {.name = "wide", .words = 80 + 2},           // the two-digit field and two
    {.name = "narrow", .words = 80 + 3},         // the one-digit field, its space's tile
    {.name = "return pair", .fixed = 2},         // the caller's call's
};
constexpr gx::layout kPrint = gx::lay_out({.first = 0x80001994u, .last = 0x800023ECu}, kSteps);
constexpr gx::laid<kPrint> lay;

// W divided by ten: the divide's word, its 35 cycles beyond it charged with
// it.
u32 div10(u32 w) {
  g::divu(w, 10);
  g::charge(35);
  g::charge(1);
  return g::lo();
}

// The digit count held to 1..8, then the blanking of its d + 3 columns; the
// count.
s32 clamp_and_blank(s32 col, s32 row, s32 d) {
  lay.run("clamp");
  lay.run_if(d < 1, "raise");
  if (d < 1) d = 1;
  lay.run_if(d > 8, "cut");
  if (d > 8) d = 8;
  for (s32 k = 0; k < d + 3; ++k) {
    put(col + k, row, kBlank);
    gx::pass_end(k + 1 < d + 3, kBlankPass - 3, kBlankPass);
  }
  return d;
}

// The sign: the minus' tile, or the space's; the bits without the sign.
u32 sign(s32 col, s32 row, u32 bits, u32 attr) {
  g::pc(lay.at("sign"));
  lay.run("sign");
  if (bits & 0x80000000u) {
    put(col, row, 0x2Du + attr);
    bits &= 0x7FFFFFFFu;
    lay.lead("minus", 3);
    lay.skip("plus");
  } else {
    lay.skip("minus");
    put(col, row, 0x20u + attr);
    lay.lead("plus");
  }
  return bits;
}

// The zero's text: the prefix string, d zeros, the suffix string.
void zero_text(s32 col, s32 row, s32 d, u32 attr) {
  string_at(col + 1, row, kZeroPrefix, attr);
  lay.lead("zero prefix", 2);
  for (s32 k = 0; k < d; ++k) {
    put(col + 3 + k, row, 0x30u + attr);
    gx::pass_end(k + 1 < d, kZeroPass - 3, kZeroPass);
  }
  string_at(col + 3 + d, row, kZeroSuffix, attr);
  lay.lead("zero suffix", 2);
}

// The significand 1.f times 10^9, from the decimal weights of its bits: a
// pass for each bit down to the last one set.
u32 significand(u32 bits) {
  g::pc(lay.at("mantissa set-up"));
  u32 w = kBillion, weight = kBillion / 2;
  lay.run("mantissa set-up");
  for (int bit = 22; bit >= 0; --bit) {
    g::charge(kBitTest);
    const bool set = (bits & (1u << bit)) != 0;
    if (set) w += weight;
    gx::step_if(set, kBitAdd);  // the weight's add
    g::charge(kRestTest);
    if ((bits & ((1u << bit) - 1)) == 0) {
      gx::skips(kHalve);  // the halving and the branch back
      gx::pass_end(false, 0, lay.with("bit pass"));
      break;
    }
    weight /= 2;
    gx::pass_end(true, kHalve, lay.with("bit pass"));
  }
  return w;
}

// Powers of two into powers of ten, W x 2^e = W' x 10^E: the doublings,
// the halvings, then the adjustment. W' returned, E added to `exp10`.
u32 scale(u32 field, u32 w, s32* exp10) {
  g::pc(lay.at("scale set-up"));
  s32 e = s32(field) - 127;
  lay.run("scale set-up");
  if (e <= 0) lay.skip("up pass");  // the doublings
  for (; e > 0; --e) {
    w *= 2;
    g::charge(1 + 3);
    if (w > kBillion) {
      w = div10(w);
      ++*exp10;
      g::charge(kUpDivide - 1);
    } else {
      gx::skips(kUpDivide);  // the division by ten
    }
    gx::pass_end(e > 1, 3, kUpPass);
  }
  lay.run("down test");
  if (e >= 0) lay.skip("down pass");  // the halvings
  for (; e < 0; ++e) {
    w /= 2;
    g::charge(1 + 3);
    const bool small = w <= kTop - 1;
    if (small) {
      w *= 10;
      --*exp10;
    }
    gx::step_if(small, kDownMultiply);  // the multiply by ten
    gx::pass_end(e < -1, 3, kDownPass);
  }
  lay.run("adjust test");
  if (w >= kBillion) {
    w = div10(w);
    ++*exp10;
    lay.lead("adjust divide", 5 - 1);
    lay.skip("second adjust test", "adjust multiply");
  } else {
    lay.skip("adjust divide");
    lay.run("second adjust test");
    const bool small = w <= kTop - 1;
    if (small) {
      w *= 10;
      --*exp10;
    }
    lay.run_if(small, "adjust multiply");
  }
  return w;
}

// The leading digit.
u32 lead_digit(u32 w) {
  g::pc(lay.at("lead"));
  g::divu(w, kTop);
  g::charge(35);  // the divide's cycles beyond its word
  lay.run("lead");
  return g::lo();
}

// The digits after the point, rounded half up except with all eight: the
// divisions before the rounding, then the rounding. `w` becomes the digits,
// `lead` and `exp10` take a carry.
void digits(s32 d, u32* w, u32* lead, s32* exp10) {
  g::pc(lay.at("digits test"));
  lay.run("digits test");
  if (d >= 8) {
    lay.skip("digits loop test", "round tail");  // the divisions and the rounding
    return;
  }
  lay.run("digits loop test");
  if (7 - d <= 0) lay.skip("div pass");  // the divisions before the rounding
  for (s32 k = 0; k < 7 - d; ++k) {
    *w = div10(*w);
    gx::pass_end(k + 1 < 7 - d, kDivPass - 1, kDivPass);
  }
  g::divu(*w, 10);
  g::charge(35);  // the divide's cycles beyond its word
  lay.run("round head");
  const bool up = g::hi() >= 5;
  if (up) *w += 10;
  lay.run_if(up, "round add");
  *w = div10(*w);
  lay.lead("round tail", 2 - 1);
  // The leading digit comes from the rounded digits, so that a carry
  // reaches it (2.96 to one digit is 3.0) and, from 9.99..., the exponent:
  // worked out here beside the program's steps.
  if (*w >= kPow10[d + 1]) {
    *w /= 10;
    ++*exp10;
  }
  *lead = *w / kPow10[d];
}

// The leading digit's field, the digits' field, the point's tile.
void mantissa_text(s32 col, s32 row, s32 d, u32 lead, u32 w, u32 attr) {
  signed_field(col + 1, row, s32(lead), 1, attr);
  lay.lead("lead field");
  signed_field(col + 2, row, s32(w), d + 1, attr);
  lay.lead("digits field");
  put(col + 2, row, 0x2Eu + attr);
  lay.lead("point");
}

// The exponent: its sign's tile, then the two-digit field or the one-digit
// field and its space's tile.
void exponent_text(s32 col, s32 row, s32 d, s32 exp10, u32 attr) {
  g::pc(lay.at("exponent test"));
  lay.run("exponent test");
  if (exp10 >= 0) {
    put(col + 3 + d, row, 0x2Bu + attr);
    lay.lead("exponent plus", 2);
    lay.skip("exponent minus");  // the minus and the negation
  } else {
    lay.skip("exponent plus");
    put(col + 3 + d, row, 0x2Du + attr);
    exp10 = -exp10;
    lay.lead("exponent minus", 1);
  }
  lay.run("wide test");
  if (exp10 >= 10) {
    signed_field(col + 4 + d, row, exp10, 2, attr);
    lay.lead("wide", 2);
    lay.skip("narrow");  // the one-digit exponent
  } else {
    lay.skip("wide");  // the two-digit exponent
    signed_field(col + 4 + d, row, exp10, 1, attr);
    put(col + 5 + d, row, 0x20u + attr);
    lay.lead("narrow");
  }
}

}  // namespace

// a0 column of the sign, a1 row, a2 the float's bits, a3 digits after the
// point (1-8); fifth: attribute.
GUEST_ROUTINE(80001994, 800023EC) {
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 attr = gx::arg(4);
  const s32 d = clamp_and_blank(col, row, g::rs(g::A3));
  const u32 bits = sign(col, row, g::r(g::A2), attr);

  lay.run("zero test");
  if (bits == 0) {
    zero_text(col, row, d, attr);
    lay.skip("mantissa set-up", "narrow");  // the number's steps
    g::ret();
    return;
  }
  lay.skip("zero prefix", "zero suffix");  // the zero's text

  u32 w = significand(bits);
  const u32 field = bits >> 23;
  g::pc(lay.at("field test"));
  lay.run("field test");
  if (field == 0 || field == 255) {
    string_at(col, row, kOutOfRange, attr);
    lay.lead("out of range", 2);
    lay.skip("scale set-up", "narrow");  // the number's printing
    g::ret();
    return;
  }
  lay.skip("out of range");

  s32 exp10 = 0;
  w = scale(field, w, &exp10);
  u32 lead = lead_digit(w);
  digits(d, &w, &lead, &exp10);
  mantissa_text(col, row, d, lead, w, attr);
  exponent_text(col, row, d, exp10, attr);
  g::ret();
}
