// A fixed scene with a floor of 8 x 8 half-size tiles that stays under the
// viewer, scrolls along Z with the frame clock and spins each tile in a
// checkerboard of two directions.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr u32 kCell = 0xFFFE0000u;  // the tiles' 0x20000 grid
constexpr s32 kFloorY = -80000;
constexpr u32 kScrollRate = 853;

// The split between the steps is an estimate (only the range is given), in
// their order from the entry: the frame with its nine kept registers 10,
// the phase model 10, the two fixed models' moves and pairs 5 each, the Z
// start 10, the selector's call 3, the rows, the selector's second call 3,
// the close 12 and the return's pair. A row is its X start 6, its tiles and
// its count 4; a tile its angle with the test of its colour and one
// colour's arm 16 (the other arm's 3 left out), its draw 10 and its count
// 4. The rows' and the tiles' passes stand as estimated; the words of the
// range that no step names are shared out over the other steps in
// proportion to their estimates, each step charging its share where it
// runs.
constexpr int kArm = 3, kTile = 16, kTileDraw = 4 + 4 + 2, kTileCount = 4;
constexpr int kTilePass = kTile + kArm + kTileDraw + kTileCount;
constexpr int kRowStart = 6, kRowCount = 4, kRowPass = kRowStart + kTilePass + kRowCount;
constexpr gx::step kFloorSteps[] = {
    {.name = "frame", .words = 10},      {.name = "phase", .words = 10},           {.name = "fixed", .words = 3 + 2},
    {.name = "fixed_b", .words = 3 + 2}, {.name = "z_start", .words = 10},         {.name = "select", .words = 1 + 2},
    {.name = "rows", .fixed = kRowPass}, {.name = "close_select", .words = 1 + 2}, {.name = "close", .words = 12},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kFloor = gx::lay_out({.first = 0x800949E4u, .last = 0x80094BF0u}, kFloorSteps);
constexpr gx::laid<kFloor> lay;
}  // namespace

GUEST_ROUTINE(800949E4, 80094BF0) {
  gx::frame fr(80, 76);
  lay.run("frame");
  lay.lead("phase");
  u32 at = lay.site("phase");
  const u32 phase = phase_model(0x850, 4, 30, at);
  lay.lead("fixed");
  if (!gx::call3(kPacketDraw, lay.site("fixed", 3), phase, kFixedPos, kFixedMatrix)) return;
  lay.lead("fixed_b");
  if (!gx::call3(kPacketDraw, lay.site("fixed_b", 3), 0x806, kFixedPos, kFixedMatrix)) return;
  g::pc(lay.at("z_start"));
  const u32 f = g::rd32(kFrameClock);
  const u32 zs = (g::rd32(kViewZ) & kCell) + 0x80000u + ((kScrollRate * f) & 0x1FFFFu);  // 853 x F: a multiply
  gx::host_multiplies(1);
  g::charge(3);
  lay.run("z_start");
  lay.lead("select");
  if (!gx::call1(kSelect, lay.site("select", 1), 4)) return;
  const u32 row = lay.at("rows"), tile = row + 4u * kRowStart;
  for (u32 i = 0; i < 8; ++i) {
    const u32 z = zs - i * 0x20000u;
    g::pc(row);
    const u32 xs = (g::rd32(kViewX) & kCell) - 0x80000u;
    g::charge(kRowStart);
    for (u32 j = 0; j < 8; ++j) {
      const u32 x = xs + j * 0x20000u;
      g::pc(tile);
      u32 a = 9 * j + 11 * i;
      u32 model = 0x88C;
      if ((i + j) & 1) {
        a -= 2 * g::rd32(kFrameClock);
        model = 0x88D;
      } else {
        a += 2 * g::rd32(kFrameClock);
      }
      gx::skips(kArm);  // the other colour's arm
      const u32 ax = sx16((a & 0x7F) * 0x200u);
      g::charge(kTile);
      if (!scaled_draw(tile + 4u * (kTile + kArm + 4 + 4), model, x, u32(kFloorY), z, ax, sx16(g::rd16(kViewAngleY)), 0,
                       0x2000))
        return;
      g::pc(tile + 4u * (kTile + kArm + kTileDraw));
      gx::pass_end(j < 7, kTileCount, kTilePass);
    }
    g::pc(row + 4u * (kRowStart + kTilePass));
    gx::pass_end(i < 7, kRowCount, kRowPass);
  }
  lay.lead("close_select");
  if (!gx::call1(kSelect, lay.site("close_select", 1), 2)) return;
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}
