// The credit panel screen of the upper text layer: the blinking digit panel
// line on row 3 and, on a freshly cleared row 27, the fraction display
// centred on column 20, every tile in the current text attribute.
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

GUEST_ROUTINE(8001C028, 8001C34C) {
  constexpr s32 kRow = 3, kMessageRow = 27;
  gx::frame fr(32, 24);
  g::pc(0x8001C030u);
  g::charge(3);
  if (g::rd32(kStepCounter) & 0x20u) {
    if (!blank_panel_area(0x8001C048u, kRow, 0, true)) return;
  } else {
    g::pc(0x8001C118u);
    g::charge(6);
    if (g::rd32(kCreditAdded) != 0 || g::rds16(kPause) != 0) {
      if (!blank_panel_area(0x8001C048u, kRow, 0, true)) return;
    }
    g::pc(0x8001C138u);
    g::charge(3);
    if (!call5(kDigitLine, 0x8001C14Cu, 20, u32(kRow), g::rd32(kCredits), g::rd32(kStartPrice), 1)) return;
  }
  // The message row is cleared in both phases, then the fraction display.
  g::pc(0x8001C154u);
  g::charge(2);
  if (!blank_run(0x8001C15Cu, 9, 22, kMessageRow, g::rd32(kTextAttr))) return;
  g::pc(0x8001C180u);
  const u32 attr = g::rd32(kTextAttr);
  g::charge(2);
  if (!fraction_display(0x8001C188u, kMessageRow, 20, kCentred, attr)) return;
  g::pc(0x8001C330u);
  g::charge(3);
  fr.pop();
  g::ret();
}
