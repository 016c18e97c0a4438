// The two settings menu pages of the test menu: menus whose lines open the
// setting edit pages, with the current value of three settings bytes beside
// them (marked when it differs from its default).
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

namespace {

constexpr u32 kSubtitle = 0x802C2668u;
constexpr u32 kSecondText = 0x802C267Cu;  // behind the two decimal values of the first page

// A menu page's frame: title, subtitle, lines; its values drawn between the
// lines and the footer; then the cursor and the confirm switch.
struct menu_page {
  u32 title, lines;
  s32 count;
  u32 site;  // first call site
};

bool draw_head(const menu_page& p) {
  if (!print(p.site, 14, 2, p.title, ATTR_NORMAL)) return false;
  if (!print(p.site + 0x18, 11, 4, kSubtitle, ATTR_DEFAULT)) return false;
  return draw_lines(p.site + 0x60, p.lines, p.count, g::rds16(kCursor));
}

// A decimal value at column 20 of `row` in a one-character field.
bool decimal(u32 site, u32 byte, s32 row) {
  const u32 attr = value_attr(setting(byte), default_of(byte));
  return screens::print_dec(site, 20, row, s32(g::rd8(setting(byte))), 1, attr);
}

// A text value: the text whose address is word `value` of `table`.
bool text_value(u32 site, u32 byte, s32 row, u32 table) {
  const u32 attr = value_attr(setting(byte), default_of(byte));
  const u32 text = g::rd32(table + 4u * g::rd8(setting(byte)));
  g::charge(5);
  return print(site, 20, row, text, attr);
}

// The blank over the second text's fifth cell when the value is 1.
bool blank_for_one(u32 site, u32 byte, s32 row) {
  g::charge(3);
  if (g::rd8(setting(byte)) != 1) {
    gx::skips(6);  // the blank's call with its moves
    return true;
  }
  return screens::call4(screens::kPutTile, site, 26, u32(row), 0x20, ATTR_NORMAL);
}

// Cursor, then confirm: line 0 back to the page below, any other line
// opens its page over this screen. The back arm is 16 words with its jump
// over the open arm, the open arm 14 with the page number's load. `at` is
// its first word: the clear's call follows the cursor's 24 words and the
// two tests.
bool leave_or_open(const menu_page& p, u32 at) {
  cursor_step(p.count);
  if (!confirmed()) {
    gx::skips(3 + 16 + 14);  // the line's read and both arms
    return true;
  }
  const s32 k = g::rds16(kCursor);
  g::charge(3);
  if (k == 0) {
    if (!clear_page(at + 4 * (24 + 3 + 3))) return false;
    pop();
    g::charge(2);
    gx::skips(14);  // the open arm
  } else {
    push(u32(s32(g::rds16(line(p.lines, u32(k)) + LINE_PAGE))));
    gx::skips(16);  // the back arm
  }
  return true;
}

}  // namespace

// Bytes 0x00 and 0x01 in decimal (with the second text) and byte 0x02 as text.
GUEST_ROUTINE(8000C7E8, 8000CAAC) {
  // The split between the steps is an estimate (here and in 0x8000CE9C), and
  // so are the call sites placed by it: each call after its moves and the
  // words of the steps before it.
  gx::frame fr(48, 40, gx::charged);
  const menu_page page{0x802C25E8u, 0x8022A4C0u, 4, 0x8000C800u};
  if (!draw_head(page)) return;
  if (!print(0x8000C888u, 22, 7, kSecondText, ATTR_NORMAL)) return;
  if (!print(0x8000C8A0u, 22, 9, kSecondText, ATTR_NORMAL)) return;
  if (!decimal(0x8000C8D0u, 0x00, 7)) return;
  if (!blank_for_one(0x8000C8F4u, 0x00, 7)) return;
  if (!decimal(0x8000C924u, 0x01, 9)) return;
  if (!blank_for_one(0x8000C948u, 0x01, 9)) return;
  if (!text_value(0x8000C988u, 0x02, 12, 0x8022A464u)) return;
  if (!footer(0x8000C9A8u)) return;
  if (!leave_or_open(page, 0x8000C9B0u)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Byte 0x04 in decimal, bytes 0x05 and 0x07 as text; clears the answer of
// the two-way pages on every call.
GUEST_ROUTINE(8000CE9C, 8000D124) {
  gx::frame fr(48, 40, gx::charged);
  g::charge(5);  // the saves of five registers
  const menu_page page{0x802C25D8u, 0x8022A4F0u, 5, 0x8000CEC8u};
  if (!draw_head(page)) return;
  if (!decimal(0x8000CF68u, 0x04, 7)) return;
  if (!text_value(0x8000CFA8u, 0x05, 9, 0x8022A410u)) return;
  if (!text_value(0x8000CFE8u, 0x07, 11, 0x8022A458u)) return;
  if (!footer(0x8000D008u)) return;
  if (!leave_or_open(page, 0x8000D010u)) return;
  g::wr32(kConfirmChoice, 0);
  g::charge(2 + 5);  // the store and the five reloads
  fr.pop();
  g::ret();
}
