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
// The split of the 93 words is an estimate (only the range is given): the
// frame 6, the first call 3 (the move and the jal pair), the layout 12 and
// the heading's test 3, each direction's rows 15 (the first row's Z 3 and a
// row's pass 12: the call's moves and pair 4, the next row number and Z, the
// count and the branch back 8), the last call 3, the pause test 4 and the
// counter's step 4, the reloads 6 and the return. The 20 words the steps
// leave of the range are shared out over them by their words, so that a
// paused field charges only the shares of the steps it runs.
constexpr int kRowPass = 12;
constexpr gx::step kFieldSteps[] = {
    {.name = "frame", .fixed = 6},  // sp, ra, s0-s3
    {.name = "select", .words = 3},
    {.name = "layout", .words = 12},
    {.name = "heading_test", .words = 3},
    {.name = "up_first_z", .words = 3},
    {.name = "up_rows", .fixed = kRowPass},
    {.name = "down_first_z", .words = 3},
    {.name = "down_rows", .fixed = kRowPass},
    {.name = "select_back", .words = 3},
    {.name = "pause_test", .words = 4},
    {.name = "counter", .words = 4},
    {.name = "reloads", .words = 6},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kField = gx::lay_out({.first = 0x800957D4u, .last = 0x80095944u}, kFieldSteps);

GUEST_ROUTINE(800957D4, 80095944) {
  constexpr gx::laid<kField> lay;
  gx::frame fr(40, 32);
  lay.run("frame");
  lay.lead("select");
  if (!gx::call1(kSelect, lay.site("select", 1), 1)) return;
  const s32 z0 = g::rds32(kViewZ), w = g::rds32(kEffectRefZ);
  const u32 base = (u32(z0) - (u32(z0) & 0x7FFF)) - (u32(w) & 0x7FFF);
  u32 r = u32((~z0 >> 15) + (~w >> 15)) & 7;
  const u32 heading = g::rd16(kViewAngleY);
  lay.run("layout");
  lay.run("heading_test");
  if (((heading + 0x3FFF) & 0xFFFF) < 0x7FFF) {
    lay.skip("down_first_z", "down_rows");  // the other direction's rows
    u32 z = base - 0x10000;
    lay.run("up_first_z");
    for (int k = 0; k < 8; ++k) {
      if (!gx::call2(kPanelRow, lay.site("up_rows", 2), z, r)) return;
      r = (r + 1) & 7;
      z -= 0x8000;
      gx::pass_end(k < 7, kRowPass - 4, kRowPass);
    }
  } else {
    lay.skip("up_first_z", "up_rows");  // the other direction's rows
    u32 z = base + 0x10000;
    lay.run("down_first_z");
    for (int k = 0; k < 8; ++k) {
      if (!gx::call2(kPanelRow, lay.site("down_rows", 2), z, r)) return;
      r = (r - 1) & 7;
      z += 0x8000;
      gx::pass_end(k < 7, kRowPass - 4, kRowPass);
    }
  }
  lay.lead("select_back");
  if (!gx::call1(kSelect, lay.site("select_back", 1), 2)) return;
  lay.run("pause_test");
  if (g::rds16(kPause) == 0) {
    g::wr32(kEffectCounter, g::rd32(kEffectCounter) + 1);
    lay.run("counter");
  } else {
    lay.skip("counter");  // the counter's step
  }
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// (Z, row): one row of 28 slots. The split of the 147 words is an estimate
// (only the range is given): the frame 10, the arguments' moves 2, the
// scroll's X 8, the phase 6 and the first mask 2; a slot's pass: the second
// mask's test and load 4, the bit's and the phase's tests 8, the angle 16
// and the draw 10 (its stacked arguments, its moves and the jal pair), the
// steps and the branch back 10; the reloads 10 and the return. The 59 words
// the steps leave of the range are shared out over them by their words, so
// that a slot without a panel charges only the shares of the steps it runs.
constexpr gx::step kRowSteps[] = {
    {.name = "frame", .fixed = 10},  // sp, ra, s0-s7
    {.name = "args", .words = 2},     {.name = "scroll", .words = 8},      {.name = "phase", .words = 6},
    {.name = "mask", .words = 2},     {.name = "second_mask", .words = 4}, {.name = "tests", .words = 8},
    {.name = "angle", .words = 16},   {.name = "draw", .words = 10},       {.name = "slot_steps", .words = 10},
    {.name = "reloads", .words = 10}, {.name = "return", .fixed = 2},
};
constexpr gx::layout kRow = gx::lay_out({.first = 0x80095174u, .last = 0x800953BCu}, kRowSteps);

GUEST_ROUTINE(80095174, 800953BC) {
  constexpr gx::laid<kRow> lay;
  constexpr int kPass = lay.steps("second_mask", "slot_steps");
  const u32 z = g::r(g::A0), row = g::r(g::A1);
  gx::frame fr(80, 76);
  lay.run("frame");
  lay.run("args");
  const u32 t = g::rd32(kEffectCounter);
  const u32 rec = kPanelRows + 12 * row;
  s32 x = (row & 1) ? 0x3C000 - s32((t & 0x3FFF) << 5) : -0x3C000 + s32((t & 0x3FFF) << 5);
  lay.run("scroll");
  u32 p = (3 * t + g::rd32(rec + 8)) & 0xFF;
  lay.run("phase");
  u32 mask = g::rd32(rec);
  lay.run("mask");
  for (u32 j = 0; j < 28; ++j) {
    if (j == 14) {
      mask = g::rd32(rec + 4);
      lay.run("second_mask");
    } else {
      lay.skip("second_mask");  // the second mask's load
    }
    lay.run("tests");
    if ((mask & 1) && p < 128) {
      const u32 angle = p < 64 ? 0x4000u - (p << 8) : (p << 8) - 0x4000u;
      lay.run("angle");
      lay.lead("draw");
      if (!scaled_draw(lay.site("draw", 8), kPanelModel, u32(x) - g::rd32(kEffectRefX), g::rd32(kEffectHeightWord), z,
                       sx16(angle), sx16(g::rd16(kViewAngleY)), 0, kPanelScale))
        return;
    } else {
      lay.skip("angle", "draw");  // the angle and the draw
    }
    mask >>= 1;
    x -= 0x4000;
    if (x <= -0x3C000) x += 0x78000;
    p = (p + 96) & 0xFF;
    gx::pass_end(j < 27, lay.with("slot_steps"), kPass);
  }
  lay.run("reloads");
  fr.pop();
  g::ret();
}
