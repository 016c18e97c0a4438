// The overlay screen of scenes 0 and 1 and the redirect entries: the set-up
// in order, the start check, the 1800-frame timer that each credit restarts,
// and the redirects' scene before their set-up.
#include "guest/screen_sequence/tests/sequence_test.h"

namespace {

const u32 m1 = 0xFFFFFFFFu;

// The start price is 1 because a price of 0 means free play, where a start input or a coin is
// enough without credits. With a price the credit count matters, and a test without credits
// reaches the timer.
class OverlayScreenTest : public SequenceTest {
 protected:
  void SetUp() override {
    SequenceTest::SetUp();
    rec(kBackground);
    poke32(kStartPrice, 1);
  }
};

}  // namespace

// Leaves the step unstubbed, so the log runs from the set-up straight into the first step, which
// begins at kFallLimited.
TEST_F(OverlayScreenTest, SetupResetsInOrderAndRunsTheFirstStep) {
  flags(0x12345678u);
  ASSERT_TRUE(step(kOverlaySetup));
  EXPECT_EQ(log, (std::vector<arg_call>{{kClearPage, {}},
                                        {kK5m1Reg2A, {0xFF}},
                                        {kBackdrop, {0}},
                                        {kProjection, {1440, 320, 240, 0, 0, 0}},
                                        {kProjection2, {0, 0, 0}},
                                        {kViewRotation, {0, 0, 0, 4}},
                                        {kSetViewOrigin, {0, 0, 0}},
                                        {kRotationSelect, {2}},
                                        {kLightColour, {0x00FFFFFFu}},
                                        {kLightSetup, {0x2000, 0, 0, 0, 4, 0x2000}},
                                        {kDepthFade, {3, 0, 0x00FFFFFFu, 0}},
                                        {kRasterSplit, {m1, 0}},
                                        {kStatusBands, {0}},
                                        {kDisplayBits, {1, 1}},
                                        {kMusicSelect, {m1}},
                                        {kStopAllButCoin, {}},
                                        {kDemoSoundRule, {}},
                                        {kFallLimited, {0x01000000u, 0x2000, 0xE0}},
                                        {kBackground, {}},
                                        {kBlankRows18, {}},
                                        {kStateStep, {2}}}));
  // The set-up stores 1800 and the first step takes one off within the same call.
  EXPECT_EQ(s32(peek32(kOverlayTimer)), 1799);
  EXPECT_EQ(scene(), 1);
  EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0xA5u);  // left alone
  EXPECT_EQ(flags(), 0x12345678u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // A start that can be paid already in the set-up: the request, no step.
  poke32(kCredits, 1);
  poke32(kCreditAdded, 1);
  // A set page flag keeps the text page and mode 3 is not 8, so kSetTextMode replaces kClearPage
  // as the first call.
  poke16(kTextReset, 1);
  poke32(kScreenMode, 3);
  ASSERT_TRUE(step(kOverlaySetup));
  EXPECT_EQ(order().front(), kSetTextMode);
  EXPECT_EQ(order().back(), kRequestStart);
  EXPECT_EQ(times(kFallLimited), 0);
  EXPECT_EQ(scene(), 1);
  // The full 1800 shows that the start check in the set-up comes before the step: nothing has been
  // counted or drawn.
  EXPECT_EQ(s32(peek32(kOverlayTimer)), 1800);
}

// A start needs no pause, a new start input or an added credit, and credits that cover the price.
// If it is requested, the step returns before the timer is touched.
TEST_F(OverlayScreenTest, StepRequestsAStartOrCountsItsTimer) {
  // An added credit that pays no start sets the timer to 1800 before the count, hence 1799, or
  // 1800 while paused. The scene becomes 20 once the timer is negative, even when a pause holds it
  // at -1.
  struct Case {
    s32 credits, price;
    u32 added;
    s16 pause;
    u16 input;
    s32 timer;
    bool request;
    s32 want_timer, want_scene;
    bool runs;
  } cases[] = {
      {0, 0, 0, 0, 0x80, 100, true, 100, 1, false},  // free play, start input
      {0, 0, 1, 0, 0, 100, true, 100, 1, false},     // free play, coin
      {0, 0, 0, 0, 0x100, 100, false, 99, 1, true},  {2, 3, 0, 0, 0x80, 100, false, 99, 1, true},  // too few credits
      {2, 3, 1, 0, 0, 100, false, 1799, 1, true},     // a credit that pays no start
      {5, 3, 1, 1, 0x80, 100, false, 1800, 1, true},  // paused: held, restarted
      {0, 1, 0, 0, 0, 1, false, 0, 1, true},         {0, 1, 0, 0, 0, 0, false, -1, 20, false},  // runs out
      {0, 1, 0, 1, 0, -1, false, -1, 20, false},
  };
  for (const auto& c : cases) {
    scene(1);
    poke32(kCredits, u32(c.credits));
    poke32(kStartPrice, u32(c.price));
    poke32(kCreditAdded, c.added);
    h(kPause, c.pause);
    poke16(kSwitchNew, c.input);
    poke32(kOverlayTimer, u32(c.timer));
    ASSERT_TRUE(step(kOverlayStep));
    const std::string where =
        std::to_string(c.credits) + "/" + std::to_string(c.price) + " t " + std::to_string(c.timer);
    EXPECT_EQ(times(kRequestStart), c.request ? 1 : 0) << where;
    EXPECT_EQ(s32(peek32(kOverlayTimer)), c.want_timer) << where;
    EXPECT_EQ(scene(), c.want_scene) << where;
    // The rows are blanked on frames that stay in the scene; a start request and the end of the
    // timer both skip this part.
    EXPECT_EQ(times(kBlankRows18), c.runs ? 1 : 0) << where;
    if (c.runs) {
      EXPECT_EQ(order().back(), kStateStep) << where;
    }
    // These two calls come first in all cases, ahead of the start check. The size test avoids
    // indexing a short log, and the empty list it yields then fails the comparison.
    EXPECT_EQ(std::vector<u32>(log.size() >= 2 ? std::vector<u32>{log[0].addr, log[1].addr} : std::vector<u32>{}),
              (std::vector<u32>{kFallLimited, kBackground}));
  }
}

// A redirect must store its scene, call its set-up and do nothing more. The stub checks both sides
// of that call.
TEST_F(OverlayScreenTest, RedirectsStoreTheirSceneAndRunTheSetup) {
  struct Case {
    u32 entry, setup;
    s32 scene;
  } cases[] = {{kToOpening[0], kOpeningSetup, 20}, {kToOpening[1], kOpeningSetup, 20},
               {kToOpening[2], kOpeningSetup, 20}, {kToOpening[3], kOpeningSetup, 20},
               {kToOverlay[0], kOverlaySetup, 0},  {kToOverlay[1], kOverlaySetup, 0}};
  for (const auto& c : cases) {
    s32 seen = -1;
    // Reads the scene as the set-up would find it, then changes the scene and V0. Both changes
    // must still be there afterwards, so a redirect that stored its scene late or overwrote the
    // return value would fail.
    rec(c.setup, [&seen] {
      seen = s8(g::rd8(kOwnBlock + REC_SCENE));
      g::wr8(kOwnBlock + REC_SCENE, 77);
      g::r(g::V0, 0x4321);
    });
    scene(9);
    ASSERT_TRUE(step(c.entry));
    EXPECT_EQ(order(), std::vector<u32>{c.setup});
    EXPECT_EQ(seen, c.scene);
    EXPECT_EQ(scene(), 77);
    EXPECT_EQ(g::r(g::V0), 0x4321u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}
