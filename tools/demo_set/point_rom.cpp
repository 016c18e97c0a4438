// The point ROM: the model table (word m: where model m's polygons start)
// and the models' polygons. Every model number the program may draw leads
// to a small model, so that no walk over the ROM runs into data that is no
// model. The shapes are the set's own: a flat square for most numbers, a
// box of six faces for the first few.
#include <cstring>

#include "core/descriptor.h"
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

constexpr u32 kTableWords = 0x10000;  // model numbers 0-0xFFFF
constexpr u32 kLast = 0x10000u;       // header bit: the model's last polygon
constexpr u32 kBoxes = 16;            // models 0-15 are boxes

struct point_words {
  std::vector<u32> w;
  u32 put(u32 v) {
    w.push_back(v);
    return u32(w.size() - 1);
  }
};

u32 s24(s32 v) { return u32(v) & 0xFFFFFFu; }

// One four-cornered polygon, flat shaded with the shade bytes given.
void quad(point_words& p, const s32 (*corners)[3], bool last) {
  p.put((4u << 8) | (last ? kLast : 0));  // 4 vertices, shade mode 0, no depth word
  p.put(0);                                // attributes: no culling, no blending
  p.put(0xC0C0C0C0u);                      // the four corners' shades
  for (u32 k = 0; k < 4; ++k)
    for (u32 i = 0; i < 3; ++i) p.put(s24(corners[k][i]));
}

u32 square(point_words& p, s32 size) {
  const u32 at = u32(p.w.size());
  const s32 c[4][3] = {{-size, -size, 0}, {size, -size, 0}, {size, size, 0}, {-size, size, 0}};
  quad(p, c, true);
  return at;
}

u32 box(point_words& p, s32 size) {
  const u32 at = u32(p.w.size());
  const s32 s = size;
  const s32 faces[6][4][3] = {
      {{-s, -s, -s}, {s, -s, -s}, {s, s, -s}, {-s, s, -s}}, {{-s, -s, s}, {-s, s, s}, {s, s, s}, {s, -s, s}},
      {{-s, -s, -s}, {-s, s, -s}, {-s, s, s}, {-s, -s, s}}, {{s, -s, -s}, {s, -s, s}, {s, s, s}, {s, s, -s}},
      {{-s, -s, -s}, {-s, -s, s}, {s, -s, s}, {s, -s, -s}}, {{-s, s, -s}, {s, s, -s}, {s, s, s}, {-s, s, s}},
  };
  for (u32 f = 0; f < 6; ++f) quad(p, faces[f], f == 5);
  return at;
}

}  // namespace

void put_point_rom(rom_set& set) {
  point_words p;
  p.w.assign(kTableWords, 0);
  const u32 flat = square(p, 0x400);
  for (u32 m = 0; m < kTableWords; ++m) p.w[m] = flat;
  for (u32 m = 0; m < kBoxes; ++m) p.w[m] = box(p, 0x100 + 0x40 * s32(m));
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
