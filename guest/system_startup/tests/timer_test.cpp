// The system layer's timer: interrupts off, the handler table, the timer's
// start, the handler's tick, lamps and status line, and ticks taken through
// the game's real exception handler while a screen waits.
#include <gtest/gtest.h>

#include "core/irq.h"
#include "guest/system_startup/tests/system_test.h"

using namespace system_startup;

namespace {

constexpr u32 kPeriodInstructions = 2 * kTimerPeriod;  // Count runs at half the instruction rate
// The busy delay: the counter set and decremented once, then 100 tests (99
// passes of the loop body) of two instructions each.
constexpr s32 kDelay = 2 + 2 * 100;

class TimerTest : public SystemTest {
 protected:
  s32 budget_used(u32 routine) {
    const s32 before = kq_budget;
    EXPECT_TRUE(run(routine));
    return before - kq_budget;
  }
};

TEST_F(TimerTest, InterruptsOffClearsOnlyIeAfterTheDelay) {
  for (u32 status : {0x0040FF03u, 0x00008001u, 0x10000000u, 0xFFBFFFFFu}) {
    g::mtc0(C0_STATUS, status);
    const s32 used = budget_used(kInterruptsOff);
    EXPECT_EQ(g::mfc0(C0_STATUS), status & ~1u) << std::hex << status;
    // The delay, the Status read, mask and write (4), the host call and
    // the return (4).
    EXPECT_EQ(used, kDelay + 4 + 4);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(TimerTest, InstallLeavesOnlyTheTimerHandlerInTheTable) {
  fill(kHandlerTable - 4, 4 * (kHandlerCount + 2), 0xA5);
  ASSERT_TRUE(run(kTimerInstall));
  for (u32 i = 0; i < kHandlerCount; ++i) EXPECT_EQ(peek32(kHandlerTable + 4 * i), i == 8 ? 0x8011099Cu : 0u) << i;
  EXPECT_EQ(peek32(kHandlerTable - 4), 0xA5A5A5A5u);
  EXPECT_EQ(peek32(kHandlerTable + 4 * kHandlerCount), 0xA5A5A5A5u);
}

TEST_F(TimerTest, StartUnmasksOnlyTheTimerAndSetsItsPeriod) {
  struct Case {
    u32 before, after;
  } cases[] = {
      {0x00000000u, 0x00008001u},
      {0x0040FF00u, 0x0040C001u},  // IM0-IM5 off, IM6 kept
      {0x10403C02u, 0x10408003u},  // other bits kept
      {0xFFBF3FFEu, 0xFFBF80FFu},  // every bit below IM0 and above IM7 kept
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kBusyEscape, 0x77u);
    g::mtc0(C0_STATUS, c.before);
    g::mtc0(C0_COUNT, 0x12345u);
    g::mtc0(C0_COMPARE, 5);
    vdl_irq_set(IRQ_TIMER, 1);
    const s32 used = budget_used(kTimerStart);
    EXPECT_EQ(g::mfc0(C0_STATUS), c.after) << std::hex << c.before;
    EXPECT_EQ(g::mfc0(C0_COMPARE), kTimerPeriod);
    EXPECT_EQ(g::mfc0(C0_COUNT), 0u);
    EXPECT_EQ(vdl_irq_is(IRQ_TIMER), 0);  // the write of Compare lowered it
    EXPECT_EQ(peek32(kBusyEscape), 0u);
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kVblankAck, 2, 0}}));
    // The flag, the acknowledge and Count (5), a delay, the Status write
    // (6), Compare (3), a delay, one more (1), the host call and the return
    // (4).
    EXPECT_EQ(used, 5 + kDelay + 6 + 3 + kDelay + 1 + 4);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TimerTest, HandlerCountsBlinksEvery16thTickAndPrintsTheStatusLine) {
  struct Case {
    u32 tick_before, banner;
    bool lamps;
  } cases[] = {
      {0, 1, false},     {14, 0, false},     {15, 1, true},  {31, 2, true},
      {0xFFFF, 1, true}, {0x1234F, 0, true}, {16, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    record(kPrintString);
    record(kPrintHex4);
    record(kMsgStep);
    poke32(kTickCount, c.tick_before);
    poke32(kBannerFlag, c.banner);
    poke32(kLampWord, 0x0F0F00FFu);
    g::mtc0(C0_COUNT, 0x999u);
    vdl_irq_set(IRQ_TIMER, 1);
    g::r(g::V0, 0x55);
    ASSERT_TRUE(run(kTimerHandler));

    const u32 tick = c.tick_before + 1;
    EXPECT_EQ(peek32(kTickCount), tick);
    EXPECT_EQ(g::mfc0(C0_COUNT), 0u);
    EXPECT_EQ(g::mfc0(C0_COMPARE), kTimerPeriod);
    EXPECT_EQ(vdl_irq_is(IRQ_TIMER), 0);
    if (c.lamps) {
      EXPECT_EQ(peek32(kLampWord), 0xF0F0FF00u) << tick;
      EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kLamps, 2, 0xFF00u}}));
    } else {
      EXPECT_EQ(peek32(kLampWord), 0x0F0F00FFu) << tick;
      EXPECT_TRUE(chip_writes().empty());
    }
    std::vector<u32> order;
    std::vector<sys_print> banner;
    if (c.banner == 1) {
      order.push_back(kPrintString);
      banner.push_back({7, 1, 0, kBanner});
    }
    order.insert(order.end(), {kPrintHex4, kMsgStep});
    EXPECT_EQ(recorded_addrs(), order) << tick;
    EXPECT_EQ(strings(), banner);
    EXPECT_EQ(prints_of(kPrintHex4), (std::vector<sys_print>{{34, 1, 0, tick & 0xFFFFu}}));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TimerTest, TicksArriveThroughTheExceptionHandlerWhileAScreenWaits) {
  std::vector<u64> at;
  record(kPrintString);
  record(kPrintHex4, [&](u32) { at.push_back(vdl_cycles_now()); });
  // The input read reports a press once the third tick has been counted.
  stub(kReadInputs, [this](u32) { poke32(kP1Pressed, peek32(kTickCount) >= 3 ? 1u : 0u); });
  poke32(kBannerFlag, 1);
  poke32(kMsgShown, 0);
  poke32(kMsgTick, 100);

  short_slices();
  g::mtc0(C0_STATUS, 0x00000400u);  // IM2 on, interrupts off: the start-up's own state
  ASSERT_TRUE(run(kInterruptsOff));
  ASSERT_TRUE(run(kTimerInstall));
  ASSERT_TRUE(run(kTimerStart));
  EXPECT_EQ(g::mfc0(C0_STATUS), 0x00008001u);
  ASSERT_TRUE(run(kWaitPress));

  EXPECT_EQ(peek32(kTickCount), 3u);
  EXPECT_EQ(peek32(kMsgTick), 103u);  // the real step ran once per tick
  EXPECT_EQ(prints_of(kPrintHex4), (std::vector<sys_print>{{34, 1, 0, 1}, {34, 1, 0, 2}, {34, 1, 0, 3}}));
  EXPECT_EQ(strings().size(), 3u);
  // One period of Count units between ticks, plus the handler's way to its
  // Count write and the wait for a tick point (at most one slice).
  ASSERT_EQ(at.size(), 3u);
  for (size_t i = 1; i < at.size(); ++i) {
    EXPECT_GE(at[i] - at[i - 1], kPeriodInstructions) << i;
    EXPECT_LE(at[i] - at[i - 1], kPeriodInstructions + 1200) << i;
  }
  // Back in the screen with interrupts on and the timer still unmasked.
  EXPECT_EQ(g::mfc0(C0_STATUS), 0x00008001u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
