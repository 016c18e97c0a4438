// The system menu page: its four lines, the information block with the date
// and time, and the setting chosen from a table of words; the way into the
// system layer's own test pages (first player's button 3 on line 1); and the
// in-place editor of that setting, which cycles it through 1..6.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

constexpr u32 kLines = 0x8022A640u;
constexpr s32 kLineCount = 4;
constexpr u32 kChoiceByte = 0x10;          // settings byte shown as a word
constexpr u32 kChoiceTexts = 0x8022A424u;  // text address per value
using prog::kDateText;                     // the date and time as text
using prog::kSystemPagesEnter;
using prog::kSystemPagesRun;
constexpr u32 kSoundColdStart = 0x8009D184u;  // restart the sound CPU from scratch
constexpr u32 kDisplayStart = 0x800004D8u;    // the display part of the start-up
constexpr u32 BUTTON_3 = 0x0008;              // first player's new presses

u32 choice_text() {
  g::charge(5);
  return g::rd32(kChoiceTexts + 4u * g::rd8(setting(kChoiceByte)));
}

}  // namespace

// The system menu page. The split between the steps is an estimate: the
// button's test 3 words and the cursor's 2, the way into the system pages
// 20 with its own return, the back arm 16 with its jump, the open arm 24
// (line 1's test 3, its clear 2, the page number's load 3); each call its
// argument moves and its jal pair. The call sites are placed by these words.
GUEST_ROUTINE(8000EB14, 8000EE38) {
  gx::frame fr(32, 24, gx::charged);
  if (!print(0x8000EB2Cu, 17, 2, 0x802C259Cu, ATTR_NORMAL)) return;
  if (!draw_lines(0x8000EB74u, kLines, kLineCount, g::rds16(kCursor))) return;
  if (!print(0x8000EB9Cu, 5, 5, 0x802C28ECu, ATTR_NORMAL)) return;
  if (!print(0x8000EBB4u, 5, 7, 0x802C28F8u, ATTR_NORMAL)) return;
  if (!print(0x8000EBCCu, 5, 10, 0x802C2904u, ATTR_NORMAL)) return;
  if (!print(0x8000EBE4u, 16, 5, kDateText, ATTR_NORMAL)) return;
  if (!print(0x8000EBFCu, 16, 7, 0x802C290Cu, ATTR_NORMAL)) return;
  if (!screens::call4(screens::kPutTile, 0x8000EC14u, 24, 5, 0x20, ATTR_NORMAL)) return;
  if (!screens::call4(screens::kPutTile, 0x8000EC2Cu, 28, 5, 0x20, ATTR_NORMAL)) return;
  if (!print(0x8000EC44u, 16, 10, 0x802C2924u, ATTR_NORMAL)) return;
  {
    const u32 attr = value_attr(setting(kChoiceByte), default_of(kChoiceByte));
    if (!print(0x8000EC84u, 14, 15, choice_text(), attr)) return;
  }
  if (!footer(0x8000ECA4u)) return;
  g::charge(3);
  const bool button = (g::rd16(controls::kP1New) & BUTTON_3) != 0;
  if (button)
    g::charge(2);
  else
    gx::skips(2);  // the cursor's test
  if (button && g::rds16(kCursor) == 1) {
    gx::skips(24 + 3 + 3 + 16 + 24 + 3 + 2);  // the cursor and confirm steps and their return
    if (!clear_page(0x8000ECC0u)) return;
    if (!screens::call0(kSystemPagesEnter, 0x8000ECC8u)) return;
    if (!screens::call0(kSystemPagesRun, 0x8000ECD0u)) return;
    if (!screens::call0(kSoundColdStart, 0x8000ECD8u)) return;
    if (!screens::call0(kDisplayStart, 0x8000ECE0u)) return;
    if (!screens::call1(screens::kSetTextMode, 0x8000ECECu, 1)) return;
    if (!screens::call1(screens::kBackdrop, 0x8000ECF8u, 0)) return;
    g::charge(1);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(20);  // the way into the system pages
  cursor_step(kLineCount);
  if (confirmed()) {
    const s32 k = g::rds16(kCursor);
    g::charge(3);
    if (k == 0) {
      if (!clear_page(0x8000ED88u)) return;
      pop();
      g::charge(2);
      gx::skips(24);  // the open arm
    } else {
      gx::skips(16);  // the back arm
      g::charge(3);
      if (k == 1) {
        if (!clear_page(0x8000EDD4u)) return;
      } else {
        gx::skips(2);  // the clear's call
      }
      g::wr32(kConfirmChoice, 0);
      g::charge(2 + 3);
      push(u32(s32(g::rds16(line(kLines, u32(g::rds16(kCursor))) + LINE_PAGE))));
    }
  } else {
    gx::skips(3 + 16 + 24);  // the confirm's steps
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// The in-place editor of the setting: 1..6, both ways round.
// The split between the steps is an estimate: the next switch's step 10
// words with its jump, the previous switch's test 3 and step 8; each call
// its argument moves and its jal pair. The call sites are placed by these
// words.
GUEST_ROUTINE(8000EE3C, 8000EF6C) {
  gx::frame fr(32, 24, gx::charged);
  if (!print(0x8000EE54u, 5, 15, 0x802C28D4u, ATTR_SELECTED)) return;
  g::charge(3);
  const bool blink = (g::rd16(kIdle) & 8) != 0;
  if (blink) gx::skips(5);  // the default's compare
  const u32 attr = blink ? ATTR_NORMAL : value_attr(setting(kChoiceByte), default_of(kChoiceByte));
  if (!print(0x8000EEA0u, 14, 15, choice_text(), attr)) return;
  const u32 repeat = g::rd16(kSwitchRepeat);
  const u32 v = g::rd8(setting(kChoiceByte));
  g::charge(5);
  if (repeat & SW_NEXT) {
    g::wr8(setting(kChoiceByte), u8(v > 1 ? v - 1 : 6));
    g::charge(10);
    gx::skips(3 + 8);  // the previous switch's test and step
  } else {
    g::charge(3);
    if (repeat & SW_PREVIOUS) {
      g::wr8(setting(kChoiceByte), u8(v < 6 ? v + 1 : 1));
      g::charge(8);
    } else {
      gx::skips(8);  // the previous step
    }
    gx::skips(10);  // the next step
  }
  if (confirmed()) {
    if (!save_settings(0x8000EF24u)) return;
    pop();
  } else {
    gx::skips(4 + 12);  // the save's call and the POP
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
