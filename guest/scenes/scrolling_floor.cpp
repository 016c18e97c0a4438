// A fixed scene with a floor of 8 x 8 half-size tiles that stays under the
// viewer, scrolls along Z with the frame clock and spins each tile in a
// checkerboard of two directions.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr u32 kCell = 0xFFFE0000u;  // the tiles' 0x20000 grid
constexpr s32 kFloorY = -80000;
constexpr u32 kScrollRate = 853;
}  // namespace

// The split between the steps is an estimate: the frame with its eight kept
// registers and the set-up 39 (the words the range leaves the path that runs
// every step), the phase model, the two fixed models, the Z start 10, the
// selector's calls 3 each, a row's X start 6 and its count 4, a tile's angle
// with the test of its colour and one colour's arm 16 (the other arm's 3 left
// out), its draw 10 and its count 4, the close 12; the steps' places and the
// calls' sites are where these words lay them.
GUEST_ROUTINE(800949E4, 80094BF0) {
  constexpr int kArm = 3, kTilePass = 16 + kArm + 10 + 4, kRowPass = 6 + kTilePass + 4;
  gx::frame fr(80, 76);
  g::charge(39);
  u32 at = 0x800949E4u + 4u * 39;
  const u32 phase = phase_model(0x850, 4, 30, at);
  if (!gx::call3(kPacketDraw, 0x80094AB4u, phase, kFixedPos, kFixedMatrix)) return;
  if (!gx::call3(kPacketDraw, 0x80094AC8u, 0x806, kFixedPos, kFixedMatrix)) return;
  g::pc(0x80094AD0u);
  const u32 f = g::rd32(kFrameClock);
  const u32 zs = (g::rd32(kViewZ) & kCell) + 0x80000u + ((kScrollRate * f) & 0x1FFFFu);  // 853 x F: a multiply
  gx::host_multiplies(1);
  g::charge(10 + 3);
  if (!gx::call1(kSelect, 0x80094AFCu, 4)) return;
  for (u32 i = 0; i < 8; ++i) {
    const u32 z = zs - i * 0x20000u;
    g::pc(0x80094B04u);
    const u32 xs = (g::rd32(kViewX) & kCell) - 0x80000u;
    g::charge(6);
    for (u32 j = 0; j < 8; ++j) {
      const u32 x = xs + j * 0x20000u;
      g::pc(0x80094B1Cu);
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
      g::charge(16);
      if (!scaled_draw(0x80094B88u, model, x, u32(kFloorY), z, ax, sx16(g::rd16(kViewAngleY)), 0, 0x2000)) return;
      g::pc(0x80094B90u);
      gx::pass_end(j < 7, 4, kTilePass);
    }
    g::pc(0x80094BA0u);
    gx::pass_end(i < 7, 4, kRowPass);
  }
  if (!gx::call1(kSelect, 0x80094BB4u, 2)) return;
  g::pc(0x80094BBCu);
  g::charge(12);
  fr.pop();
  g::ret();
}
