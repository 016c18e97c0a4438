// Credit panel screens: the blinking digit panel line centred on column 20
// over the fraction display on row 28, and the two routines that draw that
// fraction display alone. The game runs them through routine pointers of its
// data.
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

namespace {

constexpr s32 kFractionRow = 28;

// A routine that is the fraction display alone: the frame 2, the display,
// the reloads 3 and the return pair.
constexpr gx::step kFractionRoutineSteps[] = {{.name = "frame", .fixed = 2},
                                              {.part = kFractionSteps},
                                              {.name = "reloads", .fixed = 3},
                                              {.name = "return pair", .fixed = 2}};
constexpr gx::layout kFractionB4B0 = gx::lay_out({.first = 0x8001B4B0u, .last = 0x8001B630u}, kFractionRoutineSteps);
constexpr gx::layout kFractionB634 = gx::lay_out({.first = 0x8001B634u, .last = 0x8001B7B4u}, kFractionRoutineSteps);

template <const gx::layout& L>
void fraction_routine() {
  constexpr gx::laid<L> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  if (!fraction_display(lay, kFractionRow, 39, kEndBefore, 0xE000)) return;
  lay.run("reloads");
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

// A screen: the frame 2, the panel's phase, the fraction display, the
// reloads 3 and the return pair.
constexpr gx::step kScreenSteps[] = {{.name = "frame", .fixed = 2},
                                     {.part = kPhaseSteps},
                                     {.part = kFractionSteps},
                                     {.name = "reloads", .fixed = 3},
                                     {.name = "return pair", .fixed = 2}};
constexpr gx::layout kScreenB7B8 = gx::lay_out({.first = 0x8001B7B8u, .last = 0x8001BA84u}, kScreenSteps);
constexpr gx::layout kScreenBA88 = gx::lay_out({.first = 0x8001BA88u, .last = 0x8001BD54u}, kScreenSteps);
constexpr gx::layout kScreenBD58 = gx::lay_out({.first = 0x8001BD58u, .last = 0x8001C024u}, kScreenSteps);
constexpr gx::layout kScreenC9A8 = gx::lay_out({.first = 0x8001C9A8u, .last = 0x8001CC74u}, kScreenSteps);

template <const gx::layout& L>
void screen_routine(const panel_screen& s) {
  constexpr gx::laid<L> lay;
  gx::frame fr(32, 24);
  lay.run("frame");
  if (!panel_phase(lay, s.row, false)) return;
  if (!fraction_display(lay, kFractionRow, s.anchor, s.a, s.attr)) return;
  lay.run("reloads");
  fr.pop();
  g::ret();
}

}  // namespace

// The fraction display on row 28, ending at column 38 (two copies).
GUEST_ROUTINE(8001B4B0, 8001B630) { fraction_routine<kFractionB4B0>(); }
GUEST_ROUTINE(8001B634, 8001B7B4) { fraction_routine<kFractionB634>(); }

// Panel line on row 19; fraction display ending at column 38.
GUEST_ROUTINE(8001B7B8, 8001BA84) { screen_routine<kScreenB7B8>({19, 39, kEndBefore, 0xD000}); }
GUEST_ROUTINE(8001BA88, 8001BD54) { screen_routine<kScreenBA88>({19, 39, kEndBefore, 0xE000}); }

// Panel line on row 19; fraction display from column 1.
GUEST_ROUTINE(8001BD58, 8001C024) { screen_routine<kScreenBD58>({19, 1, kStartAt, 0xC000}); }

// Panel line on row 21; fraction display from column 1.
GUEST_ROUTINE(8001C9A8, 8001CC74) { screen_routine<kScreenC9A8>({21, 1, kStartAt, 0xE000}); }
