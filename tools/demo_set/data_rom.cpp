// The data ROM as the picture reads it: the start-up palette at its start,
// the colour sets the screen modes load into the palette's last bank, and
// the font area the screen modes copy glyphs from; and the step that cuts the
// 32 MB into the set's four data-ROM files. What the glyphs and colours show
// comes with a ROM set: these are the set's own, chosen so that every pen a
// screen uses has a colour of its own.
#include <cstring>

#include "core/descriptor.h"
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/picture_art.h"

namespace demo {

namespace {

constexpr u32 kDataSize = 0x2000000;  // bank A then bank B, 16 MB each
constexpr u32 kDataBank = 0x1000000;
constexpr u32 kPlane = 0x8000;            // palette entries per colour plane
constexpr u32 kFilledEntries = 32 * 256;  // banks 0-31
constexpr u32 kColourSets = 0x1D14A70;    // physical 0x0BD14A70: 768 bytes a set
constexpr u32 kColourSetCount = 6;        // sets 0-5 lie before the font area
constexpr u32 kFont = 0x1D15C70;          // physical 0x0BD15C70
constexpr u32 kFontSize = 0x18A900;       // up to the end of the last mode's set

// Glyph sets of the font area the set draws, by their offset in it.
constexpr u32 kBaseFont = 0x0;      // glyphs 0-90: characters 0x20-0x5A at their codes
constexpr u32 kLowerFont = 0x2D80;  // glyphs 992-1023: characters 0x5B-0x7A
constexpr u32 kSymbols = 0x4800;    // glyphs 16-22
constexpr u32 kPictures = 0x4B600;  // glyphs 91-569 of the attract's screen mode

// Text characters: full ink 0 (the fixed colour of each pen group), half
// ink 1 and the shadow 2 from the colour set, a faint edge 14, which the
// text screens' blend setting mixes with what lies below.
constexpr glyph_inks kTextInks = {.ink = 0, .mid = 1, .edge = 14, .shadow = 2, .field = kClearPixel};
// The attract's pictures: characters on a solid field.
constexpr glyph_inks kPictureInks = {.ink = 0, .mid = 3, .edge = 4, .shadow = 5, .field = 6};

u8* glyph(rom_set& set, u32 area_offset, u32 index) { return &set.data[kFont + area_offset + index * kGlyphBytes]; }

}  // namespace

void put_data_rom(rom_set& set) {
  set.data.assign(kDataSize, 0);
  // Start-up palette: R plane, G plane, B plane, one byte per entry. Banks
  // 0-31 get colours of their own; banks 32-124 are left to the stage's
  // models; the start-up overwrites banks 125-127.
  for (u32 e = 0; e < kFilledEntries; ++e) {
    const u32 c = distinct_colour(e, 1);
    set.data[e] = u8(c >> 16);
    set.data[kPlane + e] = u8(c >> 8);
    set.data[2 * kPlane + e] = u8(c);
  }
  for (u32 s = 0; s < kColourSetCount; ++s)
    for (u32 c = 0; c < 256; ++c) {
      const u32 rgb = distinct_colour(c, 0x100 + s);
      u8* at = &set.data[kColourSets + 768 * s + 3 * c];
      at[0] = u8(rgb >> 16);
      at[1] = u8(rgb >> 8);
      at[2] = u8(rgb);
    }
  // The font area: every glyph clear, but for the sets below.
  std::memset(&set.data[kFont], 0xFF, kFontSize);
  for (u32 ch = 0x20; ch <= 0x5A; ++ch) glyph_char(glyph(set, kBaseFont, ch), u8(ch), kTextInks);
  for (u32 ch = 0x5B; ch <= 0x7A; ++ch) glyph_char(glyph(set, kLowerFont, ch - 0x5B), u8(ch), kTextInks);
  const char symbols[] = "{|}~<>=";
  for (u32 i = 0; i < 7; ++i) glyph_char(glyph(set, kSymbols, i), u8(symbols[i]), kTextInks);
  // The pictures' set: glyph 0 clear (what a zero tile-table entry shows),
  // 1 a band, 2 a window (a frame around value 13, which the attract's blend
  // setting shows through), 3 a plain field, 32-90 the characters 0x20-0x5A.
  glyph_frame(glyph(set, kPictures, 1), 5, 6, 4);
  glyph_frame(glyph(set, kPictures, 2), 0, 13, 2);
  glyph_fill(glyph(set, kPictures, 3), 6);
  for (u32 ch = 0x20; ch <= 0x5A; ++ch) glyph_char(glyph(set, kPictures, ch), u8(ch), kPictureInks);
}

void put_data_rom_files(rom_set& set) {
  // Each 16 MB bank is a pair of 8 MB files: the high file its even bytes,
  // the low file its odd bytes.
  for (u32 bank = 0; bank < 2; ++bank) {
    std::vector<u8>& even = set.file(vdl_game.data_roms[2 * bank]);
    std::vector<u8>& odd = set.file(vdl_game.data_roms[2 * bank + 1]);
    const u8* src = &set.data[bank * kDataBank];
    for (u32 k = 0; k < kDataBank / 2; ++k) {
      even[k] = src[2 * k];
      odd[k] = src[2 * k + 1];
    }
  }
}

}  // namespace demo
