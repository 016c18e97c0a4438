// The memory tests' access routines: plain halfwords, the K4F6 memory and
// its begin/end polls (scripted and through the board's memory map), the
// K7B3 begin's waits, the begin/end pairs' calls, and their costs.
#include <gtest/gtest.h>

#include "core/testing/board_wired.h"
#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

constexpr u32 kEmpty = 0x80115404u, kRead = 0x8011540Cu, kWrite = 0x80115418u;
constexpr u32 kK4f6Begin = 0x80115424u, kK4f6Read = 0x8011545Cu, kK4f6Write = 0x80115474u, kK4f6End = 0x8011548Cu;
constexpr u32 kK7b3Begin = 0x801154D8u, kK7b3End = 0x80115520u, kK8w2Begin = 0x80115540u, kK8w2End = 0x80115560u;

// Each test drives one routine by its entry address through the shared harness, then checks
// registers, memory, the logged chip accesses or the cost.
class AccessRoutinesTest : public SelfTest {
 protected:
  // Both argument registers are overwritten on each call, with 0 by default, so a test that needs
  // other values there must pass them. A failed run is recorded but does not stop the test.
  u32 call(u32 routine, u32 a0 = 0, u32 a1 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    EXPECT_TRUE(run(routine));
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(AccessRoutinesTest, PlainHalfwordsAreZeroExtendedAndTruncated) {
  fill(0x80500000u, 8, 0xC5);
  poke16(0x80500002u, 0xFFFF);
  // Clearing all 64 bits first lets the next check tell zero extension from sign extension, which
  // would turn 0xFFFF into 0xFFFFFFFFFFFFFFFF.
  g::r64(g::V0, 0);
  call(kRead, 0x80500002u);
  EXPECT_EQ(g::r64(g::V0), 0xFFFFull);
  g::r(g::V0, 0x77);
  call(kWrite, 0x80500004u, 0x12345);
  EXPECT_EQ(peek16(0x80500004u), 0x2345);
  EXPECT_EQ(g::r(g::V0), 0x77u);
  // Bytes 1 and 6 border the halfwords at 2 and 4, so an access wider than 16 bits would disturb
  // the 0xC5 fill.
  EXPECT_EQ(peek8(0x80500001u), 0xC5);
  EXPECT_EQ(peek8(0x80500006u), 0xC5);
  // Plain routines also reach memories outside main RAM.
  call(kWrite, 0xA4400010u, 0xBEEF);
  EXPECT_EQ(call(kRead, 0xA4400010u), 0xBEEFu);
}

TEST_F(AccessRoutinesTest, K4f6BeginWaitsForTheFlagInStatusBit15) {
  struct Case {
    std::vector<u32> status;
    int reads;
    // 0x7FFF sets every bit except 15 and must keep the loop waiting. The first repeat adds 5 to
    // the cost and the second 4: 9, 14, 18.
    s32 own;
  } cases[] = {{{0x808E}, 1, 9}, {{0x008E, 0x808E}, 2, 14}, {{0x0000, 0x7FFF, 0x8000}, 3, 18}};
  for (const auto& c : cases) {
    // The fixture has already been set up once by the framework; repeating it here gives each case
    // fresh logs and scripts.
    SetUp();
    script_read(kK4f6Status, c.status);
    const s32 used = cost_of(kK4f6Begin);
    EXPECT_EQ(g::r(g::V0), 0x8000u);
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK4f6Flag, 2, 0}}));
    EXPECT_EQ(reads_of(kK4f6Status), c.reads);
    EXPECT_EQ(used, c.own + 2);
    TearDown();
  }
}

TEST_F(AccessRoutinesTest, K4f6EndWaitsForTheExactIdleStatus) {
  struct Case {
    std::vector<u32> status;
    int reads;
    // 0x00CE and 0x008F each differ from 0x008E in a single bit with bit 15 clear, so a test of
    // bit 15 alone would end the wait too early.
    s32 own;
  } cases[] = {{{0x008E}, 1, 14}, {{0x808E, 0x008E}, 2, 19}, {{0x808E, 0x00CE, 0x008F, 0x008E}, 4, 25}};
  for (const auto& c : cases) {
    SetUp();
    script_read(kK4f6Status, c.status);
    const s32 used = cost_of(kK4f6End);
    EXPECT_EQ(g::r(g::V0), 0x008Eu);
    EXPECT_EQ(reads_of(kK4f6Flag), 1);
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK3p7Unclaimed, 4, 0}, {kK3p7CounterReset, 4, 0}}));
    EXPECT_EQ(reads_of(kK4f6Status), c.reads);
    EXPECT_EQ(used, c.own + 2);
    TearDown();
  }
}

TEST_F(AccessRoutinesTest, K4f6BeginAndEndReadTheStatusOnceOnTheBoard) {
  // Without scripted values the status comes from the board's memory map, and the end must follow
  // the begin because the counts add up.
  routine_test::scripted.clear();
  EXPECT_EQ(call(kK4f6Begin), 0x8000u);
  EXPECT_EQ(reads_of(kK4f6Status), 1);
  EXPECT_EQ(call(kK4f6End), 0x008Eu);
  EXPECT_EQ(reads_of(kK4f6Status), 2);
}

TEST_F(AccessRoutinesTest, K4f6MemorySetsTheAddressBeforeEveryAccess) {
  script_read(kK4f6Data, {0xFEDC});
  g::r64(g::V0, 0);
  call(kK4f6Read, 0x1234);
  EXPECT_EQ(g::r64(g::V0), 0xFEDCull);
  // Both arguments exceed 16 bits: 0x15678 reaches the address register as 0x5678, and 0x10042 is
  // stored as 0x0042.
  call(kK4f6Write, 0x15678, 0x10042);
  EXPECT_EQ(chip_writes(),
            (std::vector<chip_write>{{kK4f6Address, 2, 0x1234}, {kK4f6Address, 2, 0x5678}, {kK4f6Data, 2, 0x0042}}));
  EXPECT_EQ(reads_of(kK4f6Data), 1);
}

TEST_F(AccessRoutinesTest, K7b3BeginWaitsForABlankEndThenLine10) {
  // Only the low 16 bits of the line value count (0x00010005 is line 2);
  // the begin costs 18 with one line read and 6 a further read, besides the
  // stubs' returns (2 each).
  struct Case {
    std::vector<u32> lines;
    s32 own;
  } cases[] = {{{20}, 18}, {{4, 19, 20}, 18 + 2 * 6}, {{0x00010005u, 0xFFFF0014u}, 18 + 6}};
  for (const auto& c : cases) {
    SetUp();
    stub(kK7b3Init);
    stub(kBankMode0);
    raster_stubs(c.lines);
    g::r(g::V0, 0x55);
    // Three calls precede the line reads, and each stub returns at a cost of 2. For {4, 19, 20}
    // that is 30 + 2 + 2 * 6 = 44.
    EXPECT_EQ(cost_of(kK7b3Begin), c.own + 2 + 2 * (3 + s32(c.lines.size()))) << c.lines[0];
    std::vector<u32> want{kK7b3Init, kBankMode0, kWaitBlankEnd};
    want.insert(want.end(), c.lines.size(), kStableLine);
    EXPECT_EQ(called_addrs(), want) << c.lines[0];
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AccessRoutinesTest, BeginAndEndPairsMakeTheirOneCall) {
  struct Case {
    u32 routine, callee;
  } cases[] = {{kK7b3End, kBankMode2}, {kK8w2Begin, kK8w2FlagSet}, {kK8w2End, kK8w2FlagClear}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(c.callee, 0x4321);
    g::r(g::RA, 0x12);
    EXPECT_EQ(cost_of(c.routine), 8 + 2 + 2);
    EXPECT_EQ(called_addrs(), std::vector<u32>{c.callee});
    EXPECT_EQ(g::r(g::V0), 0x4321u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AccessRoutinesTest, K8w2BeginAndEndFlipBit15OfTheAddressHighRegister) {
  // The second scripted value is what the begin wrote, so the end must clear bit 15 and keep
  // 0x0123.
  script_read(kK8w2AddressHigh, {0x0123, 0x8123});
  call(kK8w2Begin);
  call(kK8w2End);
  EXPECT_EQ(writes_to(kK8w2AddressHigh), (std::vector<u32>{0x8123, 0x0123}));
}

TEST_F(AccessRoutinesTest, LeafRoutinesCostTheirInstructions) {
  struct Case {
    u32 routine;
    s32 own;
  } cases[] = {{kEmpty, 2}, {kRead, 3}, {kWrite, 3}, {kK4f6Read, 6}, {kK4f6Write, 6}};
  for (const auto& c : cases) {
    SetUp();
    g::r(g::A0, 0x80500000u);
    EXPECT_EQ(cost_of(c.routine), c.own + 2) << std::hex << c.routine;
    TearDown();
  }
}
