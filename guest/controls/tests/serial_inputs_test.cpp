// The players' serial inputs read through the board's real input shifters:
// the bit order, the low-active lines, new presses, the auto-repeat timing
// and the independent players.
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/board_ctl.h"
#include "core/testing/board_wired.h"
#include "guest/controls/controls.h"
#include "guest/testing/routine_test.h"

using namespace controls;

namespace {

constexpr u32 kRead = 0x8000A960u;

class SerialInputsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    vdl_ctl_reset();
  }
  void TearDown() override {
    vdl_ctl_reset();
    GuestRoutineTest::TearDown();
  }
};

}  // namespace

TEST_F(SerialInputsTest, IdleLatchesLeaveEveryWordZero) {
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(run(kRead));
    for (u32 w : {kP1Now, kP1New, kP1Repeat, kP2Now, kP2New, kP2Repeat}) EXPECT_EQ(peek16(w), 0u);
    EXPECT_EQ(peek32(kP1Hold), 1u);
    EXPECT_EQ(peek32(kP2Hold), 1u);
  }
  // The latch write, twelve reads, for player 1 and then player 2.
  ASSERT_EQ(chip_writes().size(), 6u);
  EXPECT_EQ(std::vector<chip_write>(chip_writes().begin(), chip_writes().begin() + 2),
            (std::vector<chip_write>{{kP1Serial, 2, 0}, {kP2Serial, 2, 0}}));
  std::vector<u32> order(routine_test::reads.begin(), routine_test::reads.begin() + 24);
  std::vector<u32> want(12, kP1Serial);
  want.insert(want.end(), 12, kP2Serial);
  EXPECT_EQ(order, want);
}

TEST_F(SerialInputsTest, AHeldKeyRepeatsOnItsPressFrameThe30thAndEveryFourthFromThe32nd) {
  vdl_ctl_p1 = 0x0F7F;  // bit 7 low: pressed
  std::vector<int> repeats;
  for (int frame = 0; frame <= 40; ++frame) {
    ASSERT_TRUE(run(kRead));
    EXPECT_EQ(peek16(kP1Now), 0x0080u);
    EXPECT_EQ(peek16(kP1New), frame == 0 ? 0x0080u : 0u);
    if (peek16(kP1Repeat) == 0x0080u)
      repeats.push_back(frame);
    else
      EXPECT_EQ(peek16(kP1Repeat), 0u);
    EXPECT_EQ(peek16(kP2Now), 0u);
  }
  EXPECT_EQ(repeats, (std::vector<int>{0, 30, 32, 36, 40}));

  // A second key restarts the sequence with both keys; a release keeps it.
  vdl_ctl_p1 = 0x0F7E;
  ASSERT_TRUE(run(kRead));
  EXPECT_EQ(peek16(kP1New), 0x0001u);
  EXPECT_EQ(peek16(kP1Repeat), 0x0081u);
  EXPECT_EQ(peek32(kP1Hold), 1u);
  vdl_ctl_p1 = 0x0FFE;
  ASSERT_TRUE(run(kRead));
  EXPECT_EQ(peek16(kP1Now), 0x0001u);
  EXPECT_EQ(peek16(kP1Repeat), 0u);
  EXPECT_EQ(peek32(kP1Hold), 2u);
}

TEST_F(SerialInputsTest, BitElevenComesFirstAndThePlayersAreIndependent) {
  vdl_ctl_p2 = 0x07FF;
  poke32(kP1Hold, 500);
  ASSERT_TRUE(run(kRead));
  EXPECT_EQ(peek16(kP2Now), 0x0800u);
  EXPECT_EQ(peek16(kP2New), 0x0800u);
  EXPECT_EQ(peek16(kP2Repeat), 0x0800u);
  EXPECT_EQ(peek32(kP2Hold), 1u);
  EXPECT_EQ(peek32(kP1Hold), 1u);  // nothing held: back to 0, then + 1
  // A word held before the first frame with cleared RAM counts as new.
  vdl_ctl_p1 = 0x0000;
  ASSERT_TRUE(run(kRead));
  EXPECT_EQ(peek16(kP1Now), 0x0FFFu);
  EXPECT_EQ(peek16(kP1New), 0x0FFFu);
  EXPECT_EQ(peek16(kP2New), 0u);
  EXPECT_EQ(peek32(kP2Hold), 2u);
}
