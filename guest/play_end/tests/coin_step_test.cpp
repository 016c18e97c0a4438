// The coin step: arming by the play handler's bits or at once from the
// linked state, the conversion routine chosen, the mode-21 selection with
// its link flag, and the disarm.
#include <gtest/gtest.h>

#include "guest/play_end/play_end.h"
#include "guest/testing/routine_test.h"

using namespace play_end;

namespace {

class CoinStepTest : public GuestRoutineTest {
 protected:
  u32 added = 0;  // what the conversions leave in the credit-added flag
  void SetUp() override {
    GuestRoutineTest::SetUp();
    added = 0;
    stub(kCoinsToCredits, [this](u32) { g::wr32(kCreditAdded, added); });
    stub(kForcedRefresh, [](u32) { g::wr32(kCreditAdded, 0); });
    poke32(kTopMode, 6);
    poke16(kCoinLink, 0x4444);
    poke16(kCoinLink - 4, 0xC3C3);  // canary before the armed halfword
  }
  void step(u32 link) {
    g::r(g::A0, link);
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(kCoinStep));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace

TEST_F(CoinStepTest, PlayHandlerCallsWaitForBothArmingBits) {
  struct row {
    u8 game_flags;
    u32 flags0, flags1;
    bool arms;
  };
  const row rows[] = {
      {0x02, kJumpPromptBit, 0, true},
      {0x02, 0, kJumpPromptBit, true},
      {0xFF, 0xFFFFFFFFu, 0, true},
      {0x00, kJumpPromptBit, kJumpPromptBit, false},
      {0xFD, 0xFFFFFFFFu, 0xFFFFFFFFu, false},
      {0x02, 0xFFFFFFFBu, 0xFFFFFFFBu, false},
  };
  for (const row& r : rows) {
    SetUp();
    poke8(kGameFlags, r.game_flags);
    poke32(kFlags0, r.flags0);
    poke32(kFlags1, r.flags1);
    added = 1;
    step(0);
    SCOPED_TRACE(testing::Message() << int(r.game_flags) << " " << r.flags0 << " " << r.flags1);
    if (r.arms) {
      EXPECT_EQ(called_addrs(), std::vector<u32>{kForcedRefresh});
      EXPECT_EQ(peek16(kCoinArmed), 1u);
    } else {
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(peek16(kCoinArmed), 0u);
    }
    // The arming conversion never reports a rise.
    EXPECT_EQ(peek32(kTopMode), 6u);
    EXPECT_EQ(peek16(kCoinLink), 0x4444u);
    EXPECT_EQ(peek16(kCoinLink - 4), 0xC3C3u);
    TearDown();
  }
}

TEST_F(CoinStepTest, ArmedStepConvertsAndARiseSelectsMode21WithTheLinkFlag) {
  struct row {
    u32 link;
    u32 added;
    u32 mode;
    u16 link_flag;
  };
  const row rows[] = {{0, 0, 6, 0x4444}, {0, 1, 21, 0}, {1, 1, 21, 1}, {0x00030002u, 1, 21, 2}, {1, 0, 6, 0x4444}};
  for (const row& r : rows) {
    SetUp();
    poke16(kCoinArmed, 1);
    poke8(kGameFlags, 0);  // the bits are not looked at once armed
    added = r.added;
    step(r.link);
    EXPECT_EQ(called_addrs(), std::vector<u32>{kCoinsToCredits}) << r.link;
    EXPECT_EQ(peek16(kCoinArmed), 1u);
    EXPECT_EQ(peek32(kTopMode), r.mode) << r.link << " " << r.added;
    EXPECT_EQ(peek16(kCoinLink), r.link_flag);
    TearDown();
  }
}

TEST_F(CoinStepTest, LinkedStateArmsAtOnceAndDisarmWaitsForTheBitsAgain) {
  added = 1;
  step(1);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kForcedRefresh});
  EXPECT_EQ(peek16(kCoinArmed), 1u);
  EXPECT_EQ(peek32(kTopMode), 6u);
  step(1);
  EXPECT_EQ(peek32(kTopMode), 21u);
  EXPECT_EQ(peek16(kCoinLink), 1u);

  ASSERT_TRUE(run(kCoinDisarm));
  EXPECT_EQ(peek16(kCoinArmed), 0u);
  EXPECT_EQ(peek16(kCoinLink), 1u);
  const size_t before = calls().size();
  step(0);
  EXPECT_EQ(calls().size(), before);
  EXPECT_EQ(peek16(kCoinArmed), 0u);
}

// The rise test follows either conversion: a rise left by the arming
// conversion selects mode 21 as well.
TEST_F(CoinStepTest, ARiseAfterTheArmingConversionSelectsMode21) {
  stub(kForcedRefresh, [](u32) { g::wr32(kCreditAdded, 1); });
  step(0x00050003u);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kForcedRefresh});
  EXPECT_EQ(peek16(kCoinArmed), 1u);
  EXPECT_EQ(peek32(kTopMode), 21u);
  EXPECT_EQ(peek16(kCoinLink), 3u);
}
