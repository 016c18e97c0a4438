// The second linked-play screen: the panels by phase and panel set, the
// stretches that the link state selects (the timer following the other
// cabinet's count with its stall timer, the phase's end, the ends of the
// sequence, the closing flag, the plain countdown), the seconds display, the
// wait of 120 frames after the phase's end and the closing stretch.
#include "guest/start_screens/tests/start_screens_test.h"

namespace {

// Entry c - 1 serves link code c, here for codes 1 to 11.
constexpr u32 kStretchTable = 0x8011AEF0u;
constexpr u32 kFollowNear = 0x80020DE4u, kFollow = 0x80020E34u, kPhaseEnd = 0x80020E90u, kOtherMode = 0x80020EDCu,
              kStartClosing = 0x80020F1Cu, kCountDown = 0x80020F2Cu;

class LinkedWaitTest : public StartScreensTest {
 protected:
  void SetUp() override {
    StartScreensTest::SetUp();
    for (u32 i = 0; i < 11; ++i) poke32(kStretchTable + 4 * i, kCountDown);
    // As step 6 leaves them.
    poke32(kStepWord, 7);
    // A mark: the phase's end writes 3 here, so 0x77 shows that this did not happen.
    poke32(kSubMode, 0x77);
    poke32(kClosingFlag, 0);
    poke16(kWaitPhase, 0);
    poke16(kPanelSet, 0);
    poke32(kTimer, 300);
    poke16(kStallTimer, 600);
    poke16(kMusicFlag, 0);
    poke32(kScreenMode, 4);
    poke32(kTopMode, 15);
    poke32(kExitCode, 0);
    poke16(kSideTag, 0x5A5A);
    link(true, 1);
  }
  // Changes one entry and leaves the others at the plain countdown. SetUp refills the table, so
  // call this after it, with c from 1 to 11.
  void stretch(s32 c, u32 word) {
    code = c;
    poke32(kStretchTable + 4 * u32(c - 1), word);
  }
  // Read as signed because the timer goes below 0 in the wait after the phase's end.
  s32 timer() { return s32(peek32(kTimer)); }
  s16 phase() { return s16(peek16(kWaitPhase)); }
  // The calls of the panel part: after the backdrop, up to the link state or
  // the closing countdown.
  call_list panels() const {
    // Index 0 is the page clear, which is skipped. In phase 2 neither stopping call is made, so
    // the loop runs to the end of the list.
    const call_list s = screen();
    call_list v;
    for (size_t i = 1; i < s.size() && s[i][0] != kAgreement && s[i][0] != kClosingCountdown; ++i) v.push_back(s[i]);
    return v;
  }
  static call_list digits(u32 tens, u32 ones) {
    return {{kTileBlock, 30, 25, 2461 + 12 * tens, 3, 4}, {kTileBlock, 33, 25, 2461 + 12 * ones, 3, 4}};
  }
};

}  // namespace

TEST_F(LinkedWaitTest, FirstFrameOfTheDefaultStretch) {
  poke32(kAdjustFlag, 1);
  frame(kWaitFrame);
  call_list want{{kClearPage}};
  const call_list back = backdrop(true, false);
  want.insert(want.end(), back.begin(), back.end());
  want.insert(want.end(),
              {{kTileBlock, 2, 7, 2389, 6, 6}, {kModelGroup, 4, 1, 0, 0}, {kPanelDraw, 11, 20, 22}, {kAgreement}});
  const call_list d = digits(0, 5);
  want.insert(want.end(), d.begin(), d.end());
  EXPECT_EQ(log, want);
  EXPECT_EQ(timer(), 299);
  EXPECT_EQ(phase(), 0);
  // Phase 2 after 300 frames; paused frames do not count.
  int frames = 1;
  // The first frame above has already used one of the 300 counts. The loop pauses on odd values of
  // frames, so each of the remaining 299 counts costs two frames: 1 + 2 * 299 = 599.
  while (phase() != 2 && frames < 1000) {
    poke16(kPause, frames % 2 ? 1 : 0);
    frame(kWaitFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 599);
  EXPECT_EQ(timer(), 0);
}

// Phase 2 alone has its own panels; -1, 0, 1 and 3 go by the panel set, where 0 gives the arrow, 1
// the two panels with panel 22, and other values, such as 2 and -7, the closing arrow. The arrow
// stands still at column 2 or 32. Panel 22 gains 0x10000 when bit 4 of t is set: 16 and 18 have
// it, 5 and 15 do not. Set 0 needs text mode 4 and the rest mode 5, switched only on a difference.
TEST_F(LinkedWaitTest, PanelsByPhasePanelSetFrameCounterAndSide) {
  struct Case {
    s16 phase, set;
    s32 t;
    u32 side, text_mode;
    call_list want;
  } cases[] = {
      {0, 0, 18, 1, 4, {{kTileBlock, 2, 7, 2389, 6, 6}, {kModelGroup, 4, 2, 0, 0}, {kPanelDraw, 11, 20, 0x10016}}},
      {1,
       0,
       5,
       0,
       9,
       {{kSetTextMode, 4},
        {kK5m1Reg2A, 255},
        {kTileBlockMirrored, 32, 7, 2389, 6, 6},
        {kModelGroup, 4, 1, 0, 0},
        {kPanelDraw, 11, 20, 22}}},
      {0,
       1,
       16,
       0,
       4,
       {{kSetTextMode, 5},
        {kK5m1Reg2A, 255},
        {kPanelDraw, 4, 6, 5},
        {kPanelDraw, 11, 13, 6},
        {kPanelDraw, 11, 20, 0x10016}}},
      {-1, 1, 15, 1, 5, {{kPanelDraw, 4, 6, 5}, {kPanelDraw, 11, 13, 6}, {kPanelDraw, 11, 20, 22}}},
      {0, 2, 0, 1, 5, {{kPanelDraw, 4, 6, 5}, {kPanelDraw, 11, 13, 6}, {kClosingArrow}}},
      {1,
       -7,
       0,
       0,
       4,
       {{kSetTextMode, 5}, {kK5m1Reg2A, 255}, {kPanelDraw, 4, 6, 5}, {kPanelDraw, 11, 13, 6}, {kClosingArrow}}},
      {2,
       0,
       16,
       1,
       4,
       {{kSetTextMode, 5}, {kK5m1Reg2A, 255}, {kMusicRelease}, {kPanelDraw, 3, 6, 7}, {kPanelDraw, 5, 13, 8}}},
      {3, 1, 0, 1, 5, {{kPanelDraw, 4, 6, 5}, {kPanelDraw, 11, 13, 6}, {kPanelDraw, 11, 20, 22}}},
  };
  for (const auto& k : cases) {
    SetUp();
    poke16(kWaitPhase, u16(k.phase));
    poke16(kPanelSet, u16(k.set));
    poke32(kSequenceFrame, u32(k.t));
    poke32(kSide, k.side);
    poke32(kScreenMode, k.text_mode);
    frame(kWaitFrame);
    EXPECT_EQ(panels(), k.want) << "phase " << k.phase << " set " << k.set;
    EXPECT_EQ(peek32(kSubMode), k.phase == 2 ? 3u : 0x77u) << "phase " << k.phase;
    TearDown();
  }
}

// kFollowNear takes the peer's count less 30, so 1000 gives 970, and selects panel set 1. The
// first frame sets the stall timer to 180; with the peer stuck at 1000, every unpaused frame then
// uses one up, and at the end the timer is forced to 0 and the phase to 2.
TEST_F(LinkedWaitTest, FollowingTheOtherCabinetsCountStallsAfter180Frames) {
  stretch(4, kFollowNear);
  peer = 1000;
  frame(kWaitFrame);
  EXPECT_EQ(timer(), 970);
  EXPECT_EQ(peek16(kStallTimer), 180u);
  EXPECT_EQ(phase(), 1);
  EXPECT_EQ(peek16(kPanelSet), 1u);
  EXPECT_EQ(only({kPeerCountdown}).size(), 1u);
  int frames = 0;
  while (phase() != 2 && frames < 1000) {
    poke16(kPause, frames % 4 == 3 ? 1 : 0);
    frame(kWaitFrame);
    ++frames;
    if (phase() != 2) {
      EXPECT_EQ(timer(), 970);
    }
  }
  EXPECT_EQ(frames, 239);  // 180 unpaused, 59 paused
  EXPECT_EQ(timer(), 0);

  // A moving count restarts the stall timer; the plain stretch keeps the
  // panel set.
  SetUp();
  stretch(2, kFollow);
  poke16(kPanelSet, 0);
  // kFollow takes the count as it is. The first 500 sets the stall timer to 180, the next two
  // bring it to 178, the change to 499 puts it back to 180, and the repeat leaves 179.
  for (const s32 p : {500, 500, 500, 499, 499}) {
    peer = p;
    frame(kWaitFrame);
  }
  EXPECT_EQ(timer(), 499);
  EXPECT_EQ(peek16(kStallTimer), 179u);
  EXPECT_EQ(phase(), 1);
  EXPECT_EQ(peek16(kPanelSet), 0u);
}

// kPhaseEnd depends on the phase: from 1 it moves to phase 2 and clears the timer, but from 0 or
// -1 it ends the sequence with exit 1 and leaves timer and phase alone. Starting the closing
// stretch sets its flag without touching the timer.
TEST_F(LinkedWaitTest, StretchesThatEndThePhaseOrTheSequence) {
  struct Case {
    u32 word;
    s16 phase_before;
    u32 side;
    call_list ends;
    s16 phase_after;
    s32 timer_after;
    u32 exit, closing;
    u16 marker;
    bool seconds;
  } cases[] = {
      {kPhaseEnd, 1, 1, {}, 2, 0, 0, 0, 0x5A5A, true},
      {kPhaseEnd, 0, 1, {{kLinkDecision, 1}, {kFadeUp, 0x02000000u, 1}}, 0, 300, 1, 0, 7777, true},
      {kPhaseEnd, -1, 0, {{kLinkDecision, 1}, {kFadeUp, 0x02000000u, 1}}, -1, 300, 1, 0, 2222, true},
      {kOtherMode, 0, 0, {{kLinkDecision, 2}, {kFadeUp, 0x02000000u, 1}}, 0, 300, 3, 0, 2222, true},
      {kStartClosing, 1, 0, {}, 1, 300, 0, 1, 0x5A5A, true},
      {kCountDown, 0, 0, {}, 0, 299, 0, 0, 0x5A5A, true},
  };
  for (const auto& k : cases) {
    SetUp();
    stretch(9, k.word);
    poke16(kWaitPhase, u16(k.phase_before));
    poke32(kSide, k.side);
    frame(kWaitFrame);
    const std::string at = "stretch " + std::to_string(k.word) + " phase " + std::to_string(k.phase_before);
    EXPECT_EQ(only({kLinkDecision, kFadeUp}), k.ends) << at;
    EXPECT_EQ(phase(), k.phase_after) << at;
    EXPECT_EQ(timer(), k.timer_after) << at;
    EXPECT_EQ(peek32(kExitCode), k.exit) << at;
    EXPECT_EQ(peek32(kClosingFlag), k.closing) << at;
    EXPECT_EQ(peek16(kSideTag), k.marker) << at;
    const call_list s = screen();
    const u32 secs = u32((std::max(k.timer_after, 0) + 30) / 60);
    // The digits come last even in frames that end the sequence, so the seconds are drawn after
    // the link decision and the fade. With the timer at 300 they show 330 / 60 = 5.
    EXPECT_EQ(call_list(s.end() - 2, s.end()), digits(secs / 10, secs % 10)) << at;
    TearDown();
  }
}

// The counting stretch ends the phase when its count reaches 0.
TEST_F(LinkedWaitTest, TheCountingStretchEndsThePhaseAtZero) {
  // The check is for 0 or less after the decrement, not for an exact 0: a timer that starts at 0
  // becomes -1 and still ends the phase.
  struct Case {
    s32 timer;  // before the frame's decrement
    s16 phase_after;
  } cases[] = {{2, 0}, {1, 2}, {0, 2}};
  for (const auto& k : cases) {
    SetUp();
    stretch(9, kCountDown);
    poke16(kWaitPhase, 0);
    poke32(kTimer, u32(k.timer));
    frame(kWaitFrame);
    EXPECT_EQ(timer(), k.timer - 1) << k.timer;
    EXPECT_EQ(phase(), k.phase_after) << k.timer;
    TearDown();
  }
}

// 5971 becomes 5970 and gives 6000 / 60 = 100, which is capped at 99; -40 is raised to 0 before
// rounding. 60 becomes 59 and still shows 89 / 60 = 1, while 30 becomes 29 and shows 0.
TEST_F(LinkedWaitTest, SecondsDisplayLimits) {
  struct Case {
    s32 timer;  // before the frame's decrement
    u32 text_mode;
    call_list want;
  } cases[] = {{5971, 4, digits(9, 9)}, {-40, 4, digits(0, 0)}, {61, 4, digits(0, 1)},
               {60, 4, digits(0, 1)},   {30, 4, digits(0, 0)},  {600, 5, {}}};
  for (const auto& k : cases) {
    SetUp();
    poke32(kTimer, u32(k.timer));
    poke32(kScreenMode, k.text_mode);
    // Set 0 would ask for text mode 4, so the row in mode 5 needs a panel set that keeps that
    // mode; otherwise the frame could not show that mode 5 hides the seconds.
    poke16(kPanelSet, k.text_mode == 5 ? 1 : 0);
    frame(kWaitFrame);
    const call_list s = screen();
    call_list after;
    bool seen = false;
    for (const auto& c : s) {
      if (seen) after.push_back(c);
      if (c[0] == kAgreement) seen = true;
    }
    EXPECT_EQ(after, k.want) << k.timer;
    TearDown();
  }
}

TEST_F(LinkedWaitTest, AfterThePhasesEndTheStepWaits120Frames) {
  poke16(kWaitPhase, 2);
  poke32(kTimer, 0);
  poke32(kScreenMode, 5);
  int frames = 0;
  while (peek32(kExitCode) == 0 && frames < 1000) {
    // One frame in five is paused, so 150 frames hold 30 pauses and 120 counts, taking the timer
    // from 0 to -120.
    poke16(kPause, frames % 5 == 2 ? 1 : 0);
    frame(kWaitFrame);
    ++frames;
  }
  EXPECT_EQ(frames, 150);  // 120 unpaused, 30 paused
  EXPECT_EQ(timer(), -120);
  // The music flag, 1 after the first release, keeps later frames of the wait from releasing the
  // music again; the log covers the complete run.
  EXPECT_EQ(count(kMusicRelease), 1);
  EXPECT_EQ(peek16(kMusicFlag), 1u);
  EXPECT_EQ(count(kAgreement), 0);
  EXPECT_EQ(count(kTileBlock), 0);  // no seconds in the wait
  EXPECT_EQ(only({kLinkDecision, kFadeUp}), (call_list{{kLinkDecision, 1}, {kFadeUp, 0x02000000u, 1}}));
  EXPECT_EQ(peek16(kSideTag), 7777u);
}

// A result of 1 switches to panel set 2 and carries on, 2 or more ends the sequence with decision
// 2 and exit 1, and 0 or less changes nothing. Phase 2 is set on purpose: the timer staying at 300
// shows that the closing flag is looked at before the phase's wait.
TEST_F(LinkedWaitTest, TheClosingStretch) {
  struct Case {
    s32 r;
    s16 set_after;
    u32 exit;
    call_list ends;
  } cases[] = {{0, 0, 0, {}},
               {-2, 0, 0, {}},
               {1, 2, 0, {}},
               {2, 0, 1, {{kLinkDecision, 2}, {kFadeUp, 0x02000000u, 1}}},
               {9, 0, 1, {{kLinkDecision, 2}, {kFadeUp, 0x02000000u, 1}}}};
  for (const auto& k : cases) {
    SetUp();
    poke32(kClosingFlag, 1);
    poke16(kWaitPhase, 2);  // the closing flag comes first
    poke32(kSide, 0);
    closing_r = k.r;
    frame(kWaitFrame);
    EXPECT_EQ(s16(peek16(kPanelSet)), k.set_after) << k.r;
    EXPECT_EQ(peek32(kExitCode), k.exit) << k.r;
    EXPECT_EQ(only({kLinkDecision, kFadeUp}), k.ends) << k.r;
    EXPECT_EQ(peek16(kSideTag), k.exit ? 2222u : 0x5A5Au) << k.r;
    EXPECT_EQ(timer(), 300) << k.r;
    EXPECT_EQ(count(kAgreement), 0);
    EXPECT_EQ(count(kTileBlock), 0);
    TearDown();
  }
}

using LinkedWaitDeathTest = LinkedWaitTest;

TEST_F(LinkedWaitDeathTest, AStretchTableWordThatNamesNoStretchTraps) {
  // Code 3 makes the frame read this word from entry 2; the unknown address has to stop the run,
  // not fall back to the plain countdown.
  stretch(3, 0x00C0FFECu);
  EXPECT_EXIT(run(kWaitFrame), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00C0FFEC: jump to an address that is no known instruction");
}

// The seconds' divisions by 60 and by 10 are two divides (the description
// names no multiply for them; the ones are what the tens leave), made only
// when the seconds are shown.
TEST_F(LinkedWaitTest, TheSecondsDivisionsAreDivides) {
  struct Case {
    u32 text_mode, divides;
  } cases[] = {{4, 2}, {5, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text_mode);
    SetUp();
    poke32(kScreenMode, k.text_mode);
    poke16(kPanelSet, k.text_mode == 5 ? 1 : 0);
    // The counters are running totals, so the frame's own share is the difference from the values
    // read just before it.
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    frame(kWaitFrame);
    EXPECT_EQ(kq_n_divides - divides, k.divides);
    EXPECT_EQ(kq_n_mults - mults, 0u);
    TearDown();
  }
}
