// A page of one line in the middle of the screen, left with confirm.
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

GUEST_ROUTINE(8000FD60, 8000FE30) {
  gx::frame fr(24, 16, gx::charged);
  if (!print(0x8000FD7Cu, 14, 14, 0x802C2998u, ATTR_SELECTED)) return;
  g::pc(0x8000FD84u);
  cursor_step(1);
  g::pc(0x8000FDFCu);
  if (confirmed()) {
    if (!clear_page(0x8000FE10u)) return;
    g::pc(0x8000FE18u);
    pop();
  } else {
    gx::skips(2 + 12);  // the clear's call and the POP
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
