// The credit panel screen of the upper text layer: the blinking digit panel
// line on row 3 and, on a freshly cleared row 27, the fraction display
// centred on column 20, every tile in the current text attribute.
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

GUEST_ROUTINE(8001C028, 8001C34C) {
  constexpr s32 kRow = 3, kMessageRow = 27;
  // The frame 2, the panel's phase, the message row 15 (its set-up 2, the
  // attribute's read 2, the run), the attribute's read 2, the fraction
  // display, the reloads 3 and the return 2; the split is an estimate, the
  // 26 words it leaves over charged with the frame.
  gx::frame fr(32, 24);
  g::charge(2 + 26);
  if (!panel_phase(0x8001C028u, kRow, true)) return;
  // The message row is cleared in both phases, then the fraction display.
  g::pc(0x8001C154u);
  g::charge(2 + 2);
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
