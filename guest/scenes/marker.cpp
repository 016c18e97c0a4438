// Distance-scaled marker: a model that takes the view's own first two angles,
// spins about its third, and grows with the square root of its distance so
// that it stays readable at range.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr u32 kAnimTable = 0x80232E74u;  // 16 s32 model offsets from 0x820, one per phase
using g::fr;
using g::fs;

// f0 := sqrt(v) through the program's square root.
bool square_root(fs v, u32 site, fs* out) {
  g::f(12, v);
  g::charge(1);
  if (!g::call(kSqrt, site)) return false;
  *out = g::f(0);
  return true;
}
}  // namespace

// (marker record): X, Y, Z, kind.
// The words of the steps are estimates (only the range is given): the frame
// 4 (sp, ra, s0, s1), the phase 15 (the clock's load, its multiply-high by
// 0x2AAAAAAB with the sign's correction, the remainder by 16), the distance
// 23 (six loads, three differences, their conversions, products and sums),
// each root's argument move 1, the root's truncation and the zero test 5,
// the scale's cap 4, the kind's test 4, the animated model and its spin 11
// (with the jump past the other), a fixed model and its spin 7, the draw 16
// (the two view angles' loads, the model's and the spin's sign extensions,
// the four stacked arguments and four moves), the reloads 4 and the return
// 2. The phase and the distance are the code before the first decision; the
// words the steps leave of the range are shared out over them by their
// words, so that a marker at the view origin charges only the steps it runs.
constexpr gx::step kMarkerDrawSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0, s1
    {.name = "phase", .words = 15},    {.name = "distance", .words = 23},   {.name = "root", .words = 1},
    {.name = "root_call", .fixed = 2}, {.name = "root2", .words = 1},       {.name = "root2_call", .fixed = 2},
    {.name = "zero_test", .words = 5}, {.name = "scale", .words = 4},       {.name = "kind_test", .words = 4},
    {.name = "animated", .words = 11}, {.name = "fixed_model", .words = 7}, {.name = "draw", .words = 16},
    {.name = "draw_call", .fixed = 2}, {.name = "reloads", .words = 4},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kMarkerDraw = gx::lay_out({.first = 0x80093164u, .last = 0x8009330Cu}, kMarkerDrawSteps);

GUEST_ROUTINE(80093164, 8009330C) {
  constexpr gx::laid<kMarkerDraw> lay;
  const u32 rec = g::r(g::A0);
  gx::frame fr(48, 40);
  lay.run("frame");
  g::pc(lay.at("phase"));
  const s32 w = g::rds32(kFrameClock);
  const s32 q = w / 6;  // a multiply-high by 0x2AAAAAAB
  const s32 p = q - 16 * (q / 16);
  gx::host_multiplies(1);
  g::charge(3);  // the multiply's cycles beyond its word
  lay.run("phase");
  const fs dx = fs::cvt(s32(g::rd32(rec) - g::rd32(kViewX)));
  const fs dy = fs::cvt(s32(g::rd32(rec + 4) - g::rd32(kViewY)));
  const fs dz = fs::cvt(s32(g::rd32(rec + 8) - g::rd32(kViewZ)));
  const fs t0 = dx * dx;
  const fs t1 = t0 + dy * dy;
  const fs d2 = t1 + dz * dz;
  lay.run("distance");
  fs d, r;
  lay.lead("root");  // its move is the root's own
  if (!square_root(d2, lay.at("root_call"), &d)) return;
  lay.lead("root2");
  if (!square_root(d, lay.at("root2_call"), &r)) return;
  g::pc(lay.at("zero_test"));
  const s32 s = s32(u32(fs::trunc(r)) << 2);
  lay.run("zero_test");
  if (s == 0) {
    lay.skip("scale", "draw_call");  // the model, the spin and the scaled draw
  } else {
    const u32 scale = s > 0x7FFF ? 0x7FFFu : u32(s);
    lay.run("scale");
    const s32 kind = g::rds32(rec + 12);
    lay.run("kind_test");
    u32 model, spin;
    if (kind == 2) {
      model = 0x820u + g::rd32(kAnimTable + 4u * u32(p));
      spin = (3u * u32(w)) << 11;
      lay.run("animated");
      lay.skip("fixed_model");
    } else {
      model = 0x819u + 6u * u32(kind);
      spin = (3u * u32(w)) << 9;
      lay.skip("animated");
      lay.run("fixed_model");
    }
    lay.lead("draw", 8);  // the angles' loads and the extensions; the stacked arguments and moves are the draw's
    if (!scaled_draw(lay.at("draw_call"), sx16(model), g::rd32(rec), g::rd32(rec + 4), g::rd32(rec + 8),
                     sx16(g::rd16(kViewAngles)), sx16(g::rd16(kViewAngleY)), sx16(spin), scale))
      return;
  }
  g::pc(lay.at("reloads"));
  lay.run("reloads");
  fr.pop();
  g::ret();
}
