// The entries of the set-up mode and the screen-sequence mode: their resets
// in order, with the arguments on the stack, the first scene by the credits,
// and the first frame of the set-up mode run at once.
#include "guest/setup_mode/tests/setup_test.h"

using namespace setup_mode;

namespace {

class SetupEntriesTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    canary_records();
    // With these routines stubbed, an entry only leaves a log of calls and arguments, which the
    // tests compare as a whole. A routine called out of order or with another argument therefore
    // fails the comparison.
    rec_all({kClearPage,      kBackdrop,       kEndSequence, kProjection,  kProjection2,   kViewRotation,
             kSetViewOrigin,  kRotationSelect, kLightColour, kLightSetup,  kLinkReset,     kSoundSetup,
             kStopAllButCoin, kMusicSelect,    kAimReset,    kSetTextMode, kRasterSplit,   kStatusBands,
             kEndState8,      kEndState4,      kEndState0,   kEndStateF8,  kForcedRefresh, kSequenceStart});
    // The first frame sees the state as the entry left it.
    rec(kSetupFrame, [this] {
      first_scene = s8(g::rd8(kOwnBlock + REC_SCENE));
      first_added = g::rd32(kCreditAdded);
      first_mode = g::rd32(kTopMode);
    });
  }
  s32 first_scene = -1;
  u32 first_added = 0, first_mode = 0;
};

}  // namespace

// Every word the entry must reset first gets a different value, so that a missing reset shows. The
// end of the sequence is logged twice: once by itself near the start, and again as the last of the
// five end routines.
TEST_F(SetupEntriesTest, SetupEntryResetsEverythingInOrderThenRunsTheFirstFrame) {
  // With all bits set, the check for ~kLeaveWish below proves that the entry clears that one bit
  // and keeps the rest.
  flags(0xFFFFFFFFu);
  poke8(kOwnBlock + REC_PRIVATE, 9);
  poke16(kOwnBlock + REC_TIMER, 9);
  poke32(kStartRequest, 1);
  poke16(kSoundEnable, 2);
  poke16(kDemoSound, 2);
  poke16(kCountdown, 7);
  poke16(kResync, 1);
  ASSERT_TRUE(run(kSetupEntry));
  // This is -1 as a register value: no music for kMusicSelect and no raster line for kRasterSplit.
  const u32 m = 0xFFFFFFFFu;
  EXPECT_EQ(log, (std::vector<arg_call>{
                     {kClearPage, {}},
                     {kBackdrop, {0}},
                     {kEndSequence, {}},
                     {kProjection, {1440, 320, 240, u32(-700), 0, 0}},
                     {kProjection2, {0, 0, 0}},
                     {kViewRotation, {0, 0, 0, 4}},
                     {kSetViewOrigin, {0, 0, 0}},
                     {kRotationSelect, {2}},
                     {kLightColour, {0x00FFFFFFu}},
                     {kLightSetup, {0x1000, 0x1000, 0, 0, 0, 0x300}},
                     {kLinkReset, {}},
                     {kSoundSetup, {}},
                     {kStopAllButCoin, {}},
                     {kMusicSelect, {m}},
                     {kAimReset, {}},
                     {kSetTextMode, {8}},
                     {kRasterSplit, {m, 0}},
                     {kStatusBands, {0}},
                     {kEndState8, {}},
                     {kEndState4, {}},
                     {kEndState0, {}},
                     {kEndStateF8, {}},
                     {kEndSequence, {}},
                     {kForcedRefresh, {}},
                     {kSetupFrame, {}},
                 }));
  EXPECT_EQ(peek16(kSoundEnable), 0u);
  EXPECT_EQ(peek16(kDemoSound), 0u);
  EXPECT_EQ(peek32(kWantedTextMode), 8u);
  EXPECT_EQ(peek32(kStartRequest), 0u);
  // The stub of the first frame took this value, so mode 11 was already selected when that frame
  // ran.
  EXPECT_EQ(first_mode, 11u);
  EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0u);
  EXPECT_EQ(peek16(kOwnBlock + REC_TIMER), 0u);
  EXPECT_EQ(flags(), ~kLeaveWish);
  // -1 is below 0 but not yet idle. At one step a frame the count needs 32 frames to reach -33 and
  // park, and until then leave wishes are not accepted.
  EXPECT_EQ(countdown(), -1);
  EXPECT_EQ(peek16(kResync), 0u);
  // Bytes 3 and 9 lie just outside the scene-to-kind fields and must keep their canary value, so a
  // reset that writes too wide is caught.
  EXPECT_EQ(peek8(kOwnBlock + 3), 0xA5u);
  EXPECT_EQ(peek8(kOwnBlock + 7 + 2), 0xA5u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Scene 0 needs a price and credits that are both above 0, and it uses up the coin flag. With
// price 0, a negative price or credits of 0 or less, scene 20 comes first and the flag stays at 1.
TEST_F(SetupEntriesTest, TheFirstSceneIsTheOverlayWhenCreditsArePresent) {
  struct Case {
    s32 price, credits;
    s32 scene;
    u32 added;
  } cases[] = {{1, 1, 0, 0}, {0, 5, 20, 1}, {2, 0, 20, 1}, {-1, 3, 20, 1}, {2, -3, 20, 1}};
  for (const auto& c : cases) {
    poke32(kStartPrice, u32(c.price));
    poke32(kCredits, u32(c.credits));
    poke32(kCreditAdded, 1);
    ASSERT_TRUE(run(kSetupEntry));
    EXPECT_EQ(first_scene, c.scene) << c.price << " " << c.credits;
    EXPECT_EQ(first_added, c.added) << c.price << " " << c.credits;
  }
}

// This entry resets less than the set-up entry: it selects no text mode and calls none of the end
// routines.
TEST_F(SetupEntriesTest, SequenceEntryStartsTheSequenceAndSelectsMode13) {
  poke16(kSoundEnable, 2);
  poke16(kDemoSound, 2);
  ASSERT_TRUE(run(kSequenceEntry));
  const u32 m = 0xFFFFFFFFu;
  EXPECT_EQ(log, (std::vector<arg_call>{{kLinkReset, {}},
                                        {kSoundSetup, {}},
                                        {kStopAllButCoin, {}},
                                        {kMusicSelect, {m}},
                                        {kAimReset, {}},
                                        {kRasterSplit, {m, 0}},
                                        {kStatusBands, {0}},
                                        {kForcedRefresh, {}},
                                        {kSequenceStart, {}}}));
  EXPECT_EQ(peek32(kTopMode), 13u);
  EXPECT_EQ(peek16(kSoundEnable), 0u);
  // Unlike the set-up entry, this one clears the sound enable but leaves the demo sound state at
  // 2.
  EXPECT_EQ(peek16(kDemoSound), 2u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
