// Credit panel screens: the blinking digit panel line centred on column 20
// over the fraction display on row 28, and the two routines that draw that
// fraction display alone. The game runs them through routine pointers of its
// data.
#include "guest/credit_panels/credit_panels.h"

namespace credit_panels {

bool blank_panel_area(u32 at, s32 r, u32 attr, bool attr_word) {
  struct run {
    s32 first, count, row;
  };
  const run runs[3] = {{15, 10, r - 1}, {3, 34, r}, {3, 34, r + 1}};
  for (int i = 0; i < 3; ++i) {
    const u32 step = at + 0x40u * u32(i);
    g::pc(step);
    if (attr_word) {
      attr = g::rd32(kTextAttr);
      g::charge(2);
    }
    g::charge(2);
    if (!blank_run(step + 8, runs[i].first, runs[i].count, runs[i].row, attr)) return false;
  }
  return true;
}

}  // namespace credit_panels

using namespace credit_panels;

namespace {

constexpr s32 kFractionRow = 28;

// A credit panel screen: panel row, then the fraction display's anchor,
// alignment and attribute.
struct panel_screen {
  s32 row;
  s32 anchor;
  align a;
  u32 attr;
};

// A routine that is the fraction display alone: the frame 2, the display,
// the reloads 3 and the return 2; the split is an estimate, the 5 words it
// leaves over charged with the frame.
void fraction_routine(u32 at) {
  gx::frame fr(24, 16);
  g::charge(2 + 5);
  if (!fraction_display(at + 8, kFractionRow, 39, kEndBefore, 0xE000)) return;
  g::pc(at + 0x168);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

namespace credit_panels {

bool panel_phase(u32 at, s32 row, bool attr_word) {
  g::pc(at + 8);
  g::charge(3);
  const bool blink = (g::rd32(kStepCounter) & 0x20u) != 0;
  bool blank = blink;
  if (blink) {
    gx::skips(3 + 3);  // the coin's and the pause's tests
  } else {
    g::pc(at + 0xF0);
    g::charge(3);
    blank = g::rd32(kCreditAdded) != 0;
    if (blank) {
      gx::skips(3);  // the pause's test
    } else {
      g::charge(3);
      blank = g::rds16(kPause) != 0;
    }
  }
  if (blank) {
    if (!blank_panel_area(at + 0x20, row, 0, attr_word)) return false;
  } else {
    gx::skips(panel_area_words(attr_word));  // the blanked area
  }
  g::charge(3);
  if (blink) {
    gx::skips(kDigitLineCall);  // the digit panel line
    return true;
  }
  g::pc(at + 0x110);
  g::charge(3);
  return call5(kDigitLine, at + 0x124, u32(kLineAnchor), u32(row), g::rd32(kCredits), g::rd32(kStartPrice), 1);
}

}  // namespace credit_panels

namespace {

// A screen: the frame 2, the panel's phase, the fraction display, the
// reloads 3 and the return 2; the split is an estimate, the 27 words it
// leaves over charged with the frame.
void screen_routine(u32 at, const panel_screen& s) {
  gx::frame fr(32, 24);
  g::charge(2 + 27);
  if (!panel_phase(at, s.row, false)) return;
  if (!fraction_display(at + 0x130, kFractionRow, s.anchor, s.a, s.attr)) return;
  g::pc(at + 0x2B8);
  g::charge(3);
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
