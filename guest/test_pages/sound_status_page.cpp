// The test page of the sound CPU's status: its status line and its error
// line, each split at its first ";" onto two rows, under the status block,
// with a single line that leads back.
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

namespace {

constexpr u32 kStatusLine = 0x8009D578u;  // v0 = the status text
constexpr u32 kErrorLine = 0x8009D708u;   // v0 = the error text (same buffer)
constexpr u32 kBackLine = 0x802C2660u;

// Cuts the text at p at its first ";" (or after its end); the address of
// the second part. The split of its 11 words is an estimate: the first
// byte's test 2 (the ";" kept in a register for both texts); a pass of 6,
// the zero test 2 and the step to the next byte with its ";" test and the
// branch back 4; the zero's store and its jump 2; the cut 1.
u32 split(u32 p) {
  constexpr int kPass = 6, kZeroTest = 2, kZeroStore = 2;
  u32 c = g::rd8(p);
  g::charge(2);
  if (c == 0x3B) {
    gx::skips(kPass + kZeroStore);  // the search
  } else {
    for (;;) {
      g::charge(kZeroTest);
      if (c == 0) {
        g::wr8(p + 1, 0);
        g::charge(kZeroStore);
        gx::skips(kPass - kZeroTest);  // the step to the next byte
        gx::pass_end(false, 0, kPass);
        break;
      }
      ++p;
      c = g::rd8(p);
      gx::pass_end(c != 0x3B, kPass - kZeroTest, kPass);
      if (c == 0x3B) {
        gx::skips(kZeroStore);
        break;
      }
    }
  }
  g::wr8(p, 0);
  g::charge(1);
  return p + 1;
}

// A text from the sound interface, shown over two rows.
bool two_rows(u32 routine, u32 site, s32 col1, s32 row) {
  if (!screens::call0(routine, site)) return false;
  const u32 first = g::r(g::V0);
  const u32 second = split(first);
  g::r(g::S0, second);
  if (!print(site + 0x44, col1, row, first, ATTR_NORMAL)) return false;
  return print(site + 0x5C, 6, row + 1, g::r(g::S0), ATTR_NORMAL);
}

bool blank_rows(u32 site, s32 row) {
  return screens::call5(screens::kFillTile, site, 6, u32(row), screens::kBlankTile, 34, 2);
}

}  // namespace

// The split of the range's words between the steps is an estimate, and so
// are the call sites placed by it: the frame 3 words at the entry and 1 at
// the end, each call its argument moves and its jal pair, the two texts'
// splits, the blink 4, the confirm's test 3 and the POP 12.
GUEST_ROUTINE(8000DB28, 8000DD18) {
  gx::frame fr(32, 28);
  g::wr32(fr.sp() + 24, g::r(g::S0));
  g::charge(3);  // the frame, ra and s0 kept
  if (!screens::call0(kStatusHeader, 0x8000DB34u)) return;
  if (!print(0x8000DB4Cu, 4, 10, 0x802C2728u, ATTR_NORMAL)) return;
  if (!blank_rows(0x8000DB68u, 12)) return;
  if (!blank_rows(0x8000DB84u, 17)) return;
  if (!print(0x8000DB9Cu, 6, 12, 0x802C2764u, ATTR_NORMAL)) return;
  if (!two_rows(kStatusLine, 0x8000DBA4u, 13, 12)) return;
  if (!print(0x8000DC18u, 6, 17, 0x802C276Cu, ATTR_NORMAL)) return;
  if (!two_rows(kErrorLine, 0x8000DC20u, 14, 17)) return;
  if (!print(0x8000DCA4u, 6, 22, kBackLine, blink_attr())) return;
  if (!footer(0x8000DCC4u)) return;
  if (confirmed()) {
    if (!clear_page(0x8000DCD8u)) return;
    pop();
  } else {
    gx::skips(2 + 12);  // the clear's call and the pop
  }
  g::r(g::S0, g::rd32(fr.sp() + 24));
  g::charge(1);
  fr.pop();
  g::ret();
}
