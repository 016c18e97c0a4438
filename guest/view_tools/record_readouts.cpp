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

fr per(s32 v, u32 unit) {
  g::charge(4);
  return fs::cvt(v) / fs::of_bits(unit);
}

}  // namespace

// a0 column, a1 row, a2 label, a3 viewpoint record.
// The split of the 161 words is an estimate: the frame and the arguments 14,
// the label's call 6, the speed's name 7 and its call 6, each of the four
// row loops' set-up 1 and pass (the hexadecimal ones 10: the call 7, the
// step and the branch back 3; the decimal ones 15: the quotient 4, the call
// with its stack words 8, the step and the branch back 3), the reloads 18
// and the return 2; the 54 words the steps so split leave over are charged
// before the reloads, after the rows, which every path runs.
GUEST_ROUTINE(80029CE0, 80029F60) {
  constexpr int kHexPass = 10, kFloatPass = 15;
  gx::frame fr(72, 64);
  const u32 col = g::r(g::A0), row = g::r(g::A1), label = g::r(g::A2), rec = g::r(g::A3);
  g::charge(14);
  if (!print(0x80029D28u, col, row, label, kAttrBlock)) return;
  const u32 entry = kSpeedTable + 12u * (g::rd32(kSpeedIndex) & 3u);
  const u32 name = g::rd32(entry);
  g::charge(7);
  if (!print(0x80029D5Cu, col + 7, row, name, kAttrValue)) return;
  g::charge(1);
  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(0x80029D7Cu, col, row + 1 + i, g::rd32(rec + 4 * i), 8, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, 3, kHexPass);
  }
  g::charge(1);
  for (u32 i = 0; i < 3; ++i) {
    const fs v = per(g::rds32(rec + 4 * i), kPositionUnit);
    if (!print_float(0x80029DBCu, col + 8, row + 1 + i, v, 7, 2, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, 3, kFloatPass);
  }
  g::charge(1);
  for (u32 i = 0; i < 3; ++i) {
    if (!print_hex(0x80029DE8u, col, row + 4 + i, half(g::rd16(rec + 12 + 2 * i)), 4, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, 3, kHexPass);
  }
  g::charge(1);
  for (u32 i = 0; i < 3; ++i) {
    const fs v = per(g::rds16(rec + 12 + 2 * i), kDegree);
    if (!print_float(0x80029E28u, col + 8, row + 4 + i, v, 6, 1, kAttrValue)) return;
    gx::pass_end(i + 1 < 3, 3, kFloatPass);
  }
  g::charge(54 + 18);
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
GUEST_ROUTINE(8002A27C, 8002A4F8) {
  gx::frame fr(72, 64);
  const u32 col = g::r(g::A0), row = g::r(g::A1), label = g::r(g::A2), rec = g::r(g::A3);
  g::charge(14);
  if (!print(0x8002A2C4u, col, row, label, kAttrBlock)) return;
  // The two shares in per cent, then the two angles in degrees: 27 words a
  // row, its calls after their moves.
  for (u32 i = 0; i < 4; ++i) {
    const u32 r = row + 1 + i;
    if (!print(0x8002A2DCu + 0x6Cu * i, col, r, kLightRowLabels + 8 * i, kAttrLabel)) return;
    g::pc(0x8002A2E4u + 0x6Cu * i);
    g::charge(2);
    if (!print_hex(0x8002A300u + 0x6Cu * i, col + 4, r, half(g::rd16(rec + 2 * i)), 4, kAttrValue)) return;
    g::pc(0x8002A308u + 0x6Cu * i);
    const fs v = per(g::rds16(rec + 2 * i), i < 2 ? kPercent : kDegree);
    if (!print_float(0x8002A330u + 0x6Cu * i, i < 2 ? col + 9 : col + 8, r, v, 6, i < 2 ? 2 : 1, kAttrValue)) return;
  }
  if (!print(0x8002A48Cu, col, row + 5, kLightRowLabels + 32, kAttrLabel)) return;
  const u32 colour = (u32(g::rd8(rec + 8)) << 16) | (u32(g::rd8(rec + 9)) << 8) | g::rd8(rec + 10);
  g::charge(8);
  if (!print_hex(0x8002A4C8u, col + 4, row + 5, colour, 6, kAttrValue)) return;
  g::charge(9);
  fr.pop();
  g::ret();
}
