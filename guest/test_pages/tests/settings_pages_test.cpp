// The two settings menu pages and the six setting edit pages on the text
// layer: values and their default marking, the blank for a value of 1,
// stepping with the wrap, and the confirm that saves or opens a page.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kFirstMenu = 0x8000C7E8u;
constexpr u32 kSecondMenu = 0x8000CE9Cu;

class SettingsPagesTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    lines(0x8022A4C0u, 4);
    lines(0x8022A4F0u, 5);
    text(0x802C25E8u, "FIRST");
    text(0x802C25D8u, "SECOND");
    text(0x802C2668u, "SUB");
    text(0x802C267Cu, "COINS");
    // Value texts of bytes 0x02, 0x05 and 0x07.
    const char* t2[] = {"OFF", "ON"};
    const char* t5[] = {"V0", "V1", "V2", "V3", "V4"};
    const char* t7[] = {"NO", "YES"};
    u32 at = 0x80470000u;
    auto table = [&](u32 words, const char** texts, u32 n) {
      for (u32 i = 0; i < n; ++i, at += 8) {
        poke_str(at, texts[i]);
        poke32(words + 4 * i, at);
      }
    };
    table(0x8022A464u, t2, 2);
    table(0x8022A410u, t5, 5);
    table(0x8022A458u, t7, 2);
    for (u32 i : {0u, 1u, 4u}) {
      poke8(setting(i), 3);
      poke8(default_of(i), 3);
    }
    for (u32 i : {2u, 5u, 7u}) {
      poke8(setting(i), 1);
      poke8(default_of(i), 0);
    }
    on_page(4, 1);
  }
  bool pass(u32 routine, u16 repeat = 0, u16 fresh = 0, u16 idle = 0) {
    keys(repeat, fresh, idle);
    canary_rows(0, 29);
    return run(routine);
  }
};

}  // namespace

TEST_F(SettingsPagesTest, TheFirstMenuShowsBytes0To2) {
  poke8(setting(1), 1);
  ASSERT_TRUE(pass(kFirstMenu, 0, 0, 8));
  EXPECT_EQ(cells_text(14, 2, 5, 0xE000), "FIRST");
  EXPECT_EQ(cells_text(11, 4, 3, 0xF000), "SUB");
  EXPECT_EQ(line_attr(1), 0xE000u);              // blink phase off
  EXPECT_EQ(cells_text(20, 7, 1, 0xF000), "3");  // default: 0xF000, never blinking
  EXPECT_EQ(cells_text(22, 7, 5, 0xE000), "COINS");
  EXPECT_EQ(cells_text(20, 9, 1, 0xD000), "1");
  EXPECT_EQ(cells_text(22, 9, 5, 0xE000), "COIN ");  // the blank at column 26 for a 1
  EXPECT_EQ(cells_text(20, 12, 2, 0xD000), "ON");
  EXPECT_TRUE(footer_shown());
  ASSERT_TRUE(pass(kFirstMenu));
  EXPECT_EQ(line_attr(1), 0xD000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SettingsPagesTest, TheSecondMenuShowsBytes4_5And7AndClearsTheAnswer) {
  poke8(setting(5), 4);
  poke8(default_of(5), 4);
  poke32(kConfirmChoice, 1);
  ASSERT_TRUE(pass(kSecondMenu));
  EXPECT_EQ(cells_text(14, 2, 6, 0xE000), "SECOND");
  EXPECT_EQ(cells_text(20, 7, 1, 0xF000), "3");
  EXPECT_EQ(cells_text(20, 9, 2, 0xF000), "V4");
  EXPECT_EQ(cells_text(20, 11, 3, 0xD000), "YES");
  EXPECT_EQ(peek32(kConfirmChoice), 0u);
}

TEST_F(SettingsPagesTest, ConfirmGoesBackOnLineZeroElseOpensWithoutClearing) {
  struct Case {
    u32 routine;
    s16 from;
    u16 repeat;
    s16 page;
    int clears;
  } cases[] = {
      {kFirstMenu, 3, 0x2000, 7, 1},  // moved to line 0: back
      {kSecondMenu, 4, 0x2000, 7, 1},
      {kFirstMenu, 2, 0, 32, 0},        // line 2 opens page 32
      {kSecondMenu, 0, 0x1000, 34, 0},  // moved back to line 4
  };
  for (const auto& c : cases) {
    SetUp();
    on_page(4, u16(c.from));
    ASSERT_TRUE(pass(c.routine, c.repeat, 0x0200));
    EXPECT_EQ(page(), c.page);
    EXPECT_EQ(count(screens::kClearPage), c.clears);
    EXPECT_EQ(depth(), c.clears ? 0 : 2);
    TearDown();
  }
}

namespace {

struct edit_page {
  u32 routine, byte;
  s32 row;
  u32 label;
  bool second_text;
  u8 low, high;
  const char* shown_at_1;  // the value 1 as the page shows it
};
constexpr edit_page kEditPages[] = {
    {0x8000CAB0u, 0x00, 7, 0x802C2654u, true, 1, 9, "1"},    {0x8000CC14u, 0x01, 9, 0x802C2644u, true, 1, 9, "1"},
    {0x8000CD78u, 0x02, 12, 0x802C2638u, false, 0, 1, "ON"}, {0x8000D128u, 0x04, 7, 0x802C26B8u, false, 1, 9, "1"},
    {0x8000D254u, 0x05, 9, 0x802C26ACu, false, 0, 4, "V1"},  {0x8000D37Cu, 0x07, 11, 0x802C269Cu, false, 0, 1, "YES"},
};

}  // namespace

TEST_F(SettingsPagesTest, EditPagesDrawTheirRowAndStepTheirByte) {
  for (const auto& p : kEditPages) {
    SetUp();
    text(p.label, "LABEL");
    poke8(setting(p.byte), 1);
    poke8(default_of(p.byte), 1);
    ASSERT_TRUE(pass(p.routine));
    EXPECT_EQ(cells_text(5, p.row, 5, 0xD000), "LABEL") << std::hex << p.routine;
    const s32 len = s32(std::string(p.shown_at_1).size());
    EXPECT_EQ(cells_text(20, p.row, len, 0xF000), p.shown_at_1);
    if (p.second_text) {
      EXPECT_EQ(cells_text(22, p.row, 5, 0xE000), "COIN ");
    } else {
      EXPECT_EQ(entry_at(26, p.row), -1);
    }
    // Blink phase: 0xE000 whatever the value.
    ASSERT_TRUE(pass(p.routine, 0, 0, 8));
    EXPECT_EQ(cells_text(20, p.row, len, 0xE000), p.shown_at_1);
    // A value off its default: 0xD000.
    poke8(default_of(p.byte), 0x40);
    ASSERT_TRUE(pass(p.routine));
    EXPECT_EQ(cells_text(20, p.row, len, 0xD000), p.shown_at_1);

    // Steps: down from the minimum gives the maximum, up from the maximum
    // the minimum; both bits step down.
    struct Step {
      u8 from;
      u16 repeat;
      u8 to;
    } steps[] = {{p.low, 0x2000, p.high}, {p.high, 0x1000, p.low}, {p.high, 0x3000, u8(p.high - 1)}};
    for (const auto& s : steps) {
      poke8(setting(p.byte), s.from);
      ASSERT_TRUE(pass(p.routine, s.repeat));
      EXPECT_EQ(peek8(setting(p.byte)), s.to) << std::hex << p.routine << " " << int(s.from);
    }
    EXPECT_EQ(count(kBlockWrite), 0);
    // A step and the confirm in one pass: the stepped value is saved, then
    // back to the menu without a clear page.
    on_page(33, 0, 4, 1);
    poke8(setting(p.byte), p.high);
    bool saved_stepped = false;
    stub(kBlockWrite, [&](u32) { saved_stepped = peek8(setting(p.byte)) == p.low; });
    ASSERT_TRUE(pass(p.routine, 0x1000, 0x0200));
    EXPECT_TRUE(saved_stepped);
    ASSERT_EQ(count(kBlockWrite), 1);
    EXPECT_EQ(calls().back().a[0], 2u);
    EXPECT_EQ(calls().back().a[1], kSettings);
    EXPECT_EQ(page(), 4);
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(count(screens::kClearPage), 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SettingsPagesTest, OutOfRangeBytesStepBackIntoRange) {
  struct Case {
    u32 routine, byte;
    u8 from;
    u16 repeat;
    u8 to;
  } cases[] = {
      {0x8000CAB0u, 0x00, 0, 0x2000, 9},  {0x8000CAB0u, 0x00, 0, 0x1000, 1}, {0x8000D128u, 0x04, 12, 0x2000, 11},
      {0x8000D128u, 0x04, 12, 0x1000, 1}, {0x8000D254u, 0x05, 7, 0x2000, 6}, {0x8000D254u, 0x05, 7, 0x1000, 0},
      {0x8000CD78u, 0x02, 5, 0x2000, 4},  {0x8000D37Cu, 0x07, 5, 0x1000, 0},
  };
  for (const auto& c : cases) {
    poke8(setting(c.byte), c.from);
    ASSERT_TRUE(pass(c.routine, c.repeat));
    EXPECT_EQ(peek8(setting(c.byte)), c.to) << std::hex << c.routine;
  }
}
