// The program data behind the picture: the display chip's start-up register
// image and gamma curve, colour set 3 (the one kept in RAM), the glyph sets
// kept in RAM, and the attract screens' panels with their tile-table
// pictures. The values come with a ROM set; these are plausible ones of the
// set's own, chosen so that each register the text screens depend on is in
// use (pens of bank 127, a gamma curve that is not the identity) and differs
// from what the screen modes write over it.
#include <cmath>
#include <cstddef>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/picture_art.h"

namespace demo {

namespace {

constexpr u32 kRegisterImage = 0x80202170u;  // 36 halfwords: registers 0x00-0x46
constexpr u32 kGammaCurve = 0x802021B8u;     // 256 bytes
constexpr u32 kColourSet3 = 0x80229BB0u;     // 256 colours of R, G, B
constexpr u32 kModeOneGlyphs = 0x801FFEECu;  // 5 glyphs: 27-31 of the plain text screen
constexpr u32 kSmallFont = 0x8020016Cu;      // 64 glyphs: characters 0x20-0x5F
constexpr u32 kModeThreeGlyphs = 0x802031B0u, kModeThreeCount = 468;
constexpr u32 kModeFiveGlyphs = 0x8021D730u, kModeFiveCount = 393;
// The system layer's own: its register table and gamma table (halfwords),
// its colour table for bank 127 and the eight text colours of its screens,
// and its character set (960 glyphs, of which the set draws 0-127; the rest
// of the area is the game's tile table and RAM glyph sets).
constexpr u32 kSystemRegisters = 0x802BDDA0u, kSystemGamma = 0x802BDDF8u;
constexpr u32 kSystemColours = 0x801E8B60u, kSystemTextColours = 0x801DEAB0u;
constexpr u32 kSystemGlyphs = 0x801E24E0u, kSystemGlyphsDrawn = 128;
constexpr u32 kPanelTable = 0x8011A114u;  // 12 bytes a panel
constexpr u32 kTileTable = 0x801EA570u;   // 32-bit entries counted from glyph 91
constexpr u32 kOnePiece = 0x8000270Cu;    // a panel drawn in one block
constexpr u32 kStriped = 0;               // a panel stored in strips 16 columns wide

struct register_value {
  u32 reg;  // register offset
  u16 value;
};

// Register image. Every register not named is 0: brightness (the polygon
// colour multipliers, off), the depth-cue colour, the alpha settings and
// the fade (off).
constexpr register_value kRegisters[] = {
    {0x10, 0x00}, {0x12, 0x00}, {0x14, 0x20},  // background: a dark blue until a screen sets its own
    {0x24, 0x01}, {0x26, 0x02}, {0x28, 0x03},  // blend range 0x01-0x02 and blend colour 3, until a
    {0x2A, 0x20},                              // screen mode sets its own; blend strength
    {0x36, 0x7F},                              // text pens: bank 127, the colour set
    {0x3A, 0x01}, {0x3E, 0x05},                // 3D layer and text layer on
};

// The system layer's register table: its text pens in bank 127 too (where
// its colour table goes), the other settings unlike the game's image.
constexpr register_value kSystemRegisterValues[] = {
    {0x10, 0x00}, {0x12, 0x00}, {0x14, 0x40},                                            // background: blue
    {0x24, 0x04}, {0x26, 0x05}, {0x28, 0x06}, {0x2A, 0x30}, {0x36, 0x7F}, {0x3E, 0x04},  // text layer only
};

// The pictures' glyph set (glyphs 91 on in the attract's screen mode): 1 a
// band, 2 a window, 3 a field, characters at their codes.
constexpr u32 kBand = 1, kWindow = 2;

// A panel and its picture in the tile table. Each row is a run of glyph
// numbers of the pictures' set; `colour` is the tile's pen group.
struct panel_picture {
  u32 number, routine, first;
  u16 width, height;
  u32 colour;
  const char* rows[3];  // characters, or '=' for the band and '#' for the window
};

constexpr panel_picture kPanels[] = {
    // The title's banner, centred on column 20 at row 22.
    {.number = 0x15,
     .routine = kStriped,
     .first = 0x100,
     .width = 24,
     .height = 3,
     .colour = 0xB,
     .rows = {"========================", " -- DEMONSTRATION SET --", "=#=#=#=#=#=#=#=#=#=#=#=#"}},
    // The prompt of the opening (column 13, row 14) and of the title (row 25).
    {.number = 0x1B,
     .routine = kOnePiece,
     .first = 0x40,
     .width = 14,
     .height = 2,
     .colour = 0xC,
     .rows = {"SHOOT TO START", "=#=#=#=#=#=#=#", nullptr}},
    // The panel screens after a play (modes 20 and 22: column 4, row 13).
    // Striped: its first strip is 16 columns wide; the drawer leaves one
    // column undrawn after each strip of this panel (column 16 here, a
    // blank that is not stored) and draws the rest, 15 columns, from the
    // entries that follow the strip.
    {.number = 9,
     .routine = kStriped,
     .first = 0x240,
     .width = 32,
     .height = 2,
     .colour = 0xB,
     .rows = {"=#=#=#=#=#=#=#=# #=#=#=#=#=#=#=#", "       GAME OVER   INSERT COIN  ", nullptr}},
};

// The panels 13 and 15 of the single-play start screen (drawn with their
// areas blanked first) and 12 and 14 of the play-mode choice's start, each
// given one of the panel module's empty routines: the drawer calls it in
// place of drawing, and the panel, 0 x 0 cells, shows nothing. The
// screens' words come with a ROM set.
struct routine_panel {
  u32 number, routine;
};
constexpr routine_panel kEmptyPanels[] = {{13, 0x80009510u}, {15, 0x80009518u}, {12, 0x80009520u}, {14, 0x80009528u}};

// The fixed text screen that the opening shows in text mode 24 when the
// settings selector (byte 0x10) is 1: four one-piece images, each from the
// tile-table entry where the one before ends, drawn at fixed places (27 x 3
// at column 7, row 5; 23 x 3 at column 9, row 11; 31 x 2 at column 5, row
// 16; 15 x 2 at column 13, row 25).
constexpr u32 kFixedScreenFirst = 0x44A4;
struct fixed_image {
  u16 width, height;
  const char* rows[3];
};
constexpr fixed_image kFixedScreen[] = {
    {27, 3, {"=#=#=#=#=#=#=#=#=#=#=#=#=#=", "  THE SECOND SCREEN SET    ", "=#=#=#=#=#=#=#=#=#=#=#=#=#="}},
    {23, 3, {"                       ", "  SELECTOR SETTING 1   ", "                       "}},
    {31, 2, {"    A DEMONSTRATION ROUTE      ", "==============================="}},
    {15, 2, {" SHOOT TO START", "==============="}},
};

u32 picture_glyph(char c) {
  if (c == '=') return kBand;
  if (c == '#') return kWindow;
  return u32(u8(c));
}

void put_panel(guest_image& img, const panel_picture& p) {
  const u32 at = kPanelTable + 12 * p.number;
  img.w32(at, p.routine);
  img.w32(at + 4, p.first);
  img.w16(at + 8, p.width);
  img.w16(at + 10, p.height);
  // One-piece: row by row. Striped: strips of 16 columns, each row by row,
  // then the rest (fewer than 19 columns) row by row at its own width.
  // Panel 9 skips one column after each strip, stored nowhere.
  u32 entry = p.first;
  u32 column = 0, left = p.width;
  while (true) {
    const u32 w = (p.routine == kStriped && left >= 19) ? 16 : left;
    for (u32 r = 0; r < p.height; ++r)
      for (u32 c = 0; c < w; ++c)
        img.w32(kTileTable + 4 * entry++, picture_glyph(p.rows[r][column + c]) | p.colour << 12);
    if (w == left) break;
    column += w;
    left -= w;
    if (p.number == 9) ++column, --left;
  }
}

// A table of the 36 registers 0x00-0x46, 0 but for the values named.
template <std::size_t N>
void put_registers(guest_image& img, u32 table, const register_value (&values)[N]) {
  for (u32 r = 0; r < 36; ++r) img.w16(table + 2 * r, 0);
  for (const register_value& v : values) img.w16(table + v.reg, v.value);
}

// The system layer's screens (the power-on checks): its chip settings, the
// game's gamma curve, its colours, and its characters: the hexadecimal
// digits at codes 0-15, the side bar at 0x14 and the text characters at
// their codes.
void put_system_text(guest_image& img) {
  put_registers(img, kSystemRegisters, kSystemRegisterValues);
  for (u32 k = 0; k < 256; ++k) img.w16(kSystemGamma + 2 * k, img.r8(kGammaCurve + k));
  for (u32 c = 0; c < 256; ++c) {
    const u32 rgb = distinct_colour(c, 0x200);
    img.w8(kSystemColours + 3 * c, u8(rgb >> 16));
    img.w8(kSystemColours + 3 * c + 1, u8(rgb >> 8));
    img.w8(kSystemColours + 3 * c + 2, u8(rgb));
  }
  // White, yellow, cyan, green, red, blue, orange, magenta.
  constexpr u32 kText[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF0000, 0x4060FF, 0xFF8000, 0xFF00FF};
  for (u32 k = 0; k < 8; ++k) {
    img.w8(kSystemTextColours + 3 * k, u8(kText[k] >> 16));
    img.w8(kSystemTextColours + 3 * k + 1, u8(kText[k] >> 8));
    img.w8(kSystemTextColours + 3 * k + 2, u8(kText[k]));
  }
  constexpr glyph_inks inks = {.ink = 0, .mid = 1, .edge = 2, .shadow = kClearPixel, .field = kClearPixel};
  u8 g[kGlyphBytes];
  for (u32 code = 0; code < kSystemGlyphsDrawn; ++code) {
    const char* hex = "0123456789ABCDEF";
    if (code < 16)
      glyph_char(g, u8(hex[code]), inks);
    else if (code == 0x14)
      glyph_char(g, '|', inks);
    else if (code >= 0x20 && code < 0x7F)
      glyph_char(g, u8(code), inks);
    else
      glyph_fill(g, kClearPixel);
    img.bytes(kSystemGlyphs + code * kGlyphBytes, g, kGlyphBytes);
  }
}

}  // namespace

void put_picture_tables(guest_image& img) {
  put_registers(img, kRegisterImage, kRegisters);
  // Gamma: a gentle lift of the dark and middle tones (k^0.8), the same for
  // the three channels.
  for (u32 k = 0; k < 256; ++k) img.w8(kGammaCurve + k, u8(std::lround(255.0 * std::pow(k / 255.0, 0.8))));
  put_system_text(img);
  for (u32 c = 0; c < 256; ++c) {
    const u32 rgb = distinct_colour(c, 0x103);
    img.w8(kColourSet3 + 3 * c, u8(rgb >> 16));
    img.w8(kColourSet3 + 3 * c + 1, u8(rgb >> 8));
    img.w8(kColourSet3 + 3 * c + 2, u8(rgb));
  }
  u8 g[kGlyphBytes];
  for (u32 i = 0; i < 5; ++i) {
    glyph_frame(g, u8(3 + i), kClearPixel, 3);
    img.bytes(kModeOneGlyphs + i * kGlyphBytes, g, kGlyphBytes);
  }
  constexpr glyph_inks small = {.ink = 0, .mid = 3, .edge = 14, .shadow = 2, .field = kClearPixel};
  for (u32 ch = 0x20; ch < 0x60; ++ch) {
    glyph_char(g, u8(ch), small);
    img.bytes(kSmallFont + (ch - 0x20) * kGlyphBytes, g, kGlyphBytes);
  }
  // The glyph sets of the screens this set does not draw on: clear.
  glyph_fill(g, kClearPixel);
  for (u32 i = 0; i < kModeThreeCount; ++i) img.bytes(kModeThreeGlyphs + i * kGlyphBytes, g, kGlyphBytes);
  for (u32 i = 0; i < kModeFiveCount; ++i) img.bytes(kModeFiveGlyphs + i * kGlyphBytes, g, kGlyphBytes);
  for (const panel_picture& p : kPanels) put_panel(img, p);
  for (const routine_panel& p : kEmptyPanels) img.w32(kPanelTable + 12 * p.number, p.routine);
  u32 entry = kFixedScreenFirst;
  for (const fixed_image& f : kFixedScreen)
    for (u32 r = 0; r < f.height; ++r)
      for (u32 c = 0; c < f.width; ++c) img.w32(kTileTable + 4 * entry++, picture_glyph(f.rows[r][c]) | 0xDu << 12);
}

}  // namespace demo
