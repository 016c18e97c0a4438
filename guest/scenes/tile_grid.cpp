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
// Its words, an estimate (only the range is given): the frame's stores and
// the argument moves 25, the probe, the bases 11, a pass of the visit 76
// (the entry and its stop test 7, the cell 22, each layer 20: its test 4,
// the draw 9, the hit id 7; the count and branch back 7), the exit 21 and
// the return 2. The probe and the cell hold their own estimates, the other
// steps their share of the range's words no step names; the steps' places
// and the calls' sites are where these words lay them.
GUEST_ROUTINE(80092120, 800923E0) {
  constexpr int kPass = 76, kLayer = 20;
  const u32 grid = g::r(g::A0);
  const s32 limit = g::rs(g::A1);
  gx::frame fr(128, 124);
  g::charge(25);
  const grid_walk w = grid_probe(grid, 0x800921D4u);
  const s32 base_a = g::rds16(grid + 24);
  const s32 base_b = g::rds16(grid + 26);
  g::charge(11);
  if (limit <= 0) gx::skips(kPass);  // the visit not entered
  const auto layer = [&](s32 base, u32 index, u32 site) {
    g::charge(4);
    if (base < 0) {
      gx::skips(kLayer - 4);  // the draw and the hit id
      return true;
    }
    const u32 m = u32(base) + index;
    g::charge(4);  // the draw's share before its moves
    if (!gx::call3(kPacketDraw, site, sx16(m), kFixedPos, kFixedMatrix)) return false;
    append_hit_id(m);
    g::charge(3);  // the hit id's share
    return true;
  };
  for (s32 i = 0; i < limit; ++i) {
    g::pc(0x80092258u);
    const u16 e = g::rd16(w.list + 2u * u32(i));
    g::charge(7);
    if (e == 0 && i > 0) {
      gx::skips(kPass - 7);  // the rest of the pass
      break;
    }
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      if (!layer(base_a, index, 0x800922F8u) || !layer(base_b, index, 0x80092348u)) return;
    } else {
      gx::skips(2 * kLayer);  // both layers
    }
    g::pc(0x8009236Cu);
    gx::pass_end(i + 1 < limit, 7, kPass);
  }
  g::pc(0x80092388u);
  g::charge(21);
  fr.pop();
  g::ret();
}
