// The stage's scenery: the tile grid a route node names (drawn around the
// viewer from the cell offset list of the heading's sector) and the sixteen
// sectors' offset lists. The grid and its models are the set's own: 16 x 16
// cells of 512 units, each drawn as one of the point ROM's models.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kSectorTable = 0x80231690u;  // 16 x {list address, flags}
}  // namespace

u32 put_scenery_tables(guest_image& img) {
  // Offsets (column byte, row byte) around the probe cell, the probe cell
  // first; a zero entry after the first ends the list.
  static const u16 offsets[] = {0x0000, 0x0100, 0x0001, 0x0101, 0xFF00, 0x00FF, 0xFFFF,
                                0x01FF, 0xFF01, 0x0200, 0x0002, 0x0202, 0x0000};
  const u32 n = sizeof offsets / sizeof offsets[0];
  const u32 list = img.alloc(2 * n);
  for (u32 i = 0; i < n; ++i) img.w16(list + 2 * i, offsets[i]);
  // Sector k: the same list, mirrored by the flags as the heading turns
  // (bit 1 negates the column offsets, bit 0 the row offsets).
  for (u32 k = 0; k < 16; ++k) {
    img.w32(kSectorTable + 8 * k, list);
    img.w16(kSectorTable + 8 * k + 4, u16((k >> 2) & 3));
  }
  const u32 grid = img.alloc(28);
  img.w32(grid + 0, u32(-4096));  // origin x
  img.w32(grid + 4, u32(-4096));  // origin z
  img.w32(grid + 8, 512);         // cell width
  img.w32(grid + 12, 512);        // cell depth
  img.w16(grid + 16, 16);         // columns
  img.w16(grid + 18, 16);         // rows
  img.w16(grid + 24, 16);         // layer A: models 16 + cell index
  img.w16(grid + 26, 0xFFFF);     // no layer B
  return grid;
}

}  // namespace demo
