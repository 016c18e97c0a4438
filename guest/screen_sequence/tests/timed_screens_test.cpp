// The timed screens of scenes 8 to 11, 14 and 15: their set-ups in order, the
// text-window screen's panels, fade-out and pause, the overlay screens' start
// check and credit restart, and the scene chosen at the end.
#include "guest/screen_sequence/tests/sequence_test.h"

namespace {

const u32 m1 = 0xFFFFFFFFu;

// Stubs the background and sets a price of 1. At price 0, free play, the overlays would accept a
// start without credits and the end would skip its credit test.
class TimedScreensTest : public SequenceTest {
 protected:
  void SetUp() override {
    SequenceTest::SetUp();
    rec(kBackground);
    poke32(kStartPrice, 1);
  }
};

// Lists the sixteen calls both overlay set-ups share, for a clear page flag and screen mode 8. The
// second set-up adds kEndState8 after them and before its start check. The step is not included,
// so the caller appends the one it expects.
std::vector<arg_call> overlay_setup_calls(bool second) {
  std::vector<arg_call> v = {{kClearPage, {}},
                             {kK5m1Reg2A, {0xFF}},
                             {kBackdrop, {0}},
                             {kProjection, {1440, 320, 240, 0, 0, 0}},
                             {kProjection2, {0, 0, 0}},
                             {kViewRotation, {0, 0, 0, 4}},
                             {kSetViewOrigin, {0, 0, 0}},
                             {kRotationSelect, {2}},
                             {kLightColour, {0x00FFFFFFu}},
                             {kLightSetup, {0x2000, 0, 0, 0, 4, 0x2000}},
                             {kRasterSplit, {m1, 0}},
                             {kStatusBands, {0}},
                             {kDisplayBits, {1, 1}},
                             {kMusicSelect, {m1}},
                             {kStopAllButCoin, {}},
                             {kDemoSoundRule, {}}};
  if (second) v.push_back({kEndState8, {}});
  return v;
}

}  // namespace

// Leaves the step unstubbed, so its calls follow those of the set-up in one log, and the timer
// reads 179 because one frame has already been counted.
TEST_F(TimedScreensTest, TextWindowSetupAndItsFirstStep) {
  // The width decides where panel 0x15 goes: the expected column 14 fits 20 - 12 / 2, which
  // centres the panel on column 20.
  width = 12;
  ASSERT_TRUE(step(kWindowSetup));
  EXPECT_EQ(log, (std::vector<arg_call>{{kClearPage, {}},
                                        {kK5m1Reg2A, {0xFF}},
                                        {kBackdrop, {0}},
                                        {kFadeDown, {0x02000000u, 30}},
                                        {kSetWindow, {20, 6, 19, 8}},
                                        {kStatusBands, {0}},
                                        {kRasterSplit, {m1, 0}},
                                        {kDisplayBits, {1, 1}},
                                        {kBackground, {}},
                                        {kStateStep, {3}},
                                        {kPanelWidth, {0x15}},
                                        {kPanelDraw, {14, 22, 0x15}},
                                        {kPanelDraw, {13, 25, 0x1B}}}));
  EXPECT_EQ(s32(peek32(kScreenTimer)), 179);
  EXPECT_EQ(scene(), 9);
  EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Unlike the opening, this fade-out is tied to one timer value: 31 starts it, while 32 and 30 do
// not. A pause at 30 both starts and stops the fade and leaves the timer at 30. A timer already at
// -1 ends the screen even while paused.
TEST_F(TimedScreensTest, TextWindowStepFadesHoldsAndEnds) {
  struct Case {
    s32 timer;
    s16 pause;
    bool fade, stop;
    s32 want_timer;
    bool ends;
  } cases[] = {
      {31, 0, true, false, 30, false}, {32, 0, false, false, 31, false}, {30, 0, false, false, 29, false},
      {30, 1, true, true, 30, false},  {0, 0, false, false, -1, true},   {-1, 1, false, true, -1, true},
      {1, 0, false, false, 0, false},  // 0 is not yet negative
  };
  for (const auto& c : cases) {
    scene(9);
    poke32(kScreenTimer, u32(c.timer));
    h(kPause, c.pause);
    ASSERT_TRUE(step(kWindowStep));
    EXPECT_EQ(times(kFadeUp), c.fade ? 1 : 0) << c.timer;
    if (c.fade) {
      EXPECT_EQ(of(kFadeUp)[0], (arg_call{kFadeUp, {0x01000000u, 30}}));
    }
    EXPECT_EQ(times(kFadeStop), c.stop ? 1 : 0) << c.timer;
    EXPECT_EQ(s32(peek32(kScreenTimer)), c.want_timer) << c.timer;
    // The link agreement is asked for just once, on the frame that ends the screen; the other
    // frames do not call it.
    EXPECT_EQ(times(kAgreement), c.ends ? 1 : 0) << c.timer;
    EXPECT_EQ(scene(), c.ends ? 26 : 9) << c.timer;
  }
}

// Timer 0 falls to -1 in the same step, so each case goes straight to the choice of scene.
TEST_F(TimedScreensTest, TheEndChoosesBySceneCodeAndCredits) {
  // For the window and the first overlay, a credit under a nonzero price leads to 14 with code 5
  // and to 0 otherwise, and clears the added-credit mark. One credit is enough even at price 2 or
  // 9. The window without credits gives 12 for code 5 and 26 for code 4. The second overlay
  // ignores credits: code 5 gives 12 and code 1 gives 26.
  struct Case {
    u32 step;
    s32 code, price, credits;
    s32 want_scene;
    u32 want_added;
  } cases[] = {
      {kWindowStep, 5, 1, 0, 12, 1},        {kWindowStep, 4, 1, 0, 26, 1},        {kWindowStep, 5, 1, 1, 14, 0},
      {kWindowStep, 3, 2, 1, 0, 0},         {kWindowStep, 3, 0, 4, 26, 1},  // free play: no credit test
      {kFirstOverlayStep, 5, 9, 1, 14, 0},  {kFirstOverlayStep, 0, 9, 1, 0, 0},   {kFirstOverlayStep, 0, 9, 0, 26, 1},
      {kSecondOverlayStep, 5, 9, 1, 12, 1}, {kSecondOverlayStep, 1, 9, 1, 26, 1},
  };
  for (const auto& c : cases) {
    scene(c.step == kWindowStep ? 9 : c.step == kFirstOverlayStep ? 11 : 15);
    code = c.code;
    poke32(kStartPrice, u32(c.price));
    poke32(kCredits, u32(c.credits));
    poke32(kCreditAdded, 1);
    poke32(kScreenTimer, 0);
    h(kPause, 0);
    // The second overlay restarts its timer on a credit; the others do not,
    // and a credit that pays no start does not request one.
    if (c.step == kSecondOverlayStep) poke32(kCreditAdded, 0);
    ASSERT_TRUE(step(c.step));
    EXPECT_EQ(times(kRequestStart), 0);
    EXPECT_EQ(scene(), c.want_scene) << std::hex << c.step << std::dec << " code " << c.code;
    EXPECT_EQ(peek32(kCreditAdded), c.step == kSecondOverlayStep ? 0u : c.want_added);
    if (c.step != kWindowStep) {
      EXPECT_EQ(times(kStateStep), c.step == kFirstOverlayStep ? 1 : 0);
    }
  }
}

// Stubs each step, so the timers show their uncounted starting values, 180 and 1800, and the log
// shows whether the set-up went on to the step or to a start request.
TEST_F(TimedScreensTest, OverlaySetupsResetThenCheckForAStart) {
  struct Case {
    u32 setup, step;
    bool second;
    s32 timer;
    s32 scene;
  } cases[] = {{kFirstOverlaySetup, kFirstOverlayStep, false, 180, 11},
               {kSecondOverlaySetup, kSecondOverlayStep, true, 1800, 15}};
  for (const auto& c : cases) {
    rec(c.step);
    // The previous pass leaves a credit behind, which must go before this pass can expect the
    // step.
    poke32(kCredits, 0);
    ASSERT_TRUE(step(c.setup));
    auto want = overlay_setup_calls(c.second);
    want.push_back({c.step, {}});
    EXPECT_EQ(log, want);
    EXPECT_EQ(s32(peek32(kScreenTimer)), c.timer);
    EXPECT_EQ(scene(), c.scene);
    EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);

    // Enough credits and the start input: the request instead of the step.
    poke32(kCredits, 1);
    poke16(kSwitchNew, 0x80);
    ASSERT_TRUE(step(c.setup));
    EXPECT_EQ(order().back(), kRequestStart);
    EXPECT_EQ(of(kRequestStart)[0].args[0], 0u);
    // The log is cleared at each run, so this count covers the second run alone: a requested start
    // replaces the step.
    EXPECT_EQ(times(c.step), 0);
    EXPECT_EQ(scene(), c.scene);
    // Left set, the input would stay pending when the next set-up is run.
    poke16(kSwitchNew, 0);
  }
}

// Both overlays share the start check and the count but differ in two ways: an added credit
// restarts the second one's timer alone, and at the end the first still runs the state machine
// while the second does not.
TEST_F(TimedScreensTest, OverlayStepsCountRequestAndRestart) {
  // An added credit in the second overlay stores 1800 before the count, giving 1799, or 1800 when
  // paused. A requested start leaves the timer at 100, because the step returns before counting. A
  // pause blocks the start even when the credits would pay for it.
  struct Case {
    u32 step;
    s32 credits;
    u32 added;
    s16 pause;
    u16 input;
    s32 timer;
    bool request;
    s32 want_timer;
    bool state;
  } cases[] = {
      {kFirstOverlayStep, 0, 0, 0, 0, 100, false, 99, true},
      {kFirstOverlayStep, 1, 0, 0, 0x80, 100, true, 100, false},
      {kFirstOverlayStep, 1, 1, 1, 0, 100, false, 100, true},    // paused: no start, held
      {kFirstOverlayStep, 0, 1, 0, 0, 100, false, 99, true},     // the first overlay restarts nothing
      {kSecondOverlayStep, 0, 1, 0, 0, 100, false, 1799, true},  // a credit that pays no start
      {kSecondOverlayStep, 5, 1, 1, 0x80, 100, false, 1800, true},
      {kSecondOverlayStep, 0, 0, 0, 0, 0, false, -1, false},  // ends: no state machine
      {kFirstOverlayStep, 0, 0, 0, 0, 0, false, -1, true},    // ends: still the state machine
      {kSecondOverlayStep, 0, 0, 0, 0, 1, false, 0, true},    // 0 is not yet negative
      {kFirstOverlayStep, 0, 0, 0, 0, 1, false, 0, true},
  };
  for (const auto& c : cases) {
    scene(c.step == kFirstOverlayStep ? 11 : 15);
    poke32(kCredits, u32(c.credits));
    poke32(kCreditAdded, c.added);
    h(kPause, c.pause);
    poke16(kSwitchNew, c.input);
    poke32(kScreenTimer, u32(c.timer));
    ASSERT_TRUE(step(c.step));
    const std::string where = std::to_string(c.credits) + " " + std::to_string(c.timer);
    // Falling and background come before the start check, so they are logged even on the frame
    // that requests a start.
    EXPECT_EQ(log[0], (arg_call{kFallLimited, {0x01000000u, 0x2000, 224}})) << where;
    EXPECT_EQ(log[1].addr, kBackground) << where;
    EXPECT_EQ(times(kRequestStart), c.request ? 1 : 0) << where;
    EXPECT_EQ(s32(peek32(kScreenTimer)), c.want_timer) << where;
    EXPECT_EQ(times(kStateStep), c.state ? 1 : 0) << where;
    EXPECT_EQ(times(kAgreement), c.want_timer < 0 ? 1 : 0) << where;
    // A missing call has already been reported by the count above; this test keeps the index off
    // an empty list.
    if (c.state && !of(kStateStep).empty()) {
      EXPECT_EQ(of(kStateStep)[0].args[0], 2u) << where;
    }
  }
}
