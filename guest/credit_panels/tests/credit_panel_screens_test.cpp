// Credit panel screens and the fraction display routines: the blink of the
// panel line, blanking its area when a coin comes in or the game is paused,
// the values handed to the panel line, and the fraction display on row 28.
#include <gtest/gtest.h>

#include "guest/credit_panels/tests/credit_test.h"

using namespace credit_panels;

namespace {

struct screen {
  u32 addr;
  s32 row;       // panel row; 0 for the fraction display alone
  s32 text_col;  // where "COINS" (length 6 + 3) starts on row 28
  u32 attr;
};
const screen kScreens[] = {
    {0x8001B4B0u, 0, 30, 0xE000},  {0x8001B634u, 0, 30, 0xE000}, {0x8001B7B8u, 19, 30, 0xD000},
    {0x8001BA88u, 19, 30, 0xE000}, {0x8001BD58u, 19, 1, 0xC000}, {0x8001C9A8u, 21, 1, 0xE000},
};

class CreditPanelScreensTest : public CreditTest {
 protected:
  void SetUp() override {
    CreditTest::SetUp();
    area_blank_at_call = false;
    record(kDigitLine, [this] { area_blank_at_call = area_blank(line_row); });
  }
  bool area_blank_at_call;
  s32 line_row = 19;

  // Rows r - 1 to r + 1 as the blanked area leaves them, canaries around.
  static std::string area_row(s32 first, s32 last) {
    std::string s(40, '?');
    for (s32 c = first; c <= last; ++c) s[size_t(c)] = '_';
    return s;
  }
  bool area_blank(s32 r) {
    return row_text(0, r - 1, 40, 0) == area_row(15, 24) && row_text(0, r, 40, 0) == area_row(3, 36) &&
           row_text(0, r + 1, 40, 0) == area_row(3, 36);
  }
  bool area_untouched(s32 r) {
    for (s32 row = r - 1; row <= r + 1; ++row)
      if (row_text(0, row, 40, 0) != std::string(40, '?')) return false;
    return true;
  }
  static std::string fraction(s32 col, const std::string& msg) {
    std::string s(64, '?');
    for (size_t i = 0; i < msg.size(); ++i) s[size_t(col) + i] = msg[i];
    return s;
  }
};

}  // namespace

TEST_F(CreditPanelScreensTest, InTheBlankPhaseTheAreaIsBlankedAndRow28StillWritten) {
  for (const auto& s : kScreens) {
    SetUp();
    coins(1, 2);
    poke32(kStepCounter, 0x20);
    ASSERT_TRUE(run(s.addr));
    EXPECT_TRUE(recorded.empty()) << std::hex << s.addr;
    if (s.row) {
      EXPECT_TRUE(area_blank(s.row)) << std::hex << s.addr;
    } else {
      EXPECT_TRUE(area_untouched(19) && area_untouched(21)) << std::hex << s.addr;
    }
    // "COINS" then its length field's gap column, untouched.
    EXPECT_EQ(row_text(0, 28, 64, s.attr), fraction(s.text_col, "COINS?1/2")) << std::hex << s.addr;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(CreditPanelScreensTest, InTheShownPhaseThePanelLineGetsTheValuesAsRead) {
  struct Case {
    u32 flag;
    s16 pause;
    bool blanked;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {0x100, -1, true}};
  for (const auto& s : kScreens) {
    if (!s.row) continue;
    for (const auto& c : cases) {
      SetUp();
      line_row = s.row;
      coins(12, 14);
      poke32(kCreditAdded, c.flag);
      poke16(kPause, u16(c.pause));
      poke32(kStepCounter, 0x5F);  // bit 0x20 clear; bit 0x40 does not matter here
      ASSERT_TRUE(run(s.addr));
      EXPECT_EQ(recorded, (std::vector<arg_record>{{kDigitLine, 20, u32(s.row), 12, 14, 1}})) << std::hex << s.addr;
      EXPECT_EQ(area_blank_at_call, c.blanked) << std::hex << s.addr << " " << c.flag << " " << c.pause;
      if (!c.blanked) {
        EXPECT_TRUE(area_untouched(s.row));
      }
      EXPECT_EQ(row_text(0, 28, 64, s.attr), fraction(s.text_col, "COINS?9/9")) << std::hex << s.addr;
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(CreditPanelScreensTest, TheFractionDisplayFollowsTheCoinState) {
  // Right-aligned: the last tile on column 38; from column 1: starts there.
  struct Case {
    s32 count, setting;
    u32 screen;
    s32 col;
    const char* msg;
  } cases[] = {
      {3, 2, 0x8001B4B0u, 29, "SURPLUS3/2"},
      {2, 2, 0x8001B634u, 30, "COINS?2/2"},
      {-1, 2, 0x8001BA88u, 30, "COINS?0/2"},
      {0, 0, 0x8001B7B8u, 35, "FREE"},
      {4, -2, 0x8001BD58u, 1, "FREE"},
      {12, 3, 0x8001C9A8u, 1, "SURPLUS9/3"},
      // The fraction routines' message alone, ending at column 38 too.
      {0, 0, 0x8001B4B0u, 35, "FREE"},
      {5, -1, 0x8001B634u, 35, "FREE"},
  };
  for (const auto& c : cases) {
    SetUp();
    coins(c.count, c.setting);
    poke32(kStepCounter, 0x20);
    ASSERT_TRUE(run(c.screen));
    const u32 attr = c.screen == 0x8001B7B8u ? 0xD000 : c.screen == 0x8001BD58u ? 0xC000 : 0xE000;
    EXPECT_EQ(row_text(0, 28, 64, attr), fraction(c.col, c.msg)) << c.count << " " << c.setting;
    TearDown();
  }
}
