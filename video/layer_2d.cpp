// The 2D text layer of a build, as opaque pens, and the side bands' pens.
#include <cstring>

#include "core/screen.h"
#include "video/build_steps.h"
#include "video/builder.h"

namespace pbld {

namespace {

u8 text_mask[PIC_W * PIC_H];
u8 band_count[65536];

// Pens of drawn 2D pixels get the opaque bit; the others become 0.
void opaque_pens(u16* pens, const u8* mask) {
  u32 i = 0;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i zero = _mm_setzero_si128(), bit = _mm_set1_epi16(s16(0x8000));
  for (; i + 16 <= PIC_W * PIC_H; i += 16) {
    const __m128i drawn = _mm_xor_si128(
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i)), zero), _mm_set1_epi8(-1));
    __m128i* p = reinterpret_cast<__m128i*>(pens + i);
    _mm_storeu_si128(p, _mm_and_si128(_mm_or_si128(_mm_loadu_si128(p), bit), _mm_unpacklo_epi8(drawn, drawn)));
    _mm_storeu_si128(p + 1, _mm_and_si128(_mm_or_si128(_mm_loadu_si128(p + 1), bit), _mm_unpackhi_epi8(drawn, drawn)));
  }
#endif
  for (; i < PIC_W * PIC_H; ++i) pens[i] = mask[i] ? u16(pens[i] | 0x8000) : 0;
}

}  // namespace

void layer_2d(built_frame* f) {
  if (!(f->params[FP_LAYERS] & 4)) {
    std::memset(f->side_band, 0, sizeof f->side_band);
    return;
  }
  // The text layer sets the pen of every pixel it marks, and opaque_pens
  // clears every other: the pens need no clearing first, the marks do.
  std::memset(text_mask, 0, sizeof text_mask);
  vdl_text_layer(f, f->layer2d, text_mask);
  opaque_pens(f->layer2d, text_mask);
  for (u32 y = 0; y < PIC_H; ++y) {
    const u16* row = f->layer2d + y * PIC_W;
    const u8* mrow = text_mask + y * PIC_W;
    bool opaque = true;
    for (u32 x = 0; x < PIC_W && opaque; ++x) opaque = mrow[x] != 0;
    u16 best = 0;
    if (opaque) {
      u32 best_n = 0;
      for (u32 x = 0; x < PIC_W; x += 8) {
        const u32 n = ++band_count[row[x]];
        if (n > best_n) best_n = n, best = row[x];
      }
      for (u32 x = 0; x < PIC_W; x += 8) band_count[row[x]] = 0;
    }
    f->side_band[y] = best;
  }
}

}  // namespace pbld
