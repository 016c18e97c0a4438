// Coins, service credits, the switch words and the pause flag from the sound
// CPU's reports: the counting rules, the coin sound and bookkeeping outside
// the test mode, the mailbox hand-over, the getters and spenders.
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/testing/board_wired.h"
#include "guest/controls/controls.h"
#include "guest/testing/routine_test.h"

using namespace controls;

namespace {

constexpr u32 kHandler = 0x8000AB10u;

class CoinsTest : public GuestRoutineTest {
 protected:
  bool mailbox_free = true;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    vdl_ctl_dsw = 0x00FF;
    mailbox_free = true;
    stub(kBookkeepingFrame);
    stub(kSoundSetup);
    stub(kSoundRequest);
    stub(kPulseStep);
    stub(kCoinMailbox, [this](u32) { g::r(g::V0, mailbox_free ? 0 : g::r(g::A0)); });
    poke16(kCoinReport, 0xFFFF);
  }
  void TearDown() override {
    vdl_ctl_dsw = 0x00FF;
    GuestRoutineTest::TearDown();
  }
  bool frame(u16 report, s16 coins = -1) {
    poke16(kSwitchReport, report);
    poke16(kCoinReport, u16(coins));
    return run(kHandler);
  }
  int count(u32 addr) const {
    int n = 0;
    for (const auto& c : calls()) n += c.addr == addr;
    return n;
  }
};

}  // namespace

TEST_F(CoinsTest, SwitchWordsFromTheReport) {
  ASSERT_TRUE(frame(0x1003));
  EXPECT_EQ(peek16(kSwitchHeld), 0x1003u);
  EXPECT_EQ(peek16(kSwitchNew), 0x1003u);
  EXPECT_EQ(peek16(kSwitchRepeat), 0x1003u);
  ASSERT_TRUE(frame(0x1001));
  EXPECT_EQ(peek16(kSwitchNew), 0u);
  EXPECT_EQ(peek16(kSwitchRepeat), 0u);
  // The second report forces the test bit on.
  poke16(kTestSwitchReport, 1);
  ASSERT_TRUE(frame(0x1001));
  EXPECT_EQ(peek16(kSwitchHeld), 0x1005u);
  EXPECT_EQ(peek16(kSwitchNew), 0x0004u);
  // Sound CPU not running: every word 0.
  poke16(kTestSwitchReport, 0);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(peek16(kSwitchHeld), 0u);
  EXPECT_EQ(peek16(kSwitchNew), 0u);
  EXPECT_EQ(peek16(kSwitchRepeat), 0u);
  // The calls of every frame: bookkeeping first, the pulse step (code 0) last.
  EXPECT_EQ(called_addrs().front(), kBookkeepingFrame);
  EXPECT_EQ(called_addrs().back(), kPulseStep);
  EXPECT_EQ(calls().back().a[0], 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(CoinsTest, SwitchesRepeatLikeThePlayerKeys) {
  std::vector<int> repeats;
  for (int f = 0; f <= 36; ++f) {
    ASSERT_TRUE(frame(0x2000));
    if (peek16(kSwitchRepeat) == 0x2000) repeats.push_back(f);
  }
  EXPECT_EQ(repeats, (std::vector<int>{0, 30, 32, 36}));
}

TEST_F(CoinsTest, CountedSwitchAndServiceCredits) {
  for (s32 mode : {0, kTestMode}) {
    SetUp();
    poke32(kTopMode, u32(mode));
    for (int f = 0; f < 100; ++f) ASSERT_TRUE(frame(0x4080));
    EXPECT_EQ(peek32(kServiceCredits), 1u);
    EXPECT_EQ(peek32(kBookSwitch80), 1u);
    EXPECT_EQ(peek32(kBookService), mode == kTestMode ? 0u : 1u);
    EXPECT_EQ(count(kSoundRequest), mode == kTestMode ? 0 : 1);
    if (mode != kTestMode) {
      for (const auto& c : calls())
        if (c.addr == kSoundRequest) {
          EXPECT_EQ(c.a[0], kCoinSound);
          EXPECT_EQ(c.a[1], kCoinSoundPosition);
          EXPECT_EQ(c.a[2], 2u);
          EXPECT_EQ(c.a[3], 0u);
        }
    }
    TearDown();
  }
}

TEST_F(CoinsTest, ACoinIsCountedWhenTheReportedCountRises) {
  struct Step {
    s16 report;
    s32 coins, seen;
  } steps[] = {
      {5, 1, 5},   // from 0: one coin
      {8, 2, 8},   // rising by 3: still one coin
      {-1, 2, 8},  // mailbox busy: nothing read
      {8, 2, 8},   // unchanged
      {6, 2, 6},   // falling: nothing counted, followed
      {7, 3, 7},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(frame(0, s.report));
    EXPECT_EQ(s32(peek32(kPendingCoins)), s.coins) << s.report;
    EXPECT_EQ(s32(peek32(kCoinSeen)), s.seen) << s.report;
  }
  EXPECT_EQ(peek32(kBookCoins), 3u);
  EXPECT_EQ(count(kSoundRequest), 3);
  // In the test mode coins still count, silently and without bookkeeping.
  poke32(kTopMode, u32(kTestMode));
  ASSERT_TRUE(frame(0, 9));
  EXPECT_EQ(peek32(kPendingCoins), 4u);
  EXPECT_EQ(peek32(kBookCoins), 3u);
  EXPECT_EQ(count(kSoundRequest), 3);
}

TEST_F(CoinsTest, SpentCoinsWaitForTheMailbox) {
  poke32(kPendingCoins, 5);
  poke32(kCoinSeen, 4);
  mailbox_free = false;
  g::r(g::A0, 2);
  ASSERT_TRUE(run(kSpendCoins));
  EXPECT_EQ(peek32(kPendingCoins), 3u);
  EXPECT_EQ(g::r(g::V0), 3u);
  EXPECT_EQ(peek32(kCoinSpendPending), 2u);
  // Pending coins lower what the report counts as seen.
  ASSERT_TRUE(frame(0, 4));
  EXPECT_EQ(peek32(kCoinSeen), 2u);
  EXPECT_EQ(peek32(kCoinSpendPending), 2u);
  mailbox_free = true;
  ASSERT_TRUE(frame(0, 4));
  EXPECT_EQ(peek32(kCoinSpendPending), 0u);
  EXPECT_EQ(calls()[calls().size() - 2].a[0], 2u);  // the mailbox got 2
  // The coin count may go below zero.
  g::r(g::A0, 7);
  ASSERT_TRUE(run(kSpendCoins));
  EXPECT_EQ(s32(peek32(kPendingCoins)), -4);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(CoinsTest, GettersAndTheCreditSpenderStoppingAtZero) {
  poke32(kPendingCoins, 7);
  poke32(kServiceCredits, 3);
  ASSERT_TRUE(run(kCoins));
  EXPECT_EQ(g::r(g::V0), 7u);
  ASSERT_TRUE(run(kReadCredits));
  EXPECT_EQ(g::r(g::V0), 3u);
  // A result of exactly 0, -1 and below is stored as 0; one credit left
  // stays 1.
  const struct {
    u32 credits, spend, left;
  } cases[] = {{3, 1, 2}, {3, 2, 1}, {3, 3, 0}, {3, 4, 0}, {3, 5, 0}, {0, 1, 0}};
  for (const auto& c : cases) {
    poke32(kServiceCredits, c.credits);
    g::r(g::A0, c.spend);
    ASSERT_TRUE(run(kSpendCredits));
    EXPECT_EQ(peek32(kServiceCredits), c.left) << c.credits << " - " << c.spend;
  }
}

TEST_F(CoinsTest, PauseTogglesOnPlayerTwoAndOnTheSwitchWhenTheDipAllows) {
  struct Case {
    u16 dsw, p2_new, report, restart;
    s16 pause;
    int setups;
  } cases[] = {
      {0x00FF, 0x0100, 0, 0, 1, 0},       // player 2's key
      {0x00FF, 0, 0x0200, 1, 0, 0},       // the switch is off by DIP
      {0x007F, 0, 0x0200, 0, 1, 0},       // allowed
      {0x007F, 0, 0x0200, 1, 1, 1},       // allowed; sound set up first
      {0x007F, 0x0100, 0x0200, 0, 0, 0},  // both in one frame: twice
  };
  for (const auto& c : cases) {
    SetUp();
    vdl_ctl_dsw = c.dsw;
    poke16(kP2New, c.p2_new);
    poke16(kSoundInit, c.restart);
    ASSERT_TRUE(frame(c.report));
    EXPECT_EQ(s16(peek16(kPause)), c.pause) << c.dsw << " " << c.p2_new << " " << c.report;
    EXPECT_EQ(count(kSoundSetup), c.setups);
    TearDown();
  }
  // The flag goes back to 0 from any value.
  SetUp();
  poke16(kPause, 5);
  poke16(kP2New, 0x0100);
  ASSERT_TRUE(frame(0));
  EXPECT_EQ(peek16(kPause), 0u);
}
