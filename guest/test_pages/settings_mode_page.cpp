// The settings mode: a one-screen editor of twelve settings fields driven by
// the first player's panel, each change saved to backup block 2 at once; the
// leave button ends it with mode 3.
#include "guest/test_pages/test_pages.h"
#include "guest/program_addresses.h"

using namespace test_pages;

namespace {

using prog::kTopMode;
constexpr u32 MODE_SETTINGS = 0x42, MODE_AFTER_SETTINGS = 3;
constexpr u32 kTestEntry = 0x8000FFDCu;
constexpr u32 kLabels = 0x8022A708u;  // text address per item
constexpr s32 kItems = 12;
constexpr s32 kValueColumn = 19;
// First player's panel.
enum : u32 { P1_INCREASE = 0x0008, P1_DECREASE = 0x0800, P1_UP = 0x0080, P1_DOWN = 0x0040, P1_LEAVE = 0x0100 };

enum item_kind { DIGITS, TEXT };
enum step_rule {
  WRAP_1_9,   // +1: 10 -> 1; -1: 0 -> 9 (on the 8-bit result)
  TOGGLE,     // 0 -> 1, else 0, both ways
  CYCLE_0_4,  // +1: 5 or more -> 0; -1: 0 -> 4
  CYCLE_0_1,  // +1: 2 or more -> 0; -1: 0 -> 1
  LEVEL,      // 0..64, stopping at both ends
  DOWN_ONLY,  // +: 0; -: down to 0
};
struct item {
  u32 byte;
  item_kind kind;
  s32 width;  // digits
  u32 texts;  // text table
  step_rule rule;
};
constexpr item kItemTable[kItems] = {
    {0x00, DIGITS, 1, 0, WRAP_1_9},
    {0x01, DIGITS, 1, 0, WRAP_1_9},
    {0x02, TEXT, 0, 0x8022A464u, TOGGLE},
    {0x04, DIGITS, 1, 0, WRAP_1_9},
    {0x05, TEXT, 0, 0x8022A410u, CYCLE_0_4},
    {0x06, TEXT, 0, 0x8022A448u, TOGGLE},
    {0x07, TEXT, 0, 0x8022A458u, CYCLE_0_1},
    {0x08, DIGITS, 2, 0, LEVEL},
    {0x09, DIGITS, 2, 0, LEVEL},
    {0x0A, DIGITS, 2, 0, LEVEL},
    {0x0B, DIGITS, 2, 0, LEVEL},
    {0x10, TEXT, 0, 0x8022A424u, DOWN_ONLY},
};

// The words of the page step (only the steps are given: the split is an
// estimate, and the 2 words the steps leave of the 440 are charged with the
// title). Each item's increase and decrease is a block of its own (reached
// through the item tables): its words, and the words of the side that only
// one outcome of its test runs, by its rule.
struct block_words {
  int base, taken, other;  // run on every path; when the rule's test holds; when it does not
};
constexpr block_words kIncrease[] = {
    {.base = 7, .taken = 1, .other = 0},  // WRAP_1_9
    {.base = 5, .taken = 0, .other = 0},  // TOGGLE
    {.base = 7, .taken = 1, .other = 0},  // CYCLE_0_4
    {.base = 7, .taken = 1, .other = 0},  // CYCLE_0_1
    {.base = 5, .taken = 2, .other = 0},  // LEVEL
    {.base = 3, .taken = 0, .other = 0},  // DOWN_ONLY
};
constexpr block_words kDecrease[] = {
    {.base = 7, .taken = 1, .other = 0},  // WRAP_1_9
    {.base = 5, .taken = 0, .other = 0},  // TOGGLE
    {.base = 6, .taken = 1, .other = 1},  // CYCLE_0_4
    {.base = 6, .taken = 1, .other = 1},  // CYCLE_0_1
    {.base = 6, .taken = 2, .other = 0},  // LEVEL
    {.base = 6, .taken = 2, .other = 0},  // DOWN_ONLY
};
constexpr int block_total(const block_words* w) {
  int n = 0;
  for (const item& it : kItemTable) n += w[it.rule].base + w[it.rule].taken + w[it.rule].other;
  return n;
}
constexpr int kPrintWords = 4 + 2, kDecWords = 1 + 4 + 2, kSave = 2 + 2;
constexpr int kLabelPass = 8 + kPrintWords + 3;
constexpr int value_words() {
  int n = 0;
  for (const item& it : kItemTable) n += 6 + (it.kind == DIGITS ? kDecWords : 3 + kPrintWords);
  return n;
}
constexpr int kButtonTest = 3, kCursorTest = 4, kDispatch = 5;
constexpr int kIncreaseWords = kButtonTest + kCursorTest + kDispatch + block_total(kIncrease) + kSave;
constexpr int kDecreaseWords = kButtonTest + kCursorTest + kDispatch + block_total(kDecrease) + kSave;
constexpr int kCursorStep = 5, kCursorWrap = 2, kCursorWords = 2 * (kButtonTest + kCursorStep + kCursorWrap);
constexpr int kLeave = 2 + 3 + 3 + kSave + 2, kLeaveWords = kButtonTest + kLeave;
static_assert(4 + 2 + kPrintWords + kLabelPass + value_words() + kIncreaseWords + kDecreaseWords + kCursorWords +
                  kLeaveWords + 3 + 2 ==
              440);

// One outcome of a rule's test: the side it runs charged, the other declared.
void side(const block_words& w, bool taken) {
  g::charge(w.base + (taken ? w.taken : w.other));
  gx::skips(taken ? w.other : w.taken);
}

u8 increased(step_rule rule, u8 v) {
  const block_words& w = kIncrease[rule];
  switch (rule) {
    case WRAP_1_9: {
      const u8 n = u8(v + 1);
      side(w, n == 10);
      return n == 10 ? 1 : n;
    }
    case TOGGLE:
      side(w, false);
      return v == 0 ? 1 : 0;
    case CYCLE_0_4: {
      const u8 n = u8(v + 1);
      side(w, n >= 5);
      return n >= 5 ? 0 : n;
    }
    case CYCLE_0_1: {
      const u8 n = u8(v + 1);
      side(w, n >= 2);
      return n >= 2 ? 0 : n;
    }
    case LEVEL:
      side(w, v < 64);
      return v < 64 ? u8(v + 1) : v;
    case DOWN_ONLY:
      side(w, false);
      return 0;
  }
  return v;
}

u8 decreased(step_rule rule, u8 v) {
  const block_words& w = kDecrease[rule];
  switch (rule) {
    case WRAP_1_9: {
      const u8 n = u8(v - 1);
      side(w, n == 0);
      return n == 0 ? 9 : n;
    }
    case TOGGLE:
      side(w, false);
      return v == 0 ? 1 : 0;
    case CYCLE_0_4:
      side(w, v == 0);
      return v == 0 ? 4 : u8(v - 1);
    case CYCLE_0_1:
      side(w, v == 0);
      return v == 0 ? 1 : u8(v - 1);
    case LEVEL:
    case DOWN_ONLY:
      side(w, v > 0);
      return v > 0 ? u8(v - 1) : v;
  }
  return v;
}

// Increase or decrease of the selected item (when there is one), then the
// save; `at` is its first word after the button's test, the save's call
// after every item's block.
bool edit(u32 at, bool up) {
  const s32 k = g::rds16(kCursor);
  g::charge(kCursorTest);
  const block_words* w = up ? kIncrease : kDecrease;
  if (k >= 0 && k < kItems) {
    const item& it = kItemTable[k];
    g::charge(kDispatch);
    gx::skips(block_total(w) - (w[it.rule].base + w[it.rule].taken + w[it.rule].other));  // the other items' blocks
    const u8 v = u8(g::rd8(setting(it.byte)));
    g::wr8(setting(it.byte), up ? increased(it.rule, v) : decreased(it.rule, v));
  } else {
    gx::skips(kDispatch + block_total(w));  // the item's block
  }
  return save_settings(at + 4u * u32(kCursorTest + kDispatch + block_total(w) + 2));
}

}  // namespace

// Start the settings mode: the test mode's entry, then mode 0x42.
GUEST_ROUTINE(80010360, 80010384) {
  gx::frame fr(24, 16, gx::charged);
  if (!screens::call0(kTestEntry, 0x80010368u)) return;
  g::wr32(kTopMode, MODE_SETTINGS);
  g::charge(3);  // the mode's three words
  fr.pop();
  g::ret();
}

// One pass of the settings mode. The call sites are placed by the steps'
// estimated words, laid out in their order: `w` counts the words from the
// routine's start, `site(moves)` is the jal after `moves` argument moves.
GUEST_ROUTINE(80010388, 80010A64) {
  u32 w = 0;
  auto site = [&w](u32 moves) {
    const u32 at = 0x80010388u + 4u * (w + moves);
    w += moves + 2;
    return at;
  };
  gx::frame fr(32, 24);
  g::charge(4 + 2);  // the frame's sp move and three stores; the 2 words of the estimate
  w += 4 + 2;
  if (!print(site(4), 14, 1, 0x802C29E4u, ATTR_NORMAL)) return;
  const u32 label_site = 0x80010388u + 4u * (w + 8 + 4);
  w += kLabelPass;
  for (s32 i = 0; i < kItems; ++i) {
    const u32 attr = g::rds16(kCursor) == i ? ATTR_SELECTED : ATTR_NORMAL;
    g::charge(8);
    if (!print(label_site, 5, 3 + 2 * i, g::rd32(kLabels + 4u * u32(i)), attr)) return;
    gx::pass_end(i + 1 < kItems, 3, kLabelPass);
  }
  for (s32 i = 0; i < kItems; ++i) {
    const item& it = kItemTable[i];
    const u32 attr = g::rds16(kCursor) == i ? ATTR_SELECTED : ATTR_NORMAL;
    const u32 v = g::rd8(setting(it.byte));
    g::charge(6);
    w += 6;
    if (it.kind == DIGITS) {
      if (!screens::print_dec(site(5), kValueColumn, 3 + 2 * i, s32(v), it.width, attr)) return;
    } else {
      g::charge(3);
      w += 3;
      if (!print(site(4), kValueColumn, 3 + 2 * i, g::rd32(it.texts + 4u * v), attr)) return;
    }
  }
  g::charge(kButtonTest);
  w += kButtonTest;
  if (g::rd16(controls::kP1Repeat) & P1_INCREASE) {
    if (!edit(0x80010388u + 4u * w, true)) return;
  } else {
    gx::skips(kIncreaseWords - kButtonTest);  // the increase
  }
  w += kIncreaseWords;  // and the decrease's button test
  g::charge(kButtonTest);
  if (g::rd16(controls::kP1Repeat) & P1_DECREASE) {
    if (!edit(0x80010388u + 4u * w, false)) return;
  } else {
    gx::skips(kDecreaseWords - kButtonTest);  // the decrease
  }
  w += kDecreaseWords - kButtonTest + kCursorWords + kButtonTest;  // on to the leave's first word
  const u32 repeat = g::rd16(controls::kP1Repeat);
  g::charge(kButtonTest);
  if (repeat & P1_UP) {
    g::wr16(kCursor, u16(g::rd16(kCursor) - 1u));
    const bool wrap = g::rds16(kCursor) < 0;
    if (wrap) g::wr16(kCursor, u16(kItems - 1));
    g::charge(kCursorStep + (wrap ? kCursorWrap : 0));
    gx::skips((wrap ? 0 : kCursorWrap) + kButtonTest + kCursorStep + kCursorWrap);  // the cursor's step down
  } else {
    gx::skips(kCursorStep + kCursorWrap);  // the cursor's step up
    g::charge(kButtonTest);
    if (repeat & P1_DOWN) {
      g::wr16(kCursor, u16(g::rd16(kCursor) + 1u));
      const bool wrap = g::rds16(kCursor) >= kItems;
      if (wrap) g::wr16(kCursor, 0);
      g::charge(kCursorStep + (wrap ? kCursorWrap : 0));
      gx::skips(wrap ? 0 : kCursorWrap);  // the wrap to item 0
    } else {
      gx::skips(kCursorStep + kCursorWrap);  // the cursor's step down
    }
  }
  g::charge(kButtonTest);
  if (g::rd16(controls::kP1New) & P1_LEAVE) {
    if (!clear_page(site(0))) return;
    if (!screens::call1(screens::kSetTextMode, site(1), 1)) return;
    if (!screens::call1(screens::kSetTextMode, site(1), 2)) return;
    if (!save_settings(site(2))) return;
    g::wr32(kTopMode, MODE_AFTER_SETTINGS);
    g::charge(2);
  } else {
    gx::skips(kLeave);  // the page's end
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
