// The scrolling text the stage's pace object brings in partway through the
// stage: a message rolled up the text layer between two frame models. The
// object is of a one-record type whose layout gives it the scrolling-text
// handler; its script sets its speed (the halfword counter) and ends it
// after kScrollFrames, which clears the text layer. The screen reads the
// line table, the tile-start table, the picture offset table and the tile
// table from the program data, and the line pictures from the data ROM.
// The text, its lines' columns, spaces and colours, the speed and where the
// pictures lie are the set's own (they come with a ROM set); picture 57 is
// the special picture at its fixed place.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"
#include "tools/demo_set/picture_art.h"

namespace demo {

namespace {

constexpr u32 kLineTable = 0x8023E0B0u;       // 20 bytes a line: space, picture, column, width, height
constexpr u32 kTileStarts = 0x8023E630u;      // s32 per picture: its first tile-table entry
constexpr u32 kPictureOffsets = 0x8023E54Cu;  // s32 per picture: where it lies, in 128-byte units
constexpr u32 kTileTable = 0x801EA570u;       // the text library's tile table
constexpr u32 kScrollHandler = 0x8010EE90u;
constexpr u32 kSetCounter = 0x800B8274u;

// The data ROM's font area (physical 0x0BD15C70): the pictures follow the
// screen modes' glyph sets; picture 57 has its own place.
constexpr u32 kFont = 0x1D15C70;
constexpr u32 kFirstPicture = 0x18A900 / kGlyphBytes;  // offset of picture 0, in 128-byte units
constexpr u32 kSpecialPicture = 0x57C00;               // picture 57, 29 characters
constexpr u32 kSpecialCharacters = 29;
constexpr s32 kSpecial = 57, kEnd = -1;
constexpr u32 kPictureCharacters = 64;

// The tile-table entries of the pictures: picture k's from kFirstEntry +
// 64 k on, entry i of a picture selecting its character i in the line's
// colour (bits 12-15).
constexpr u32 kFirstEntry = 0x150;

// The object: its type and id, its speed (4 pixel lines a frame: a text
// row in 4 frames) and how long it stays before it ends.
constexpr u32 kScrollType = 559, kLastType = 584;
constexpr u16 kSpeed = 240;
constexpr u16 kScrollFrames = 360;

// The text's characters: the toast font in the text inks.
constexpr glyph_inks kInks = {.ink = 0, .mid = 1, .edge = 14, .shadow = 2, .field = kClearPixel};

struct line {
  s32 space, picture, column, width, height;
  u32 colour;
  const char* text;  // width x height characters, row after row
};

// The message: two-row lines of a heading and a name, one of four rows
// (its fourth row comes after the blank row and is blanked at once), the
// special picture and the end. The first line's space is never read.
constexpr line kLines[] = {
    {0, 0, 12, 16, 2, 0xB,
     "  THE DEMO SET  "
     "   STAFF ROLL   "},
    {2, 1, 14, 12, 2, 0xC,
     "  PROGRAM   "
     " THE SYSTEM "},
    {2, 2, 14, 12, 2, 0xC,
     "   MODELS   "
     " THE POINTS "},
    {2, 3, 15, 10, 4, 0xC,
     "  SOUNDS  "
     " THE WAVE "
     " THE MUSIC"
     "  THE END "},
    {3, 4, 13, 14, 2, 0xB,
     "  THANK  YOU  "
     " FOR  PLAYING "},
    {2, 5, 16, 8, 2, 0xC,
     "PRESENTS"
     "THE  SET"},
    {4, kSpecial, 15, 10, 3, 0xD, nullptr},
    {6, kEnd, 0, 0, 0, 0, nullptr},
};
constexpr bool texts_fill_their_lines() {
  for (const line& l : kLines)
    if (l.text && std::char_traits<char>::length(l.text) != size_t(l.width * l.height)) return false;
  return true;
}
static_assert(texts_fill_their_lines());

}  // namespace

u32 put_scroll_text(guest_image& img) {
  u32 entry = kFirstEntry;
  for (u32 j = 0; j < sizeof kLines / sizeof kLines[0]; ++j) {
    const line& l = kLines[j];
    const u32 at = kLineTable + 20 * j;
    img.w32(at + 0, u32(l.space));
    img.w32(at + 4, u32(l.picture));
    img.w32(at + 8, u32(l.column));
    img.w32(at + 12, u32(l.width));
    img.w32(at + 16, u32(l.height));
    if (l.picture < 0 || l.picture == kSpecial) continue;
    const u32 k = u32(l.picture);
    img.w32(kPictureOffsets + 4 * k, kFirstPicture + kPictureCharacters * k);
    img.w32(kTileStarts + 4 * k, entry);
    for (u32 i = 0; i < u32(l.width * l.height); ++i) img.w32(kTileTable + 4 * entry++, i | l.colour << 12);
  }

  // The type must be one that no other object of the set has taken: it
  // still has the plain layout every type starts with (the results
  // screens take the last two types after this).
  if (img.r32(kPartLayouts + 4 * kScrollType) != img.r32(kPartLayouts + 4 * kLastType)) {
    std::fprintf(stderr, "type %u of the scrolling text is taken\n", kScrollType);
    std::abort();
  }
  one_record_type(img, kScrollType, 0, kScrollHandler);  // model 0: the handler draws its own models

  // Activated as its type (its id), the speed in the halfword counter, its
  // time, its end.
  const u32 s = img.alloc(24);
  img.w32(s + 0, command(img, kActivate, kScrollType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetCounter));
  img.w32(s + 12, kSpeed);
  img.w32(s + 16, command(img, kWaitFrames, u32(kScrollFrames) << 16));
  img.w32(s + 20, kScriptEnd);
  return s;
}

void put_scroll_text_pictures(rom_set& set) {
  for (const line& l : kLines) {
    if (l.picture < 0) continue;
    if (l.picture == kSpecial) {
      // The special picture: a band of blocks in the text inks, each one of
      // the inks' values.
      for (u32 c = 0; c < kSpecialCharacters; ++c)
        glyph_frame(&set.data[kFont + kSpecialPicture + c * kGlyphBytes], u8(c % 3), u8(3 + c % 11), 2);
      continue;
    }
    u8* p = &set.data[kFont + (kFirstPicture + kPictureCharacters * u32(l.picture)) * kGlyphBytes];
    std::memset(p, kClearPixel * 0x11, kPictureCharacters * kGlyphBytes);
    for (u32 i = 0; i < u32(l.width * l.height); ++i) glyph_char(p + i * kGlyphBytes, u8(l.text[i]), kInks);
  }
}

}  // namespace demo
