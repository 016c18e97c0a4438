// The per-frame updates of the automatic, demonstration, local and partner
// players (stand decisions, countdowns, hold-off, magazine, fire, object
// report, pause) and the two shot routines.
#include <gtest/gtest.h>

#include "guest/player_records/tests/player_test.h"

using namespace player_records;

namespace {

// Shared node that both records' PR_NODE point to; the object report test changes its NODE_ALT
// word.
constexpr u32 kLinked = 0x80190000u;

// Runs the real update and shot routines over stubs whose defaults keep optional actions quiet: no
// object is found, no target is chosen and the random byte is too high for automatic or partner
// fire. A test therefore switches on just what it examines, by poking words or replacing a stub
// before it calls update().
class PlayerUpdatesTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The stage code unpacker as the system layer has it.
    stub(kSplitFields, [](u32) {
      const u32 v = g::r(g::A0);
      // Bits 10-11 plus one give the first part and bits 8-9 the second: 0x8D00 gives 3 + 1 = 4
      // and 1, with bit 15 masked away.
      g::wr32(g::r(g::A1), ((v & 0xC00) >> 10) + 1);
      g::wr32(g::r(g::A2), (v & 0x300) >> 8);
    });
    stub(kStatusBits);
    // 0xFF fails the automatic and partner chance, which needs a byte below 8, but passes the
    // demonstration player's, which needs 128 or more; there the target choice of 0 prevents the
    // shot.
    stub_seq(kRandomByte, {0xFF});
    stub(kVoiceCue2);
    stub(kVoiceCue);
    stub_ret(kFindByKey, 0xFFFFFFFFu);
    stub(kRemoveByOwner);
    stub_ret(kTargetChoice, 0);
    stub(kViewRay);
    stub(kShotEffect);
    stub(kResolveShot);
    local(0);
    poke32(kRec0 + PR_NODE, kLinked);
    poke32(kRec1 + PR_NODE, kLinked);
    poke16(kRec0 + PR_NODE_ID, 0x0800);  // stage code (3, 0): no hold-off
    poke16(kRec1 + PR_NODE_ID, 0x0800);
  }
  void update(u32 routine, u32 rec) {
    g::r(g::A0, rec);
    // S2 is callee-saved; together with the stack pointer it is checked on each update, so a path
    // that returns early without restoring its frame is caught too.
    g::r(g::S2, 0x2222);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S2), 0x2222u);
  }
  void pause(bool on) { poke16(kPause, on ? 1 : 0); }
  void scores(u32 rec, u32 v) {
    for (u32 off : {PR_SEG_POINTS, PR_POINTS, PR_SCORE}) poke32(rec + off, v);
  }
  bool scores_clear(u32 rec) {
    return peek32(rec + PR_SEG_POINTS) == 0 && peek32(rec + PR_POINTS) == 0 && peek32(rec + PR_SCORE) == 0;
  }
};

}  // namespace

TEST_F(PlayerUpdatesTest, IdleRecordsAreLeftAloneByTheAutomaticAndPartnerUpdates) {
  for (u32 routine : {kAutoUpdate, kPartnerUpdate}) {
    SetUp();
    set_flags(kRec1, kLinkDrivenBit | kMayFireBit | 0x8);
    // Differs from the flags, so even a copy made before the early return would show.
    poke32(kRec1 + PR_FLAGS_PREV, 0x1234);
    scores(kRec1, 77);
    update(routine, kRec1);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek32(kRec1 + PR_FLAGS_PREV), 0x1234u);
    EXPECT_EQ(peek32(kRec1 + PR_SCORE), 77u);
    TearDown();
  }
  // The demonstration and local updates ignore the bit.
  for (u32 routine : {kDemoUpdate, kPlayerUpdate}) {
    SetUp();
    set_flags(kRec0, kLinkDrivenBit);
    scores(kRec0, 77);
    update(routine, kRec0);
    // The copy and the score reset still run with the bit set, which places these two updates
    // apart from the pair above.
    EXPECT_EQ(peek32(kRec0 + PR_FLAGS_PREV), kLinkDrivenBit);
    EXPECT_TRUE(scores_clear(kRec0));
    TearDown();
  }
}

TEST_F(PlayerUpdatesTest, EveryUpdateCopiesTheFlagsClearsTheScoresAndRecomputesTheFireBits) {
  struct Case {
    u32 routine;
    bool unpacks;
  } cases[] = {{kAutoUpdate, true}, {kDemoUpdate, false}, {kPlayerUpdate, false}, {kPartnerUpdate, false}};
  for (const auto& c : cases) {
    SetUp();
    // Bit 15 is set on purpose: the halfword reaches the unpacker sign-extended, as 0xFFFF8D00.
    poke16(kRec0 + PR_NODE_ID, 0x8D00);
    set_flags(kRec0, 0x00C00004);
    scores(kRec0, 0x55);
    u32 prev_at_fire_bits = 0;
    // Samples the previous-flags word during the call, because the copy must be made before the
    // status routine can change the flags.
    stub(kStatusBits, [&](u32) { prev_at_fire_bits = peek32(kRec0 + PR_FLAGS_PREV); });
    update(c.routine, kRec0);
    EXPECT_EQ(prev_at_fire_bits, 0x00C00004u);
    EXPECT_TRUE(scores_clear(kRec0));
    const auto fire = calls_of(kStatusBits);
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_EQ(fire[0].a[0], kRec0);
    // Only the automatic update needs the stage code, for its hold-off, and it unpacks it before
    // anything else is called.
    if (c.unpacks) {
      ASSERT_EQ(called_addrs()[0], kSplitFields);
      EXPECT_EQ(calls()[0].a[0], 0xFFFF8D00u);
      EXPECT_EQ(calls()[0].a[1], kStageCodeHi);
      EXPECT_EQ(calls()[0].a[2], kStageCodeLo);
      EXPECT_EQ(called_addrs()[1], kStatusBits);
      EXPECT_EQ(peek32(kStageCodeHi), 4u);
      EXPECT_EQ(peek32(kStageCodeLo), 1u);
    } else {
      EXPECT_EQ(called_addrs()[0], kStatusBits);
      EXPECT_EQ(count(kSplitFields), 0);
    }
    TearDown();
  }
}

TEST_F(PlayerUpdatesTest, StandCountdownOfTheAutomaticAndDemonstrationPlayers) {
  struct Case {
    s16 shots;
    s32 delay;
    u32 random;
    // With shots left the delay drops by one and asks to stand only when it would pass below 0: 1
    // becomes 0 without a request, and 0 stays 0 with one. Without shots it is drawn again as 40
    // plus a quarter of the random byte, rounded down: 0xFF gives 40 + 63 = 103, and 0x8B gives 40
    // + 34 = 74.
    s32 delay_after;
    bool stand;
  } cases[] = {
      {3, 0, 0xFF, 0, true},                                                        // runs out: 0, and a stand request
      {3, 5, 0xFF, 4, false},  {3, 1, 0xFF, 0, false},   {0, 0, 0xFF, 103, false},  // empty: drawn again
      {0, 7, 0x00, 40, false}, {-1, 0, 0x8B, 74, false},
  };
  for (u32 routine : {kAutoUpdate, kDemoUpdate}) {
    // Each of the two players counts in its own word; the marker in the other word shows that the
    // routines don't share one.
    const u32 delay = routine == kAutoUpdate ? kAutoStandDelay : kDemoStandDelay;
    const u32 other = routine == kAutoUpdate ? kDemoStandDelay : kAutoStandDelay;
    for (const auto& c : cases) {
      SetUp();
      set_flags(kRec0, kStandBit);  // cleared unless the countdown asks again
      set_shots(kRec0, c.shots);
      poke32(delay, u32(c.delay));
      poke32(other, 0x3333);
      stub_seq(kRandomByte, {c.random});
      update(routine, kRec0);
      EXPECT_EQ(s32(peek32(delay)), c.delay_after) << routine << " " << c.shots << " " << c.delay;
      EXPECT_EQ(peek32(other), 0x3333u);
      EXPECT_EQ((flags(kRec0) & kStandBit) != 0, c.stand) << routine << " " << c.shots << " " << c.delay;
      // The flags lack kMayFireBit, so no draw for the fire chance is mixed into this count.
      EXPECT_EQ(count(kRandomByte), c.shots > 0 ? 0 : 1);
      TearDown();
    }
  }
}

TEST_F(PlayerUpdatesTest, HoldOffAtStageCodeOneOne) {
  struct Case {
    // The hold-off needs the unpacked pair (1, 1), which is 1 in bits 8-11. 0x0500 unpacks to (2,
    // 1) and 0x0200 to (1, 2), so neither holds the player and the frame count stays put.
    u16 stage_code;
    // Bit 19 (0x80000) ends the hold and sets the frame count back to 0. 0xFFF7FFFF has all the
    // other bits set and must not end it.
    u32 game_state;
    s32 frames, frames_after;
    // The count is raised before it is compared with 300: 299 becomes 300 and the countdown runs
    // in that same update, while 298 becomes 299 and still waits.
    bool countdown_runs;
  } cases[] = {
      {0x0100, 0, 0, 1, false},    {0x0100, 0, 298, 299, false},    {0x0100, 0, 299, 300, true},
      {0x0100, 0, 450, 451, true}, {0x0100, 0x80000, 200, 0, true}, {0x0100, 0xFFF7FFFF, 5, 6, false},
      {0x0500, 0, 7, 7, true},     {0x0000, 0, 7, 7, true},         {0x0200, 0, 7, 7, true},
      {0x0D00, 0, 7, 7, true},     {0xF1FF, 0, 7, 8, false},  // only bits 8-11 count
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec0 + PR_NODE_ID, c.stage_code);
    poke32(kGameState, c.game_state);
    poke32(kAutoHoldFrames, u32(c.frames));
    set_shots(kRec0, 3);
    // A delay of 5 cannot run out in one update, so the stand bit ends up clear whether the player
    // is held or counting.
    poke32(kAutoStandDelay, 5);
    set_flags(kRec0, kStandBit);
    update(kAutoUpdate, kRec0);
    EXPECT_EQ(s32(peek32(kAutoHoldFrames)), c.frames_after) << std::hex << c.stage_code << std::dec << " " << c.frames;
    EXPECT_EQ(peek32(kAutoStandDelay), c.countdown_runs ? 4u : 5u)
        << std::hex << c.stage_code << std::dec << " " << c.frames;
    EXPECT_EQ(flags(kRec0) & kStandBit, 0u);
    TearDown();
  }
}

TEST_F(PlayerUpdatesTest, HitReactionKeepsTheStandBitAndStopsFire) {
  for (u32 routine : {kAutoUpdate, kDemoUpdate, kPlayerUpdate}) {
    SetUp();
    set_flags(kRec0, kHitReactionBit | kMayFireBit | kStandBit);
    set_shots(kRec0, 3);
    poke32(kAutoStandDelay, 5);
    poke32(kDemoStandDelay, 5);
    poke32(kShotRequest, 1);
    // Without the reaction, an input of 0 would clear the local player's stand bit; here the bit
    // has to survive.
    poke32(kStandInput, 0);
    stub_seq(kRandomByte, {0});
    update(routine, kRec0);
    // The fire permission is taken away while the stand bit is kept, and the checks below show
    // both countdowns frozen at 5.
    EXPECT_EQ(flags(kRec0), kHitReactionBit | kStandBit) << routine;
    EXPECT_EQ(peek32(kAutoStandDelay), 5u);
    EXPECT_EQ(peek32(kDemoStandDelay), 5u);
    EXPECT_EQ(shots(kRec0), 3);
    EXPECT_EQ(count(kRandomByte), 0);
    EXPECT_EQ(count(kVoiceCue) + count(kVoiceCue2), 0);
    TearDown();
  }
  // The partner follows the stand input and may still fire.
  SetUp();
  set_flags(kRec1, kHitReactionBit | kMayFireBit);
  set_shots(kRec1, 3);
  poke32(kStandInput, 1);
  // 0 is below the limit of 8, so the partner fires and its magazine goes from 3 to 2.
  stub_seq(kRandomByte, {0});
  update(kPartnerUpdate, kRec1);
  EXPECT_EQ(flags(kRec1), kHitReactionBit | kMayFireBit | kStandBit | kShotBit);
  EXPECT_EQ(shots(kRec1), 2);
}

TEST_F(PlayerUpdatesTest, RandomFireOfTheAutomaticAndPartnerPlayers) {
  struct Case {
    u32 flags;
    s16 shots;
    // A byte of 7 fires and 8 does not. With no shots left, the automatic player spends its first
    // draw on the stand countdown; both entries of the -1 row are 0, so the chance sees 0
    // whichever draw it gets.
    std::vector<u32> randoms;
    bool fires;
    // The refill to 9 comes before the test for an empty magazine, so an automatic gun at 0 can
    // fire and ends at 8. Plain records at 0 cannot fire, yet -1 can, as the test is for zero and
    // not for a positive count.
    s16 shots_after;
  } cases[] = {
      {kMayFireBit, 3, {7}, true, 2},
      {kMayFireBit, 3, {8}, false, 3},
      {kMayFireBit, 1, {0}, true, 0},
      {kMayFireBit, -1, {0, 0}, true, -2},  // a negative count goes on down
      {kMayFireBit, 0, {0}, false, 0},
      {0, 3, {0}, false, 3},
      {kMayFireBit | kAutoGunBit, 0, {0}, true, 8},  // refilled first
  };
  for (u32 routine : {kAutoUpdate, kPartnerUpdate}) {
    for (const auto& c : cases) {
      SetUp();
      set_flags(kRec1, c.flags);
      set_shots(kRec1, c.shots);
      stub_seq(kRandomByte, c.randoms);
      // Samples the magazine during the voice cue: the cue comes before the shot is taken off, so
      // a record going from 3 to 2 still reads 3.
      s16 shots_at_sound = 99;
      stub(kVoiceCue2, [&](u32) { shots_at_sound = shots(kRec1); });
      update(routine, kRec1);
      EXPECT_EQ((flags(kRec1) & kShotBit) != 0, c.fires) << routine << " " << c.flags << " " << c.shots;
      EXPECT_EQ(shots(kRec1), c.shots_after) << routine << " " << c.flags << " " << c.shots;
      EXPECT_EQ(count(kVoiceCue2), c.fires ? 1 : 0);
      if (c.fires) {
        EXPECT_EQ(calls_of(kVoiceCue2)[0].a[0], kRec1);
        EXPECT_EQ(shots_at_sound, s16(c.shots_after + 1));
      }
      TearDown();
    }
  }
}

TEST_F(PlayerUpdatesTest, PauseLeavesOutTheDecisions) {
  // Automatic and partner: only the common start and the object report.
  for (u32 routine : {kAutoUpdate, kPartnerUpdate}) {
    SetUp();
    pause(true);
    // This word, the state and the found index below meet the conditions of the object report,
    // which makes its absence under pause a failure.
    poke32(kLinkMode, 1);
    poke32(kRec1 + PR_STATE, 1);
    stub_ret(kFindByKey, 3);
    set_flags(kRec1, kMayFireBit | kAutoGunBit | kStandBit);
    set_shots(kRec1, 2);
    // An input of 0 would make an unpaused partner drop the stand bit, so the unchanged flags
    // prove that the decision was left out.
    poke32(kStandInput, 0);
    update(routine, kRec1);
    EXPECT_EQ(flags(kRec1), kMayFireBit | kAutoGunBit | kStandBit);
    EXPECT_EQ(shots(kRec1), 2);
    EXPECT_EQ(count(kRandomByte), 0);
    EXPECT_EQ(count(kRemoveByOwner), 1);
    TearDown();
  }
  // Demonstration: stops after the fire bits.
  SetUp();
  pause(true);
  set_flags(kRec0, kMayFireBit | kAutoGunBit);
  set_shots(kRec0, 2);
  // An unpaused update overwrites this word with 0 or 1; the marker shows that the paused one
  // returns before reaching it.
  poke32(kDemoShot, 0x77);
  update(kDemoUpdate, kRec0);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kStatusBits});
  EXPECT_EQ(shots(kRec0), 2);
  EXPECT_EQ(peek32(kDemoShot), 0x77u);
  // Local player: the magazine hold and the shot request latch still run,
  // the stand decision and the shot do not.
  SetUp();
  pause(true);
  set_flags(kRec0, kMayFireBit | kAutoGunBit);
  set_shots(kRec0, 2);
  poke32(kStandInput, 1);
  poke32(kShotRequest, 1);
  update(kPlayerUpdate, kRec0);
  EXPECT_EQ(flags(kRec0), kMayFireBit | kAutoGunBit);
  // The refill to 9 happened but no shot was taken from it, which would have left 8.
  EXPECT_EQ(shots(kRec0), 9);
  // The request moves into kPlayerShot even though neither the shot bit nor the voice cue follows.
  EXPECT_EQ(peek32(kPlayerShot), 1u);
  EXPECT_EQ(peek32(kShotRequest), 0u);
  EXPECT_EQ(count(kVoiceCue), 0);
}

TEST_F(PlayerUpdatesTest, ObjectReportOfTheRecordsObject) {
  struct Case {
    // The lookup is made only with link mode 1, a state whose low part is non-zero and a linked
    // word other than -1. The index it returns is then read as a signed halfword and must lie in 0
    // to 399: 0xFFFE becomes -2 and is refused.
    u32 link_state, state, linked_word, found;
    bool finds, reports;
  } cases[] = {
      {1, 1, 0, 5, true, true},
      {1, 0x101, 0x7FFFFFFF, 399, true, true},  // the pool's last record
      {1, 1, 0, 0, true, true},                 // its first
      {1, 1, 0, 400, true, false},              // past the pool: none
      {1, 1, 0, 0xFFFFFFFFu, true, false},
      {1, 1, 0, 0x0000FFFEu, true, false},  // below 0 but not -1: none
      {1, 1, 0, 0x0000FFFFu, true, false},  // taken as a signed halfword
      {2, 1, 0, 5, false, false},
      {0, 1, 0, 5, false, false},
      {1, 0x100, 0, 5, false, false},
      {1, 1, 0xFFFFFFFFu, 5, false, false},
  };
  for (u32 routine : {kAutoUpdate, kPartnerUpdate}) {
    for (const auto& c : cases) {
      SetUp();
      poke32(kLinkMode, c.link_state);
      poke32(kRec1 + PR_STATE, c.state);
      poke32(kLinked + NODE_ALT, c.linked_word);
      poke32(kRec1 + PR_OBJECT_KEY, 0xC0DE0042u);
      stub_ret(kFindByKey, c.found);
      update(routine, kRec1);
      EXPECT_EQ(count(kFindByKey), c.finds ? 1 : 0) << routine << " " << c.link_state << " " << c.state;
      if (c.finds) {
        EXPECT_EQ(calls_of(kFindByKey)[0].a[0], 0xC0DE0042u);
      }
      ASSERT_EQ(count(kRemoveByOwner), c.reports ? 1 : 0) << routine << " " << c.found;
      if (c.reports) {
        // Pool records are 696 bytes apart and the routine gets the address 24 bytes into one:
        // index 399 gives kPool + 277704 + 24.
        EXPECT_EQ(calls_of(kRemoveByOwner)[0].a[0], kPool + 696 * (c.found & 0xFFFF) + 24);
        // The report comes last, after the status bits and the decisions.
        EXPECT_EQ(called_addrs().back(), kRemoveByOwner);
      }
      TearDown();
    }
  }
}

TEST_F(PlayerUpdatesTest, DemonstrationFireAtAChosenTarget) {
  struct Case {
    u32 flags;
    s16 shots;
    // The chance passes at 128 and fails at 127, the reverse of the automatic player's low-byte
    // test. The target is asked for only after the chance has passed, and an answer of 0 still
    // cancels the shot without costing a round.
    std::vector<u32> randoms;
    u32 target;
    u32 demo_shot;
    bool asks_target;
    // Taking a shot from -3 gives -4, which is stored as 0; the automatic and partner updates let
    // a negative count run on instead.
    s16 shots_after;
  } cases[] = {
      {kMayFireBit, 3, {128}, 1, 1, true, 2},
      {kMayFireBit, 3, {127}, 1, 0, false, 3},
      {kMayFireBit, 3, {0xFF}, 0, 0, true, 3},
      {kMayFireBit, 1, {0xFF}, 1, 1, true, 0},
      {kMayFireBit, -3, {0, 0xFF}, 1, 1, true, 0},  // countdown draw, then the chance; clamped
      {0, 3, {0xFF}, 1, 0, false, 3},
      {kMayFireBit, 0, {0xFF}, 1, 0, false, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    set_flags(kRec0, c.flags);
    set_shots(kRec0, c.shots);
    stub_seq(kRandomByte, c.randoms);
    stub_ret(kTargetChoice, c.target);
    // A leftover value shows that the update writes 0 when there is no shot, so an old shot cannot
    // be repeated by the ray routine.
    poke32(kDemoShot, 0x99);
    update(kDemoUpdate, kRec0);
    EXPECT_EQ(peek32(kDemoShot), c.demo_shot) << c.flags << " " << c.shots << " " << c.randoms[0];
    EXPECT_EQ(count(kTargetChoice), c.asks_target ? 1 : 0);
    if (c.asks_target) {
      const auto t = calls_of(kTargetChoice)[0];
      // The target choice receives the address of the aim words, the first of which kDemoShotRay
      // later passes to the view ray.
      EXPECT_EQ(t.a[0], kDemoAimX);
      EXPECT_EQ(t.a[1], kRec0);
      EXPECT_EQ(t.a[2], kRec0 + 12);
    }
    EXPECT_EQ(shots(kRec0), c.shots_after);
    EXPECT_EQ((flags(kRec0) & kShotBit) != 0, c.demo_shot != 0);
    EXPECT_EQ(count(kVoiceCue), c.demo_shot ? 1 : 0);
    TearDown();
  }
}

TEST_F(PlayerUpdatesTest, LocalPlayerStandsWithTheInputAndFiresOnReports) {
  struct Case {
    u32 flags;
    // Any non-zero stand input counts as standing, even 0xFF00 with its low byte clear. The
    // request is copied as it is, so 5 arrives in kPlayerShot as 5 and not as 1.
    u32 stand_input, request;
    s16 shots;
    bool stand, fires;
    s16 shots_after;
  } cases[] = {
      {kMayFireBit, 1, 1, 3, true, true, 2},
      {kMayFireBit | kStandBit, 0, 0, 3, false, false, 3},
      {kMayFireBit, 0xFF00, 5, 0, true, true, 0},  // an empty magazine still shoots
      {kStandBit, 1, 1, 3, true, false, 3},        // may not fire: the request is dropped
  };
  for (const auto& c : cases) {
    SetUp();
    set_flags(kRec0, c.flags);
    set_shots(kRec0, c.shots);
    poke32(kStandInput, c.stand_input);
    poke32(kShotRequest, c.request);
    update(kPlayerUpdate, kRec0);
    EXPECT_EQ((flags(kRec0) & kStandBit) != 0, c.stand);
    EXPECT_EQ((flags(kRec0) & kShotBit) != 0, c.fires);
    // Without permission to fire, the word becomes 0 while the request is still consumed, so it
    // cannot go off later when firing is allowed again.
    EXPECT_EQ(peek32(kPlayerShot), (c.flags & kMayFireBit) ? c.request : 0u);
    EXPECT_EQ(peek32(kShotRequest), 0u);
    EXPECT_EQ(count(kVoiceCue), c.fires ? 1 : 0);
    EXPECT_EQ(shots(kRec0), c.shots_after);
    // The local player draws nothing at random: standing and firing come from the input words
    // alone.
    EXPECT_EQ(count(kRandomByte), 0);
    TearDown();
  }
}

TEST_F(PlayerUpdatesTest, ShotsRunTheViewRayAndTheHitPass) {
  // Demonstration shot.
  poke32(kDemoShot, 0);
  ASSERT_TRUE(run(kDemoShotRay));
  EXPECT_TRUE(calls().empty());
  poke32(kDemoShot, 1);
  poke32(kDemoAimX, 321);
  // A negative coordinate shows that the aim point is passed on without clamping.
  poke32(kDemoAimY, u32(-7));
  ASSERT_TRUE(run(kDemoShotRay));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kViewRay, kResolveShot}));
  const auto ray = calls()[0], pass = calls()[1];
  EXPECT_EQ(ray.a[0], 321u);
  EXPECT_EQ(ray.a[1], u32(-7));
  // Two buffers of three words each in the routine's own frame, at +16 and +28, just 12 bytes
  // apart.
  EXPECT_EQ(ray.a[2], ray.sp + 16);
  EXPECT_EQ(ray.a[3], ray.sp + 28);
  // The stubbed view ray writes nothing, so what counts is that the hit pass gets the same two
  // addresses the ray was told to fill.
  EXPECT_EQ(pass.a[0], ray.a[2]);
  EXPECT_EQ(pass.a[1], ray.a[3]);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // Shot of the player at this cabinet: the effect at the reported point.
  SetUp();
  // Runs after a fresh SetUp, since the demonstration calls would otherwise still be in the log.
  poke32(kPlayerShot, 0);
  ASSERT_TRUE(run(kPlayerShotRay));
  EXPECT_TRUE(calls().empty());
  poke32(kPlayerShot, 1);
  poke32(kShotX, 600);
  poke32(kShotY, 12);
  ASSERT_TRUE(run(kPlayerShotRay));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kViewRay, kShotEffect, kResolveShot}));
  EXPECT_EQ(calls()[0].a[0], 600u);
  EXPECT_EQ(calls()[0].a[1], 12u);
  // The effect is placed at the same screen point as the ray, and between the ray and the hit
  // pass.
  EXPECT_EQ(calls()[1].a[0], 600u);
  EXPECT_EQ(calls()[1].a[1], 12u);
  EXPECT_EQ(calls()[2].a[0], calls()[0].a[2]);
  EXPECT_EQ(calls()[2].a[1], calls()[0].a[3]);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
