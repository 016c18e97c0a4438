// The flip panel field: eight rows of panels around the viewer that scroll
// along X with the effect counter, alternate rows in opposite directions,
// each panel flipping through a quarter turn and hidden half of its cycle.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

namespace {
constexpr u32 kPanelModel = 0x1286;
constexpr u32 kPanelScale = 0x6FFF;
}  // namespace

// The field: rows laid out from the view Z in steps of 0x8000, the effect
// counter advanced outside pause.
GUEST_ROUTINE(800957D4, 80095944) {
  // The split of the range's words between the steps is an estimate: the
  // entry 32 (24 of them words no step holds), the first call 3, the layout
  // and the heading's test 16, each direction's rows 11 (the first row's Z
  // 2 and a row's pass 9: the call 4, the next row number and Z and the
  // count 5), the last call 3, the pause test 4 and the counter's step 3,
  // the frame's return 8 and the return. The call sites are placed by these
  // words.
  constexpr int kRows = 2 + 9;
  gx::frame fr(40, 32);
  g::charge(8 + 24);
  if (!gx::call1(kSelect, 0x80095858u, 1)) return;
  const s32 z0 = g::rds32(kViewZ), w = g::rds32(kEffectRefZ);
  const u32 base = (u32(z0) - (u32(z0) & 0x7FFF)) - (u32(w) & 0x7FFF);
  u32 r = u32((~z0 >> 15) + (~w >> 15)) & 7;
  const u32 heading = g::rd16(kViewAngleY);
  g::charge(16);
  if (((heading + 0x3FFF) & 0xFFFF) < 0x7FFF) {
    gx::skips(kRows);  // the other direction's rows
    u32 z = base - 0x10000;
    g::charge(2);
    for (int k = 0; k < 8; ++k) {
      if (!gx::call2(kPanelRow, 0x800958B0u, z, r)) return;
      r = (r + 1) & 7;
      z -= 0x8000;
      gx::pass_end(k < 7, 5, 9);
    }
  } else {
    gx::skips(kRows);  // the other direction's rows
    u32 z = base + 0x10000;
    g::charge(2);
    for (int k = 0; k < 8; ++k) {
      if (!gx::call2(kPanelRow, 0x800958DCu, z, r)) return;
      r = (r - 1) & 7;
      z += 0x8000;
      gx::pass_end(k < 7, 5, 9);
    }
  }
  if (!gx::call1(kSelect, 0x800958FCu, 2)) return;
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    g::wr32(kEffectCounter, g::rd32(kEffectCounter) + 1);
    g::charge(3);
  } else {
    gx::skips(3);  // the counter's step
  }
  g::charge(8);
  fr.pop();
  g::ret();
}

// (Z, row): one row of 28 slots. The split of the 147 words between the
// steps is an estimate: the frame, the slot's X and the phase 99 (75 of them
// the range's words beyond the named steps, charged there); a slot's pass
// 34: the second mask's load 2, the bit's and the phase's tests 4, the angle
// 8 and the draw 10, the steps and the branch back 10; the return 12. The
// draw's site is placed by these words.
GUEST_ROUTINE(80095174, 800953BC) {
  constexpr int kReload = 2, kDraw = 8 + 10, kPass = kReload + 4 + kDraw + 10;
  const u32 z = g::r(g::A0), row = g::r(g::A1);
  gx::frame fr(80, 76);
  const u32 t = g::rd32(kEffectCounter);
  const u32 rec = kPanelRows + 12 * row;
  s32 x = (row & 1) ? 0x3C000 - s32((t & 0x3FFF) << 5) : -0x3C000 + s32((t & 0x3FFF) << 5);
  u32 p = (3 * t + g::rd32(rec + 8)) & 0xFF;
  g::charge(24 + 75);
  u32 mask = g::rd32(rec);
  for (u32 j = 0; j < 28; ++j) {
    if (j == 14) {
      mask = g::rd32(rec + 4);
      g::charge(kReload);
    } else {
      gx::skips(kReload);  // the second mask's load
    }
    g::charge(4);
    if ((mask & 1) && p < 128) {
      const u32 angle = p < 64 ? 0x4000u - (p << 8) : (p << 8) - 0x4000u;
      g::charge(8);
      if (!scaled_draw(0x80095358u, kPanelModel, u32(x) - g::rd32(kEffectRefX), g::rd32(kEffectHeightWord), z,
                       sx16(angle), sx16(g::rd16(kViewAngleY)), 0, kPanelScale))
        return;
    } else {
      gx::skips(kDraw);  // the angle and the draw
    }
    mask >>= 1;
    x -= 0x4000;
    if (x <= -0x3C000) x += 0x78000;
    p = (p + 96) & 0xFF;
    gx::pass_end(j < 27, 10, kPass);
  }
  g::charge(12);
  fr.pop();
  g::ret();
}
