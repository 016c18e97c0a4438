// Whole prompts through the real tables and routines of the flow, frame by
// frame, with the rest of the program stubbed: the wait and the set-up on
// the 71st frame, the slide-in, credits opening YES, a YES shot and the
// continue exit 60 frames later; and a time-out that ends in mode 19.
#include "guest/continue_flow/tests/flow_test.h"

using namespace continue_flow;

namespace {

class FlowScenarioTest : public FlowTest {
 protected:
  s32 credits = 0;
  int frame = 0;
  std::vector<int> pay_frames, fade_frames;
  u32 rec = record(0);

  void SetUp() override {
    FlowTest::SetUp();
    const u32 states[6] = {kState0, kState1, kState2, kState3, kState4, kState5};
    const u32 steps[8] = {kEmptyStep, kAnimStart, kSlideIn, kIdleDisplay, kYesStep, kNoSlideOut, kNoStep, kYesSlideOut};
    const u32 seconds[3] = {kEmptyStep2, kGaugeSetUp, kGaugeFill};
    for (u32 i = 0; i < 6; ++i) poke32(kStateTable + 4 * i, states[i]);
    for (u32 i = 0; i < 8; ++i) poke32(kDisplayTable + 4 * i, steps[i]);
    for (u32 i = 0; i < 3; ++i) poke32(kSecondTable + 4 * i, seconds[i]);
    for (u32 a :
         {kForcedRefresh, kStatusDisplay, kStatsLeave,  kClearPage,     kSetTextMode,       kTileBlock,     kFillTile,
          kFillEntry,     kPaletteEntry,  kColourCopy,  kPaletteRotate, kModelDrawPrefixed, kPanelDraw,     kPanelWidth,
          kCreditBox,     kSoundRequest,  kViewVoice,   kAutoFireOpen,  kState11Step,       kCountdownSend, kBlankRow26,
          kPlayFiling,    kContinueStart, kTimersClear, kStatusShow,    kReloadRequest})
      stub(a);
    stub(kCoinsToCredits, [this](u32) {
      poke32(kCreditAdded, s32(peek32(kCredits)) < credits ? 1 : 0);
      poke32(kCredits, u32(credits));
    });
    stub(kPayCredits, [this](u32) {
      pay_frames.push_back(frame);
      credits -= s32(g::r(g::A0));
    });
    stub(kFadeUp, [this](u32) { fade_frames.push_back(frame); });
    stub(kTan, [](u32) { g::f(0, g::fs::of_bits(f32_bits(0.5f))); });
    for (u32 c : {kDepthC0, kDepthC1, kDepthC2, kDepthC3}) pokef(c, 2.0f);
    poke32(kContinuePrice, 1);
    poke32(kCredits, 0);
    poke32(kLinkMode, 1);
    poke32(kLocalIndex, 0);
    poke32(kGamePart, 2);
    poke32(kSoundSet, 0x80500000u);
    poke8(kStartLives, 3);
    poke32(rec + PR_FLAGS, 0x8000);
    poke32(kTopMode, 6);
    g::r(g::A0, rec);
    ASSERT_TRUE(run(kFlowEntry));
    frame = 0;
  }
  // One frame of the flow, as the player record's step runs it.
  void next_frame() {
    ++frame;
    poke32(kFrameCounter, u32(frame));
    g::r(g::A0, rec);
    ASSERT_TRUE(run(kFlowHandler)) << frame;
    poke32(kShotFlag, 0);
  }
  bool in_flow() { return (peek32(rec + PR_FLAGS) & kFlowBit) != 0; }
};

TEST_F(FlowScenarioTest, CreditsAndAYesShotContinueThePlay) {
  ASSERT_TRUE(in_flow());
  while (frame < 70) next_frame();
  EXPECT_EQ(peek32(kFlowState), 1u);
  EXPECT_EQ(peek32(kPromptShown), 0u);
  EXPECT_EQ(count(kStatusDisplay), 70);
  next_frame();  // 71: the prompt is set up and its first display steps run
  EXPECT_EQ(peek32(kFlowState), 2u);
  EXPECT_EQ(peek32(kDisplayStep), 2u);
  EXPECT_EQ(peek32(kSecondStep), 2u);
  EXPECT_EQ(peek32(kCountdown), 1258u);
  EXPECT_NE(peek32(rec + PR_FLAGS) & kContinuePromptBit, 0u);
  while (frame < 88) next_frame();
  EXPECT_EQ(peek32(kDisplayStep), 2u);
  next_frame();  // 89: the 18th slide-in step
  EXPECT_EQ(peek32(kDisplayStep), 3u);
  while (frame < 99) next_frame();
  EXPECT_EQ(peek32(kCountdown), 1259u - 29u);
  EXPECT_EQ(peek32(kAimDelay), 11u);  // 40 at the set-up, counted from that frame on
  EXPECT_EQ(peek32(kAimMode), 0u);
  credits = 1;
  next_frame();  // 100: the credit restarts the countdown and opens YES
  EXPECT_EQ(peek32(kFlowState), 3u);
  EXPECT_EQ(peek32(kCountdown), 1258u);
  next_frame();
  EXPECT_EQ(peek32(kYesAvailable), 1u);
  poke32(kShotFlag, 1);
  poke16(kShotX, 100);
  poke16(kShotY, 200);
  next_frame();  // 102: YES
  EXPECT_EQ(pay_frames, std::vector<int>{102});
  EXPECT_EQ(peek32(kFlowState), 4u);
  EXPECT_EQ(peek32(rec + PR_FLAGS) & kContinuePromptBit, 0u);
  next_frame();  // the YES picture, then the NO slide-out
  EXPECT_EQ(peek32(kDisplayStep), 5u);
  while (frame < 109) next_frame();
  EXPECT_EQ(peek32(kAimMode), 0u);
  next_frame();  // 110: the aim delay runs out even after YES
  EXPECT_EQ(peek32(kAimMode), 1u);
  while (frame < 161) next_frame();
  EXPECT_TRUE(in_flow());
  next_frame();  // 162: 60 frames after YES
  EXPECT_FALSE(in_flow());
  EXPECT_EQ(peek16(rec + PR_LIVES), 3u);
  EXPECT_EQ(peek16(rec + PR_RESULT) & 0x1000u, 0x1000u);
  EXPECT_EQ(peek32(kTopMode), 6u);
  EXPECT_EQ(count(kContinueStart), 1);
  EXPECT_TRUE(fade_frames.empty());
}

TEST_F(FlowScenarioTest, TimeOutEndsInModeNineteen) {
  while (frame < 71) next_frame();
  EXPECT_EQ(peek32(kCountdown), 1258u);
  while (frame < 1328) next_frame();
  EXPECT_EQ(peek32(kCountdown), 1u);
  EXPECT_EQ(peek32(kFlowState), 2u);
  next_frame();  // 1329: time is up in the idle display
  EXPECT_EQ(peek32(kFlowState), 5u);
  EXPECT_EQ(peek32(kDisplayStep), 7u);  // the NO picture ran at once and advanced
  EXPECT_EQ(peek32(kEndTimer), 60u);
  EXPECT_EQ(peek32(kCountdown), 0u);
  while (frame < 1388) next_frame();
  EXPECT_EQ(peek32(kTopMode), 6u);
  next_frame();  // 1389: 60 frames later
  EXPECT_EQ(peek32(kTopMode), 19u);
  EXPECT_EQ(fade_frames, std::vector<int>{1369});
  EXPECT_TRUE(in_flow());
  EXPECT_TRUE(pay_frames.empty());
}

}  // namespace
