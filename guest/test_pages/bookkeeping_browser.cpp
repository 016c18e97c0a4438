// The bookkeeping browser: the current bookkeeping page with a small menu
// under it (leave, next page and, on the first page only, clear), which
// opens the clear page over it.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

constexpr u32 kBookkeepingPage = 0x80012364u;  // a0 = bookkeeping page
using prog::kBookkeepingSubpage;
constexpr s32 kSubpages = 6;
constexpr u32 kClearPage = 29;  // the clear-bookkeeping question
constexpr u32 kLeaveText = 0x802C2660u, kNextText = 0x802C293Cu, kClearText = 0x802C2948u;
constexpr s32 kItemColumn = 10;

}  // namespace

GUEST_ROUTINE(8000F124, 8000F36C) {
  gx::frame fr(32, 24);
  g::charge(2);
  if (!screens::call1(kBookkeepingPage, 0x8000F130u, u32(s32(g::rds16(kBookkeepingSubpage))))) return;
  const u32 hi = blink_attr();
  const bool first = g::rds16(kBookkeepingSubpage) == 0;
  const s32 cursor = g::rds16(kCursor);
  // The split between the steps is an estimate, and so are the call sites
  // placed by it: the 35 words of the range that the other steps leave are
  // charged with the items' rows and attributes.
  g::charge(4 + 35);
  if (!print(0x8000F1F4u, kItemColumn, 25, kLeaveText, cursor == 0 ? hi : ATTR_NORMAL)) return;
  if (!print(0x8000F20Cu, kItemColumn, first ? 21 : 23, kNextText, cursor == 1 ? hi : ATTR_NORMAL)) return;
  if (first) {
    if (!print(0x8000F224u, kItemColumn, 23, kClearText, cursor == 2 ? hi : ATTR_NORMAL)) return;
  } else {
    gx::skips(6);  // the clear item's line
  }
  if (!footer(0x8000F244u)) return;
  g::charge(3);
  cursor_step(g::rds16(kBookkeepingSubpage) == 0 ? 3 : 2);
  if (confirmed()) {
    const s32 k = g::rds16(kCursor);
    g::charge(3);
    if (k == 2) {
      push(kClearPage);
      gx::skips(2 + 13 + 6);  // the clear, the leave and the step
    } else {
      if (!clear_page(0x8000F308u)) return;
      if (k == 0) {
        pop();
        g::wr16(kBookkeepingSubpage, 0);
        g::charge(1);
        gx::skips(14 + 6);  // the push and the step
      } else if (k == 1) {
        const s16 next = s16(g::rd16(kBookkeepingSubpage) + 1u);
        g::wr16(kBookkeepingSubpage, u16(next == kSubpages ? 0 : next));
        g::charge(6);
        gx::skips(14 + 13);  // the push and the leave
      } else {
        gx::skips(14 + 13 + 6);  // the push, the leave and the step
      }
    }
  } else {
    gx::skips(3 + 14 + 2 + 13 + 6);  // the choice by the cursor and its three actions
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
