// The K4F6 RAM view: its set-up, the cursor clamped to the eight digits, the
// address stepped by the cursor digit's amount, and the view's chip accesses
// and sixteen lines with the blinking cursor.
#include <gtest/gtest.h>

#include "guest/system_test_pages/tests/system_page_test.h"

using namespace system_test_pages;

namespace {

constexpr u32 kViewSetup = 0x801125C8u, kViewRun = 0x80112604u;
// Entry p is the weight of hex digit p counted from the left, so digit 0 changes the address by
// 0x10000000 and digit 7 by 1.
constexpr u32 kStepsOf[8] = {0x10000000u, 0x01000000u, 0x00100000u, 0x00010000u,
                             0x00001000u, 0x00000100u, 0x00000010u, 0x00000001u};

class K4f6RamViewTest : public SystemPageTest {
 protected:
  void SetUp() override {
    SystemPageTest::SetUp();
    // The set-up and run tests need just the view's arguments, so its chip accesses are cut off
    // here; the last test lifts the stub.
    stub(kRamView);
    for (u32 p = 0; p < 8; ++p) poke32(kAddressSteps + 4 * p, kStepsOf[p]);
  }
};

}  // namespace

TEST_F(K4f6RamViewTest, SetUpClearsTheScreenAndResetsAddressAndCursor) {
  // Start values differ from the expected results, so a store that is left out fails the test.
  poke32(kDeviceStep, 1);
  poke32(kViewAddress, 0x12345678u);
  poke32(kViewCursor, 5);
  ASSERT_TRUE(run(kViewSetup));
  EXPECT_EQ(peek32(kDeviceStep), 15u);
  EXPECT_EQ(peek32(kViewAddress), 0u);
  EXPECT_EQ(peek32(kViewCursor), 0u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kClearText}));
  EXPECT_EQ(g::r(g::V0), 0u);
}

TEST_F(K4f6RamViewTest, RunMovesTheCursorWithinTheDigitsThenStepsTheAddress) {
  struct run_case {
    s32 cursor;
    // In fresh, 0x01 moves the cursor right, 0x02 left, 0x80 adds the digit's step and 0x40
    // subtracts it. Cursor 2 with 0x40 gives 0x100 - 0x00100000 = 0xFFF00100; cursor 6 with 0x81
    // moves to 7 first and so adds 1, not 0x10.
    u32 address, fresh;
    s32 cursor_after;
    u32 address_after;
  } cases[] = {
      {0, 0x100, 0x02, 0, 0x100},   {1, 0x100, 0x02, 0, 0x100},       {7, 0x100, 0x01, 7, 0x100},
      {3, 0x100, 0x01, 4, 0x100},   {3, 0x100, 0x03, 3, 0x100},        // down, then up
      {7, 0x100, 0x80, 7, 0x101},   {2, 0x100, 0x40, 2, 0xFFF00100u},  // wraps at 32 bits
      {7, 0, 0x40, 7, 0xFFFFFFFFu}, {5, 0x5, 0xC0, 5, 0x5},            // up and down by the same step
      {6, 0, 0x81, 7, 1},                                              // the moved cursor's step
      {0, 0xF0000000u, 0x80, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kDeviceStep, 15);
    poke32(kViewCursor, u32(c.cursor));
    poke32(kViewAddress, c.address);
    keys(c.fresh);
    ASSERT_TRUE(run(kViewRun));
    EXPECT_EQ(s32(peek32(kViewCursor)), c.cursor_after) << c.cursor << " " << std::hex << c.fresh;
    EXPECT_EQ(peek32(kViewAddress), c.address_after) << c.cursor << " " << std::hex << c.fresh;
    // The view is drawn in the same frame with the values already moved, at column 10, row 10.
    EXPECT_EQ(calls_of({kRamView}), (std::vector<page_call>{{kRamView, 10, 10, c.address_after, u32(c.cursor_after)}}));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(peek32(kDeviceStep), 15u);
    TearDown();
  }
}

TEST_F(K4f6RamViewTest, RunTakesTheReturnPathWithoutMovingAnything) {
  poke32(kDeviceStep, 15);
  poke32(kViewCursor, 3);
  // 0xC3 sets all four movement bits together with the leave keys, so the return must win over
  // them.
  keys(KEY_SELECT | 0xC3, KEY_MODIFIER);
  ASSERT_TRUE(run(kViewRun));
  EXPECT_EQ(peek32(kDeviceStep), 1u);
  EXPECT_EQ(peek32(kViewCursor), 3u);
  EXPECT_EQ(count(kRamView), 0);
  EXPECT_EQ(text_calls(), device_menu_calls());
}

TEST_F(K4f6RamViewTest, ViewWritesTheChipOnceThenReadsTwoPairsALineAndBlinksTheCursor) {
  // Bit 2 of the frame counter shows the cursor mark: set in 4, clear in 3.
  for (u32 tick : {4u, 3u}) {
    SetUp();
    // SetUp stubs the view again on each pass, so this has to follow it.
    kq_override(kRamView, nullptr);  // the real view
    std::vector<u32> highs, lows;
    // Sixteen lines of two pairs take 32 reads per register; the distinct values tie each printed
    // number to its read.
    for (u32 k = 0; k < 32; ++k) {
      highs.push_back(0x1000 + k);
      lows.push_back(0x2000 + k);
    }
    script_read(kK4f6High, highs);
    script_read(kK4f6Low, lows);
    poke32(kTestTick, tick);
    g::r(g::A0, 10);
    g::r(g::A1, 10);
    g::r(g::A2, 0x12345678u);
    g::r(g::A3, 6);
    ASSERT_TRUE(run(kRamView));
    // The list is exact, so the address is sent once and not per line. For 0x12345678, 0x7800
    // equals the address shifted left by eight and cut to 16 bits, and 0x5678 is its low half.
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK4f6Status, 2, 0x4001},
                                                      {kK4f6Status, 2, 0x2000},
                                                      {kK4f6Status, 2, 0x4101},
                                                      {kK4f6Status, 2, 0x0006},
                                                      {kK4f6Flag, 2, 0},
                                                      {kK4f6Shift, 2, 0x7800},
                                                      {kK4f6Shift, 2, 0x5678}}));
    EXPECT_EQ(reads_of(kK4f6High), 32);
    EXPECT_EQ(reads_of(kK4f6Low), 32);
    // The flag is read once, after all the data.
    EXPECT_EQ(routine_test::reads.back(), kK4f6Flag);
    EXPECT_EQ(reads_of(kK4f6Flag), 1);
    std::vector<page_call> text;
    for (u32 k = 0; k < 16; ++k) {
      text.push_back({kPrintHex8, 10, 10 + k, 0, 0x12345678u + 2 * k});
      text.push_back({kPrintHex4, 19, 10 + k, 0, 0x1000 + 2 * k});
      text.push_back({kPrintHex4, 23, 10 + k, 0, 0x2000 + 2 * k});
      text.push_back({kPrintHex4, 29, 10 + k, 0, 0x1001 + 2 * k});
      text.push_back({kPrintHex4, 33, 10 + k, 0, 0x2001 + 2 * k});
    }
    // Column 16 is the view's column 10 plus cursor digit 6; the mark comes last, over the address
    // already printed on the first line.
    if (tick & 4) text.push_back({kPrintString, 16, 10, 0, kCursorMark});
    EXPECT_EQ(text_calls(), text) << tick;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
