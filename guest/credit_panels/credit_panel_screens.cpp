// Credit panel screens: the blinking digit panel line centred on column 20
// over the fraction display on row 28, and the two routines that draw that
// fraction display alone. The game runs them through routine pointers of its
// data.
#include "guest/credit_panels/credit_panels.h"

namespace credit_panels {

bool blank_panel_area(cursor& c, s32 r, u32 attr, bool attr_word, int share) {
  struct run {
    s32 first, count, row;
  };
  const run runs[3] = {{15, 10, r - 1}, {3, 34, r}, {3, 34, r + 1}};
  for (int i = 0; i < 3; ++i) {
    if (attr_word) {
      attr = g::rd32(kTextAttr);
      c.run(2);  // the word's read
    }
    c.run(2 + (i == 0 ? share : 0));  // the run's set-up
    if (!blank_run(c, runs[i].first, runs[i].count, runs[i].row, attr)) return false;
  }
  return true;
}

bool panel_phase(cursor& c, s32 row, bool attr_word, const phase_shares& s) {
  const bool blink = (g::rd32(kStepCounter) & 0x20u) != 0;
  c.run(3 + s.tests);  // the bit's test
  bool blank = blink;
  if (blink) {
    c.left_out(3 + 3);  // the coin's and the pause's tests
  } else {
    c.run(3);  // the coin's test
    blank = g::rd32(kCreditAdded) != 0;
    run_if(c, !blank, 3);  // the pause's test
    if (!blank) blank = g::rds16(kPause) != 0;
  }
  if (blank) {
    if (!blank_panel_area(c, row, 0, attr_word, s.area)) return false;
  } else {
    c.left_out(panel_area_words(attr_word) + s.area);  // the blanked area
  }
  c.run(3);  // the bit's second test
  if (blink) {
    c.left_out(kDigitLineCall + s.line);  // the digit panel line
    return true;
  }
  c.run(3 + s.line);  // the line's arguments
  return call5(kDigitLine, c.site(5), u32(kLineAnchor), u32(row), g::rd32(kCredits), g::rd32(kStartPrice), 1);
}

}  // namespace credit_panels

using namespace credit_panels;

namespace {

constexpr s32 kFractionRow = 28;

// A routine that is the fraction display alone, 97 words: the frame 2, the
// display, the reloads 3 and the return 2. These estimates leave 5 of the
// range's words over, shared out in proportion: 1 with the display's
// setting test, 1 with its message alone and 3 with its message and digits.
void fraction_routine(u32 at) {
  gx::frame fr(24, 16);
  cursor c{at};
  c.run(2);
  if (!fraction_display(c, kFractionRow, 39, kEndBefore, 0xE000, {.common = 1, .alone = 1, .digits = 3})) return;
  c.run(3);
  fr.pop();
  g::ret();
}

// A credit panel screen: panel row, then the fraction display's anchor,
// alignment and attribute.
struct panel_screen {
  s32 row;
  s32 anchor;
  align a;
  u32 attr;
};

// A screen, 180 words: the frame 2, the panel's phase, the fraction
// display, the reloads 3 and the return 2. These estimates leave 27 of the
// range's words over, shared out in proportion: 1 with the frame, 2 with
// the phase's tests, 7 with its area, 2 with its line, and 3, 4 and 8 with
// the display's setting test, message alone and message with digits.
void screen_routine(u32 at, const panel_screen& s) {
  gx::frame fr(32, 24);
  cursor c{at};
  c.run(2 + 1);
  if (!panel_phase(c, s.row, false, {.tests = 2, .area = 7, .line = 2})) return;
  if (!fraction_display(c, kFractionRow, s.anchor, s.a, s.attr, {.common = 3, .alone = 4, .digits = 8})) return;
  c.run(3);
  fr.pop();
  g::ret();
}

}  // namespace

// The fraction display on row 28, ending at column 38 (two copies).
GUEST_ROUTINE(8001B4B0, 8001B630) { fraction_routine(0x8001B4B0u); }
GUEST_ROUTINE(8001B634, 8001B7B4) { fraction_routine(0x8001B634u); }

// Panel line on row 19; fraction display ending at column 38.
GUEST_ROUTINE(8001B7B8, 8001BA84) { screen_routine(0x8001B7B8u, {19, 39, kEndBefore, 0xD000}); }
GUEST_ROUTINE(8001BA88, 8001BD54) { screen_routine(0x8001BA88u, {19, 39, kEndBefore, 0xE000}); }

// Panel line on row 19; fraction display from column 1.
GUEST_ROUTINE(8001BD58, 8001C024) { screen_routine(0x8001BD58u, {19, 1, kStartAt, 0xC000}); }

// Panel line on row 21; fraction display from column 1.
GUEST_ROUTINE(8001C9A8, 8001CC74) { screen_routine(0x8001C9A8u, {21, 1, kStartAt, 0xE000}); }
