// Screen-sequence flow steps: the advance step's set-up, its alternating
// sequence parameter and the hand-over to the next step's routine in the
// same frame; the wait steps' end test and their marks in the flow record.
#include <gtest/gtest.h>

#include "guest/flow_steps/tests/flow_test.h"

using namespace flow_steps;

namespace {

constexpr u32 kAdvance = 0x8001ABC0u, kWait = 0x8001ACC4u, kWaitMarked = 0x8001AD64u;
constexpr u32 kNextRoutine = 0x8001A740u;  // any routine: stubbed
constexpr u32 kNone = 0xFFFFFFFFu;

class ScreenSequenceStepsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    for (u32 a : {kClearPage, kRasterSplit, kStatusBands, kStopAllButCoin, kMusicSelect, kDemoSoundRule,
                  kSequenceParams, kSequenceStart, kFadeStop, kLeaveWishInput, kStateStep})
      record(a);
    record(kNextRoutine, [this] { step_in_next = peek8(kFlowStep); });
    record_ret(kSequenceStep, 0);
    fill(kOwnBlock, 228, 0xEE);
    poke32(kSide, 1);
  }
  u8 step_in_next = 0;
  // Runs the advance step from step `step`, whose successor's table entry
  // names the stubbed routine; returns the sequence parameter.
  u32 advance(u8 step) {
    poke8(kFlowStep, step);
    poke32(kSceneRoutines + 4 * u32(u8(step + 1)), kNextRoutine);
    made.clear();
    EXPECT_TRUE(run(kAdvance));
    const auto params = calls_of(kSequenceParams);
    return params.empty() ? kNone : params.back().a[0];
  }
};

}  // namespace

TEST_F(ScreenSequenceStepsTest, AdvanceStartsTheSequenceAndRunsTheNextStepAtOnce) {
  poke32(kFlowFlags, 0xFFFFFFFFu);
  advance(22);
  const std::vector<flow_call> want{
      {kClearPage, {}},          {kRasterSplit, {kNone, 0}}, {kStatusBands, {0}},
      {kStopAllButCoin, {}},     {kMusicSelect, {kNone}},    {kDemoSoundRule, {}},
      {kSequenceParams, {1, 0}}, {kSequenceStart, {}},       {kNextRoutine, {}},
  };
  EXPECT_EQ(calls_like(want), want);
  EXPECT_EQ(step_in_next, 23);
  EXPECT_EQ(peek8(kFlowStep), 23);
  EXPECT_EQ(peek8(kFlowByte5), 0);
  EXPECT_EQ(peek32(kFlowFlags), 0xF7FFFFFFu);
  EXPECT_EQ(peek8(kOwnBlock + 6), 0xEE);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // With the text layer already reset it is not cleared; from step 41 the
  // entry of step 42 is run, without the cycle's wrap.
  SetUp();
  poke16(kTextReset, 1);
  advance(41);
  EXPECT_EQ(count(kClearPage), 0);
  EXPECT_EQ(count(kNextRoutine), 1);
  EXPECT_EQ(peek8(kFlowStep), 42);

  // From step 127 the next byte, 128, indexes the table as -128.
  SetUp();
  poke8(kFlowStep, 127);
  poke32(kSceneRoutines - 4 * 128, kNextRoutine);
  poke32(kSceneRoutines + 4 * 128, kFadeStop);  // another stub: the entry read unsigned
  ASSERT_TRUE(run(kAdvance));
  EXPECT_EQ(count(kNextRoutine), 1);
  EXPECT_EQ(count(kFadeStop), 0);
  EXPECT_EQ(step_in_next, 128);
}

TEST_F(ScreenSequenceStepsTest, TheSequenceParameterAlternatesFromRunToRun) {
  // At step 16: the parity of a run counter of its own.
  poke16(kSequenceParity, 0);
  std::vector<u32> ps;
  for (int i = 0; i < 3; ++i) ps.push_back(advance(16));
  EXPECT_EQ(ps, (std::vector<u32>{1, 0, 1}));
  EXPECT_EQ(peek16(kSequenceParity), 3);
  EXPECT_EQ(peek16(kCycleBit), 0);
  poke16(kSequenceParity, 0xFFFF);
  EXPECT_EQ(advance(16), 0u);
  EXPECT_EQ(peek16(kSequenceParity), 0);

  // At other steps: the alternation halfword, mirrored on side 0.
  for (u32 side : {1u, 0u}) {
    SetUp();
    poke32(kSide, side);
    poke16(kCycleBit, 0);
    poke16(kSequenceParity, 7);
    std::vector<u32> got, halves;
    for (int i = 0; i < 3; ++i) {
      got.push_back(advance(30));
      halves.push_back(peek16(kCycleBit));
    }
    EXPECT_EQ(halves, (std::vector<u32>{1, 0, 1}));
    EXPECT_EQ(got, side ? (std::vector<u32>{1, 0, 1}) : (std::vector<u32>{0, 1, 0}));
    EXPECT_EQ(peek16(kSequenceParity), 7);
    TearDown();
  }
  // An odd halfword (3) flips to 0.
  SetUp();
  poke16(kCycleBit, 3);
  EXPECT_EQ(advance(17), 0u);
  EXPECT_EQ(peek16(kCycleBit), 0);
}

TEST_F(ScreenSequenceStepsTest, WaitStepsMoveOnWhenTheSequenceEndsOrTheFlowAsks) {
  struct Case {
    s32 r;
    s16 request, pause;
    u8 step, next;
  } cases[] = {
      {0, 0, 0, 30, 30}, {1, 0, 0, 30, 31},   {-1, 0, 0, 30, 31}, {0, 1, 0, 30, 31},
      {0, 2, 1, 30, 20}, {1, 0, 0, 41, 20},   {0, 0, 1, 41, 41},  {5, 2, 0, 25, 20},
      {1, 0, 0, 40, 41}, {1, 0, 0, 127, 128},  // 128 is below 42 as a signed byte: kept
  };
  for (const u32 routine : {kWait, kWaitMarked}) {
    for (const auto& c : cases) {
      SetUp();
      record_ret(kSequenceStep, u32(c.r));
      poke8(kFlowStep, c.step);
      poke16(kEndRequest, u16(c.request));
      poke16(kPause, u16(c.pause));
      ASSERT_TRUE(run(routine));
      EXPECT_EQ(peek8(kFlowStep), c.next) << std::hex << routine << std::dec << " " << c.r << " " << c.request;
      std::vector<u32> order;
      if (c.pause) order.push_back(kFadeStop);
      order.insert(order.end(), {kSequenceStep, kLeaveWishInput, kStateStep});
      EXPECT_EQ(made_addrs(), order);
      EXPECT_EQ(calls_of(kStateStep)[0].a[0], 9u);
      // Only the marked wait writes its marks; nothing else of the record.
      EXPECT_EQ(peek8(kFlowByte8), routine == kWaitMarked ? 2 : 0xEE);
      EXPECT_EQ(peek16(kFlowHalf6), routine == kWaitMarked ? 4 : 0xEEEE);
      EXPECT_EQ(peek8(kFlowByte5), 0xEE);
      EXPECT_EQ(peek32(kFlowFlags), 0xEEEEEEEEu);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

using ScreenSequenceStepsDeathTest = ScreenSequenceStepsTest;

TEST_F(ScreenSequenceStepsDeathTest, ANextStepEntryThatNamesNoCodeStopsAtTheCoresTrap) {
  poke8(kFlowStep, 22);
  poke32(kSceneRoutines + 4 * 23, 0x00001230u);
  EXPECT_EXIT(run(kAdvance), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}
