// The status block of the test pages (the eight DIP switches and the state
// of the cabinet link) and the two plain menu pages: the status menu under
// that block, whose third line first spends every unspent coin, and a
// three-line menu with a title.
#include "guest/cabinet_link/cabinet_link.h"
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

// The status block: DIP switch digits 1-8 (0xF000 for a set switch, 0xD000
// for a clear one) and the link state's text.
GUEST_ROUTINE(8000D630, 8000D77C) {
  // The split between the steps is an estimate, and so are the call sites
  // placed by it: each call its argument moves and its jal pair, the link
  // test 3 words, the arm of state 0 6, the other arm 9 with its second read.
  gx::frame fr(48, 40, gx::charged);
  const u32 sp = fr.sp();
  for (u32 i = 0; i < 4; ++i) g::wr32(sp + 24 + 4 * i, g::r(g::S0 + int(i)));
  g::charge(4);  // the four saves
  if (!print(0x8000D658u, 16, 2, 0x802C25CCu, ATTR_NORMAL)) return;
  if (!print(0x8000D670u, 10, 5, 0x802C26CCu, ATTR_NORMAL)) return;
  u32 dip = gx::io_rd16(controls::kDipSwitches);
  g::charge(2);  // lui and lhu: the halfword comes in zero-extended
  for (s32 n = 0; n < 8; ++n) {
    const u32 attr = (dip & 1) ? ATTR_DEFAULT : ATTR_SELECTED;
    g::charge(4);
    if (!screens::print_dec(0x8000D6A4u, 16 + n, 5, n + 1, 1, attr)) return;
    dip = u32(s32(dip) >> 1);
    gx::pass_end(n + 1 < 8, 4, 15);  // the shift, the count and the exit test
  }
  if (!print(0x8000D6CCu, 25, 5, 0x802C26D4u, ATTR_NORMAL)) return;
  if (!print(0x8000D6E4u, 26, 5, 0x802C26E0u, ATTR_SELECTED)) return;
  if (!print(0x8000D6FCu, 29, 5, 0x802C2578u, ATTR_DEFAULT)) return;
  if (!print(0x8000D714u, 10, 7, 0x802C26E4u, ATTR_NORMAL)) return;
  g::charge(3);
  if (g::rd16(prog::kLinkState) == 0) {
    if (!print(0x8000D738u, 16, 7, 0x802C26ECu, ATTR_NORMAL)) return;
    gx::skips(9);  // the other arm
  } else {
    gx::skips(6);  // the arm of state 0
    // Read again: 1 is a checksum failure, anything else a lost link.
    g::charge(3);
    const u32 text = g::rd16(prog::kLinkState) == 1 ? 0x802C26F4u : 0x802C258Cu;
    if (!print(0x8000D75Cu, 16, 7, text, ATTR_SELECTED)) return;
  }
  for (u32 i = 0; i < 4; ++i) g::r(g::S0 + int(i), g::rd32(sp + 24 + 4 * i));
  g::charge(4);  // the four reloads
  fr.pop();
  g::ret();
}

namespace {

// A plain menu page: heading, lines, footer, cursor, and on confirm either
// back (line 0) or, after a clear page, to the line's page.
struct plain_menu {
  u32 lines;
  s32 count;
  bool spends_on_line_2;
  u32 site;  // the pass's first word: its call sites are placed from it by its words
};

// The split between the steps is an estimate: the lines' set-up 3 words
// (s0 the table, s1 the count), the back arm 14 with its jump to the exit,
// the open arm 22 (its page number's load 6, PUSH 14) and, on the status
// menu, the line-2 test 3 and the coins' two calls 5.
int open_arm(const plain_menu& m) { return 2 + 6 + 14 + (m.spends_on_line_2 ? 3 + 5 : 0); }

bool plain_menu_pass(const plain_menu& m) {
  g::charge(3);
  if (!draw_lines(m.site + 4 * 19, m.lines, m.count, g::rds16(kCursor))) return false;
  if (!footer(m.site + 4 * 31)) return false;
  cursor_step(m.count);
  if (!confirmed()) {
    gx::skips(4 + 14 + open_arm(m));  // the confirm's steps
    return true;
  }
  const s32 k = g::rds16(kCursor);
  g::charge(2);
  if (!clear_page(m.site + 4 * 62)) return false;
  if (k == 0) {
    pop();
    g::charge(2);
    gx::skips(open_arm(m));  // the open arm
    return true;
  }
  gx::skips(14);  // the back arm
  g::charge(2);
  if (m.spends_on_line_2) {
    g::charge(3);
    if (k == 2) {
      if (!screens::call0(controls::kCoins, m.site + 4 * 83)) return false;
      if (!screens::call1(controls::kSpendCoins, m.site + 4 * 86, g::r(g::V0))) return false;
    } else {
      gx::skips(5);  // the coins' calls
    }
  }
  g::charge(6);
  push(u32(s32(g::rds16(line(m.lines, u32(s32(g::rds16(kCursor)))) + LINE_PAGE))));
  return true;
}

}  // namespace

// The status menu: five lines under the status block.
GUEST_ROUTINE(8000D780, 8000D958) {
  gx::frame fr(48, 40, gx::charged);
  g::charge(2);  // the saves of s1 and s0
  if (!screens::call0(kStatusHeader, 0x8000D790u)) return;
  if (!plain_menu_pass({0x8022A52Cu, 5, true, 0x8000D798u})) return;
  g::charge(2);  // their reloads
  fr.pop();
  g::ret();
}

// The three-line menu with its title.
GUEST_ROUTINE(8000D95C, 8000DB24) {
  gx::frame fr(48, 40, gx::charged);
  g::charge(2);  // the saves of s1 and s0
  if (!print(0x8000D97Cu, 10, 2, 0x802C2750u, ATTR_NORMAL)) return;
  if (!plain_menu_pass({0x8022A568u, 3, false, 0x8000D984u})) return;
  g::charge(2);  // their reloads
  fr.pop();
  g::ret();
}
