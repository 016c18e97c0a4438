// The area results screen: the opening with its slots, the area decision
// sent every frame, the requests with the time bonus and the side bonuses,
// and the close that clears the area's words and credits the bonus.
#include <gtest/gtest.h>

#include <string>

#include "guest/results_screens/results_screens.h"
#include "guest/testing/routine_test.h"

using namespace results_screens;

namespace {

constexpr u32 kRec = 0x802F4DB0u + 696u * 7u;
constexpr u32 kP0 = 0x802F4060u, kP1 = 0x802F44D4u;
constexpr u32 kSide1 = 0x2, kRemote = 0x40000000u;

class AreaResultsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 a : {kOpen, kHeading, kArmLabel, kTimeBlock, kSidePanels, kTotalRow, kResultMarks, kReset, kSendResults})
      stub(a);
    poke32(kLinkMode, 1);
  }
  void area(s32 part, s32 point) {
    poke32(kGamePart, u32(part));
    poke32(kStagePoint, u32(point));
  }
  void players(u32 local, u32 flags0, u32 flags1) {
    poke32(kLocalIndex, local);
    poke32(kP0 + PR_FLAGS, flags0);
    poke32(kP1 + PR_FLAGS, flags1);
  }
  void slots(int side, u32 t1, u32 t2, u32 first, u32 second, u16 mask) {
    poke32(kCopies[side].w912, t1);
    poke32(kCopies[side].w916, t2);
    poke32(kCopies[side].w908, first);
    poke32(kCopies[side].w904, second);
    poke16(kCopies[side].h924, mask);
  }
  void step(s16 phase, u16 requests, u16 done = 0) {
    poke16(kRec + RESULTS_PHASE, u16(phase));
    poke16(kRec + RESULTS_REQUESTS, requests);
    poke16(kRec + RESULTS_DONE, done);
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5150);
    g::r(g::S2, 0x5352);
    ASSERT_TRUE(run(kAreaStep));
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::S2), 0x5352u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  void entry(u32 table, s32 n, s32 limit, s32 base, s32 stepsize, s32 amount) {
    const u32 e = table + 16u * u32(n);
    poke32(e, u32(limit));
    poke32(e + 4, u32(base));
    poke32(e + 8, u32(stepsize));
    poke32(e + 12, u32(amount));
  }
};

TEST_F(AreaResultsTest, OpeningFillsOwnSlotsAndClearsTheOthers) {
  struct open_case {
    u32 local, flags0, flags1;
    s32 link, side, part, point;
    u32 variant, index;
    bool other_cleared;
    int own_side;
    u16 mask_after;  // the own area mask after this run's decision
  };
  const open_case cases[] = {
      // Player 0 on side 0, the other on side 1: area 5 (bit 0x08), 50 > 0 won.
      {0, 0, kSide1, 1, 0, 2, 3, 0, 5, true, 0, 0x0009},
      // Player 1 on side 1, the other remote: its slots stay; area 0 (bit 0x100).
      {1, kRemote, kSide1, 2, 1, 1, 1, 3, 0, false, 1, 0x0101},
      // Player 1 on side 1, the other on side 0 and local: side 0 is cleared.
      {1, 0, kSide1, 1, 1, 3, 4, 1, 9, true, 1, 0x0001},
  };
  for (const auto& c : cases) {
    SetUp();
    players(c.local, c.flags0, c.flags1);
    poke32(kLinkMode, u32(c.link));
    poke32(kSide, u32(c.side));
    area(c.part, c.point);
    const u32 p = c.local ? kP1 : kP0;
    poke32(p + PR_TIME_A, 40);
    poke32(p + PR_TIME_B, 70);
    poke32(p + PR_SCORE, 1234);
    poke32(p + PR_POINTS, 50);
    poke16(p + PR_RESULT, 0x0001);
    const int other = 1 - c.own_side;
    slots(other, 0x01010101u, 0x02020202u, 0x03030303u, 0xF0000000u, 0x0505);
    slots(c.own_side, 9, 9, 9, 9, 0x7777);
    poke32(kBonus, 777);
    poke16(kRec + RESULTS_DONE, 0xFF);
    step(0, 0, 0xFF);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kOpen, kSendResults})) << c.local;
    EXPECT_EQ(calls()[0].a[0], c.index);
    EXPECT_EQ(calls()[0].a[1], c.variant);
    EXPECT_EQ(calls()[1].a[0], p);
    EXPECT_EQ(peek32(kCopies[c.own_side].w912), 40u);
    EXPECT_EQ(peek32(kCopies[c.own_side].w916), 70u);
    EXPECT_EQ(peek32(kCopies[c.own_side].w908), 1234u);
    EXPECT_EQ(peek32(kCopies[c.own_side].w904), 50u);
    EXPECT_EQ(peek16(kCopies[c.own_side].h924), c.mask_after);
    EXPECT_EQ(peek16(p + PR_RESULT), c.mask_after);
    if (c.other_cleared) {
      EXPECT_EQ(peek32(kCopies[other].w912) | peek32(kCopies[other].w916) | peek32(kCopies[other].w908) |
                    peek32(kCopies[other].w904) | peek16(kCopies[other].h924),
                0u);
    } else {
      EXPECT_EQ(peek32(kCopies[other].w912), 0x01010101u);
      EXPECT_EQ(peek32(kCopies[other].w904), 0xF0000000u);
      EXPECT_EQ(peek16(kCopies[other].h924), 0x0505u);
    }
    EXPECT_EQ(peek32(kBonus), 0u);
    EXPECT_EQ(peek16(kRec + RESULTS_DONE), 0u);
    EXPECT_EQ(peek16(kRec + RESULTS_PHASE), 1u);
    TearDown();
  }
}

// The slots cleared are those of the side the other record's flags name,
// even when that is this player's own side (copied just before): with both
// records on side 1, side 1 ends cleared but for the decided mask, and
// side 0 keeps what it held.
TEST_F(AreaResultsTest, TheOpeningClearsTheSideTheOtherRecordNames) {
  players(0, kSide1, kSide1);
  area(1, 1);
  poke32(kP0 + PR_TIME_A, 40);
  poke32(kP0 + PR_TIME_B, 70);
  poke32(kP0 + PR_SCORE, 1234);
  poke32(kP0 + PR_POINTS, 50);
  poke16(kP0 + PR_RESULT, 0x0001);
  slots(0, 0x01010101u, 0x02020202u, 0x03030303u, 0xF0000000u, 0x0505);
  slots(1, 9, 9, 9, 9, 0x7777);
  step(0, 0);
  EXPECT_EQ(peek32(kCopies[1].w912) | peek32(kCopies[1].w916) | peek32(kCopies[1].w908) | peek32(kCopies[1].w904), 0u);
  EXPECT_EQ(peek16(kCopies[1].h924), 0x0101u);  // 0 > -0x10000000: area 0 won
  EXPECT_EQ(peek32(kCopies[0].w912), 0x01010101u);
  EXPECT_EQ(peek32(kCopies[0].w916), 0x02020202u);
  EXPECT_EQ(peek32(kCopies[0].w908), 0x03030303u);
  EXPECT_EQ(peek32(kCopies[0].w904), 0xF0000000u);
  EXPECT_EQ(peek16(kCopies[0].h924), 0x0505u);
}

// The opening run goes on to the requests with the phase it has just set:
// the heading, and the statistics page whose done bit the opening cleared.
TEST_F(AreaResultsTest, TheOpeningRunServesTheRequestsToo) {
  players(0, 0, kSide1);
  area(1, 1);
  step(0, 0x0003, 0x00FF);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kOpen, kSendResults, kHeading, kArmLabel}));
  EXPECT_EQ(peek16(kRec + RESULTS_DONE), 0x0002u);
  EXPECT_EQ(peek16(kRec + RESULTS_PHASE), 1u);
}

TEST_F(AreaResultsTest, AreaDecisionEveryRunOfPhaseOne) {
  struct decide_case {
    u32 side;  // of this player (player 0)
    s32 s0, s1;
    s32 part, point;
    u16 mask, want;
  };
  const decide_case cases[] = {
      {0, 10, 5, 1, 1, 0x0000, 0x0100},                              // area 0 won by side 0
      {0, 5, 5, 1, 1, 0x01FF, 0x00FF},                               // a tie clears the bit
      {0, 5, 10, 1, 2, 0x0080, 0x0000},                              // area 1 lost
      {kSide1, -1, 0, 3, 3, 0x0000, 0x0001},                         // area 8, side 1 wins a signed compare
      {kSide1, 0x7FFFFFFF, s32(0x80000000u), 2, 1, 0x01FF, 0x01DF},  // area 3 lost, signed
      {0, 10, 5, 3, 4, 0x00AA, 0x00AA},                              // area 9: no bit
      {kSide1, 5, 10, 4, 1, 0x00AA, 0x00AA},                         // area 9 again
  };
  for (const auto& c : cases) {
    SetUp();
    players(0, c.side, c.side ^ kSide1);
    area(c.part, c.point);
    poke16(kP0 + PR_RESULT, c.mask);
    slots(0, 1, 2, 3, u32(c.s0), 0x4444);
    slots(1, 1, 2, 3, u32(c.s1), 0x6666);
    step(1, 0);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kSendResults}));
    EXPECT_EQ(calls()[0].a[0], kP0);
    EXPECT_EQ(peek16(kP0 + PR_RESULT), c.want) << c.s0 << " " << c.s1;
    EXPECT_EQ(peek16(kCopies[c.side ? 1 : 0].h924), c.want);
    EXPECT_EQ(peek16(kCopies[c.side ? 0 : 1].h924), c.side ? 0x4444u : 0x6666u);
    TearDown();
  }
}

TEST_F(AreaResultsTest, LaterPhasesOnlyServeRequests) {
  struct phase_case {
    s16 phase;
    u16 requests;
    std::vector<u32> want;
  };
  const phase_case cases[] = {
      {2, 0x0001, {kHeading}},
      {2, 0x0000, {}},
      {-1, 0x0041, {}},             // a negative phase does nothing
      {1, 0x0000, {kSendResults}},  // decided and sent without requests
      {2, 0x0053, {kHeading, kArmLabel, kTotalRow, kResultMarks}},
      {2, 0x0040 | 0x0002, {kArmLabel, kResultMarks}},
  };
  for (const auto& c : cases) {
    SetUp();
    players(0, 0, kSide1);
    area(1, 1);
    entry(kBonusTable1, 0, 0, 0, 1, 0);
    step(c.phase, c.requests);
    EXPECT_EQ(called_addrs(), c.want) << c.phase << " " << c.requests;
    EXPECT_EQ(peek16(kRec + RESULTS_PHASE), u16(c.phase));
    TearDown();
  }
}

TEST_F(AreaResultsTest, OneShotRequestsActOncePerOpening) {
  struct once_case {
    u16 requests, done;
    std::vector<u32> want;
    u16 done_after;
  };
  const once_case cases[] = {
      {0x0002, 0x0000, {kArmLabel}, 0x0002},    {0x0002, 0x0002, {}, 0x0002},
      {0x0040, 0x0002, {kResultMarks}, 0x0042}, {0x0042, 0x0042, {}, 0x0042},
      {0x0001, 0x0040, {kHeading}, 0x0040},  // the heading has no done bit
  };
  for (const auto& c : cases) {
    SetUp();
    players(0, 0, kSide1);
    step(2, c.requests, c.done);
    EXPECT_EQ(called_addrs(), c.want) << c.requests << " " << c.done;
    EXPECT_EQ(peek16(kRec + RESULTS_DONE), c.done_after);
    TearDown();
  }
}

TEST_F(AreaResultsTest, TimeRequestTakesTheLongerTimeAndItsBonus) {
  struct time_case {
    s32 link;
    s32 t1_0, t2_0, t1_1, t2_1;
    s32 time, bonus;
  };
  // Area 5: table 1 entry {limit 100, base 500, step 10, amount 30}, table 2
  // entry {limit 60, base 7, step 4, amount -3}.
  const time_case cases[] = {
      {1, 40, 70, 30, 95, 70, 590},  // side 0 longer: 3 steps
      {1, 40, 70, 40, 95, 95, 500},  // a tie takes side 1: 5 s, no whole step
      {1, 10, 100, 5, 0, 100, 500},  // at the limit: the base
      {1, 10, 101, 5, 0, 101, 0},    // one second over: nothing
      {1, 10, 81, -5, 0, 81, 530},   // 19 s: one step, toward zero
      {1, -7, 1, 3, 2, 2, 770},      // signed: 3 beats -7; 98 s: 9 steps
      {2, 40, 50, 30, 95, 50, 1},    // table 2: 10 s, 2 steps of -3 on 7
  };
  for (const auto& c : cases) {
    SetUp();
    players(0, 0, kSide1);
    area(2, 3);
    poke32(kLinkMode, u32(c.link));
    entry(kBonusTable1, 5, 100, 500, 10, 30);
    entry(kBonusTable2, 5, 60, 7, 4, -3);
    entry(kBonusTable1, 4, 1, 1, 1, 1);
    entry(kBonusTable1, 6, 1, 1, 1, 1);
    slots(0, u32(c.t1_0), u32(c.t2_0), 0, 0, 0);
    slots(1, u32(c.t1_1), u32(c.t2_1), 0, 0, 0);
    poke32(kBonus, 0xDEAD);
    step(2, 0x0008);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kTimeBlock}));
    EXPECT_EQ(s32(calls()[0].a[0]), c.time) << c.t1_0 << " " << c.t2_0;
    EXPECT_EQ(s32(calls()[0].a[1]), c.bonus);
    EXPECT_EQ(s32(peek32(kBonus)), c.bonus);
    EXPECT_EQ(s32(peek32(kP0 + PR_TIME_B)), c.time);
    EXPECT_EQ(s32(peek32(kP0 + PR_TIME_A)), c.t1_1 < c.t1_0 ? c.t1_0 : c.t1_1);
    TearDown();
  }
}

TEST_F(AreaResultsTest, ZeroStepReachesTheDivideCheckAndGivesTheBase) {
  players(0, 0, kSide1);
  area(1, 1);
  entry(kBonusTable1, 0, 100, 500, 0, 30);
  slots(0, 40, 70, 0, 0, 0);
  slots(1, 30, 95, 0, 0, 0);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  step(2, 0x0008);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[TRAP]"), std::string::npos) << err;
  EXPECT_EQ(peek32(kBonus), 500u);
}

TEST_F(AreaResultsTest, TotalsAndCountRowGetTheBonusBySide) {
  struct bonus_case {
    u32 flags1;  // the other record's (this cabinet is player 0)
    s32 total0, total1, count;
  };
  // Second totals 1000 / 2000, first totals 7 / 11, bonus 100.
  const bonus_case cases[] = {
      {kSide1, 1100, 2000, 118},            // the other on side 1: side 0 gets it
      {0, 1000, 2100, 118},                 // the other on side 0: side 1 gets it
      {kRemote | kSide1, 1100, 2100, 218},  // remote: both sides, twice in the count
      {kRemote, 1100, 2100, 218},
  };
  for (const auto& c : cases) {
    SetUp();
    players(0, 0, c.flags1);
    slots(0, 0, 0, 7, 1000, 0x0180);
    slots(1, 0, 0, 11, 2000, 0xFF00);
    poke32(kBonus, 100);
    step(2, 0x0014);
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kSidePanels, kTotalRow}));
    EXPECT_EQ(s32(calls()[0].a[0]), c.total0) << c.flags1;
    EXPECT_EQ(s32(calls()[0].a[1]), c.total1);
    EXPECT_EQ(calls()[0].a[2], 0x0180u);
    EXPECT_EQ(calls()[0].a[3], 0xFFFFFF00u);  // read signed
    EXPECT_EQ(s32(calls()[1].a[0]), c.count);
    TearDown();
  }
}

TEST_F(AreaResultsTest, CloseClearsTheAreaWordsAndCreditsTheBonus) {
  struct close_case {
    s16 phase;
    u32 local, flags0, flags1;
    u32 score0, score1;  // after, from 1000 and 2000 with a bonus of 5
  };
  const close_case cases[] = {
      {1, 1, 0, kSide1, 1000, 2005},            // player 1: itself only
      {0, 1, kRemote, kSide1, 1005, 2005},      // the other (0) remote: both
      {-1, 0, 0, kSide1, 1005, 2000},           // player 0, sides differ: itself
      {1, 0, 0, kRemote | kSide1, 1005, 2005},  // the other (1) remote: both
      {1, 0, kSide1, kSide1, 1000, 2005},       // player 0, same sides: record 1
  };
  for (const auto& c : cases) {
    SetUp();
    players(c.local, c.flags0, c.flags1);
    for (u32 p : {kP0, kP1}) {
      poke32(p + PR_TIME_A, 11);
      poke32(p + PR_TIME_B, 22);
      poke32(p + PR_POINTS, 33);
    }
    poke32(kP0 + PR_SCORE, 1000);
    poke32(kP1 + PR_SCORE, 2000);
    poke32(kBonus, 5);
    poke16(kRec + RESULTS_PHASE, u16(c.phase));
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kAreaClose));
    EXPECT_EQ(count(kReset), c.phase != 0 ? 1 : 0);
    EXPECT_EQ(peek32(kP0 + PR_SCORE), c.score0) << c.local << " " << c.flags0 << " " << c.flags1;
    EXPECT_EQ(peek32(kP1 + PR_SCORE), c.score1);
    for (u32 p : {kP0, kP1}) {
      EXPECT_EQ(peek32(p + PR_TIME_A), 11u);
      EXPECT_EQ(peek32(p + PR_TIME_B), 0u);
      EXPECT_EQ(peek32(p + PR_POINTS), 0u);
    }
    EXPECT_EQ(peek32(kBonus), 5u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
