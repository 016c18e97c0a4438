// The credit panel screen of the upper text layer: the blinking digit panel
// line on row 3 and, on a freshly cleared row 27, the fraction display
// centred on column 20, every tile in the current text attribute.
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

namespace {

// The frame 2, the panel's phase (its area blanked in the text attribute
// word), the message row 15 (its set-up 2, the attribute's read 2, the
// run), the attribute's read 2, the fraction display, the reloads 3 and the
// return pair.
constexpr gx::step kTopSteps[] = {{.name = "frame", .fixed = 2},
                                  {.part = kPhaseAttrSteps},
                                  {.name = "message row", .words = 2 + 2 + kBlankRunWords},
                                  {.name = "attribute read", .words = 2},
                                  {.part = kFractionSteps},
                                  {.name = "reloads", .fixed = 3},
                                  {.name = "return pair", .fixed = 2}};
constexpr gx::layout kTop = gx::lay_out({.first = 0x8001C028u, .last = 0x8001C34Cu}, kTopSteps);
constexpr gx::laid<kTop> lay;

}  // namespace

GUEST_ROUTINE(8001C028, 8001C34C) {
  constexpr s32 kRow = 3, kMessageRow = 27;
  gx::frame fr(32, 24);
  lay.run("frame");
  if (!panel_phase(lay, kRow, true)) return;
  // The message row is cleared in both phases, then the fraction display.
  const u32 blank_attr = g::rd32(kTextAttr);
  if (!blank_run(lay, "message row", 2 + 2, 9, 22, kMessageRow, blank_attr)) return;
  const u32 attr = g::rd32(kTextAttr);
  lay.run("attribute read");
  if (!fraction_display(lay, kMessageRow, 20, kCentred, attr)) return;
  lay.run("reloads");
  fr.pop();
  g::ret();
}
