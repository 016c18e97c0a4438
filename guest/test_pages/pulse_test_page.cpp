// The output pulse test page: each new press of switch bit 0x0100 requests
// one pulse of the sound CPU's output bit 0x8000; two blinking instruction
// lines under the status block, left with the confirm switch.
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

// The split between the steps is an estimate: both blinking lines' prints
// take their attribute chosen in a3 (three moves each), the pulse's argument
// sits in its call's delay slot; the call sites are placed by the steps'
// words.
GUEST_ROUTINE(8000DF34, 8000E024) {
  gx::frame fr(24, 16, gx::charged);
  if (!screens::call0(kStatusHeader, 0x8000DF3Cu)) return;
  if (!print(0x8000DF54u, 6, 10, 0x802C26FCu, ATTR_NORMAL)) return;
  g::charge(4);
  const u32 attr = (g::rd16(kIdle) & 2) == 0 ? ATTR_SELECTED : ATTR_NORMAL;
  if (!gx::call_args(screens::kPrint, 0x8000DF78u, 3, 8, 15, 0x8011AAC8u, attr)) return;
  g::charge(3);
  if (g::rd16(kSwitchNew) & 0x0100) {
    if (!gx::call1_in_slot(controls::kPulseStep, 0x8000DF8Cu, 1)) return;
  } else {
    gx::skips(2);  // the pulse's call
  }
  if (!footer(0x8000DFACu)) return;
  const u32 back_attr = blink_attr();
  if (!gx::call_args(screens::kPrint, 0x8000DFD0u, 3, 6, 22, 0x802C2660u, back_attr)) return;
  if (confirmed()) {
    if (!clear_page(0x8000DFE4u)) return;
    pop();
  } else {
    gx::skips(2 + 12);  // the clear's call and the POP
  }
  fr.pop();
  g::ret();
}
