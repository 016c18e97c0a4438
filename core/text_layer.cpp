// The text layer of a built frame: a 64 x 64 map of 16 x 16 four-bit
// characters with a per-line X scroll, drawn into pens and layer marks, and
// its mix over a picture with the K5M1 fade and blend registers.
#include "core/screen.h"
#include "video/built_frame.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

constexpr u32 MAP_OFFSET = 0x1E000;  // tile map inside the text VRAM
constexpr u32 CHAR_BYTES = 128;      // 16 rows of 8 bytes
constexpr u8 TEXT_MARK = 4;
constexpr u32 TRANSPARENT = 15;

// Low byte of 16-bit K5M1 register r in the frame's register copy.
inline u32 k5m1_low(const built_frame* f, u32 r) { return f->k5m1_regs[r + 1]; }

inline u32 mix_channel(u32 a, u32 wa, u32 b, u32 wb) { return (a * wa + b * wb) >> 8; }

#if defined(__SSE2__) || defined(_M_X64)
// A whole character row (16 pixels from its first) at `pens` and `marks`:
// the same pens and marks as the pixel loop in vdl_text_layer. `row` is the
// row's 8 bytes, pixel 0 in the high half of the first byte (the last
// pixel's place when mirrored).
inline void text_row16(const u8* row, bool mirror, u16 pen_hi, u16* pens, u8* marks) {
  const __m128i low4 = _mm_set1_epi8(15);
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row));
  __m128i v = _mm_unpacklo_epi8(_mm_and_si128(_mm_srli_epi16(bytes, 4), low4), _mm_and_si128(bytes, low4));
  if (mirror) {
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2));
  }
  const __m128i clear = _mm_cmpeq_epi8(v, _mm_set1_epi8(TRANSPARENT));  // keeps what is there
  auto put = [](__m128i* at, __m128i keep, __m128i value) {
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(keep, _mm_loadu_si128(at)), _mm_andnot_si128(keep, value)));
  };
  const __m128i zero = _mm_setzero_si128(), hi = _mm_set1_epi16(s16(pen_hi));
  __m128i* p = reinterpret_cast<__m128i*>(pens);
  put(p, _mm_unpacklo_epi8(clear, clear), _mm_or_si128(_mm_unpacklo_epi8(v, zero), hi));
  put(p + 1, _mm_unpackhi_epi8(clear, clear), _mm_or_si128(_mm_unpackhi_epi8(v, zero), hi));
  put(reinterpret_cast<__m128i*>(marks), clear, _mm_set1_epi8(s8(TEXT_MARK)));
}
#endif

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
      const u8* row_bytes = vram + ((a & 3) * 256 + k) * CHAR_BYTES + row * 8;
      const u64 bits = be64_load(row_bytes);
      if (bits != ~0ull) {
        const u16 pen_hi = u16(base | (a & 0xF0));
        const bool mirror = (a & 4) != 0;
#if defined(__SSE2__) || defined(_M_X64)
        if (run == 16) {
          text_row16(row_bytes, mirror, pen_hi, pen_row + x, mark_row + x);
          x += run;
          continue;
        }
#endif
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
