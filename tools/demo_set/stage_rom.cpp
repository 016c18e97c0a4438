// What the stage's models read besides their polygons: their colour banks in
// the start-up palette (the data ROM's bank A, which the start-up copies
// into the palette), the four tiles of their texture and the tile map rows
// that name those tiles. All of it is the set's own (a ROM set brings its
// own pictures): plausible, distinct colours, so that a model drawn with
// another bank, or a colour plane taken for another, shows in the picture.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/stage_models.h"

namespace demo {

namespace {

using namespace demo_stage;

constexpr u32 kPlane = 0x8000;   // bytes of one colour plane of the palette
constexpr u32 kTileBytes = 256;  // 16 x 16 texels of 8 bits
constexpr u32 kMapRow = 256;     // tile-map entries per row of tiles

// One byte of the data ROM's bank A: its even bytes lie in the high file,
// its odd bytes in the low one.
void data_a(rom_set& set, u32 offset, u8 v) {
  set.file((offset & 1) ? "data-a-low.bin" : "data-a-high.bin")[offset >> 1] = v;
}

void put_palette(rom_set& set) {
  for (u32 b = kBoxBank; b < kBoxBank + kBanks; ++b)
    for (u32 pen = 0; pen < 256; ++pen) {
      // Pens other than 1-4 are not drawn by the set's textures; they take
      // pen 1's colour so that a stray texel still shows the model's bank.
      const u32 c = pen_colour(b, pen >= kFirstPen && pen < kFirstPen + kPens ? pen : kFirstPen);
      const u32 entry = b * 256 + pen;
      data_a(set, entry, u8(c >> 16));
      data_a(set, kPlane + entry, u8(c >> 8));
      data_a(set, 2 * kPlane + entry, u8(c));
    }
}

// Tiles kFirstTile + k are filled with pen k + 1. The tile map entry of
// texel row r (in tiles) and column c is r * 256 + c: its low 16 bits in
// the low file (little-endian halfwords), bit 16 and the three attribute
// bits (no flips) as a nibble of the high file, the even entry's in the
// byte's upper half.
void put_texture(rom_set& set) {
  std::vector<u8>& tex = set.file("texture-0.bin");
  for (u32 k = 0; k < kPens; ++k)
    for (u32 i = 0; i < kTileBytes; ++i) tex[(kFirstTile + k) * kTileBytes + i] = u8(kFirstPen + k);
  std::vector<u8>& map_low = set.file("tilemap-low.bin");
  std::vector<u8>& map_high = set.file("tilemap-high.bin");
  const u32 first_row = kTextureBase << 8;  // texture base 1: texel row 4,096, tile row 256
  for (u32 r = 0; r < 2; ++r)
    for (u32 c = 0; c < 2; ++c) {
      const u32 entry = (first_row + r) * kMapRow + c;
      const u32 tile = kFirstTile + 2 * r + c;
      map_low[2 * entry] = u8(tile);
      map_low[2 * entry + 1] = u8(tile >> 8);
      const u8 nibble = u8((tile >> 16) & 1);
      u8& h = map_high[entry / 2];
      h = (entry & 1) ? u8((h & 0xF0) | nibble) : u8((h & 0x0F) | nibble << 4);
    }
}

}  // namespace

void put_stage_rom(rom_set& set) {
  put_palette(set);
  put_texture(set);
}

}  // namespace demo
