// The opening and flash sequences: their set-ups in order with their
// arguments, the opening's link alignment, count, fade-out and end scenes,
// and the flash sequence's sound bit and scene steps.
#include "guest/screen_sequence/tests/sequence_test.h"

namespace {

// Minus one as the unsigned word the call log holds, so it can stand in the braced argument lists
// without a narrowing conversion.
const u32 m1 = 0xFFFFFFFFu;

// Adds no state of its own. Each test starts from SequenceTest's answers: agreement code 0, panel
// width 0 and screen mode 8.
class OpeningFlashTest : public SequenceTest {};

// Builds the nine calls that both set-ups make in one unbroken run, with the light arguments left
// to the caller. The result is spliced into the middle of a longer list. The logs are compared
// whole, so a call moved within this run fails both set-up tests.
std::vector<arg_call> view_and_light(u32 l0, u32 l1, u32 l2, u32 l3, u32 l4, u32 l5) {
  return {{kK5m1Reg2A, {0xFF}},
          {kBackdrop, {0}},
          {kProjection, {1440, 320, 240, 0, 0, 0}},
          {kProjection2, {0, 0, 0}},
          {kViewRotation, {0, 0, 0, 4}},
          {kSetViewOrigin, {0, 0, 0}},
          {kRotationSelect, {2}},
          {kLightColour, {0x00FFFFFFu}},
          {kLightSetup, {l0, l1, l2, l3, l4, l5}}};
}

}  // namespace

// Replaces the step with a stub, so the log ends at the call to it and the state read afterwards
// is what the set-up itself left. The bytes and halfwords that must be reset start out nonzero,
// because a missing reset would not show on memory that is already 0.
TEST_F(OpeningFlashTest, OpeningSetupResetsInOrderAndRunsTheStep) {
  s32 scene_at_step = -1;
  // Samples the scene while the step is being called. This proves that 21 is stored before the
  // step runs, which a check after the set-up could not tell. The -1 remains if the stub is never
  // reached.
  rec(kOpeningStep, [&] { scene_at_step = s8(g::rd8(kOwnBlock + REC_SCENE)); });
  // Bit 0 is a bystander: the set-up must clear the fade-out bit and leave the rest, so 1 is
  // expected at the end.
  flags(kFadeOutBit | 1);
  poke8(kOwnBlock + REC_PRIVATE, 7);
  h(kPause, 1);
  poke8(kAligned, 1);
  ASSERT_TRUE(step(kOpeningSetup));
  std::vector<arg_call> want = {{kEndActivities, {0}}, {kClearPage, {}}, {kStatusBands, {0}}};
  for (const auto& c : view_and_light(0x1000, 0x1000, 0, 0, 0, 0x300)) want.push_back(c);
  for (const auto& c : std::vector<arg_call>{{kDepthFade, {3, 0, 0x00FFFFFFu, 0}},
                                             {kRasterSplit, {m1, 0}},
                                             {kDisplayBits, {0, 1}},
                                             {kFadeDown, {0x02000000u, 30}},
                                             {kSaveBooks, {}},
                                             {kMusicSelect, {m1}},
                                             {kStopAllButCoin, {}},
                                             {kDemoSoundRule, {}},
                                             {kOpeningStep, {}}})
    want.push_back(c);
  EXPECT_EQ(log, want);
  // Still the full 120, because the stub counts nothing; the real step would already have taken
  // one off.
  EXPECT_EQ(h(kMainTimer), 120);
  EXPECT_EQ(h(kLimitTimer), 1200);
  EXPECT_EQ(peek8(kAligned), 0u);
  EXPECT_EQ(h(kPause), 0);
  EXPECT_EQ(flags(), 1u);
  EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0u);
  EXPECT_EQ(scene_at_step, 21);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Covers the choices the first set-up test does not reach. The step is stubbed again, so the main
// timer keeps its starting value and no call made by the step enters the counts.
TEST_F(OpeningFlashTest, OpeningSetupTextPageAndTheAlternativeScreenSet) {
  rec(kOpeningStep);
  // The page flag and the screen mode act independently: flag 0 clears the page, and a mode other
  // than 8 is set to the text mode. Setting 1 takes the fixed screen instead of the text mode and
  // doubles the main timer to 240. Setting 2 behaves like 0, so the set-up tests for the value 1,
  // not for nonzero.
  struct Case {
    u16 page_flag;
    s32 mode;
    u8 alt;
    bool clear, set_mode, fixed;
    s16 main;
  } cases[] = {
      {0, 8, 0, true, false, false, 120},
      {1, 3, 0, false, true, false, 120},
      {0, 3, 1, true, false, true, 240},
      {0, 3, 2, true, true, false, 120},
  };
  for (const auto& c : cases) {
    poke16(kTextReset, c.page_flag);
    poke32(kScreenMode, u32(c.mode));
    poke8(kScreenSetting, c.alt);
    ASSERT_TRUE(step(kOpeningSetup));
    EXPECT_EQ(times(kClearPage), c.clear ? 1 : 0) << int(c.alt);
    EXPECT_EQ(times(kSetTextMode), c.set_mode ? 1 : 0) << int(c.alt);
    EXPECT_EQ(times(kFixedScreen), c.fixed ? 1 : 0) << int(c.alt);
    EXPECT_EQ(h(kMainTimer), c.main) << int(c.alt);
  }
}

// Runs the real step with its callees stubbed and compares the whole log. Both timers start far
// from their limits, so neither a fade-out nor a scene change can disturb the list.
TEST_F(OpeningFlashTest, OpeningStepDrawsPublishesAndSteps) {
  h(kMainTimer, 100);
  h(kLimitTimer, 500);
  scene(21);
  ASSERT_TRUE(step(kOpeningStep));
  EXPECT_EQ(log, (std::vector<arg_call>{{kPanelDraw, {13, 14, 0x1B}},
                                        {kStateStep, {0}},
                                        {kSetViewOrigin, {0, 0, 0}},
                                        {kViewRotation, {0, 0, 0, 4}},
                                        {kRotationSelect, {4}},
                                        {kModelDraw, {0xD97, 0, 0, u32(-4096), 0, 0, 0}},
                                        {kAgreement, {}},
                                        {kLeaveWishInput, {}}}));
  // The record holds 100 while the timer is already 99: the step publishes its timer before it
  // counts, so the linked side sees the value from the start of the frame.
  EXPECT_EQ(h(kOwnBlock + REC_TIMER), 100);
  EXPECT_EQ(h(kMainTimer), 99);
  EXPECT_EQ(h(kLimitTimer), 499);
  EXPECT_EQ(scene(), 21);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // The alternative screen set: no panel, no state machine, no leave.
  poke8(kScreenSetting, 1);
  // With screen setting 0 a request of 1 would move the scene on to 22. Here it must be dropped
  // and the scene must stay at 21.
  poke16(kEndRequest, 1);
  ASSERT_TRUE(step(kOpeningStep));
  EXPECT_EQ(times(kPanelDraw) + times(kStateStep) + times(kLeaveWishInput), 0);
  EXPECT_EQ(peek16(kEndRequest), 0u);
  EXPECT_EQ(scene(), 21);
}

// Alignment needs code 3, the peer in scene 21 without its fade-out bit, an own timer of at least
// 32 and a clear aligned flag. The flag is then set even if the timer does not move. With a link
// delay below 5, the timer rises to the peer's timer less the delay if that is higher: 150 - 2 =
// 148, counted to 147. For a peer at 90 the result is 88, below 100, so the timer just counts to
// 99.
TEST_F(OpeningFlashTest, OpeningAlignsItsTimerOnceAndOnlyUpwards) {
  struct Case {
    s32 code;
    u8 aligned;
    s16 main;
    u8 peer_scene;
    u32 peer_flags;
    u16 delay;
    s16 peer_timer;
    s16 want_main;  // after the count
    u8 want_aligned;
  } cases[] = {
      {3, 0, 100, 21, 0, 2, 150, 147, 1},          {3, 0, 100, 21, 0, 2, 90, 99, 1},   // lower peer: unchanged
      {3, 0, 100, 21, 0, 4, 150, 145, 1},                                              // delay 4: 150 - 4, counted
      {3, 0, 100, 21, 0, 5, 150, 99, 1},                                               // delay 5: flag, no move
      {3, 0, 100, 22, 0, 0, 150, 99, 0},                                               // other scene
      {3, 0, 100, 21, kFadeOutBit, 0, 150, 99, 0}, {3, 0, 31, 21, 0, 0, 150, 30, 0},   // below 32
      {3, 0, 32, 21, 0, 0, 150, 149, 1},           {3, 1, 100, 21, 0, 0, 150, 99, 1},  // once a sequence
      {2, 1, 100, 21, 0, 0, 150, 99, 0},                                               // another code clears the flag
  };
  for (const auto& c : cases) {
    code = c.code;
    scene(21);
    poke8(kPeerBlock + REC_SCENE, c.peer_scene);
    poke8(kAligned, c.aligned);
    h(kMainTimer, c.main);
    // High enough that the limit timer cannot end the scene in any of these cases.
    h(kLimitTimer, 1000);
    peer_flags(c.peer_flags);
    poke16(kLinkFrameAt, c.delay);
    h(kPeerBlock + REC_TIMER, c.peer_timer);
    // The own fade-out bit is set throughout, so a timer of 31 starts no fade. It also shows that
    // the peer's bit blocks the alignment and the own bit does not.
    flags(kFadeOutBit);
    ASSERT_TRUE(step(kOpeningStep));
    EXPECT_EQ(h(kMainTimer), c.want_main) << c.main << " " << c.peer_timer;
    EXPECT_EQ(peek8(kAligned), c.want_aligned) << c.main << " " << c.peer_timer;
  }
}

// The fade-out starts when the timer is below 32 before the count and the fade-out bit is still
// clear; the bit then keeps later frames from starting it again. The scene ends when either timer
// goes negative or a leave request is present.
TEST_F(OpeningFlashTest, OpeningFadesOutOnceHoldsWhenPausedAndEnds) {
  // The end scene is normally 22. Code 3 without an alignment gives 38, and leave request 2 gives
  // 20 even under code 3.
  struct Case {
    s16 main, limit;
    s16 pause;
    u32 flags_in;
    u16 leave;
    u8 aligned;
    s32 code;
    bool fade, stop;
    s32 want_scene;
    s16 want_main;
  } cases[] = {
      {31, 100, 0, 0, 0, 0, 0, true, false, 21, 30},
      {31, 100, 0, kFadeOutBit, 0, 0, 0, false, false, 21, 30},
      {32, 100, 0, 0, 0, 0, 0, false, false, 21, 31},
      {30, 100, 1, 0, 0, 0, 0, true, true, 21, 30},  // paused: held, the fade stops and restarts
      {0, 100, 0, kFadeOutBit, 0, 0, 0, false, false, 22, -1},
      {50, 0, 0, 0, 0, 0, 0, false, false, 22, 49},             // limit timer
      {50, 1, 0, 0, 0, 0, 0, false, false, 21, 49},             // a limit timer of 0 is not yet negative
      {1, 100, 0, kFadeOutBit, 0, 0, 0, false, false, 21, 0},   // nor a main timer of 0
      {50, 100, 0, 0, 1, 0, 0, false, false, 22, 49},           // leave request 1
      {50, 100, 0, 0, 2, 0, 3, false, false, 20, 49},           // leave request 2
      {0, 100, 0, kFadeOutBit, 0, 0, 3, false, false, 38, -1},  // not aligned, code 3
      {0, 100, 0, kFadeOutBit, 0, 1, 3, false, false, 22, -1},  // aligned
  };
  for (const auto& c : cases) {
    code = c.code;
    scene(21);
    // Keeps the peer out of scene 21, so the step cannot align and the aligned byte poked for the
    // case is the one that decides the end scene.
    poke8(kPeerBlock + REC_SCENE, 99);
    h(kMainTimer, c.main);
    h(kLimitTimer, c.limit);
    h(kPause, c.pause);
    flags(c.flags_in);
    poke16(kEndRequest, c.leave);
    poke8(kAligned, c.aligned);
    ASSERT_TRUE(step(kOpeningStep));
    EXPECT_EQ(times(kFadeUp), c.fade ? 1 : 0) << c.main;
    if (c.fade) {
      EXPECT_EQ(of(kFadeUp)[0], (arg_call{kFadeUp, {0x02000000u, 30}}));
    }
    EXPECT_EQ(times(kFadeStop), c.stop ? 1 : 0) << c.main;
    EXPECT_EQ(scene(), c.want_scene) << c.main << " " << c.leave;
    EXPECT_EQ(h(kMainTimer), c.want_main) << c.main;
    // Any case that starts below 32 must finish with the bit set, whether it came in set or this
    // step set it.
    EXPECT_TRUE(flags() & kFadeOutBit || c.main >= 32) << c.main;
  }
}

TEST_F(OpeningFlashTest, FlashSetupSelectsMode8AndRunsTheStep) {
  // The text page is kept while the halfword is set and cleared when it is 0
  // (the set-up's longest path).
  for (const u16 text_reset : {u16(1), u16(0)}) {
    // Repeats the fixture's set-up so that the second pass begins with fresh canaries, not with
    // the scene and private byte the first pass stored.
    SetUp();
    rec(kFlashStep);
    poke16(kTextReset, text_reset);
    ASSERT_TRUE(step(kFlashSetup));
    std::vector<arg_call> want = {{kEndActivities, {0}}};
    if (text_reset == 0) want.push_back({kClearPage, {}});
    want.push_back({kStatusBands, {0}});
    // Expected although the fixture has already put the mode at 8: this set-up selects the mode
    // unconditionally, while the opening's skips the call when the mode is 8.
    want.push_back({kSetTextMode, {8}});
    for (const auto& c : view_and_light(0x1000, 0x1000, 0, 0, 0, 0x300)) want.push_back(c);
    for (const auto& c : std::vector<arg_call>{{kRasterSplit, {m1, 0}},
                                               {kDisplayBits, {1, 1}},
                                               {kDemoSoundRule, {}},
                                               {kFlashReset, {}},
                                               {kFlashStep, {}}})
      want.push_back(c);
    EXPECT_EQ(log, want) << text_reset;
    EXPECT_EQ(scene(), 23);
    EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// The step ends when the frame routine returns nonzero or a leave request is present, and then
// picks the next scene from the current one and the request.
TEST_F(OpeningFlashTest, FlashStepSoundsAndStepsToTheNextScene) {
  // Without a request the scene goes up by one. Request 1 fits a step of three: 23 gives 26, and
  // 39 gives 42, which is not below 42 and so becomes 20. Request 2 gives 20 directly.
  struct Case {
    u16 enable;
    u32 done;
    u16 leave;
    u8 scene;
    bool end;
    s32 want;
  } cases[] = {
      {1, 0, 0, 23, false, 23},   {0, 1, 0, 23, true, 24}, {2, 0, 1, 23, true, 26}, {2, 1, 2, 23, true, 20},
      {0, 1, 0, 41, true, 20},    {0, 0, 1, 39, true, 20}, {0, 1, 0, 40, true, 41},  // 41 is below 42
      {0, 1, 0, 127, true, -128},                                                    // read signed: -128 is below 42
  };
  for (const auto& c : cases) {
    rec(kFlashFrame, [&c] { g::r(g::V0, c.done); });
    scene(c.scene);
    poke16(kSoundEnable, c.enable);
    poke16(kEndRequest, c.leave);
    // The sound bit starts as the opposite of what is expected, so the step has to set it in some
    // cases and clear it in others. Bit 0 must survive both.
    flags(c.enable ? 0x1 : 0x1 | kSoundBit);
    // S0 is a saved register in the MIPS calling convention, so the step must give this value
    // back.
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(step(kFlashStep));
    EXPECT_EQ(flags(), 0x1u | (c.enable ? kSoundBit : 0u));
    EXPECT_EQ(of(kStateStep)[0].args[0], 12u);
    EXPECT_EQ(times(kFlashEnd), c.end ? 1 : 0);
    EXPECT_EQ(scene(), c.want) << int(c.scene) << " " << c.leave;
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_LT(at(kFlashFrame), at(kStateStep));
    EXPECT_LT(at(kStateStep), at(kLeaveWishInput));
  }
}
