// The real-time clock driver: the start-up writes, the date-time text read
// from the digit registers (in the register order, with the read control
// around it), and the registers set from a text with the weekday looked up.
#include <gtest/gtest.h>

#include "guest/controls/controls.h"
#include "guest/testing/routine_test.h"

using namespace controls;

namespace {

class ClockChipTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    const char* names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (u32 k = 0; k < 7; ++k) {
      poke_str(kWeekdayNames + 4 * k, names[k]);
    }
  }
  std::string text() {
    std::string s;
    for (u32 i = 0; i < 22; ++i) s += char(peek8(kRtcText + i));
    return s;
  }
};

}  // namespace

TEST_F(ClockChipTest, StartUpWritesTheControlRegisters) {
  ASSERT_TRUE(run(0x8000ADC0u));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{rtc_reg(15), 2, 7}, {rtc_reg(15), 2, 4}, {rtc_reg(13), 2, 0}}));
}

TEST_F(ClockChipTest, ReadingBuildsTheDateTimeText) {
  // Unmapped registers read 0.
  poke8(kRtcText + 22, 0xEE);
  ASSERT_TRUE(run(kRtcRead));
  EXPECT_EQ(text(), "00/00/00(SUN) 00:00:00");
  EXPECT_EQ(peek8(kRtcText + 22), 0xEEu);
  EXPECT_EQ(g::r(g::V0), kRtcText);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{rtc_reg(13), 2, 1}, {rtc_reg(13), 2, 0}}));
  std::vector<u32> order(routine_test::reads.begin(), routine_test::reads.end());
  std::vector<u32> want;
  for (u32 n : {11u, 10u, 9u, 8u, 7u, 6u, 12u, 12u, 12u, 5u, 4u, 3u, 2u, 1u, 0u}) want.push_back(rtc_reg(n));
  EXPECT_EQ(order, want);

  const u32 values[13] = {8, 5, 9, 4, 3, 2, 1, 3, 2, 1, 9, 9, 5};
  for (u32 n = 0; n < 13; ++n) script_read(rtc_reg(n), {values[n]});
  script_read(rtc_reg(0), {10});  // past 9: the character after "9"
  ASSERT_TRUE(run(kRtcRead));
  EXPECT_EQ(text(), "99/12/31(FRI) 23:49:5:");
}

TEST_F(ClockChipTest, SettingWritesTheDigitsAndTheWeekday) {
  struct Case {
    const char* text;
    std::vector<u32> regs;  // 11, 10, 9, 8, 7, 6, 12, 5, 4, 3, 2, 1, 0
  } cases[] = {
      {"95/12/31(WED) 23:59:58", {9, 5, 1, 2, 3, 1, 3, 2, 3, 5, 9, 5, 8}},
      {"01/02/03(XYZ) 04:05:06", {0, 1, 0, 2, 0, 3, 0, 0, 4, 0, 5, 0, 6}},
      {"7 /0:/\?\?(SAT)  1:2 :  ", {7, 0, 0, 10, 15, 15, 6, 0, 1, 2, 0, 0, 0}},
      // One letter off a name, the last or the first: no name matches.
      {"10/11/12(FRX) 13:14:15", {1, 0, 1, 1, 1, 2, 0, 1, 3, 1, 4, 1, 5}},
      {"20/09/19(XAT) 08:07:06", {2, 0, 0, 9, 1, 9, 0, 0, 8, 0, 7, 0, 6}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke_str(0x80500000u, c.text);
    g::r(g::A0, 0x80500000u);
    ASSERT_TRUE(run(kRtcSet));
    std::vector<chip_write> want{{rtc_reg(15), 2, 7}};
    const u32 order[] = {11, 10, 9, 8, 7, 6, 12, 5, 4, 3, 2, 1, 0};
    for (size_t i = 0; i < 13; ++i) want.push_back({rtc_reg(order[i]), 2, c.regs[i]});
    want.push_back({rtc_reg(15), 2, 4});
    EXPECT_EQ(chip_writes(), want) << c.text;
    TearDown();
  }
}
