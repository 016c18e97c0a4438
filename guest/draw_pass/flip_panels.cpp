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
  // The split of the range's words between the steps is an estimate, each
  // step's count holding its share of the words no step names: the entry 11,
  // the first call 4 (its share 1, the move and the jal pair), the layout
  // and the heading's test 22, each direction's rows 15 (the first row's Z 3
  // and a row's pass 12: the call 4, the next row number and Z, the count
  // and the branch back 8), the last call 4, the pause test 5 and the
  // counter's step 4, the frame's return 11 and the return. The call sites
  // stand where these words put them.
  constexpr int kEntry = 11, kCallShare = 1, kLayout = 22, kFirstZ = 3, kPass = 12, kRows = kFirstZ + kPass;
  constexpr int kPauseTest = 5, kCounter = 4, kLeave = 11;
  gx::frame fr(40, 32);
  g::charge(kEntry + kCallShare);
  if (!gx::call1(kSelect, 0x80095808u, 1)) return;
  const s32 z0 = g::rds32(kViewZ), w = g::rds32(kEffectRefZ);
  const u32 base = (u32(z0) - (u32(z0) & 0x7FFF)) - (u32(w) & 0x7FFF);
  u32 r = u32((~z0 >> 15) + (~w >> 15)) & 7;
  const u32 heading = g::rd16(kViewAngleY);
  g::charge(kLayout);
  if (((heading + 0x3FFF) & 0xFFFF) < 0x7FFF) {
    gx::skips(kRows);  // the other direction's rows
    u32 z = base - 0x10000;
    g::charge(kFirstZ);
    for (int k = 0; k < 8; ++k) {
      if (!gx::call2(kPanelRow, 0x8009587Cu, z, r)) return;
      r = (r + 1) & 7;
      z -= 0x8000;
      gx::pass_end(k < 7, kPass - 4, kPass);
    }
  } else {
    gx::skips(kRows);  // the other direction's rows
    u32 z = base + 0x10000;
    g::charge(kFirstZ);
    for (int k = 0; k < 8; ++k) {
      if (!gx::call2(kPanelRow, 0x800958B8u, z, r)) return;
      r = (r - 1) & 7;
      z += 0x8000;
      gx::pass_end(k < 7, kPass - 4, kPass);
    }
  }
  g::charge(kCallShare);
  if (!gx::call1(kSelect, 0x800958E8u, 2)) return;
  g::charge(kPauseTest);
  if (g::rds16(kPause) == 0) {
    g::wr32(kEffectCounter, g::rd32(kEffectCounter) + 1);
    g::charge(kCounter);
  } else {
    gx::skips(kCounter);  // the counter's step
  }
  g::charge(kLeave);
  fr.pop();
  g::ret();
}

// (Z, row): one row of 28 slots. The split of the 147 words between the
// steps is an estimate, each step's count holding its share of the words no
// step names: the frame, the slot's X and the phase 50; a slot's pass 70:
// the second mask's load 4, the bit's and the phase's tests 8, the angle 16
// and the draw 21 (its share 11 before the argument words and the jal
// pair), the steps and the branch back 21; the return 25. The draw's site
// stands where these words put it.
GUEST_ROUTINE(80095174, 800953BC) {
  constexpr int kHead = 50, kReload = 4, kTests = 8, kAngle = 16, kDrawShare = 11, kDraw = kAngle + kDrawShare + 10;
  constexpr int kSteps = 21, kPass = kReload + kTests + kDraw + kSteps, kLeave = 25;
  const u32 z = g::r(g::A0), row = g::r(g::A1);
  gx::frame fr(80, 76);
  const u32 t = g::rd32(kEffectCounter);
  const u32 rec = kPanelRows + 12 * row;
  s32 x = (row & 1) ? 0x3C000 - s32((t & 0x3FFF) << 5) : -0x3C000 + s32((t & 0x3FFF) << 5);
  u32 p = (3 * t + g::rd32(rec + 8)) & 0xFF;
  g::charge(kHead);
  u32 mask = g::rd32(rec);
  for (u32 j = 0; j < 28; ++j) {
    if (j == 14) {
      mask = g::rd32(rec + 4);
      g::charge(kReload);
    } else {
      gx::skips(kReload);  // the second mask's load
    }
    g::charge(kTests);
    if ((mask & 1) && p < 128) {
      const u32 angle = p < 64 ? 0x4000u - (p << 8) : (p << 8) - 0x4000u;
      g::charge(kAngle + kDrawShare);
      if (!scaled_draw(0x800952F8u, kPanelModel, u32(x) - g::rd32(kEffectRefX), g::rd32(kEffectHeightWord), z,
                       sx16(angle), sx16(g::rd16(kViewAngleY)), 0, kPanelScale))
        return;
    } else {
      gx::skips(kDraw);  // the angle and the draw
    }
    mask >>= 1;
    x -= 0x4000;
    if (x <= -0x3C000) x += 0x78000;
    p = (p + 96) & 0xFF;
    gx::pass_end(j < 27, kSteps, kPass);
  }
  g::charge(kLeave);
  fr.pop();
  g::ret();
}
