// Float values on the text layer in exponent form (sign, one digit, point,
// up to eight digits, exponent), decoded from the bit pattern with integer
// arithmetic so that every normal single-precision number prints.
#include "guest/flow_steps/flow_steps.h"
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kZeroPrefix = 0x802C2494u;  // strings of the program's data
constexpr u32 kZeroSuffix = 0x802C2498u;
constexpr u32 kOutOfRange = 0x802C249Cu;
constexpr u32 kBillion = 1000000000u;
constexpr u32 kTop = 100000000u;  // the leading digit's weight
constexpr u32 kPow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The words of the steps (no addresses inside the range: the split is an
// estimate), each named beside its step, in the order they lie; the steps'
// addresses are where a cursor from the entry, moved on by each step's
// words run or left out, puts them (`flow_steps::cursor`). The steps' own
// words sum to 556 of the range's 663; the other 107 are shared out among
// the steps that run once, in proportion to their words (the loops' passes
// keep their own), each share added to its step's words where they are
// named.
using flow_steps::cursor;

// A step that a decision runs or leaves out.
void run_if(cursor& c, bool runs, int n, const g::place& at = g::place()) {
  if (runs)
    c.run(n, at);
  else
    c.left_out(n);
}
// The library's steps inline, each charging its own words: one tile (3
// words), a string (30), a number field (80).
constexpr int kString = 30, kField = 80;
void tile(cursor& c, s32 col, s32 row, u32 word) {
  put(col, row, word);
  c.over(3);
}
void string(cursor& c, s32 col, s32 row, u32 text, u32 attr) {
  string_at(col, row, text, attr);
  c.over(kString);
}
void number(cursor& c, s32 col, s32 row, s32 value, s32 width, u32 attr) {
  signed_field(col, row, value, width, attr);
  c.over(kField);
}
// W divided by ten: the divide's word, its 35 cycles beyond it charged with
// it.
u32 div10(cursor& c, u32 w) {
  g::divu(w, 10);
  g::charge(35);
  c.run(1);
  return g::lo();
}

// The digit count held to 1..8 (eight words and a share of two, each
// bound's set one), then the blanking of its d + 3 columns, four words a
// pass; the count.
constexpr int kClamp = 8 + 2, kClampSet = 1, kBlankPass = 4;
s32 clamp_and_blank(cursor& c, s32 col, s32 row, s32 d) {
  c.run(kClamp);
  run_if(c, d < 1, kClampSet);  // the raise to 1
  if (d < 1) d = 1;
  run_if(c, d > 8, kClampSet);  // the cut to 8
  if (d > 8) d = 8;
  const u32 blank_pass = c.a;
  for (s32 k = 0; k < d + 3; ++k) {
    c.a = blank_pass;
    tile(c, col + k, row, kBlank);
    gx::pass_end(k + 1 < d + 3, kBlankPass - 3, kBlankPass);
    c.over(kBlankPass - 3);
  }
  return d;
}

// The sign: its test four, the minus' tile and its clear three, or the
// space's tile, each with a share of one; the bits without the sign.
constexpr int kSignTest = 4 + 1, kMinus = 3 + 1 + 2 + 1, kPlus = 3 + 1;
u32 sign(cursor& c, s32 col, s32 row, u32 bits, u32 attr) {
  c.at();
  c.run(kSignTest);
  if (bits & 0x80000000u) {
    tile(c, col, row, 0x2Du + attr);
    bits &= 0x7FFFFFFFu;
    c.run(kMinus - 3);
    c.left_out(kPlus);  // the space
  } else {
    c.left_out(kMinus);  // the minus and the clear
    tile(c, col, row, 0x20u + attr);
    c.run(kPlus - 3);
  }
  return bits;
}

// The zero's text: its test two; the prefix string, its own two words (a
// share of seven), d zeros at four words a pass, the suffix string and its
// own words.
constexpr int kZeroTest = 2, kZeroPass = 4, kZeroText = 2 + 7;
constexpr int kZero = kString + kZeroText + kZeroPass + kString + kZeroText;
void zero_text(cursor& c, s32 col, s32 row, s32 d, u32 attr) {
  string(c, col + 1, row, kZeroPrefix, attr);
  c.run(kZeroText);
  const u32 zero_pass = c.a;
  for (s32 k = 0; k < d; ++k) {
    c.a = zero_pass;
    tile(c, col + 3 + k, row, 0x30u + attr);
    gx::pass_end(k + 1 < d, kZeroPass - 3, kZeroPass);
    c.over(kZeroPass - 3);
  }
  string(c, col + 3 + d, row, kZeroSuffix, attr);
  c.run(kZeroText);
}

// The significand 1.f times 10^9, from the decimal weights of its bits: the
// set-up six (a share of one), then a pass for each bit down to the last one
// set: its test three, the weight's add one, the rest's test three, the
// halving and the branch back four.
constexpr int kMantissaSetUp = 6 + 1, kBitTest = 3, kBitAdd = 1, kRestTest = 3, kHalve = 4;
constexpr int kMantissaPass = kBitTest + kBitAdd + kRestTest + kHalve, kMantissa = kMantissaSetUp + kMantissaPass;
u32 significand(cursor& c, u32 bits) {
  c.at();
  u32 w = kBillion, weight = kBillion / 2;
  c.run(kMantissaSetUp);
  const u32 bit_pass = c.a;
  for (int bit = 22; bit >= 0; --bit) {
    c.a = bit_pass;
    c.run(kBitTest);
    const bool set = (bits & (1u << bit)) != 0;
    if (set) w += weight;
    run_if(c, set, kBitAdd);  // the weight's add
    c.run(kRestTest);
    if ((bits & ((1u << bit) - 1)) == 0) {
      c.left_out(kHalve);  // the halving and the branch back
      gx::pass_end(false, 0, kMantissaPass);
      break;
    }
    weight /= 2;
    gx::pass_end(true, kHalve, kMantissaPass);
  }
  return w;
}

// The exponent field's test six (a share of one); the out-of-range string
// and its own two words (a share of seven).
constexpr int kFieldTest = 6 + 1, kOutOfRangeText = kString + 2 + 7;

// Powers of two into powers of ten, W x 2^e = W' x 10^E: the set-up two
// (a share of one); the doublings' test two, a doubling's pass (its step
// and test four, the division by ten three, the branch back three); the
// halvings' test two, a halving's pass (its step and test four, the
// multiply by ten four, the branch back three); the adjustment's tests
// three each, its division five, its multiply four, each with a share of
// one. W' returned, E added to `exp10`.
constexpr int kScaleSetUp = 2 + 1, kLoopTest = 2, kUpPass = 1 + 3 + 3 + 3, kUpDivide = 3, kDownPass = 1 + 3 + 4 + 3,
              kDownMultiply = 4;
constexpr int kAdjustTest = 3 + 1, kAdjustDivide = 3 + 2 + 1, kAdjustMultiply = 4 + 1;
constexpr int kScaling = kScaleSetUp + kLoopTest + kUpPass + kLoopTest + kDownPass + kAdjustTest + kAdjustDivide +
                         kAdjustTest + kAdjustMultiply;
u32 scale(cursor& c, u32 field, u32 w, s32* exp10) {
  c.at();
  s32 e = s32(field) - 127;
  c.run(kScaleSetUp + kLoopTest);
  const u32 up_pass = c.a;
  if (e <= 0) c.left_out(kUpPass);  // the doublings
  for (; e > 0; --e) {
    c.a = up_pass;
    w *= 2;
    c.run(1 + 3);
    if (w > kBillion) {
      w = div10(c, w);
      ++*exp10;
      c.run(kUpDivide - 1);
    } else {
      c.left_out(kUpDivide);  // the division by ten
    }
    gx::pass_end(e > 1, 3, kUpPass);
    c.over(3);
  }
  c.run(kLoopTest);
  const u32 down_pass = c.a;
  if (e >= 0) c.left_out(kDownPass);  // the halvings
  for (; e < 0; ++e) {
    c.a = down_pass;
    w /= 2;
    c.run(1 + 3);
    const bool small = w <= kTop - 1;
    if (small) {
      w *= 10;
      --*exp10;
    }
    run_if(c, small, kDownMultiply);  // the multiply by ten
    gx::pass_end(e < -1, 3, kDownPass);
    c.over(3);
  }
  c.run(kAdjustTest);
  if (w >= kBillion) {
    w = div10(c, w);
    ++*exp10;
    c.run(kAdjustDivide - 1);
    c.left_out(kAdjustTest + kAdjustMultiply);  // the other test and the multiply
  } else {
    c.left_out(kAdjustDivide);  // the division
    c.run(kAdjustTest);
    const bool small = w <= kTop - 1;
    if (small) {
      w *= 10;
      --*exp10;
    }
    run_if(c, small, kAdjustMultiply);  // the multiply
  }
  return w;
}

// The leading digit: its divide three (a share of one).
constexpr int kLead = 3 + 1;
u32 lead_digit(cursor& c, u32 w) {
  c.at();
  g::divu(w, kTop);
  g::charge(35);  // the divide's cycles beyond its word
  c.run(kLead);
  return g::lo();
}

// The digits after the point, rounded half up except with all eight: the
// count's test two; the loop's test two, a division's pass three; the
// rounding's head four (a share of one), its add one, its tail two. `w`
// becomes the digits, `lead` and `exp10` take a carry.
constexpr int kDigitsTest = 2, kDivPass = 3, kRoundHead = 4 + 1, kRoundAdd = 1, kRoundTail = 2;
constexpr int kDigits = kDigitsTest + kLoopTest + kDivPass + kRoundHead + kRoundAdd + kRoundTail;
void digits(cursor& c, s32 d, u32* w, u32* lead, s32* exp10) {
  c.at();
  c.run(kDigitsTest);
  if (d >= 8) {
    c.left_out(kDigits - kDigitsTest);  // the divisions and the rounding
    return;
  }
  c.run(kLoopTest);
  const u32 div_pass = c.a;
  if (7 - d <= 0) c.left_out(kDivPass);  // the divisions before the rounding
  for (s32 k = 0; k < 7 - d; ++k) {
    c.a = div_pass;
    *w = div10(c, *w);
    gx::pass_end(k + 1 < 7 - d, kDivPass - 1, kDivPass);
    c.over(kDivPass - 1);
  }
  g::divu(*w, 10);
  g::charge(35);  // the divide's cycles beyond its word
  c.run(kRoundHead);
  const bool up = g::hi() >= 5;
  if (up) *w += 10;
  run_if(c, up, kRoundAdd);  // the round up
  *w = div10(c, *w);
  c.run(kRoundTail - 1);
  // The leading digit comes from the rounded digits, so that a carry
  // reaches it (2.96 to one digit is 3.0) and, from 9.99..., the exponent:
  // worked out here beside the program's steps.
  if (*w >= kPow10[d + 1]) {
    *w /= 10;
    ++*exp10;
  }
  *lead = *w / kPow10[d];
}

// The leading digit's field and the digits' field (a share of 17 each),
// the point's tile (a share of one).
constexpr int kFieldShare = 17, kPoint = 3 + 1, kPrint = kField + kFieldShare + kField + kFieldShare + kPoint;
void mantissa_text(cursor& c, s32 col, s32 row, s32 d, u32 lead, u32 w, u32 attr) {
  number(c, col + 1, row, s32(lead), 1, attr);
  c.run(kFieldShare);
  number(c, col + 2, row, s32(w), d + 1, attr);
  c.run(kFieldShare);
  tile(c, col + 2, row, 0x2Eu + attr);
  c.run(kPoint - 3);
}

// The exponent: its sign's test three, the plus' tile and two, or the
// minus' tile and the negation one, each with a share of one; the width's
// test three, the two-digit field and two, or the one-digit field and its
// space's tile, each with a share of 17.
constexpr int kExpTest = 3 + 1, kExpPlus = 3 + 2 + 1, kExpMinus = 3 + 1 + 1, kWideTest = 3;
constexpr int kWide = kField + 2 + kFieldShare, kNarrow = kField + 3 + kFieldShare;
constexpr int kExponent = kExpTest + kExpPlus + kExpMinus + kWideTest + kWide + kNarrow;
void exponent_text(cursor& c, s32 col, s32 row, s32 d, s32 exp10, u32 attr) {
  c.at();
  c.run(kExpTest);
  if (exp10 >= 0) {
    tile(c, col + 3 + d, row, 0x2Bu + attr);
    c.run(kExpPlus - 3);
    c.left_out(kExpMinus);  // the minus and the negation
  } else {
    c.left_out(kExpPlus);  // the plus
    tile(c, col + 3 + d, row, 0x2Du + attr);
    exp10 = -exp10;
    c.run(kExpMinus - 3);
  }
  c.run(kWideTest);
  if (exp10 >= 10) {
    number(c, col + 4 + d, row, exp10, 2, attr);
    c.run(kWide - kField);
    c.left_out(kNarrow);  // the one-digit exponent
  } else {
    c.left_out(kWide);  // the two-digit exponent
    number(c, col + 4 + d, row, exp10, 1, attr);
    tile(c, col + 5 + d, row, 0x20u + attr);
    c.run(kNarrow - kField - 3);
  }
}

// What the early ways leave: the number's printing after the out-of-range
// test, and the significand with all after it after the zero's.
constexpr int kNumber = kScaling + kLead + kDigits + kPrint + kExponent;
constexpr int kAfterMantissa = kFieldTest + kOutOfRangeText + kNumber;
static_assert(kClamp + 2 * kClampSet + kBlankPass + kSignTest + kMinus + kPlus + kZeroTest + kZero + kMantissa +
                      kAfterMantissa + 2 ==
                  663,
              "the range's words");

}  // namespace

// a0 column of the sign, a1 row, a2 the float's bits, a3 digits after the
// point (1-8); fifth: attribute.
GUEST_ROUTINE(80001994, 800023EC) {
  cursor c{0x80001994u};
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 attr = gx::arg(4);
  const s32 d = clamp_and_blank(c, col, row, g::rs(g::A3));
  const u32 bits = sign(c, col, row, g::r(g::A2), attr);

  c.run(kZeroTest);
  if (bits == 0) {
    zero_text(c, col, row, d, attr);
    c.left_out(kMantissa + kAfterMantissa);  // the number's steps
    g::ret();
    return;
  }
  c.left_out(kZero);  // the zero's text

  u32 w = significand(c, bits);
  const u32 field = bits >> 23;
  c.at();
  c.run(kFieldTest);
  if (field == 0 || field == 255) {
    string(c, col, row, kOutOfRange, attr);
    c.run(kOutOfRangeText - kString);
    c.left_out(kNumber);  // the number's printing
    g::ret();
    return;
  }
  c.left_out(kOutOfRangeText);  // the out-of-range text

  s32 exp10 = 0;
  w = scale(c, field, w, &exp10);
  u32 lead = lead_digit(c, w);
  digits(c, d, &w, &lead, &exp10);
  mantissa_text(c, col, row, d, lead, w, attr);
  exponent_text(c, col, row, d, exp10, attr);
  g::ret();
}
