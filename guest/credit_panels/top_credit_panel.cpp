// The credit panel screen of the upper text layer: the blinking digit panel
// line on row 3 and, on a freshly cleared row 27, the fraction display
// centred on column 20, every tile in the current text attribute.
#include "guest/credit_panels/credit_panels.h"

using namespace credit_panels;

GUEST_ROUTINE(8001C028, 8001C34C) {
  constexpr s32 kRow = 3, kMessageRow = 27;
  // 202 words: the frame 2, the panel's phase, the message row 15 (its
  // set-up 2, the attribute's read 2, the run), the attribute's read 2, the
  // fraction display, the reloads 3 and the return 2. These estimates leave
  // 26 of the range's words over, shared out in proportion: 1 with the
  // frame, 2 with the phase's tests, 7 with its area, 1 with its line, 2
  // with the message row's set-up, and 2, 4 and 7 with the display's
  // setting test, message alone and message with digits.
  gx::frame fr(32, 24);
  cursor c{0x8001C028u};
  c.run(2 + 1);
  if (!panel_phase(c, kRow, true, {.tests = 2, .area = 7, .line = 1})) return;
  // The message row is cleared in both phases, then the fraction display.
  c.run(2 + 2);  // the row's set-up
  const u32 blank_attr = g::rd32(kTextAttr);
  c.run(2);  // the attribute's read
  if (!blank_run(c, 9, 22, kMessageRow, blank_attr)) return;
  const u32 attr = g::rd32(kTextAttr);
  c.run(2);  // the attribute's read
  if (!fraction_display(c, kMessageRow, 20, kCentred, attr, {.common = 2, .alone = 4, .digits = 7})) return;
  c.run(3);
  fr.pop();
  g::ret();
}
