// The switch test page: each line's held or not-held text, the coin count
// with its thousands text and coin-state marking, and leaving with the two
// switches held together.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kPage = 0x8000DD1Cu;

class SwitchTestPageTest : public PageTest {
 protected:
  u32 coin_state = 0;
  void SetUp() override {
    PageTest::SetUp();
    coin_state = 0;
    stub(kStatusHeader);
    stub(0x8009D2F8u, [this](u32) { g::r(g::V0, coin_state); });
    const u16 masks[8] = {0x0001, 0x0002, 0x0004, 0x0040, 0x0080, 0x0300, 0x1000, 0x4000};
    for (u32 i = 0; i < 8; ++i) {
      const u32 name = 0x80480000u + 8 * i;
      poke_str(name, ("SW" + std::to_string(i)).c_str());
      poke32(0x8011AA68u + 8 * i, name);
      poke16(0x8011AA68u + 8 * i + 4, masks[i]);
    }
    const char* counts[] = {"K0", "K1", "K2", "K3"};
    for (u32 q = 0; q < 4; ++q) {
      poke_str(0x80481000u + 8 * q, counts[q]);
      poke32(0x802C27F4u + 4 * q, 0x80481000u + 8 * q);
    }
    text(0x80482000u, "UP");
    text(0x80482008u, "ON");
    poke32(0x8022A450u, 0x80482000u);
    poke32(0x8022A454u, 0x80482008u);
    text(0x802C270Cu, "SWITCHES");
    text(0x8011AAA8u, "HOLD TO LEAVE");
    on_page(23, 0, 20, 5);
  }
  bool pass(u16 held, u16 fresh = 0, s32 coins = 0) {
    poke16(kSwitchNow, held);
    keys(0, fresh);
    poke32(controls::kPendingCoins, u32(coins));
    canary_rows(0, 29);
    return run(kPage);
  }
};

}  // namespace

TEST_F(SwitchTestPageTest, EachLineShowsWhetherItsSwitchesAreHeld) {
  ASSERT_TRUE(pass(0x0204));
  EXPECT_EQ(cells_text(6, 9, 8, 0xE000), "SWITCHES");
  for (u32 i = 0; i < 8; ++i) {
    const s32 row = 11 + 2 * s32(i);
    EXPECT_EQ(cells_text(10, row, 3, 0xE000), "SW" + std::to_string(i));
    if (i == 0) continue;  // line 0's state text lies under the count
    const bool on = i == 2 || i == 5;
    EXPECT_EQ(cells_text(22, row, 2, on ? 0xD000 : 0xE000), on ? "ON" : "UP") << i;
  }
  EXPECT_EQ(cells_text(6, 27, 13, 0xE000), "HOLD TO LEAVE");
  EXPECT_FALSE(footer_shown());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SwitchTestPageTest, TheCoinCountWithItsThousandsText) {
  struct Case {
    s32 coins;
    const char* digits;
    const char* text;
  } cases[] = {{0, "__0", "K0"},    {7, "__7", "K0"},    {999, "999", "K0"}, {1000, "__0", "K1"},
               {3999, "999", "K3"}, {4321, "321", "K3"}, {-5, "_-5", "K0"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(pass(0, 0, c.coins));
    EXPECT_EQ(cells_text(22, 11, 3, 0xE000), c.digits) << c.coins;
    EXPECT_EQ(cells_text(26, 11, 2, 0xE000), c.text) << c.coins;
  }
  coin_state = 0x8000;
  ASSERT_TRUE(pass(0, 0, 1234));
  EXPECT_EQ(cells_text(26, 11, 2, 0xD000), "K1");
  EXPECT_EQ(cells_text(22, 11, 3, 0xE000), "234");
}

TEST_F(SwitchTestPageTest, LeavingNeedsBothSwitchesHeldAndOneNew) {
  struct Case {
    u16 held, fresh;
    bool leaves;
  } cases[] = {{0x0200, 0x0200, false}, {0x1000, 0x1000, false}, {0x1200, 0x0200, true},
               {0x1200, 0x1000, true},  {0x1200, 0x1200, true},  {0x1200, 0, false}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(pass(c.held, c.fresh));
    EXPECT_EQ(page(), c.leaves ? 20 : 23) << c.held << " " << c.fresh;
    EXPECT_EQ(count(screens::kClearPage), c.leaves ? 1 : 0);
    TearDown();
  }
}

// The coin count's n / 1000 is a divide (the description names no multiply
// for it; the remainder is n - 1000 q), one on every pass: the printer
// stubbed so that only the page's own are counted.
TEST_F(SwitchTestPageTest, TheThousandsAreADivide) {
  stub(screens::kPrintDec);
  for (const s32 coins : {0, 999, 1000, 4321, -5}) {
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(pass(0, 0, coins));
    EXPECT_EQ(kq_n_divides - divides, 1u) << coins;
    EXPECT_EQ(kq_n_mults - mults, 0u) << coins;
  }
}
