// The K7B3 address-line tests on the chip model (which keeps every word and
// all 16 bits of a PCZ entry) and on scripted data-port reads.
#include <gtest/gtest.h>

#include "core/testing/board_wired.h"
#include "guest/k7b3_k2r8/tests/k7b3_test.h"

using namespace k7b3_k2r8;

namespace {

class K7b3MemoryTestsTest : public K7b3Test {
 protected:
  void SetUp() override {
    K7b3Test::SetUp();
    script_read(kRasterPort, {position(100)});  // the window is open
  }
  std::vector<u32> data_of() const { return writes_to(kDataPort); }
};

struct Region {
  u32 routine, base, lines;
  s64 own_passing;
};
const Region kRegions[] = {
    {kTestRegionA, 0, 20, 840}, {kTestRegionB, 0x100000, 20, 882}, {kTestSram, 0x200000, 17, 756}};

}  // namespace

TEST_F(K7b3MemoryTestsTest, RegionTestsPassOnMemoryThatKeepsEveryWord) {
  for (const auto& r : kRegions) {
    SetUp();
    EXPECT_EQ(spent(r.routine), cost(r.own_passing)) << std::hex << r.routine;
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(reads_of(kRasterPort), 2);
    // Each line's address selected in both passes, low half first; the
    // write pass stores 1 << (i mod 16).
    std::vector<chip_write> pass;
    for (u32 i = 0; i < r.lines; ++i) {
      const u32 a = r.base + (1u << i);
      pass.push_back({kAddrLow, 2, a & 0xFFFF});
      pass.push_back({kAddrHigh, 2, a >> 16});
      pass.push_back({kDataPort, 2, 1u << (i % 16)});
    }
    std::vector<chip_write> check;
    for (u32 i = 0; i < r.lines; ++i) {
      const u32 a = r.base + (1u << i);
      check.push_back({kAddrLow, 2, a & 0xFFFF});
      check.push_back({kAddrHigh, 2, a >> 16});
    }
    pass.insert(pass.end(), check.begin(), check.end());
    EXPECT_EQ(chip_writes(), pass) << std::hex << r.routine;
    EXPECT_EQ(reads_of(kDataPort), int(r.lines));
    TearDown();
  }
  // The 17-line test goes no further than word address 0x210000.
  SetUp();
  ASSERT_TRUE(run(kTestSram));
  EXPECT_EQ(writes_to(kAddrHigh).back(), 0x0021u);
}

TEST_F(K7b3MemoryTestsTest, RegionTestsWaitForTheWindowFirst) {
  script_read(kRasterPort, {position(400), position(400), position(2), position(2), position(6)});
  EXPECT_EQ(spent(kTestRegionA), cost(840 + 30));
  EXPECT_EQ(reads_of(kRasterPort), 6);
  EXPECT_EQ(g::r(g::V0), 1u);
}

TEST_F(K7b3MemoryTestsTest, RegionTestsReadTheRasterAgainUntilTwoReadsAgree) {
  // The first two reads differ: one read more (17 + 9 instructions for the
  // pass in place of 15), then the line 101 lies in the window.
  script_read(kRasterPort, {position(100), position(101), position(101)});
  EXPECT_EQ(spent(kTestRegionA), cost(840 + 2 + 9));
  EXPECT_EQ(reads_of(kRasterPort), 3);
  EXPECT_EQ(g::r(g::V0), 1u);
}

TEST_F(K7b3MemoryTestsTest, PczTestExpectsThirteenBitEntries) {
  // The chip model keeps all 16 bits: line 5 reads 0x2020 where 0x0020 is
  // expected, after five matching lines.
  EXPECT_EQ(spent(kTestPcz), cost(12 + 9 * 19 + 11 + 5 * 22 + 18 + 3));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(reads_of(kRasterPort), 0);
  EXPECT_EQ(reads_of(kDataPort), 6);
  const std::vector<u32> written{0x0101, 0x0202, 0x0404, 0x0808, 0x1010, 0x2020, 0x4040, 0x8080, 0x0100};
  EXPECT_EQ(data_of(), written);
  EXPECT_EQ(writes_to(kAddrLow)[8], 0x0100u);  // line 8: entry 0 of half 1

  // A table that keeps 13 bits passes.
  SetUp();
  script_read(kDataPort, {0x0101, 0x0202, 0x0404, 0x0808, 0x1010, 0x0020, 0x0040, 0x0080, 0x0100});
  EXPECT_EQ(spent(kTestPcz), cost(396));
  EXPECT_EQ(g::r(g::V0), 1u);
}

TEST_F(K7b3MemoryTestsTest, FirstMismatchEndsTheCheck) {
  struct Case {
    u32 routine;
    std::vector<u32> reads;
    int reads_made;
    s64 own;
  } cases[] = {
      {kTestRegionA, {0xDEAD}, 1, 4 + 15 + 8 + 20 * 19 + 9 + 17 + 3},
      {kTestRegionB, {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0021}, 6, 4 + 15 + 9 + 20 * 20 + 10 + 5 * 22 + 18 + 3},
      {kTestSram,
       {0x0001, 0x0002, 0x0004, 0x0008, 0x0010, 0x0020, 0x0040, 0x0080, 0x0100, 0x0200, 0x0400, 0x0800, 0x1000, 0x2000,
        0x4000, 0x8000, 0x0000},
       17,
       4 + 15 + 9 + 17 * 20 + 10 + 16 * 22 + 18 + 3},
      {kTestPcz, {0x0100}, 1, 12 + 9 * 19 + 11 + 18 + 3},
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kDataPort, c.reads);
    EXPECT_EQ(spent(c.routine), cost(c.own)) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(reads_of(kDataPort), c.reads_made) << std::hex << c.routine;
    TearDown();
  }
}
