// What the test pages' tests share: the real text library drawing into the
// tilemap page, texts placed at the program-data addresses the pages use,
// menu-line tables, the switch words of one pass and the page stack.
#pragma once
#include <string>
#include <vector>

#include "guest/screens/tests/screen_test.h"
#include "guest/test_pages/test_pages.h"

class PageTest : public ScreenTest {
 protected:
  static constexpr u32 kFooter = 0x80450000u;
  static constexpr u32 kLineTexts = 0x80460000u;

  void SetUp() override {
    ScreenTest::SetUp();
    next_text_ = kLineTexts;
    poke_str(kFooter, "FOOTER");
    poke32(test_pages::kFooterWord, kFooter);
    stub(test_pages::kBlockWrite);
    stub(screens::kClearPage);
  }
  // A menu-line table of `n` lines "L0", "L1", ... at column 4 + k, row
  // 5 + k, opening page 30 + k.
  void lines(u32 table, u32 n) {
    for (u32 k = 0; k < n; ++k) {
      const std::string t = "L" + std::to_string(k);
      poke_str(next_text_, t.c_str());
      const u32 e = test_pages::line(table, k);
      poke16(e + test_pages::LINE_COLUMN, u16(4 + k));
      poke16(e + test_pages::LINE_ROW, u16(5 + k));
      poke32(e + test_pages::LINE_TEXT, next_text_);
      poke16(e + test_pages::LINE_PAGE, u16(30 + k));
      next_text_ += 8;
    }
  }
  // The attribute that line k of such a table is drawn with ('?' when its
  // text is not there).
  u32 line_attr(u32 k) {
    const std::string t = "L" + std::to_string(k);
    for (u32 attr : {0xD000u, 0xE000u, 0xF000u, 0xB000u, 0xC000u})
      if (cells_text(s32(4 + k), s32(5 + k), s32(t.size()), attr) == t) return attr;
    return 0;
  }
  // The switch words of one pass.
  void keys(u16 repeat, u16 fresh = 0, u16 idle = 0) {
    poke16(test_pages::kSwitchRepeat, repeat);
    poke16(test_pages::kSwitchNew, fresh);
    poke16(test_pages::kIdle, idle);
  }
  // Page p with cursor c opened from page `below` with cursor `below_cursor`.
  void on_page(u16 p, u16 c, u16 below = 7, u16 below_cursor = 2) {
    poke16(test_pages::kPageStack, below);
    poke16(test_pages::kPageStack + 2, below_cursor);
    poke16(test_pages::kPageDepth, 1);
    poke16(test_pages::kTestPage, p);
    poke16(test_pages::kCursor, c);
  }
  s16 page() { return s16(peek16(test_pages::kTestPage)); }
  s16 cursor() { return s16(peek16(test_pages::kCursor)); }
  s16 depth() { return s16(peek16(test_pages::kPageDepth)); }
  int count(u32 addr) const {
    int n = 0;
    for (const auto& c : calls()) n += c.addr == addr;
    return n;
  }
  // A text at a program-data address.
  void text(u32 addr, const char* s) { poke_str(addr, s); }
  bool footer_shown(s32 row = 27) { return cells_text(3, row, 6, 0xE000) == "FOOTER"; }

 private:
  u32 next_text_ = kLineTexts;
};
