// The screen-sequence mode: its start (the calls in order, the sequence's
// words, the swept angle's range and the adjustment flag from the held
// buttons) and its frame (the swept angle and jitter, the step dispatch with
// its range check, the frame counter and its copy, the exit code).
#include "guest/start_screens/tests/start_screens_test.h"

namespace {

constexpr u32 kSine = 0xA02D3090u;
constexpr u32 kDivisor = 0x802BF890u;
constexpr u32 kHeld = 0x802CED98u, kLinkCounter = 0x802CEDD8u, kSoundEnable = 0x802CEFC4u;
constexpr u32 kRotation = 0x80004224u, kFrameEnd = 0x80003998u;
constexpr u32 kRandom = 0x800D0504u;

// The position in this array is the step word's value, so the order is part of the test: step 5
// must find kLinkedFrame and step 12 kDecisionFrame. Entry routines sit at the even steps 2 to 10,
// each followed by the frame routine of its own screen.
constexpr u32 kStepRoutines[13] = {0x8001F31Cu,   kChoiceFrame,  kSingleEntry,  kSingleFrame, kLinkedEntry,
                                   kLinkedFrame,  kWaitEntry,    kWaitFrame,    kAdjustEntry, kAdjustFrame,
                                   kAdjust2Entry, kAdjust2Frame, kDecisionFrame};

class SequenceModeTest : public StartScreensTest {
 protected:
  void SetUp() override {
    StartScreensTest::SetUp();
    // Each address goes into the guest's step table and is also stubbed, so a dispatched step only
    // leaves its address in the log. A test that wants more from a step replaces that stub
    // afterwards.
    for (u32 i = 0; i < 13; ++i) {
      poke32(kStepTable + 4 * i, kStepRoutines[i]);
      record_step(kStepRoutines[i]);
    }
    // The limits span 43000 with their middle at 17500. The upper one does not fit a signed
    // halfword, so as a 16-bit angle it reads as 39000 - 65536 = -26536.
    poke32(kSweepHigh, 39000);
    poke32(kSweepLow, u32(-4000));
    // With this divisor, sine values from -16384 to 16384 map exactly onto the range from the
    // lower limit to the upper one.
    pokef(kDivisor, 32768.0f);
    poke32(kTopMode, 15);
    poke32(kExitCode, 0);
  }
};

}  // namespace

TEST_F(SequenceModeTest, TheStartSetsUpTheSequenceThenRunsItsFirstFrame) {
  record_step(kModeFrame);
  randoms = {0x1FF, 0x2337};  // low bytes 0xFF and 0x37
  // A value with its top bit set shows that the halfword is widened without a sign: the sequence's
  // counter must become 0xFFFE, not 0xFFFFFFFE.
  poke16(kLinkCounter, 0xFFFE);
  poke16(kHeld, 0x0180);
  // Filled with a value that the start never leaves there, so a zero found later proves that the
  // start stored it.
  for (u32 a : {kCountdown, kStepWord, kSubMode, kClosingFlag, kClosingCount, kAdjustFlag, kExitCode, kAimMode})
    poke32(a, 0x77);
  poke16(kSweepPhase, 0x77);
  u32 mode_at_frame = 0;
  stub(kModeFrame, [&](u32) {
    log.push_back({kModeFrame});
    mode_at_frame = peek32(kTopMode);
  });
  frame(kModeStart);
  EXPECT_EQ(log, (call_list{{0x8009FF68u},
                            {kClearPage},
                            {0x80002FCCu, 0},
                            {0x800040D8u, 1440, 320, 240, u32(-700), 0, 0},
                            {0x800041A0u, 0, 0, 0},
                            {kViewRotation, 0, 0, 0, 4},
                            {kSetViewOrigin, 0, 0, 0},
                            {kRotationSelect, 2},
                            {0x800042E0u, 0x00FFFFFFu},
                            {0x8009842Cu, 3, 0, 0x00FFFFFFu, 0},
                            {kRandom},
                            {kRandom},
                            {kSetTextMode, 4},
                            {kK5m1Reg2A, 255},
                            {0x80001584u, u32(-1), 0},
                            {0x800CF618u, 0},
                            {0x80003220u, 1, 1},
                            {0x80091600u, 0x02000000u, 2},
                            {0x8009FF68u},
                            {0x800A0140u, 257},
                            {0x800911B8u},
                            {kAimStep, 0},
                            {0x80030130u},
                            {kModeFrame}}));
  // Only the low byte of each random number counts. The upper limit is 38784 + 255 = 39039 here,
  // and the lower one is 55 - 4224 = -4169; the first number drawn belongs to the upper limit.
  EXPECT_EQ(peek32(kSweepHigh), 0x9780u + 0xFF);
  EXPECT_EQ(s32(peek32(kSweepLow)), 0x37 - 4224);
  EXPECT_EQ(peek16(kSweepPhase), 0u);
  EXPECT_EQ(peek32(kCountdown), 900u);
  EXPECT_EQ(peek32(kStepWord), 0u);
  EXPECT_EQ(peek32(kSubMode), 0u);
  EXPECT_EQ(peek32(kClosingFlag), 0u);
  EXPECT_EQ(peek32(kClosingCount), 0xFFFFC000u);
  EXPECT_EQ(peek32(kExitCode), 0u);
  EXPECT_EQ(peek32(kAimMode), 1u);
  EXPECT_EQ(peek16(kSoundEnable), 1u);
  EXPECT_EQ(peek32(kSequenceFrame), 0xFFFEu);
  EXPECT_EQ(mode_at_frame, 15u);
  EXPECT_EQ(peek32(kAdjustFlag), 1u);

  // The adjustment flag needs both buttons held.
  const std::pair<u16, u32> held[] = {{0x0080, 0}, {0x0100, 0}, {0xFFFF, 1}, {0xFE7F, 0}};
  // 0xFFFF shows that further held buttons do no harm, and 0xFE7F, with everything but the two
  // buttons held, that they cannot stand in for them.
  for (const auto& [bits, flag] : held) {
    SetUp();
    // kModeFrame is not among the routines the shared fixture stubs, so it is stubbed here to keep
    // the start from going on into the real frame.
    record_step(kModeFrame);
    poke32(kAdjustFlag, 0x77);
    poke16(kHeld, bits);
    frame(kModeStart);
    EXPECT_EQ(peek32(kAdjustFlag), flag) << bits;
  }
}

TEST_F(SequenceModeTest, AFrameRunsTheStepBetweenTheLinkSteps) {
  poke32(kStepWord, 5);
  poke32(kSequenceFrame, 0);
  // The jitter is the low byte less 128, so it runs from -128 to 127: 0x1FF gives 255 - 128 = 127
  // and 0x100 gives 0 - 128 = -128. These are the third and fourth arguments of the rotation call
  // below.
  randoms = {0x1FF, 0x100};
  frame(kModeFrame);
  EXPECT_EQ(log, (call_list{{kLinkReceive},
                            {kRandom},
                            {kRandom},
                            {kRotation, 2560, 17500, 127, u32(-128), 4, 192},
                            {kLinkedFrame},
                            {kFrameEnd},
                            {kLinkSend}}));
  EXPECT_EQ(peek16(kSweepPhase), 0u);
  // The copy holds the counter from before the step to the next frame, hence 0 here against 1 in
  // the counter itself.
  EXPECT_EQ(peek32(kFrameCopy), 0u);
  EXPECT_EQ(peek32(kSequenceFrame), 1u);
}

// The angle is (sine + 16384) x (U - L) / divisor + L. For frame 128 that is 32768 x 43000 / 32768
// - 4000 = 39000, and for frame 256 the sum is 0, which leaves L. The phase grows by 128 a frame,
// so 512 frames make 65536, a full turn of a 16-bit angle.
TEST_F(SequenceModeTest, TheSweptAngleTurnsOnceEvery512Frames) {
  struct Case {
    u32 f;
    u16 sine;  // the halfword read for this frame
    u32 angle;
    u16 phase;
  } cases[] = {
      {0, 0, 17500, 0},                             // (U - L) / 2 + L
      {128, 0x4000, u32(s32(s16(39000))), 0x4000},  // U, as a 16-bit angle
      {256, 0xC000, u32(-4000), 0x8000},            // L
      {512, 0, 17500, 0},                           // a whole turn later
      {640, 0x4000, u32(s32(s16(39000))), 0x4000},
  };
  for (const auto& k : cases) {
    SetUp();
    // The table is indexed by the phase and holds halfwords, hence the doubling. The two values
    // are picked to reach both ends of the sweep and are not the sines of these angles.
    poke16(kSine + 0x4000 * 2, 0x4000);  // a quarter turn
    poke16(kSine + 0x8000 * 2, 0xC000);  // half a turn
    // Checks the test's own table first: 128 entries a frame are 256 bytes, and the mask brings
    // frames 512 and 640 back to the entries of 0 and 128.
    EXPECT_EQ(peek16(kSine + (k.f & 0x1FFu) * 256u), k.sine) << k.f;
    poke32(kSequenceFrame, k.f);
    frame(kModeFrame);
    const call_list r = only({kRotation});
    ASSERT_EQ(r.size(), 1u);
    // Element 0 of a logged call is the routine's address, so element 2 is its second argument.
    EXPECT_EQ(r[0][2], k.angle) << k.f;
    EXPECT_EQ(peek16(kSweepPhase), k.phase) << k.f;
    TearDown();
  }
  // A sine value and a divisor that are no powers of two (frame 37, entry
  // 37 x 128): (5003 + 16384) x 43000 = 919641000, rounded to the single
  // 919641024; / 30000 = 30654.70; - 4000 = 26654.70, truncated.
  SetUp();
  pokef(kDivisor, 30000.0f);
  poke16(kSine + 37 * 256, 5003);
  poke32(kSequenceFrame, 37);
  frame(kModeFrame);
  EXPECT_EQ(only({kRotation})[0][2], 26654u);
  EXPECT_EQ(peek16(kSweepPhase), 37u * 128u);
  // A zero divisor: the conversion's out-of-range value gives angle 0, and
  // the conversion reports once.
  SetUp();
  expect_reports(0, 0, 1);
  pokef(kDivisor, 0.0f);
  poke32(kSequenceFrame, 0);
  frame(kModeFrame);
  EXPECT_EQ(only({kRotation})[0][2], 0u);
}

TEST_F(SequenceModeTest, StepRangeCounterAndExitCode) {
  struct Case {
    u32 step;
    bool paused;
    u32 exit;
    u32 routine, step_after, counter_after, mode;
  } cases[] = {
      {0, false, 0, 0x8001F31Cu, 0, 11, 15}, {12, false, 3, kDecisionFrame, 12, 11, 7},
      {13, true, 1, 0x8001F31Cu, 0, 10, 5},  {0xFFFFFFFFu, false, 0xFFFFFFFFu, 0x8001F31Cu, 0, 11, 5},
      {7, true, 2, kWaitFrame, 7, 10, 5},
  };
  // Steps 13 and 0xFFFFFFFF both fall back to step 0, and the step word is rewritten too, so the
  // range check has to be unsigned. A pause holds the counter at 10 but stops neither the dispatch
  // nor the exit. Exit code 0 keeps mode 15, 3 leads to mode 7, and the other codes tried lead to
  // mode 5.
  for (const auto& k : cases) {
    SetUp();
    poke32(kStepWord, k.step);
    poke32(kSequenceFrame, 10);
    poke32(kFrameCopy, 0x77);
    poke16(kPause, k.paused ? 1 : 0);
    poke32(kExitCode, k.exit);
    frame(kModeFrame);
    // Filtering by all thirteen routines shows that the chosen one ran and that no other did.
    EXPECT_EQ(only(std::vector<u32>(std::begin(kStepRoutines), std::end(kStepRoutines))), (call_list{{k.routine}}))
        << k.step;
    EXPECT_EQ(peek32(kStepWord), k.step_after) << k.step;
    EXPECT_EQ(peek32(kFrameCopy), 10u) << k.step;
    EXPECT_EQ(peek32(kSequenceFrame), k.counter_after) << k.step;
    EXPECT_EQ(peek32(kTopMode), k.mode) << k.step;
    TearDown();
  }
}

TEST_F(SequenceModeTest, TheStepRoutineSeesTheCounterThatIsSent) {
  // The step routine sets the exit code; the mode changes in the same frame.
  poke32(kSequenceFrame, 41);
  u32 seen = 0;
  // Replaces the plain recorder so that the counter is read while the step runs; after the frame
  // it has already moved on.
  stub(kChoiceFrame, [&](u32) {
    seen = peek32(kSequenceFrame);
    poke32(kExitCode, 3);
  });
  poke32(kStepWord, 1);
  frame(kModeFrame);
  // The step sees 41, the same value as the copy, because the counter is raised only after the
  // step returns. The exit code must likewise be looked at after the step, or mode 7 would come a
  // frame late.
  EXPECT_EQ(seen, 41u);
  EXPECT_EQ(peek32(kFrameCopy), 41u);
  EXPECT_EQ(peek32(kSequenceFrame), 42u);
  EXPECT_EQ(peek32(kTopMode), 7u);
}
