// The game's interrupt routines and the interrupt switches: acknowledges,
// counters, the calls each routine makes in order, and the start of the
// board's interrupt sources.
#include <gtest/gtest.h>

#include "core/screen.h"
#include "guest/interrupts/interrupts.h"
#include "guest/testing/routine_test.h"

using namespace interrupts;

namespace {

constexpr u32 kVblankAck = 0xAD00000Au;
constexpr u32 kLinkAck = 0xAD000008u;

using InterruptHandlersTest = GuestRoutineTest;

}  // namespace

TEST_F(InterruptHandlersTest, EachRoutineAcknowledgesItsSourceAndCallsInOrder) {
  struct Case {
    u32 routine;
    std::vector<chip_write> writes;
    std::vector<u32> calls;
  } cases[] = {
      {0x800007B8u, {{kVblankAck, 2, 0}}, {0x8000A2A8u, 0x80002A08u}},  // vertical blank
      {0x80000824u, {}, {0x80002A78u}},                                 // raster line: the switch's read acknowledges
      {0x80000844u, {{kLinkAck, 2, 0}}, {0x8000BEACu, 0x80002A78u}},    // link: service, then the raster switch
      {0x800007A8u, {}, {}},
      {0x800007B0u, {}, {}},
      {0x80000878u, {}, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 r : {0x8000A2A8u, 0x80002A08u, 0x80002A78u, 0x8000BEACu}) stub(r);
    g::r(g::V0, 0x1234);
    g::r(g::S0, 0x5050);
    fill(kStackTop - 64, 64, 0xEE);
    ASSERT_TRUE(run(c.routine)) << std::hex << c.routine;
    EXPECT_EQ(chip_writes(), c.writes) << std::hex << c.routine;
    EXPECT_EQ(called_addrs(), c.calls) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(InterruptHandlersTest, VerticalBlankRaisesItsThreeCountersThatWrap) {
  stub(0x8000A2A8u);
  stub(0x80002A08u);
  poke32(kVblankCounter, 0);
  poke32(kVblankCount, 0xFFFFFFFFu);
  poke32(kVblankTotal2, 41);
  ASSERT_TRUE(run(0x800007B8u));
  ASSERT_TRUE(run(0x800007B8u));  // two blanks during one pass of main's work
  EXPECT_EQ(peek32(kVblankCounter), 2u);
  EXPECT_EQ(peek32(kVblankCount), 1u);
  EXPECT_EQ(peek32(kVblankTotal2), 43u);
  // Its frame kept ra at +16 below the caller's stack pointer.
  EXPECT_EQ(peek32(kStackTop - 24 + 16), kHostSite + 8);
}

TEST_F(InterruptHandlersTest, IndexZeroRoutineChangesNoRam) {
  poke32(0x80001000u, 0x12345678u);
  const std::vector<u8> before(vdl_ram, vdl_ram + 0x400000);
  ASSERT_TRUE(run(0x80000878u));
  EXPECT_TRUE(std::equal(before.begin(), before.end(), vdl_ram));
}

TEST_F(InterruptHandlersTest, SourcesGoOnAfterAPendingVerticalBlankIsDropped) {
  vdl_screen_reset();  // the beam starts inside a vertical blank: its line is raised
  short_slices();
  ASSERT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
  poke32(kVblankCounter, 7);
  g::mtc0(C0_STATUS, 0x00008300u);  // IM7, IM1, IM0 from the program entry
  ASSERT_TRUE(run(0x80000740u));
  EXPECT_EQ(peek32(kVblankCounter), 0u);
  EXPECT_EQ(writes_to(kVblankAck), std::vector<u32>{0});
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);  // no interrupt until the next blank begins
  EXPECT_EQ(g::mfc0(C0_STATUS), 0x0000AF01u);
}

TEST_F(InterruptHandlersTest, InterruptSwitchesTouchOnlyIe) {
  // The second value has every bit but BEV and IE set (EXL and ERL keep
  // interrupts out while IE is on).
  for (u32 status : {0x0040AC02u, 0xFFBFFFFEu}) {
    g::mtc0(C0_STATUS, status);
    ASSERT_TRUE(run(0x80000778u));
    EXPECT_EQ(g::mfc0(C0_STATUS), status | 1u) << std::hex << status;
    ASSERT_TRUE(run(0x80000790u));
    EXPECT_EQ(g::mfc0(C0_STATUS), status) << std::hex << status;
  }
}

// The busy delays, counted exactly: the interrupt start runs 100 executions
// of its two-instruction loop (a counter of 98 decremented while 0 or more),
// the vertical blank 127 taken passes and one untaken branch (a counter of
// 126), so that a pass more or less shows in the budget beside the fixed
// rest of each routine and its host call: the interrupt start's 14 words
// less its loop's 2, and the call's pair; the vertical blank's 27 words less
// its loop's 2 and the annulled slot of its untaken branch, the call's pair
// and the two stubs' returns.
TEST_F(InterruptHandlersTest, BusyDelaysSpendTheirExactPasses) {
  constexpr s32 kStartRest = 14 - 2 + 2, kBlankRest = 27 - 2 - 1 + 2 + 2 * 2;
  EXPECT_EQ(spent(0x80000740u), 2 * 100 + kStartRest);
  stub(0x8000A2A8u);
  stub(0x80002A08u);
  EXPECT_EQ(spent(0x800007B8u), 2 * 128 + kBlankRest);
}
