// View-parameter transitions: the set-ups with their divisors, the step with
// its strict clamps and settled count, the segment lists and the resend.
#include <gtest/gtest.h>

#include "guest/script_steps/script_steps.h"
#include "guest/testing/routine_test.h"

using namespace script_steps;

namespace {

constexpr u32 kRec = 0x80400018u;
constexpr u32 kList = 0x80410000u;

// Fixture that runs the guest routines on one object record while a stub stands in for the send.
// Some tests call SetUp and TearDown again for each row of a table, so whatever a row could leave
// behind has to be reset in SetUp.
class ViewTransitionsTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> sent;  // (A, B) at each send
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // The same fixture object serves all rows of a table, so sends recorded by an earlier row must
    // be dropped here.
    sent.clear();
    // The stub reads A and B at the moment of the call, so a recorded pair shows what memory held
    // when the send ran, not what the routine left afterwards.
    stub(kSendView, [this](u32) { sent.push_back({peekf(kLayoutA), peekf(kLayoutB)}); });
    // The three divisors differ, so a routine that used another one's divisor would give a wrong
    // goal: 32 becomes 16, 8 or 4.
    pokef(kListDivisor, 2.0f);
    pokef(kDivisorA, 4.0f);
    pokef(kDivisorB, 8.0f);
    // A state bit that the routines must carry through. Tests compare the whole word, so they see
    // both the waiting bit 0x100 and any loss of this one.
    poke32(kRec + in_block(OBJ_STATE_FLAGS), 0x40000000u);
  }
  // Runs one pass of a routine with the record in a0 and returns its v0. The stack pointer check
  // catches a path that leaves without popping its frame.
  u32 step(u32 routine, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, kRec);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  // Writes only the goal and rate in the record; the current value lives at kLayoutA or kLayoutB
  // and is set separately.
  void axis(u32 goal_at, float goal, u32 rate_at, float rate) {
    pokef(kRec + goal_at, goal);
    pokef(kRec + rate_at, rate);
  }
};

}  // namespace

TEST_F(ViewTransitionsTest, HoldThenStepIsSettledAndStillSends) {
  pokef(kLayoutA, 1.5f);
  pokef(kLayoutB, -2.25f);
  axis(in_block(VIEW_GOAL_A), 9.0f, in_block(VIEW_RATE_A), 1.0f);
  axis(in_block(VIEW_GOAL_B), 9.0f, in_block(VIEW_RATE_B), -1.0f);
  EXPECT_EQ(step(0x800CB51Cu), 1u);
  EXPECT_EQ(peekf(kRec + in_block(VIEW_GOAL_A)), 1.5f);
  EXPECT_EQ(peekf(kRec + in_block(VIEW_GOAL_B)), -2.25f);
  // Compared as raw bits, so a rate of -0.0 would fail here although it equals 0 as a float.
  EXPECT_EQ(peek32(kRec + in_block(VIEW_RATE_A)), 0u);
  EXPECT_EQ(peek32(kRec + in_block(VIEW_RATE_B)), 0u);
  EXPECT_EQ(step(0x800CB544u), 1u);
  EXPECT_EQ(sent, (std::vector<std::pair<float, float>>{{1.5f, -2.25f}}));
}

TEST_F(ViewTransitionsTest, SetUpsUseTheirOwnDivisorAndStepCount) {
  struct Case {
    u32 routine;
    s32 value, steps;
    u32 goal_at, rate_at, value_at, other_goal;
    float goal, rate;
    float a = 0, b = 0;  // the current values of A and B
  } cases[] = {
      {0x800CB7D4u, 32, 4, in_block(VIEW_GOAL_A), in_block(VIEW_RATE_A), kLayoutA, in_block(VIEW_GOAL_B), 8.0f,
       2.0f},  // 32 / 4
      {0x800CB7D4u, 32, 0, in_block(VIEW_GOAL_A), in_block(VIEW_RATE_A), kLayoutA, in_block(VIEW_GOAL_B), 8.0f,
       8.0f},  // 0 steps: one step
      {0x800CB7D4u, 32, -2, in_block(VIEW_GOAL_A), in_block(VIEW_RATE_A), kLayoutA, in_block(VIEW_GOAL_B), 8.0f,
       -4.0f},  // negative used as is
      {0x800CB818u, 32, 4, in_block(VIEW_GOAL_B), in_block(VIEW_RATE_B), kLayoutB, in_block(VIEW_GOAL_A), 4.0f,
       1.0f},  // 32 / 8
      {0x800CB818u, -8, 2, in_block(VIEW_GOAL_B), in_block(VIEW_RATE_B), kLayoutB, in_block(VIEW_GOAL_A), -1.0f, -0.5f},
      // From each one's own current value, the other's differs: (8 - 2) / 4
      // and (4 - -1) / 4.
      {0x800CB7D4u, 32, 4, in_block(VIEW_GOAL_A), in_block(VIEW_RATE_A), kLayoutA, in_block(VIEW_GOAL_B), 8.0f, 1.5f,
       2.0f, -6.0f},
      {0x800CB818u, 32, 4, in_block(VIEW_GOAL_B), in_block(VIEW_RATE_B), kLayoutB, in_block(VIEW_GOAL_A), 4.0f, 1.25f,
       5.0f, -1.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kLayoutA, c.a);
    pokef(kLayoutB, c.b);
    // A marker in the other parameter's goal, which must survive because a set-up may write only
    // its own axis.
    pokef(kRec + c.other_goal, 77.0f);
    EXPECT_EQ(step(c.routine, u32(c.value), u32(c.steps)), 1u);
    EXPECT_EQ(peekf(kRec + c.goal_at), c.goal) << c.value << " " << c.steps;
    EXPECT_EQ(peekf(kRec + c.rate_at), c.rate) << c.value << " " << c.steps;
    EXPECT_EQ(peekf(kRec + c.other_goal), 77.0f);
    // A set-up only plans the move; the current value changes at the first step.
    EXPECT_EQ(peekf(c.value_at), c.value_at == kLayoutA ? c.a : c.b);
    TearDown();
  }
}

TEST_F(ViewTransitionsTest, FourStepsReachTheGoalTheFifthClampsTheSixthSettles) {
  pokef(kLayoutA, 0.0f);
  pokef(kLayoutB, 3.0f);
  // B starts at its goal with rate 0 and counts as settled on each pass, so the result depends on
  // A alone.
  axis(in_block(VIEW_GOAL_B), 3.0f, in_block(VIEW_RATE_B), 0.0f);
  step(0x800CB7D4u, 32, 4);
  // The goal is 32 / 4 = 8 and the rate 8 / 4 = 2. The fourth step lands on 8 and keeps its rate;
  // the fifth reaches 10, is clamped to 8 and clears the rate. It still returns 0, since settling
  // is judged by the rate on entry.
  const float expect[] = {2, 4, 6, 8, 8};
  for (float a : expect) {
    EXPECT_EQ(step(0x800CB544u), 0u);
    EXPECT_EQ(peekf(kLayoutA), a);
  }
  EXPECT_EQ(peekf(kRec + in_block(VIEW_RATE_A)), 0.0f);
  EXPECT_EQ(step(0x800CB544u), 1u);
  EXPECT_EQ(sent.size(), 6u);
  // The fifth send carries the clamped 8 and not 10, so the send must follow both axes.
  EXPECT_EQ(sent[4], (std::pair<float, float>{8.0f, 3.0f}));
}

TEST_F(ViewTransitionsTest, StepClampsPastTheGoalOnEitherSide) {
  struct Case {
    float value, goal, rate, after, rate_after;
  } cases[] = {
      {4, 5, 3, 5, 0},      // overshoot upward: clamped in the same step
      {0, -1, -2, -1, 0},   // negative rate below the goal
      {0, -4, -2, -2, -2},  // not yet there
      {2, 5, 3, 5, 3},      // lands exactly: the strict test leaves the rate
      {-3.5f, 0, 0, 0, 0},  // settled: the value takes the goal
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kLayoutA, c.value);
    axis(in_block(VIEW_GOAL_A), c.goal, in_block(VIEW_RATE_A), c.rate);
    pokef(kLayoutB, 1.0f);
    axis(in_block(VIEW_GOAL_B), 1.0f, in_block(VIEW_RATE_B), 0.0f);
    // B is settled, so the result is 1 just when A's rate was 0 on entry; a clamp in this step
    // does not count yet.
    EXPECT_EQ(step(0x800CB544u), c.rate == 0 ? 1u : 0u);
    EXPECT_EQ(peekf(kLayoutA), c.after) << c.value << " " << c.rate;
    EXPECT_EQ(peekf(kRec + in_block(VIEW_RATE_A)), c.rate_after) << c.value << " " << c.rate;
    EXPECT_EQ(peekf(kLayoutB), 1.0f);
    TearDown();
  }
}

TEST_F(ViewTransitionsTest, NegativeZeroRateCountsAsSettled) {
  pokef(kLayoutA, 2.0f);
  axis(in_block(VIEW_GOAL_A), 6.0f, in_block(VIEW_RATE_A), -0.0f);
  pokef(kLayoutB, 1.0f);
  axis(in_block(VIEW_GOAL_B), 1.0f, in_block(VIEW_RATE_B), 0.0f);
  // The result is what proves the point: treated as a move, -0.0 would leave A at 2, below the
  // goal, and the clamp would also give 6, but with a result of 0.
  EXPECT_EQ(step(0x800CB544u), 1u);
  EXPECT_EQ(peekf(kLayoutA), 6.0f);
}

TEST_F(ViewTransitionsTest, SegmentListRunsEachSegmentItsStepsAndEndsAPassLater) {
  // Words are steps, B, A, with divisor 2. The first segment takes B to 8 at rate 4 and A to 4 at
  // rate 2. The second has a zero count, raised to 1, so B goes from 8 to 2 and A from 4 to -2 in
  // one pass. The word after the end marker must stay unread.
  const u32 list[] = {2, 16, 8, 0, 4, u32(-4), 0xFFFFFFFFu, 0x12345678u};
  for (u32 i = 0; i < 8; ++i) poke32(kList + 4 * i, list[i]);
  pokef(kLayoutA, 0.0f);
  pokef(kLayoutB, 0.0f);
  struct Pass {
    u32 v0;
    float a, b;
  } passes[] = {{0, 2, 4}, {0, 4, 8}, {0, -2, 2}, {1, -2, 2}};
  for (const auto& p : passes) {
    EXPECT_EQ(step(0x800CB624u, kList), p.v0);
    EXPECT_EQ(peekf(kLayoutA), p.a);
    EXPECT_EQ(peekf(kLayoutB), p.b);
  }
  // The pass that reads the end marker returns before the step, so four passes make three sends.
  EXPECT_EQ(sent.size(), 3u);
  // The index is advanced before the word is tested, so it ends one past the marker at word 6.
  EXPECT_EQ(peek32(kRec + in_block(OBJ_COMMAND_WORK)), 7u);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000000u);
  // The last segment's rates stay.
  EXPECT_EQ(peekf(kRec + in_block(VIEW_RATE_A)), -6.0f);
  EXPECT_EQ(peekf(kRec + in_block(VIEW_RATE_B)), -6.0f);
  EXPECT_EQ(peekf(kRec + in_block(VIEW_GOAL_A)), -2.0f);
  EXPECT_EQ(peekf(kRec + in_block(VIEW_GOAL_B)), 2.0f);
}

// Only -1 ends a list: a steps word of -2 starts a segment whose count runs
// down from -3 and so never reads the end marker behind it. Its rates point
// away from the goals (8 - 0) / -2 and (4 - 0) / -2, so the first step clamps
// both values onto the goals.
TEST_F(ViewTransitionsTest, NegativeStepsOtherThanMinusOneRunASegment) {
  const u32 list[] = {u32(-2), 16, 8, 0xFFFFFFFFu};
  for (u32 i = 0; i < 4; ++i) poke32(kList + 4 * i, list[i]);
  pokef(kLayoutA, 0.0f);
  pokef(kLayoutB, 0.0f);
  EXPECT_EQ(step(0x800CB624u, kList), 0u);
  EXPECT_EQ(peekf(kLayoutB), 8.0f);
  EXPECT_EQ(peekf(kLayoutA), 4.0f);
  EXPECT_EQ(peek32(kRec + in_block(VIEW_RATE_B)), 0u);
  EXPECT_EQ(peek32(kRec + in_block(VIEW_RATE_A)), 0u);
  EXPECT_EQ(s32(peek32(kRec + (in_block(OBJ_COMMAND_WORK) + 4))), -3);
  // Both rates are 0 by now, but the list's result follows its end marker and not the step's
  // settled result.
  EXPECT_EQ(step(0x800CB624u, kList), 0u);
  EXPECT_EQ(s32(peek32(kRec + (in_block(OBJ_COMMAND_WORK) + 4))), -4);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_COMMAND_WORK)), 3u);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000100u);
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(ViewTransitionsTest, ListEndingAtOnceSendsNothing) {
  poke32(kList, 0xFFFFFFFFu);
  // A stale index. With the waiting bit clear the routine starts afresh and zeroes it, so word 0
  // is read and the index ends at 1.
  poke32(kRec + in_block(OBJ_COMMAND_WORK), 5);
  EXPECT_EQ(step(0x800CB624u, kList), 1u);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(peek32(kRec + in_block(OBJ_COMMAND_WORK)), 1u);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000000u);
}

TEST_F(ViewTransitionsTest, ResendSendsThirtyTwoTimesAndStopsTheRates) {
  pokef(kLayoutA, 1.0f);
  pokef(kLayoutB, 2.0f);
  axis(in_block(VIEW_GOAL_A), 5.0f, in_block(VIEW_RATE_A), 1.0f);
  axis(in_block(VIEW_GOAL_B), 6.0f, in_block(VIEW_RATE_B), 1.0f);
  // The count starts at 32 and drops after each send, so 31 passes return 0 and the next one
  // finishes.
  for (int i = 1; i < 32; ++i) ASSERT_EQ(step(0x800CB758u), 0u) << i;
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000100u);
  EXPECT_EQ(step(0x800CB758u), 1u);
  EXPECT_EQ(sent.size(), 32u);
  EXPECT_EQ(sent.back(), (std::pair<float, float>{1.0f, 2.0f}));
  EXPECT_EQ(peek32(kRec + in_block(VIEW_RATE_A)), 0u);
  EXPECT_EQ(peek32(kRec + in_block(VIEW_RATE_B)), 0u);
  // The goals are kept while the rates are 0, so a later step would set A to 5 and B to 6 at once.
  EXPECT_EQ(peekf(kRec + in_block(VIEW_GOAL_A)), 5.0f);
  EXPECT_EQ(peekf(kRec + in_block(VIEW_GOAL_B)), 6.0f);
  EXPECT_EQ(peek32(kRec + in_block(OBJ_STATE_FLAGS)), 0x40000000u);
}
