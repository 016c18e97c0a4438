// The per-frame status display: the order of its steps, show and hide by
// enable and gauge, score and numbers, the transition, the icon row with its
// particle on a drop, the message with its sounds, count models, timer and
// the state panel.
#include <algorithm>

#include "guest/status_display/tests/display_test.h"

using namespace status_display;

namespace {

// Guest address of the routine under test; frame() runs it once for each simulated frame.
constexpr u32 kPerFrame = 0x800CDF00u;
// SetUp makes 1 the local index, so this is the record the display reads, except where a test
// pokes another index.
const u32 kRec = player_record::record(1);

// Fixture for one frame of the display at a time: SetUp builds a quiet state with the panels
// already up, a test pokes what differs, frame() runs the routine, and the checks read the draws,
// the stubbed calls and the halfwords left in guest memory. Tests with case tables call SetUp and
// TearDown again for each case, so SetUp must put back everything that a case may have changed.
class PerFrameTest : public DisplayTest {
 protected:
  std::vector<std::pair<u32, u32>> palette;  // (entry, colour)
  void SetUp() override {
    DisplayTest::SetUp();
    for (u32 r : {kRotationSelect, kStatsFrame, kMessagePanels, kSetTextMode, kSoundRequest, kPanelDraw}) stub(r);
    stub_ret(kSoundActive, 0);
    stub_ret(kRandomByte, 0);
    // Width 7 and height 3 are both odd, so halving them for the state panel's centring has a
    // remainder to drop: 20 - 3 = 17 and 14 - 1 = 13.
    stub_ret(kPanelWidth, 7);
    stub_ret(kPanelHeight, 3);
    // Needed because SetUp also runs between cases on the same object; without it the timer cases
    // would find the colours of the cases before them.
    palette.clear();
    stub(kPaletteEntry, [this](u32) { palette.push_back({g::r(g::A1), g::r(g::A2)}); });
    poke32(player_record::kLocalIndex, 1);
    // Bit 31 has to be set for a record of index 1 to get its message sound; MessageSoundChecks
    // has the case without it.
    poke32(kRec + PR_FLAGS, 0x80000000u);
    // A pointer to a block whose halfword at +2 must be nonzero for the message sound to be
    // requested.
    poke32(kSoundSet, 0x80100000u);
    poke16(0x80100002u, 1);
    poke32(kScreenMode, 2);
    poke16(kEnable, 1);
    // The panels count as already drawn, so a frame leaves out the one-time drawing that
    // ShowsThePanelsOnceWhenEnabled asks for.
    poke16(kPanelsShown, 1);
    poke16(kTransition, 60);  // icon row off unless a test wants it
    poke16(kIconsShown, 0);
    // Starting from a previous count of 0, no count that a test pokes can look like a drop, so no
    // particle is launched by accident.
    poke16(kPrevCount, 0);
    // Eight particle records of 40 bytes; a nonzero first halfword marks a record as busy.
    for (u32 k = 0; k < 8; ++k) poke16(kParticles + 40 * k, 0);
  }
  void frame() {
    // The list of draws covers one frame, while the stubbed calls keep adding up over the frames
    // of a test: count() after two frames gives the sum of both.
    drawn.clear();
    ASSERT_TRUE(run(kPerFrame));
  }
  std::vector<draw_call> models() const {
    std::vector<draw_call> m;
    for (const auto& d : drawn)
      if (d.routine == kModelDrawPrefixed) m.push_back(d);
    return m;
  }
  // Compares every argument of the call but not its place in the frame, so the order of draws is
  // left unchecked here.
  bool has(const draw_call& c) const { return std::find(drawn.begin(), drawn.end(), c) != drawn.end(); }
  // Blocks of one row, as (column, entry).
  std::vector<std::pair<s32, s32>> row_blocks(s32 row) const {
    std::vector<std::pair<s32, s32>> v;
    // The size test of 1 by 1 picks out single digits and passes over wider blocks of the same
    // row, such as the 7 by 1 block under the score.
    for (const auto& d : drawn)
      if (d.routine == kTileBlock && d.a[1] == row && d.a[3] == 1 && d.a[4] == 1) v.push_back({d.a[0], d.a[2]});
    return v;
  }
};

}  // namespace

// The busy particle accounts for the one draw; the statistics routine is a stub, so it appears in
// count() and not among the draws.
TEST_F(PerFrameTest, ModeThreeRunsOnlyParticlesAndTheStatistics) {
  poke32(kScreenMode, 3);
  poke16(kParticles, 1);
  frame();
  EXPECT_EQ(count(kStatsFrame), 1);
  EXPECT_EQ(count(kMessagePanels), 0);
  EXPECT_EQ(models().size(), 1u);
  EXPECT_EQ(drawn.size(), 1u);
}

// The panels are hidden by a nonzero gauge even when enabled, and by a clear enable even with
// gauge 0. The message panels are called just in the cases with a nonzero gauge.
TEST_F(PerFrameTest, DisabledOrGaugeHidesOnceAndStops) {
  struct Case {
    s16 enable, gauge;
    int panels_calls;
  } cases[] = {{1, 1, 1}, {0, 0, 0}, {0, 5, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kEnable, u16(c.enable));
    poke16(kGauge, u16(c.gauge));
    poke16(kNumberACountdown, 5);
    frame();
    EXPECT_EQ(drawn, (std::vector<draw_call>{fill_call(0, 0, 0x20, 20, 6), fill_call(0, 24, 0x20, 40, 6),
                                             fill_call(8, 10, 0x20, 24, 14)}));
    // The OR is 0 only if both halfwords are 0, so hiding also drops a running number A countdown.
    EXPECT_EQ(h(kPanelsShown) | h(kNumberACountdown), 0);
    // With the shown flag now clear, the second frame has nothing to hide and draws nothing.
    frame();
    EXPECT_TRUE(drawn.empty());
    // Twice the calls of one frame, since the second frame still runs the message panels although
    // it draws nothing.
    EXPECT_EQ(count(kMessagePanels), 2 * c.panels_calls);
    EXPECT_EQ(count(kPaletteEntry), 0);
    TearDown();
  }
}

TEST_F(PerFrameTest, ShowsThePanelsOnceWhenEnabled) {
  poke16(kPanelsShown, 0);
  poke32(kScreenMode, 0);
  // Replaces the plain stub of SetUp with one that stores the requested mode, so that the frames
  // see the mode change take effect.
  stub(kSetTextMode, [](u32) { g::wr32(kScreenMode, g::r(g::A0)); });
  frame();
  EXPECT_EQ(count(kSetTextMode), 1);
  EXPECT_TRUE(has(block_call(0, 0, 0x203, 16, 3)));
  EXPECT_TRUE(has(block_call(9, 26, 0x1F7, 4, 3)));  // insert: transition 60
  EXPECT_EQ(h(kPanelsShown), 1);
  frame();
  EXPECT_FALSE(has(block_call(0, 0, 0x203, 16, 3)));
}

TEST_F(PerFrameTest, ScoreDigits) {
  // Digits run leftward from column 13 with entry 0x11A + digit and no leading zeros: 1234 puts 4
  // at column 13 and 1 at column 10. A negative score shows as a single 0. Seven columns are all
  // there is, so 12345678 loses its leading 1 and shows 2345678 in columns 7 to 13.
  struct Case {
    s32 score;
    std::vector<std::pair<s32, s32>> cells;
  } cases[] = {{1234, {{13, 0x11A + 4}, {12, 0x11A + 3}, {11, 0x11A + 2}, {10, 0x11A + 1}}},
               {0, {{13, 0x11A}}},
               {-5, {{13, 0x11A}}},
               {12345678, {{13, 0x122}, {12, 0x121}, {11, 0x120}, {10, 0x11F}, {9, 0x11E}, {8, 0x11D}, {7, 0x11C}}}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + 0x38C, u32(c.score));
    frame();
    EXPECT_TRUE(has(block_call(7, 1, 0x21A, 7, 1)));
    EXPECT_EQ(row_blocks(1), c.cells) << c.score;
    TearDown();
  }
}

TEST_F(PerFrameTest, NumberAAndNumberB) {
  // Number A's digits are one column wide and two rows high with two entries each, so digit d
  // starts at 0x100 + 2 * d: 7 gives 0x100 + 14. The tens column is blanked.
  poke16(kNumberA, 7);
  poke32(kNumberA2, 0);
  poke16(kNumberACountdown, 50);
  poke16(kNumberB, 305);
  poke16(kNumberBCountdown, 2);
  frame();
  EXPECT_EQ(h(kNumberACountdown), 49);
  EXPECT_TRUE(has(fill_call(3, 3, 0x20, 1, 2)));
  EXPECT_TRUE(has(block_call(4, 3, 0x100 + 14, 1, 2)));
  EXPECT_TRUE(has(block_call(5, 3, 0x114, 3, 2)));
  EXPECT_TRUE(has(fill_call(8, 3, 0x20, 7, 1)));
  // The small digits start at 0x124, and 0x12E, the entry after digit 9, stands left of the top
  // digit. Number A2 of 0 therefore takes columns 13 and 12; 305 on row 5 takes 13 to 11 with the
  // mark at 10.
  EXPECT_EQ(row_blocks(3), (std::vector<std::pair<s32, s32>>{{13, 0x124}, {12, 0x12E}}));
  EXPECT_TRUE(has(fill_call(8, 5, 0x20, 7, 1)));
  EXPECT_EQ(row_blocks(5), (std::vector<std::pair<s32, s32>>{{13, 0x129}, {12, 0x124}, {11, 0x127}, {10, 0x12E}}));
  EXPECT_EQ(h(kNumberBCountdown), 1);

  poke16(kNumberA, 42);
  // Pause holds both countdowns but not the drawing: the new value 42 appears at once, with 4 at
  // 0x100 + 8 and 2 at 0x100 + 4.
  poke16(kPause, 1);
  frame();
  EXPECT_EQ(h(kNumberACountdown), 49);
  EXPECT_EQ(h(kNumberBCountdown), 1);
  EXPECT_TRUE(has(block_call(3, 3, 0x100 + 8, 1, 2)));
  EXPECT_TRUE(has(block_call(4, 3, 0x100 + 4, 1, 2)));

  poke16(kPause, 0);
  // A countdown of 1 reaches 0 in this frame, and the number is then blanked over its whole 13 by
  // 3 area instead of drawn. Number B at 0 gets its field blanked with no digits on it.
  poke16(kNumberACountdown, 1);
  poke16(kNumberBCountdown, 0);
  frame();
  EXPECT_TRUE(has(fill_call(3, 3, 0x20, 13, 3)));
  EXPECT_TRUE(row_blocks(3).empty());
  EXPECT_TRUE(row_blocks(5).empty());
  EXPECT_TRUE(has(fill_call(8, 5, 0x20, 7, 1)));

  // 9 is the last number with a blank tens column, 10 the first with a tens digit.
  struct Case {
    s16 a;
    bool tens_blank;
    u32 tens, units;
  } cases[] = {{9, true, 0, 0x100 + 18}, {10, false, 0x100 + 2, 0x100}};
  for (const auto& c : cases) {
    poke16(kNumberA, u16(c.a));
    poke16(kNumberACountdown, 50);
    frame();
    // Compared with the flag rather than just expected true, so that a blank drawn over the tens
    // digit of 10 fails as well.
    EXPECT_EQ(has(fill_call(3, 3, 0x20, 1, 2)), c.tens_blank) << c.a;
    if (!c.tens_blank) {
      EXPECT_TRUE(has(block_call(3, 3, c.tens, 1, 2))) << c.a;
    }
    EXPECT_TRUE(has(block_call(4, 3, c.units, 1, 2))) << c.a;
  }
}

TEST_F(PerFrameTest, TransitionModelPhasesAndEnd) {
  // Up to 30 the model approaches by a square: y is -4 * (30 - t)^2, the turn 0x4000 + 3328 * (30
  // - t) and the last word 96 * t + 4608, which gives 0x1D40 at 30. It then rests until 49. From
  // 50 on, z is -8672 and x and y move by -352 a frame: 58 gives -352 * 8 = -2816. At t = 1 the
  // turn exceeds 16 bits, hence the cast.
  struct Case {
    s16 t;
    draw_call model;
  } cases[] = {{1, model_call(0x17C3, 0, -4 * 29 * 29, -8192, 0x4000, u16(0x4000 + 3328 * 29), 0, 96 + 4608)},
               {29, model_call(0x17C3, 0, -4, -8192, 0x4000, 0x4000 + 3328, 0, 96 * 29 + 4608)},
               {30, model_call(0x17C3, 0, 0, -8192, 0x4000, 0x4000, 0, 0x1D40)},
               {49, model_call(0x17C3, 0, 0, -8192, 0x4000, 0x4000, 0, 0x1D40)},
               {50, model_call(0x17C3, 0, 0, -8672, 0x4000, 0x4000, 0, 0x1D40)},
               // 58 goes to 59: the icon row is still drawn.
               {58, model_call(0x17C3, -2816, -2816, -8672, 0x4000, 0x4000, 0, 0x1D40)},
               {59, model_call(0x17C3, -3168, -3168, -8672, 0x4000, 0x4000, 0, 0x1D40)}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + PR_FLAGS, 0x80000008u);
    poke16(kTransition, u16(c.t));
    // Icons shown and count agree at 3, so the row neither grows nor shrinks and adds exactly
    // three models to the transition's own.
    poke16(kIconsShown, 3);
    poke16(kRec + PR_SHOTS, 3);
    frame();
    ASSERT_FALSE(models().empty());
    EXPECT_EQ(models()[0], c.model) << c.t;
    // The model is placed by the value before the step and the stored value is one higher, so a
    // start of 59 draws its last model and already ends at 60 with the insert block.
    EXPECT_EQ(h(kTransition), c.t + 1);
    EXPECT_EQ(has(block_call(9, 26, 0x1F7, 4, 3)), c.t == 59);
    EXPECT_EQ(h(kIconsShown), c.t == 59 ? 0 : 3);
    EXPECT_EQ(models().size(), c.t == 59 ? 1u : 4u);  // the icon row stops at 60
    TearDown();
  }
  // Start on bit 3, and a clear bit 3 returns to 0 with the bottom-left panel.
  SetUp();
  poke16(kTransition, 0);
  poke32(kRec + PR_FLAGS, 0x80000008u);
  frame();
  EXPECT_EQ(h(kTransition), 1);
  // The frame that starts the transition only sets it to 1; the model first appears in the frame
  // after.
  EXPECT_TRUE(models().empty());
  poke32(kRec + PR_FLAGS, 0x80000000u);
  poke16(kTransition, 60);
  frame();
  EXPECT_EQ(h(kTransition), 0);
  EXPECT_TRUE(has(block_call(0, 25, 0x12F, 13, 5)));
}

TEST_F(PerFrameTest, IconRowFollowsTheCountAndLaunchesAParticleOnADrop) {
  poke16(kTransition, 0);
  poke16(kIconsShown, 9);
  poke16(kPrevCount, 9);
  poke16(kRec + PR_SHOTS, 7);  // a drop by 2: one particle
  frame();
  // A drop is taken over at once, from 9 to 7, unlike a rise.
  EXPECT_EQ(h(kIconsShown), 7);
  // The countdown is set to 4 and already stepped in the same frame. While it runs, the row is
  // drawn one place along, as icons 1 to 7 with place 0 empty.
  EXPECT_EQ(h(kLossCountdown), 3);
  EXPECT_EQ(h(kParticles), 1);
  EXPECT_EQ(h(kParticles + 40), 0);
  auto m = models();
  // The particle launched in this frame is not drawn yet, so the seven models are all icons.
  ASSERT_EQ(m.size(), 7u);                                                // icons 1..7, icon 0 empty
  // Icon i stands at x = -680 - 88 * i, here -768 for i = 1. The model alternates with the parity
  // of count plus i: 0xD94 when even, 0xD93 when odd.
  EXPECT_EQ(m[0], model_call(0xD94, -768, -966, -4098, 0, 0, 0, 0x880));  // 7 + 1 even
  EXPECT_EQ(m[1].a[0], 0xD93);                                            // 7 + 2 odd
  EXPECT_EQ(m[1].a[2], -963);
  EXPECT_EQ(m[5].a[0], 0xD93);  // i = 6 = N - 1
  EXPECT_EQ(m[6], model_call(0xD94, -680 - 88 * 7, -966, -4098, 0, 0, 0, 0x880));
  // Three more frames take the countdown from 3 to 0. The last of them still draws the shifted
  // row; the settled one comes a frame later.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(h(kLossCountdown), 0);
  EXPECT_EQ(models().size(), 8u);  // particle + 7 icons 1..7
  frame();
  m = models();
  ASSERT_EQ(m.size(), 8u);  // particle + icons 0..6
  // The particle is drawn before the icons, so icon 0 is the second model, now at its resting
  // height of -928 and depth of -4096.
  EXPECT_EQ(m[1], model_call(0xD93, -680, -928, -4096, 0, 0, 0, 0x880));

  // All records busy: still F = 4, nothing launched; a rise goes one a frame.
  for (u32 k = 0; k < 8; ++k) poke16(kParticles + 40 * k, 1);
  poke16(kRec + PR_SHOTS, 6);
  // Pause does not keep a drop from being noticed: the countdown starts and takes its first step
  // as before.
  poke16(kPause, 1);
  frame();
  EXPECT_EQ(h(kLossCountdown), 3);
  // Calls add up over the frames, so 5 is the total for the whole test, the launch in its first
  // frame included.
  EXPECT_EQ(count(kRandomByte), 5);
  poke16(kRec + PR_SHOTS, 9);
  frame();
  EXPECT_EQ(h(kIconsShown), 7);
}

TEST_F(PerFrameTest, MessageComesUpAfterSixtyFramesAndEndsInPanelStateFive) {
  poke32(kRec + PR_FLAGS, 0x80000082u);
  // From 58 the first frame gives 59 and stays silent; the second gives 60 and brings the message
  // up.
  poke16(kMessageCounter, 58);
  frame();
  EXPECT_EQ(count(kSoundRequest), 0);
  frame();
  EXPECT_EQ(h(kMessageCounter), 60);
  ASSERT_EQ(count(kSoundRequest), 1);
  // With bit 1 set beside bit 7 the sound is 0x0E; bit 7 alone gives 0x0D in the next tests. The
  // same code is first used to ask whether the sound is active.
  EXPECT_EQ(calls_of(kSoundRequest)[0].a[0], 0x0Eu);
  EXPECT_EQ(calls_of(kSoundActive)[0].a[0], 0x0Eu);
  EXPECT_TRUE(has(block_call(9, 11, 0x233, 16, 6)));
  // The message is two blocks side by side, 16 and 6 columns wide. The second starts 16 * 6 = 0x60
  // entries after the first, and a single 22 by 6 fill blanks both.
  EXPECT_TRUE(has(block_call(25, 11, 0x293, 6, 6)));
  EXPECT_EQ(h(kPressCounter), 2);
  poke16(kMessageCounter, 179);  // counts to 180: still up
  frame();
  EXPECT_FALSE(has(fill_call(9, 11, 0x20, 22, 6)));
  EXPECT_EQ(h(kStatusMessage), 0);
  poke16(kMessageCounter, 180);
  // A start of 180 is one step past the bound, so this frame takes the message down and enters
  // state 5.
  frame();
  EXPECT_TRUE(has(fill_call(9, 11, 0x20, 22, 6)));
  EXPECT_EQ(h(kStatusMessage), 5);
  // The state panel of the same frame, its sound and model.
  EXPECT_TRUE(has(model_call(0xBDF, 0, -384, -4096, 0, 0, 0, 0x300)));
  EXPECT_EQ(calls_of(kSoundRequest).back().a[0], 0xA4u);
  EXPECT_EQ(h(kPanelFrames), 1);
  // The condition ends while M is 5: all cleared, the area blanked once.
  poke16(kRec + PR_SHOTS, 1);
  frame();
  EXPECT_EQ(h(kStatusMessage) | h(kMessageCounter) | h(kPressCounter) | h(kPanelFrames), 0);
  EXPECT_TRUE(has(fill_call(9, 11, 0x20, 22, 6)));
}

TEST_F(PerFrameTest, PressesBringTheMessageAndTakeItAway) {
  poke32(kRec + PR_FLAGS, 0x80000080u);
  // Poked once and left set, so each following frame counts as a new press.
  poke16(kSwitchNew, 0x100);
  frame();
  EXPECT_EQ(h(kPressCounter), 1);
  EXPECT_EQ(count(kSoundRequest), 0);
  frame();
  EXPECT_EQ(h(kPressCounter), 2);
  // The second press lifts the message counter straight to 60, so the message comes up without the
  // long wait.
  EXPECT_EQ(h(kMessageCounter), 60);
  ASSERT_EQ(count(kSoundRequest), 1);
  EXPECT_EQ(calls_of(kSoundRequest)[0].a[0], 0x0Du);
  EXPECT_TRUE(has(block_call(9, 11, 0x233, 16, 6)));
  // One more press on top of 10 ends the message, with the message counter still far below 180.
  poke16(kPressCounter, 10);
  frame();
  EXPECT_EQ(h(kStatusMessage), 5);
  EXPECT_TRUE(has(fill_call(9, 11, 0x20, 22, 6)));
}

// The message counters on both sides of their bounds: the press count is
// raised to 2 when the message comes up at 60, a counted press raises the
// message counter to 60, state 0 without the condition clears both, and in
// state 5 a press sounds from the second on.
TEST_F(PerFrameTest, MessageCountersOnBothSidesOfTheirBounds) {
  // Counts by code, because state 5 also requests its panel's sound, 0xA4, through the same
  // routine.
  auto sounds = [this](u32 code) {
    int n = 0;
    for (const auto& c : calls_of(kSoundRequest)) n += c.a[0] == code ? 1 : 0;
    return n;
  };
  struct Case {
    u32 flags;
    s16 message, counter, presses;
    u16 press;
    s16 counter_after, presses_after;
    int sounds;  // of code 0x0D
  } cases[] = {
      {0x80000080u, 0, 59, 1, 0, 60, 2, 1},      // comes up: 1 raised to 2
      {0x80000080u, 0, 59, 3, 0, 60, 3, 1},      // 3 kept
      {0x80000080u, 0, 58, 1, 0x100, 60, 2, 1},  // second press: 59 raised to 60
      {0x80000080u, 0, 60, 1, 0x100, 61, 2, 1},  // 61 kept
      {0x80000000u, 0, 5, 3, 0, 0, 0, 0},        // no condition: both cleared
      {0x80000080u, 5, 7, 0, 0x100, 7, 1, 0},    // state 5: the first press is silent
      {0x80000080u, 5, 7, 1, 0x100, 7, 2, 1},    // the second sounds
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + PR_FLAGS, c.flags);
    poke16(kStatusMessage, u16(c.message));
    poke16(kMessageCounter, u16(c.counter));
    poke16(kPressCounter, u16(c.presses));
    poke16(kSwitchNew, c.press);
    frame();
    EXPECT_EQ(h(kMessageCounter), c.counter_after) << c.message << " " << c.counter << " " << c.presses;
    EXPECT_EQ(h(kPressCounter), c.presses_after) << c.message << " " << c.counter << " " << c.presses;
    EXPECT_EQ(sounds(0x0D), c.sounds) << c.message << " " << c.counter << " " << c.presses;
    TearDown();
  }
  // The test framework calls TearDown once more after the body, so the fixture is set up again to
  // match it.
  SetUp();
}

TEST_F(PerFrameTest, MessageSoundChecks) {
  // The sound needs bit 31 of the flags or local index 0, no active sound, and a nonzero halfword
  // in the sound set. The message itself is drawn in every case, as the block check in the loop
  // shows.
  struct Case {
    u32 flags;
    u32 index;
    u32 active;
    u16 set;
    bool sound;
  } cases[] = {{0x80000080u, 1, 0, 1, true},
               {0x00000080u, 1, 0, 1, false},
               {0x80000080u, 1, 3, 1, false},
               {0x80000080u, 1, 0, 0, false},
               {0x00000080u, 0, 0, 1, true}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kSoundActive, c.active);
    poke32(player_record::kLocalIndex, c.index);
    // Flags and count go into the record of the case's own index, since the last case makes record
    // 0 the local one.
    poke32(player_record::record(c.index) + PR_FLAGS, c.flags);
    poke16(player_record::record(c.index) + PR_SHOTS, 0);
    poke16(0x80100002u, c.set);
    poke16(kMessageCounter, 59);
    frame();
    EXPECT_EQ(count(kSoundRequest), c.sound ? 1 : 0) << std::hex << c.flags;
    EXPECT_TRUE(has(block_call(9, 11, 0x233, 16, 6)));
    TearDown();
  }
}

TEST_F(PerFrameTest, CountModelsAndTimer) {
  // Up to 4 the count is shown as that many models 208 apart, from x = -272 for four. At 5 it
  // becomes one model followed by two others, 0xC87 and 0xC88, 178 apart. Zero and negative counts
  // draw nothing.
  struct Case {
    s16 n;
    std::vector<draw_call> want;
  } cases[] = {
      {4,
       {model_call(0xD92, -272, -1132, -4096, 0, 0x8000, 0, 0x1010),
        model_call(0xD92, -64, -1132, -4096, 0, 0x8000, 0, 0x1010),
        model_call(0xD92, 144, -1132, -4096, 0, 0x8000, 0, 0x1010),
        model_call(0xD92, 352, -1132, -4096, 0, 0x8000, 0, 0x1010)}},
      {5,
       {model_call(0xD92, -144, -1132, -4096, 0, 0x8000, 0, 0x1010),
        model_call(0xC87, 34, -1184, -4096, 0, 0, 0, 0x150), model_call(0xC88, 212, -1184, -4096, 0, 0, 0, 0x150)}},
      {0, {}},
      {-3, {}}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + 0x3A0, u16(c.n));
    frame();
    EXPECT_EQ(models(), c.want) << c.n;
    TearDown();
  }
  // The time is in sixtieths of a second, shown as seconds and hundredths: 661 is 11 seconds and 1
  // / 60, so 11 and 01; 640 is 10 seconds and 40 / 60, so 10 and 66. Seconds stop at 99 while the
  // hundredths keep following the remainder: 7000 gives 99 and 66.
  struct Timer {
    s16 t;
    s32 s10, s1, h10, h1;
    u32 colour;
  } timers[] = {{661, 1, 1, 0, 1, 0x523737},  {640, 1, 0, 6, 6, 0xFF0000}, {6000, 9, 9, 0, 0, 0x523737},
                {7000, 9, 9, 6, 6, 0x523737}, {0, 0, 0, 0, 0, 0x523737},   {639, 1, 0, 6, 5, 0x523737},
                {700, 1, 1, 6, 6, 0x523737}};  // each side of the red one
  for (const auto& c : timers) {
    SetUp();
    poke16(kRec + 0x3A2, u16(c.t));
    frame();
    // The small digits take 4 entries each (2 by 2) and the two places have separate sets, 0x3F8
    // being ten digits after 0x3D0. The large seconds digits take 6 entries each (2 by 3) and
    // start a row higher, so that all four end on the same row.
    EXPECT_TRUE(has(block_call(34, 26, 0x3D0 + 4 * c.h10, 2, 2))) << c.t;
    EXPECT_TRUE(has(block_call(36, 26, 0x3F8 + 4 * c.h1, 2, 2))) << c.t;
    EXPECT_TRUE(has(block_call(30, 25, 0x394 + 6 * c.s10, 2, 3))) << c.t;
    EXPECT_TRUE(has(block_call(32, 25, 0x394 + 6 * c.s1, 2, 3))) << c.t;
    // Comparing the whole list also checks that the frame sets exactly two palette entries, both
    // to the same colour.
    EXPECT_EQ(palette, (std::vector<std::pair<u32, u32>>{{0x4E, c.colour}, {0xBE, c.colour}}));
    EXPECT_EQ(calls_of(kPaletteEntry)[0].a[0], 0x7Fu);
    TearDown();
  }
}

TEST_F(PerFrameTest, StatePanelBlinksCentredWithItsModelAndSound) {
  // Here k is the panel's frame count. For state 7 the panel is drawn at 0 and the area blanked at
  // 0x10, where the model changes too. The sound comes at 0 and again at 0x80. A table entry of -1
  // means no panel and no blanking, but model and sound still run. A model of 0 in this table
  // means that none is expected.
  struct Case {
    s16 m, k, entry;
    bool panel, blank, sound;
    u32 model;
  } cases[] = {{7, 0, 12, true, false, true, 0xBE1},
               {7, 0x10, 12, false, true, false, 0xBE2},
               {6, 0x80, -1, false, false, true, 0xBDF},
               {8, 0x21, 4, true, false, false, 0xBE0},
               {2, 3, 4, true, false, false, 0}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kStatusMessage, u16(c.m));
    poke16(kPanelFrames, u16(c.k));
    // The panel table holds one halfword per message state, hence the offset of 2 * m.
    poke16(kStatePanels + 2 * u32(c.m), u16(c.entry));
    frame();
    EXPECT_EQ(count(kPanelDraw), c.panel ? 1 : 0) << c.m << " " << c.k;
    if (c.panel) {
      const auto call = calls_of(kPanelDraw)[0];
      EXPECT_EQ(call.a[0], 17u);
      EXPECT_EQ(call.a[1], 13u);
      EXPECT_EQ(call.a[2], u32(c.entry));
    }
    EXPECT_EQ(has(fill_call(9, 11, 0x20, 22, 6)), c.blank);
    EXPECT_EQ(count(kSoundRequest), c.sound ? 1 : 0);
    const auto m = models();
    if (c.model) {
      EXPECT_EQ(m, (std::vector<draw_call>{model_call(s32(c.model), 0, -384, -4096, 0, 0, 0, 0x300)}));
    } else {
      EXPECT_TRUE(m.empty());
    }
    // The frame count goes up whether the panel was drawn, blanked or absent.
    EXPECT_EQ(h(kPanelFrames), c.k + 1);
    TearDown();
  }
}

// The panel's centring divides toward zero, on both signs: widths 7 and -3
// give columns 20 - 3 = 17 and 20 + 1 = 21, heights 3 and -5 rows
// 14 - 1 = 13 and 14 + 2 = 16; panel kind 0 is drawn like any other.
TEST_F(PerFrameTest, StatePanelCentringTruncatesTowardZero) {
  struct Case {
    s32 w, hgt;
    u32 col, row;
  } cases[] = {{7, 3, 17, 13}, {-3, -5, 21, 16}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kPanelWidth, u32(c.w));
    stub_ret(kPanelHeight, u32(c.hgt));
    poke16(kStatusMessage, 7);
    // Frame count 1 falls in the part of the blink where the panel is drawn.
    poke16(kPanelFrames, 1);
    poke16(kStatePanels + 2 * 7, 0);
    frame();
    ASSERT_EQ(count(kPanelDraw), 1) << c.w;
    const auto call = calls_of(kPanelDraw)[0];
    EXPECT_EQ(call.a[0], c.col) << c.w;
    EXPECT_EQ(call.a[1], c.row) << c.hgt;
    EXPECT_EQ(call.a[2], 0u);
    // Both sizes are asked for with the panel kind from the table, so kind 0 must reach the size
    // routines as it is.
    EXPECT_EQ(calls_of(kPanelWidth).at(0).a[0], 0u);
    EXPECT_EQ(calls_of(kPanelHeight).at(0).a[0], 0u);
    TearDown();
  }
  SetUp();
}

// Number A's a / 10 and a mod 10 are a divide each (the description gives
// its multiplier only for the digit run): the tens' only from 10 on, none
// when number A is not drawn. Counted against the same frame without it.
TEST_F(PerFrameTest, NumberAsDigitsAreDivides) {
  const auto divides_of = [this](s16 countdown, s16 a) {
    SetUp();
    poke16(kNumberA, u16(a));
    poke32(kNumberA2, 0);
    poke16(kNumberACountdown, u16(countdown));
    // The counter runs on across frames, so the divides of one frame are the difference taken
    // around it.
    const u32 before = kq_n_divides;
    frame();
    const u32 n = kq_n_divides - before;
    TearDown();
    return n;
  };
  // With countdown 0 number A is not drawn, which leaves the divides of the rest of the frame as
  // the baseline.
  const u32 none = divides_of(0, 42);
  struct Case {
    s16 countdown, a;
    u32 divides;
  } cases[] = {{50, 42, 2}, {50, 10, 2}, {50, 9, 1}, {50, -3, 1}, {1, 42, 0}};
  // Subtracting the baseline leaves number A's own share: 42 and 10 take two divides, 9 and -3
  // only the one for the units. A countdown of 1 reaches 0 before drawing and takes none.
  for (const auto& c : cases) EXPECT_EQ(divides_of(c.countdown, c.a) - none, c.divides) << c.countdown << " " << c.a;
}
