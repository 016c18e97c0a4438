// A page of one line in the middle of the screen, left with confirm. Only the
// range is given: the calls' sites are placed by the steps' words.
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

GUEST_ROUTINE(8000FD60, 8000FE30) {
  gx::frame fr(24, 16, gx::charged);
  if (!print(0x8000FD78u, 14, 14, 0x802C2998u, ATTR_SELECTED)) return;
  cursor_step(1);
  if (confirmed()) {
    if (!clear_page(0x8000FDE8u)) return;
    pop();
  } else {
    gx::skips(2 + 12);  // the clear's call and the POP
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
