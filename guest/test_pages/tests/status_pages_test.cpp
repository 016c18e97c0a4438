// The status block (DIP switches through the board's real DIP register and
// the link state) and the status and three-line menu pages.
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/testing/board_wired.h"
#include "guest/cabinet_link/cabinet_link.h"
#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kStatusMenu = 0x8000D780u;
constexpr u32 kThreeLines = 0x8000D95Cu;

class StatusPagesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // All eight switches off. TearDown puts the same value back, so that a setting made by one
    // test does not reach the next.
    vdl_ctl_dsw = 0x00FF;
    text(0x802C25CCu, "STATUS");
    text(0x802C26CCu, "DIP");
    text(0x802C26D4u, "(");
    text(0x802C26E0u, "ON");
    text(0x802C2578u, "OFF");
    text(0x802C26E4u, "LINK");
    text(0x802C26ECu, "GOOD");
    text(0x802C26F4u, "SUM");
    text(0x802C258Cu, "LOST");
    text(0x802C2750u, "THREE");
    lines(0x8022A52Cu, 5);
    lines(0x8022A568u, 3);
  }
  void TearDown() override {
    vdl_ctl_dsw = 0x00FF;
    PageTest::TearDown();
  }
  // The attribute of each DIP digit 1-8.
  std::vector<u32> dip_attrs() {
    std::vector<u32> v;
    // A cell holds the attribute plus the character code, so taking off the expected digit leaves
    // the attribute: 0xF033 for switch 3 gives 0xF000. A wrong digit would leave an odd attribute,
    // so text and marking are checked together.
    for (s32 n = 0; n < 8; ++n) v.push_back(peek16(text_layer::cell(16 + n, 5)) - u32('1' + n));
    return v;
  }
};

}  // namespace

// A switch is on when its bit is 0, and the high byte is ignored. 0xFFFE has bit 0 clear, so
// switch 1 alone gets 0xD000; 0x0480 has bit 7 set in its low byte, so switch 8 alone gets 0xF000.
// Link state 0 shows "GOOD" and 1 shows "SUM"; the other values tried, 2 and 0xFFFF, both show
// "LOST".
TEST_F(StatusPagesTest, TheStatusBlockShowsTheDipSwitchesAndTheLinkState) {
  struct Case {
    u16 dsw;
    u16 state;
    std::vector<u32> attrs;
    const char* link;
    u32 link_attr;
  } cases[] = {
      {0x00FF, 0, std::vector<u32>(8, 0xF000), "GOOD", 0xE000},
      {0xFFFE, 1, {0xD000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000}, "SUM", 0xD000},
      {0x0480, 2, {0xD000, 0xD000, 0xD000, 0xD000, 0xD000, 0xD000, 0xD000, 0xF000}, "LOST", 0xD000},
      {0x0000, 0xFFFF, std::vector<u32>(8, 0xD000), "LOST", 0xD000},
  };
  for (const auto& c : cases) {
    vdl_ctl_dsw = c.dsw;
    poke16(prog::kLinkState, c.state);
    canary_rows(0, 10);
    ASSERT_TRUE(run(kStatusHeader));
    EXPECT_EQ(dip_attrs(), c.attrs) << std::hex << c.dsw;
    EXPECT_EQ(cells_text(16, 7, s32(std::string(c.link).size()), c.link_attr), c.link);
    EXPECT_EQ(cells_text(16, 2, 6, 0xE000), "STATUS");
    EXPECT_EQ(cells_text(10, 5, 3, 0xE000), "DIP");
    EXPECT_EQ(cells_text(25, 5, 1, 0xE000), "(");
    // The legend uses the same attributes as the digits, 0xD000 for on and 0xF000 for off, so the
    // two have to change together.
    EXPECT_EQ(cells_text(26, 5, 2, 0xD000), "ON");
    EXPECT_EQ(cells_text(29, 5, 3, 0xF000), "OFF");
    EXPECT_EQ(cells_text(10, 7, 4, 0xE000), "LINK");
    EXPECT_EQ(entry_at(24, 5), -1);  // nothing between the fields
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(StatusPagesTest, TheStatusMenuSpendsTheCoinsWhenItsThirdLineIsConfirmed) {
  // The block has its own test above; stubbed, it appears here as one call and draws nothing.
  stub(kStatusHeader);
  stub_ret(controls::kCoins, 3);
  stub(controls::kSpendCoins);
  on_page(11, 2);
  keys(0, 0x0200);
  ASSERT_TRUE(run(kStatusMenu));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kStatusHeader, screens::kClearPage, controls::kCoins, controls::kSpendCoins}));
  // The count returned by the coin routine is handed on as it is, so all 3 coins are spent, not
  // one.
  EXPECT_EQ(calls()[3].a[0], 3u);
  EXPECT_EQ(page(), 32);
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(peek16(kPageStack + 6), 2u);

  struct Case {
    u32 routine;
    s16 from;
    u16 repeat;
    s16 page;
    bool spends;
  } cases[] = {
      {kStatusMenu, 4, 0x2000, 7, false},  // to line 0: back
      {kStatusMenu, 1, 0, 31, false},
      {kThreeLines, 2, 0x2000, 7, false},
      {kThreeLines, 0, 0x1000, 32, false},  // line 2 of the three-line menu only opens
  };
  // The coin stub answers 3 in these cases too, so a missing spend comes from the chosen line and
  // not from an empty count.
  for (const auto& c : cases) {
    SetUp();
    stub(kStatusHeader);
    stub_ret(controls::kCoins, 3);
    stub(controls::kSpendCoins);
    on_page(11, u16(c.from));
    keys(c.repeat, 0x0200);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(page(), c.page) << std::hex << c.routine << " " << c.from;
    EXPECT_EQ(count(controls::kSpendCoins), 0);
    // These menus clear the page both when they go back and when they open a page.
    EXPECT_EQ(count(screens::kClearPage), 1);
    TearDown();
  }
}

// The line under the cursor has 0xD000 and the rest 0xE000. In the blink phase it takes 0xE000 as
// well, so all five lines look alike.
TEST_F(StatusPagesTest, MenuLinesBlinkAndTheFooterIsShown) {
  stub(kStatusHeader);
  on_page(11, 1);
  keys(0, 0, 0);
  ASSERT_TRUE(run(kThreeLines));
  EXPECT_EQ(cells_text(10, 2, 5, 0xE000), "THREE");
  EXPECT_EQ(line_attr(0), 0xE000u);
  EXPECT_EQ(line_attr(1), 0xD000u);
  EXPECT_TRUE(footer_shown());
  keys(0, 0, 8);
  ASSERT_TRUE(run(kStatusMenu));
  for (u32 k = 0; k < 5; ++k) EXPECT_EQ(line_attr(k), 0xE000u);
  // The three-line menu ran first without drawing the status block, so the one call comes from the
  // status menu.
  EXPECT_EQ(count(kStatusHeader), 1);
  EXPECT_EQ(page(), 11);
}
