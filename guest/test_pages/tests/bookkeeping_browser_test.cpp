// The bookkeeping browser: its items by page, the cursor's wrap over 3 or 2
// items, and what confirm does on each item.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kBrowser = 0x8000F124u, kBooksPage = 0x80012364u, kSubpage = 0x802CE7DCu;

// Each test pokes guest words, runs the browser for one pass, then reads back the printed cells,
// the recorded calls and the page state. The labels have to sit at the addresses the browser
// prints from, or the cell comparisons cannot match.
class BookkeepingBrowserTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    text(0x802C2660u, "LEAVE");
    text(0x802C293Cu, "NEXT");
    text(0x802C2948u, "CLEAR");
    record(kBooksPage);
    record(screens::kClearPage);
    on_page(9, 0);
  }
  // Keeps the addresses in call order and drops the arguments, so one comparison covers which
  // routines ran, in what order and how often.
  std::vector<u32> actions() const {
    std::vector<u32> v;
    for (const auto& r : recorded) v.push_back(r.addr);
    return v;
  }
};

}  // namespace

TEST_F(BookkeepingBrowserTest, ItemsFollowTheSubpage) {
  poke16(kSubpage, 0);
  poke16(kCursor, 2);
  ASSERT_TRUE(run(kBrowser));
  EXPECT_EQ(recorded[0].addr, kBooksPage);
  EXPECT_EQ(recorded[0].a0, 0u);
  EXPECT_EQ(cells_text(10, 25, 5, 0xE000), "LEAVE");
  EXPECT_EQ(cells_text(10, 21, 4, 0xE000), "NEXT");
  EXPECT_EQ(cells_text(10, 23, 5, 0xD000), "CLEAR");
  EXPECT_TRUE(footer_shown());

  SetUp();
  poke16(kSubpage, 4);
  poke16(kCursor, 1);
  // An idle count of 8 is in the off phase of the blink, so NEXT is expected in 0xE000 although
  // the cursor is on it.
  keys(0, 0, 8);
  ASSERT_TRUE(run(kBrowser));
  EXPECT_EQ(recorded[0].a0, 4u);
  EXPECT_EQ(cells_text(10, 23, 4, 0xE000), "NEXT");
  EXPECT_EQ(peek16(text_layer::cell(10, 21)), 0u);  // no clear item, nothing at row 21
}

TEST_F(BookkeepingBrowserTest, CursorWrapsOverTheItemsOfThePage) {
  // From cursor 1, 0x2000 leads to 2 on sub-page 0 but wraps to 0 on sub-page 3, which has two
  // items. With both bits set one step is taken, 0 to 1; a step each way would end on 0.
  struct Case {
    u16 subpage, cursor, repeat;
    s16 after;
  } cases[] = {{0, 1, 0x2000, 2}, {0, 1, 0x1000, 0}, {0, 2, 0x2000, 0}, {0, 0, 0x1000, 2},
               {3, 1, 0x2000, 0}, {3, 0, 0x1000, 1}, {3, 0, 0x3000, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kSubpage, c.subpage);
    poke16(kCursor, c.cursor);
    keys(c.repeat);
    ASSERT_TRUE(run(kBrowser));
    EXPECT_EQ(cursor(), c.after) << c.subpage << " " << c.cursor << " " << std::hex << c.repeat;
    TearDown();
  }
}

TEST_F(BookkeepingBrowserTest, ConfirmLeavesStepsOrOpensTheClearPage) {
  // NEXT counts the sub-page up and wraps after 5: 4 gives 5, 5 gives 0.
  struct Case {
    u16 subpage, cursor;
    bool cleared;
    s16 page, cursor_after, subpage_after;
  } cases[] = {
      {3, 0, true, 7, 2, 0},  // leave: back to the opener, first page next time
      {0, 1, true, 9, 1, 1}, {4, 1, true, 9, 1, 5},
      {5, 1, true, 9, 1, 0}, {0, 2, false, 29, 0, 0},  // clear question over this page
      {2, 5, true, 9, 5, 2},                           // any other cursor: cleared only
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kSubpage, c.subpage);
    on_page(9, c.cursor);
    keys(0, 0x0200);
    ASSERT_TRUE(run(kBrowser));
    EXPECT_EQ(actions(),
              c.cleared ? (std::vector<u32>{kBooksPage, screens::kClearPage}) : (std::vector<u32>{kBooksPage}))
        << c.subpage << " " << c.cursor;
    EXPECT_EQ(page(), c.page);
    EXPECT_EQ(cursor(), c.cursor_after);
    EXPECT_EQ(s16(peek16(kSubpage)), c.subpage_after);
    // The guest stack pointer must be back at its start whichever branch confirm took.
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
