// The set's own picture material, shared by the topic files that put it into
// the program data and the data ROM: glyphs drawn from the program's toast
// font in the text layer's 4-bit format, and colours that are distinct and
// never grey (so that a swapped colour plane or a wrong bank shows).
#pragma once
#include "core/types.h"

namespace demo {

constexpr u32 kGlyphBytes = 128;  // 16 rows of 8 bytes, the left pixel in the high nibble
constexpr u8 kClearPixel = 15;    // the text layer's transparent pixel value

// The pixel values a drawn character uses: its full ink, its half-covered
// pixels, its faint edge, the shadow below and right of the ink, and what
// the rest of the cell holds (kClearPixel for a plain character).
struct glyph_inks {
  u8 ink, mid, edge, shadow, field;
};

// Character `ch` (32-127) of the toast font drawn into one glyph.
void glyph_char(u8* out, u8 ch, const glyph_inks& inks);
// A glyph of one value everywhere, and one with a frame of `border` pixels
// `width` wide around `inside`.
void glyph_fill(u8* out, u8 value);
void glyph_frame(u8* out, u8 border, u8 inside, u32 width);

// Colour n of a family: 0x00RRGGBB with the three channels at least 24
// apart, so no colour is grey and a swap of two planes changes it.
u32 distinct_colour(u32 n, u32 family);

}  // namespace demo
