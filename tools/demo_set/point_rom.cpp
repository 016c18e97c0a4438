// The point ROM: the model table (word m: where model m's polygons start)
// and the models' polygons. Every model number the program may draw leads
// to a small model, so that no walk over the ROM runs into data that is no
// model. The shapes are the set's own: boxes of six faces for the first
// numbers, growing in size, a flat tile for the tile grid's cells and
// upright squares of eight sizes for every other number. Each class draws
// with its own colour bank and the set's four-tile texture
// (stage_models.h), so that each can be told apart in the picture.
#include <cstring>

#include "core/descriptor.h"
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/stage_models.h"

namespace demo {

namespace {

constexpr u32 kTableWords = 0x10000;  // model numbers 0-0xFFFF
constexpr u32 kLast = 0x10000u;       // header bit: the model's last polygon
constexpr u32 kBoxes = demo_stage::kBoxModels;

struct point_words {
  std::vector<u32> w;
  u32 put(u32 v) {
    w.push_back(v);
    return u32(w.size() - 1);
  }
};

u32 s24(s32 v) { return u32(v) & 0xFFFFFFu; }

// A corner's texture coordinates: the four corners of every polygon span
// the texture's 2 x 2 tiles (0-31 on both axes).
constexpr u32 kCornerU[4] = {0, 31, 31, 0}, kCornerV[4] = {0, 0, 31, 31};

// One four-cornered polygon, flat shaded at full strength, textured with
// 8-bit texels from the set's texture base, in colour bank `bank`; no
// depth cue (attribute bit 31), so that its colours do not depend on its
// distance.
void quad(point_words& p, const s32 (*corners)[3], u32 bank, bool last) {
  p.put((demo_stage::kTextureBase << 24) | (4u << 8) | (last ? kLast : 0));  // 4 vertices, shade mode 0
  p.put(0x80000000u | bank << 24);                                           // no culling, no blending
  p.put(0xC0C0C0C0u);  // the four corners' shades (above the full 63)
  for (u32 k = 0; k < 4; ++k) {
    const u32 u = kCornerU[k], v = kCornerV[k];
    p.put(s24(corners[k][0]) | (u >> 8) << 28 | (v >> 8) << 24);
    p.put(s24(corners[k][1]) | (u & 0xFF) << 24);
    p.put(s24(corners[k][2]) | (v & 0xFF) << 24);
  }
}

u32 square(point_words& p, s32 size, u32 bank) {
  const u32 at = u32(p.w.size());
  const s32 c[4][3] = {{-size, -size, 0}, {size, -size, 0}, {size, size, 0}, {-size, size, 0}};
  quad(p, c, bank, true);
  return at;
}

// A ground tile: a square in the x-z plane.
u32 tile(point_words& p, s32 size, u32 bank) {
  const u32 at = u32(p.w.size());
  const s32 c[4][3] = {{-size, 0, -size}, {size, 0, -size}, {size, 0, size}, {-size, 0, size}};
  quad(p, c, bank, true);
  return at;
}

u32 box(point_words& p, s32 size, u32 bank) {
  const u32 at = u32(p.w.size());
  const s32 s = size;
  const s32 faces[6][4][3] = {
      {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s}}, {{-s, -s, s}, {-s, s, s}, {s, s, s}, {s, -s, s}},
      {{-s, -s, -s}, {-s, s, -s}, {-s, s, s}, {-s, -s, s}}, {{s, -s, -s}, {s, -s, s}, {s, s, s}, {s, s, -s}},
      {{-s, -s, -s}, {-s, -s, s}, {s, -s, s}, {s, -s, -s}}, {{-s, s, -s}, {s, s, -s}, {s, s, s}, {-s, s, s}},
  };
  for (u32 f = 0; f < 6; ++f) quad(p, faces[f], bank, f == 5);
  return at;
}

}  // namespace

void put_point_rom(rom_set& set) {
  point_words p;
  p.w.assign(kTableWords, 0);
  using namespace demo_stage;
  u32 flat[kSquareKinds];
  for (u32 k = 0; k < kSquareKinds; ++k) flat[k] = square(p, 0x300 + 0x40 * s32(k), kSquareBank + k);
  for (u32 m = 0; m < kTableWords; ++m) p.w[m] = flat[m % kSquareKinds];
  const u32 cell = tile(p, 0xF0, kGridBank);
  for (u32 m = kGridFirst; m < kGridFirst + kGridModels; ++m) p.w[m] = cell;
  for (u32 m = 0; m < kBoxes; ++m) p.w[m] = box(p, 0x20 + 0x10 * s32(m), bank_of_model(m));
  // Pair 0 holds words 0-0x1FFFFF: the high file the upper halves, the low
  // file the lower halves, each half little-endian.
  std::vector<u8>& high = set.file(vdl_game.point_roms[0]);
  std::vector<u8>& low = set.file(vdl_game.point_roms[1]);
  for (size_t j = 0; j < p.w.size() && 2 * j + 1 < high.size(); ++j) {
    high[2 * j] = u8(p.w[j] >> 16);
    high[2 * j + 1] = u8(p.w[j] >> 24);
    low[2 * j] = u8(p.w[j]);
    low[2 * j + 1] = u8(p.w[j] >> 8);
  }
}

}  // namespace demo
