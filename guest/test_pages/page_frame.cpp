// What the test-menu pages share: the page stack (PUSH and POP), the cursor
// and settings-byte steps with their wrap, the blinking of the selected
// line, the menu lines and the footer, and the save of the settings block;
// the steps also as routines of their own.
#include "guest/test_pages/test_pages.h"

namespace test_pages {

namespace {
// PUSH's moves, charged by the caller.
void push_entry(u32 page) {
  const s32 depth = g::rds16(kPageDepth);
  const u32 e = kPageStack + 4u * u32(depth);
  g::wr16(e, g::rd16(kTestPage));
  g::wr16(e + 2, g::rd16(kCursor));
  g::wr16(kPageDepth, u16(depth + 1));
  g::wr16(kTestPage, u16(page));
  g::wr16(kCursor, 0);
}
// POP's moves, charged by the caller.
void pop_entry() {
  const s32 depth = s16(g::rd16(kPageDepth) - 1u);
  g::wr16(kPageDepth, u16(depth));
  const u32 e = kPageStack + 4u * u32(s32(g::rds16(kPageDepth)));
  g::wr16(kTestPage, g::rd16(e));
  g::wr16(kCursor, g::rd16(e + 2));
}
}  // namespace

void push(u32 page) {
  push_entry(page);
  g::charge(14);
}

void pop() {
  pop_entry();
  g::charge(12);
}

// The split between the steps of both is an estimate. The cursor step: the
// next switch's test 4 words, its step 9 (the wrap's store 1, the jump over
// the other step 2), the previous switch's test 3, its step 6 and the wrap's
// store of lines - 1 (2 words, 1 where that is a constant 0).
void cursor_step(s32 lines, bool in_register) {
  const int wrap = in_register || lines != 1 ? 2 : 1;
  const u32 repeat = g::rd16(kSwitchRepeat);
  g::charge(4);
  if (repeat & SW_NEXT) {
    g::wr16(kCursor, u16(g::rd16(kCursor) + 1u));
    if (g::rds16(kCursor) >= lines) {
      g::wr16(kCursor, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap's store
    }
    g::charge(8);
    gx::skips(3 + 6 + wrap);  // the previous switch's test and step
    return;
  }
  g::charge(3);
  if (repeat & SW_PREVIOUS) {
    g::wr16(kCursor, u16(g::rd16(kCursor) - 1u));
    if (g::rds16(kCursor) < 0) {
      g::wr16(kCursor, u16(lines - 1));
      g::charge(wrap);
    } else {
      gx::skips(wrap);  // the wrap's store
    }
    g::charge(6);
  } else {
    gx::skips(6 + wrap);  // the previous step
  }
  gx::skips(9);  // the next step
}

// The byte step: the masks and the next switch's test 7 words, its step 8
// (the decrement 1, the jump to the end 2), the previous switch's test 3,
// its step 6 (the increment 1).
void byte_step(u32 addr, u32 low, u32 high) {
  const u32 repeat = g::rd16(kSwitchRepeat);
  low &= 0xFFu;
  high &= 0xFFu;
  g::charge(7);
  if (repeat & SW_NEXT) {
    const u32 v = g::rd8(addr);
    g::wr8(addr, u8(v > low ? v - 1 : high));
    if (v > low)
      g::charge(8);
    else {
      g::charge(7);
      gx::skips(1);  // the decrement
    }
    gx::skips(3 + 6);  // the previous switch's test and step
    return;
  }
  g::charge(3);
  if (repeat & SW_PREVIOUS) {
    const u32 v = g::rd8(addr);
    g::wr8(addr, u8(v < high ? v + 1 : low));
    if (v < high)
      g::charge(6);
    else {
      g::charge(5);
      gx::skips(1);  // the increment
    }
  } else {
    gx::skips(6);  // the previous step
  }
  gx::skips(8);  // the next step
}

bool confirmed() {
  g::charge(3);
  return (g::rd16(kSwitchNew) & SW_CONFIRM) != 0;
}

u32 blink_attr() {
  g::charge(4);
  return (g::rd16(kIdle) & 8) == 0 ? ATTR_SELECTED : ATTR_NORMAL;
}

u32 value_attr(u32 byte, u32 default_byte) {
  g::charge(5);
  return g::rd8(byte) == g::rd8(default_byte) ? ATTR_DEFAULT : ATTR_SELECTED;
}

bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) { return screens::print(site, col, row, text, attr); }

bool draw_lines(u32 site, u32 table, s32 n, s32 selected) {
  for (s32 k = 0; k < n; ++k) {
    const u32 e = line(table, u32(k));
    u32 attr = ATTR_NORMAL;
    if (k == selected)
      attr = blink_attr();
    else
      gx::skips(4);  // the blink's test
    g::charge(8);
    if (!print(site, g::rds16(e + LINE_COLUMN), g::rds16(e + LINE_ROW), g::rd32(e + LINE_TEXT), attr)) return false;
    g::pc(site + 8);
    gx::pass_end(k + 1 < n, 4, kLinePass);  // the count and the exit test
  }
  return true;
}

bool footer(u32 site, s32 row) {
  g::charge(2);
  return print(site, 3, row, g::rd32(kFooterWord), ATTR_NORMAL);
}

bool clear_page(u32 site) { return screens::call0(screens::kClearPage, site); }

bool save_settings(u32 site) { return screens::call2(kBlockWrite, site, kSettingsBlock, kSettings); }

}  // namespace test_pages

using namespace test_pages;

// Save the settings block as backup block 2.
GUEST_ROUTINE(8000C3A0, 8000C3C0) {
  gx::frame fr(24, 16);
  gx::stretch(0x8000C3A0u, 0x8000C3ACu);  // the frame, a0 := 2, a1 := the settings
  g::r(g::A0, kSettingsBlock);
  g::r(g::A1, kSettings);
  if (!g::call(kBlockWrite, 0x8000C3B0u)) return;
  fr.pop();
  gx::exit_stretch(0x8000C3B8u, 0x8000C3C0u);
  g::ret();
}

// PUSH page a0.
GUEST_ROUTINE(8000C3C4, 8000C404) {
  push_entry(g::r(g::A0));
  gx::exit_stretch(0x8000C3C4u, 0x8000C404u);
  g::ret();
}

// POP.
GUEST_ROUTINE(8000C408, 8000C43C) {
  pop_entry();
  gx::exit_stretch(0x8000C408u, 0x8000C43Cu);
  g::ret();
}

// Cursor step over a0 lines; v0 = the confirm switch of this pass.
GUEST_ROUTINE(8000C440, 8000C4B8) {
  cursor_step(g::rs(g::A0), true);
  g::r(g::V0, (g::rd16(kSwitchNew) >> 9) & 1u);
  g::charge(5);  // the result's words
  g::ret();
}

// Step the settings byte at a0 within a1..a2.
GUEST_ROUTINE(8000C4BC, 8000C528) {
  byte_step(g::r(g::A0), g::r(g::A1), g::r(g::A2));
  g::charge(2);
  g::ret();
}
