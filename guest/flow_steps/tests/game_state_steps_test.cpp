// Game-state flow steps: what each start routine sets up and in which
// order, the game cycle count, the step routines' end test and how the flow
// moves on, and the band step's sound flag, corner mark and frame count.
#include <gtest/gtest.h>

#include "guest/flow_steps/tests/flow_test.h"

using namespace flow_steps;

namespace {

// Runs the start and step routines of three game-state steps against stubbed callees and compares
// the calls, their order and the guest words written with fixed expectations. The addresses of
// each pair sit in one table, so the tests loop over it and branch only where a pair differs. The
// fixture first seeds the words the routines may write with recognisable values, so that a missing
// store and an unwanted one both show. A test then stubs the state or step routine it needs, runs
// a routine and reads back the call list and memory. Loops call SetUp and TearDown themselves, so
// one case's writes do not reach the next.
struct pair_info {
  u32 start, step;
  u32 state_start, state_frame, state_end;
  u32 machine;
  u8 number;
};
// The order matters: the tests pick entries by index, with 1 as the step that counts the game
// cycle and 2 as the band step. Expected call lists, modes and offsets are arrays in this same
// order.
const pair_info kPairs[] = {
    {0x8001A680u, 0x8001A740u, 0x8001E340u, 0x8001E4B0u, 0x8001E660u, 8, 31},
    {0x8001A7DCu, 0x8001A8F0u, 0x8001E66Cu, 0x8001E82Cu, 0x8001E97Cu, 6, 37},
    {0x8001A994u, 0x8001AA80u, 0x8001E100u, 0x8001E228u, 0x8001E334u, 5, 25},
};
// As a signed number this is -1. The start routines pass it to the music select, and the first two
// also leave it in the previous result.
constexpr u32 kNone = 0xFFFFFFFFu;

// Holds the stubs and seeds common to the tests. The step and state-frame routines are not stubbed
// here, because which of them must be replaced depends on whether a test runs a start or a step.
class GameStateStepsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    for (u32 a : {kClearPage, kSetTextMode, kK5m1Reg2A, kBackdrop, kFadeDown, kStatusBands, kDisplayBits, kPanelBand,
                  kMusicSelect, kStopAllButCoin, kSetWindow, kDemoSoundRule, kPanelBandFrame, kStateStep,
                  kLeaveWishInput, kFillTile})
      record(a);
    for (const auto& p : kPairs) {
      record(p.state_start);
      record(p.state_end);
    }
    // A byte of the block that a routine leaves alone reads 0xEE afterwards, and an untouched word
    // 0xEEEEEEEE.
    fill(kOwnBlock, 228, 0xEE);
    // 99 matches none of the modes the starts ask for (2, 8 and 0), so a start that skips the call
    // for a current mode still has to make it.
    poke32(kScreenMode, 99);
    poke32(kSide, 1);
    // Besides showing whether a start clears it, this large count keeps the band step past its
    // corner-mark limit of 56 frames, so the end test below sees no tile fill among the calls.
    poke32(kStepFrames, 0x5555);
    poke32(kStateResult, 0x1234);
    poke32(kPrevResult, 0x4321);
  }
};

}  // namespace

TEST_F(GameStateStepsTest, StartRoutinesSetTheScreenUpStartTheStateAndRunTheFirstFrame) {
  const std::vector<flow_call> want[3] = {
      {{kClearPage, {}},
       {kSetTextMode, {2}},
       {kK5m1Reg2A, {0x60}},
       {kBackdrop, {0}},
       {kFadeDown, {0x01000000, 20}},
       {kStatusBands, {0}},
       {kDisplayBits, {1, 1}},
       {kMusicSelect, {kNone}},
       {kStopAllButCoin, {}},
       {0x8001E340u, {}},
       {kDemoSoundRule, {}},
       {0x8001A740u, {}}},
      {{kClearPage, {}},
       {kSetTextMode, {8}},
       {kK5m1Reg2A, {0}},
       {kBackdrop, {0}},
       {kFadeDown, {0x01000000, 20}},
       {kStatusBands, {1}},
       {kDisplayBits, {1, 1}},
       {kPanelBand, {kPanelList, u32(-64), 1}},
       {kMusicSelect, {kNone}},
       {kStopAllButCoin, {}},
       {0x8001E66Cu, {}},
       {kSetWindow, {20, 6, 19, 8}},
       {kDemoSoundRule, {}},
       {0x8001A8F0u, {}}},
      {{kClearPage, {}},
       {kSetTextMode, {0}},
       {kK5m1Reg2A, {0}},
       {kBackdrop, {0}},
       {kFadeDown, {0x02000000, 30}},
       {kStatusBands, {1}},
       {kDisplayBits, {0, 0}},
       {kPanelBand, {kPanelList, 0, 1}},
       {kMusicSelect, {kNone}},
       {kStopAllButCoin, {}},
       {0x8001E100u, {}},
       {kSetWindow, {20, 6, 19, 8}},
       {kDemoSoundRule, {}},
       {0x8001AA80u, {}}},
  };
  for (int i = 0; i < 3; ++i) {
    const auto& p = kPairs[i];
    SetUp();
    u8 step_at_first_frame = 0;
    // The stub reads the step number while the first frame is being called, which proves the
    // number is stored before the step routine runs and not merely by the time the start returns.
    record(p.step, [&] { step_at_first_frame = peek8(kFlowStep); });
    ASSERT_TRUE(run(p.start));
    EXPECT_EQ(calls_like(want[i]), want[i]) << i;
    EXPECT_EQ(step_at_first_frame, p.number);
    EXPECT_EQ(peek8(kFlowStep), p.number);
    EXPECT_EQ(peek8(kFlowByte5), 0);
    EXPECT_EQ(peek8(kOwnBlock + 6), 0xEE);
    EXPECT_EQ(peek32(kFlowFlags), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kStepStarted), 1u);
    EXPECT_EQ(peek32(kStateResult), 0u);
    // The band step starts with a previous result of 0 where the other two start with -1. It is
    // also the one start that clears the frame count; the others leave the seeded 0x5555.
    EXPECT_EQ(peek32(kPrevResult), i == 2 ? 0u : kNone);
    EXPECT_EQ(peek32(kStepFrames), i == 2 ? 0u : 0x5555u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(GameStateStepsTest, StartRoutinesLeaveWhatIsAlreadySetUp) {
  // Text layer already reset, mode already current, side 0.
  const u32 modes[3] = {2, 8, 0};
  // Side 0 shifts the band by -672 from its side 1 place: -64 becomes -736 for the second pair and
  // 0 becomes -672 for the third. The first entry is unused, since the first pair draws no band.
  const s32 offsets[3] = {0, -736, -672};
  for (int i = 0; i < 3; ++i) {
    const auto& p = kPairs[i];
    SetUp();
    record(p.step);
    poke16(kTextReset, 0xFFFF);
    poke32(kScreenMode, modes[i]);
    poke32(kSide, 0);
    ASSERT_TRUE(run(p.start));
    EXPECT_EQ(count(kClearPage), 0) << i;
    // The band step sets its mode up every time.
    EXPECT_EQ(count(kSetTextMode), i == 2 ? 1 : 0) << i;
    if (i > 0) {
      ASSERT_EQ(calls_of(kPanelBand).size(), 1u);
      EXPECT_EQ(s32(calls_of(kPanelBand)[0].a[1]), offsets[i]);
    }
    TearDown();
  }
}

TEST_F(GameStateStepsTest, EachStartOfTheCycleStepCountsTheGameCycleBeforeTheStateStarts) {
  const auto& p = kPairs[1];
  record(p.step);
  std::vector<u32> seen;
  // The count is sampled inside the state's start stub, so each value is the one the starting
  // state would see. Checking memory after the run would not show that order.
  record(p.state_start, [&] { seen.push_back(peek32(kGameCycle)); });
  poke32(kGameCycle, 0);
  // Five starts from 0 give 1, 2, 0, 1, 2, as 2 + 1 reaches the limit of 3 and wraps. A stray 7
  // becomes 8 and also falls back to 0.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(run(p.start));
  poke32(kGameCycle, 7);
  ASSERT_TRUE(run(p.start));
  poke32(kGameCycle, 0xFFFFFFFEu);  // + 1 is 3 or more unsigned
  ASSERT_TRUE(run(p.start));
  EXPECT_EQ(seen, (std::vector<u32>{1, 2, 0, 1, 2, 0, 0}));
  // The other starts leave it alone.
  poke32(kGameCycle, 1);
  record(kPairs[0].step);
  record(kPairs[2].step);
  ASSERT_TRUE(run(kPairs[0].start));
  ASSERT_TRUE(run(kPairs[2].start));
  EXPECT_EQ(peek32(kGameCycle), 1u);
}

TEST_F(GameStateStepsTest, StepRoutinesEndTheStateAndMoveTheFlowOn) {
  struct Case {
    s32 result;
    s16 request;
    int step;  // -1: the pair's own step number
    int next;  // -1: unchanged, -2: the pair's number + 1
  } cases[] = {
      {0, 0, -1, -1}, {-1, 0, -1, -1}, {1, 0, -1, -2}, {5, 1, -1, -2}, {0, 1, -1, -2},  {0, -3, -1, -2},
      {0, 2, -1, 20}, {-1, 2, 33, 20}, {1, 0, 41, 20}, {1, 0, 40, 41}, {1, 0, 127, -2},  // 128 is below 42 as a signed byte: kept
  };
  // A positive state result or a non-zero end request ends the state; 0 and -1 with no request
  // keep it running. The step then goes up by one, but a request of 2 sends it to 20, as does a
  // successor that reaches 42: from 41 the flow goes to 20, from 40 to 41.
  for (const auto& p : kPairs) {
    for (const auto& c : cases) {
      SetUp();
      record_ret(p.state_frame, u32(c.result));
      const u8 step = c.step < 0 ? p.number : u8(c.step);
      poke8(kFlowStep, step);
      poke16(kEndRequest, u16(c.request));
      ASSERT_TRUE(run(p.step));
      const bool ends = c.next != -1;
      const u8 want = c.next == -1 ? step : c.next == -2 ? u8(step + 1) : u8(c.next);
      EXPECT_EQ(peek8(kFlowStep), want) << std::hex << p.step << std::dec << " " << c.result << " " << c.request;
      // The result of the last frame moves to the previous result before the new one is stored.
      // The seeded 0x1234 must therefore turn up here, whatever the state returns this time.
      EXPECT_EQ(peek32(kPrevResult), 0x1234u);
      EXPECT_EQ(s32(peek32(kStateResult)), c.result);
      std::vector<u32> order;
      if (p.number != 31) order.push_back(kPanelBandFrame);
      // The state machine step and the input routine run even on the frame that ends the state,
      // and the state's end routine comes after both. Ending earlier would change what those two
      // work on.
      order.insert(order.end(), {p.state_frame, kStateStep, kLeaveWishInput});
      if (ends) order.push_back(p.state_end);
      EXPECT_EQ(made_addrs(), order) << std::hex << p.step << std::dec << " " << c.result << " " << c.request;
      EXPECT_EQ(calls_of(kStateStep)[0].a[0], p.machine);
      if (p.number != 31) {
        EXPECT_EQ(calls_of(kPanelBandFrame)[0].a[0], 2u);
      }
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(GameStateStepsTest, TheBandStepKeepsItsSoundFlagCornerMarkAndFrameCount) {
  const auto& p = kPairs[2];
  struct Case {
    u32 side, frames;
    s16 pause, sound;
    u32 flags;
    bool mark;
    u32 frames_after, flags_after;
  } cases[] = {
      {1, 0, 0, 2, 0x00000001u, true, 1, 0x08000001u},
      {1, 55, 0, 0, 0xFFFFFFFFu, true, 56, 0xF7FFFFFFu},
      {1, 56, 0, -1, 0x10000000u, false, 57, 0x18000000u},
      {0, 0, 0, 0, 0x08000000u, false, 1, 0},
      {1, 255, 0, 1, 0, false, 256, 0x08000000u},
      {1, 256, 0, 1, 0, false, 256, 0x08000000u},
      {1, 10, 1, 1, 0, true, 10, 0x08000000u},
      {1, 0xFFFFFFFFu, 0, 0, 0, false, 0, 0},
  };
  // The sound flag is bit 0x08000000: any non-zero enable, -1 included, sets it, zero clears it,
  // and the other bits stay. The mark needs side 1 and a count below 56 on entry. The count stops
  // at 256 and stands still in a pause, while the mark is still drawn. 0xFFFFFFFF draws no mark
  // yet counts on to 0.
  for (const auto& c : cases) {
    SetUp();
    record_ret(p.state_frame, 0);
    poke8(kFlowStep, p.number);
    poke32(kSide, c.side);
    poke32(kStepFrames, c.frames);
    poke16(kPause, u16(c.pause));
    poke16(kSoundEnable, u16(c.sound));
    poke32(kFlowFlags, c.flags);
    poke32(kTextAttr, 0xA000);
    ASSERT_TRUE(run(p.step));
    EXPECT_EQ(peek32(kStepFrames), c.frames_after) << c.frames;
    EXPECT_EQ(peek32(kFlowFlags), c.flags_after) << c.frames;
    std::vector<u32> order{kPanelBandFrame, p.state_frame};
    if (c.mark) order.push_back(kFillTile);
    order.insert(order.end(), {kStateStep, kLeaveWishInput});
    EXPECT_EQ(made_addrs(), order) << c.side << " " << c.frames;
    if (c.mark) {
      // The fill is the third call, after the band frame and the state frame. Its third argument
      // is built from the text attribute, with 0x20 added to the seeded 0xA000.
      const auto& fill = made[2];
      EXPECT_EQ(std::vector<u32>(fill.a, fill.a + 5), (std::vector<u32>{40, 2, 0xA020, 7, 3}));
    }
    TearDown();
  }
  // The other steps touch neither.
  for (int i = 0; i < 2; ++i) {
    SetUp();
    record_ret(kPairs[i].state_frame, 0);
    // With 3 frames and sound enabled, the band step would count to 4 and set the flag, so
    // unchanged values here show that neither action is shared.
    poke32(kStepFrames, 3);
    poke32(kFlowFlags, 0);
    poke16(kSoundEnable, 1);
    ASSERT_TRUE(run(kPairs[i].step));
    EXPECT_EQ(peek32(kStepFrames), 3u);
    EXPECT_EQ(peek32(kFlowFlags), 0u);
    TearDown();
  }
}
