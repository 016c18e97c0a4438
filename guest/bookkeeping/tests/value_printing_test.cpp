// The value printers: counts and frame times, the dimmed zero (parts of a
// second or minute count as zero), the separators under the digits, and the
// field widths.
#include <gtest/gtest.h>

#include "guest/bookkeeping/bookkeeping.h"
#include "guest/screens/tests/screen_test.h"

using namespace bookkeeping;

namespace {

class ValuePrintingTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    poke_str(kHoursMinutesSep, "HM");
    poke_str(kHoursSecondsSep, "ABCD");
  }
  std::string row_text(s32 col, s32 row, int n, u32 attr) { return cells_text(col, row, n, attr); }
};

}  // namespace

TEST_F(ValuePrintingTest, Counts) {
  struct Case {
    s32 value, width;
    const char* shown;
    u32 attr;
  } cases[] = {{0, 4, "___0", 0xF000}, {1, 4, "___1", 0xD000}, {123456, 4, "3456", 0xD000}, {-12, 4, "_-12", 0xD000}};
  for (const auto& c : cases) {
    SetUp();
    args(10, 3, u32(c.value), u32(c.width));
    ASSERT_TRUE(run(0x80010C50u));
    EXPECT_EQ(row_text(10, 3, c.width, c.attr), c.shown) << c.value;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ValuePrintingTest, HoursAndMinutes) {
  struct Case {
    s32 frames;
    const char* shown;  // hours (4), separator, minutes (2)
    u32 attr;
  } cases[] = {
      {3599, "___0H00", 0xF000},
      {3600, "___0H01", 0xD000},
      {216000, "___1H00", 0xD000},
      {2147483647, "9942H03", 0xD000},
  };
  for (const auto& c : cases) {
    SetUp();
    args(5, 7, u32(c.frames), 4);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(0x80010C80u));
    // The frames by 3,600 and the minutes by 60: two divides (the
    // description names no multiply-high form); the remainder is
    // dividend less 60 times the quotient, by shifts.
    EXPECT_EQ(kq_n_divides - divides, 2u);
    EXPECT_EQ(row_text(5, 7, 7, c.attr), c.shown) << c.frames;
    TearDown();
  }
}

TEST_F(ValuePrintingTest, HoursMinutesAndSeconds) {
  struct Case {
    s32 frames;
    const char* shown;  // hours (4), separator, minutes, separator's 4th character, seconds
    u32 attr;
  } cases[] = {
      {59, "___0A00D00", 0xF000},     {60, "___0A00D01", 0xD000},         {119, "___0A00D01", 0xD000},
      {216000, "___1A00D00", 0xD000}, {2147483647, "9942A03D14", 0xD000},
  };
  for (const auto& c : cases) {
    SetUp();
    args(5, 7, u32(c.frames), 4);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(0x80010D80u));
    // The frames by 60, the seconds by 3,600 and by 60: three divides.
    EXPECT_EQ(kq_n_divides - divides, 3u);
    EXPECT_EQ(row_text(5, 7, 10, c.attr), c.shown) << c.frames;
    TearDown();
  }
}
