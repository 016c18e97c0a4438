// The two sound test pages of the test menu: page A starts sound codes on
// channel 0 and writes any parameter slot, page B plays numbered sounds on
// channel 30 or 31; both edit and save the four sound setting bytes and show
// the sound CPU's text line.
#include "guest/sound_service/sound_service.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

using namespace sound_service;

namespace {

constexpr u32 kCursor = 0x802CEB58u;      // s32
constexpr u32 kTestValue = 0x802CEB5Cu;   // s32
constexpr u32 kSlotNumber = 0x802CEB60u;  // word, 0-255
constexpr u32 kSlotValue = 0x802CEB64u;   // word, 0-0xFFFF
using prog::kTopMode;
constexpr u32 kHeld = 0x802CEDA0u, kNew = 0x802CED9Eu, kRepeat = 0x802CED92u;  // u16 switch words
constexpr u32 kSoundText = 0xA4400400u;                                        // 15 halfwords, high byte first
constexpr u32 kTextHalfwords = 15;
constexpr u32 kTextBuffer = 24;  // 30 bytes in the per-frame routine's frame

using prog::kClearPage;
using text_layer::kPrint;
using text_layer::kPrintDec;
using text_layer::kPrintHex;
using prog::kSaveSettings;

constexpr u32 ATTR_HIGH = 0xD000u, ATTR_NORMAL = 0xE000u;
constexpr u32 MODE_PAGE_A = 68, MODE_PAGE_B = 70, MODE_TEST_MENU = 3;
constexpr s32 kSettingMax = 63;
constexpr u32 kNumberBase = 700;

// Item labels of both pages: column, row, string.
struct label {
  s32 col, row;
  u32 text;
};
constexpr label kLabelsA[7] = {{6, 5, 0x802C341Cu},  {6, 7, 0x802C3428u},  {6, 9, 0x802C3434u},  {6, 11, 0x802C3440u},
                               {4, 13, 0x802C344Cu}, {4, 16, 0x802C3458u}, {20, 16, 0x802C3468u}};
constexpr label kLabelsB[5] = {
    {6, 5, 0x802C341Cu}, {6, 7, 0x802C3428u}, {6, 9, 0x802C3434u}, {6, 11, 0x802C3440u}, {4, 13, 0x802C348Cu}};

// Page set-up; page A also clears the slot fields and the init flag. The
// calls' places are laid out from the steps' words (an estimate, as the
// split is): the frame 2, the clear's call, the title's four moves and call,
// the stores 4 (8 on page A), the defaults' call, the levels' move and call.
bool set_up(bool a, u32 start) {
  const u32 defaults = start + 4 * (14 + (a ? 4 : 0));
  if (!call0(kClearPage, start + 8)) return false;
  if (!gx::call4(kPrint, start + 0x20, 10, 2, a ? 0x802C3410u : 0x802C3480u, ATTR_NORMAL)) return false;
  g::pc(start + 0x28);
  g::wr32(kTestValue, a ? 1 : 0);
  g::wr32(kCursor, 4);
  g::charge(4);
  if (a) {
    g::wr32(kSlotNumber, 0);
    g::wr32(kSlotValue, 0x3000);
    g::charge(4);
  }
  if (!call0(kDefaults, defaults)) return false;
  if (!call1(kSendLevels, defaults + 12, kSoundSettings)) return false;
  g::pc(defaults + 20);
  if (a) {
    g::wr16(kSoundInit, 0);
    g::charge(1);
  }
  g::wr32(kTopMode, a ? MODE_PAGE_A : MODE_PAGE_B);
  g::charge(2);
  return true;
}

// A page's frame is laid out step by step on the path that runs them; each
// part's words stand with its code below, all of them and its steps' own
// among them (all but the calls' moves and jal pairs, the text's pass and
// the return's pair). The split between the steps is an estimate: the
// description gives only the routines' ranges.
struct words {
  int all = 0, own = 0;
};
constexpr words operator+(words x, words y) { return {x.all + y.all, x.own + y.own}; }
constexpr words operator*(int n, words x) {
  words t;
  for (int i = 0; i < n; ++i) t = t + x;
  return t;
}
constexpr words own(int n) { return {n, n}; }   // a step's own words
constexpr words laid(int n) { return {n, 0}; }  // a call's moves and pair, a loop's pass
// A call's words with none, one, two, four and five argument moves.
constexpr int kCall0 = 2, kCall1 = 1 + 2, kCall2 = 2 + 2, kPrintWords = 4 + 2, kNumberWords = 5 + 2;

// The page's words laid out in their order from the entry. The words of
// the range that no step names (the range less the steps' words) are shared
// out over the steps' own words in proportion to their estimates, the first
// k of them together taking the first k estimates' share rounded, so that
// each step charges (or a path that leaves it out declares) its estimate
// with its share; the calls' moves and pairs and the text's pass stand as
// they are, and each call stands where the words before it put it.
using page_layout = gx::scaled_layout;

bool print(page_layout& l, s32 col, s32 row, u32 text, u32 attr) {
  return gx::call4(kPrint, l.site(4), u32(col), u32(row), text, attr);
}
bool number(page_layout& l, u32 fn, s32 col, s32 row, u32 value, u32 width, u32 attr) {
  return gx::call5(fn, l.site(5), u32(col), u32(row), value, width, attr);
}
// 0xD000 while channel 0 plays, else 0xE000: the busy test's call and the
// attribute's choice.
constexpr int kAttrChoice = 3;
constexpr words kBusyAttr = laid(kCall1) + own(kAttrChoice);
bool channel_attr(page_layout& l, u32& attr) {
  if (!call1(kChannelBusy, l.site(1), 0)) return false;
  attr = g::r(g::V0) != 0 ? ATTR_HIGH : ATTR_NORMAL;
  l.step(kAttrChoice);
  return true;
}

// The items' labels, the one under the cursor highlighted; the four setting
// bytes; the page's values; its two fixed lines.
constexpr int kLabelTest = 4, kSettingRead = 2;
constexpr words kLabelWords = own(kLabelTest) + laid(kPrintWords),
                kSettingWords = own(kSettingRead) + laid(kNumberWords);
constexpr words drawing_words(bool a) {
  const words shown = a ? laid(kPrintWords) + kBusyAttr + laid(kNumberWords) + kBusyAttr + 3 * laid(kNumberWords)
                        : kBusyAttr + laid(kNumberWords);
  return (a ? 7 * kLabelWords : 5 * kLabelWords) + 4 * kSettingWords + shown + 2 * laid(kPrintWords);
}
bool draw_page(page_layout& l, bool a, s32 items) {
  const label* labels = a ? kLabelsA : kLabelsB;
  for (s32 i = 0; i < items; ++i) {
    const u32 attr = g::rds32(kCursor) == i ? ATTR_HIGH : ATTR_NORMAL;
    l.step(kLabelTest);
    if (!print(l, labels[i].col, labels[i].row, labels[i].text, attr)) return false;
  }
  for (u32 k = 0; k < 4; ++k) {
    l.step(kSettingRead);
    if (!number(l, kPrintDec, 16, s32(5 + 2 * k), g::rd8(kSoundSettings + k), 2, ATTR_NORMAL)) return false;
  }
  u32 attr = 0;
  if (a) {
    if (!print(l, 15, 14, 0x802C3470u, ATTR_NORMAL)) return false;
    if (!channel_attr(l, attr)) return false;
    if (!number(l, kPrintDec, 16, 13, g::rd32(kTestValue), 4, attr)) return false;
    if (!channel_attr(l, attr)) return false;
    if (!number(l, kPrintHex, 16, 14, g::rd32(kTestValue), 4, attr)) return false;
    if (!number(l, kPrintHex, 17, 16, g::rd32(kSlotNumber), 2, ATTR_NORMAL)) return false;
    if (!number(l, kPrintHex, 25, 16, g::rd32(kSlotValue), 4, ATTR_NORMAL)) return false;
  } else {
    if (!channel_attr(l, attr)) return false;
    if (!number(l, kPrintHex, 16, 13, g::rd32(kTestValue) + kNumberBase, 4, attr)) return false;
  }
  if (!print(l, 2, 18, 0x802C3478u, ATTR_NORMAL)) return false;
  return print(l, 6, 20, 0x80135A70u, ATTR_NORMAL);
}

// The sound CPU's text line, at most 29 characters, copied into the frame
// a halfword a pass, ended and printed.
constexpr int kTextPass = 6, kTextEnd = 2;
constexpr words kTextWords = laid(kTextPass) + own(kTextEnd) + laid(kPrintWords);
bool text_line(page_layout& l, u32 sp) {
  const u32 buf = sp + kTextBuffer;
  for (u32 k = 0; k < kTextHalfwords; ++k) {
    const u16 w = gx::io_rd16(kSoundText + 2 * k);
    g::wr8(buf + 2 * k, u8(w >> 8));
    g::wr8(buf + 2 * k + 1, u8(w));
    gx::counted_pass(k, kTextHalfwords, kTextPass);
  }
  l.pass(kTextPass);
  g::wr8(buf + 2 * kTextHalfwords - 1, 0);
  l.step(kTextEnd);
  return print(l, 6, 20, buf, ATTR_HIGH);
}

// The cursor back or forward over the items, round at either end.
constexpr int kCursorTest = 4, kBack = 4, kForwardTest = 2, kForward = 3;
constexpr words kCursorWords = own(kCursorTest + kBack + kForwardTest + kForward);
void move_cursor(page_layout& l, s32 items) {
  const u16 rep = g::rd16(kRepeat);
  s32 cur = g::rds32(kCursor);
  l.step(kCursorTest);
  if (rep & 0x80) {
    cur = cur == 0 ? items - 1 : cur - 1;
    g::wr32(kCursor, u32(cur));
    l.step(kBack);
    l.skip(kForwardTest);
    l.skip(kForward);
  } else {
    l.skip(kBack);
    l.step(kForwardTest);
    if (rep & 0x40) {
      cur = cur == items - 1 ? 0 : cur + 1;
      g::wr32(kCursor, u32(cur));
      l.step(kForward);
    } else {
      l.skip(kForward);
    }
  }
}

// Value change of the item under the cursor: each path runs at most one
// item's arm and leaves out the others, laid out in the items' order (a
// setting byte's arm sends the levels and saves the settings).
constexpr int kValueTest = 6, kSettingArm = 5, kTestArm = 4, kSlotArm = 4, kSlotValueArm = 4;
constexpr words value_words(bool a) {
  return own(kValueTest + kSettingArm) + laid(kCall1 + kCall0) + own(kTestArm) +
         (a ? own(kSlotArm + kSlotValueArm) : words{});
}
bool value_change(page_layout& l, bool a) {
  const u16 rep2 = g::rd16(kRepeat);
  const s32 item = g::rds32(kCursor);
  const bool raise = (rep2 & 0x10) != 0, lower = !raise && (rep2 & 0x20) != 0;
  const bool change = raise || lower;
  l.step(kValueTest);
  if (change && item >= 0 && item <= 3) {
    const u32 b = kSoundSettings + u32(item);
    const u8 v = g::rd8(b);
    if (raise && v < kSettingMax) g::wr8(b, u8(v + 1));
    if (lower && v != 0) g::wr8(b, u8(v - 1));
    l.step(kSettingArm);
    if (!call1(kSendLevels, l.site(1), kSoundSettings)) return false;
    if (!call0(kSaveSettings, l.site(0))) return false;
  } else {
    l.skip(kSettingArm);
    l.skip_call(1);
    l.skip_call(0);
  }
  if (change && item == 4) {
    const s32 t = g::rds32(kTestValue);
    if (raise)
      g::wr32(kTestValue, u32(t + 1));
    else if (t > 0)
      g::wr32(kTestValue, u32(t - 1));
    l.step(kTestArm);
  } else {
    l.skip(kTestArm);
  }
  if (a) {
    if (change && item == 5) {
      g::wr32(kSlotNumber, (g::rd32(kSlotNumber) + (raise ? 1u : 0xFFFFFFFFu)) & 0xFFu);
      l.step(kSlotArm);
    } else {
      l.skip(kSlotArm);
    }
    if (change && item == 6) {
      g::wr32(kSlotValue, (g::rd32(kSlotValue) + (raise ? 16u : 0xFFFFFFF0u)) & 0xFFFFu);
      l.step(kSlotValueArm);
    } else {
      l.skip(kSlotValueArm);
    }
  }
  return true;
}

// Page A's parameter slot, written every frame its switch is held; then
// the start, stop and exit keys (page A starts the test value on channel 0,
// page B plays the numbered sound).
constexpr int kParamTest = 3, kKeyTest = 3, kStartA = 2, kExitA = 2, kExitB = 4;
constexpr words key_words(bool a) {
  const words params = a ? own(kParamTest) + laid(kCall2) : words{};
  const words start = a ? own(kStartA) + laid(kCall2 + kCall2) : laid(kCall1);
  return params + 3 * own(kKeyTest) + start + laid(kCall1) + own(a ? kExitA : kExitB);
}
bool keys(page_layout& l, bool a) {
  if (a) {
    l.step(kParamTest);
    if (g::rd16(kHeld) & 0x400) {
      if (!call2(kParamWrite, l.site(2), g::rd32(kSlotNumber), g::rd32(kSlotValue))) return false;
    } else {
      l.skip_call(2);
    }
  }
  l.step(kKeyTest);
  const bool start_key = (g::rd16(kNew) & 0x800) != 0;
  if (a) {
    if (start_key) {
      l.step(kStartA);
      if (g::rds32(kTestValue) == 2) {
        if (!call2(kParamWrite, l.site(2), 254, 300)) return false;
      } else {
        l.skip_call(2);
      }
      if (!call2(kChannelStart, l.site(2), 0, g::rd32(kTestValue))) return false;
    } else {
      l.skip(kStartA);
      l.skip_call(2);
      l.skip_call(2);
    }
  } else if (start_key) {
    if (!call1(kNumberedSound, l.site(1), g::rd32(kTestValue) + kNumberBase)) return false;
  } else {
    l.skip_call(1);
  }
  l.step(kKeyTest);
  if (g::rd16(kNew) & 0x8) {
    if (!call1(kChannelStop, l.site(1), 0)) return false;
  } else {
    l.skip_call(1);
  }
  l.step(kKeyTest);
  if (g::rd16(kNew) & 0x100) {
    if (!a) g::wr16(kSoundInit, 1);
    g::wr32(kTopMode, MODE_TEST_MENU);
    l.step(a ? kExitA : kExitB);
  } else {
    l.skip(a ? kExitA : kExitB);
  }
  return true;
}

// One frame of a page: draw, then act on the player-1 switches. `range`:
// the routine's words; of the page's words, its frame's and its return's.
constexpr int kFrame = 2, kReturn = 2;
constexpr words page_words(bool a) {
  return own(kFrame) + drawing_words(a) + kTextWords + kCursorWords + value_words(a) + key_words(a) + laid(kReturn);
}
bool page_frame(bool a, u32 start, int range) {
  const words w = page_words(a);
  page_layout l{.at = start, .own_total = w.own, .with_shares = range - (w.all - w.own)};
  const u32 sp = g::r(g::SP);
  l.step(kFrame);
  const s32 items = a ? 7 : 5;
  if (!draw_page(l, a, items) || !text_line(l, sp)) return false;
  move_cursor(l, items);
  return value_change(l, a) && keys(l, a);
}

}  // namespace

// Page A set-up.
GUEST_ROUTINE(800A02B0, 800A031C) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame (the split between the steps an estimate: the description gives only the range)
  if (!set_up(true, 0x800A02B0u)) return;
  fr.pop();
  g::ret();
}

// Page A, every frame (mode 68).
GUEST_ROUTINE(800A0320, 800A07C4) {
  gx::frame fr(64, 56);
  if (!page_frame(true, 0x800A0320u, 298)) return;
  fr.pop();
  g::ret();
}

// Page B set-up.
GUEST_ROUTINE(800A07C8, 800A0820) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame (the split between the steps an estimate: the description gives only the range)
  if (!set_up(false, 0x800A07C8u)) return;
  fr.pop();
  g::ret();
}

// Page B, every frame (mode 70).
GUEST_ROUTINE(800A0824, 800A0B6C) {
  gx::frame fr(64, 56);
  if (!page_frame(false, 0x800A0824u, 211)) return;
  fr.pop();
  g::ret();
}
