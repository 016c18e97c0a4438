// The system layer's start-up sequence, the routines that chain its check
// screens, the two waits for a button and the message line's reset.
#include <gtest/gtest.h>

#include "guest/system_startup/tests/system_test.h"

using namespace system_startup;

namespace {

class StartupSequenceTest : public SystemTest {};

TEST_F(StartupSequenceTest, SwitchTwoChoosesTheFullSequenceOrOnlyTheSoundCheck) {
  const std::vector<u32> setup = {kInterruptsOff, kTimerInstall, kK5m1LayersOff, kK5m1Setup, kTextStartup, kProbePorts,
                                  kK5m1LayersOff, kK5m1LayersOn, kMsgReset,      kMsgHide,   kTimerStart};
  struct Case {
    u16 dip;
    bool full;
  } cases[] = {{0x00FF, true}, {0x0002, true}, {0xFFFF, true}, {0x00FD, false}, {0x0000, false}};
  for (const auto& c : cases) {
    SetUp();
    // Which chip writes had happened, and the display register, at each call.
    std::vector<size_t> writes_seen;
    std::vector<u16> display_seen;
    const auto watch = [&](u32) {
      writes_seen.push_back(chip_writes().size());
      display_seen.push_back(peek16(kK5m1LayerReg));
    };
    for (u32 r : setup) stub(r, watch);
    stub(kK5m1LayersOn, [&](u32 pc) {
      watch(pc);
      poke16(kK5m1LayerReg, 7);
    });
    for (u32 r : {kSoundCheck, kMemoryTestStep, kSecondPassStep, kDataRomCheck, kHardwareCheckStep}) stub(r, watch);
    script_read(kDipSwitches, {c.dip});
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(kStartup));

    std::vector<u32> want = setup;
    want.push_back(kSoundCheck);
    if (c.full) want.insert(want.end(), {kMemoryTestStep, kSecondPassStep, kDataRomCheck, kHardwareCheckStep});
    EXPECT_EQ(called_addrs(), want) << std::hex << c.dip;
    // The two K3P7 writes come after the handler table, before the K5M1 set-up.
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK3p7Reg3C, 4, 1}, {kK3p7Reg44, 4, 0}}));
    EXPECT_EQ(writes_seen[1], 0u);
    EXPECT_EQ(writes_seen[2], 2u);
    // The display register reads 4 from the timer's start on: written between
    // the timer start and the DIP switch read.
    EXPECT_EQ(display_seen[10], 7u);
    EXPECT_EQ(display_seen[11], 4u);
    EXPECT_EQ(reads_of(kDipSwitches), 1);
    EXPECT_EQ(peek16(kK5m1LayerReg), 4u);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(StartupSequenceTest, ChainRoutinesCallTheirScreensInOrder) {
  struct Case {
    u32 routine;
    std::vector<u32> calls;
  } cases[] = {
      {kHardwareCheckStep, {kInterruptCheck}},
      {kMemoryTestStep, {kMemoryTestScreen, kClearText, kClearText}},
      {kSecondPassStep, {kMsgShow, kSecondPass, kMsgHide, kClearText}},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 r : c.calls) stub_ret(r, 0x1234);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(called_addrs(), c.calls) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(StartupSequenceTest, WaitsEndAtAFreshPressOrAfter131072Polls) {
  struct Case {
    u32 routine;
    int press, reads;
  } cases[] = {
      {kWaitPress, 1, 1},
      {kWaitPress, 7, 7},
      {kWaitPressLimited, 1, 1},
      {kWaitPressLimited, 131072, 131072},  // pressed at the last poll
      {kWaitPressLimited, 0, 131072},       // never pressed
      {kWaitPressLimited, 131073, 131072},  // too late
  };
  for (const auto& c : cases) {
    SetUp();
    press_at(c.press);
    g::r(g::S0, 0xABCD0123u);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(count(kReadInputs), c.reads) << std::hex << c.routine << std::dec << " " << c.press;
    EXPECT_EQ(g::r(g::S0), 0xABCD0123u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(StartupSequenceTest, MessageResetClearsAllButTheLastFrame) {
  fill(kMsgTick - 4, 40, 0xC3);
  ASSERT_TRUE(run(kMsgReset));
  for (u32 a : {kMsgTick, kMsgShown, kMsgDrawn, kMsgNumber, kMsgColumn, kMsgRow})
    EXPECT_EQ(peek32(a), 0u) << std::hex << a;
  EXPECT_EQ(peek32(kMsgAttribute), 0x8000u);
  EXPECT_EQ(peek32(kMsgLastFrame), 0xC3C3C3C3u);
  EXPECT_EQ(peek32(kMsgTick - 4), 0xC3C3C3C3u);
  EXPECT_EQ(peek32(kMsgLastFrame + 4), 0xC3C3C3C3u);
}

}  // namespace
