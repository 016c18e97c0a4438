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

}  // namespace

// a0 column of the sign, a1 row, a2 the float's bits, a3 digits after the
// point (1-8); fifth: attribute.
GUEST_ROUTINE(80001994, 800023EC) {
  g::pc(0x80001994u);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  s32 d = g::rs(g::A3);
  const u32 attr = gx::arg(4);
  if (d < 1) d = 1;
  if (d > 8) d = 8;
  g::charge(10);
  for (s32 k = 0; k < d + 3; ++k) {
    put(col + k, row, kBlank);
    g::loop(4);
  }

  u32 bits = g::r(g::A2);
  g::pc(0x800019E0u);
  g::charge(4);
  if (bits & 0x80000000u) {
    put(col, row, 0x2Du + attr);
    bits &= 0x7FFFFFFFu;
  } else {
    put(col, row, 0x20u + attr);
  }

  if (bits == 0) {
    g::pc(0x80001A10u);
    string_at(col + 1, row, kZeroPrefix, attr);
    for (s32 k = 0; k < d; ++k) {
      put(col + 3 + k, row, 0x30u + attr);
      g::loop(4);
    }
    string_at(col + 3 + d, row, kZeroSuffix, attr);
    g::ret();
    return;
  }

  // The significand 1.f times 10^9, from the decimal weights of its bits.
  g::pc(0x80001AC0u);
  u32 w = kBillion, weight = kBillion / 2;
  for (int bit = 22; bit >= 0; --bit) {
    if (bits & (1u << bit)) w += weight;
    g::charge(4);
    if ((bits & ((1u << bit) - 1)) == 0) break;
    weight /= 2;
    g::loop(3);
  }

  const u32 field = bits >> 23;
  g::pc(0x80001B20u);
  g::charge(4);
  if (field == 0 || field == 255) {
    string_at(col, row, kOutOfRange, attr);
    g::ret();
    return;
  }

  // Powers of two into powers of ten: W x 2^e = W' x 10^E.
  g::pc(0x80001B40u);
  s32 e = s32(field) - 127, exp10 = 0;
  for (; e > 0; --e) {
    w *= 2;
    if (w > kBillion) {
      w = div10(w);
      ++exp10;
    }
    g::loop(6);
  }
  for (; e < 0; ++e) {
    w /= 2;
    if (w <= kTop - 1) {
      w *= 10;
      --exp10;
    }
    g::loop(6);
  }
  if (w >= kBillion) {
    w = div10(w);
    ++exp10;
  } else if (w <= kTop - 1) {
    w *= 10;
    --exp10;
  }
  g::charge(6);

  g::pc(0x80001D00u);
  g::divu(w, kTop);
  g::charge(36);
  u32 lead = g::lo();

  // The digits after the point: rounded half up, except with all eight.
  g::pc(0x80001D40u);
  if (d < 8) {
    for (s32 k = 0; k < 7 - d; ++k) {
      w = div10(w);
      g::loop(2);
    }
    g::divu(w, 10);
    g::charge(36);
    if (g::hi() >= 5) w += 10;
    w = div10(w);
    // The leading digit comes from the rounded digits, so that a carry
    // reaches it (2.96 to one digit is 3.0) and, from 9.99..., the exponent.
    if (w >= kPow10[d + 1]) {
      w = div10(w);
      ++exp10;
    }
    g::divu(w, kPow10[d]);
    g::charge(40);
    lead = g::lo();
  }
  signed_field(col + 1, row, s32(lead), 1, attr);
  signed_field(col + 2, row, s32(w), d + 1, attr);
  put(col + 2, row, 0x2Eu + attr);

  g::pc(0x80001E00u);
  g::charge(4);
  if (exp10 >= 0) {
    put(col + 3 + d, row, 0x2Bu + attr);
  } else {
    put(col + 3 + d, row, 0x2Du + attr);
    exp10 = -exp10;
  }
  if (exp10 >= 10) {
    signed_field(col + 4 + d, row, exp10, 2, attr);
  } else {
    signed_field(col + 4 + d, row, exp10, 1, attr);
    put(col + 5 + d, row, 0x20u + attr);
  }
  g::ret();
}
