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
  // The split between the steps is an estimate, and so are the call sites
  // placed by it, each after the words of the steps before it. The steps
  // hold the 35 words of the range that their estimates leave, in
  // proportion to their words (a helper's share charged beside its call):
  // the frame 2 + 1, the page's call's move 1 + 1, the blink 4 + 1, the
  // items' set-up 4 + 1, each item's line 6 + 2, the footer 8 + 2, the
  // cursor step's lead 3 + 1 and the step 24 + 8, the confirm 3 + 1, the
  // choice by the cursor 3 + 1, the push 14 + 4, the clear 2 + 1, the leave
  // 13 + 4, the subpage's step 6 + 2, the end 3 + 1.
  constexpr int kLine = 6 + 2, kChoice = 3 + 1, kPush = 14 + 4, kClear = 2 + 1, kLeave = 13 + 4, kStep = 6 + 2;
  constexpr u32 kPageSite = 0x8000F124u + 4 * (3 + 2), kFirstLine = kPageSite + 4 * (2 + 5 + 5 + 6);
  constexpr u32 kFooterSite = kFirstLine + 4 * (2 * kLine + 2 + 8);
  constexpr u32 kClearSite = kFooterSite + 4 * (2 + 4 + 32 + 4 + kChoice + kPush + 1);
  static_assert(kClearSite + 4 * (2 + kLeave + kStep + 4 + 2) == 0x8000F36Cu + 4);  // the range's end
  gx::frame fr(32, 24);
  g::charge(2 + 1 + 1);  // the frame and its share, the page call's share
  if (!screens::call1(kBookkeepingPage, kPageSite, u32(s32(g::rds16(kBookkeepingSubpage))))) return;
  const u32 hi = blink_attr();
  const bool first = g::rds16(kBookkeepingSubpage) == 0;
  const s32 cursor = g::rds16(kCursor);
  g::charge(1 + 4 + 1);  // the blink's share, the items' set-up
  g::charge(2);          // the line's share
  if (!print(kFirstLine, kItemColumn, 25, kLeaveText, cursor == 0 ? hi : ATTR_NORMAL)) return;
  g::charge(2);
  if (!print(kFirstLine + 4 * kLine, kItemColumn, first ? 21 : 23, kNextText, cursor == 1 ? hi : ATTR_NORMAL)) return;
  if (first) {
    g::charge(2);
    if (!print(kFirstLine + 4 * 2 * kLine, kItemColumn, 23, kClearText, cursor == 2 ? hi : ATTR_NORMAL)) return;
  } else {
    gx::skips(kLine);  // the clear item's line
  }
  g::charge(2);  // the footer's share
  if (!footer(kFooterSite)) return;
  g::charge(3 + 1 + 8);  // the cursor step's lead, its share and the step's
  cursor_step(g::rds16(kBookkeepingSubpage) == 0 ? 3 : 2);
  const bool confirm = confirmed();
  g::charge(1);  // the confirm's share
  if (confirm) {
    const s32 k = g::rds16(kCursor);
    g::charge(kChoice);
    if (k == 2) {
      push(kClearPage);
      g::charge(kPush - 14);               // the push's share
      gx::skips(kClear + kLeave + kStep);  // the clear, the leave and the step
    } else {
      g::charge(kClear - 2);  // the clear's share
      if (!clear_page(kClearSite)) return;
      if (k == 0) {
        pop();
        g::wr16(kBookkeepingSubpage, 0);
        g::charge(1 + (kLeave - 13));
        gx::skips(kPush + kStep);  // the push and the step
      } else if (k == 1) {
        const s16 next = s16(g::rd16(kBookkeepingSubpage) + 1u);
        g::wr16(kBookkeepingSubpage, u16(next == kSubpages ? 0 : next));
        g::charge(kStep);
        gx::skips(kPush + kLeave);  // the push and the leave
      } else {
        gx::skips(kPush + kLeave + kStep);  // the push, the leave and the step
      }
    }
  } else {
    gx::skips(kChoice + kPush + kClear + kLeave + kStep);  // the choice by the cursor and its three actions
  }
  g::charge(3 + 1);
  fr.pop();
  g::ret();
}
