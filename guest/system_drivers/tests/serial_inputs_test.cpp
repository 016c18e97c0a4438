// The system layer's serial inputs through the board's real input shifters:
// the probe of each port, the two layouts of the held words, newly-pressed
// bits across reads, the order of the port accesses, and the DIP words.
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/board_ctl.h"
#include "core/testing/board_wired.h"
#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

// The tests set the board's raw control words, let the guest routine shift them in, and check the
// held and newly pressed words it stores. Raw bits are active low, so 0x0FFF means that nothing is
// pressed. The board's words live outside the guest's memory, which is why they are reset both
// before and after a test.
class SerialInputsTest : public DriversTest {
 protected:
  void SetUp() override {
    DriversTest::SetUp();
    vdl_ctl_reset();
  }
  void TearDown() override {
    vdl_ctl_reset();
    DriversTest::TearDown();
  }
  void read(u16 p1, u16 p2) {
    vdl_ctl_p1 = p1;
    vdl_ctl_p2 = p2;
    ASSERT_TRUE(run(kReadInputs));
  }
};

}  // namespace

TEST_F(SerialInputsTest, TheHeldWordFollowsThePortsLayout) {
  struct Case {
    u16 raw;
    u32 full, eight;
  } cases[] = {
      {0x0FFF, 0x0000, 0x0000}, {0x0000, 0x0FFF, 0x0BF8}, {0x07FF, 0x0800, 0x0008},
      {0x0BFF, 0x0400, 0x0800}, {0x0FF7, 0x0008, 0x0000}, {0x0DEF, 0x0210, 0x0210},
  };
  // The full layout is the inverted raw word. In the 8-bit layout bits 4 to 9 stay in place, bit
  // 11 moves to bit 3 and bit 10 to bit 11, while raw bits 0 to 3 are dropped. Raw 0x07FF thus
  // gives 0x0800 in full but 0x0008 in eight.
  for (const auto& c : cases) {
    SetUp();
    poke32(kP1Probe, 1);  // player 1 full, player 2 the 8-bit layout
    poke32(kP2Probe, 0);
    read(c.raw, c.raw);
    EXPECT_EQ(peek32(kP1Held), c.full) << std::hex << c.raw;
    EXPECT_EQ(peek32(kP1New), c.full);
    EXPECT_EQ(peek32(kP2Held), c.eight) << std::hex << c.raw;
    EXPECT_EQ(peek32(kP2New), c.eight);
    TearDown();
  }
}

TEST_F(SerialInputsTest, AControlCountsAsNewlyPressedOnlyAtTheFirstReadThatSeesIt) {
  poke32(kP1Probe, 1);
  poke32(kP2Probe, 1);
  poke32(kP1Held, 0xFFFF0000u);  // only the low halfword is the previous value
  struct Step {
    u16 p1;
    u32 held, fresh;
  } steps[] = {
      {0x0FF7, 0x0008, 0x0008}, {0x0FF7, 0x0008, 0x0000}, {0x0DF7, 0x0208, 0x0200},
      {0x0DFF, 0x0200, 0x0000}, {0x0FFF, 0x0000, 0x0000}, {0x0FF7, 0x0008, 0x0008},
  };
  // There is no fresh set-up between steps, because each read's held word is the next one's
  // previous value. At the third step held goes from 0x0008 to 0x0208, so only 0x0200 is new.
  for (const auto& s : steps) {
    read(s.p1, 0x0FFF);
    EXPECT_EQ(peek32(kP1Held), s.held);
    EXPECT_EQ(peek32(kP1New), s.fresh);
    EXPECT_EQ(peek32(kP2Held), 0u);
    EXPECT_EQ(peek32(kP2New), 0u);
  }
}

TEST_F(SerialInputsTest, BothPortsAreLatchedThenReadInTurnPlayerOneFirst) {
  read(0x0FFF, 0x0FFF);
  // One halfword write of zero to each port latches it before any bit is read.
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kP1Serial, 2, 0}, {kP2Serial, 2, 0}}));
  std::vector<u32> want;
  // Twelve bits a port, the two ports alternating, make 24 reads; the exact list also rules out
  // reads in between.
  for (int i = 0; i < 12; ++i) {
    want.push_back(kP1Serial);
    want.push_back(kP2Serial);
  }
  EXPECT_EQ(routine_test::reads, want);
}

TEST_F(SerialInputsTest, TheProbeAnswersOneWhenReadsNineToSixteenHoldAOne) {
  struct Case {
    std::vector<u32> reads;
    u32 answer;
  } cases[] = {
      {{0}, 0},
      {{1, 1, 1, 1, 1, 1, 1, 1, 0}, 0},                            // reads 1-8 only
      {{0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, 1},                         // read 9
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF}, 1},  // read 16, bit 0 of 0xFFFF
      {{0xFFFE}, 0},                                               // only bit 0 counts
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kP2Serial, c.reads);
    g::r(g::A0, kP2Serial);
    g::r(g::A1, 0xFFFFFFFFu);  // the accumulator's old bits play no part
    ASSERT_TRUE(run(kProbePort));
    EXPECT_EQ(g::r(g::V0), c.answer);
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kP2Serial, 2, 0}}));
    // The port is read sixteen times even when read 9 has already settled the answer.
    EXPECT_EQ(reads_of(kP2Serial), 16);
    TearDown();
  }
}

TEST_F(SerialInputsTest, TheBoardsPortsAnswerTheProbeWithTheFullLayout) {
  g::r(g::S0, 0x5151);
  ASSERT_TRUE(run(kProbePorts));
  EXPECT_EQ(peek32(kP1Probe), 1u);
  EXPECT_EQ(peek32(kP2Probe), 1u);
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::S0), 0x5151u);

  // A silent second port: the 8-bit layout for player 2 only.
  script_read(kP2Serial, {0});
  ASSERT_TRUE(run(kProbePorts));
  EXPECT_EQ(peek32(kP1Probe), 1u);
  EXPECT_EQ(peek32(kP2Probe), 0u);
  // V0 carries the second port's answer, not a combination: it is 0 here although the first port
  // answered 1.
  EXPECT_EQ(g::r(g::V0), 0u);
  // With every control pressed, the two held words show that the stored probe answers choose the
  // layout of later reads.
  read(0x0000, 0x0000);
  EXPECT_EQ(peek32(kP1Held), 0x0FFFu);
  EXPECT_EQ(peek32(kP2Held), 0x0BF8u);
}

TEST_F(SerialInputsTest, TheDipWordsAreTheInvertedSwitchesAndTheirNewlyOnBits) {
  struct Step {
    u32 reg;
    u32 word, fresh;
  } steps[] = {
      {0x00FF, 0x00, 0x00}, {0x04FF, 0x00, 0x00}, {0x00F0, 0x0F, 0x0F},
      {0x00E0, 0x1F, 0x10}, {0xFF7F, 0x80, 0x80}, {0x00FF, 0x00, 0x00},
  };
  // The steps share state, since the new bits are those set now and clear in the previous word:
  // after 0x0F, register 0x00E0 gives word 0x1F and new bits 0x10. The register's upper byte is
  // ignored, as 0x04FF and 0xFF7F show.
  for (const auto& s : steps) {
    script_read(kDipSwitches, {s.reg});
    ASSERT_TRUE(run(kReadDip));
    EXPECT_EQ(peek32(kDipWord), s.word) << std::hex << s.reg;
    EXPECT_EQ(peek32(kDipNew), s.fresh) << std::hex << s.reg;
  }
  EXPECT_TRUE(chip_writes().empty());
}
