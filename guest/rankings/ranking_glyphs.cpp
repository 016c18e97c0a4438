// Large glyphs of a ranking row on the text layer: the place with its ending,
// a three-letter name (from codes or from stored characters), a number of up
// to seven digits and a time in whole seconds, each glyph a block of tiles.
#include "guest/rankings/rankings.h"

using namespace rankings;

namespace {

// The split between the steps of the name glyph routines is an estimate (the
// ranges are all the layout gives): 10 before the walk (the frame's stores,
// the kept arguments and the walk's bound), a pass's glyph test of 3, the
// glyph's call of 7 with the jump over the blank (2), the blank's call of 7
// and the pass's tail of 6 (the column's and pointer's steps, the bound and
// the branch back with its slot), the restores of 5 and the return; the code
// byte's read is 1, the character's search 3 before its walk, a pass of 7
// (the byte's address and read, the match test with its slot, the count, its
// bound and the branch back with its slot), of which the pass that finds the
// character runs 4, and 4 after the walk.
constexpr int kNamesBefore = 10, kGlyphTest = 3, kGlyph = 7 + 2, kBlank = 7, kNamePassTail = 6;
constexpr int kSearchBefore = 3, kSearchPass = 7, kSearchAfter = 4;
constexpr int kSearch = kSearchBefore + kSearchPass + kSearchAfter;
constexpr int kNamePass = kGlyphTest + kGlyph + kBlank + kNamePassTail;

// The map code of a stored character: the first of bytes 0-29 equal to it, or 30.
u32 code_of(u32 ch) {
  g::charge(kSearchBefore);
  u32 k = 0;
  for (; k < kCodedChars; ++k) {
    if (g::rd8(kCharMap + k) == ch) {
      g::charge(4);
      gx::skips(kSearchPass - 4);  // the count and the branch back
      break;
    }
    gx::counted_pass(k, kCodedChars, kSearchPass);
  }
  g::charge(kSearchAfter);
  return k;
}

// One name glyph, or the 2x2 blank for a code without one.
bool name_glyph(u32 site, s32 col, s32 row, u32 k) {
  g::charge(kGlyphTest);
  if (k < kCodedChars) {
    gx::skips(kBlank);
    if (!tiles(site, col, row, kNameGlyphs + 4u * k, 2, 2)) return false;
    g::charge(2);  // the jump over the blank
    return true;
  }
  gx::skips(kGlyph);
  return fill(site + 0x18u, col, row, kBlankTile, 2, 2);
}

}  // namespace

// Place n at (column, row): tens digit when n / 10 > 0, units digit, ending.
// The steps are an estimate (the range is all the layout gives), in their
// order from the entry: the frame with three kept registers 5, the kept
// arguments 3, the divide with the checks after it 7, the units' digit
// formed 2, the tens' test 2, a glyph's call of 7 (its five moves and
// pair), 4 before the units' call, the ending's test of 3, its sides' 4 (the
// entry formed from n, with the jump over the other side) and 1 (the
// constant), the ending's call, the restores of 5 and the return. They fill
// the range: no words are left to share.
namespace {
constexpr gx::step kPlaceSteps[] = {
    {.name = "frame", .fixed = 5},  // sp, ra, s0-s2
    {.name = "arguments", .words = 3},   {.name = "divide", .words = 7},
    {.name = "units", .words = 2},       {.name = "tens_test", .words = 2},
    {.name = "tens", .words = 7},        {.name = "units_glyph", .words = 4 + 7},
    {.name = "ending_test", .words = 3}, {.name = "ending_formed", .words = 4},
    {.name = "ending_n", .words = 1},    {.name = "ending_glyph", .words = 7},
    {.name = "restores", .words = 5},    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kPlace = gx::lay_out({.first = 0x800214ACu, .last = 0x80021594u}, kPlaceSteps);
constexpr gx::laid<kPlace> place_lay;
}  // namespace

GUEST_ROUTINE(800214AC, 80021594) {
  gx::frame fr(40, 32);
  place_lay.run("frame");
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), n = g::rs(g::A2);
  place_lay.run("arguments");
  const s32 d = n / 10, e = n - 10 * d;
  gx::host_divides(1);  // n / 10
  place_lay.run("divide");
  g::charge(35);  // the divide's cycles beyond its word
  place_lay.run("units");
  place_lay.run("tens_test");
  if (d > 0) {
    place_lay.lead("tens");
    if (!tiles(place_lay.site("tens", 5), col, row, kPlaceDigits + u32(6 * d), 2, 3)) return;
  } else {
    place_lay.skip("tens");  // the tens' glyph
  }
  place_lay.lead("units_glyph", 4);
  if (!tiles(place_lay.site("units_glyph", 4 + 5), col + 2, row, kPlaceDigits + u32(6 * e), 2, 3)) return;
  place_lay.run("ending_test");
  u32 ending = kPlaceEndingN;
  if (n < 4) {
    ending = kPlaceEndings + u32(4 * n);
    place_lay.run("ending_formed");
    place_lay.skip("ending_n");  // the ending of 4 and above
  } else {
    place_lay.skip("ending_formed");  // the ending formed from n
    place_lay.run("ending_n");
  }
  place_lay.lead("ending_glyph");
  if (!tiles(place_lay.site("ending_glyph", 5), col + 4, row + 1, ending, 2, 2)) return;
  place_lay.run("restores");
  fr.pop();
  g::ret();
}

// Three name glyphs from the three code bytes at a2.
GUEST_ROUTINE(80021598, 80021640) {
  gx::frame fr(40, 32);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 codes = g::r(g::A2);
  g::charge(kNamesBefore);
  for (u32 i = 0; i < 3; ++i) {
    const u32 k = g::rd8(codes + i);
    g::charge(1);
    if (!name_glyph(0x800215F0u, col + s32(2 * i), row, k)) return;
    gx::pass_end(i + 1 < 3, kNamePassTail, 1 + kNamePass);
  }
  g::charge(5);
  fr.pop();
  g::ret();
}

// Three name glyphs from the three stored characters at a2.
GUEST_ROUTINE(80021644, 80021720) {
  gx::frame fr(40, 32);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  const u32 chars = g::r(g::A2);
  g::charge(kNamesBefore);
  for (u32 i = 0; i < 3; ++i) {
    const u32 k = code_of(g::rd8(chars + i));
    if (!name_glyph(0x800216CCu, col + s32(2 * i), row, k)) return;
    gx::pass_end(i + 1 < 3, kNamePassTail, kSearch + kNamePass);
  }
  g::charge(5);
  fr.pop();
  g::ret();
}

// A number right-aligned on columns col + 12 and col + 13: at most seven
// digits from the last one, no leading zeros, 0 as one digit. The split
// between the steps is an estimate (the range is all the layout gives): 13
// before the walk (the frame's eight stores, the kept arguments, the count),
// a pass's stop test of 4 (n's test and the count's, each with its slot), the
// digit's 15 (the divide with its guards, the digit and its entry formed),
// the glyph's call of 7 and the pass's tail of 4, the restores of 7 and the
// return.
GUEST_ROUTINE(80021724, 800217F0) {
  constexpr int kStop = 4, kDigit = 15, kGlyph = 7, kTail = 4, kPass = kStop + kDigit + kGlyph + kTail;
  gx::frame fr(48, 40);
  const s32 row = g::rs(g::A1);
  s32 x = g::rs(g::A0) + 12, n = g::rs(g::A2);
  g::charge(13);
  for (s32 count = 0; count < 7; ++count, x -= 2) {
    if (n != 0) {
      g::charge(2);
      gx::skips(2);  // the count's test
    } else {
      g::charge(kStop);
      if (count > 0) {
        gx::skips(kPass - kStop);  // the rest of the pass
        break;
      }
    }
    const s32 d = n - 10 * (n / 10);
    n = n / 10;
    gx::host_divides(1);  // n / 10, once for the digit and the next n
    g::charge(kDigit + 35);
    if (!tiles(0x800217B8u, x, row, kNumberDigits + u32(6 * d), 2, 3)) return;
    gx::pass_end(count + 1 < 7, kTail, kPass);
  }
  g::charge(7);
  fr.pop();
  g::ret();
}

// A frame count as two 3x4 digits of whole seconds, a leading 0 included.
GUEST_ROUTINE(800217F4, 800218C0) {
  gx::frame fr(40, 32);
  // Words of the frame and of the moves around its calls that no charge
  // held (the count is the range's; their place here an estimate).
  g::charge(6);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1), n = g::rs(g::A2);
  const s32 s = n / 60, d = s / 10, e = s - 10 * d;
  gx::host_divides(2);  // n / 60 and s / 10
  g::charge(22 + 2 * 35);
  if (!tiles(0x80021878u, col, row, kTimeDigits + u32(12 * d), 3, 4)) return;
  g::charge(4);
  if (!tiles(0x800218A4u, col + 3, row, kTimeDigits + u32(12 * e), 3, 4)) return;
  g::charge(4);
  fr.pop();
  g::ret();
}
