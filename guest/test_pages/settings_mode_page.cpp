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

u8 increased(step_rule rule, u8 v) {
  switch (rule) {
    case WRAP_1_9: {
      const u8 n = u8(v + 1);
      return n == 10 ? 1 : n;
    }
    case TOGGLE:
      return v == 0 ? 1 : 0;
    case CYCLE_0_4: {
      const u8 n = u8(v + 1);
      return n >= 5 ? 0 : n;
    }
    case CYCLE_0_1: {
      const u8 n = u8(v + 1);
      return n >= 2 ? 0 : n;
    }
    case LEVEL:
      return v < 64 ? u8(v + 1) : v;
    case DOWN_ONLY:
      return 0;
  }
  return v;
}

u8 decreased(step_rule rule, u8 v) {
  switch (rule) {
    case WRAP_1_9: {
      const u8 n = u8(v - 1);
      return n == 0 ? 9 : n;
    }
    case TOGGLE:
      return v == 0 ? 1 : 0;
    case CYCLE_0_4:
      return v == 0 ? 4 : u8(v - 1);
    case CYCLE_0_1:
      return v == 0 ? 1 : u8(v - 1);
    case LEVEL:
      return v > 0 ? u8(v - 1) : v;
    case DOWN_ONLY:
      return v > 0 ? u8(v - 1) : v;
  }
  return v;
}

// Increase or decrease of the selected item (when there is one), then the save.
bool edit(u32 site, bool up) {
  g::pc(site);
  const s32 k = g::rds16(kCursor);
  g::charge(4);
  if (k >= 0 && k < kItems) {
    const item& it = kItemTable[k];
    const u8 v = u8(g::rd8(setting(it.byte)));
    g::wr8(setting(it.byte), up ? increased(it.rule, v) : decreased(it.rule, v));
    g::charge(8);
  }
  return save_settings(site + 0x10u);
}

}  // namespace

// Start the settings mode: the test mode's entry, then mode 0x42.
GUEST_ROUTINE(80010360, 80010384) {
  gx::frame fr(24, 16);
  if (!screens::call0(kTestEntry, 0x80010368u)) return;
  g::pc(0x80010370u);
  g::wr32(kTopMode, MODE_SETTINGS);
  g::charge(6);  // the frame, the mode's three words and the reload of ra
  fr.pop();
  g::ret();
}

// One pass of the settings mode.
GUEST_ROUTINE(80010388, 80010A64) {
  gx::frame fr(32, 24);
  if (!print(0x800103A8u, 14, 1, 0x802C29E4u, ATTR_NORMAL)) return;
  for (s32 i = 0; i < kItems; ++i) {
    g::pc(0x800103B8u);
    const u32 attr = g::rds16(kCursor) == i ? ATTR_SELECTED : ATTR_NORMAL;
    g::charge(8);
    if (!print(0x800103E0u, 5, 3 + 2 * i, g::rd32(kLabels + 4u * u32(i)), attr)) return;
    g::pc(0x800103E8u);
    g::loop(3);
  }
  for (s32 i = 0; i < kItems; ++i) {
    const item& it = kItemTable[i];
    const u32 site = 0x80010400u + 0x30u * u32(i);
    g::pc(site - 0x20u);
    const u32 attr = g::rds16(kCursor) == i ? ATTR_SELECTED : ATTR_NORMAL;
    const u32 v = g::rd8(setting(it.byte));
    g::charge(7);
    if (it.kind == DIGITS) {
      if (!screens::print_dec(site, kValueColumn, 3 + 2 * i, s32(v), it.width, attr)) return;
    } else {
      g::charge(3);
      if (!print(site, kValueColumn, 3 + 2 * i, g::rd32(it.texts + 4u * v), attr)) return;
    }
  }
  g::pc(0x80010650u);
  g::charge(3);
  if (g::rd16(controls::kP1Repeat) & P1_INCREASE) {
    if (!edit(0x80010660u, true)) return;
  }
  g::pc(0x800108C0u);
  g::charge(3);
  if (g::rd16(controls::kP1Repeat) & P1_DECREASE) {
    if (!edit(0x800108D0u, false)) return;
  }
  g::pc(0x800109A0u);
  const u32 repeat = g::rd16(controls::kP1Repeat);
  g::charge(3);
  if (repeat & P1_UP) {
    g::wr16(kCursor, u16(g::rd16(kCursor) - 1u));
    if (g::rds16(kCursor) < 0) g::wr16(kCursor, u16(kItems - 1));
    g::charge(8);
  } else if (repeat & P1_DOWN) {
    g::wr16(kCursor, u16(g::rd16(kCursor) + 1u));
    if (g::rds16(kCursor) >= kItems) g::wr16(kCursor, 0);
    g::charge(8);
  }
  g::pc(0x80010A00u);
  g::charge(3);
  if (g::rd16(controls::kP1New) & P1_LEAVE) {
    if (!clear_page(0x80010A10u)) return;
    if (!screens::call1(screens::kSetTextMode, 0x80010A18u, 1)) return;
    if (!screens::call1(screens::kSetTextMode, 0x80010A20u, 2)) return;
    if (!save_settings(0x80010A2Cu)) return;
    g::pc(0x80010A34u);
    g::wr32(kTopMode, MODE_AFTER_SETTINGS);
    g::charge(2);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
