// The title sequence: its set-up (silent as scene 26), the background block,
// and the step's publishing, shots, link following, voice cues, count,
// fade-out and end scenes.
#include "guest/screen_sequence/tests/sequence_test.h"

namespace {

// Equals the u32(-1) that the set-up hands to the raster split as its first argument.
const u32 m1 = 0xFFFFFFFFu;
constexpr u32 kSoundSwitches = 0x80600000u;
constexpr u32 kStepStub = 0x80700000u;

class TitleTest : public SequenceTest {
 protected:
  // A cue reads the pointer at kSoundSet and plays when the halfword 4 bytes into that set is not
  // zero. Cues are therefore switched on here unless a case turns them off.
  void SetUp() override {
    SequenceTest::SetUp();
    poke32(kSoundSet, kSoundSwitches);
    poke16(kSoundSwitches + 4, 1);
    poke16(kSoundSwitches + 2, 0);
    poke16(kSoundSwitches + 6, 0);
  }
  // A title step in mid-sequence: timers well away from their ends.
  void mid(s16 main = 200, s16 second = 800) {
    scene(25);
    h(kMainTimer, main);
    h(kSecondTimer, second);
    h(kLimitTimer, 5000);
    h(kElapsed, 200);
    // State 3 lies past the limits of all three cue tests, so a step from here plays nothing and
    // leaves the state alone. Tests of the cues must set both the elapsed count and the state
    // after this call.
    h(kCueState, 3);
    poke8(kReaction, 0);
  }
};

}  // namespace

// The title starts silent (cue state 100) either when the scene is 26 or when the sound enable is
// zero; the three cases take each reason singly and neither.
TEST_F(TitleTest, SetupResetsAndRunsTheStepThatTheTableNames) {
  struct Case {
    u8 scene;
    u16 enable;
    s16 cue;
  } cases[] = {{24, 2, 0}, {26, 2, 100}, {24, 0, 100}};
  for (const auto& c : cases) {
    for (u32 n = 0; n < kSceneCount; ++n) poke32(kSceneRoutines + 4 * n, kStepStub + 16 * n);
    s32 seen = -1;
    // The stub reads the scene byte at the moment it is called, which proves that the byte is
    // advanced before the step runs. Scene 24, for example, must reach entry 25 at 0x80700190 and
    // see 25 there.
    rec(kStepStub + 16 * (c.scene + 1u), [&] { seen = s8(g::rd8(kOwnBlock + REC_SCENE)); });
    scene(c.scene);
    poke16(kSoundEnable, c.enable);
    // The three named bits must be cleared while bit 0, which the set-up does not own, survives;
    // hence the 1 expected below.
    flags(kFadeOutBit | kShotBit | kSoundBit | 1);
    poke8(kReaction, 1);
    poke8(kOwnBlock + REC_PRIVATE, 5);
    ASSERT_TRUE(step(kTitleSetup));
    // The whole log is compared, so both the order of the calls and their arguments are fixed. The
    // scene's step has to come last, once the timers, flags and cue state are ready for it.
    std::vector<arg_call> want = {{kClearPage, {}},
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
                                  {kFadeDown, {0x02000000u, 30}},
                                  {kMusicSelect, {m1}},
                                  {kStopAllButCoin, {}},
                                  {kDemoSoundRule, {}},
                                  {kSelectSet, {0}},
                                  {kAimReset, {}},
                                  {kStepStub + 16 * (c.scene + 1u), {}}};
    EXPECT_EQ(log, want) << int(c.scene);
    EXPECT_EQ(seen, c.scene + 1);
    EXPECT_EQ(h(kMainTimer), 300);
    EXPECT_EQ(h(kSecondTimer), 900);
    EXPECT_EQ(h(kLimitTimer), 7200);
    EXPECT_EQ(h(kElapsed), 0);
    EXPECT_EQ(h(kCueState), c.cue) << int(c.scene) << " " << c.enable;
    EXPECT_EQ(peek8(kReaction), 0u);
    EXPECT_EQ(flags(), 1u);
    EXPECT_EQ(peek8(kOwnBlock + REC_PRIVATE), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(TitleTest, BackgroundBlockDrawsModel9E8FarBehind) {
  ASSERT_TRUE(step(kBackground));
  // The last three zeros of the model draw come from the separate second argument list that
  // background() passes.
  EXPECT_EQ(log, (std::vector<arg_call>{{kSetViewOrigin, {0, 0, 0}},
                                        {kViewRotation, {0, 0, 0, 4}},
                                        {kRotationSelect, {4}},
                                        {kModelDraw, {0x9E8, 0, 0, 0x00FF1000u, 0, 0, 0}}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TitleTest, StepPublishesDrawsAndCentresThePanel) {
  mid();
  poke32(kGameCycle, 0x12345677u);
  poke16(kCycleBit, 3);
  // Every flag starts set except the two that this step would decide itself, so the later
  // comparison shows that publishing replaces bits 29 to 31 and keeps the rest.
  flags(0xFFFFFFFFu & ~kFadeOutBit & ~kSoundBit);
  width = 9;
  ASSERT_TRUE(step(kTitleStep));
  EXPECT_EQ(peek8(kOwnBlock + REC_KIND), 1u);
  // The timer is published before the count, so the other cabinet sees 200 although this step ends
  // with 199.
  EXPECT_EQ(h(kOwnBlock + REC_TIMER), 200);
  EXPECT_EQ(flags() >> 29, 0x7u);  // bits 30-31: 3, bit 29: 1
  poke32(kGameCycle, 2);
  poke16(kCycleBit, 2);
  ASSERT_TRUE(step(kTitleStep));
  // Cycle 2 gives binary 10 in bits 30-31, and the low bit of 2 gives 0 in bit 29: together binary
  // 100.
  EXPECT_EQ(flags() >> 29, 0x4u);
  EXPECT_EQ(flags() & 0x1FFFFFFFu, 0x1FFFFFFFu & ~kFadeOutBit & ~kSoundBit);
  const std::vector<u32> o = order();
  EXPECT_EQ(std::vector<u32>(o.begin(), o.begin() + 9),
            (std::vector<u32>{kSetViewOrigin, kViewRotation, kRotationSelect, kModelDraw, kStateStep, kPanelWidth,
                              kPanelDraw, kPanelDraw, kAimStep}));
  EXPECT_EQ(of(kStateStep)[0].args[0], 1u);
  EXPECT_EQ(of(kPanelDraw)[0], (arg_call{kPanelDraw, {20 - 4, 22, 0x15}}));
  EXPECT_EQ(of(kPanelDraw)[1], (arg_call{kPanelDraw, {13, 25, 0x1B}}));
  EXPECT_EQ(of(kAimStep)[0].args[0], u32(-2));
  // The halving rounds toward zero: -9 / 2 is -4, so the column is 20 + 4 = 24. An arithmetic
  // shift would give -5 and column 25.
  width = -9;
  ASSERT_TRUE(step(kTitleStep));
  EXPECT_EQ(of(kPanelDraw)[0].args[0], 24u);
}

// The reaction byte lets a title react once. A first hit adds 600 to both timers before the count,
// so 200 becomes 799 and 800 becomes 1399.
TEST_F(TitleTest, ShotsExtendTheTitleOnceOrRaiseTheLeaveWish) {
  struct Case {
    s32 shot;
    u8 reaction;
    u32 idle;
    // Both values are those after the step's own count of one frame.
    s16 want_main, want_second;
    u8 want_reaction;
    u32 want_bits;
  } cases[] = {
      {1, 0, 1, 799, 1399, 1, kShotBit}, {1, 1, 1, 199, 799, 1, 0}, {2, 0, 1, 199, 799, 1, kLeaveWish},
      {2, 0, 0, 199, 799, 0, 0},  // a leave under way: nothing, no reaction
      {2, 1, 1, 199, 799, 1, 0},         {0, 0, 1, 199, 799, 0, 0}, {3, 0, 1, 199, 799, 0, 0},
  };
  for (const auto& c : cases) {
    mid();
    shot = c.shot;
    idle = c.idle;
    poke8(kReaction, c.reaction);
    flags(0);
    ASSERT_TRUE(step(kTitleStep));
    EXPECT_EQ(h(kMainTimer), c.want_main) << c.shot;
    EXPECT_EQ(h(kSecondTimer), c.want_second) << c.shot;
    EXPECT_EQ(peek8(kReaction), c.want_reaction) << c.shot;
    EXPECT_EQ(flags() & (kShotBit | kLeaveWish), c.want_bits) << c.shot;
    // The countdown is asked about only for a leave shot with no earlier reaction; its zero answer
    // leaves the reaction byte clear, so a later shot can still act.
    EXPECT_EQ(times(kCountdownIdle), c.shot == 2 && c.reaction == 0 ? 1 : 0);
  }
}

// The link code runs before the count and the fade test, so a timer set to 240 reads 239 here, and
// one left at 31 counts to 30 and starts the fade within the same step.
TEST_F(TitleTest, LinkedCabinetsFollowEachOther) {
  struct Case {
    u8 peer_kind;
    u32 local_flags, peer_flag_bits;
    s16 main;
    u8 reaction;
    u8 peer_scene;
    // Non-zero makes this cabinet take the timer and cycle from the other one, provided both show
    // the same scene.
    u32 side;
    u16 delay;
    s16 peer_timer;
    s16 want_main, want_second;  // after the count
    s32 want_scene;
    u8 want_reaction;
  } cases[] = {
      {0, 0, 0, 500, 0, 25, 0, 0, 0, 239, 799, 25, 0},
      {0, kFadeOutBit, 0, 20, 1, 25, 0, 0, 0, 19, 799, 25, 1},
      {2, 0, 0, 500, 0, 25, 0, 0, 0, 239, 1023, 25, 0},
      {2, kFadeOutBit, 0, 20, 1, 25, 0, 0, 0, 19, 799, 25, 1},
      {1, 0, 0, 500, 0, 25, 0, 0, 0, 499, 1023, 25, 0},          // leader: timers kept
      {1, 0, kShotBit, 500, 0, 25, 0, 0, 0, 1099, 1623, 25, 1},  // the other's shot
      {1, 0, kShotBit, 500, 1, 25, 0, 0, 0, 499, 1023, 25, 1},
      {1, 0, 0, 500, 0, 27, 0, 0, 800, 799, 1023, 19, 0},  // scenes differ
      {1, 0, 0, 500, 0, 27, 0, 0, 300, 499, 1023, 19, 0},
      {1, 0, 0, 500, 0, 25, 1, 3, 300, 296, 1023, 25, 0},      // follower takes the timer
      {1, 0, 0, 500, 0, 25, 1, 4, 300, 295, 1023, 25, 0},      // delay 4: 300 - 4
      {1, 0, 0, 500, 0, 25, 1, 5, 300, 499, 1023, 25, 0},      // delay 5: timer kept
      {1, 0, kShotBit, 32, 0, 25, 0, 0, 0, 631, 1623, 25, 1},  // 32 is still in time
      {1, 0, 0, 31, 0, 25, 1, 0, 300, 30, 1023, 25, 1},        // too late: fade starts
  };
  for (const auto& c : cases) {
    mid(c.main);
    code = 3;
    poke8(kPeerBlock + REC_KIND, c.peer_kind);
    flags(c.local_flags);
    // Bits 31 and 29 encode cycle 2 and cycle bit 1, values a follower must copy and the other
    // cases must leave at zero.
    peer_flags(c.peer_flag_bits | 0x80000000u | 0x20000000u);
    poke8(kReaction, c.reaction);
    poke8(kPeerBlock + REC_SCENE, c.peer_scene);
    poke32(kSide, c.side);
    poke16(kLinkFrameAt, c.delay);
    h(kPeerBlock + REC_TIMER, c.peer_timer);
    poke32(kGameCycle, 0);
    poke16(kCycleBit, 0);
    ASSERT_TRUE(step(kTitleStep));
    const std::string where = std::to_string(c.peer_kind) + " " + std::to_string(c.main) + " " +
                              std::to_string(c.peer_timer) + " " + std::to_string(c.side);
    EXPECT_EQ(h(kMainTimer), c.want_main) << where;
    EXPECT_EQ(h(kSecondTimer), c.want_second) << where;
    EXPECT_EQ(scene(), c.want_scene) << where;
    EXPECT_EQ(peek8(kReaction), c.want_reaction) << where;
    // The delay is left out on purpose: a delay of 5 keeps the local timer, yet the cycle is still
    // copied. The fade-out flag would also rule out following, but no case with peer kind 1 sets
    // it.
    const bool follower = c.peer_kind == 1 && c.side == 1 && c.peer_scene == 25 && c.main >= 32;
    EXPECT_EQ(peek32(kGameCycle), follower ? 2u : 0u) << where;
    EXPECT_EQ(peek16(kCycleBit), follower ? 1u : 0u) << where;
  }
  // Without agreement nothing of the other cabinet is taken.
  mid();
  // Peer kind 0 would force the main timer to 240 if the code were 3, so 199 shows that the peer
  // record was ignored.
  code = 2;
  poke8(kPeerBlock + REC_KIND, 0);
  ASSERT_TRUE(step(kTitleStep));
  EXPECT_EQ(h(kMainTimer), 199);
  EXPECT_EQ(h(kSecondTimer), 799);
}

TEST_F(TitleTest, VoiceCuesFollowTheTimelineAndTheOtherCabinet) {
  struct Case {
    // Elapsed is the value before the step; the count adds one before the cue tests, so 29 is
    // enough for the cue at 30.
    s16 elapsed, cue;
    u16 cue_switch;
    u32 peer_sound;
    s16 want_cue;
    u32 want_code;  // 0: no cue played
    bool sounding;
  } cases[] = {
      {29, 0, 1, 0, 1, 0x36E, false},                                     // counts to 30
      {28, 0, 1, 0, 0, 0, false},        {40, -1, 1, 0, 1, 0x36E, true},  // any state below 1
      {32, 1, 1, 0, 1, 0, false},        {33, 1, 1, 0, 1, 0, true},       // 34 frames in
      {119, 1, 1, 0, 2, 0x36F, true},    {119, 1, 0, 0, 2, 0, true},      // switch off: state moves, nothing plays
      {118, 1, 1, 0, 1, 0, true},                                         // 119: not yet the second
      {179, 2, 1, 0, 3, 0, false},       {178, 2, 1, 0, 2, 0, true},      // 179: not yet the end
      {400, 100, 1, 0, 100, 0, false},   {29, 0, 1, kSoundBit, 100, 0, false},  // the other cabinet sounds first
      {50, 1, 1, kSoundBit, 1, 0, true},
  };
  for (const auto& c : cases) {
    mid();
    h(kElapsed, c.elapsed);
    h(kCueState, c.cue);
    poke16(kSoundSwitches + 4, c.cue_switch);
    peer_flags(c.peer_sound);
    // The sound flag starts opposite to the expected result, so a step that failed to write it
    // would be caught.
    flags(c.sounding ? 0 : kSoundBit);
    ASSERT_TRUE(step(kTitleStep));
    EXPECT_EQ(h(kCueState), c.want_cue) << c.elapsed << " " << c.cue;
    EXPECT_EQ(times(kNumberedSound), c.want_code ? 1 : 0) << c.elapsed << " " << c.cue;
    if (c.want_code) {
      EXPECT_EQ(of(kNumberedSound)[0].args[0], c.want_code);
    }
    EXPECT_EQ((flags() & kSoundBit) != 0, c.sounding) << c.elapsed << " " << c.cue;
    EXPECT_EQ(h(kElapsed), c.elapsed + 1);
  }
  // A paused title holds its count, its cue timeline and stops the fade.
  mid();
  // The last case left the other cabinet's sound bit set. The silencing test runs even in a paused
  // step and would turn cue state 0 into 100.
  peer_flags(0);
  h(kElapsed, 29);
  h(kCueState, 0);
  h(kPause, 1);
  ASSERT_TRUE(step(kTitleStep));
  EXPECT_EQ(h(kElapsed), 29);
  EXPECT_EQ(h(kCueState), 0);
  EXPECT_EQ(h(kMainTimer), 200);
  EXPECT_EQ(times(kFadeStop), 1);
}

// Fade and end are judged after the count: a timer of 31 becomes 30 and fades, while 0 becomes -1
// and ends the scene. The second timer is tested last, so its scene 16 overwrites whatever the
// main timer chose.
TEST_F(TitleTest, FadeOutAndEndScenes) {
  struct Case {
    s16 main, second, limit;
    // Any non-zero request ends the scene at once; 2 replaces the following scene with 20.
    u16 leave;
    u8 scene;
    u32 flags_in;
    bool fade;
    s32 want_scene;
  } cases[] = {
      {31, 800, 100, 0, 25, 0, true, 25},
      {200, 31, 100, 0, 25, 0, true, 25},
      {31, 800, 100, 0, 25, kFadeOutBit, false, 25},
      {0, 800, 100, 0, 25, kFadeOutBit, false, 26},
      {200, 800, 0, 0, 27, 0, false, 28},
      {200, 800, 100, 1, 25, 0, false, 26},
      {200, 800, 100, 2, 25, 0, false, 20},
      {200, 800, 100, 1, 41, 0, false, 20},
      {200, 800, 100, 1, 40, 0, false, 41},     // 41 is below 42
      {200, 800, 100, 1, 127, 0, false, -128},  // read signed: -128 is below 42
      {32, 800, 100, 0, 25, 0, false, 25},      // each timer steps to 31: no fade yet
      {200, 32, 100, 0, 25, 0, false, 25},
      {0, 0, 100, 0, 25, kFadeOutBit, false, 16},  // both run out: 16
      {200, 0, 100, 0, 25, kFadeOutBit, false, 16},
  };
  for (const auto& c : cases) {
    mid(c.main, c.second);
    h(kLimitTimer, c.limit);
    poke16(kEndRequest, c.leave);
    scene(c.scene);
    flags(c.flags_in);
    ASSERT_TRUE(step(kTitleStep));
    EXPECT_EQ(times(kFadeUp), c.fade ? 1 : 0) << c.main << " " << c.second;
    if (c.fade) {
      EXPECT_EQ(of(kFadeUp)[0], (arg_call{kFadeUp, {0x02000000u, 30}}));
      EXPECT_EQ(peek8(kReaction), 1u);
      // This flag keeps the next frames from starting the fade again, as the third case shows with
      // the flag already set.
      EXPECT_TRUE(flags() & kFadeOutBit);
    }
    EXPECT_EQ(scene(), c.want_scene) << c.main << " " << c.second << " " << c.leave;
  }
  // A shot after the fade-out has started adds nothing.
  mid(20);
  flags(kFadeOutBit);
  // The hit branch looks at the reaction byte and not at the fade-out flag. The fade-out sets that
  // byte itself, which is what blocks the 600 extra frames here.
  poke8(kReaction, 1);
  shot = 1;
  ASSERT_TRUE(step(kTitleStep));
  EXPECT_EQ(h(kMainTimer), 19);
}
