// The K7B3 register routines: set-up, bank modes and their tests, the flags
// switch, single words, counter scalings, the entry stream and the presence
// test, on scripted register reads.
#include <gtest/gtest.h>

#include "core/testing/board_wired.h"
#include "guest/k7b3_k2r8/tests/k7b3_test.h"

using namespace k7b3_k2r8;

namespace {
// Runs the K7B3 register routines one at a time on scripted register values and compares their
// instruction budget, chip writes and result with exact expectations. The table-driven tests put
// SetUp and TearDown around a case, because the logs of reads and writes are compared whole and
// must start empty. Expected budgets pass through cost(), which adds 2 for the host call and 2 per
// stubbed callee to the routine's own count. A scripted register goes on returning its last value
// once its list is used up.
class K7b3RegistersTest : public K7b3Test {};
}  // namespace

// Bit 3 of the status means busy: 0xFFF7 has every other bit set and still passes on the first
// poll. Three busy reads before the 0x0002 cost 6 each and the waiting path 1 more, hence 30 + 18
// against 29.
TEST_F(K7b3RegistersTest, SetUpWaitsWhileBusyThenWritesTheRegistersAndWaitsForABlankEnd) {
  struct Case {
    std::vector<u32> status;
    int polls;
    s64 own;
  } cases[] = {{{0x0000}, 1, 29}, {{0xFFF7}, 1, 29}, {{0x0008, 0x0008, 0x0008, 0x0002}, 4, 30 + 18}};
  for (const auto& c : cases) {
    SetUp();
    stub(kWaitBlankEnd);
    script_read(kChipStatus, c.status);
    EXPECT_EQ(spent(kK7b3Init), cost(c.own, 1));
    EXPECT_EQ(reads_of(kChipStatus), c.polls);
    EXPECT_EQ(chip_writes(),
              (std::vector<chip_write>{{kK7b3Bank, 2, 0}, {kFlags, 2, 0}, {kSetupA, 2, 0x0047}, {kSetupB, 2, 0xFFF2}}));
    EXPECT_EQ(called_addrs(), std::vector<u32>{kWaitBlankEnd});
    // The stack pointer seen at the stubbed call shows a 24-byte frame; the next check shows that
    // it is released.
    EXPECT_EQ(calls()[0].sp, kStackTop - 24);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The written value is (bank & 4) | mode, so bit 2 survives and the upper bits are dropped: 0xFFFC
// in mode 1 gives 4 | 1 = 5, and 0xFFF9 in mode 2 has bit 2 clear and gives 2.
TEST_F(K7b3RegistersTest, BankModeSettersKeepThePczHalfOnly) {
  struct Case {
    u32 routine;
    u32 bank;
    u32 written;
    s64 own;
  } cases[] = {
      {kBankMode1, 0x0004, 0x0005, 13}, {kBankMode1, 0xFFFC, 0x0005, 13}, {kBankMode1, 0x0002, 0x0001, 13},
      {kBankMode0, 0xFFFF, 0x0004, 12}, {kBankMode0, 0x0003, 0x0000, 12}, {kBankMode2, 0x0003, 0x0002, 13},
      {kBankMode2, 0xFFF9, 0x0002, 13},
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kK7b3Bank, {c.bank});
    EXPECT_EQ(spent(c.routine), cost(c.own));
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK7b3Bank, 2, c.written}})) << std::hex << c.routine << c.bank;
    TearDown();
  }
}

TEST_F(K7b3RegistersTest, BankModeTests) {
  // All four modes occur, some with higher bits set that the routines must mask off: 0x0006 counts
  // as mode 2. Mode 3 makes the three yes/no tests return 0.
  const u32 banks[] = {0x0000, 0x0001, 0x0002, 0x0003, 0xFFFC, 0x0006, 0x0005};
  struct Routine {
    u32 addr;
    s64 own;
    u32 (*expected)(u32 mode);
  } routines[] = {
      {kIsMode0, 5, [](u32 m) { return u32(m == 0); }},
      {kIsMode1, 6, [](u32 m) { return u32(m == 1); }},
      {kIsMode2, 6, [](u32 m) { return u32(m == 2); }},
      {kBankModeRead, 4, [](u32 m) { return m; }},
  };
  for (const auto& r : routines) {
    for (u32 bank : banks) {
      SetUp();
      script_read(kK7b3Bank, {bank});
      // A leftover in V0 makes a routine that fails to set its result show up, even where 0 is
      // expected.
      g::r(g::V0, 0xDEAD);
      EXPECT_EQ(spent(r.addr), cost(r.own));
      EXPECT_EQ(g::r(g::V0), r.expected(bank & 3)) << std::hex << r.addr << " " << bank;
      EXPECT_TRUE(chip_writes().empty());
      TearDown();
    }
  }
}

// Both routines read the register, change bit 0 and write it back even when nothing changes
// (0x0001 set, 0x1230 cleared).
TEST_F(K7b3RegistersTest, FlagsBitZeroSetAndCleared) {
  struct Case {
    u32 routine;
    u32 flags;
    u32 written;
  } cases[] = {{kFlagSet, 0x8000, 0x8001},
               {kFlagSet, 0x0001, 0x0001},
               {kFlagClear, 0xFFFF, 0xFFFE},
               {kFlagClear, 0x1230, 0x1230}};
  for (const auto& c : cases) {
    SetUp();
    script_read(kFlags, {c.flags});
    EXPECT_EQ(spent(c.routine), cost(7));
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kFlags, 2, c.written}}));
    TearDown();
  }
}

TEST_F(K7b3RegistersTest, OneWordWrittenAndReadAtAWordAddress) {
  g::r(g::A0, 0x220105);
  g::r(g::A1, 0x12345678);
  EXPECT_EQ(spent(kWordWrite), cost(19));
  // The word address is split into halves, low half first, and both precede the data. Of a1, the
  // low 16 bits reach the port.
  EXPECT_EQ(chip_writes(),
            (std::vector<chip_write>{{kAddrLow, 2, 0x0105}, {kAddrHigh, 2, 0x0022}, {kDataPort, 2, 0x5678}}));

  SetUp();
  script_read(kDataPort, {0xBEEF});
  g::r(g::A0, 0x0010FFFF);
  EXPECT_EQ(spent(kWordRead), cost(15));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kAddrLow, 2, 0xFFFF}, {kAddrHigh, 2, 0x0010}}));
  // The 64-bit compare proves zero extension: a sign-extended 0xBEEF would fill the upper bits
  // with ones.
  EXPECT_EQ(g::r64(g::V0), 0xBEEFull);
  EXPECT_EQ(reads_of(kDataPort), 1);
}

TEST_F(K7b3RegistersTest, OneWordThroughTheChip) {
  // The chip model keeps the word written at the selected address.
  g::r(g::A0, 0x200123);
  g::r(g::A1, 0xA5C3);
  ASSERT_TRUE(run(kWordWrite));
  // Writing a second address moves the chip's selection away, so the read below must select
  // 0x200123 again to get 0xA5C3.
  g::r(g::A0, 0x200124);
  g::r(g::A1, 0x0101);
  ASSERT_TRUE(run(kWordWrite));
  g::r(g::A0, 0x200123);
  ASSERT_TRUE(run(kWordRead));
  EXPECT_EQ(g::r(g::V0), 0xA5C3u);
}

// The quotients round down, and the divisions by 53 are also capped at 1000. 53052 / 53 is still
// 1000 without the cap; 53053 / 53 is 1001, so the cap applies and costs 1 more.
TEST_F(K7b3RegistersTest, CounterScalings) {
  struct Case {
    u32 routine;
    u32 reg;
    u32 x;
    u32 v0;
    s64 budget;
  } cases[] = {
      {kCounter1By533, kCounter1, 0, 0, 19},       {kCounter1By533, kCounter1, 532, 0, 19},
      {kCounter1By533, kCounter1, 533, 1, 19},     {kCounter1By533, kCounter1, 65535, 122, 19},
      {kCounter2By533, kCounter2, 1066, 2, 19},    {kCounter2By533, kCounter2, 65535, 122, 19},
      {kCounter1By53, kCounter1, 52, 0, 25},       {kCounter1By53, kCounter1, 52999, 999, 25},
      {kCounter1By53, kCounter1, 53000, 1000, 25}, {kCounter1By53, kCounter1, 53052, 1000, 25},
      {kCounter1By53, kCounter1, 53053, 1000, 26}, {kCounter1By53, kCounter1, 65535, 1000, 26},
      {kCounter2By53, kCounter2, 5300, 100, 25},   {kCounter2By53, kCounter2, 60000, 1000, 26},
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(c.reg, {c.x});
    EXPECT_EQ(spent(c.routine), cost(c.budget)) << std::hex << c.routine << std::dec << " " << c.x;
    EXPECT_EQ(g::r(g::V0), c.v0) << std::hex << c.routine << std::dec << " " << c.x;
    EXPECT_EQ(reads_of(c.reg), 1);
    TearDown();
  }
}

// Bit 1 of the status means ready, so 0xFFFD is a refusal. A halfword that has to wait adds 2 plus
// 6 per refused read.
TEST_F(K7b3RegistersTest, StreamSendsHalfwordsTwoToTwentySevenWhenThePortIsReady) {
  constexpr u32 kEntry = 0x80100000u;
  struct Case {
    std::vector<u32> status;
    s64 own;
  } cases[] = {
      {{0x0002}, 322},
      {{0xFFFD, 0x0000, 0x0002}, 322 + 2 + 12},  // the first halfword waits two reads
      {{0x0002, 0x0000, 0x0002}, 322 + 2 + 6},   // the second one waits
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 i = 0; i < 30; ++i) poke16(kEntry + 2 * i, u16(0x7100 + i));
    script_read(kChipStatus, c.status);
    g::r(g::A0, kEntry);
    EXPECT_EQ(spent(kStreamEntry), cost(c.own));
    std::vector<chip_write> expected;
    // The 30 halfwords in memory extend past both ends of the 26 sent, so a wrong start or length
    // changes the list.
    for (u32 i = 2; i < 28; ++i) expected.push_back({kStreamPort, 2, 0x7100 + i});
    EXPECT_EQ(chip_writes(), expected);
    TearDown();
  }
}

// The register must echo 0x02AA exactly; 0x02AB, one bit off, counts as absent. 0x0060 is written
// afterwards whatever the echo was.
TEST_F(K7b3RegistersTest, PresenceTestEchoesTheProbe) {
  for (u32 echo : {0x02AAu, 0x02ABu, 0x0000u, 0x0060u}) {
    SetUp();
    script_read(kSetupA, {echo});
    EXPECT_EQ(spent(kPresence), cost(16));
    EXPECT_EQ(g::r(g::V0), echo == 0x02AA ? 1u : 0u);
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kSetupA, 2, 0x02AA}, {kSetupA, 2, 0x0060}}));
    EXPECT_EQ(reads_of(kSetupA), 1);
    TearDown();
  }
}
