// The setting edit pages of the test menu: each redraws one row of the
// settings menu below it with its label and value, steps one settings byte
// within its range, and on confirm saves the settings block and goes back.
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

namespace {

constexpr u32 kSecondText = 0x802C267Cu;

enum class shown { decimal_with_text, decimal, text };

struct edit_page {
  u32 byte;
  s32 row;
  u32 label;
  shown how;
  u32 table;  // value texts of a text-valued byte
  u32 low, high;
  u32 start;        // the routine's first address
  s32 value_moves;  // the words around the value's print its steps leave untold
};

// The split between the steps is an estimate: the frame 2 words, each print
// its moves and its jal pair, the blink's test 3 words (the normal
// attribute in its delay slot), the default's compare 5, the value's print
// with its moves (a text's lookup 4, the attribute chosen in a3), and the
// words around that print the member's range leaves (`value_moves`); a
// value with its text its test 3 and the blank's call; the byte's step, the
// confirm, the save's call, the POP and the end. The call sites are placed
// by these words: `w` counts them from the routine's start.
bool run_page(const edit_page& p) {
  u32 w = 2;  // the frame
  auto site = [&](u32 moves) {
    const u32 at = p.start + 4u * (w + moves);
    w += moves + 2;
    return at;
  };
  if (!print(site(4), 5, p.row, p.label, ATTR_SELECTED)) return false;
  if (p.how == shown::decimal_with_text) {
    if (!print(site(4), 22, p.row, kSecondText, ATTR_NORMAL)) return false;
  }
  g::charge(3 + p.value_moves);
  w += u32(3 + p.value_moves + 5);
  const bool blink = (g::rd16(kIdle) & 8) != 0;
  if (blink) gx::skips(5);  // the default's compare
  const u32 attr = blink ? ATTR_NORMAL : value_attr(setting(p.byte), default_of(p.byte));
  const u32 value = g::rd8(setting(p.byte));
  if (p.how == shown::text) {
    const u32 text = g::rd32(p.table + 4u * value);
    g::charge(4);
    w += 4;
    if (!gx::call_args(screens::kPrint, site(3), 3, 20, u32(p.row), text, attr)) return false;
  } else {
    if (!screens::print_dec(site(5), 20, p.row, s32(value), 1, attr)) return false;
  }
  if (p.how == shown::decimal_with_text) {
    g::charge(3);
    w += 3;
    const u32 blank = site(4);
    if (g::rd8(setting(p.byte)) == 1) {
      if (!screens::call4(screens::kPutTile, blank, 26, u32(p.row), 0x20, ATTR_NORMAL)) return false;
    } else {
      gx::skips(6);  // the blank's call with its moves
    }
  }
  byte_step(setting(p.byte), p.low, p.high);
  w += 24 + 3;  // the byte's step and the confirm's test
  if (confirmed()) {
    if (!save_settings(site(2))) return false;
    pop();
  } else {
    gx::skips(4 + 12);  // the save's call and the POP
  }
  return true;
}

bool page(const edit_page& p) {
  gx::frame fr(32, 24, gx::charged);
  if (!run_page(p)) return false;
  g::charge(2);
  fr.pop();
  g::ret();
  return true;
}

}  // namespace

GUEST_ROUTINE(8000CAB0, 8000CC10) { page({0x00, 7, 0x802C2654u, shown::decimal_with_text, 0, 1, 9, 0x8000CAB0u, 3}); }
GUEST_ROUTINE(8000CC14, 8000CD74) { page({0x01, 9, 0x802C2644u, shown::decimal_with_text, 0, 1, 9, 0x8000CC14u, 3}); }
GUEST_ROUTINE(8000CD78, 8000CE98) { page({0x02, 12, 0x802C2638u, shown::text, 0x8022A464u, 0, 1, 0x8000CD78u, 0}); }
GUEST_ROUTINE(8000D128, 8000D250) { page({0x04, 7, 0x802C26B8u, shown::decimal, 0, 1, 9, 0x8000D128u, 4}); }
GUEST_ROUTINE(8000D254, 8000D378) { page({0x05, 9, 0x802C26ACu, shown::text, 0x8022A410u, 0, 4, 0x8000D254u, 1}); }
GUEST_ROUTINE(8000D37C, 8000D49C) { page({0x07, 11, 0x802C269Cu, shown::text, 0x8022A458u, 0, 1, 0x8000D37Cu, 0}); }
