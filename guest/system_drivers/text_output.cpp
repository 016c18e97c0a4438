// The system layer's own text library on the 2D text layer: clearing the tile
// page, strings (plain, with line breaks, with transparent spaces), lists of
// print records (one of them blinking), hexadecimal and decimal numbers,
// single tiles, the side bar and glyph addresses. Every routine is a leaf that
// keeps its work in registers, so the timer interrupt may print in between.
#include "guest/system_drivers/system_drivers.h"

using namespace system_drivers;

namespace {

// The words of the steps of these routines are an estimate: their
// description gives only each routine's range. Each loop's pass ends with
// the next byte's (or count's) test and its branch back, which the last
// pass runs too.

// One tile word (the low 16 bits of attribute OR character).
inline void put(u32 addr, u32 word) { g::wr16(addr, u16(word)); }

// The zero-terminated string at `text`, one tile a byte from `addr` on: the
// first byte's read and test, then a pass of kStringPass words a byte.
constexpr int kStringPass = 6;
void string_from(u32 addr, u32 text, u32 attr) {
  u32 c = g::rd8(text);
  g::charge(2);
  if (c == 0) gx::skips(kStringPass);  // the loop, not entered
  while (c != 0) {
    put(addr, attr | c);
    addr += 2;
    ++text;
    c = g::rd8(text);
    gx::pass_end(c != 0, kStringPass, kStringPass);
  }
}

// The printers with line breaks: 0x0A goes on at the start column of the next
// row; with `skip_spaces` a space only moves on, leaving its tile as it is.
// `setup` is the words before the loop (the address and the first byte).
void lines_from(bool skip_spaces, int setup) {
  // A pass: the break's arm (5), the space's (2), the print's (4), and the
  // next byte's read with the branch back.
  constexpr int kBreak = 5, kSpaceArm = 2, kPrint = 4;
  const int tail = skip_spaces ? 6 : 4;
  const int pass = kBreak + (skip_spaces ? kSpaceArm : 0) + kPrint + tail;
  const int other_arms = skip_spaces ? kSpaceArm : 0;
  const s32 col = g::rs(g::A0);
  s32 row = g::rs(g::A1);
  const u32 attr = g::r(g::A2);
  u32 text = g::r(g::A3);
  u32 addr = tile_addr(col, row);
  u32 c = g::rd8(text);
  g::charge(setup);
  if (c == 0) gx::skips(pass);  // the loop, not entered
  while (c != 0) {
    if (c == kLineBreak) {
      ++row;
      addr = tile_addr(col, row);
      g::charge(kBreak);
      gx::skips(other_arms + kPrint);
    } else if (skip_spaces && c == kSpace) {
      addr += 2;
      g::charge(kSpaceArm);
      gx::skips(kBreak + kPrint);
    } else {
      put(addr, attr | c);
      addr += 2;
      g::charge(kPrint);
      gx::skips(kBreak + other_arms);
    }
    ++text;
    c = g::rd8(text);
    gx::pass_end(c != 0, tail, pass);
  }
}

// The print records from `list` on; with `blinks`, record `blink` (when in
// range) takes `blink_attr` in place of its own attribute.
void records_from(s32 count, u32 list, bool blinks, s32 blink, u32 blink_attr) {
  // A record's pass: its four fields and address (9), the blink's arm (2),
  // its string (at least the first byte's test and one pass), the count's
  // test with the branch back (3).
  constexpr int kBlinkArm = 2;
  const int pass = 9 + (blinks ? kBlinkArm : 0) + 2 + kStringPass + 3;
  g::charge(7);
  if (count <= 0) gx::skips(pass);  // the loop, not entered
  for (s32 k = 0; k < count; ++k) {
    const u32 rec = record(list, u32(k));
    const s32 col = g::rds32(rec + REC_COLUMN);
    const s32 row = g::rds32(rec + REC_ROW);
    u32 attr = g::rd32(rec + REC_ATTR);
    const u32 text = g::rd32(rec + REC_TEXT);
    g::charge(9);
    if (k == blink) {
      attr = blink_attr;
      g::charge(kBlinkArm);
    } else if (blinks) {
      gx::skips(kBlinkArm);
    }
    string_from(tile_addr(col, row), text, attr);
    gx::pass_end(k + 1 < count, 3, pass);
  }
}

// Digits of `value` from the left, the k-th taken at shift `shift(k)`. Laid
// out one after another (not looped), a digit takes its shift, mask, merge
// and store, the digit at shift 0 no shift, and the last store sits in the
// return's delay slot.
// `setup` is the words before the first digit.
template <typename Shift>
void hex_digits(u32 value, s32 n, Shift shift, bool looped, int setup) {
  constexpr int kDigitPass = 6;
  u32 addr = tile_addr(g::rs(g::A0), g::rs(g::A1));
  const u32 attr = g::r(g::A2);
  g::charge(setup);
  if (looped && n <= 0) gx::skips(kDigitPass);  // the loop, not entered
  for (s32 k = 0; k < n; ++k) {
    put(addr, attr | ((value >> shift(k)) & 0xFu));
    addr += 2;
    if (looped)
      gx::pass_end(k + 1 < n, kDigitPass, kDigitPass);
    else
      g::charge((shift(k) == 0 ? 3 : 4) - (k == n - 1 ? 1 : 0));
  }
}

// The side bar: one tile in column 39 of row 31, then rows 30 down to 0.
void side_bar(u32 word) {
  u32 addr = tile_addr(39, 31);
  g::charge(5);
  for (int row = 31; row >= 0; --row) {
    put(addr, word);
    addr -= kRowBytes;
    gx::pass_end(row > 0, 4, 4);
  }
}

}  // namespace

// Clears the page: 4,096 blank tiles.
GUEST_ROUTINE(801136B0, 801136D4) {
  g::pc(0x801136B0u);
  u32 addr = kTilemap;
  g::charge(4);
  for (u32 n = 0; n < kPageTiles; ++n) {
    put(addr, kBlank);
    addr += 2;
    gx::pass_end(n + 1 < kPageTiles, 4, 4);
  }
  g::ret();
}

// Clears a window of 40 columns by 30 rows at (a0, a1).
GUEST_ROUTINE(801136D8, 8011371C) {
  g::pc(0x801136D8u);
  u32 row_start = tile_addr(g::rs(g::A0), g::rs(g::A1));
  g::charge(8);
  for (u32 row = 0; row < kScreenRows; ++row) {
    u32 addr = row_start;
    for (u32 col = 0; col < kScreenColumns; ++col) {
      put(addr, kBlank);
      addr += 2;
      gx::pass_end(col + 1 < kScreenColumns, 4, 4);
    }
    row_start += kRowBytes;
    gx::pass_end(row + 1 < kScreenRows, 4, 8);  // a row: its tiles' pass and its own four
  }
  g::ret();
}

// A string with line breaks.
GUEST_ROUTINE(80113720, 8011377C) {
  g::pc(0x80113720u);
  lines_from(false, 24 - 13 - 2);
  g::ret();
}

// A string with line breaks over what is on the page: spaces show through.
GUEST_ROUTINE(80113780, 80113800) {
  g::pc(0x80113780u);
  lines_from(true, 33 - 17 - 2);
  g::ret();
}

// A string at (a0, a1) with attribute a2.
GUEST_ROUTINE(80113804, 80113840) {
  g::pc(0x80113804u);
  const u32 addr = tile_addr(g::rs(g::A0), g::rs(g::A1));
  g::charge(6);
  string_from(addr, g::r(g::A3), g::r(g::A2));
  g::ret();
}

// a0 records from a1.
GUEST_ROUTINE(80113844, 801138B4) {
  g::pc(0x80113844u);
  records_from(g::rs(g::A0), g::r(g::A1), false, -1, 0);
  g::ret();
}

// a0 records from a3; record a1 takes attribute a2 while bit 2 of the test
// pages' frame counter is set (four frames on, four off).
GUEST_ROUTINE(801138B8, 80113940) {
  g::pc(0x801138B8u);
  const bool lit = (g::rd32(kTestTick) & 4u) != 0;
  g::charge(4);
  records_from(g::rs(g::A0), g::r(g::A3), true, lit ? g::rs(g::A1) : -1, g::r(g::A2));
  g::ret();
}

// Two hexadecimal digits of bits 0-7.
GUEST_ROUTINE(80113944, 80113978) {
  g::pc(0x80113944u);
  hex_digits(
      g::r(g::A3) & 0xFFu, 2, [](s32 k) { return u32(4 - 4 * k); }, false, 6);
  g::ret();
}

// Four hexadecimal digits of bits 0-15.
GUEST_ROUTINE(8011397C, 801139D8) {
  g::pc(0x8011397Cu);
  hex_digits(
      g::r(g::A3) & 0xFFFFu, 4, [](s32 k) { return u32(12 - 4 * k); }, true, 24 - 6 - 2);
  g::ret();
}

// Eight hexadecimal digits.
GUEST_ROUTINE(801139DC, 80113A84) {
  g::pc(0x801139DCu);
  hex_digits(
      g::r(g::A3), 8, [](s32 k) { return u32(28 - 4 * k); }, false, 11);
  g::ret();
}

// n hexadecimal digits (fifth argument); the shift is taken modulo 32, so
// places beyond eight repeat low nibbles.
GUEST_ROUTINE(80113A88, 80113AD0) {
  g::pc(0x80113A88u);
  const s32 n = s32(gx::arg(4));
  hex_digits(
      g::r(g::A3), n, [n](s32 k) { return u32(4 * (n - 1 - k)) & 31u; }, true, 19 - 6 - 2);
  g::ret();
}

// n decimal digits (fifth argument) of the unsigned value, right-aligned in
// columns a0 to a0 + n - 1 with leading zeros; higher digits are dropped.
GUEST_ROUTINE(80113AD4, 80113B3C) {
  g::pc(0x80113AD4u);
  // A digit's pass is 14 words, the multiply's 3 more cycles besides.
  constexpr int kSetup = 8, kPass = 14;
  const s32 n = s32(gx::arg(4));
  g::charge(3);
  if (n > 0) {
    u32 addr = tile_addr(g::rs(g::A0) + n - 1, g::rs(g::A1));
    const u32 attr = g::r(g::A2);
    u32 v = g::r(g::A3);
    g::charge(kSetup);
    for (s32 k = 0; k < n; ++k) {
      g::multu(v, 0xCCCCCCCDu);
      const u32 q = g::hi() >> 3;
      put(addr, attr | (v - 10u * q));
      addr -= 2;
      v = q;
      gx::pass_end(k + 1 < n, kPass + 3, kPass);
    }
  } else {
    gx::skips(kSetup + kPass);  // the address, the value and the digits
  }
  g::ret();
}

// The side bar in the last visible column.
GUEST_ROUTINE(80113B40, 80113B68) {
  g::pc(0x80113B40u);
  side_bar(0xF000u | kBarGlyph);
  g::ret();
}

// The side bar removed: blanks of colour group 15.
GUEST_ROUTINE(80113B6C, 80113B94) {
  g::pc(0x80113B6Cu);
  side_bar(0xF000u | kBlank);
  g::ret();
}

// One tile: character a3 cut to 10 bits, ORed with attribute a2.
GUEST_ROUTINE(80113C40, 80113C64) {
  g::pc(0x80113C40u);
  put(tile_addr(g::rs(g::A0), g::rs(g::A1)), (g::r(g::A3) & TILE_CHAR) | g::r(g::A2));
  gx::exit_stretch(0x80113C40u, 0x80113C64u);
  g::ret();
}

// v0 := the address of glyph slot a0.
GUEST_ROUTINE(80113C68, 80113C74) {
  g::pc(0x80113C68u);
  g::r(g::V0, kGlyphRam + kGlyphBytes * g::r(g::A0));
  g::charge(2);
  g::ret();
}
