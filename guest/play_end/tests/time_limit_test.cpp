// The time limit and play-time counters: the reload request, the countdown
// step's life event and warning beeps, and the local player's frame with its
// counters, its stops and the reload from the sequence record.
#include <gtest/gtest.h>

#include "guest/play_end/play_end.h"
#include "guest/testing/routine_test.h"

using namespace play_end;

namespace {

constexpr u32 kSeq = 0x80240000u;     // a sequence record
constexpr u32 kSounds = 0x80241000u;  // a sound set's four switches

// Stubs the life event and the sound request but leaves the countdown step real, so a test of the
// local frame can either run it or stub it to look at the frame alone.
class TimeLimitTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kPlayerHitEvent);
    stub(kSoundRequest);
    poke32(kSoundSet, kSounds);
    // The beep tests this halfword of the sound set; 0 silences it.
    poke16(kSounds + 2, 1);
    for (u32 i = 0; i < 2; ++i) {
      const u32 r = record(i);
      poke32(r + PR_STATE, 0x81);
      poke32(r + PR_NODE, kSeq);
      poke32(r + PR_FLAGS, i ? u32(kSideBit) : 0u);
      // The reload bit, 2, is clear here, while the other set bits show whether a routine disturbs
      // its neighbours.
      poke16(r + PR_REQUESTS, 0x8001);
    }
    poke8(kSeq + NODE_TIME_LIMIT, 30);
    // The play-time counters advance for this value of the word, provided the seconds byte is not
    // 0.
    poke32(kSeq + NODE_JUMP, 0xFFFFFFFFu);
  }
};

}  // namespace

// The request merely sets bit 2, 0x8001 becoming 0x8003, in memory and in V0; the limit itself
// changes later, in the local frame.
TEST_F(TimeLimitTest, EmptyHookAndReloadRequest) {
  const u32 r = record(1);
  poke16(r + PR_REQUESTS, 0x8001);
  g::r(g::A0, 0x1234);
  ASSERT_TRUE(run(kEmptyRoutine));
  EXPECT_EQ(g::r(g::A0), 0x1234u);
  g::r(g::A0, r);
  ASSERT_TRUE(run(kReloadRequest));
  EXPECT_EQ(peek16(r + PR_REQUESTS), 0x8003u);
  EXPECT_EQ(g::r(g::V0), 0x8003u);
  EXPECT_TRUE(calls().empty());
}

TEST_F(TimeLimitTest, CountdownStepCountsFiresTheEventAndBeeps) {
  struct row {
    u32 index;  // record passed
    u32 local;  // this cabinet's index
    u32 state, flow;
    s16 t;
    u16 requests;
    u16 sound_switch;
    s16 t_out;
    bool event, beep;
  };
  // The beep looks at the limit after the decrement: 660 becomes 659, which is below 700 and
  // leaves 59 over 60, so it sounds. Limits of 0 or less are not decremented, yet still go through
  // the remainder, which keeps the sign of a negative limit and so never matches 59 or 44.
  const row rows[] = {
      {0, 0, 0x81, 0, 900, 0, 1, 899, false, false},
      {0, 0, 0x80, 0, 900, 0, 1, 900, false, false},  // not counting
      {0, 0, 0x81, 4, 900, 0, 1, 900, false, false},  // held by the flow flags
      {0, 0, 0x81, 0, 1, 0, 1, 0, true, false},
      {0, 0, 0x81, 0, 1, 2, 1, 0, false, false},  // reload pending: no life lost
      {0, 0, 0x81, 0, 0, 0, 1, 0, false, false},
      {0, 0, 0x81, 0, -5, 0, 1, -5, false, false},
      {0, 0, 0x81, 0, 660, 0, 1, 659, false, true},
      {0, 0, 0x81, 0, 45, 0, 1, 44, false, true},
      {0, 0, 0x81, 0, 60, 0, 1, 59, false, true},
      {0, 0, 0x81, 0, 720, 0, 1, 719, false, false},  // 719 ends in 59 but is above 700
      {0, 0, 0x81, 0, 701, 0, 1, 700, false, false},
      {0, 0, 0x81, 0, 661, 0, 1, 660, false, false},
      {0, 0, 0x81, 0, 705, 0, 1, 704, false, false},  // 704 ends in 44 but is above 700
      {0, 0, 0x81, 0, -16, 0, 1, -16, false, false},  // -16 / 60 leaves -16, not 44
      {0, 0, 0x81, 0, -1, 0, 1, -1, false, false},    // and -1 leaves -1, not 59
      {0, 0, 0x81, 0, -32, 0, 1, -32, false, false},  // read unsigned, 2^32 - 32 would leave 44
      {0, 0, 0x81, 4, 59, 0, 1, 59, false, false},
      {0, 0, 0x80, 0, 59, 0, 1, 59, false, false},
      {0, 0, 0x81, 0, 0, 0, 1, 0, false, false},
      {1, 1, 0x81, 0, 60, 0, 1, 59, false, true},   // record 1 on the cabinet of index 1
      {1, 0, 0x81, 0, 60, 0, 1, 59, false, false},  // the other cabinet's record
      {0, 1, 0x81, 0, 60, 0, 1, 59, false, false},
      {0, 0, 0x81, 0, 60, 0, 0, 59, false, false},  // sound switch off
  };
  for (const row& r : rows) {
    SetUp();
    const u32 rec = record(r.index);
    poke32(kLocalIndex, r.local);
    poke32(rec + PR_STATE, r.state);
    poke32(kFlowFlags, r.flow);
    poke16(rec + PR_TIME_LIMIT, u16(r.t));
    poke16(rec + PR_REQUESTS, r.requests);
    poke16(kSounds + 2, r.sound_switch);
    g::r(g::A0, rec);
    g::r(g::S0, 0x5050);
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(run(kLimitStep));
    SCOPED_TRACE(testing::Message() << r.index << " " << r.t << " " << r.requests);
    // A counting record's step divides by 60 once, for the remainder.
    const bool counting = (r.state & 1) != 0 && (r.flow & 4) == 0;
    // The divide comes after the countdown and before the bound of 700, so limits of 0, -5 or 719
    // cost one as well; the state and flow stops return ahead of it.
    EXPECT_EQ(kq_n_divides - divides, counting ? 1u : 0u);
    EXPECT_EQ(kq_n_mults - mults, 0u);
    EXPECT_EQ(s16(peek16(rec + PR_TIME_LIMIT)), r.t_out);
    ASSERT_EQ(count(kPlayerHitEvent), r.event ? 1 : 0);
    if (r.event) {
      EXPECT_EQ(calls_of(kPlayerHitEvent)[0].a[0], rec);
      EXPECT_EQ(calls_of(kPlayerHitEvent)[0].a[1], 0u);
    }
    ASSERT_EQ(count(kSoundRequest), r.beep ? 1 : 0);
    if (r.beep) {
      const auto c = calls_of(kSoundRequest)[0];
      EXPECT_EQ(c.a[0], kWarnSound);
      // The third word passed is an address inside the step's own stack frame, so it is compared
      // with the stack pointer logged at the call.
      EXPECT_EQ(c.a[1], c.sp + 16);
      EXPECT_EQ(c.a[2], 0u);
      EXPECT_EQ(c.a[3], 0u);
    }
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TimeLimitTest, ALimitRunDownBeeps22TimesAndCostsOneLife) {
  const u32 rec = record(0);
  poke16(rec + PR_TIME_LIMIT, 2400);
  std::vector<s16> beeps;
  // Reads the limit back from the record, which works because the step stores the new value before
  // it requests the sound.
  stub(kSoundRequest, [&](u32) { beeps.push_back(g::rds16(record(0) + PR_TIME_LIMIT)); });
  // Runs 100 steps past the 2400 that reach 0, to show that a limit resting at 0 neither beeps nor
  // costs another life.
  for (int i = 0; i < 2500; ++i) {
    g::r(g::A0, rec);
    ASSERT_TRUE(run(kLimitStep));
  }
  // Below 700 there are eleven values ending in 59 over 60, from 659 to 59, and eleven ending in
  // 44, from 644 to 44.
  const std::vector<s16> want = {659, 644, 599, 584, 539, 524, 479, 464, 419, 404, 359,
                                 344, 299, 284, 239, 224, 179, 164, 119, 104, 59,  44};
  EXPECT_EQ(beeps, want);
  EXPECT_EQ(count(kPlayerHitEvent), 1);
  EXPECT_EQ(peek16(rec + PR_TIME_LIMIT), 0u);
}

TEST_F(TimeLimitTest, LocalFrameRunsCountersStepAndReloadUnlessStopped) {
  struct row {
    s16 pause;
    u32 local, flags;
    u8 seconds;
    u32 counting;
    s32 a_in, b_in;
    s32 a_out, b_out;
    bool step;
  };
  // Pause and the frozen bit stop everything, while the flow bit is tested after the counters and
  // so stops just the step. The cap is a signed comparison after the increment: 359999 + 1 is set
  // back to 359999, 400000 is pulled down to it, and -7 moves on to -6.
  const row rows[] = {
      {0, 0, 0, 30, 0xFFFFFFFFu, 10, 20, 11, 21, true},
      {1, 0, 0, 30, 0xFFFFFFFFu, 10, 20, 10, 20, false},  // paused
      {0, 0, kFrozenBit, 30, 0xFFFFFFFFu, 10, 20, 10, 20, false},
      {0, 0, kFlowBit, 30, 0xFFFFFFFFu, 10, 20, 11, 21, false},  // counters run in the flow
      {0, 0, 0, 0, 0xFFFFFFFFu, 10, 20, 10, 20, true},           // seconds 0 stops them
      {0, 0, 0, 255, 0xFFFFFFFFu, 10, 20, 11, 21, true},
      {0, 0, 0, 30, 0, 10, 20, 10, 20, true},
      {0, 0, 0, 30, 0xFFFFFFFFu, 359998, 359999, 359999, 359999, true},  // held at the cap
      {0, 0, 0, 30, 0xFFFFFFFFu, 400000, -7, 359999, -6, true},
      {0, 1, kSideBit, 30, 0xFFFFFFFFu, 10, 20, 11, 21, true},  // record 1 as the local one
  };
  for (const row& r : rows) {
    SetUp();
    // Stubbed so that the row checks whether the step is called, apart from what it does.
    stub(kLimitStep);
    poke16(kPause, u16(r.pause));
    poke32(kLocalIndex, r.local);
    const u32 rec = record(r.local), other = record(1 - r.local);
    poke32(rec + PR_FLAGS, r.flags);
    poke8(kSeq + NODE_TIME_LIMIT, r.seconds);
    poke32(kSeq + NODE_JUMP, r.counting);
    poke32(rec + PR_TIME_A, u32(r.a_in));
    poke32(rec + PR_TIME_B, u32(r.b_in));
    // A marker in the other record, which the frame must not touch.
    poke32(other + PR_TIME_A, 77);
    g::r(g::S0, 0x5050);
    // No argument is set: the routine finds its record through kLocalIndex.
    ASSERT_TRUE(run(kLocalCounters));
    SCOPED_TRACE(testing::Message() << r.pause << " " << std::hex << r.flags << std::dec << " " << int(r.seconds));
    EXPECT_EQ(s32(peek32(rec + PR_TIME_A)), r.a_out);
    EXPECT_EQ(s32(peek32(rec + PR_TIME_B)), r.b_out);
    EXPECT_EQ(peek32(other + PR_TIME_A), 77u);
    ASSERT_EQ(count(kLimitStep), r.step ? 1 : 0);
    if (r.step) {
      EXPECT_EQ(calls_of(kLimitStep)[0].a[0], rec);
    }
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TimeLimitTest, ReloadRaisesTheLimitToTheSequenceRecordsTime) {
  struct row {
    u8 seconds;
    s16 t_in;
    u16 requests;
    s16 t_out;
    u16 requests_out;
  };
  // The limit is seconds x 60, so 30 gives 1800 and 254 gives 15240, which still fits the signed
  // halfword; 0 and 255 give 2400. A reload never lowers the limit: 40 seconds is 2400, so 3000
  // stays. The request bit is cleared in either case, and without it nothing is loaded.
  const row rows[] = {
      {30, 0, 0x8003, 1800, 0x8001}, {0, 0, 0x0002, 2400, 0},      {255, -3, 0x0002, 2400, 0},
      {40, 3000, 0x0002, 3000, 0},   {0, 3000, 0x0002, 3000, 0},   {30, 1800, 0x0002, 1800, 0},
      {30, 0, 0x8001, 0, 0x8001},    {254, 100, 0x0002, 15240, 0},
  };
  for (const row& r : rows) {
    SetUp();
    // The real step would take a frame off first, turning the 3000 that must be kept into 2999.
    stub(kLimitStep);
    const u32 rec = record(0);
    poke8(kSeq + NODE_TIME_LIMIT, r.seconds);
    poke16(rec + PR_TIME_LIMIT, u16(r.t_in));
    poke16(rec + PR_REQUESTS, r.requests);
    ASSERT_TRUE(run(kLocalCounters));
    EXPECT_EQ(s16(peek16(rec + PR_TIME_LIMIT)), r.t_out) << int(r.seconds) << " " << r.t_in;
    EXPECT_EQ(peek16(rec + PR_REQUESTS), r.requests_out);
    TearDown();
  }
}

// Uses the real step to check the order within a frame. The step counts 1 down to 0 while the
// request is still set and so skips the life event; the frame then clears the request and raises 0
// to 1800. Clearing it before the step would cost a life.
TEST_F(TimeLimitTest, LimitRunningOutAsAReloadIsAppliedCostsNoLife) {
  const u32 rec = record(0);
  poke16(rec + PR_TIME_LIMIT, 1);
  poke16(rec + PR_REQUESTS, kReloadBit);
  ASSERT_TRUE(run(kLocalCounters));
  EXPECT_EQ(count(kPlayerHitEvent), 0);
  EXPECT_EQ(peek16(rec + PR_TIME_LIMIT), 1800u);
  EXPECT_EQ(peek16(rec + PR_REQUESTS), 0u);

  // Without the request the same frame costs a life and leaves the limit at 0.
  poke16(rec + PR_TIME_LIMIT, 1);
  // The first frame has already cleared the request, so this one runs out with none pending.
  ASSERT_TRUE(run(kLocalCounters));
  EXPECT_EQ(count(kPlayerHitEvent), 1);
  EXPECT_EQ(peek16(rec + PR_TIME_LIMIT), 0u);
}
