// Large glyphs of a ranking row on the text layer: the place with its ending,
// a three-letter name (from codes or from stored characters), a number of up
// to seven digits and a time in whole seconds, each glyph a block of tiles.
#include "guest/rankings/rankings.h"

using namespace rankings;

namespace {

// The map code of a stored character: the first of bytes 0-29 equal to it, or 30.
u32 code_of(u32 ch) {
  u32 k = 0;
  while (k < kCodedChars && g::rd8(kCharMap + k) != ch) {
    g::loop(5);
    ++k;
  }
  g::charge(3);
  return k;
}

// One name glyph, or the 2x2 blank for a code without one.
bool name_glyph(u32 site, s32 col, s32 row, u32 k) {
  g::charge(3);
  if (k < kCodedChars) return tiles(site, col, row, kNameGlyphs + 4u * k, 2, 2);
  return fill(site + 0x18u, col, row, kBlankTile, 2, 2);
}

}  // namespace

// Place n at (column, row): tens digit when n / 10 > 0, units digit, ending.
GUEST_ROUTINE(800214AC, 80021594) {
  gx::frame fr(40, 32);
  g::pc(0x800214B0u);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), n = g::rs(g::A2);
  const s32 d = n / 10, e = n - 10 * d;
  gx::host_divides(1);  // n / 10
  g::charge(14 + 35);
  if (d > 0) {
    if (!tiles(0x800214F8u, col, row, kPlaceDigits + u32(6 * d), 2, 3)) return;
  }
  g::charge(4);
  if (!tiles(0x8002151Cu, col + 2, row, kPlaceDigits + u32(6 * e), 2, 3)) return;
  const u32 ending = n < 4 ? kPlaceEndings + u32(4 * n) : kPlaceEndingN;
  g::charge(5);
  if (!tiles(0x80021578u, col + 4, row + 1, ending, 2, 2)) return;
  g::pc(0x80021580u);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Three name glyphs from the three code bytes at a2.
GUEST_ROUTINE(80021598, 80021640) {
  gx::frame fr(40, 32);
  g::pc(0x8002159Cu);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 codes = g::r(g::A2);
  g::charge(8);
  for (u32 i = 0; i < 3; ++i) {
    g::pc(0x800215C8u);
    const u32 k = g::rd8(codes + i);
    if (!name_glyph(0x800215F0u, col + s32(2 * i), row, k)) return;
    g::pc(0x80021618u);
    g::loop(4);
  }
  g::pc(0x8002162Cu);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Three name glyphs from the three stored characters at a2.
GUEST_ROUTINE(80021644, 80021720) {
  gx::frame fr(40, 32);
  g::pc(0x80021648u);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 chars = g::r(g::A2);
  g::charge(8);
  for (u32 i = 0; i < 3; ++i) {
    g::pc(0x80021678u);
    const u32 k = code_of(g::rd8(chars + i));
    if (!name_glyph(0x800216CCu, col + s32(2 * i), row, k)) return;
    g::pc(0x800216F8u);
    g::loop(4);
  }
  g::pc(0x8002170Cu);
  g::charge(5);
  fr.pop();
  g::ret();
}

// A number right-aligned on columns col + 12 and col + 13: at most seven
// digits from the last one, no leading zeros, 0 as one digit.
GUEST_ROUTINE(80021724, 800217F0) {
  gx::frame fr(48, 40);
  g::pc(0x80021728u);
  const s32 row = g::rs(g::A1);
  s32 x = g::rs(g::A0) + 12, n = g::rs(g::A2);
  g::charge(10);
  for (s32 count = 0; count < 7; ++count, x -= 2) {
    g::pc(0x80021760u);
    // The stop test opens the pass: the pass that stops runs its two
    // branches and their delay slots (an estimate, four words) and leaves.
    if (n == 0 && count > 0) {
      g::charge(4);
      break;
    }
    const s32 d = n - 10 * (n / 10);
    n = n / 10;
    gx::host_divides(1);  // n / 10, once for the digit and the next n
    g::charge(12 + 35);
    if (!tiles(0x800217B4u, x, row, kNumberDigits + u32(6 * d), 2, 3)) return;
    g::pc(0x800217BCu);
    g::loop(4);
  }
  g::pc(0x800217D8u);
  g::charge(6);
  fr.pop();
  g::ret();
}

// A frame count as two 3x4 digits of whole seconds, a leading 0 included.
GUEST_ROUTINE(800217F4, 800218C0) {
  gx::frame fr(40, 32);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate).
  g::charge(6);
  g::pc(0x800217F8u);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), n = g::rs(g::A2);
  const s32 s = n / 60, d = s / 10, e = s - 10 * d;
  gx::host_divides(2);  // n / 60 and s / 10
  g::charge(22 + 2 * 35);
  if (!tiles(0x80021874u, col, row, kTimeDigits + u32(12 * d), 3, 4)) return;
  g::charge(4);
  if (!tiles(0x800218A0u, col + 3, row, kTimeDigits + u32(12 * e), 3, 4)) return;
  g::pc(0x800218A8u);
  g::charge(4);
  fr.pop();
  g::ret();
}
