// The test menu's page dispatcher: runs the current page's handler from the
// page table once a pass, then steps the idle counter behind the blinking
// (cleared by any step or confirm switch, counted up otherwise).
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

GUEST_ROUTINE(8000FE58, 8000FEB0) {
  // The split between the steps is an estimate: the counter's test 5 words
  // with its delay slot, the clear 2 with its jump over the count, the count 4.
  gx::frame fr(24, 16, gx::charged);
  g::pc(0x8000FE60u);
  const u32 handler = g::rd32(kPageTable + 4u * u32(s32(g::rds16(kTestPage))));
  g::charge(5);
  g::pc(0x8000FE74u);
  if (!g::call_ptr(handler)) return;
  g::pc(0x8000FE7Cu);
  const u32 repeat = g::rd16(kSwitchRepeat);
  g::charge(5);
  if (repeat & (SW_NEXT | SW_PREVIOUS | SW_CONFIRM)) {
    g::wr16(kIdle, 0);
    g::charge(2);
    gx::skips(4);  // the count
  } else {
    g::wr16(kIdle, u16(g::rd16(kIdle) + 1u));
    g::charge(4);
    gx::skips(2);  // the clear and its jump
  }
  fr.pop();
  g::ret();
}
