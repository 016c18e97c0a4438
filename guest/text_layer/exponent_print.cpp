// Float values on the text layer in exponent form (sign, one digit, point,
// up to eight digits, exponent), decoded from the bit pattern with integer
// arithmetic so that every normal single-precision number prints.
#include "guest/text_layer/text_layer.h"

using namespace text_layer;

namespace {

constexpr u32 kZeroPrefix = 0x802C2494u;  // strings of the program's data
constexpr u32 kZeroSuffix = 0x802C2498u;
constexpr u32 kOutOfRange = 0x802C249Cu;
constexpr u32 kBillion = 1000000000u;
constexpr u32 kTop = 100000000u;  // the leading digit's weight
constexpr u32 kPow10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

u32 div10(u32 w) {
  g::divu(w, 10);
  g::charge(36);
  return g::lo();
}

// The words of the steps (no addresses inside the range: the split is an
// estimate). The strings and the number fields are inline copies of the
// library's (30 and 80 words); the steps' words below sum to 556 of the
// range's 663, and the other 107 are charged with the arguments' reads and
// the clamp, the one step every path runs.
constexpr int kString = 30, kField = 80, kRest = 107;
constexpr int kClamp = 8, kClampSet = 1, kBlankPass = 4;
constexpr int kSignTest = 4, kMinus = 3 + 1 + 2, kPlus = 3;
constexpr int kZeroTest = 2, kZeroPass = 4, kZero = kString + 2 + kZeroPass + kString + 2;
constexpr int kMantissaSetUp = 6, kBitTest = 3, kBitAdd = 1, kRestTest = 3, kHalve = 4;
constexpr int kMantissa = kMantissaSetUp + kBitTest + kBitAdd + kRestTest + kHalve;
constexpr int kFieldTest = 6, kOutOfRangeText = kString + 2;
constexpr int kScaleSetUp = 2, kLoopTest = 2, kUpPass = 1 + 3 + 3 + 3, kUpDivide = 3, kDownPass = 1 + 3 + 4 + 3,
              kDownMultiply = 4;
constexpr int kAdjustTests = 3 + 3, kAdjustDivide = 3 + 2, kAdjustMultiply = 4;
constexpr int kScaling =
    kScaleSetUp + kLoopTest + kUpPass + kLoopTest + kDownPass + kAdjustTests + kAdjustDivide + kAdjustMultiply;
constexpr int kLead = 3, kDigitsTest = 2, kDivPass = 3, kRound = 7, kRoundAdd = 1;
constexpr int kDigits = kDigitsTest + kLoopTest + kDivPass + kRound;
constexpr int kPrint = kField + kField + 3;
constexpr int kExpTest = 3, kExpPlus = 3 + 2, kExpMinus = 3 + 1, kWideTest = 3, kWide = kField + 2,
              kNarrow = kField + 3;
constexpr int kAfterMantissa = kFieldTest + kOutOfRangeText + kScaling + kLead + kDigits + kPrint + kExpTest +
                               kExpPlus + kExpMinus + kWideTest + kWide + kNarrow;
static_assert(kClamp + 2 * kClampSet + kBlankPass + kSignTest + kMinus + kPlus + kZeroTest + kZero + kMantissa +
                      kAfterMantissa + 2 + kRest ==
                  663,
              "the range's words");

}  // namespace

// a0 column of the sign, a1 row, a2 the float's bits, a3 digits after the
// point (1-8); fifth: attribute.
GUEST_ROUTINE(80001994, 800023EC) {
  g::pc(0x80001994u);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  s32 d = g::rs(g::A3);
  const u32 attr = gx::arg(4);
  g::charge(kClamp + kRest);
  if (d < 1) {
    d = 1;
    g::charge(kClampSet);
  } else {
    gx::skips(kClampSet);  // the raise to 1
  }
  if (d > 8) {
    d = 8;
    g::charge(kClampSet);
  } else {
    gx::skips(kClampSet);  // the cut to 8
  }
  for (s32 k = 0; k < d + 3; ++k) {
    put(col + k, row, kBlank);
    gx::pass_end(k + 1 < d + 3, kBlankPass - 3, kBlankPass);
  }

  u32 bits = g::r(g::A2);
  g::pc(0x800019E0u);
  g::charge(kSignTest);
  if (bits & 0x80000000u) {
    put(col, row, 0x2Du + attr);
    bits &= 0x7FFFFFFFu;
    g::charge(kMinus - 3);
    gx::skips(kPlus);  // the space
  } else {
    put(col, row, 0x20u + attr);
    gx::skips(kMinus);  // the minus and the clear
  }

  g::charge(kZeroTest);
  if (bits == 0) {
    g::pc(0x80001A10u);
    string_at(col + 1, row, kZeroPrefix, attr);
    g::charge(2);
    for (s32 k = 0; k < d; ++k) {
      put(col + 3 + k, row, 0x30u + attr);
      gx::pass_end(k + 1 < d, kZeroPass - 3, kZeroPass);
    }
    string_at(col + 3 + d, row, kZeroSuffix, attr);
    g::charge(2);
    gx::skips(kMantissa + kAfterMantissa);  // the number's steps
    g::ret();
    return;
  }
  gx::skips(kZero);  // the zero's text

  // The significand 1.f times 10^9, from the decimal weights of its bits.
  g::pc(0x80001AC0u);
  u32 w = kBillion, weight = kBillion / 2;
  g::charge(kMantissaSetUp);
  for (int bit = 22; bit >= 0; --bit) {
    g::charge(kBitTest);
    if (bits & (1u << bit)) {
      w += weight;
      g::charge(kBitAdd);
    } else {
      gx::skips(kBitAdd);  // the weight's add
    }
    g::charge(kRestTest);
    if ((bits & ((1u << bit) - 1)) == 0) {
      gx::skips(kHalve);  // the halving and the branch back
      gx::pass_end(false, 0, kBitTest + kBitAdd + kRestTest + kHalve);
      break;
    }
    weight /= 2;
    gx::pass_end(true, kHalve, kBitTest + kBitAdd + kRestTest + kHalve);
  }

  const u32 field = bits >> 23;
  g::pc(0x80001B20u);
  g::charge(kFieldTest);
  if (field == 0 || field == 255) {
    string_at(col, row, kOutOfRange, attr);
    g::charge(2);
    gx::skips(kAfterMantissa - kFieldTest - kOutOfRangeText);  // the number's printing
    g::ret();
    return;
  }
  gx::skips(kOutOfRangeText);  // the out-of-range text

  // Powers of two into powers of ten: W x 2^e = W' x 10^E.
  g::pc(0x80001B40u);
  s32 e = s32(field) - 127, exp10 = 0;
  g::charge(kScaleSetUp + kLoopTest);
  if (e <= 0) gx::skips(kUpPass);  // the doublings
  for (; e > 0; --e) {
    w *= 2;
    g::charge(1 + 3);
    if (w > kBillion) {
      w = div10(w);
      ++exp10;
      g::charge(kUpDivide - 1);
    } else {
      gx::skips(kUpDivide);  // the division by ten
    }
    gx::pass_end(e > 1, 3, kUpPass);
  }
  g::charge(kLoopTest);
  if (e >= 0) gx::skips(kDownPass);  // the halvings
  for (; e < 0; ++e) {
    w /= 2;
    g::charge(1 + 3);
    if (w <= kTop - 1) {
      w *= 10;
      --exp10;
      g::charge(kDownMultiply);
    } else {
      gx::skips(kDownMultiply);  // the multiply by ten
    }
    gx::pass_end(e < -1, 3, kDownPass);
  }
  g::charge(3);
  if (w >= kBillion) {
    w = div10(w);
    ++exp10;
    g::charge(kAdjustDivide - 1);
    gx::skips(3 + kAdjustMultiply);  // the other test and the multiply
  } else {
    gx::skips(kAdjustDivide);  // the division
    g::charge(3);
    if (w <= kTop - 1) {
      w *= 10;
      --exp10;
      g::charge(kAdjustMultiply);
    } else {
      gx::skips(kAdjustMultiply);  // the multiply
    }
  }

  g::pc(0x80001D00u);
  g::divu(w, kTop);
  g::charge(36 + kLead - 1);
  u32 lead = g::lo();

  // The digits after the point: rounded half up, except with all eight.
  g::pc(0x80001D40u);
  g::charge(kDigitsTest);
  if (d < 8) {
    g::charge(kLoopTest);
    if (7 - d <= 0) gx::skips(kDivPass);  // the divisions before the rounding
    for (s32 k = 0; k < 7 - d; ++k) {
      w = div10(w);
      gx::pass_end(k + 1 < 7 - d, kDivPass - 1, kDivPass);
    }
    g::divu(w, 10);
    g::charge(36 + kRound - kRoundAdd - 3);
    if (g::hi() >= 5) {
      w += 10;
      g::charge(kRoundAdd);
    } else {
      gx::skips(kRoundAdd);  // the round up
    }
    w = div10(w);
    g::charge(1);
    // The leading digit comes from the rounded digits, so that a carry
    // reaches it (2.96 to one digit is 3.0) and, from 9.99..., the exponent:
    // worked out here beside the program's steps.
    if (w >= kPow10[d + 1]) {
      w /= 10;
      ++exp10;
    }
    lead = w / kPow10[d];
  } else {
    gx::skips(kDigits - kDigitsTest);  // the divisions and the rounding
  }
  signed_field(col + 1, row, s32(lead), 1, attr);
  signed_field(col + 2, row, s32(w), d + 1, attr);
  put(col + 2, row, 0x2Eu + attr);

  g::pc(0x80001E00u);
  g::charge(kExpTest);
  if (exp10 >= 0) {
    put(col + 3 + d, row, 0x2Bu + attr);
    g::charge(kExpPlus - 3);
    gx::skips(kExpMinus);  // the minus and the negation
  } else {
    put(col + 3 + d, row, 0x2Du + attr);
    exp10 = -exp10;
    g::charge(kExpMinus - 3);
    gx::skips(kExpPlus);  // the plus
  }
  g::charge(kWideTest);
  if (exp10 >= 10) {
    signed_field(col + 4 + d, row, exp10, 2, attr);
    g::charge(kWide - kField);
    gx::skips(kNarrow);  // the one-digit exponent
  } else {
    signed_field(col + 4 + d, row, exp10, 1, attr);
    put(col + 5 + d, row, 0x20u + attr);
    gx::skips(kWide);  // the two-digit exponent
  }
  g::ret();
}
