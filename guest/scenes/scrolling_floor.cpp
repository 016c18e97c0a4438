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
// start 10, the selector's calls 3 each, a row's X start 6 and its count 4,
// a tile's angle with the test of its colour and one colour's arm 16 (the
// other arm's 3 left out), its draw 10 and its count 4, the close 12 and
// the return's pair. The rows' and the tiles' passes stand as estimated;
// the words of the range that no step names are shared out over the other
// steps in proportion to their estimates, each step charging its share
// where it runs, and the steps' places and the calls' sites are where these
// words lay them.
enum floor_step { F_FRAME, F_PHASE, F_FIXED, F_FIXED_B, F_Z_START, F_SELECT, F_CLOSE_SELECT, F_CLOSE, F_STEPS };
constexpr int kStepWords[F_STEPS] = {10, 10, 3 + 2, 3 + 2, 10, 1 + 2, 1 + 2, 12};
constexpr int kArm = 3, kTile = 16, kTileDraw = 4 + 4 + 2, kTileCount = 4;
constexpr int kTilePass = kTile + kArm + kTileDraw + kTileCount;
constexpr int kRowStart = 6, kRowCount = 4, kRowPass = kRowStart + kTilePass + kRowCount, kReturn = 2;
constexpr int kRangeWords = gx::words(0x800949E4u, 0x80094BF0u);
constexpr int kLeft = [] {
  int n = kRangeWords - kRowPass - kReturn;
  for (int w : kStepWords) n -= w;
  return n;
}();
constexpr gx::step_shares<F_STEPS> kShares = gx::shares_of(kStepWords, kLeft);
constexpr int share(floor_step s) { return kShares.of[s]; }
constexpr int with(floor_step s) { return kShares.with(s); }
static_assert(kShares.steps(F_FRAME, F_CLOSE) + kRowPass + kReturn == kRangeWords);

// Lays the steps out from the entry: `at` is the next word's address.
struct floor_layout {
  u32 at = 0x800949E4u;
  void step(floor_step s) {
    g::charge(with(s));
    at += 4u * u32(with(s));
  }
  // A call's step: its share, then its moves; the call's site.
  u32 call(floor_step s, int moves) {
    g::charge(share(s));
    const u32 site = at + 4u * u32(share(s) + moves);
    at += 4u * u32(with(s));
    return site;
  }
};
}  // namespace

GUEST_ROUTINE(800949E4, 80094BF0) {
  floor_layout l;
  gx::frame fr(80, 76);
  l.step(F_FRAME);
  g::charge(share(F_PHASE));
  l.at += 4u * u32(share(F_PHASE));
  const u32 phase = phase_model(0x850, 4, 30, l.at);
  if (!gx::call3(kPacketDraw, l.call(F_FIXED, 3), phase, kFixedPos, kFixedMatrix)) return;
  if (!gx::call3(kPacketDraw, l.call(F_FIXED_B, 3), 0x806, kFixedPos, kFixedMatrix)) return;
  g::pc(l.at);
  const u32 f = g::rd32(kFrameClock);
  const u32 zs = (g::rd32(kViewZ) & kCell) + 0x80000u + ((kScrollRate * f) & 0x1FFFFu);  // 853 x F: a multiply
  gx::host_multiplies(1);
  g::charge(3);
  l.step(F_Z_START);
  if (!gx::call1(kSelect, l.call(F_SELECT, 1), 4)) return;
  const u32 row = l.at, tile = row + 4u * kRowStart;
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
  l.at = row + 4u * kRowPass;
  if (!gx::call1(kSelect, l.call(F_CLOSE_SELECT, 1), 2)) return;
  g::pc(l.at);
  l.step(F_CLOSE);
  fr.pop();
  g::ret();
}
