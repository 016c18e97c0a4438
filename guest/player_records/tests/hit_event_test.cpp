// The player hit event (latch, blocking flags, the side test, lives, the
// reaction, the sound and the player-out step) and the counters reset.
#include <gtest/gtest.h>

#include "guest/player_records/tests/player_test.h"

using namespace player_records;

namespace {

// Address poked into kSoundSet; the halfword at +2 decides whether the event requests its sound, 1
// for yes and 0 for no.
constexpr u32 kSet = 0x80180000u;

// Runs the real hit event against stubs of the three routines it calls, so a test can read the
// order and arguments of those calls. The tests with case tables call SetUp and TearDown again
// around each case, because their checks on calls() start from an empty log.
class HitEventTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    stub(kHitReaction);
    stub(kSoundRequest);
    stub(kFlowEntry);
    poke32(kSoundSet, kSet);
    poke16(kSet + 2, 1);
  }
  // A record in play with `lives` lives, on the side `side_bit`.
  void in_play(u32 rec, u32 flag_bits, s16 lives) {
    set_flags(rec, flag_bits);
    // Bit 8 alone (0x100) blocks the event, so the low part is what must be non-zero; 0x101 would
    // fail a comparison of the whole word with 1.
    poke32(rec + PR_STATE, 0x00000101);
    // Bit 15 is set beforehand to show that the event ORs its latch into bit 0: 0x8000 becomes
    // 0x8001.
    poke16(rec + PR_REQUESTS, 0x8000);
    poke16(rec + PR_LIVES, u16(lives));
  }
  void hit(u32 rec, u32 code) {
    g::r(g::A0, rec);
    g::r(g::A1, code);
    // A fatal failure leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(run(kPlayerHitEvent));
  }
};

}  // namespace

TEST_F(HitEventTest, BlockedRecordsAreLeftAlone) {
  struct Case {
    // One blocking reason per row: three flags, a state without its low part, and a latch with bit
    // 0 already set.
    u32 flags, state, latch;
  } cases[] = {{kHitsHeldBit, 1, 0}, {kNodeDoneBit, 1, 0}, {kLinkDrivenBit, 1, 0},
               {0, 0x100, 0},        {0, 1, 0x0001},       {0, 1, 0xFFFF}};
  for (const auto& c : cases) {
    SetUp();
    local(0);
    set_flags(kRec0, c.flags);
    poke32(kRec0 + PR_STATE, c.state);
    poke16(kRec0 + PR_REQUESTS, u16(c.latch));
    poke16(kRec0 + PR_LIVES, 3);
    hit(kRec0, 12);
    EXPECT_EQ(peek16(kRec0 + PR_REQUESTS), c.latch) << std::hex << c.flags << " " << c.state;
    EXPECT_EQ(peek16(kRec0 + PR_LIVES), 3u);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(HitEventTest, ThisCabinetsPlayerLosesALifeWithReactionAndSound) {
  struct Case {
    // The side bit must match the local index: clear for 0, set for 1. The rows with the records
    // swapped show that the record's address plays no part.
    u32 local_index, rec, side;
  } cases[] = {{0, kRec0, 0}, {1, kRec1, kSideBit}, {0, kRec1, 0}, {1, kRec0, kSideBit}};
  for (const auto& c : cases) {
    SetUp();
    local(c.local_index);
    in_play(c.rec, c.side | 0x0400, 3);
    // S0 is callee-saved, so this marker must come back unchanged.
    g::r(g::S0, 0x5151);
    hit(c.rec, 103);
    EXPECT_EQ(peek16(c.rec + PR_LIVES), 2u);
    EXPECT_EQ(peek16(c.rec + PR_REQUESTS), 0x8001u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kHitReaction, kSoundRequest}));
    EXPECT_EQ(calls()[0].a[0], 103u);
    const auto& sound = calls()[1];
    EXPECT_EQ(sound.a[0], 4u);
    // The lowest 16 bytes of the 40-byte frame are the callee's argument area under the o32
    // convention, so the words begin at +16.
    EXPECT_EQ(sound.a[1], kStackTop - 40 + 16);  // three words of its own frame
    EXPECT_EQ(sound.a[2], 0u);
    EXPECT_EQ(sound.a[3], 0u);
    EXPECT_EQ(sound.sp, kStackTop - 40);
    EXPECT_EQ(g::r(g::S0), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(HitEventTest, TheOtherCabinetsPlayerOnlyLatches) {
  local(0);
  in_play(kRec1, kSideBit, 3);
  hit(kRec1, 0);
  // The latch is set whatever the side test says; only the life, reaction and sound depend on it.
  EXPECT_EQ(peek16(kRec1 + PR_REQUESTS), 0x8001u);
  EXPECT_EQ(peek16(kRec1 + PR_LIVES), 3u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(HitEventTest, LastLifeEndsThePlayerAfterReactionAndSound) {
  struct Case {
    s16 lives;
    u16 sound_switch;
    std::vector<u32> calls;
  } cases[] = {
      {1, 1, {kHitReaction, kSoundRequest, kFlowEntry}},
      {0, 1, {kHitReaction, kSoundRequest, kFlowEntry}},  // 0 - 1 reads as -1
      {-5, 1, {kHitReaction, kSoundRequest, kFlowEntry}},
      {1, 0, {kHitReaction, kFlowEntry}},
      {2, 0, {kHitReaction}},
  };
  for (const auto& c : cases) {
    SetUp();
    local(0);
    in_play(kRec0, 0, c.lives);
    poke16(kSet + 2, c.sound_switch);
    s16 lives_at_player_out = 99;
    // Replaces the plain stub to sample the lives during the call: -5 goes to -6 and must already
    // be stored as 0 when the player-out step starts.
    stub(kFlowEntry, [&](u32) { lives_at_player_out = s16(peek16(kRec0 + PR_LIVES)); });
    hit(kRec0, 0);
    EXPECT_EQ(called_addrs(), c.calls) << c.lives;
    EXPECT_EQ(s16(peek16(kRec0 + PR_LIVES)), c.lives > 1 ? c.lives - 1 : 0) << c.lives;
    if (c.calls.back() == kFlowEntry) {
      EXPECT_EQ(calls().back().a[0], kRec0);
      EXPECT_EQ(lives_at_player_out, 0);
    }
    TearDown();
  }
}

TEST_F(HitEventTest, TheSoundFollowsTheSideAfterTheReaction) {
  local(0);
  in_play(kRec0, 0, 3);
  // Flipping the side during the reaction shows that the flags are read again before the sound,
  // while the life is already gone.
  stub(kHitReaction, [](u32) { g::wr32(kRec0 + PR_FLAGS, kSideBit); });
  hit(kRec0, 9);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kHitReaction});
  EXPECT_EQ(peek16(kRec0 + PR_LIVES), 2u);
}

TEST_F(HitEventTest, ASecondEventBeforeTheNextUpdateHasNoEffect) {
  local(0);
  in_play(kRec0, 0, 3);
  hit(kRec0, 0);
  hit(kRec0, 0);
  EXPECT_EQ(peek16(kRec0 + PR_LIVES), 2u);
  EXPECT_EQ(count(kHitReaction), 1);
}

TEST_F(HitEventTest, CountersResetClearsFiveWordsOnly) {
  // The non-zero fills make cleared words show as 0 and make a write to a neighbouring word
  // visible.
  for (u32 a = 0x802CE9B8u; a <= 0x802CE9CCu; a += 4) poke32(a, 0x11111111u);
  for (u32 a = 0x802CEE64u; a <= 0x802CEE78u; a += 4) poke32(a, 0x22222222u);
  // Sampled after the pokes, so that the difference covers the routine alone.
  const u64 before = vdl_cycles_now();
  ASSERT_TRUE(run(kCountersReset));
  EXPECT_EQ(vdl_cycles_now() - before, 9u);
  for (u32 a : {kAutoStandDelay, kDemoStandDelay, kAutoHoldFrames, kStandInput, kShotRequest}) EXPECT_EQ(peek32(a), 0u);
  for (u32 a : {0x802CE9B8u, 0x802CE9BCu, 0x802CE9CCu}) EXPECT_EQ(peek32(a), 0x11111111u);
  for (u32 a : {0x802CEE64u, kShotY, kShotX, 0x802CEE78u}) EXPECT_EQ(peek32(a), 0x22222222u);
}
