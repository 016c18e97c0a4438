// The K8W2 accessors: address-high flags and loaded values, the control
// register's busy bit, the 20-bit chip address, single and block accesses,
// with their instruction counts.
#include <gtest/gtest.h>

#include "core/testing/board_wired.h"
#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

// Runs the chip accessors by guest address, feeding them scripted register reads and checking the
// recorded register writes in order. The call helper loads three argument registers and returns
// the routine's own instruction count, so one call checks both the register traffic and the cost.
// Single and block accesses share one address step: the low 16 bits go to one register, and bits
// 16 to 19 are merged into the low nibble of the address-high register.
class K8w2AccessorsTest : public SelfTest {
 protected:
  s32 call(u32 routine, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    return cost_of(routine) - 2;  // without the caller's jal
  }
};

}  // namespace

TEST_F(K8w2AccessorsTest, AddressHighFlagsAndLoadedValues) {
  // The first four rows read the register and change one bit: bit 15 is cleared then set, bit 14
  // likewise, as in 0xC301 to 0x4301 and 0xC301 to 0x8301. The other eight store a fixed value
  // without reading, so nothing of 0xC3F1 may survive.
  struct Case {
    u32 routine;
    u32 before;
    int reads;
    u32 after;
    s32 own;
  } cases[] = {
      {0x80119870u, 0xC301, 1, 0x4301, 7}, {0x8011988Cu, 0x4301, 1, 0xC301, 7}, {0x801198A8u, 0xC301, 1, 0x8301, 7},
      {0x801198C4u, 0x8301, 1, 0xC301, 7}, {0x801198E0u, 0xC3F1, 0, 0x0000, 4}, {0x801198F0u, 0xC3F1, 0, 0x0100, 5},
      {0x80119904u, 0xC3F1, 0, 0x0200, 5}, {0x80119918u, 0xC3F1, 0, 0x0300, 5}, {0x8011992Cu, 0xC3F1, 0, 0x0400, 5},
      {0x80119940u, 0xC3F1, 0, 0x0500, 5}, {0x80119954u, 0xC3F1, 0, 0x0600, 5}, {0x80119968u, 0xC3F1, 0, 0x0700, 5},
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kK8w2AddressHigh, {c.before});
    EXPECT_EQ(call(c.routine), c.own) << std::hex << c.routine;
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK8w2AddressHigh, 2, c.after}})) << std::hex << c.routine;
    EXPECT_EQ(reads_of(kK8w2AddressHigh), c.reads) << std::hex << c.routine;
    TearDown();
  }
}

TEST_F(K8w2AccessorsTest, FlagSetThenClearGivesTheOldValueBack) {
  // Through the board's registers, which read back what was written.
  poke16(kK8w2AddressHigh, 0x0305);
  // A scripted value would hide the first call's write from the second call; with none, the set
  // and clear act on the same stored halfword.
  routine_test::scripted.clear();
  call(0x8011988Cu);
  EXPECT_EQ(peek16(kK8w2AddressHigh), 0x8305);
  call(0x80119870u);
  EXPECT_EQ(peek16(kK8w2AddressHigh), 0x0305);
}

TEST_F(K8w2AccessorsTest, ControlBusyBitSetAndWaitedFor) {
  script_read(kK8w2Control, {0x0012});
  EXPECT_EQ(call(0x80119984u), 7);
  EXPECT_EQ(writes_to(kK8w2Control), std::vector<u32>{0x8012});

  struct Case {
    std::vector<u32> control;
    int reads;
  } cases[] = {{{0x7FFF}, 1}, {{0x8000, 0xFFFF, 0x7FFF}, 3}};
  // Only bit 15 keeps the wait going: 0x7FFF ends it with every other bit set, and 0x8000 alone
  // prolongs it. Each read costs 5 and the return 2, so three reads cost 17.
  for (const auto& c : cases) {
    SetUp();
    script_read(kK8w2Control, c.control);
    EXPECT_EQ(call(0x801199A0u), 5 * c.reads + 2);
    EXPECT_EQ(reads_of(kK8w2Control), c.reads);
    EXPECT_TRUE(chip_writes().empty());
    TearDown();
  }
}

TEST_F(K8w2AccessorsTest, EmptyRoutinesTouchNothing) {
  for (u32 routine : {0x8011997Cu, 0x801199BCu}) {
    SetUp();
    // A marker in v0 shows that the routine returns without setting a result.
    g::r(g::V0, 0x99);
    EXPECT_EQ(call(routine), 2);
    EXPECT_TRUE(chip_writes().empty());
    EXPECT_TRUE(routine_test::reads.empty());
    EXPECT_EQ(g::r(g::V0), 0x99u);
    TearDown();
  }
}

TEST_F(K8w2AccessorsTest, DataPortReadKeepsBits0To12) {
  struct read_case {
    u16 port;
    u32 v0;
  };
  // 0x3ABC: bit 13 goes, bit 12 stays (the top kept bit); 0xFFFF: all 13.
  for (const read_case& c : {read_case{0xE123, 0x0123u}, read_case{0x3ABC, 0x1ABCu}, read_case{0xFFFF, 0x1FFFu}}) {
    SetUp();
    script_read(kK8w2Data, {c.port});
    EXPECT_EQ(call(0x801199C4u), 4);
    EXPECT_EQ(g::r(g::V0), c.v0) << std::hex << c.port;
    EXPECT_TRUE(chip_writes().empty());
    TearDown();
  }
}

TEST_F(K8w2AccessorsTest, SingleAccessesSetA20BitAddressFirst) {
  script_read(kK8w2AddressHigh, {0x8300});
  // Address 0x12345 splits into 0x2345 and 1, which turns 0x8300 into 0x8301. The data is cut to
  // 16 bits, so 0x100A5 is sent as 0x00A5.
  EXPECT_EQ(call(0x801199D4u, 0x12345, 0x100A5), 16);
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{
                               {kK8w2AddrLow, 2, 0x2345}, {kK8w2AddressHigh, 2, 0x8301}, {kK8w2Data, 2, 0x00A5}}));

  TearDown();
  SetUp();
  script_read(kK8w2AddressHigh, {0x4ABF});
  script_read(kK8w2Data, {0xBEEF});
  g::r64(g::V0, 0);
  // Bit 20 of 0x123456 is dropped, and the old low nibble F is replaced by 2, not ORed with it:
  // 0x4ABF becomes 0x4AB2. The full 64-bit check on v0 catches a sign-extended 0xBEEF.
  EXPECT_EQ(call(0x80119A14u, 0x00123456u), 16);
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK8w2AddrLow, 2, 0x3456}, {kK8w2AddressHigh, 2, 0x4AB2}}));
  EXPECT_EQ(g::r64(g::V0), 0xBEEFull);
}

TEST_F(K8w2AccessorsTest, BlockWriteSendsTheHalfwordsInOrder) {
  const u32 src = 0x80500000u;
  poke16(src, 0x1111);
  poke16(src + 2, 0x2222);
  poke16(src + 4, 0x3333);
  poke16(src + 6, 0x4444);
  struct Case {
    u32 count;
    std::vector<u32> data;
  } cases[] = {{0, {}}, {3, {0x1111, 0x2222, 0x3333}}};
  for (const auto& c : cases) {
    routine_test::writes.clear();
    script_read(kK8w2AddressHigh, {0x0000});
    // The address is set once even for a count of 0, which costs 19; three halfwords cost 40. The
    // fourth source halfword must stay unsent.
    EXPECT_EQ(call(0x80119A54u, src, 0xF0001, c.count), 19 + 7 * s32(c.count));
    EXPECT_EQ(writes_to(kK8w2AddrLow), std::vector<u32>{0x0001});
    EXPECT_EQ(writes_to(kK8w2AddressHigh), std::vector<u32>{0x000F});
    EXPECT_EQ(writes_to(kK8w2Data), c.data);
    EXPECT_EQ(chip_writes().size(), 2 + c.data.size());
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(K8w2AccessorsTest, BlockReadStoresTheDataPortsHalfwords) {
  const u32 dst = 0x80500000u;
  // The 0xC5 fill leaves guard halfwords on both sides of the three stored ones, so a store too
  // early or too late shows up.
  fill(dst, 12, 0xC5);
  script_read(kK8w2AddressHigh, {0x8000});
  script_read(kK8w2Data, {0xA1A1, 0xB2B2, 0xC3C3});
  EXPECT_EQ(call(0x80119ABCu, dst + 2, 0x1FFFFF, 3), 19 + 6 * 3);
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK8w2AddrLow, 2, 0xFFFF}, {kK8w2AddressHigh, 2, 0x800F}}));
  EXPECT_EQ(peek16(dst), 0xC5C5);
  EXPECT_EQ(peek16(dst + 2), 0xA1A1);
  EXPECT_EQ(peek16(dst + 4), 0xB2B2);
  EXPECT_EQ(peek16(dst + 6), 0xC3C3);
  EXPECT_EQ(peek16(dst + 8), 0xC5C5);
  EXPECT_EQ(reads_of(kK8w2Data), 3);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
