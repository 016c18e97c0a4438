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
  u32 site;         // first call site
  s32 value_moves;  // the words around the value's print its steps leave untold
};

// The split between the steps is an estimate: the blink's test 3 words (the
// normal attribute in its delay slot), the default's compare 5, the value's
// print with its moves (a text's lookup 4, the attribute chosen in a3), and
// the words around that print the member's range leaves (`value_moves`).
bool run_page(const edit_page& p) {
  if (!print(p.site, 5, p.row, p.label, ATTR_SELECTED)) return false;
  if (p.how == shown::decimal_with_text) {
    if (!print(p.site + 0x14, 22, p.row, kSecondText, ATTR_NORMAL)) return false;
  }
  g::pc(p.site + 0x1C);
  g::charge(3 + p.value_moves);
  const bool blink = (g::rd16(kIdle) & 8) != 0;
  if (blink) gx::skips(5);  // the default's compare
  const u32 attr = blink ? ATTR_NORMAL : value_attr(setting(p.byte), default_of(p.byte));
  const u32 value = g::rd8(setting(p.byte));
  if (p.how == shown::text) {
    const u32 text = g::rd32(p.table + 4u * value);
    g::charge(4);
    if (!gx::call_args(screens::kPrint, p.site + 0x50, 3, 20, u32(p.row), text, attr)) return false;
  } else {
    if (!screens::print_dec(p.site + 0x50, 20, p.row, s32(value), 1, attr)) return false;
  }
  if (p.how == shown::decimal_with_text) {
    g::pc(p.site + 0x58);
    g::charge(3);
    if (g::rd8(setting(p.byte)) == 1) {
      if (!screens::call4(screens::kPutTile, p.site + 0x70, 26, u32(p.row), 0x20, ATTR_NORMAL)) return false;
    } else {
      gx::skips(6);  // the blank's call with its moves
    }
  }
  g::pc(p.site + 0x78);
  byte_step(setting(p.byte), p.low, p.high);
  if (confirmed()) {
    if (!save_settings(p.site + 0xA0)) return false;
    g::pc(p.site + 0xA8);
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

GUEST_ROUTINE(8000CAB0, 8000CC10) { page({0x00, 7, 0x802C2654u, shown::decimal_with_text, 0, 1, 9, 0x8000CAC0u, 3}); }
GUEST_ROUTINE(8000CC14, 8000CD74) { page({0x01, 9, 0x802C2644u, shown::decimal_with_text, 0, 1, 9, 0x8000CC24u, 3}); }
GUEST_ROUTINE(8000CD78, 8000CE98) { page({0x02, 12, 0x802C2638u, shown::text, 0x8022A464u, 0, 1, 0x8000CD88u, 0}); }
GUEST_ROUTINE(8000D128, 8000D250) { page({0x04, 7, 0x802C26B8u, shown::decimal, 0, 1, 9, 0x8000D138u, 4}); }
GUEST_ROUTINE(8000D254, 8000D378) { page({0x05, 9, 0x802C26ACu, shown::text, 0x8022A410u, 0, 4, 0x8000D264u, 1}); }
GUEST_ROUTINE(8000D37C, 8000D49C) { page({0x07, 11, 0x802C269Cu, shown::text, 0x8022A458u, 0, 1, 0x8000D38Cu, 0}); }
