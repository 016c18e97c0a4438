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
// estimate), in the order they lie; the steps' addresses are where a cursor
// from the entry, moved on by each step's words run or left out, puts them
// (`flow_steps::cursor`). The strings and the number fields are inline
// copies of the library's (30 and 80 words). The steps' own words sum to 556
// of the range's 663; the other 107 are shared out among the steps that run
// once, in proportion to their words (the loops' passes keep their own),
// each share written beside its step's words below: the clamp 2, the sign's
// test, minus and space 1 each, each string's own words of the zero and
// out-of-range texts 7, the significand's set-up and the field's test 1
// each, the scaling's set-up 1, the adjustment's tests, division and
// multiply 1 each, the leading digit 1, the rounding 1, each number field
// 17, the point 1, the exponent's sign test, plus and minus 1 each.
using flow_steps::cursor;
constexpr int kString = 30, kField = 80, kFieldShare = 17;
constexpr int kClamp = 8 + 2, kClampSet = 1, kBlankPass = 4;
constexpr int kSignTest = 4 + 1, kMinus = 3 + 1 + 2 + 1, kPlus = 3 + 1;
constexpr int kZeroTest = 2, kZeroPass = 4, kZeroText = 2 + 7;
constexpr int kZero = kString + kZeroText + kZeroPass + kString + kZeroText;
constexpr int kMantissaSetUp = 6 + 1, kBitTest = 3, kBitAdd = 1, kRestTest = 3, kHalve = 4;
constexpr int kMantissaPass = kBitTest + kBitAdd + kRestTest + kHalve, kMantissa = kMantissaSetUp + kMantissaPass;
constexpr int kFieldTest = 6 + 1, kOutOfRangeText = kString + 2 + 7;
constexpr int kScaleSetUp = 2 + 1, kLoopTest = 2, kUpPass = 1 + 3 + 3 + 3, kUpDivide = 3, kDownPass = 1 + 3 + 4 + 3,
              kDownMultiply = 4;
constexpr int kAdjustTest = 3 + 1, kAdjustDivide = 3 + 2 + 1, kAdjustMultiply = 4 + 1;
constexpr int kScaling = kScaleSetUp + kLoopTest + kUpPass + kLoopTest + kDownPass + kAdjustTest + kAdjustDivide +
                         kAdjustTest + kAdjustMultiply;
constexpr int kLead = 3 + 1, kDigitsTest = 2, kDivPass = 3, kRoundHead = 4 + 1, kRoundAdd = 1, kRoundTail = 2;
constexpr int kDigits = kDigitsTest + kLoopTest + kDivPass + kRoundHead + kRoundAdd + kRoundTail;
constexpr int kPoint = 3 + 1, kPrint = kField + kFieldShare + kField + kFieldShare + kPoint;
constexpr int kExpTest = 3 + 1, kExpPlus = 3 + 2 + 1, kExpMinus = 3 + 1 + 1, kWideTest = 3;
constexpr int kWide = kField + 2 + kFieldShare, kNarrow = kField + 3 + kFieldShare;
constexpr int kAfterMantissa = kFieldTest + kOutOfRangeText + kScaling + kLead + kDigits + kPrint + kExpTest +
                               kExpPlus + kExpMinus + kWideTest + kWide + kNarrow;
static_assert(kClamp + 2 * kClampSet + kBlankPass + kSignTest + kMinus + kPlus + kZeroTest + kZero + kMantissa +
                      kAfterMantissa + 2 ==
                  663,
              "the range's words");

// A step that a decision runs or leaves out.
void run_if(cursor& c, bool runs, int n, const g::place& at = g::place()) {
  if (runs)
    c.run(n, at);
  else
    c.left_out(n);
}
// The library's steps inline, each charging its own words: one tile (3
// words), a string, a number field.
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

}  // namespace

// a0 column of the sign, a1 row, a2 the float's bits, a3 digits after the
// point (1-8); fifth: attribute.
GUEST_ROUTINE(80001994, 800023EC) {
  cursor c{0x80001994u};
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  s32 d = g::rs(g::A3);
  const u32 attr = gx::arg(4);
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

  u32 bits = g::r(g::A2);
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

  c.run(kZeroTest);
  if (bits == 0) {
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
    c.left_out(kMantissa + kAfterMantissa);  // the number's steps
    g::ret();
    return;
  }
  c.left_out(kZero);  // the zero's text

  // The significand 1.f times 10^9, from the decimal weights of its bits.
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

  const u32 field = bits >> 23;
  c.at();
  c.run(kFieldTest);
  if (field == 0 || field == 255) {
    string(c, col, row, kOutOfRange, attr);
    c.run(kOutOfRangeText - kString);
    c.left_out(kAfterMantissa - kFieldTest - kOutOfRangeText);  // the number's printing
    g::ret();
    return;
  }
  c.left_out(kOutOfRangeText);  // the out-of-range text

  // Powers of two into powers of ten: W x 2^e = W' x 10^E.
  c.at();
  s32 e = s32(field) - 127, exp10 = 0;
  c.run(kScaleSetUp + kLoopTest);
  const u32 up_pass = c.a;
  if (e <= 0) c.left_out(kUpPass);  // the doublings
  for (; e > 0; --e) {
    c.a = up_pass;
    w *= 2;
    c.run(1 + 3);
    if (w > kBillion) {
      w = div10(c, w);
      ++exp10;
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
      --exp10;
    }
    run_if(c, small, kDownMultiply);  // the multiply by ten
    gx::pass_end(e < -1, 3, kDownPass);
    c.over(3);
  }
  c.run(kAdjustTest);
  if (w >= kBillion) {
    w = div10(c, w);
    ++exp10;
    c.run(kAdjustDivide - 1);
    c.left_out(kAdjustTest + kAdjustMultiply);  // the other test and the multiply
  } else {
    c.left_out(kAdjustDivide);  // the division
    c.run(kAdjustTest);
    const bool small = w <= kTop - 1;
    if (small) {
      w *= 10;
      --exp10;
    }
    run_if(c, small, kAdjustMultiply);  // the multiply
  }

  c.at();
  g::divu(w, kTop);
  g::charge(35);  // the divide's cycles beyond its word
  c.run(kLead);
  u32 lead = g::lo();

  // The digits after the point: rounded half up, except with all eight.
  c.at();
  c.run(kDigitsTest);
  if (d < 8) {
    c.run(kLoopTest);
    const u32 div_pass = c.a;
    if (7 - d <= 0) c.left_out(kDivPass);  // the divisions before the rounding
    for (s32 k = 0; k < 7 - d; ++k) {
      c.a = div_pass;
      w = div10(c, w);
      gx::pass_end(k + 1 < 7 - d, kDivPass - 1, kDivPass);
      c.over(kDivPass - 1);
    }
    g::divu(w, 10);
    g::charge(35);  // the divide's cycles beyond its word
    c.run(kRoundHead);
    const bool up = g::hi() >= 5;
    if (up) w += 10;
    run_if(c, up, kRoundAdd);  // the round up
    w = div10(c, w);
    c.run(kRoundTail - 1);
    // The leading digit comes from the rounded digits, so that a carry
    // reaches it (2.96 to one digit is 3.0) and, from 9.99..., the exponent:
    // worked out here beside the program's steps.
    if (w >= kPow10[d + 1]) {
      w /= 10;
      ++exp10;
    }
    lead = w / kPow10[d];
  } else {
    c.left_out(kDigits - kDigitsTest);  // the divisions and the rounding
  }
  number(c, col + 1, row, s32(lead), 1, attr);
  c.run(kFieldShare);
  number(c, col + 2, row, s32(w), d + 1, attr);
  c.run(kFieldShare);
  tile(c, col + 2, row, 0x2Eu + attr);
  c.run(kPoint - 3);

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
  g::ret();
}
