// Panels drawn by routines of their own. A panel-table entry whose routine
// word is neither 0 nor the one-piece block names a routine that the panel
// drawer calls with the panel's column in a0, its row in a1 and the entry's
// second word in a2: the program's text-layer printers of that form, which
// no code calls, take their value there, and its four empty routines make a
// panel that draws nothing. Which panels name which routines comes with a
// ROM set; this set gives the printers the panels of the demonstration
// plays' panel strip (flow_tables.cpp) and the empty routines panels that
// the set leaves without a picture (width 0, so the drawer's blanking of
// their area blanks none).
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kPanelTable = 0x8011A114u;  // 12 bytes a panel: routine, argument, width, height
constexpr u32 kTileTable = 0x801EA570u;   // the text library's main tile table

// The printers, each of the form (column, row, value). The widths and
// heights are the strip's spacing: each printer draws on to the right of
// its own columns, and the next panel draws over the rest.
struct routine_panel {
  u32 number, routine, value;
  u16 width, height;
};
constexpr u32 kLargeDigits = 0x8009A1B0u;   // seven 2 x 3 digits, leading zeros blank
constexpr u32 kMediumDigits = 0x8009A2FCu;  // seven 2 x 2 digits
constexpr u32 kTimeDigits = 0x800217F4u;    // frames as two 3 x 4 digits of whole seconds
constexpr u32 kNameCodes = 0x80021598u;     // three 2 x 2 name glyphs from the code bytes at a2
constexpr u32 kMarkRow = 0x8009A438u;       // nine one-cell marks from a 9-bit mask
constexpr u8 kCodes[3] = {5, 29, 30};       // two glyphs, then a code with none (a blank area)
constexpr routine_panel kPrinters[] = {
    {kStripLargeDigitsPanel, kLargeDigits, 7654321, 2, 3},
    {kStripMediumDigitsPanel, kMediumDigits, 6543210, 2, 2},
    {kStripTimePanel, kTimeDigits, 43 * 60, 3, 4},
    {kStripNamePanel, kNameCodes, 0, 2, 2},  // its value: the address of kCodes
    {kStripMarksPanel, kMarkRow, 0x155, 1, 1},
};

// The empty routines, on panels the set's screens draw without a picture:
// the play-mode choice's and the single-play start screen's frame and
// single-play panels (13, 15), the continue prompt's answer panel (12)
// and panel 0, which the credit screens' digit panel lines draw for each
// of their entries (the set leaves the line entries 0).
constexpr struct {
  u32 number, routine;
} kEmptyPanels[] = {{13, 0x80009510u}, {15, 0x80009518u}, {12, 0x80009520u}, {0, 0x80009528u}};

// The tile-table entries that the strip leaves in view (the millions of
// both digit rows, the tens of the seconds, both name glyphs and the first
// mark, set): each holds kEntryMark plus its own number, so that a cell
// tells which entry it came from. The set leaves the rest of those glyph
// runs 0.
constexpr u32 kEntryMark = 0x3000;
constexpr u32 kMarkedEntries[][2] = {
    {11 + 6 * 7, 11 + 6 * 8},            // large digit 7
    {71 + 4 * 6, 71 + 4 * 7},            // medium digit 6
    {0x43E4 + 12 * 4, 0x43E4 + 12 * 5},  // seconds digit 4
    {0x421B + 4 * 5, 0x421B + 4 * 6},    // name glyph 5
    {0x421B + 4 * 29, 0x421B + 4 * 30},  // name glyph 29
    {795, 796},                          // the first mark, set
};

void put_entry(guest_image& img, u32 number, u32 routine, u32 value, u16 width, u16 height) {
  const u32 at = kPanelTable + 12 * number;
  img.w32(at, routine);
  img.w32(at + 4, value);
  img.w16(at + 8, width);
  img.w16(at + 10, height);
}
}  // namespace

void put_routine_panels(guest_image& img) {
  const u32 codes = img.alloc(4);
  for (u32 k = 0; k < 3; ++k) img.w8(codes + k, kCodes[k]);
  for (const routine_panel& p : kPrinters)
    put_entry(img, p.number, p.routine, p.routine == kNameCodes ? codes : p.value, p.width, p.height);
  for (const auto& e : kEmptyPanels) put_entry(img, e.number, e.routine, 0, 0, 0);
  for (const auto& range : kMarkedEntries)
    for (u32 e = range[0]; e < range[1]; ++e) img.w32(kTileTable + 4 * e, kEntryMark + e);
}

}  // namespace demo
