// The display pattern pages of the test menu: a menu of ten full-screen test
// patterns, and the page that keeps the chosen pattern on the screen, steps
// to the next or previous one on each press and hands back to the menu.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

constexpr u32 kLines = 0x8022A58Cu;
constexpr s32 kLineCount = 11;
using prog::kPatternDisplayPrep;
using prog::kPageSwitch;
constexpr u32 kMenuPage = 17, kPatternPage = 18;

}  // namespace

// The pattern menu: line 0 goes back, line k shows pattern k - 1.
GUEST_ROUTINE(8000E028, 8000E1B8) {
  // The split between the steps is an estimate, and so are the call sites
  // placed by it: the back line's arm 16 words with its jump over the
  // pattern's arm, the pattern's arm 9 (the pattern number's two moves, the
  // page number's two words).
  gx::frame fr(32, 24, gx::charged);
  g::charge(2);  // the saves of s1 and s0
  if (!print(0x8000E048u, 14, 2, 0x802C25BCu, ATTR_NORMAL)) return;
  if (!draw_lines(0x8000E090u, kLines, kLineCount, g::rds16(kCursor))) return;
  if (!footer(0x8000E0C0u)) return;
  cursor_step(kLineCount);
  if (confirmed()) {
    const s32 k = g::rds16(kCursor);
    g::charge(2);
    if (k == 0) {
      if (!clear_page(0x8000E13Cu)) return;
      pop();
      g::charge(2);  // the jump over the pattern's arm
      gx::skips(9);  // the pattern's arm
    } else {
      gx::skips(16);  // the back line's arm
      if (!screens::call0(kPatternDisplayPrep, 0x8000E17Cu)) return;
      if (!screens::call1(kPageSwitch, 0x8000E188u, u32(s32(g::rds16(kCursor)) - 1))) return;
      g::wr16(kTestPage, kPatternPage);
      g::charge(4);
    }
  } else {
    gx::skips(2 + 16 + 9);  // the confirm's steps
  }
  g::charge(4);  // the reloads of s1 and s0 and the join of the arms
  fr.pop();
  g::ret();
}

// The pattern page: pattern cursor - 1 kept on screen; new presses step
// within 1-10; confirm restores text mode 1 and the menu.
GUEST_ROUTINE(8000E1BC, 8000E270) {
  // The split between the steps is an estimate, and so are the call sites
  // placed by it: the confirm's arm 7 words, the new-press read with the next
  // switch's test 3, each step 10, the previous switch's test 3.
  gx::frame fr(24, 16, gx::charged);
  if (!screens::call1(kPageSwitch, 0x8000E1C8u, u32(s32(g::rds16(kCursor)) - 1))) return;
  if (confirmed()) {
    if (!clear_page(0x8000E1DCu)) return;
    if (!screens::call1(screens::kSetTextMode, 0x8000E1E8u, 1)) return;
    g::wr16(kTestPage, kMenuPage);
    g::charge(2);
    gx::skips(3 + 10 + 3 + 10);  // the steps
  } else {
    gx::skips(7);  // the confirm's arm
    const u32 fresh = g::rd16(kSwitchNew);
    g::charge(3);
    if (fresh & SW_NEXT) {
      const s32 c = g::rds16(kCursor) + 1;
      g::wr16(kCursor, u16(c >= 11 ? 1 : c));
      g::charge(10);
      gx::skips(3 + 10);  // the previous switch's test and step
    } else {
      g::charge(3);
      if (fresh & SW_PREVIOUS) {
        const s32 c = g::rds16(kCursor) - 1;
        g::wr16(kCursor, u16(c <= 0 ? 10 : c));
        g::charge(10);
      } else {
        gx::skips(10);  // the previous step
      }
      gx::skips(10);  // the next step
    }
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
