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
    if (attr_word) attr = g::rd32(kTextAttr);
    g::charge(2);
    if (!blank_run(step + 8, runs[i].first, runs[i].count, runs[i].row, attr)) return false;
  }
  return true;
}

}  // namespace credit_panels

using namespace credit_panels;

namespace {

constexpr s32 kFractionRow = 28;
constexpr s32 kLineAnchor = 20;

// A credit panel screen: panel row, then the fraction display's anchor,
// alignment and attribute.
struct panel_screen {
  s32 row;
  s32 anchor;
  align a;
  u32 attr;
};

// A routine that is the fraction display alone.
void fraction_routine(u32 at) {
  gx::frame fr(24, 16);
  if (!fraction_display(at + 8, kFractionRow, 39, kEndBefore, 0xE000)) return;
  g::pc(at + 0x168);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The panel line blinks with bit 0x20 of the step counter; in its shown
// phase it is drawn on a blanked area when a coin has just come in or the
// game is paused, else over what the area holds.
void screen_routine(u32 at, const panel_screen& s) {
  gx::frame fr(32, 24);
  g::pc(at + 8);
  g::charge(3);
  if (g::rd32(kStepCounter) & 0x20u) {
    if (!blank_panel_area(at + 0x20, s.row, 0, false)) return;
  } else {
    g::pc(at + 0xF0);
    g::charge(6);
    if (g::rd32(kCreditAdded) != 0 || g::rds16(kPause) != 0) {
      if (!blank_panel_area(at + 0x20, s.row, 0, false)) return;
    }
    g::pc(at + 0x110);
    g::charge(3);
    if (!call5(kDigitLine, at + 0x124, u32(kLineAnchor), u32(s.row), g::rd32(kCredits), g::rd32(kStartPrice), 1))
      return;
  }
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
