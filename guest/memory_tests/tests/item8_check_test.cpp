// The start-up test of item 8: skipped after a failed short test, the two
// patterns at every unit with the old values put back, the first failure
// kept, 8-bit items, and the cost of a unit.
#include <gtest/gtest.h>

#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

// Runs the guest's item 8 routine on modelled memory: accessor stubs log an "r" or "w" line per
// access, and stuck bits change what a read gives back. The fixture gives item 8 a passing
// short-test result and seeds the failure record with marker values, so a test can tell an
// untouched record from a rewritten one. Tests with several cases repeat SetUp and TearDown for
// each, so every case starts from that seeded record. The last test stubs the routines themselves
// and checks their order and the returned value.
class Item8CheckTest : public SelfTest {
 protected:
  void SetUp() override {
    SelfTest::SetUp();
    model_stubs();
    set_result(8, 0, 0, 0);
    // A failure record from an earlier run that only a new failure replaces.
    poke32(kItem8Failed, 0x11111111u);
    poke32(kItem8Address, 0x22222222u);
    poke16(kItem8Expected, 0x3333);
    poke16(kItem8Found, 0x4444);
  }
  bool record_unchanged() {
    return peek32(kItem8Failed) == 0x11111111u && peek32(kItem8Address) == 0x22222222u &&
           peek16(kItem8Expected) == 0x3333 && peek16(kItem8Found) == 0x4444;
  }
};

}  // namespace

TEST_F(Item8CheckTest, AFailedShortTestSkipsTheFullTest) {
  struct Case {
    u16 ones, zeros;
    // Each row has a single nonzero field, so one bad field alone must be enough to skip the test.
    u32 address;
  } cases[] = {{1, 0, 0}, {0, 0x8000, 0}, {0, 0, 0x40}};
  for (const auto& c : cases) {
    SetUp();
    set_item(8, 0x100, 16, 16, 2);
    set_result(8, c.ones, c.zeros, c.address);
    ASSERT_TRUE(run(kItem8Full));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(record_unchanged());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(Item8CheckTest, ACleanItemGetsBothPatternsAtEveryUnitAndItsValuesBack) {
  set_item(8, 0x200, 12, 16, 4);  // units 0x200, 0x204, 0x208
  cells[0x200] = 0x0102;
  cells[0x204] = 0x0304;
  cells[0x208] = 0x0506;
  ASSERT_TRUE(run(kItem8Full));
  EXPECT_EQ(log, (std::vector<std::string>{"r 200", "w 200 AA55", "r 200", "w 200 55AA", "r 200", "w 200 0102",  //
                                           "r 204", "w 204 AA55", "r 204", "w 204 55AA", "r 204", "w 204 0304",  //
                                           "r 208", "w 208 AA55", "r 208", "w 208 55AA", "r 208", "w 208 0506"}));
  EXPECT_EQ(cells[0x200], 0x0102);
  EXPECT_EQ(cells[0x208], 0x0506);
  EXPECT_TRUE(record_unchanged());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(Item8CheckTest, TheFirstMismatchIsKeptAndEndsTheTest) {
  struct Case {
    s32 width;
    u16 stuck_one, stuck_zero;
    u16 expected, found, left;
  } cases[] = {
      {16, 0x0001, 0, 0x55AA, 0x55AB, 0x55AA},  // bit 0 stuck at 1: passes AA55, fails 55AA
      {16, 0, 0x8000, 0xAA55, 0x2A55, 0xAA55},  // bit 15 stuck at 0: fails AA55 already
      {8, 0x0001, 0, 0x00AA, 0x00AB, 0x55AA},
  };
  for (const auto& c : cases) {
    SetUp();
    // Steps of 2 give units 0x300 to 0x308. The fault sits in the fourth, leaving restored units
    // before it and one after it that must not be read.
    set_item(8, 0x300, 10, c.width, 2);  // five units
    for (u32 k = 0; k < 5; ++k) cells[0x300 + 2 * k] = u16(0x7000 + k);
    if (c.stuck_one) stuck_one[0x306] = c.stuck_one;
    if (c.stuck_zero) stuck_zero[0x306] = c.stuck_zero;
    ASSERT_TRUE(run(kItem8Full));
    EXPECT_EQ(peek32(kItem8Failed), 0xFFFFFFFFu);
    EXPECT_EQ(peek32(kItem8Address), 0x306u);
    // Stuck bits act on reads, so the cell holds 55AA while the record shows 55AB. An 8-bit item
    // records low bytes only, 00AA and 00AB.
    EXPECT_EQ(peek16(kItem8Expected), c.expected);
    EXPECT_EQ(peek16(kItem8Found), c.found);
    EXPECT_EQ(cells[0x306], c.left);  // the failing pattern, not put back
    EXPECT_EQ(log.back(), "r 306");
    EXPECT_EQ(count("r 308"), 0);
    EXPECT_EQ(cells[0x304], 0x7002);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(Item8CheckTest, EightBitItemsWriteFullPatternsAndCompareTheLowByte) {
  set_item(8, 0x400, 4, 8, 2);
  // Both faults lie in the high byte: AA55 reads back as AF55 at 0x400 and 0A55 at 0x402, and the
  // low byte 55 still matches.
  stuck_one[0x400] = 0x0F00;
  stuck_zero[0x402] = 0xF000;
  ASSERT_TRUE(run(kItem8Full));
  EXPECT_EQ(count("w 400 AA55"), 1);
  EXPECT_EQ(count("w 402 55AA"), 1);
  EXPECT_TRUE(record_unchanged());
}

TEST_F(Item8CheckTest, NoUnitsNoAccess) {
  // A size of 1 holds no whole 2-byte unit, and -8 must count as negative, not as a huge unsigned
  // size.
  for (s32 size : {0, 1, -8}) {
    SetUp();
    set_item(8, 0x500, size, 16, 2);
    ASSERT_TRUE(run(kItem8Full));
    EXPECT_TRUE(log.empty()) << size;
    TearDown();
  }
}

TEST_F(Item8CheckTest, AUnitCosts43InstructionsAndSixAccessorCalls) {
  auto cost = [this](s32 units) {
    SetUp();
    set_item(8, 0x600, 2 * units, 16, 2);
    const s32 used = cost_of(kItem8Full);
    TearDown();
    return used;
  };
  // Subtracting two runs cancels the set-up and exit, leaving one unit: 43 plus six stub returns
  // of 2, so 55.
  EXPECT_EQ(cost(3) - cost(2), 43 + 6 * 2);
}

TEST_F(Item8CheckTest, TheStartUpStepRunsTheEngineOnItem8ThenTheFullTest) {
  stub_ret(kEngine, 5);
  stub_ret(kItem8Full, 0x77);
  ASSERT_TRUE(run(kItem8Test));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kEngine, kItem8Full}));
  EXPECT_EQ(calls()[0].a[0], 8u);
  EXPECT_EQ(g::r(g::V0), 0x77u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
