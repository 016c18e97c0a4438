// Glyphs from the toast font and the set's colours.
#include "tools/demo_set/picture_art.h"

#include <cstring>

#include "ui/fonts.h"

namespace demo {

namespace {

void put_pixel(u8* g, u32 x, u32 y, u8 v) {
  u8& b = g[y * 8 + x / 2];
  // Only one nibble changes, so the neighbouring pixel survives; v must be 0-15, or an odd x would
  // spill into the left pixel.
  b = (x & 1) ? u8((b & 0xF0) | v) : u8((b & 0x0F) | (v << 4));
}

// Coverage 0-15 of the toast font's pixel (its nibbles hold 15 - coverage).
u32 coverage(const u8* src, s32 x, s32 y) {
  // Lets the shadow probe at x - 1, y - 1 run off the top and left edges without reading outside
  // the glyph.
  if (x < 0 || y < 0 || x > 15 || y > 15) return 0;
  const u8 b = src[y * 8 + x / 2];
  return 15u - ((x & 1) ? (b & 15u) : (b >> 4));
}

u32 spread(u32 a, u32 b) { return a > b ? a - b : b - a; }

}  // namespace

void glyph_char(u8* out, u8 ch, const glyph_inks& inks) {
  const u8* src = builtin_font + size_t(ch - 32) * kGlyphBytes;
  for (s32 y = 0; y < 16; ++y)
    for (s32 x = 0; x < 16; ++x) {
      const u32 c = coverage(src, x, y);
      u8 v = inks.field;
      // Shadow is tried only at coverage 0, so it never covers part of the character.
      if (c >= 11)
        v = inks.ink;
      else if (c >= 5)
        v = inks.mid;
      else if (c >= 1)
        v = inks.edge;
      else if (coverage(src, x - 1, y - 1) >= 11)
        v = inks.shadow;
      put_pixel(out, u32(x), u32(y), v);
    }
}

// 0x11 copies the value into both nibbles: 3 gives 0x33.
void glyph_fill(u8* out, u8 value) { std::memset(out, value * 0x11, kGlyphBytes); }

void glyph_frame(u8* out, u8 border, u8 inside, u32 width) {
  for (u32 y = 0; y < 16; ++y)
    for (u32 x = 0; x < 16; ++x) {
      const bool edge = x < width || y < width || x >= 16 - width || y >= 16 - width;
      put_pixel(out, x, y, edge ? border : inside);
    }
}

u32 distinct_colour(u32 n, u32 family) {
  // With n + 1, colour 0 of family 0 avoids seed 0, which the mixing would keep at 0, looping
  // forever.
  u32 h = (n + 1) * 0x9E3779B1u ^ (family * 0x85EBCA77u);
  for (;;) {
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    const u32 r = 0x10 + (h & 0xFF) % 0xE0, g = 0x10 + (h >> 8 & 0xFF) % 0xE0, b = 0x10 + (h >> 16 & 0xFF) % 0xE0;
    // A rejected colour is mixed on from h, so results stay repeatable.
    if (spread(r, g) >= 24 && spread(g, b) >= 24 && spread(r, b) >= 24) return r << 16 | g << 8 | b;
  }
}

}  // namespace demo
