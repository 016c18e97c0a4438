// The sound CPU's supervision: restart cycle, handshake and set-up, the
// running frame's wait, stall test, copies and restart by hand, the control
// step, the cold start and the stop that clears shared RAM.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {

constexpr u32 kSupervisor = 0x8009CF04u, kControl = 0x8009CC50u;
constexpr u32 kColdStart = 0x8009D184u, kStopClear = 0x8009D1E4u;

class SoundCpuControlTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    stub(kPrint);
  }
  // SetUp does not stub kSetup, so it is stubbed here before each frame until a call to it has
  // been counted.
  void frame() {
    if (count(kSetup) == 0) stub(kSetup);
    ASSERT_TRUE(run(kSupervisor));
  }
  s16 state() { return s16(peek16(kSoundRunning)); }
};

}  // namespace

TEST_F(SoundCpuControlTest, ARestartCycleStopsStartsAndTakesTheAnswerFromFrame11) {
  // Frame 0 stops the CPU and frame 5 starts it and writes the request. The other frames leave the
  // run register alone, while the control register is written on all of them.
  for (s32 n = 0; n <= 10; ++n) {
    // The write log is emptied each time, so the checks below see the writes of one frame.
    routine_test::writes.clear();
    if (n == 7) set_sh(SH_HANDSHAKE, kAnswer);  // answered early: looked at only from frame 11
    frame();
    if (n == 0) {
      EXPECT_EQ(writes_to(kRunRegister), std::vector<u32>{0});
    }
    if (n == 5) {
      EXPECT_EQ(writes_to(kRunRegister), std::vector<u32>{1});
      EXPECT_EQ(writes_to(shared(SH_HANDSHAKE)), std::vector<u32>{kRequest});
    }
    if (n != 0 && n != 5) {
      EXPECT_TRUE(writes_to(kRunRegister).empty()) << n;
    }
    EXPECT_EQ(writes_to(kControlRegister), std::vector<u32>{3});
  }
  // The whole cycle adds one to the cycle count, and the answer present since frame 7 has not
  // changed the state.
  EXPECT_EQ(peek32(kCycleCount), 1u);
  EXPECT_EQ(state(), 0);
  EXPECT_EQ(count(kSetup), 0);
  set_sh(SH_HANDSHAKE, kAnswer);
  // This is frame 11, the first to look at the answer: the set-up runs, then the message is
  // printed, and the state becomes 1. The frame counter still advances, to 12.
  frame();
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSetup, kPrint}));
  EXPECT_EQ(args_of(kPrint, 4), (std::vector<std::vector<u32>>{{1, 0, kHandshakeText, 0xF000}}));
  EXPECT_EQ(state(), 1);
  EXPECT_EQ(peek32(kCycleFrame), 12u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundCpuControlTest, TheCycleWrapsAfterFrame720EvenOnASuccessfulHandshake) {
  poke32(kCycleFrame, 719);  // 720 is still a frame of the cycle
  frame();
  EXPECT_EQ(peek32(kCycleFrame), 720u);
  poke32(kCycleFrame, 720);
  frame();
  EXPECT_EQ(peek32(kCycleFrame), 0u);
  EXPECT_EQ(state(), 0);
  // The wrap and the handshake fall in the same frame: the state becomes 1 and the counter still
  // returns to 0.
  poke32(kCycleFrame, 720);
  set_sh(SH_HANDSHAKE, kAnswer);
  frame();
  EXPECT_EQ(state(), 1);
  EXPECT_EQ(peek32(kCycleFrame), 0u);
}

TEST_F(SoundCpuControlTest, ARestartFrameClearsTheRelayedCopies) {
  for (u32 a : {kSwitchReport, kTestSwitchReport, kGun1, kGun2}) poke16(a, 0x5555);
  // Frame 3 neither stops nor starts the CPU, which leaves the control register as its only
  // hardware write.
  poke32(kCycleFrame, 3);
  frame();
  for (u32 a : {kSwitchReport, kTestSwitchReport, kGun1, kGun2}) EXPECT_EQ(peek16(a), 0) << std::hex << a;
  EXPECT_TRUE(chip_writes().size() == 1);  // the control register only
}

TEST_F(SoundCpuControlTest, ARunningFrameWaitsForTheBusyWordThenCopiesAndMirrors) {
  poke16(kSoundRunning, 4);
  // With bit 6 set the control step writes 3 and no mark, so the list of writes below stays at
  // three.
  set_sh(SH_CONTROL_SELECT, 0x0040);
  // The frame polls the busy word until it reads 0, hence three reads. The script must end in 0
  // for the wait to end.
  script_read(shared(SH_BUSY), {1, 1, 0});
  // This differs from the last heartbeat seen, so the stall count falls from 9 to 0 and the new
  // value is remembered.
  set_sh(SH_HEARTBEAT, 0x1111);
  set_sh(SH_INPUT, 0xA1A1);
  set_sh(SH_INPUT_2, 0xB2B2);
  set_sh(SH_COMMAND_ANSWER, 0x0C0C);
  set_sh(SH_GUN_1, 0x0123);
  set_sh(SH_GUN_2, 0x0456);
  // The old gun values must move to the "before" words before the new ones are copied over them.
  poke16(kGun1, 0x0777);
  poke16(kGun2, 0x0888);
  poke16(kSoundFlags, 0x8000);
  poke16(kStallCount, 9);
  frame();
  // The state counts running frames, from 4 to 5 here, and stops rising at 10, as the second frame
  // shows.
  EXPECT_EQ(state(), 5);
  EXPECT_EQ(reads_of(shared(SH_BUSY)), 3);
  EXPECT_EQ(peek16(kStallCount), 0);
  EXPECT_EQ(peek16(kHeartbeatSeen), 0x1111);
  EXPECT_EQ(peek16(kSwitchReport), 0xA1A1);
  EXPECT_EQ(peek16(kTestSwitchReport), 0xB2B2);
  EXPECT_EQ(peek16(kCoinReport), 0x0C0C);
  EXPECT_EQ(peek16(kGun1Before), 0x0777);
  EXPECT_EQ(peek16(kGun2Before), 0x0888);
  EXPECT_EQ(peek16(kGun1), 0x0123);
  EXPECT_EQ(peek16(kGun2), 0x0456);
  EXPECT_EQ(chip_writes(),
            (std::vector<chip_write>{
                {kControlRegister, 2, 3}, {shared(SH_FRAME_CLEAR), 2, 0}, {shared(SH_FLAG_MIRROR), 2, 0x8000}}));
  // While a command is still posted, the coin report becomes 0xFFFF instead of a copy of the
  // answer word.
  set_sh(SH_COMMAND, 1);
  poke16(kSoundRunning, 10);
  routine_test::writes.clear();
  frame();
  EXPECT_EQ(state(), 10);
  EXPECT_EQ(peek16(kCoinReport), 0xFFFF);
}

TEST_F(SoundCpuControlTest, The61stEqualHeartbeatInARowBeginsARestartCycle) {
  poke16(kSoundRunning, 10);
  poke32(kCycleFrame, 77);
  set_sh(SH_HEARTBEAT, 0x4242);
  poke16(kHeartbeatSeen, 0x4242);
  // Sixty equal heartbeats are tolerated; the next one sets the state and the cycle frame to 0.
  for (int i = 1; i <= 60; ++i) frame();
  EXPECT_EQ(state(), 10);
  EXPECT_EQ(s16(peek16(kStallCount)), 60);
  frame();
  EXPECT_EQ(state(), 0);
  EXPECT_EQ(peek32(kCycleFrame), 0u);
  // Because the count is not cleared, one more equal heartbeat after a new handshake is enough to
  // restart again. Only a changed heartbeat brings it back to 0.
  EXPECT_EQ(s16(peek16(kStallCount)), 61);  // kept through the restart
  // The first running frame after the next handshake with the same heartbeat.
  poke16(kSoundRunning, 1);
  frame();
  EXPECT_EQ(s16(peek16(kStallCount)), 62);
  EXPECT_EQ(state(), 0);
}

TEST_F(SoundCpuControlTest, BothPlayersBit8RestartsByHand) {
  struct Case {
    u16 p1, p2;
    s16 after;
  };
  // Bit 8 must be held by both players. 0x00FF and 0x0EFF set many bits but not that one, so the
  // state just counts on from 2 to 3 and the cycle frame stays.
  for (const Case c : {Case{0x0100, 0x0100, 0}, Case{0x0100, 0x00FF, 3}, Case{0x0EFF, 0x0100, 3}}) {
    SetUp();
    poke16(kSoundRunning, 2);
    poke32(kCycleFrame, 33);
    poke16(kHeld1, c.p1);
    poke16(kHeld2, c.p2);
    set_sh(SH_HEARTBEAT, 1);
    frame();
    EXPECT_EQ(state(), c.after);
    EXPECT_EQ(peek32(kCycleFrame), c.after == 0 ? 0u : 33u);
    TearDown();
  }
}

TEST_F(SoundCpuControlTest, TheControlStepChoosesThreeOrOneAndTheMark) {
  struct Case {
    s16 state;
    u16 select;
    std::vector<chip_write> want;
  };
  // State 0 gives 3 whatever the select word holds. While running, bit 6 decides: set gives 3,
  // clear gives 1 followed by the mark. 0xFFBF has every bit but bit 6, so no other bit can stand
  // in for it.
  const std::vector<Case> cases = {
      {0, 0x0000, {{kControlRegister, 2, 3}}},
      {1, 0x0040, {{kControlRegister, 2, 3}}},
      {1, 0xFFBF, {{kControlRegister, 2, 1}, {shared(SH_CONTROL_MARK), 2, 0x4D0F}}},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kSoundRunning, u16(c.state));
    set_sh(SH_CONTROL_SELECT, c.select);
    ASSERT_TRUE(run(kControl));
    EXPECT_EQ(chip_writes(), c.want);
    TearDown();
  }
}

TEST_F(SoundCpuControlTest, TheSetupWritesItsBlockThenBothSettingSendsThenClearsTheFlags) {
  // Both sends are stubbed, so the 48 writes counted below are the set-up's own.
  stub(kSettingSend);
  stub(kSavedSettingsSend);
  // The 38 bytes make 19 halfwords, and the first byte of each pair becomes the high one: 0x10 and
  // 0x11 go out as 0x1011.
  for (u32 i = 0; i < 38; ++i) poke8(kSetupHalfwords + i, u8(0x10 + i));
  poke16(kSoundFlags, 0x8000);
  ASSERT_TRUE(run(0x8009CD0Cu));
  const auto& w = chip_writes();
  // The 19 halfwords take places 22 to 40 of the log, between 22 writes before them and 7 after.
  // The last goes to 0x2010 + 2 * 18 = 0x2034.
  ASSERT_EQ(w.size(), 22u + 19u + 7u);
  EXPECT_EQ(w[0], (chip_write{shared(0x30F4), 2, 1}));
  EXPECT_EQ(w[21], (chip_write{shared(0x305E), 2, 0x3163}));
  EXPECT_EQ(w[22], (chip_write{shared(0x2010), 2, 0x1011}));
  EXPECT_EQ(w[40], (chip_write{shared(0x2034), 2, 0x3435}));
  EXPECT_EQ(w[41], (chip_write{shared(0x3A00), 2, 0x3163}));
  EXPECT_EQ(w[47], (chip_write{shared(0x30F0), 2, 0x3163}));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSettingSend, kSavedSettingsSend}));
  EXPECT_EQ(calls_of(kSettingSend)[0].a[0], kSetupSettings);
  EXPECT_EQ(peek16(kSoundFlags), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(SoundCpuControlTest, ColdStartAndStopAndClear) {
  for (u32 start : {kColdStart, kStopClear}) {
    SetUp();
    std::memset(shared_ram, 0x77, sizeof shared_ram);
    poke16(kSoundRunning, 7);
    poke32(kCycleFrame, 300);
    poke32(kCycleCount, 9);
    ASSERT_TRUE(run(start));
    // The CPU is stopped first, and only then are the 65536 bytes cleared as 32768 halfwords, at
    // places 1 to 32768 of the log.
    EXPECT_EQ(chip_writes().front(), (chip_write{kRunRegister, 2, 0}));
    EXPECT_EQ(chip_writes()[32768], (chip_write{shared(0xFFFE), 2, 0}));
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(peek32(kCycleFrame), 0u);
    if (start == kColdStart) {
      // One stop, 32768 clears and the two writes of the start make 32771. The request has to
      // follow the clear, which would otherwise wipe it.
      EXPECT_EQ(chip_writes().size(), 32771u);
      EXPECT_EQ(chip_writes()[32769], (chip_write{kRunRegister, 2, 1}));
      EXPECT_EQ(sh(SH_HANDSHAKE), kRequest);
      EXPECT_EQ(peek32(kCycleCount), 0u);
    } else {
      EXPECT_EQ(chip_writes().size(), 32769u);
      EXPECT_EQ(sh(SH_HANDSHAKE), 0);
      // Stop and clear leaves the cycle count alone; only the cold start sets it to 0.
      EXPECT_EQ(peek32(kCycleCount), 9u);
    }
    TearDown();
  }
}

// The stop and the start: one write of the run register each, every
// instruction of their ranges run once.
TEST_F(SoundCpuControlTest, StopAndStartWriteTheRunRegister) {
  struct step_case {
    u32 routine;
    s32 words;
    u32 value;
  };
  // The word counts follow from the addresses: five words of four bytes lead from 0x8009CCA8 to
  // 0x8009CCBC, and six more end at 0x8009CCD4, where the flag update begins.
  for (const step_case& c : {step_case{0x8009CCA8u, 5, 0}, step_case{0x8009CCBCu, 6, 1}}) {
    SetUp();
    EXPECT_EQ(spent(c.routine), cost(c.words)) << std::hex << c.routine;
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kRunRegister, 2, c.value}})) << std::hex << c.routine;
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}
