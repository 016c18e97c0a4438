// The clock-setting screen on the text layer: the first frame's copy of the
// clock text, the highlighted field, stepping with the wrap of each field,
// the weekday recomputed for date fields, field moves and leaving.
#include <gtest/gtest.h>

#include "guest/controls/controls.h"
#include "guest/screens/tests/screen_test.h"

using namespace controls;

namespace {

constexpr u32 kFirst = 0x8000B160u;
constexpr u32 kEvery = 0x8000B1C0u;
constexpr u32 kClockText = 0x80500000u;

class ClockScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    const char* names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (u32 k = 0; k < 7; ++k) poke_str(kWeekdayNames + 4 * k, names[k]);
    for (u32 m = 0; m < 13; ++m) poke32(kMonthDayOffsets + 4 * m, 10 * m);
    record(kRtcSet);
  }
  void edit(const char* t, s32 field) {
    poke_str(kClockEditText, t);
    poke32(kClockField, u32(field));
  }
  bool frame(u16 repeat, u16 fresh = 0) {
    poke16(kP1Repeat, repeat);
    poke16(kP1New, fresh);
    recorded.clear();
    return run(kEvery);
  }
  std::string text() {
    std::string s;
    for (u32 i = 0; i < 22; ++i) s += char(peek8(kClockEditText + i));
    return s;
  }
};

}  // namespace

TEST_F(ClockScreenTest, TheFirstFrameCopiesTheClockTextAndMovesOn) {
  stub(screens::kClearPage);
  poke_str(kClockText, "24/03/15(FRI) 10:20:30");
  stub_ret(kRtcRead, kClockText);
  poke32(kClockField, 4);
  poke32(kTopMode, 0x21);
  fill(kClockEditText, 24, 0xEE);
  ASSERT_TRUE(run(kFirst));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{screens::kClearPage, kRtcRead}));
  EXPECT_EQ(text(), "24/03/15(FRI) 10:20:30");
  EXPECT_EQ(peek8(kClockEditText + 22), 0u);
  EXPECT_EQ(peek8(kClockEditText + 23), 0xEEu);
  EXPECT_EQ(peek32(kClockField), 0u);
  EXPECT_EQ(peek32(kTopMode), 0x22u);
}

TEST_F(ClockScreenTest, TheLineIsShownWithTheSelectedFieldHighlighted) {
  edit("99/02/01(XXX) 10:20:30", 4);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(cells_text(10, 6, 17, 0xE000), "99/02/01(XXX) 10:");
  EXPECT_EQ(cells_text(27, 6, 2, 0xD000), "20");
  EXPECT_EQ(cells_text(29, 6, 3, 0xE000), ":30");
  // The highlighted characters are those from before this frame's change.
  edit("99/02/01(XXX) 10:20:30", 0);
  ASSERT_TRUE(frame(0x80));
  EXPECT_EQ(cells_text(10, 6, 2, 0xD000), "99");
  EXPECT_EQ(text().substr(0, 2), "00");
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ClockScreenTest, FieldsStepAndWrap) {
  struct Case {
    const char* before;
    s32 field;
    u16 keys;
    const char* after;
  } cases[] = {
      {"99/01/01(SUN) 00:00:00", 0, 0x80, "00"}, {"00/01/01(SUN) 00:00:00", 0, 0x40, "99"},
      {"90/12/01(SUN) 00:00:00", 1, 0x80, "01"}, {"90/01/01(SUN) 00:00:00", 1, 0x40, "12"},
      {"90/02/31(SUN) 00:00:00", 2, 0x80, "01"}, {"90/02/01(SUN) 00:00:00", 2, 0x40, "31"},
      {"90/01/01(SUN) 23:00:00", 3, 0x80, "00"}, {"90/01/01(SUN) 00:00:00", 3, 0x40, "23"},
      {"90/01/01(SUN) 00:59:00", 4, 0x80, "00"}, {"90/01/01(SUN) 00:00:00", 5, 0x40, "59"},
      {"90/01/01(SUN) 00:00:41", 5, 0xC0, "41"},
  };
  const u32 pos[] = {0, 3, 6, 14, 17, 20};
  for (const auto& c : cases) {
    edit(c.before, c.field);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(frame(c.keys));
    EXPECT_EQ(text().substr(pos[c.field], 2), c.after) << c.before << " field " << c.field;
    // The field's tens and units: one divide by 10; a date field also the
    // weekday's remainder by 7.
    EXPECT_EQ(kq_n_divides - divides, c.field <= 2 ? 2u : 1u) << c.before << " field " << c.field;
  }
}

TEST_F(ClockScreenTest, TheWeekdayFollowsTheDateWhileADateFieldIsSelected) {
  struct Case {
    const char* date;
    const char* day;
  } cases[] = {
      // 124 + 30, +1 (a leap year past February), + 30 + 15 = 200: 4
      {"24/03/15(XXX) 00:00:00", "THU"},
      // 99 + 24 + 20 + 1 = 144: 4; no leap day for 99
      {"99/02/01(XXX) 00:00:00", "THU"},
      // 88 + 21, +1, + 30 + 1 = 141: 1
      {"88/03/01(XXX) 00:00:00", "MON"},
      // 87 is below 88: 187 + 46 + 50 + 5 = 288: 1
      {"87/05/05(XXX) 00:00:00", "MON"},
      // A leap year before March: 124 + 30 + 20 + 10 = 184: 2
      {"24/02/10(XXX) 00:00:00", "TUE"},
      // December, the last word of the month table: 101 + 25 + 120 + 25 = 271: 5
      {"01/12/25(XXX) 00:00:00", "FRI"},
      // 100 + 24, +1 (00 is a leap year), + 120 + 31 = 276: 3
      {"00/12/31(XXX) 00:00:00", "WED"},
  };
  for (const auto& c : cases) {
    edit(c.date, 2);
    ASSERT_TRUE(frame(0));
    EXPECT_EQ(text().substr(9, 3), c.day) << c.date;
  }
  // A time field keeps the letters; moving back recomputes them from the
  // next frame on.
  edit("24/03/15(XXX) 00:00:00", 3);
  ASSERT_TRUE(frame(0x20));
  EXPECT_EQ(text().substr(9, 3), "XXX");
  EXPECT_EQ(peek32(kClockField), 2u);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(text().substr(9, 3), "THU");
  // A month beyond the table reads guest memory behind the copy; the screen
  // goes on.
  edit("95/99/09(XXX) 00:00:00", 1);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ClockScreenTest, FieldMovesAndLeaving) {
  struct Case {
    s32 from;
    u16 keys;
    s32 to;
  } cases[] = {{0, 0x20, 5}, {5, 0x10, 0}, {2, 0x30, 1}, {3, 0x10, 4}, {1, 0, 1}};
  for (const auto& c : cases) {
    edit("90/01/01(SUN) 00:00:00", c.from);
    ASSERT_TRUE(frame(c.keys));
    EXPECT_EQ(s32(peek32(kClockField)), c.to);
  }
  struct Leave {
    u16 fresh;
    bool set;
    u32 mode;
  } leaves[] = {{0x100, false, 3}, {0x104, false, 3}, {0x004, true, 3}, {0x800, true, 3}, {0x0F3, false, 0x21}};
  for (const auto& l : leaves) {
    poke32(kTopMode, 0x21);
    edit("90/01/01(SUN) 00:00:00", 0);
    ASSERT_TRUE(frame(0, l.fresh));
    EXPECT_EQ(peek32(kTopMode), l.mode) << l.fresh;
    EXPECT_EQ(recorded.size(), l.set ? 1u : 0u) << l.fresh;
    if (l.set) {
      EXPECT_EQ(recorded[0].a0, kClockEditText);
    }
  }
}
