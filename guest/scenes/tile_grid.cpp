// Tile grids: the cells around a point just ahead of the viewer, picked from
// a precomputed offset list of the heading's sector, each cell drawn as up to
// two models that also go on the hit-id list for the gun's hit test.
#include "guest/scenes/scenes.h"

namespace scenes {

grid_walk grid_probe(u32 grid, u32 at) {
  grid_walk w{};
  w.grid = grid;
  g::pc(at - 0x30);
  const u32 heading = g::rd16(kViewAngleY);
  const u32 k = heading >> 12;
  w.list = g::rd32(kSectorTable + 8 * k);
  w.flags = g::rd16(kSectorTable + 8 * k + 4);
  const u32 px = g::rd32(kViewX) + u32(sine_table::sine(heading) << 3);
  const u32 pz = g::rd32(kViewZ) + u32(sine_table::cosine(heading) << 3);
  g::charge(20);
  w.col0 = gx::div_checked(px - g::rd32(grid + 0), g::rd32(grid + 8), at, 38, at + 0x14);
  w.row0 = gx::div_checked(pz - g::rd32(grid + 4), g::rd32(grid + 12), at + 0x20, 38, at + 0x34);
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
  if (c < 0 || c >= g::rds16(w.grid + 16) || r < 0 || r >= g::rds16(w.grid + 18)) return false;
  *index = col * u32(g::rd16(w.grid + 18)) + row;  // column x rows: a multiply
  gx::host_multiplies(1);
  g::charge(6 + 3);
  return true;
}

}  // namespace scenes

using namespace scenes;

// (grid, visit limit): the grid's cells around the probe point, layer A and
// layer B models where their bases are not negative.
GUEST_ROUTINE(80092120, 800923E0) {
  const u32 grid = g::r(g::A0);
  const s32 limit = g::rs(g::A1);
  gx::frame fr(128, 124);
  g::charge(14);
  const grid_walk w = grid_probe(grid, 0x80092188u);
  const s32 base_a = g::rds16(grid + 24);
  const s32 base_b = g::rds16(grid + 26);
  g::charge(6);
  for (s32 i = 0; i < limit; ++i) {
    g::pc(0x80092220u);
    const u16 e = g::rd16(w.list + 2u * u32(i));
    g::charge(4);
    if (e == 0 && i > 0) break;
    u32 index = 0;
    if (grid_cell(w, e, &index)) {
      if (base_a >= 0) {
        const u32 m = u32(base_a) + index;
        if (!gx::call3(kPacketDraw, 0x80092318u, sx16(m), kFixedPos, kFixedMatrix)) return;
        append_hit_id(m);
      }
      if (base_b >= 0) {
        const u32 m = u32(base_b) + index;
        if (!gx::call3(kPacketDraw, 0x80092368u, sx16(m), kFixedPos, kFixedMatrix)) return;
        append_hit_id(m);
      }
    }
    g::pc(0x800923A0u);
    g::loop(4);
  }
  g::pc(0x800923B4u);
  g::charge(12);
  fr.pop();
  g::ret();
}
