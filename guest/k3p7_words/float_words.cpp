// Conversions between single precision and the geometry chip's split float
// words: one single to a chip float (for the view parameter block), one chip
// float back to a single, and four chip floats of a halfword array to
// singles, the array position taken from a six-entry table.
#include "guest/k3p7_words/k3p7_words.h"

using namespace k3p7_words;

// f12 = a single; v0 = its chip float. The single passes through the word
// at 0(sp), the caller's argument area.
GUEST_ROUTINE(800297E8, 80029854) {
  const u32 sp = g::r(g::SP);
  g::pc(0x800297E8u);
  g::wrf(sp, g::f(12));
  const u32 b = g::rd32(sp);
  g::r(g::V1, b);
  const u32 w = chip_from_single(b);
  // The split between the steps is an estimate (the range is all the layout
  // gives): 8 up to the zero test, the zero's own return (2), the exponent's
  // 9, the positive mantissa's 2, the negative one's 5 and the return (2).
  if (w == 0) {
    gx::skips(9 + 2 + 5 + 2);  // the exponent, both mantissas, the return
    g::charge(8);
  } else if (b >> 31) {
    gx::skips(2 + 2);  // the zero's return, the positive mantissa
    g::charge(22);
  } else {
    gx::skips(2 + 5);  // the zero's return, the negative mantissa
    g::charge(19);
  }
  g::r(g::V0, w);
  g::ret();
}

// a0 = a chip float; f0 = the single. The bits pass through an 8-byte frame.
GUEST_ROUTINE(80029858, 800298C8) {
  g::frame fr(8);
  const u32 sp = g::r(g::SP);
  const u32 b = single_from_chip(g::r(g::A0));
  // The split between the steps is an estimate (the range is all the layout
  // gives): the negative mantissa's 5 words and the positive one's 1.
  if (g::r(g::A0) & 0x8000u) {
    gx::skips(1);  // the positive mantissa
    g::charge(24);
  } else {
    gx::skips(5);  // the negative mantissa
    g::charge(20);
  }
  g::wr32(sp, b);
  g::f(0, g::rdf(sp));
  g::charge(2);
  fr.pop();
  g::ret();
}

// a0 = group 0-5, a1 = four singles out, a2 = the halfword array: the four
// chip floats that start at halfword table[a0] of the array, each as a high
// halfword (exponent) then a low one (sign and mantissa). The index is not
// checked: the table is copied into the frame and read from there.
GUEST_ROUTINE(800298CC, 800299B4) {
  g::frame fr(32);
  const u32 sp = g::r(g::SP);
  for (u32 i = 0; i < 6; ++i) g::wr32(sp + 4 * i, g::rd32(kGroupOffsets + 4 * i));
  g::charge(14);
  u32 p = g::r(g::A2) + 2u * g::rd32(sp + 4u * g::r(g::A0));
  u32 out = g::r(g::A1);
  g::charge(4);
  for (u32 k = 0; k < 4; ++k) {
    const u32 hi = g::rd16(p), lo = g::rd16(p + 2);
    p += 4;
    const u32 b = single_from_chip((hi << 16) | lo);
    g::wr32(sp + 24, b);
    g::f(0, g::rdf(sp + 24));
    g::wrf(out, g::f(0));
    out += 4;  // in the loop branch's delay slot
    g::r(g::T0, k + 1);
    g::r(g::A1, out);
    // A pass is 38 words (an estimate: the range less the 18 before the walk
    // and the 3 after it), the negative mantissa's 13 of them, the positive
    // one's 9.
    gx::skips((lo & 0x8000u) ? 9 : 13);
    gx::pass_end(k < 3, (lo & 0x8000u) ? 29 : 25, 38);
  }
  g::charge(1);
  fr.pop();
  g::ret();
}
