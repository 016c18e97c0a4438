// The mode-select menu: nested text menus from the program data whose items
// switch the top-level mode, open a deeper menu or go back, with a blinking
// selection, the program's date and data-ROM texts in the footer; and the
// screen set-ups of its module.
#include "guest/controls/controls.h"
#include "guest/modes/modes.h"
#include "guest/screens/screens.h"

using namespace modes;
using screens::call0;
using screens::call1;
using screens::call2;
using screens::call3;
using screens::call4;

namespace {

constexpr u32 kFrame = 24;

u32 cursor_word(s32 level) { return kMenuCursor + 2u * u32(level); }
u32 stack_word(s32 level) { return kMenuStack + 2u * u32(level); }
// The 8-byte entry of the menu shown at the current depth.
u32 current_menu() {
  const s32 level = g::rds16(kMenuLevel);
  g::charge(6);
  return kMenuTable + 8u * u32(s32(g::rds16(stack_word(level))));
}

// Clear page, backdrop 0x400080, both K5M1 bits, a one-frame fade to black,
// no raster interrupt. Its words, an estimate: the calls' pairs, one move
// before the backdrop's and before each two-argument call, whose second
// sits in the delay slot of its jal.
constexpr int kSetupWords = 2 + 4 * 3;
bool screen_setup(u32 site) {
  if (!call0(screens::kClearPage, site)) return false;
  if (!call1(screens::kBackdrop, site + 0x0C, 0x00400080u)) return false;
  if (!gx::call_args(screens::kDisplayBits, site + 0x18, 1, 1, 1)) return false;
  if (!gx::call_args(screens::kFadeDown, site + 0x24, 1, 0x02000000u, 1)) return false;
  return gx::call_args(screens::kRasterSplit, site + 0x30, 1, 0xFFFFFFFFu, 0);
}

// The items of the current menu, last first; the selected one blinks. The
// words of the drawing: the menu's entry and count (6 + 6), an item's pass
// (14, its print's 6, the count's 4).
constexpr int kItemPass = 14 + 6 + 4;
bool draw_items(u32 site) {
  const u32 menu = current_menu();
  const u32 items = g::rd32(menu);
  const s32 n = g::rds16(menu + 4);
  g::charge(6);
  if (n <= 0) gx::skips(kItemPass);  // no item
  for (s32 i = n - 1; i >= 0; --i) {
    const u32 item = items + ITEM_SIZE * u32(i);
    const s32 level = g::rds16(kMenuLevel);
    u32 attr = 0xB000;
    if (i == g::rds16(cursor_word(level)) && (g::rd32(kFrameCounter) & 6) != 0) attr = 0xD000;
    g::charge(14);
    if (!screens::print(site, 12, g::rds16(item + ITEM_ROW), g::rd32(item + ITEM_TEXT), attr)) return false;
    g::pc(site + 8);
    gx::pass_end(i > 0, 4, kItemPass);
  }
  return true;
}

void link_frame_type() {
  g::wr8(kLinkOutType, 5);
  g::wr16(kLinkOutLength, 100);
  g::charge(4);
}

void set_mode(u32 mode) {
  g::wr32(kTopMode, mode);
  g::charge(2);
}

}  // namespace

// The menu's items alone.
GUEST_ROUTINE(8000A3B0, 8000A478) {
  gx::frame fr(40, 32);
  g::charge(7);  // the frame and its keeps (the split between the steps is an estimate)
  g::pc(0x8000A3CCu);
  if (!draw_items(0x8000A444u)) return;
  g::pc(0x8000A45Cu);
  g::charge(6);
  fr.pop();
  g::ret();
}

// Screen set-up only.
GUEST_ROUTINE(8000A47C, 8000A4C8) {
  gx::frame fr(kFrame, 16);
  g::charge(2);  // the frame
  if (!screen_setup(0x8000A484u)) return;
  g::charge(2);  // ra back and a word the steps leave (an estimate)
  fr.pop();
  g::ret();
}

// Enter the menu: depth 0, menu 0, item 0; screen, link frame and sound set
// up; top-level mode 10.
GUEST_ROUTINE(8000A4CC, 8000A560) {
  gx::frame fr(kFrame, 16);
  // The frame's words that no charge held (the count is the range's), and
  // at the end the words the steps leave (an estimate).
  g::charge(2);
  g::pc(0x8000A4D4u);
  g::wr16(kMenuLevel, 0);
  g::wr16(cursor_word(0), 0);
  g::wr16(stack_word(0), 0);
  g::charge(4);
  if (!screen_setup(0x8000A4E4u)) return;
  g::pc(0x8000A51Cu);
  link_frame_type();
  if (!call0(kSoundSetup, 0x8000A52Cu)) return;
  if (!call0(kSavedSettingsSend, 0x8000A534u)) return;
  g::pc(0x8000A53Cu);
  set_mode(10);
  g::charge(3 + 3);
  fr.pop();
  g::ret();
}

// Screen and sound set-up, top-level mode 4.
GUEST_ROUTINE(8000A564, 8000A5C4) {
  gx::frame fr(kFrame, 16);
  g::charge(2);  // the frame
  if (!screen_setup(0x8000A56Cu)) return;
  if (!call0(kSoundSetup, 0x8000A5A4u)) return;
  g::pc(0x8000A5ACu);
  set_mode(4);
  g::charge(2 + 1);  // ra back and a word the steps leave (an estimate)
  fr.pop();
  g::ret();
}

// One frame of the menu: link frame type, sound settings, cursor, items,
// selection, the switch back to mode 10, footer.
// The split between the steps is an estimate: the cursor's reads and the
// end take the words the range holds beyond the others.
GUEST_ROUTINE(8000A5C8, 8000A958) {
  gx::frame fr(kFrame, 16, gx::charged);
  g::pc(0x8000A5D0u);
  link_frame_type();
  if (!call0(kSavedSettingsSend, 0x8000A5E0u)) return;

  // Cursor: at most one step a frame (a step's count, menu entry and bound
  // 12 words).
  g::pc(0x8000A5E8u);
  {
    const u32 repeat = g::rd16(controls::kP1Repeat);
    const s32 level = g::rds16(kMenuLevel);
    const u32 cur = cursor_word(level);
    g::charge(8 + 5);
    if (repeat & 0x0240) {
      g::wr16(cur, u16(g::rd16(cur) + 1u));
      const s32 count = g::rds16(current_menu() + 4);
      g::charge(6 + 2);  // and the jump over the step back
      if (g::rds16(cur) >= count) g::wr16(cur, 0);
      gx::skips(2 + 12);  // the step back's test and step
    } else {
      gx::skips(12 + 2);  // the step on and the jump after it
      g::charge(2);
      if (repeat & 0x0080) {
        g::wr16(cur, u16(g::rd16(cur) - 1u));
        const s32 count = g::rds16(current_menu() + 4);
        g::charge(6);
        if (g::rds16(cur) < 0) g::wr16(cur, u16(count - 1));
      } else {
        gx::skips(12);  // the step back
      }
    }
  }

  if (!draw_items(0x8000A6F0u)) return;

  g::pc(0x8000A708u);
  g::charge(3);
  // The words of the selection: the item's menu entry and value (6 + 14);
  // going back (the level's store, the screen set-up, the jump after them
  // with 3 words the steps leave: 1 + 14 + 5); the mode's test (2) and store
  // with the jump after it (2 + 2); going deeper (the level's store and 2
  // words the steps leave, the screen set-up, the new level's words: 3 + 14
  // + 9).
  constexpr int kBack = 1 + kSetupWords + 5, kMode = 2 + 2, kDeeper = 3 + kSetupWords + 9;
  if (g::rd16(controls::kP1New) & 0x0108) {
    const s32 level = g::rds16(kMenuLevel);
    const u32 item = g::rd32(current_menu()) + ITEM_SIZE * u32(s32(g::rds16(cursor_word(level))));
    const s32 v = g::rds16(item + ITEM_VALUE);
    g::charge(14);
    if (v == -1) {
      gx::skips(2 + kMode + kDeeper);  // the mode's test and store, going deeper
      g::wr16(kMenuLevel, u16(level > 0 ? level - 1 : level));
      g::charge(1);
      if (!screen_setup(0x8000A774u)) return;
      g::charge(5);
    } else {
      gx::skips(kBack);  // going back
      g::charge(2);
      if (v < 0x100) {
        gx::skips(kDeeper);  // going deeper
        set_mode(u32(v));
        g::charge(2);
      } else {
        gx::skips(kMode);  // the mode's store and the jump after it
        const s32 deeper = level + 1;
        g::wr16(kMenuLevel, u16(deeper));
        g::charge(3);
        if (!screen_setup(0x8000A7D0u)) return;
        g::pc(0x8000A808u);
        const s32 now = g::rds16(kMenuLevel);
        g::wr16(cursor_word(now), 0);
        g::wr16(stack_word(now), u16(v - 0x100));
        g::charge(9);
      }
    }
  } else {
    gx::skips(6 + 14 + kBack + 2 + kMode + kDeeper);  // the selection
  }

  g::pc(0x8000A82Cu);
  g::charge(3);
  if (g::rd16(controls::kSwitchNew) & 0x0080)
    set_mode(10);
  else
    gx::skips(2);  // the store of mode 10

  // Footer.
  if (!screens::print(0x8000A858u, 12, 24, kFooterLabels, 0xE000)) return;
  if (!screens::print(0x8000A874u, 17, 24, kDateText, 0xE000)) return;
  if (!screens::print(0x8000A890u, 12, 25, kFooterLabels + 8, 0xF000)) return;
  if (!call3(kRomTextA, 0x8000A8A8u, 17, 25, 0xF000)) return;
  if (!screens::print(0x8000A8C4u, 12, 26, kFooterLabels + 16, 0xC000)) return;
  if (!call3(kRomTextB, 0x8000A8DCu, 17, 26, 0xC000)) return;
  g::pc(0x8000A8E4u);
  g::charge(2 + 25);
  fr.pop();
  g::ret();
}
