// Tests 0 and 1 of the device-test page: the K4F6 status shown bit by bit
// against 0x008E, the flag cleared by test 0's set-up and set and awaited by
// test 1's, and the memory test stepped a frame at a time.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/testing/board_wired.h"
#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

constexpr u32 kTest0Setup = 0x80111FD8u, kTest0Run = 0x8011201Cu;
constexpr u32 kTest1Setup = 0x801122D8u, kTest1Run = 0x80112348u;
constexpr u32 kGood = 0x80403000u, kBad = 0x80403010u;  // the two strings
constexpr u32 kRows[12] = {5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27};

class K4f6StatusTestsTest : public SystemPageTest {
 protected:
  void SetUp() override {
    SystemPageTest::SetUp();
    poke32(kMatchAttrs, 0x4000);
    poke32(kMatchAttrs + 4, 0x2000);
    poke32(kMatchTexts, kGood);
    poke32(kMatchTexts + 4, kBad);
  }
  // The text calls of one frame of test 0 for status s with the rows listed
  // as mismatching.
  static std::vector<page_call> shown(u32 s, std::vector<u32> bad_rows) {
    std::vector<page_call> v{{kPrintHex4, 32, 3, s == 0x008E ? 0x4000u : 0x2000u, s}};
    for (u32 row : kRows) {
      const bool bad = std::find(bad_rows.begin(), bad_rows.end(), row) != bad_rows.end();
      v.push_back({kPrintString, 32, row, bad ? 0x2000u : 0x4000u, bad ? kBad : kGood});
    }
    return v;
  }
};

}  // namespace

TEST_F(K4f6StatusTestsTest, Test0ShowsTheStatusAndItsBitsAgainst008E) {
  struct status_case {
    u32 status;
    std::vector<u32> bad_rows;
  } cases[] = {
      {0x008E, {}},
      {0x808E, {5}},
      {0x0000, {13, 21, 23, 25}},
      {0x4C8E, {7}},  // bits 14 and 11 show only in the hexadecimal value
      {0x0771, {7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27}},
      // One bit off at a time (bit 15 above): bits 10 to 0 shown on rows 7 to 27.
      {0x048E, {7}},
      {0x028E, {9}},
      {0x018E, {11}},
      {0x000E, {13}},
      {0x00CE, {15}},
      {0x00AE, {17}},
      {0x009E, {19}},
      {0x0086, {21}},
      {0x008A, {23}},
      {0x008C, {25}},
      {0x008F, {27}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kDeviceStep, 3);
    script_read(kK4f6Status, {c.status, 0xFFFF});
    ASSERT_TRUE(run(kTest0Run));
    EXPECT_EQ(text_calls(), shown(c.status, c.bad_rows)) << std::hex << c.status;
    EXPECT_EQ(reads_of(kK4f6Status), 1);
    EXPECT_EQ(peek32(kDeviceStep), 3u);
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(K4f6StatusTestsTest, RunRoutinesTakeTheReturnPathWithoutTheirWork) {
  for (u32 routine : {kTest0Run, kTest1Run}) {
    SetUp();
    poke32(kDeviceStep, 5);
    keys(KEY_SELECT, KEY_MODIFIER);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(text_calls(), device_menu_calls());
    EXPECT_EQ(peek32(kDeviceStep), 1u);
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(reads_of(kK4f6Status), 0);
    EXPECT_EQ(count(kMemTestStep), 0);
    TearDown();
  }
}

TEST_F(K4f6StatusTestsTest, Test1SetsTheFlagWaitsForItThenPreparesAndStepsTheMemoryTest) {
  std::vector<u32> step_seen;
  stub(kMemTestItem9, [&step_seen](u32) { step_seen.push_back(g::rd32(kDeviceStep)); });
  script_read(kK4f6Status, {0x008E, 0x7FFF, 0x808E});
  ASSERT_TRUE(run(kTest1Setup));
  EXPECT_EQ(calls_of({kClearText, kPrintRecords, kMemTestItem9}),
            (std::vector<page_call>{
                {kClearText, 0, 0, 0, 0}, {kPrintRecords, 2, kTest1Records, 0, 0}, {kMemTestItem9, 0, 0, 0, 0}}));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK4f6Flag, 2, 0}}));
  EXPECT_EQ(reads_of(kK4f6Status), 3);
  EXPECT_EQ(step_seen, (std::vector<u32>{5}));
  EXPECT_EQ(g::r(g::V0), 0u);

  // A frame of the run: one memory-test step.
  keys(KEY_SELECT);
  ASSERT_TRUE(run(kTest1Run));
  EXPECT_EQ(count(kMemTestStep), 1);
  EXPECT_EQ(peek32(kDeviceStep), 5u);
  EXPECT_EQ(g::r(g::V0), 0u);
}

TEST_F(K4f6StatusTestsTest, OnTheBoardModelTest0sSetUpClearsTheFlagThatTest1Set) {
  // No scripted reads: the board's K4F6 answers.
  ASSERT_TRUE(run(kTest1Setup));
  EXPECT_EQ(reads_of(kK4f6Status), 1);  // the flag is set by the write: no wait
  ASSERT_TRUE(run(kTest0Setup));
  EXPECT_EQ(reads_of(kK4f6Flag), 1);
  EXPECT_EQ(peek32(kDeviceStep), 3u);
  EXPECT_EQ(calls_of({kPrintRecords}).back(), (page_call{kPrintRecords, 15, kTest0Records, 0, 0}));
  ASSERT_TRUE(run(kTest0Run));
  const auto text = text_calls();
  ASSERT_GE(text.size(), 13u);
  EXPECT_EQ(std::vector<page_call>(text.end() - 13, text.end()), shown(0x008E, {}));
}
