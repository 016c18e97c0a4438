// The text layer's print primitives: one tile, a string, and signed, unsigned
// and hexadecimal number fields. The game's test pages, bookkeeping screens,
// panels and status display put all their characters up through these.
#include "guest/text_layer/text_layer.h"

namespace text_layer {

// 80 words before the return: the fifth argument, the end column and its
// test 6, its limit 1, the position 4, the sign's test 2 and its side 3 (the
// negation, the room's step, the flag), the room's test 2, the multiplier's
// halves 2, a digit's pass 28 (the multiply-high 3, the shift and the sign's
// correction 3, the remainder 5, the digit's code 2, the tile's add and
// store 3, the column's step and test 3, the wrap to column 63 2, the room's
// and the count's steps 2, the room's test 2, the quotient's test and the
// branch back 3), the minus sign 12 (its test 2, its code 1, the tile 3, the
// column 3, the wrap 2, the count 1), the blanks 14 (their count and test 3,
// a pass of 11: the tile 3, the column 3, the wrap 2, the step and the
// branch back 3). The split is an estimate (no addresses inside the range).
// It leaves 6 words over; the steps that run once hold them in proportion
// to their words (the loops' passes keep their own): the set-up 1, the
// position 1, the sign's side 1, the minus sign's side 2 and the blanks'
// count 1.
void signed_field(s32 col, s32 row, s32 value, s32 width, u32 attr) {
  constexpr int kWrap = 2, kNegation = 3 + 1, kDigitPass = 28, kSign = 10 + 2, kBlankPass = 11;
  g::charge(6 + 1);
  field f(col, row, width, 1, kWrap);
  g::charge(4 + 1 + 2);
  s32 room = width;
  const bool negative = value < 0;
  if (negative) {
    value = s32(0u - u32(value));
    --room;
    g::charge(kNegation);
  } else {
    gx::skips(kNegation);  // the negation
  }
  g::charge(2);
  s32 used = 0;
  if (room < 1) {
    gx::skips(2 + kDigitPass);  // the multiplier and the digits
  } else {
    g::charge(2);
    for (;;) {
      // value / 10: the high word of value x 0x66666667, shifted, corrected
      // for the sign; the multiply's 3 cycles beyond its word charged here.
      g::mult(u32(value), 0x66666667u);
      const s32 q = (s32(g::hi()) >> 2) - (value >> 31);
      g::charge(3 + 3 + 5 + 2 + 3);
      f.put(0x30u + u32(value - q * 10) + attr);
      --room;
      ++used;
      value = q;
      g::charge(3 + 2 + 2);
      if (room < 1) {
        gx::skips(3);  // the quotient's test and the branch back
        gx::pass_end(false, 0, kDigitPass);
        break;
      }
      gx::pass_end(q != 0, 3, kDigitPass);
      if (q == 0) break;
    }
  }
  g::charge(2);
  if (negative) {
    f.put(0x2Du + attr);
    ++used;
    g::charge(1 + 3 + 1 + 2);
  } else {
    gx::skips(kSign);  // the minus sign
  }
  g::charge(3 + 1);
  const s32 blanks = width - used;
  if (blanks <= 0) gx::skips(kBlankPass);  // the blanks
  for (s32 n = blanks; n > 0; --n) {
    f.put(kBlank);
    gx::pass_end(n > 1, 3 + 3, kBlankPass);
  }
}

// 32 words: the first character's read and test 3, the position and the
// counter's set-up 8, a character's pass 19 (the bank test 3 and its add 1,
// the tile's add and store 3, the text and counter steps 2, the counter's
// test 3, the wrap to column 0 3 or the advance 1, the next character's
// read and the branch back 3), the return 2. The split is an estimate (no
// addresses inside the range).
void string_at(s32 col, s32 row, u32 text, u32 attr) {
  constexpr int kPass = 19, kBankAdd = 1, kWrap = 3, kAdvance = 1;
  u32 c = g::rd8(text);
  g::charge(3);
  if (c == 0) {
    gx::skips(8 + kPass);  // the set-up and the loop
    return;
  }
  g::charge(8);
  s32 pos = col, counter = col;
  for (;;) {
    int run = kPass;
    if (c < 0x5B) {
      run -= kBankAdd;
      gx::skips(kBankAdd);  // the second bank's add
    }
    put(pos, row, c < 0x5B ? attr + c : attr + c + 901);
    ++text;
    if (++counter < 64) {
      ++pos;
      run -= kWrap;
      gx::skips(kWrap);  // the wrap
    } else {
      pos = 0;
      counter = 0;
      run -= kAdvance;
      gx::skips(kAdvance);  // the advance
    }
    c = g::rd8(text);
    // The zero test ends the pass: the last character's pass runs all of it.
    // The tile's store charges 3 of it.
    gx::pass_end(c != 0, run - 3, kPass);
    if (c == 0) return;
  }
}

}  // namespace text_layer

using namespace text_layer;

// One tile: (a0, a1) := a2 + a3.
GUEST_ROUTINE(80001694, 800016B8) {
  g::pc(0x80001694u);
  g::wr16(cell(g::rs(g::A0), g::rs(g::A1)), u16(g::r(g::A2) + g::r(g::A3)));
  gx::exit_stretch(0x80001694u, 0x800016B8u);  // the whole leaf
  g::ret();
}

// String a2 at (a0, a1) with attribute a3; codes from 0x5B up select glyphs
// from 992.
GUEST_ROUTINE(800016BC, 80001738) {
  g::pc(0x800016BCu);
  string_at(g::rs(g::A0), g::rs(g::A1), g::r(g::A2), g::r(g::A3));
  g::ret();
}

// Signed decimal a2 in a field of a3 columns at (a0, a1); fifth: attribute.
GUEST_ROUTINE(8000173C, 80001880) {
  g::pc(0x8000173Cu);
  signed_field(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2), g::rs(g::A3), gx::arg(4));
  g::ret();
}

// The number fields' words: the fifth argument, the end column and its
// test 6, its limit 1, the position 4 and the count's test 2 (hexadecimal:
// 13 before the loop; the unsigned one loads its multiplier's two halves
// there too: 15); a digit's pass (the unsigned one: the multiply-high 3,
// the remainder 5, the digit's code 1, the value's step 1; the hexadecimal
// one: the table's byte 3, the shift 1), the tile's add and store 3, the
// column's step and test 3, the wrap to column 63 2, the count's step and
// the branch back 3; the return 2. The split is an estimate (no addresses
// inside the ranges).
namespace {
constexpr int kFieldLimit = 1, kFieldWrap = 2, kFieldColumn = 3, kFieldLoopEnd = 3;
}  // namespace

// Unsigned decimal: exactly a3 digits, leading zeros included. 38 words.
GUEST_ROUTINE(80001884, 80001918) {
  constexpr int kPass = 3 + 5 + 1 + 1 + 3 + kFieldColumn + kFieldWrap + kFieldLoopEnd;
  g::pc(0x80001884u);
  const u32 attr = gx::arg(4);
  g::charge(6);
  field f(g::rs(g::A0), g::rs(g::A1), g::rs(g::A3), kFieldLimit, kFieldWrap);
  u32 value = g::r(g::A2);
  g::charge(8);
  const s32 n0 = g::rs(g::A3);
  if (n0 <= 0) gx::skips(kPass);  // the digits' loop
  for (s32 n = n0; n > 0; --n) {
    g::multu(value, 0xCCCCCCCDu);
    const u32 q = g::hi() >> 3;
    f.put(0x30u + (value - q * 10) + attr);
    value = q;
    // The multiply's 3 cycles beyond its word are charged with the pass.
    gx::pass_end(n > 1, 3 + 5 + 1 + 1 + kFieldColumn + kFieldLoopEnd + 3, kPass);
  }
  g::ret();
}

// Hexadecimal: exactly a3 digits from the hex digit table; above the eighth
// digit the sign repeats. 30 words.
GUEST_ROUTINE(8000191C, 80001990) {
  constexpr int kPass = 3 + 1 + 3 + kFieldColumn + kFieldWrap + kFieldLoopEnd;
  g::pc(0x8000191Cu);
  const u32 attr = gx::arg(4);
  g::charge(6);
  field f(g::rs(g::A0), g::rs(g::A1), g::rs(g::A3), kFieldLimit, kFieldWrap);
  s32 value = g::rs(g::A2);
  g::charge(6);
  const s32 n0 = g::rs(g::A3);
  if (n0 <= 0) gx::skips(kPass);  // the digits' loop
  for (s32 n = n0; n > 0; --n) {
    f.put(g::rd8(kHexDigits + u32(value & 15)) + attr);
    value >>= 4;
    gx::pass_end(n > 1, 3 + 1 + kFieldColumn + kFieldLoopEnd, kPass);
  }
  g::ret();
}
