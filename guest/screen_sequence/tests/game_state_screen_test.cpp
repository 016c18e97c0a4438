// The game-state screen of scenes 12 and 13: the held black set-up that
// starts the game state, and the step that fades in on the first positive
// result, holds black on 0 and returns to scene 8 on a negative result.
#include "guest/screen_sequence/tests/sequence_test.h"

namespace {

const u32 m1 = 0xFFFFFFFFu;
class GameStateScreenTest : public SequenceTest {};

}  // namespace

TEST_F(GameStateScreenTest, SetupHoldsBlackStartsTheStateAndRunsTheStep) {
  frame_results = {0};
  poke32(kStateResult, 7);
  poke32(kStateBefore, 7);
  ASSERT_TRUE(step(kGameStateSetup));
  EXPECT_EQ(log, (std::vector<arg_call>{{kClearPage, {}},
                                        {kK5m1Reg2A, {0}},
                                        {kBackdrop, {0}},
                                        {kFadeDown, {0x01000000u, 0x2000}},
                                        {kStatusBands, {1}},
                                        {kRasterSplit, {m1, 0}},
                                        {kDisplayBits, {1, 1}},
                                        {kMusicSelect, {m1}},
                                        {kStopAllButCoin, {}},
                                        {kDemoSoundRule, {}},
                                        {kStateStart, {}},
                                        {kSetWindow, {20, 6, 19, 8}},
                                        {kStateFrame, {}},
                                        {kFadeDown, {0x01000000u, 0x2000}},
                                        {kStateStep, {4}}}));
  EXPECT_EQ(scene(), 13);
  EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0u);
  EXPECT_EQ(peek32(kStateBefore), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Another text mode is replaced by mode 8 right after the page is cleared
// (the set-up's longest path).
TEST_F(GameStateScreenTest, SetupSelectsMode8WhenAnotherModeIsSet) {
  frame_results = {0};
  poke32(kScreenMode, 3);
  ASSERT_TRUE(step(kGameStateSetup));
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0], (arg_call{kClearPage, {}}));
  EXPECT_EQ(log[1], (arg_call{kSetTextMode, {8}}));
  EXPECT_EQ(log[2], (arg_call{kK5m1Reg2A, {0}}));
  EXPECT_EQ(scene(), 13);
}

// Each call returns to the word after its jal and delay slot. The set-up's
// frame (sp move and ra store) stands at 0x8001A2A8 and 0x8001A2AC and its
// text page step at 0x8001A2B4, as in the family's other set-ups (three
// words past their start); then its calls in the order above, each jal
// right after the argument loads it needs (the last in its delay slot). The
// step's calls follow its own frame at 0x8001A380.
TEST_F(GameStateScreenTest, EveryCallReturnsPastItsOwnJal) {
  frame_results = {0};
  poke32(kScreenMode, 3);
  ASSERT_TRUE(step(kGameStateSetup));
  const struct {
    u32 routine, ra;
  } want[] = {
      {kClearPage, 0x8001A2C4u},      {kSetTextMode, 0x8001A2D8u},   {kK5m1Reg2A, 0x8001A2E0u},
      {kBackdrop, 0x8001A2E8u},       {kFadeDown, 0x8001A2F4u},      {kStatusBands, 0x8001A2FCu},
      {kRasterSplit, 0x8001A308u},    {kDisplayBits, 0x8001A314u},   {kMusicSelect, 0x8001A31Cu},
      {kStopAllButCoin, 0x8001A324u}, {kDemoSoundRule, 0x8001A32Cu}, {kStateStart, 0x8001A334u},
      {kSetWindow, 0x8001A348u},      {kStateFrame, 0x8001A39Cu},    {kFadeDown, 0x8001A3DCu},
      {kStateStep, 0x8001A3ECu},
  };
  ASSERT_EQ(calls().size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls()[i].addr, want[i].routine);
    EXPECT_EQ(calls()[i].ra, want[i].ra);
  }
}

TEST_F(GameStateScreenTest, TheStepFollowsTheStatesResults) {
  struct Frame {
    s32 result;
    u32 fade;  // frames of the fade started, 0: none
    s32 scene;
  };
  const std::vector<Frame> frames = {
      {5, 0, 13},  {0, 0x2000, 13}, {3, 60, 13}, {0, 0x2000, 13}, {0, 0x2000, 13},
      {1, 60, 13}, {1, 0, 13},      {-1, 0, 8},  {4, 60, 8}};  // after a negative result as after 0
  for (const auto& f : frames) frame_results.push_back(f.result);
  frame_results.insert(frame_results.begin(), 5);  // the set-up frame: positive already
  ASSERT_TRUE(step(kGameStateSetup));
  EXPECT_EQ(of(kFadeDown).back(), (arg_call{kFadeDown, {0x01000000u, 60}}));
  EXPECT_EQ(scene(), 13);
  for (const auto& f : frames) {
    ASSERT_TRUE(step(kGameStateStep));
    EXPECT_EQ(s32(peek32(kStateResult)), f.result);
    if (f.fade) {
      EXPECT_EQ(of(kFadeDown), (std::vector<arg_call>{{kFadeDown, {0x01000000u, f.fade}}})) << f.result;
    } else {
      EXPECT_EQ(times(kFadeDown), 0) << f.result;
    }
    EXPECT_EQ(scene(), f.scene);
    EXPECT_EQ(order().back(), kStateStep);
  }
}
