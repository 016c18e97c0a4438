// The closing results screen: the common object step with its end action,
// the first run's set-up of the slots, counters and packed rankings, the
// exchange on every later run, and the requests with their one-shot bits,
// times and hit ratios.
#include <gtest/gtest.h>

#include <string>

#include "guest/results_screens/results_screens.h"
#include "guest/testing/routine_test.h"

using namespace results_screens;

namespace {

constexpr u32 kRec = 0x802F4DB0u + 696u * 11u;
constexpr u32 kP0 = 0x802F4060u, kP1 = 0x802F44D4u;
// kSide1 in a record's flags selects kCopies[1] and its absence kCopies[0]. kRemote on the other
// player's record keeps that side's slots and the peer counters from being cleared on the first
// run.
constexpr u32 kSide1 = 0x2, kRemote = 0x40000000u;
// The object flag that object_step tests as OBJF_REMOVE; with it set, an unpaused run marks the
// record for release and takes the end action in place of the exchange.
constexpr u32 kEnd = 0x08000000u;
// The four calls each run after the first makes, in this order, ahead of the requests; the tables
// below build their expected call lists around it.
const std::vector<u32> kExchange{kSendResults, kSendCounters, kSendRankings, kMerge};

// The first list is taken by value, so a braced list such as {kObjectUpdate} can be passed and
// extended while kExchange itself stays unchanged.
std::vector<u32> cat(std::vector<u32> a, const std::vector<u32>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ClosingResultsTest : public GuestRoutineTest {
 protected:
  // The loops below call this again for each case, which puts link mode 1 and the nonzero key
  // back; a case's own pokes and stubs must therefore come after it.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 a : {kObjectUpdate, kReset, kOpen, kPackRanking, kClearReceived, kSendResults, kSendCounters,
                  kSendRankings, kMerge, kHeading, kArmLabel, kTimeBlock, kSidePanels, kTotalRow, kPercentPanel,
                  kStartFlash, kFinalPhase, kFadeUp, kK5m1Regs24})
      stub(a);
    poke32(kLinkMode, 1);
    // object_step calls the update only while this word is nonzero, so unpaused runs are expected
    // to begin with kObjectUpdate.
    poke32(kRec + REC_DESCRIPTOR, 1);
  }
  void players(u32 local, u32 flags0, u32 flags1) {
    poke32(kLocalIndex, local);
    poke32(kP0 + PR_FLAGS, flags0);
    poke32(kP1 + PR_FLAGS, flags1);
  }
  // The arguments follow meaning, not address: the times go to w912 and w916, the totals to w908
  // and then w904.
  void slots(int side, u32 t1, u32 t2, u32 first, u32 second, u16 mask) {
    poke32(kCopies[side].w912, t1);
    poke32(kCopies[side].w916, t2);
    poke32(kCopies[side].w908, first);
    poke32(kCopies[side].w904, second);
    poke16(kCopies[side].h924, mask);
  }
  // Runs the routine once on kRec. Only the three results halfwords are written here, so object
  // flags, skip and pool flags set beforehand still apply. The S0 and S1 patterns must come back
  // unchanged, as the routine has to restore the registers it saves.
  void screen(s16 phase, u16 requests, u16 done = 0) {
    poke16(kRec + RESULTS_PHASE, u16(phase));
    poke16(kRec + RESULTS_REQUESTS, requests);
    poke16(kRec + RESULTS_DONE, done);
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5150);
    g::r(g::S1, 0x5151);
    ASSERT_TRUE(run(kClosingResults));
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(ClosingResultsTest, CommonStepAndEndAction) {
  struct step_case {
    s16 pause;
    u32 key;
    s16 skip;
    u32 flags;         // object flags before the run
    bool update_ends;  // the update sets the end bit
    s16 phase;
    bool update;
    u32 flags_after;
    u16 skip_after;
    u16 pool_after;
    std::vector<u32> rest;  // calls after the update
  };
  // An unpaused run clears bit 16 and the skip halfword: 0x00010001 becomes 0x00000001. An ended
  // one also turns pool flags 0x0004 into 0x8004 and calls kReset only for a nonzero phase, since
  // phase 0 means the screen was never opened. The paused row keeps its end bit, bit 16 and skip
  // count of 3, and still exchanges.
  const step_case cases[] = {
      {0, 1, 0, 0x00010001u, false, 1, true, 0x00000001u, 0, 0x0004, kExchange},
      {0, 0, 0, 0x00010001u, false, 1, false, 0x00000001u, 0, 0x0004, kExchange},  // no key
      {0, 1, 2, 0x00010001u, false, 1, false, 0x00000001u, 0, 0x0004, kExchange},  // skipped once
      {0, 1, 0, 0x00010000u, true, 1, true, kEnd, 0, 0x8004, {kReset}},            // ended by the update
      {0, 0, 0, kEnd, false, 0, false, kEnd, 0, 0x8004, {}},                       // ended before the first run
      {0, 0, 0, kEnd, false, -1, false, kEnd, 0, 0x8004, {kReset}},                // negative phase closes
      {1, 1, 3, kEnd | 0x00010000u, false, 1, false, kEnd | 0x00010000u, 3, 0x0004, kExchange},  // paused
  };
  for (const auto& c : cases) {
    SetUp();
    players(0, 0, kSide1);
    poke16(prog::kPause, u16(c.pause));
    poke32(kRec + REC_DESCRIPTOR, c.key);
    poke16(kRec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(kRec + OBJ_STATE_FLAGS, c.flags);
    poke16(kRec + REC_FLAGS, 0x0004);
    // The end bit is set inside the update, and the flags are read again after it, so the object
    // ends in the same run: 0x00010000 gains the end bit, then loses bit 16, leaving kEnd.
    if (c.update_ends)
      stub(kObjectUpdate, [](u32) { g::wr32(kRec + OBJ_STATE_FLAGS, g::rd32(kRec + OBJ_STATE_FLAGS) | kEnd); });
    screen(c.phase, 0);
    const std::vector<u32> want = c.update ? cat({kObjectUpdate}, c.rest) : c.rest;
    EXPECT_EQ(called_addrs(), want) << c.pause << " " << c.key << " " << c.skip << " " << c.phase;
    if (c.update) {
      EXPECT_EQ(calls()[0].a[0], kRec + OBJ_STATE_FLAGS);
    }
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.flags_after);
    EXPECT_EQ(peek16(kRec + OBJ_SKIP_UPDATE), c.skip_after);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.pool_after);
    TearDown();
  }
}

TEST_F(ClosingResultsTest, FirstRunPreparesSlotsCountersAndRankings) {
  struct first_case {
    u32 local, flags0, flags1;
    s32 link, side;
    u32 variant;
    int own;
    bool other_reset;
  };
  // The variant is the side plus 2 while the link state is not 1, so side 1 with link state 2
  // gives 3.
  const first_case cases[] = {
      {0, 0, kSide1, 1, 0, 0, 0, true},
      {1, kRemote, kSide1, 2, 1, 3, 1, false},  // the other remote: left alone
      {1, 0, kSide1, 1, 1, 1, 1, true},
  };
  for (const auto& c : cases) {
    SetUp();
    players(c.local, c.flags0, c.flags1);
    poke32(kLinkMode, u32(c.link));
    poke32(kSide, u32(c.side));
    const u32 p = c.local ? kP1 : kP0;
    poke32(p + PR_SCORE, 4321);
    poke32(p + PR_POINTS, 65);
    poke16(p + PR_RESULT, 0x0123);
    // Each slot gets its own value, side in the high digit and position in the low one, so a slot
    // that was kept, cleared or swapped can be told apart.
    slots(0, 0x11, 0x12, 0x13, 0x14, 0x15);
    slots(1, 0x21, 0x22, 0x23, 0x24, 0x25);
    poke16(kPeerEvents, 7);
    poke16(kPeerShots, 8);
    // Phase 0 selects the set-up. The done halfword starts full to show that it is cleared, and
    // the heading request is served in the same run, but nothing is exchanged yet.
    screen(0, 0x0001, 0xFFFF);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kObjectUpdate, kOpen, kPackRanking, kClearReceived, kHeading}))
        << c.local;
    EXPECT_EQ(calls()[1].a[0], 9u);
    EXPECT_EQ(calls()[1].a[1], c.variant);
    EXPECT_EQ(calls()[2].a[0], 0x802F4990u);
    EXPECT_EQ(calls()[2].a[1], 0x802D2800u);
    EXPECT_EQ(peek16(kRec + RESULTS_PHASE), 1u);
    EXPECT_EQ(peek16(kRec + RESULTS_DONE), 0u);
    // Own side: totals and areas only; its times stay.
    const u32 t = c.own ? 0x20 : 0x10;
    EXPECT_EQ(peek32(kCopies[c.own].w912), t + 1);
    EXPECT_EQ(peek32(kCopies[c.own].w916), t + 2);
    EXPECT_EQ(peek32(kCopies[c.own].w908), 4321u);
    EXPECT_EQ(peek32(kCopies[c.own].w904), 65u);
    EXPECT_EQ(peek16(kCopies[c.own].h924), 0x0123u);
    const int o = 1 - c.own;
    const u32 ot = o ? 0x20 : 0x10;
    if (c.other_reset) {
      EXPECT_EQ(peek32(kCopies[o].w912) | peek32(kCopies[o].w916) | peek32(kCopies[o].w908) | peek32(kCopies[o].w904),
                0u);
      // The mask is kNoAreas rather than the 0 the area screen's opening leaves, so a side whose
      // results have not arrived differs from one that won no area.
      EXPECT_EQ(peek16(kCopies[o].h924), 0x1000u);
      EXPECT_EQ(peek16(kPeerEvents), 0u);
      EXPECT_EQ(peek16(kPeerShots), 0u);
    } else {
      EXPECT_EQ(peek32(kCopies[o].w912), ot + 1);
      EXPECT_EQ(peek32(kCopies[o].w904), ot + 4);
      EXPECT_EQ(peek16(kCopies[o].h924), ot + 5);
      EXPECT_EQ(peek16(kPeerEvents), 7u);
      EXPECT_EQ(peek16(kPeerShots), 8u);
    }
    TearDown();
  }
}

TEST_F(ClosingResultsTest, LaterRunsExchangeEvenWithoutRequests) {
  struct later_case {
    s16 phase, pause;
    u16 requests;
    std::vector<u32> want;
  };
  // The exchange depends on neither the pause nor the sign of the phase; serving requests needs a
  // positive phase. Pausing drops only the update.
  const later_case cases[] = {
      {1, 0, 0x0000, cat({kObjectUpdate}, kExchange)},
      {-1, 0, 0x0001, cat({kObjectUpdate}, kExchange)},  // exchanged, nothing served
      {1, 1, 0x0001, cat(kExchange, {kHeading})},        // paused: no update, still served
      {5, 0, 0x0001, cat(cat({kObjectUpdate}, kExchange), {kHeading})},
  };
  for (const auto& c : cases) {
    SetUp();
    players(1, 0, kSide1);
    poke16(prog::kPause, u16(c.pause));
    screen(c.phase, c.requests);
    EXPECT_EQ(called_addrs(), c.want) << c.phase << " " << c.pause;
    const auto sent = calls_of(kSendResults);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a[0], kP1);
    EXPECT_EQ(calls_of(kSendRankings)[0].a[0], 0x802D2800u);
    EXPECT_EQ(peek16(kRec + RESULTS_PHASE), u16(c.phase));
    TearDown();
  }
}

TEST_F(ClosingResultsTest, RequestsInOrderWithTheirOneShotBits) {
  struct request_case {
    u16 requests, done;
    std::vector<u32> want;
    u16 done_after;
  };
  // The order served is not bit order: the time (0x0008) comes before the totals (0x0004), and the
  // phase step (0x0020) after the ratios (0x0080).
  const std::vector<u32> all{kHeading,    kArmLabel, kTimeBlock,  kSidePanels, kTotalRow, kPercentPanel,
                             kStartFlash, kFadeUp,   kFinalPhase, kK5m1Regs24, kFadeUp};
  // 0x07BF is every request bit but RQ_WINNER, which only the area screen serves. The one-shot
  // bits among them add up to 0x0722, so a second run with those marked done repeats just the
  // other five calls.
  const request_case cases[] = {
      {0x07BF, 0x0000, all, 0x0722},
      {0x07BF, 0x0722, {kHeading, kTimeBlock, kSidePanels, kTotalRow, kPercentPanel}, 0x0722},
      {0xF840, 0x0000, {}, 0x0000},  // bits not served here
      {0x0200, 0x0100, {kFinalPhase, kK5m1Regs24}, 0x0300},
  };
  for (const auto& c : cases) {
    SetUp();
    players(0, 0, kSide1);
    screen(2, c.requests, c.done);
    EXPECT_EQ(called_addrs(), cat(cat({kObjectUpdate}, kExchange), c.want)) << c.requests << " " << c.done;
    EXPECT_EQ(peek16(kRec + RESULTS_DONE), c.done_after);
    TearDown();
  }
  // The fades' colours and lengths, and the K5M1 values.
  SetUp();
  players(0, 0, kSide1);
  // 0x0700 asks for the fade out, the final phase and the fade mode together; the two fades are
  // told apart by their order, fade out first.
  screen(2, 0x0700);
  const auto fades = calls_of(kFadeUp);
  ASSERT_EQ(fades.size(), 2u);
  EXPECT_EQ(fades[0].a[0], 0u);
  EXPECT_EQ(fades[0].a[1], 20u);
  EXPECT_EQ(fades[1].a[0], 0x02000000u);
  EXPECT_EQ(fades[1].a[1], 90u);
  const auto k5 = calls_of(kK5m1Regs24);
  ASSERT_EQ(k5.size(), 1u);
  EXPECT_EQ(k5[0].a[0], 0xFFu);
  EXPECT_EQ(k5[0].a[1], 0u);
  EXPECT_EQ(k5[0].a[2], 0x0Fu);
}

TEST_F(ClosingResultsTest, TimeTotalsAndCount) {
  struct value_case {
    s32 t1_0, t1_1, time;
    u32 first0, first1, sum;
  };
  // The time is the larger w912 by signed compare, so 3 beats -1. The count is the sum of both
  // first totals modulo 2^32: 0x7FFFFFFF + 1 gives 0x80000000.
  const value_case cases[] = {
      {5, 5, 5, 10, 20, 30},
      {-1, 3, 3, 0x7FFFFFFFu, 1, 0x80000000u},  // signed times; the sum wraps
      {7, -2, 7, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu},
  };
  for (const auto& c : cases) {
    SetUp();
    players(1, 0, kSide1);
    // 0x99 to 0x96 fill the second times and second totals, which must not show up in the calls:
    // unlike the area screen, this one shows the first totals in the side panels.
    slots(0, u32(c.t1_0), 0x99, c.first0, 0x98, 0x8001);
    slots(1, u32(c.t1_1), 0x97, c.first1, 0x96, 0x0100);
    screen(1, 0x001C);
    ASSERT_EQ(called_addrs(), cat(cat({kObjectUpdate}, kExchange), {kTimeBlock, kSidePanels, kTotalRow}));
    const auto tb = calls_of(kTimeBlock)[0];
    EXPECT_EQ(s32(tb.a[0]), c.time) << c.t1_0 << " " << c.t1_1;
    EXPECT_EQ(tb.a[1], 0u);
    // The longer time also replaces time 1 in this cabinet's own record, even when it came from
    // the other side, as the 7 in the last case does.
    EXPECT_EQ(s32(peek32(kP1 + PR_TIME_A)), c.time);
    const auto sp = calls_of(kSidePanels)[0];
    EXPECT_EQ(sp.a[0], c.first0);
    EXPECT_EQ(sp.a[1], c.first1);
    EXPECT_EQ(sp.a[2], 0xFFFF8001u);  // read signed
    EXPECT_EQ(sp.a[3], 0x0100u);
    EXPECT_EQ(calls_of(kTotalRow)[0].a[0], c.sum);
    TearDown();
  }
}

TEST_F(ClosingResultsTest, RatiosBySide) {
  struct ratio_case {
    u32 own_flags;
    s16 own_a, own_b, other_a, other_b;
    s32 side0, side1;
  };
  // A ratio is count A times 1000 over count B, cut toward zero: 3 and 4 give 750, -1 and 3 give
  // -333. It is not capped, so 5 and 4 give 1250, and 32767 times 1000 needs more than 16 bits.
  const ratio_case cases[] = {
      {0, 3, 4, 1, 3, 750, 333},
      {kSide1, 3, 4, 1, 3, 333, 750},  // side 1: the own ratio goes second
      {0, 9, 0, 5, -2, 0, 0},          // count B of 0 or below: 0
      {kSide1, 7, -1, 7, 0, 0, 0},
      {0, 5, 4, -1, 3, 1250, -333},  // above 1000; a negative count toward zero
      {0, 1, 1, 32767, 32767, 1000, 1000},
  };
  for (const auto& c : cases) {
    SetUp();
    // The exclusive or puts the other player on the opposite side, so own and peer ratios land in
    // different arguments.
    players(0, c.own_flags, kSide1 ^ c.own_flags);
    poke16(kOwnEvents, u16(c.own_a));
    poke16(kOwnShots, u16(c.own_b));
    poke16(kPeerEvents, u16(c.other_a));
    poke16(kPeerShots, u16(c.other_b));
    // A count B of 0 is never divided by: no divide trap.
    testing::internal::CaptureStderr();
    screen(1, 0x0080);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("[TRAP]"), std::string::npos) << err;
    const auto pp = calls_of(kPercentPanel);
    // The panel is drawn once even when both ratios are 0.
    ASSERT_EQ(pp.size(), 1u);
    EXPECT_EQ(s32(pp[0].a[0]), c.side0) << c.own_a << "/" << c.own_b << " " << c.other_a << "/" << c.other_b;
    EXPECT_EQ(s32(pp[0].a[1]), c.side1);
    TearDown();
  }
}

}  // namespace
