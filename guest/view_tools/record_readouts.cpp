// Read-outs of the tool's records on the text layer: a viewpoint record in
// seven rows (position and angles in hexadecimal and in units of 12800 and
// degrees, with the speed's name), a light record in six rows (shares in
// per cent, angles in degrees, the colour), and the blanking of a block.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;
using g::fr;
using g::fs;

namespace {

constexpr u32 kPositionUnit = 0x46480000u;  // 12800.0
constexpr u32 kDegree = 0x43360B44u;        // 65536 / 360
constexpr u32 kPercent = 0x4323D70Au;       // 0x4000 / 100

// A value over its unit in single precision, `words` its code's words.
fr per(s32 v, u32 unit, int words) {
  g::charge(words);
  return fs::cvt(v) / fs::of_bits(unit);
}

}  // namespace

// a0 column, a1 row, a2 label, a3 viewpoint record.
// The split of the 161 words is an estimate, the steps holding in
// proportion the 54 words that none of them names: the frame and the
// arguments 26, the label's call 6, the speed's name 13 and its call 6, each
// of the four row loops' set-up 2 and pass (the hexadecimal ones 13: the
// call 7, the step and the branch back 6; the decimal ones 21: the quotient
// 7, the call with its stack words 8, the step and the branch back 6), the
// reloads 32 and the return 2. The calls stand where these estimates put
// them.
GUEST_ROUTINE(80029CE0, 80029F60) {
  constexpr int kEntry = 26, kName = 13, kSetUp = 2, kStep = 6, kQuotient = 7, kReloads = 32;
  constexpr int kHexPass = 7 + kStep, kFloatPass = kQuotient + 8 + kStep;
  constexpr u32 kLabelSite = 0x80029CE0u + 4u * (kEntry + 4);
  constexpr u32 kNameSite = kLabelSite + 8u + 4u * (kName + 4);
  constexpr u32 kRows1 = kNameSite + 8u + 4u * kSetUp, kRows2 = kRows1 + 4u * (kHexPass + kSetUp),
                kRows3 = kRows2 + 4u * (kFloatPass + kSetUp), kRows4 = kRows3 + 4u * (kHexPass + kSetUp);
  static_assert(kRows4 + 4u * (kFloatPass + kReloads + 2) == 0x80029F64u, "the steps fill the range");
  constexpr u32 kHexAt = 4u * 5, kFloatAt = 4u * (kQuotient + 2 + 4);  // each jal past its moves
  gx::frame fr(72, 64);
  const u32 col = g::r(g::A0), row = g::r(g::A1), label = g::r(g::A2), rec = g::r(g::A3);
  g::charge(kEntry);
  if (!print(kLabelSite, col, row, label, kAttrBlock)) return;
  const u32 entry = kSpeedTable + 12u * (g::rd32(kSpeedIndex) & 3u);
  const u32 name = g::rd32(entry);
  g::charge(kName);
  if (!print(kNameSite, col + 7, row, name, kAttrValue)) return;
  g::charge(kSetUp);
  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(kRows1 + kHexAt, col, row + 1 + i, g::rd32(rec + 4 * i), 8, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, kStep, kHexPass);
  }
  g::charge(kSetUp);
  for (u32 i = 0; i < 3; ++i) {
    const fs v = per(g::rds32(rec + 4 * i), kPositionUnit, kQuotient);
    if (!print_float(kRows2 + kFloatAt, col + 8, row + 1 + i, v, 7, 2, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, kStep, kFloatPass);
  }
  g::charge(kSetUp);
  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(kRows3 + kHexAt, col, row + 4 + i, half(g::rd16(rec + 12 + 2 * i)), 4, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, kStep, kHexPass);
  }
  g::charge(kSetUp);
  for (u32 i = 0; i < 3; ++i) {
    const fs v = per(g::rds16(rec + 12 + 2 * i), kDegree, kQuotient);
    if (!print_float(kRows4 + kFloatAt, col + 8, row + 4 + i, v, 6, 1, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, kStep, kFloatPass);
  }
  g::charge(kReloads);
  fr.pop();
  g::ret();
}

// a0 column, a1 row: the blanking string on seven rows from the row down.
// Straight through its 49 instructions: 7 before the first call's moves,
// each print 5 (column, row and string moved from s0-s2, the attribute in
// the jal's delay slot), then 7 to the return's delay slot.
GUEST_ROUTINE(80029F64, 8002A024) {
  gx::frame fr(32, 28);
  const u32 col = g::r(g::A0), row = g::r(g::A1);
  g::charge(7);
  for (u32 i = 0; i < 7; ++i)
    if (!gx::call_args(kPrint, 0x80029F8Cu + 0x14u * i, 3, col, row + i, kBlankRow, kAttrBlock)) return;
  g::charge(5);
  fr.pop();
  g::ret();
}

// a0 column, a1 row, a2 label, a3 light record.
// The split of the 160 words is an estimate: the frame and the arguments
// 14, the label's call with its moves; each of the four value rows 27 (its
// label's call with its moves, the value's load 2, the hexadecimal call
// with its moves, the quotient 4 and the decimal call with its moves and
// stack words); the colour's label call, the colour's bytes 8 and its
// hexadecimal call; the reloads 9 and the return 2. The calls stand where
// these estimates put them, each jal past its moves.
GUEST_ROUTINE(8002A27C, 8002A4F8) {
  constexpr int kEntry = 14, kLoad = 2, kQuotient = 4, kColour = 8, kReloads = 9;
  constexpr int kStringCall = 4 + 2, kHexCall = 5 + 2, kFloatCall = 6 + 2;  // moves and jal pair
  constexpr int kRow = kStringCall + kLoad + kHexCall + kQuotient + kFloatCall;
  constexpr u32 kLabelSite = 0x8002A27Cu + 4u * (kEntry + 4);
  constexpr u32 kRows = kLabelSite + 8u;
  constexpr u32 kRowLabelAt = 4u * 4, kRowHexAt = 4u * (kStringCall + kLoad + 5),
                kRowFloatAt = 4u * (kStringCall + kLoad + kHexCall + kQuotient + 6);
  constexpr u32 kColourLabelSite = kRows + 4u * (4 * kRow + 4);
  constexpr u32 kColourSite = kColourLabelSite + 8u + 4u * (kColour + 5);
  static_assert(kColourSite + 8u + 4u * (kReloads + 2) == 0x8002A4FCu, "the steps fill the range");
  gx::frame fr(72, 64);
  const u32 col = g::r(g::A0), row = g::r(g::A1), label = g::r(g::A2), rec = g::r(g::A3);
  g::charge(kEntry);
  if (!print(kLabelSite, col, row, label, kAttrBlock)) return;
  // The two shares in per cent, then the two angles in degrees.
  for (u32 i = 0; i < 4; ++i) {
    const u32 r = row + 1 + i, at = kRows + 4u * kRow * i;
    if (!print(at + kRowLabelAt, col, r, kLightRowLabels + 8 * i, kAttrLabel)) return;
    g::charge(kLoad);
    if (!print_hex(at + kRowHexAt, col + 4, r, half(g::rd16(rec + 2 * i)), 4, kAttrValue)) return;
    const fs v = per(g::rds16(rec + 2 * i), i < 2 ? kPercent : kDegree, kQuotient);
    if (!print_float(at + kRowFloatAt, i < 2 ? col + 9 : col + 8, r, v, 6, i < 2 ? 2 : 1, kAttrValue)) return;
  }
  if (!print(kColourLabelSite, col, row + 5, kLightRowLabels + 32, kAttrLabel)) return;
  const u32 colour = (u32(g::rd8(rec + 8)) << 16) | (u32(g::rd8(rec + 9)) << 8) | g::rd8(rec + 10);
  g::charge(kColour);
  if (!print_hex(kColourSite, col + 4, row + 5, colour, 6, kAttrValue)) return;
  g::charge(kReloads);
  fr.pop();
  g::ret();
}
