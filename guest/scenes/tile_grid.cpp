// Tile grids: the cells around a point just ahead of the viewer, picked from
// a precomputed offset list of the heading's sector, each cell drawn as up to
// two models that also go on the hit-id list for the gun's hit test.
#include "guest/scenes/scenes.h"

namespace scenes {

grid_walk grid_probe(u32 grid, u32 at) {
  grid_walk w{};
  w.grid = grid;
  g::pc(at - 4 * 20);  // the 20 words before the first divide
  const u32 heading = g::rd16(kViewAngleY);
  const u32 k = heading >> 12;
  w.list = g::rd32(kSectorTable + 8 * k);
  w.flags = g::rd16(kSectorTable + 8 * k + 4);
  const u32 px = g::rd32(kViewX) + u32(sine_table::sine(heading) << 3);
  const u32 pz = g::rd32(kViewZ) + u32(sine_table::cosine(heading) << 3);
  g::charge(20);
  // Each divide runs its divide, the zero test, the -1 test and the move
  // from lo (7 words, 2 of them before the zero divisor's break); its two
  // breaks and the most negative dividend's test (4 words) are left out as
  // the quotient is taken.
  w.col0 = gx::div_checked(px - g::rd32(grid + 0), g::rd32(grid + 8), at, 35 + 2, at + 0x14);
  g::charge(5);
  gx::skips(4);
  w.row0 = gx::div_checked(pz - g::rd32(grid + 4), g::rd32(grid + 12), at + 0x20, 35 + 2, at + 0x34);
  g::charge(5);
  gx::skips(4);
  return w;
}

bool grid_cell(const grid_walk& w, u16 e, u32* index) {
  s32 dc = s8(u8(e >> 8));
  s32 dr = s8(u8(e));
  if (w.flags & 2) dc = -dc;
  if (w.flags & 1) dr = -dr;
  const u32 col = u32(w.col0) + u32(dc);
  const u32 row = u32(w.row0) + u32(dr);
  g::charge(16);
  const s16 c = s16(u16(col)), r = s16(u16(row));
  if (c < 0 || c >= g::rds16(w.grid + 16) || r < 0 || r >= g::rds16(w.grid + 18)) {
    gx::skips(6);  // the cell index
    return false;
  }
  *index = col * u32(g::rd16(w.grid + 18)) + row;  // column x rows: a multiply
  gx::host_multiplies(1);
  g::charge(6 + 3);
  return true;
}

}  // namespace scenes

using namespace scenes;

// (grid, visit limit): the grid's cells around the probe point, layer A and
// layer B models where their bases are not negative.
// Its words, an estimate (only the range is given): the frame 11 (sp, ra,
// fp, s0-s7), the argument moves 2, the probe, the bases 4, a pass of the
// visit 56 (the entry and its stop test 4, the cell 22, each layer 13: its
// test 4, the draw's moves 3 and its call's pair, the hit id 4; the count
// and branch back 4), the exit 11 (the reloads) and the return 2. The frame,
// the probe and the pairs keep their words; the words of the range no step
// names are shared out over the other steps by their words, the pass's share
// over its steps, and a layer's over the layer's. The steps' places and the
// calls' sites are where these words lay them.
constexpr gx::step kGridSteps[] = {
    {.name = "frame", .fixed = 11},  // sp, ra, fp, s0-s7
    {.name = "arguments", .words = 2}, {.name = "probe", .fixed = 42}, {.name = "bases", .words = 4},
    {.name = "pass", .words = 56},     {.name = "exit", .words = 11},  {.name = "return", .fixed = 2},
};
constexpr gx::layout kGrid = gx::lay_out({.first = 0x80092120u, .last = 0x800923E0u}, kGridSteps);
using grid_lay = gx::laid<kGrid>;
constexpr gx::step kGridPassSteps[] = {
    {.name = "entry", .words = 4},    {.name = "cell", .words = 22}, {.name = "layer_a", .words = 13},
    {.name = "layer_b", .words = 13}, {.name = "count", .words = 4},
};
constexpr gx::layout kGridPass =
    gx::lay_out({.first = grid_lay::at("pass"), .last = grid_lay::end("pass") - 4}, kGridPassSteps);
using pass_lay = gx::laid<kGridPass>;
constexpr gx::step kLayerSteps[] = {
    {.name = "test", .words = 4},
    {.name = "draw", .words = 3},
    {.name = "draw_pair", .fixed = 2},
    {.name = "hit", .words = 4},
};
constexpr gx::layout kLayerA =
    gx::lay_out({.first = pass_lay::at("layer_a"), .last = pass_lay::end("layer_a") - 4}, kLayerSteps);
constexpr gx::layout kLayerB =
    gx::lay_out({.first = pass_lay::at("layer_b"), .last = pass_lay::end("layer_b") - 4}, kLayerSteps);

GUEST_ROUTINE(80092120, 800923E0) {
  constexpr grid_lay lay;
  constexpr pass_lay pass;
  constexpr int kPass = lay.with("pass");
  const u32 grid = g::r(g::A0);
  const s32 limit = g::rs(g::A1);
  gx::frame fr(128, 124);
  lay.run("frame");
  lay.run("arguments");
  const grid_walk w = grid_probe(grid, lay.at("probe") + 4u * 20);
  const s32 base_a = g::rds16(grid + 24);
  const s32 base_b = g::rds16(grid + 26);
  lay.run("bases");
  if (limit <= 0) lay.skip("pass");  // the visit not entered
  const auto layer = [&](auto l, s32 base, u32 index) {
    l.run("test");
    if (base < 0) {
      l.skip("draw", "hit");  // the draw and the hit id
      return true;
    }
    const u32 m = u32(base) + index;
    l.lead("draw");  // the moves are the call's
    if (!gx::call3(kPacketDraw, l.at("draw_pair"), sx16(m), kFixedPos, kFixedMatrix)) return false;
    l.lead("hit");  // its words are the append's own
    append_hit_id(m);
    return true;
  };
  for (s32 i = 0; i < limit; ++i) {
    g::pc(pass.at("entry"));
    const u16 e = g::rd16(w.list + 2u * u32(i));
    pass.run("entry");
    if (e == 0 && i > 0) {
      pass.skip("cell", "count");  // the rest of the pass
      break;
    }
    u32 index = 0;
    pass.lead("cell");  // its words are the cell's own
    if (grid_cell(w, e, &index)) {
      if (!layer(gx::laid<kLayerA>{}, base_a, index) || !layer(gx::laid<kLayerB>{}, base_b, index)) return;
    } else {
      pass.skip("layer_a", "layer_b");  // both layers
    }
    g::pc(pass.at("count"));
    gx::pass_end(i + 1 < limit, pass.with("count"), kPass);
  }
  g::pc(lay.at("exit"));
  lay.run("exit");
  fr.pop();
  g::ret();
}
