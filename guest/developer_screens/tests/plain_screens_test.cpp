// Plain screens and the random-number histogram: the states the starts
// select, the leave button, the counters and the 23 x 13 cells.
#include <gtest/gtest.h>

#include "guest/developer_screens/developer_screens.h"
#include "guest/testing/routine_test.h"

using namespace developer_screens;

namespace {

// Runs the start and step routines of the plain screens and of the histogram, then checks the mode
// word, the recorded calls and the counters. SetUp stubs the drawing callees, records each hex
// print in cells and sets kTopMode to 0x99, a value none of these routines stores, so a mode left
// alone can be told from one that was set. Tests of the histogram step also stub kRandomByte.
class PlainScreensTest : public GuestRoutineTest {
 protected:
  std::vector<std::vector<u32>> cells;  // hex prints: column, row, value, digits, attribute
  void SetUp() override {
    GuestRoutineTest::SetUp();
    cells.clear();
    for (u32 a : {kClearPage, kEmptyRoutine, kSetWindow, kWindowClear, kWindowAttr, kSeedRandom}) stub(a);
    stub(kPrintHex, [this](u32) {
      cells.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)});
    });
    poke32(kTopMode, 0x99);
  }
};

}  // namespace

TEST_F(PlainScreensTest, StartsSelectTheirStates) {
  struct Case {
    u32 routine, state;
    std::vector<u32> calls;
  } cases[] = {{0x800CC710u, 0x36, {kClearPage}}, {0x800CC77Cu, 0x2E, {}}, {0x800CC924u, 0x32, {}}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek32(kTopMode), c.state);
    EXPECT_EQ(called_addrs(), c.calls);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PlainScreensTest, StepsLeaveOnANewPressOfTheLeaveButtonOnly) {
  for (u32 routine : {0x800CC73Cu, 0x800CC790u, 0x800CC938u}) {
    // 0xFEFF is every bit except the leave bit, and 0x0101 is the leave bit with another one.
    // kHeld has the leave bit throughout, so holding alone must not leave.
    for (auto [input, state] : {std::pair{u16(0x0100), 3u}, {u16(0xFEFF), 0x99u}, {u16(0x0101), 3u}}) {
      SetUp();
      poke16(kP1New, input);
      poke16(kHeld, 0x0100);
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(peek32(kTopMode), state) << std::hex << routine << " " << input;
      if (routine == 0x800CC73Cu) {
        ASSERT_EQ(count(kEmptyRoutine), 1);
        EXPECT_EQ(calls_of(kEmptyRoutine)[0].a[0], 1u);
        EXPECT_EQ(calls_of(kEmptyRoutine)[0].a[1], 10u);
      } else {
        EXPECT_TRUE(calls().empty());
      }
      TearDown();
    }
  }
}

TEST_F(PlainScreensTest, HistogramStartClearsTheCountersAndSetsUpTheWindow) {
  // The 1,032 bytes are the 256 counters with one guard word on either side, which must keep the
  // fill.
  fill(kHistogram - 4, 1032, 0xAA);
  ASSERT_TRUE(run(0x800CC7B4u));
  for (u32 k = 0; k < 256; ++k) ASSERT_EQ(peek32(kHistogram + 4 * k), 0u) << k;
  EXPECT_EQ(peek32(kHistogram - 4), 0xAAAAAAAAu);
  EXPECT_EQ(peek32(kHistogram + 1024), 0xAAAAAAAAu);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kClearPage, kSetWindow, kWindowClear, kWindowAttr, kSeedRandom}));
  const auto w = calls_of(kSetWindow)[0];
  EXPECT_EQ((std::vector<u32>{w.a[0], w.a[1], w.a[2], w.a[3]}), (std::vector<u32>{1, 0, 39, 10}));
  EXPECT_EQ(calls_of(kWindowAttr)[0].a[0], 0xD000u);
  EXPECT_EQ(peek32(kTopMode), 0x30u);
}

// A byte with bit 7 set counts in its own word, not in the one 128 below.
TEST_F(PlainScreensTest, HistogramCountsAHighByteInItsOwnWord) {
  stub_ret(kRandomByte, 0xC3);
  poke32(kHistogram + 4 * 0xC3, 5);
  ASSERT_TRUE(run(0x800CC828u));
  EXPECT_EQ(peek32(kHistogram + 4 * 0xC3), 6u);
  EXPECT_EQ(peek32(kHistogram + 4 * 0x43), 0u);
}

TEST_F(PlainScreensTest, HistogramStepCountsOneByteAndDrawsEveryCell) {
  stub_ret(kRandomByte, 24);
  // 0x1FF is wider than the two digits; the print call still receives it whole.
  poke32(kHistogram + 4 * 255, 0x1FF);
  poke16(kP1New, 0x0100);
  ASSERT_TRUE(run(0x800CC828u));
  EXPECT_EQ(peek32(kHistogram + 4 * 24), 1u);
  // Rows 1-21 hold 13 cells each, row 22 the four counters 252-255; row 23 none.
  ASSERT_EQ(cells.size(), 21u * 13 + 4);
  // Rows start 12 counters apart but hold 13, so the last cell of one row repeats as the first of
  // the next: the counter is 12 * (row - 1) + cell. Row 22 starts at 252 and has four left.
  u32 ones = 0;
  for (const auto& c : cells) {
    EXPECT_EQ(c[3], 2u);
    EXPECT_EQ(c[4], 0xF000u);
    EXPECT_LE(c[1], 22u);
    if (c[2] == 1) {
      ++ones;
      // Cells stand three columns apart from column 1, so counter 24 is cell 12 of row 2 at 1 + 3
      // * 12 = 37, and cell 0 of row 3 at column 1.
      EXPECT_TRUE((c[0] == 1 && c[1] == 3) || (c[0] == 37 && c[1] == 2)) << c[0] << "," << c[1];
    }
  }
  EXPECT_EQ(ones, 2u);  // counter 24 ends row 2 and starts row 3
  EXPECT_EQ(cells.back(), (std::vector<u32>{10, 22, 0x1FF, 2, 0xF000}));
  EXPECT_EQ(cells[13], (std::vector<u32>{1, 2, 0, 2, 0xF000}));
  EXPECT_EQ(peek32(kTopMode), 3u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
