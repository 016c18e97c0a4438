// The notice page: its line, the one-position cursor, leaving on confirm.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

// With one position, a step either way from 0 comes back to 0. When both step bits are set, 0x2000
// decides and its path checks just the upper end, so -2 becomes -1 and stays there.
TEST_F(PageTest, NoticeShowsItsLineAndLeavesOnConfirm) {
  struct Case {
    u16 cursor, repeat, fresh;
    s16 page, cursor_after;
    bool cleared;
  } cases[] = {
      {0, 0x2000, 0, 12, 0, false},       {0, 0x1000, 0, 12, 0, false},
      {0, 0x3000, 0, 12, 0, false},       {0xFFFF, 0x3000, 0, 12, 0, false},  // down only: -1 + 1
      {0xFFFE, 0x3000, 0, 12, -1, false}, {0, 0, 0x0200, 7, 2, true},
  };
  for (const auto& c : cases) {
    SetUp();
    text(0x802C2998u, "NOTICE");
    int clears = 0;
    s16 page_at_clear = -1;
    // This stub replaces the plain one from SetUp to catch the page number at the moment of the
    // clear. The start value -1 matches no page used here.
    stub(screens::kClearPage, [&](u32) {
      ++clears;
      page_at_clear = page();
    });
    on_page(12, c.cursor);
    keys(c.repeat, c.fresh, 8);
    ASSERT_TRUE(run(0x8000FD60u));
    EXPECT_EQ(cells_text(14, 14, 6, 0xD000), "NOTICE");
    EXPECT_EQ(page(), c.page);
    EXPECT_EQ(cursor(), c.cursor_after) << c.cursor << " " << std::hex << c.repeat;
    EXPECT_EQ(clears, c.cleared ? 1 : 0);
    if (c.cleared) {
      EXPECT_EQ(page_at_clear, 12);  // cleared first, then the stack popped
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
