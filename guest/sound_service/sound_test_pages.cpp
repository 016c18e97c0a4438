// The two sound test pages of the test menu: page A starts sound codes on
// channel 0 and writes any parameter slot, page B plays numbered sounds on
// channel 30 or 31; both edit and save the four sound setting bytes and show
// the sound CPU's text line.
#include <utility>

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

// A call's words with none, one, two, four and five argument moves.
constexpr int kCall0 = 2, kCall1 = 1 + 2, kCall2 = 2 + 2, kPrintWords = 4 + 2, kNumberWords = 5 + 2;
// The text's pass: a halfword read, its two bytes' stores, the step and the
// branch back.
constexpr int kTextPass = 6;
// The steps of the loops over the items and the setting bytes.
constexpr const char* kLabelTests[] = {"label_test_0", "label_test_1", "label_test_2", "label_test_3",
                                       "label_test_4", "label_test_5", "label_test_6"};
constexpr const char* kLabels[] = {"label_0", "label_1", "label_2", "label_3", "label_4", "label_5", "label_6"};
constexpr const char* kSettingReads[] = {"setting_read_0", "setting_read_1", "setting_read_2", "setting_read_3"};
constexpr const char* kSettings[] = {"setting_0", "setting_1", "setting_2", "setting_3"};

// A page's frame, its steps in their order from the entry, each with its
// own words (an estimate: the description gives only the routines' ranges)
// or, for the calls' moves and jal pairs, the text's pass and the return's
// pair, the words it lays as they stand. The words of the range that no
// step names are shared out over the steps' own words, the first k of them
// together taking the first k estimates' share rounded, so that a step that
// a path leaves out declares its words with its share and each call stands
// where the words before it put it.
struct page_steps {
  gx::step s[gx::kMaxSharedSteps] = {};
  int n = 0;
  consteval void own(const char* name, int words) { s[n++] = {.name = name, .words = words}; }
  consteval void laid(const char* name, int words) { s[n++] = {.name = name, .fixed = words}; }
};
consteval page_steps steps_of_page(bool a) {
  page_steps p;
  p.own("frame", 2);
  // The items' labels, the one under the cursor highlighted (its test 4);
  // the four setting bytes (each read 2); the page's values, a value's
  // attribute by channel 0's busy test (its choice 3); its two fixed lines.
  for (int i = 0; i < (a ? 7 : 5); ++i) {
    p.own(kLabelTests[i], 4);
    p.laid(kLabels[i], kPrintWords);
  }
  for (int k = 0; k < 4; ++k) {
    p.own(kSettingReads[k], 2);
    p.laid(kSettings[k], kNumberWords);
  }
  if (a) {
    p.laid("value_label", kPrintWords);
    p.laid("busy", kCall1);
    p.own("attr", 3);
    p.laid("value_dec", kNumberWords);
    p.laid("busy_hex", kCall1);
    p.own("attr_hex", 3);
    p.laid("value_hex", kNumberWords);
    p.laid("slot_number", kNumberWords);
    p.laid("slot_value", kNumberWords);
  } else {
    p.laid("busy", kCall1);
    p.own("attr", 3);
    p.laid("value_hex", kNumberWords);
  }
  p.laid("line_18", kPrintWords);
  p.laid("line_20", kPrintWords);
  // The sound CPU's text: its pass, the zero, the print.
  p.laid("text_pass", kTextPass);
  p.own("text_end", 2);
  p.laid("text_print", kPrintWords);
  // The cursor: its test, back, the forward test, forward.
  p.own("cursor_test", 4);
  p.own("back", 4);
  p.own("forward_test", 2);
  p.own("forward", 3);
  // The value change: its test, each item's arm (a setting byte's with its
  // two calls).
  p.own("value_test", 6);
  p.own("setting_arm", 5);
  p.laid("send_levels", kCall1);
  p.laid("save", kCall0);
  p.own("test_arm", 4);
  if (a) {
    p.own("slot_arm", 4);
    p.own("slot_value_arm", 4);
  }
  // The keys: page A's parameter slot, the start, stop and exit keys' tests
  // (3 each) and their calls and arms.
  if (a) {
    p.own("param_test", 3);
    p.laid("param_write", kCall2);
  }
  p.own("start_test", 3);
  if (a) {
    p.own("start_a", 2);
    p.laid("value_2_param", kCall2);
    p.laid("channel_start", kCall2);
  } else {
    p.laid("numbered", kCall1);
  }
  p.own("stop_test", 3);
  p.laid("stop", kCall1);
  p.own("exit_test", 3);
  p.own("exit", a ? 2 : 4);
  p.laid("return_pair", 2);
  return p;
}
constexpr page_steps kPageASteps = steps_of_page(true), kPageBSteps = steps_of_page(false);
constexpr gx::layout kPageA =
    gx::lay_out({.first = 0x800A0320u, .last = 0x800A07C4u, .by = gx::split::rounded}, kPageASteps.s, kPageASteps.n);
constexpr gx::layout kPageB =
    gx::lay_out({.first = 0x800A0824u, .last = 0x800A0B6Cu, .by = gx::split::rounded}, kPageBSteps.s, kPageBSteps.n);

template <class Lay>
bool print(Lay lay, typename Lay::id call, s32 col, s32 row, u32 text, u32 attr) {
  return gx::call4(kPrint, lay.site(call, 4), u32(col), u32(row), text, attr);
}
template <class Lay>
bool number(Lay lay, typename Lay::id call, u32 fn, s32 col, s32 row, u32 value, u32 width, u32 attr) {
  return gx::call5(fn, lay.site(call, 5), u32(col), u32(row), value, width, attr);
}
// 0xD000 while channel 0 plays, else 0xE000: the busy test's call and the
// attribute's choice.
template <class Lay>
bool channel_attr(Lay lay, typename Lay::id busy, typename Lay::id choice, u32& attr) {
  if (!call1(kChannelBusy, lay.site(busy, 1), 0)) return false;
  attr = g::r(g::V0) != 0 ? ATTR_HIGH : ATTR_NORMAL;
  lay.run(choice);
  return true;
}

// The items' labels, the one under the cursor highlighted.
template <class Lay, std::size_t... I>
bool draw_labels(Lay lay, const label* labels, std::index_sequence<I...>) {
  const auto one = [&](std::size_t i, typename Lay::id test, typename Lay::id call) {
    const u32 attr = g::rds32(kCursor) == s32(i) ? ATTR_HIGH : ATTR_NORMAL;
    lay.run(test);
    return print(lay, call, labels[i].col, labels[i].row, labels[i].text, attr);
  };
  return (one(I, kLabelTests[I], kLabels[I]) && ...);
}
// The four setting bytes.
template <class Lay, std::size_t... K>
bool draw_settings(Lay lay, std::index_sequence<K...>) {
  const auto one = [&](u32 k, typename Lay::id read, typename Lay::id call) {
    lay.run(read);
    return number(lay, call, kPrintDec, 16, s32(5 + 2 * k), g::rd8(kSoundSettings + k), 2, ATTR_NORMAL);
  };
  return (one(u32(K), kSettingReads[K], kSettings[K]) && ...);
}

// The labels, the setting bytes, the page's values and its two fixed lines.
template <bool A, class Lay>
bool draw_page(Lay lay) {
  if (!draw_labels(lay, A ? kLabelsA : kLabelsB, std::make_index_sequence < A ? 7 : 5 > ())) return false;
  if (!draw_settings(lay, std::make_index_sequence<4>())) return false;
  u32 attr = 0;
  if constexpr (A) {
    if (!print(lay, "value_label", 15, 14, 0x802C3470u, ATTR_NORMAL)) return false;
    if (!channel_attr(lay, "busy", "attr", attr)) return false;
    if (!number(lay, "value_dec", kPrintDec, 16, 13, g::rd32(kTestValue), 4, attr)) return false;
    if (!channel_attr(lay, "busy_hex", "attr_hex", attr)) return false;
    if (!number(lay, "value_hex", kPrintHex, 16, 14, g::rd32(kTestValue), 4, attr)) return false;
    if (!number(lay, "slot_number", kPrintHex, 17, 16, g::rd32(kSlotNumber), 2, ATTR_NORMAL)) return false;
    if (!number(lay, "slot_value", kPrintHex, 25, 16, g::rd32(kSlotValue), 4, ATTR_NORMAL)) return false;
  } else {
    if (!channel_attr(lay, "busy", "attr", attr)) return false;
    if (!number(lay, "value_hex", kPrintHex, 16, 13, g::rd32(kTestValue) + kNumberBase, 4, attr)) return false;
  }
  if (!print(lay, "line_18", 2, 18, 0x802C3478u, ATTR_NORMAL)) return false;
  return print(lay, "line_20", 6, 20, 0x80135A70u, ATTR_NORMAL);
}

// The sound CPU's text line, at most 29 characters, copied into the frame
// a halfword a pass, ended and printed.
template <class Lay>
bool text_line(Lay lay, u32 sp) {
  const u32 buf = sp + kTextBuffer;
  for (u32 k = 0; k < kTextHalfwords; ++k) {
    const u16 w = gx::io_rd16(kSoundText + 2 * k);
    g::wr8(buf + 2 * k, u8(w >> 8));
    g::wr8(buf + 2 * k + 1, u8(w));
    gx::counted_pass(k, kTextHalfwords, kTextPass);
  }
  g::wr8(buf + 2 * kTextHalfwords - 1, 0);
  lay.run("text_end");
  return print(lay, "text_print", 6, 20, buf, ATTR_HIGH);
}

// The cursor back or forward over the items, round at either end.
template <class Lay>
void move_cursor(Lay lay, s32 items) {
  const u16 rep = g::rd16(kRepeat);
  s32 cur = g::rds32(kCursor);
  lay.run("cursor_test");
  if (rep & 0x80) {
    cur = cur == 0 ? items - 1 : cur - 1;
    g::wr32(kCursor, u32(cur));
    lay.run("back");
    lay.skip("forward_test", "forward");
  } else {
    lay.skip("back");
    lay.run("forward_test");
    if (rep & 0x40) {
      cur = cur == items - 1 ? 0 : cur + 1;
      g::wr32(kCursor, u32(cur));
      lay.run("forward");
    } else {
      lay.skip("forward");
    }
  }
}

// Value change of the item under the cursor: each path runs at most one
// item's arm and leaves out the others, laid out in the items' order (a
// setting byte's arm sends the levels and saves the settings).
template <bool A, class Lay>
bool value_change(Lay lay) {
  const u16 rep2 = g::rd16(kRepeat);
  const s32 item = g::rds32(kCursor);
  const bool raise = (rep2 & 0x10) != 0, lower = !raise && (rep2 & 0x20) != 0;
  const bool change = raise || lower;
  lay.run("value_test");
  if (change && item >= 0 && item <= 3) {
    const u32 b = kSoundSettings + u32(item);
    const u8 v = g::rd8(b);
    if (raise && v < kSettingMax) g::wr8(b, u8(v + 1));
    if (lower && v != 0) g::wr8(b, u8(v - 1));
    lay.run("setting_arm");
    if (!call1(kSendLevels, lay.site("send_levels", 1), kSoundSettings)) return false;
    if (!call0(kSaveSettings, lay.site("save"))) return false;
  } else {
    lay.skip("setting_arm", "save");
  }
  if (change && item == 4) {
    const s32 t = g::rds32(kTestValue);
    if (raise)
      g::wr32(kTestValue, u32(t + 1));
    else if (t > 0)
      g::wr32(kTestValue, u32(t - 1));
    lay.run("test_arm");
  } else {
    lay.skip("test_arm");
  }
  if constexpr (A) {
    if (change && item == 5) {
      g::wr32(kSlotNumber, (g::rd32(kSlotNumber) + (raise ? 1u : 0xFFFFFFFFu)) & 0xFFu);
      lay.run("slot_arm");
    } else {
      lay.skip("slot_arm");
    }
    if (change && item == 6) {
      g::wr32(kSlotValue, (g::rd32(kSlotValue) + (raise ? 16u : 0xFFFFFFF0u)) & 0xFFFFu);
      lay.run("slot_value_arm");
    } else {
      lay.skip("slot_value_arm");
    }
  }
  return true;
}

// Page A's parameter slot, written every frame its switch is held; then
// the start, stop and exit keys (page A starts the test value on channel 0,
// page B plays the numbered sound).
template <bool A, class Lay>
bool keys(Lay lay) {
  if constexpr (A) {
    lay.run("param_test");
    if (g::rd16(kHeld) & 0x400) {
      if (!call2(kParamWrite, lay.site("param_write", 2), g::rd32(kSlotNumber), g::rd32(kSlotValue))) return false;
    } else {
      lay.skip("param_write");
    }
  }
  lay.run("start_test");
  const bool start_key = (g::rd16(kNew) & 0x800) != 0;
  if constexpr (A) {
    if (start_key) {
      lay.run("start_a");
      if (g::rds32(kTestValue) == 2) {
        if (!call2(kParamWrite, lay.site("value_2_param", 2), 254, 300)) return false;
      } else {
        lay.skip("value_2_param");
      }
      if (!call2(kChannelStart, lay.site("channel_start", 2), 0, g::rd32(kTestValue))) return false;
    } else {
      lay.skip("start_a", "channel_start");
    }
  } else {
    if (start_key) {
      if (!call1(kNumberedSound, lay.site("numbered", 1), g::rd32(kTestValue) + kNumberBase)) return false;
    } else {
      lay.skip("numbered");
    }
  }
  lay.run("stop_test");
  if (g::rd16(kNew) & 0x8) {
    if (!call1(kChannelStop, lay.site("stop", 1), 0)) return false;
  } else {
    lay.skip("stop");
  }
  lay.run("exit_test");
  if (g::rd16(kNew) & 0x100) {
    if (!A) g::wr16(kSoundInit, 1);
    g::wr32(kTopMode, MODE_TEST_MENU);
    lay.run("exit");
  } else {
    lay.skip("exit");
  }
  return true;
}

// One frame of a page: draw, then act on the player-1 switches.
template <bool A, const gx::layout& L>
bool page_frame() {
  constexpr gx::laid<L> lay;
  const u32 sp = g::r(g::SP);
  lay.run("frame");
  constexpr s32 items = A ? 7 : 5;
  if (!draw_page<A>(lay) || !text_line(lay, sp)) return false;
  move_cursor(lay, items);
  return value_change<A>(lay) && keys<A>(lay);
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
  if (!page_frame<true, kPageA>()) return;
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
  if (!page_frame<false, kPageB>()) return;
  fr.pop();
  g::ret();
}
