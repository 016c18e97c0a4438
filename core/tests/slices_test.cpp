// Time slices, Count/Compare, interrupt lines and interrupt entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "core/guest.h"
#include "core/irq.h"
#include "core/stop.h"
#include "core/testing/guest_fixture.h"

namespace {

enum class handler_mode { eret, plain_return };
handler_mode g_mode = handler_mode::eret;
u32 g_entries;
u32 g_seen_status, g_seen_epc, g_seen_vector, g_seen_in_irq;

void handler(u32 vector) {
  ++g_entries;
  g_seen_status = kq_cop0(C0_STATUS);
  g_seen_epc = kq_cop0(C0_EPC);
  g_seen_vector = vector;
  g_seen_in_irq = u32(kq_in_irq);
  vdl_irq_set(IRQ_VBLANK, 0);  // acknowledge
  if (g_mode == handler_mode::eret) g::eret();
}

// Stands in for the boot ROM's exception entry, which is linked into every
// test program too, so it is installed over it at run time.
void boot_vector(u32) { handler(0xBFC00380u); }

// The program's own handler is registered at 0x80000180; these tests put a
// synthetic one in its place.
void ram_vector(u32) { handler(0x80000180u); }

}  // namespace

class SlicesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    kq_override(0x80000180u, ram_vector);
    kq_runtime_reset(1000);
    ins_total = 0;
    ins_limit = ~0ull;
    g_mode = handler_mode::eret;
    g_entries = 0;
    kq_override(0xBFC00380u, boot_vector);
  }
  // Retires `used` instructions of the current slice through a tick.
  void run_slice(s32 used) {
    kq_budget -= used;
    kq_tick();
  }
};

TEST_F(SlicesTest, GuestTimeIsExactBetweenTicks) {
  kq_budget = 400;
  EXPECT_EQ(vdl_cycles_now(), 600u);
  kq_tick();
  EXPECT_EQ(vdl_cycles_now(), 600u);
  EXPECT_EQ(ins_total, 600u);
  kq_budget -= 1003;  // the budget may run past zero before the tick point
  EXPECT_EQ(vdl_cycles_now(), 1603u);
}

TEST_F(SlicesTest, TimerRisesWhenCountReachesCompare) {
  struct Case {
    u32 count, compare;
    s32 used;
    int raised;
    u32 count_after;
  } cases[] = {
      {100, 101, 2, 1, 101},             // Compare = Count + 1: the first step of 1 reaches it
      {100, 101, 1, 0, 100},             // one instruction is half a Count step
      {5, 5, 1000, 0, 505},              // Compare = Count: only after a wrap
      {0xFFFFFF00u, 5, 1000, 1, 0xF4u},  // ... which happens here
      {100, 400, 598, 0, 399},
      {100, 400, 600, 1, 400},
  };
  for (const auto& c : cases) {
    kq_runtime_reset(1000);
    kq_set_cop0(C0_COUNT, c.count);
    kq_set_cop0(C0_COMPARE, c.compare);
    run_slice(c.used);
    EXPECT_EQ(vdl_irq_is(IRQ_TIMER), c.raised) << c.count << " " << c.compare;
    EXPECT_EQ(kq_cop0(C0_COUNT), c.count_after);
    EXPECT_EQ(kq_cop0(C0_CAUSE) & 0x8000u, c.raised ? 0x8000u : 0u);
  }
  // Writing Compare lowers the timer line.
  kq_mips_cop0_write(0, cop0_place(C0_COMPARE));
  EXPECT_EQ(vdl_irq_is(IRQ_TIMER), 0);
}

TEST_F(SlicesTest, CountCarriesTheOddInstruction) {
  kq_set_cop0(C0_COMPARE, 0xFFFFFFFFu);
  for (int i = 0; i < 4; ++i) run_slice(3);
  EXPECT_EQ(kq_cop0(C0_COUNT), 6u);
}

TEST_F(SlicesTest, InterruptLinesDriveCauseBits) {
  vdl_irq_set(IRQ_RASTER, 1);
  vdl_irq_set(IRQ_SUB, 1);
  vdl_irq_set(IRQ_RASTER, 0);
  EXPECT_EQ(kq_cop0(C0_CAUSE) & 0xFC00u, 0x0800u);  // IP3 stays while either is high
  vdl_irq_set(IRQ_SUB, 0);
  EXPECT_EQ(kq_cop0(C0_CAUSE) & 0xFC00u, 0u);
  vdl_irq_set(IRQ_K6H9, 1);  // drives no Cause bit
  EXPECT_EQ(kq_cop0(C0_CAUSE) & 0xFC00u, 0u);
  EXPECT_EQ(vdl_irq_sources(), 1u << IRQ_K6H9);
  vdl_irq_set(IRQ_LINK, 1);
  // The guest clears the pending bits in a Cause write: the lines win.
  kq_set_cop0(C0_CAUSE, 0x00000300u);
  kq_mips_cop0_write(0, cop0_place(C0_CAUSE));
  EXPECT_EQ(kq_cop0(C0_CAUSE), 0x00002300u);
}

TEST_F(SlicesTest, PendingInterruptIsTakenAsANestedCallEndingInEret) {
  kq_set_cop0(C0_STATUS, 0x0401u);  // IE and IM2
  kq_set_cop0(C0_CAUSE, 0x7Cu);     // an old exception code is cleared on entry
  vdl_irq_set(IRQ_VBLANK, 1);
  kq_pc = 0x80001230u;
  run_slice(10);
  EXPECT_EQ(g_entries, 1u);
  EXPECT_EQ(g_seen_vector, 0x80000180u);
  EXPECT_EQ(g_seen_epc, 0x80001230u);
  EXPECT_EQ(g_seen_status & ST_EXL, ST_EXL);
  EXPECT_EQ(g_seen_in_irq, 1u);
  EXPECT_EQ(kq_cop0(C0_STATUS), 0x0401u);  // ERET cleared EXL
  EXPECT_EQ(kq_cop0(C0_CAUSE) & 0x7Cu, 0u);
  EXPECT_EQ(kq_in_irq, 0);
  EXPECT_EQ(kq_n_irq, 1u);
  EXPECT_EQ(sh_n, 0);
  EXPECT_EQ(sh_target, -1);
}

TEST_F(SlicesTest, InterruptWaitsForEnableAndForTheHandlerToEnd) {
  struct Case {
    u32 status;
    int in_irq;
    u32 taken;
  } cases[] = {
      {0x0401u, 0, 1}, {0x0401u | ST_EXL, 0, 0}, {0x0401u | ST_ERL, 0, 0}, {0x0400u, 0, 0},
      {0x0801u, 0, 0}, {0x0401u, 1, 0},          {0x0401u | ST_BEV, 0, 1},
  };
  for (const auto& c : cases) {
    kq_runtime_reset(1000);
    g_entries = 0;
    g_seen_vector = 0;
    kq_set_cop0(C0_STATUS, c.status);
    kq_in_irq = c.in_irq;
    vdl_irq_set(IRQ_VBLANK, 1);
    run_slice(5);
    EXPECT_EQ(g_entries, c.taken) << std::hex << c.status;
    if (c.taken) {
      EXPECT_EQ(g_seen_vector, (c.status & ST_BEV) ? 0xBFC00380u : 0x80000180u);
    }
  }
}

TEST_F(SlicesTest, SliceNeverExceedsAThousandInstructions) {
  run_slice(7);
  EXPECT_GE(kq_budget, 1);
  EXPECT_LE(kq_budget, 1000);
  EXPECT_EQ(vdl_cycles_now(), 7u);
}

// A slice ends at the next screen event when that is 1 to 999 instructions
// away; at 1000 or more (or when it is due now) the slice is 1000.
TEST_F(SlicesTest, SliceEndsAtTheNextScreenEventWithinAThousand) {
  // Slices of at most 1000 up to the point 1000 instructions before an event
  // (past an event that is nearer than that first).
  run_slice(0);
  for (int i = 0; i < 100000 && vdl_until_event() != 1000u; ++i) {
    const u32 left = vdl_until_event();
    run_slice(s32(left > 1000u ? std::min(1000u, left - 1000u) : left));
  }
  ASSERT_EQ(vdl_until_event(), 1000u);  // 1000 to go
  EXPECT_EQ(kq_budget, 1000);
  run_slice(1);  // 999 to go
  EXPECT_EQ(kq_budget, 999);
  run_slice(998);  // 1 to go
  EXPECT_EQ(kq_budget, 1);
  run_slice(1);  // the event fired; the next one is far off
  EXPECT_GT(vdl_until_event(), 1000u);
  EXPECT_EQ(kq_budget, 1000);
}

using SlicesDeathTest = SlicesTest;

TEST_F(SlicesDeathTest, HandlerWithoutEretStopsWithCode6) {
  g_mode = handler_mode::plain_return;
  kq_set_cop0(C0_STATUS, 0x0401u);
  vdl_irq_set(IRQ_VBLANK, 1);
  EXPECT_EXIT(run_slice(1), testing::ExitedWithCode(EXIT_NO_ERET),
              "the exception handler did not end in eret -- stopping");
}

TEST_F(SlicesDeathTest, InstructionLimitEndsWithTheSummary) {
  ins_limit = 2500;
  EXPECT_EXIT(
      {
        for (int i = 0; i < 10; ++i) run_slice(1000);
      },
      testing::ExitedWithCode(0), "\\[VDL\\] 3000 instructions, 0 frames, 0 interrupts");
}

TEST_F(SlicesDeathTest, InterruptStatisticsAreReportedAtExit) {
  EXPECT_EXIT(
      {
        setenv("VDL_IRQSTAT", "1", 1);
        kq_set_cop0(C0_STATUS, 0x0401u);
        for (int i = 0; i < 10; ++i) {
          vdl_irq_set(IRQ_VBLANK, 1);
          run_slice(3);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "\\[IRQSTAT\\] vblank 10 K2R8 0 sub 0 K3P7 0 K3J6 0 K6H9 0 K1D5 0 RS232 0 timer 0; taken on pin "
      "\\(pending & enabled\\): IP2 10 IP3 0 IP4 0 IP5 0 IP6 0 IP7 0\n");
}
