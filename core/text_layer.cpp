// The text layer of a built frame: a 64 x 64 map of 16 x 16 four-bit
// characters with a per-line X scroll, drawn into pens and layer marks, and
// its mix over a picture with the K5M1 fade and blend registers.
#include "core/screen.h"
#include "video/built_frame.h"

namespace {

constexpr u32 MAP_OFFSET = 0x1E000;  // tile map inside the text VRAM
constexpr u32 CHAR_BYTES = 128;      // 16 rows of 8 bytes
constexpr u8 TEXT_MARK = 4;
constexpr u32 TRANSPARENT = 15;

// Low byte of 16-bit K5M1 register r in the frame's register copy.
inline u32 k5m1_low(const built_frame* f, u32 r) { return f->k5m1_regs[r + 1]; }

inline u32 mix_channel(u32 a, u32 wa, u32 b, u32 wb) { return (a * wa + b * wb) >> 8; }

}  // namespace

void vdl_text_layer(const built_frame* frame, u16* pens, u8* marks) {
  const u16 base = u16((k5m1_low(frame, 0x36) << 8) & 0x7FFF);
  const u8* vram = frame->text_vram;
  const u8* map = vram + MAP_OFFSET;
  const u32 yscroll = u16(frame->yscroll);
  for (u32 i = 0; i < PIC_H; ++i) {
    const u32 c = i + yscroll;
    const u32 d = u16(frame->scroll_ring[c & 0x3FF]);
    const u32 map_row = (c >> 4) & 63;
    const u32 char_row = c & 15;
    u16* pen_row = pens + i * PIC_W;
    u8* mark_row = marks + i * PIC_W;
    u32 x = 0;
    while (x < PIC_W) {
      const u32 e = x + d;
      const u32 p0 = e & 15;
      const u32 run = (16 - p0 < PIC_W - x) ? 16 - p0 : PIC_W - x;
      const u8* entry = map + (map_row * 64 + ((e >> 4) & 63)) * 2;
      const u32 a = entry[0];
      const u32 k = entry[1];
      const u32 row = (a & 8) ? 15 - char_row : char_row;
      const u64 bits = be64_load(vram + ((a & 3) * 256 + k) * CHAR_BYTES + row * 8);
      if (bits != ~0ull) {
        const u16 pen_hi = u16(base | (a & 0xF0));
        const bool mirror = (a & 4) != 0;
        for (u32 j = 0; j < run; ++j) {
          const u32 p = p0 + j;
          const u32 v = u32(mirror ? bits >> (4 * p) : bits >> (60 - 4 * p)) & 15;
          if (v != TRANSPARENT) {
            pen_row[x + j] = u16(pen_hi | v);
            mark_row[x + j] = TEXT_MARK;
          }
        }
      }
      x += run;
    }
  }
}

void vdl_text_mix(const built_frame* frame, u32* picture, const u16* pens, const u8* marks, u8 layer_mark) {
  const u32 blend_lo = k5m1_low(frame, 0x24);
  const u32 blend_hi = k5m1_low(frame, 0x26);
  const u32 blend_colour = k5m1_low(frame, 0x28);
  const u32 blend = k5m1_low(frame, 0x2A);
  const u32 fade_r = k5m1_low(frame, 0x2C);
  const u32 fade_g = k5m1_low(frame, 0x2E);
  const u32 fade_b = k5m1_low(frame, 0x30);
  const u32 fade = k5m1_low(frame, 0x32);
  const u32 fade_mode = k5m1_low(frame, 0x34);
  const bool fading = fade != 0 && (fade_mode & 2) != 0;
  for (u32 n = 0; n < PIC_W * PIC_H; ++n) {
    if (marks[n] != layer_mark) continue;
    const u32 pen = pens[n];
    const u32 colour = frame->palette[pen & 0x7FFF];
    u32 r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    if (fading) {
      r = mix_channel(fade_r, fade + 1, r, 255 - fade);
      g = mix_channel(fade_g, fade + 1, g, 255 - fade);
      b = mix_channel(fade_b, fade + 1, b, 255 - fade);
    }
    const u32 low = pen & 0xFF;
    if (blend != 0 && ((pen & 0xF) == blend_colour || (low >= blend_lo && low <= blend_hi))) {
      const u32 under = picture[n];
      r = mix_channel(r, 255 - blend, (under >> 16) & 0xFF, blend + 1);
      g = mix_channel(g, 255 - blend, (under >> 8) & 0xFF, blend + 1);
      b = mix_channel(b, 255 - blend, under & 0xFF, blend + 1);
    }
    picture[n] = (r << 16) | (g << 8) | b;
  }
}
