// The model and track viewer's frame: the head's calls and their arguments,
// the model range, the free view with its recall cycle and movement, track
// playback and its controls, the settings menu, the common tail's frame
// advance and bank change, the state step and the way out.
#include <gtest/gtest.h>

#include <vector>

#include "guest/testing/routine_test.h"
#include "guest/view_screens/view_screens.h"

using namespace view_screens;

namespace {

// Runs the viewer's frame routine with the routines it calls replaced by stubs, then checks the
// logged calls and the guest memory left behind. SetUp fills the entry tables, label tables and
// track banks, a test puts its inputs into guest memory, and frame() stores the state and
// substate, empties the log and runs one frame. The stubs write nothing to guest memory, so a
// change seen in the view, the track frame or the state words comes from the routine itself.
// Table-driven tests call SetUp and TearDown around each case, since a frame leaves its substate,
// frame number and view changed.
struct vcall {
  u32 addr;
  u32 a[4];
  u32 st[8];  // the caller's stack words from sp + 16
};

// These addresses are only passed on and compared: the stubs log the pointers and read no text or
// track data through them. The spacing makes the index readable, so 0x80470120 is the label of
// substate 2.
constexpr u32 kLabelBase = 0x80470000u;
constexpr u32 kBankBase = 0x80480000u;

class ViewTest : public GuestRoutineTest {
 protected:
  // Calls in the order made. Tests index it directly for the head, whose order is fixed while the
  // notice, the track's call and the models stay the same.
  std::vector<vcall> log;

  // Besides the test framework's own call before each test, loops call this by hand, so it has to
  // put back whatever a case may have changed among the values below.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
    // The list has to hold each routine the frame calls, in all of its blocks. One handler serves
    // them all, and the address it is given tells the log entries apart.
    for (u32 r :
         {kLightSetup, kSetViewOrigin, kViewRotation, kRotationSelect, kPositionReadout, kPrintDec, kPrint, kModelDraw,
          kGroupDraw, kSteppedView, kTrackEval, kTrackOpen, kObjectPass, kClearRect, kFullDraw, kCursorUpdate})
      stub(r, [this](u32 pc) {
        vcall c{pc, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}, {}};
        // The words are copied at the moment of the call because the next call reuses the same
        // stack area. Words that a call did not pass hold leftovers, so tests compare only the
        // ones that belong to its arguments.
        for (u32 i = 0; i < 8; ++i) c.st[i] = peek32(g::r(g::SP) + 16 + 4 * i);
        log.push_back(c);
      });
    // Entry tables: which state and substate go where.
    const u32 states[8] = {kFreeView, kRecallCycle, kTail, kTail, kPlayback, kPlayback, kSettings, kSettingsRun};
    // States 0 and 6 run their one-time steps and move on to 1 and 7, which enter further into the
    // same blocks. States 4 and 5 share one entry because playback writes 5 either way. States 2
    // and 3 go straight to the tail, which is why tests of the head or tail alone use them.
    for (u32 i = 0; i < 8; ++i) poke32(kStateEntries + 4 * i, states[i]);
    const u32 subs[6] = {kStepping, kStepping, kBankList, kRewind, kWaitRelease, kWaitPress};
    // Six entries are enough: playback checks the substate against 6 before reading the table.
    // Substates 0 and 1 share the stepping block and differ in the tail, where only 0 advances the
    // frame.
    for (u32 i = 0; i < 6; ++i) poke32(kSubstateEntries + 4 * i, subs[i]);
    // The mode label is picked by the state divided by 2, so states 0 to 8 need entries 0 to 4;
    // the fifth serves the test that starts in state 8.
    for (u32 i = 0; i < 5; ++i) {
      poke32(kModeLabels + 4 * i, kLabelBase + 0x10 * i);
      poke32(kModeAttrs + 4 * i, 0xA000 + i);
    }
    for (u32 i = 0; i < 7; ++i) {
      poke32(kSubstateLabels + 4 * i, kLabelBase + 0x100 + 0x10 * i);
      poke32(kSubstateAttrs + 4 * i, 0xB000 + i);
    }
    poke32(kTrackBankCount, 8);
    // Banks lie 0x100 apart, so the pointer handed to the track's opening shows which bank was
    // chosen.
    for (u32 i = 0; i < 8; ++i) poke32(kTrackBanks + 4 * i, kBankBase + 0x100 * i);
    // A negative first number skips the model loop, which keeps model draws out of the log unless
    // a test asks for them.
    poke32(kFirstModel, u32(-1));
    poke32(kStepSize, 0x400);
    // Frame 10 of 100 is far from both ends, so the tail neither clamps it nor changes the bank
    // unless a test moves it there.
    poke16(kTrackFrames, 100);
    poke16(kTrackFrame, 10);
    view(0x1000, 0x2000, 0x3000, 0x100, 0x200, 0x300);
  }
  // Fills the current view by default, or a slot when given that slot's two addresses.
  void view(s32 x, s32 y, s32 z, u16 a1, u16 a2, u16 a3, u32 pos = kToolViewOrigin, u32 ang = kToolViewAngles) {
    poke32(pos, u32(x));
    poke32(pos + 4, u32(y));
    poke32(pos + 8, u32(z));
    poke16(ang, a1);
    poke16(ang + 2, a2);
    poke16(ang + 4, a3);
  }
  // Angles come back zero-extended, so a negative one is compared as its halfword, such as 0x9ABC.
  std::vector<u32> view_now(u32 pos = kToolViewOrigin, u32 ang = kToolViewAngles) {
    return {peek32(pos), peek32(pos + 4), peek32(pos + 8), peek16(ang), peek16(ang + 2), peek16(ang + 4)};
  }
  // The routine only reads these three words, so one setting acts as a fresh press in each later
  // frame until it is replaced.
  void input(u16 pressed, u16 held = 0, u16 repeat = 0) {
    poke16(kPressed, pressed);
    poke16(kHeld, held);
    poke16(kRepeat, repeat);
  }
  // Overwrites the state and substate left by the frame before. A failed ASSERT_TRUE returns from
  // this helper only, and the test that called it goes on.
  void frame(s32 state, s32 sub) {
    poke32(kToolPage, u32(state));
    poke32(kTimerState, u32(sub));
    log.clear();
    ASSERT_TRUE(run(0x8002EB6Cu));
    // The routine has to give back its stack frame on the way out, whichever blocks it ran.
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  std::vector<u32> addrs() const {
    std::vector<u32> v;
    for (const auto& c : log) v.push_back(c.addr);
    return v;
  }
  std::vector<vcall> calls_to(u32 addr) const {
    std::vector<vcall> v;
    for (const auto& c : log)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  s32 state() { return s32(peek32(kToolPage)); }
  s32 sub() { return s32(peek32(kTimerState)); }
  // Read as signed, the way the routine's comparisons read it, so a frame below 0 would show as
  // negative.
  s32 fr() { return s16(peek16(kTrackFrame)); }
};

// Halfwords with the top bit set show that arguments are sign-extended: 0x8123 has to arrive as
// 0xFFFF8123, while 0x0004 stays 4. State 3 with substate 2 leads straight to a tail that advances
// nothing, so the head's calls are followed by the object pass alone.
TEST_F(ViewTest, TheHeadCallsEverythingInOrderWithItsArguments) {
  poke16(kLightPower, 0x8123);
  poke16(kLightAngles, 0xFFFE);
  poke16(kLightAngles + 2, 0x0004);
  poke16(kLightAngles + 4, 0x9000);
  poke16(kLightAxes, 0xFFFF);
  poke16(kAmbient, 0x0777);
  poke16(kTrackFrame, 0xFFFB);  // -5
  view(-7, 8, 0x123456, 0x8001, 0x7FFF, 0xFFFF);
  poke32(kModelGroup, 3);
  poke32(kTrackBankIndex, 6);
  input(0);
  frame(3, 2);
  EXPECT_EQ(addrs(),
            (std::vector<u32>{kLightSetup, kTrackEval, kSetViewOrigin, kViewRotation, kRotationSelect, kPositionReadout,
                              kPrintDec, kGroupDraw, kRotationSelect, kPrintDec, kPrint, kPrint, kObjectPass}));
  const auto& sh = log[0];
  EXPECT_EQ(std::vector<u32>(sh.a, sh.a + 4), (std::vector<u32>{0xFFFF8123u, 0xFFFFFFFEu, 4, 0xFFFF9000u}));
  EXPECT_EQ(sh.st[0], 0xFFFFFFFFu);
  EXPECT_EQ(sh.st[1], 0x777u);
  EXPECT_EQ(std::vector<u32>(log[1].a, log[1].a + 4),
            (std::vector<u32>{0xFFFFFFFBu, kToolTrack, kToolViewOrigin, kToolViewAngles}));
  // Three arguments only: the fourth register is not set for this call.
  EXPECT_EQ(std::vector<u32>(log[2].a, log[2].a + 3), (std::vector<u32>{u32(-7), 8, 0x123456}));
  EXPECT_EQ(std::vector<u32>(log[3].a, log[3].a + 4), (std::vector<u32>{0xFFFF8001u, 0x7FFF, 0xFFFFFFFFu, 4}));
  EXPECT_EQ(log[4].a[0], 2u);
  EXPECT_EQ(std::vector<u32>(log[5].a, log[5].a + 4), (std::vector<u32>{30, 1, kToolViewOrigin, kToolViewAngles}));
  EXPECT_EQ(log[5].st[0], 3u);
  EXPECT_EQ(std::vector<u32>(log[6].a, log[6].a + 4), (std::vector<u32>{35, 28, 0xFFFFFFFBu, 4}));
  EXPECT_EQ(log[6].st[0], 0xE000u);
  EXPECT_EQ(log[7].a[0], 3u);
  EXPECT_EQ(log[8].a[0], 2u);
  EXPECT_EQ(std::vector<u32>(log[9].a, log[9].a + 4), (std::vector<u32>{32, 28, 6, 1}));
  EXPECT_EQ(log[9].st[0], 0xC000u);
  // Mode label of state 3 (entry 1), substate label 2.
  EXPECT_EQ(std::vector<u32>(log[10].a, log[10].a + 4), (std::vector<u32>{1, 28, kLabelBase + 0x10, 0xA001}));
  EXPECT_EQ(std::vector<u32>(log[11].a, log[11].a + 4), (std::vector<u32>{34, 27, kLabelBase + 0x120, 0xB002}));
}

// The group is set to -1 before the group's draw reads it, so the draw is still called in this
// frame, but with -1. The notice comes right after the lights, which puts it at entry 1 of the
// log.
TEST_F(ViewTest, MissingDataShowTheNoticeAndDropTheGroup) {
  poke32(kSearchResult, 1);
  poke32(kGroupResult, 1);
  poke32(kModelGroup, 2);
  input(0);
  frame(2, 2);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[1].addr, kPrint);
  EXPECT_EQ(std::vector<u32>(log[1].a, log[1].a + 4), (std::vector<u32>{14, 0, kMessage1, 0xD000}));
  EXPECT_EQ(calls_to(kGroupDraw)[0].a[0], 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kModelGroup), 0xFFFFFFFFu);
}

// The head tests for substate 1 before it turns 6 into 1, and reads the label after that. A start
// at 6 in state 2 is therefore evaluated once and already shows label 1.
TEST_F(ViewTest, TheTrackIsEvaluatedExceptInStates1And7AndSubstate1) {
  struct Case {
    s32 state, sub;
    bool evaluated;
    u32 label;
  } cases[] = {{2, 0, true, 0}, {1, 0, false, 0}, {7, 3, false, 3}, {2, 1, false, 1},
               {2, 6, true, 1}, {1, 6, false, 1}, {3, 2, true, 2},  {7, 6, false, 1}};
  for (const auto& c : cases) {
    SetUp();
    input(0);
    frame(c.state, c.sub);
    EXPECT_EQ(calls_to(kTrackEval).size(), c.evaluated ? 1u : 0u) << c.state << " " << c.sub;
    const auto labels = calls_to(kPrint);
    ASSERT_FALSE(labels.empty());
    // The substate's label is the last text the head prints, and no later block prints through
    // this routine, so it is the last entry.
    EXPECT_EQ(labels.back().a[2], kLabelBase + 0x100 + 0x10 * c.label) << c.state << " " << c.sub;
    TearDown();
  }
}

// The raise to 128 applies to first numbers from 0 to 127; a negative one draws nothing. The loop
// counts in 32 bits but passes the number cut to a signed halfword, so 0x8000 arrives as
// 0xFFFF8000 and the loop still ends after 0x8001.
TEST_F(ViewTest, ModelsFrom128UpToTheLastAreDrawnAtTheOrigin) {
  struct Case {
    s32 first, last;
    std::vector<u32> drawn;
  } cases[] = {
      {-1, 300, {}},
      {300, 299, {}},
      {128, 128, {128}},
      {130, 132, {130, 131, 132}},
      {0x8000, 0x8001, {0xFFFF8000u, 0xFFFF8001u}},
  };
  auto expect = [](s32 from, s32 to) {
    std::vector<u32> v;
    for (s32 m = from; m <= to; ++m) v.push_back(u32(m));
    return v;
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kFirstModel, u32(c.first));
    poke32(kLastModel, u32(c.last));
    input(0);
    frame(2, 2);
    std::vector<u32> drawn;
    for (const auto& d : calls_to(kModelDraw)) {
      drawn.push_back(d.a[0]);
      EXPECT_EQ(std::vector<u32>(d.a + 1, d.a + 4), (std::vector<u32>{0, 0, 0}));
      EXPECT_EQ(std::vector<u32>(d.st, d.st + 3), (std::vector<u32>{0, 0, 0}));
    }
    EXPECT_EQ(drawn, c.drawn) << c.first;
    TearDown();
  }
  SetUp();
  // Starting at 5, the loop is raised to 128 and draws 73 models, 128 to 200 inclusive.
  poke32(kFirstModel, 5);
  poke32(kLastModel, 200);
  input(0);
  frame(2, 2);
  std::vector<u32> drawn;
  for (const auto& d : calls_to(kModelDraw)) drawn.push_back(d.a[0]);
  EXPECT_EQ(drawn, expect(128, 200));
}

// Halving rounds toward zero, so 3 gives 1 and -3 gives -1. A speed of 1 would give 0 and stop
// vertical movement, hence its own case.
TEST_F(ViewTest, TheFreeViewMovesWithHalfTheSpeedVertically) {
  struct Case {
    s32 speed, vertical;
  } cases[] = {{1, 1}, {3, 1}, {-3, -1}, {0, 0}, {0x400, 0x200}, {2, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kStepSize, u32(c.speed));
    input(0, 0x0C44);
    frame(1, 2);
    const auto m = calls_to(kSteppedView);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(std::vector<u32>(m[0].a, m[0].a + 4),
              (std::vector<u32>{0x0C44, u32(c.vertical), u32(c.speed), u32(c.speed)}));
    // After two button masks come pointers, not values: the three position words and the first two
    // angles, for the callee to work on in place.
    EXPECT_EQ(std::vector<u32>(m[0].st, m[0].st + 7),
              (std::vector<u32>{0x80, 0x100, kToolViewOrigin, kToolViewOrigin + 4, kToolViewOrigin + 8, kToolViewAngles,
                                kToolViewAngles + 2}));
    TearDown();
  }
}

// State 0 clears the area, sets substate 1 and becomes state 1, whose entry lies past those steps.
// The second frame starts in state 1 and so finds no clearing call.
TEST_F(ViewTest, TheFreeViewClearsTheMenuAreaOnItsFirstFrameOnly) {
  input(0);
  frame(0, 3);
  const auto c = calls_to(kClearRect);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(std::vector<u32>(c[0].a, c[0].a + 4), (std::vector<u32>{1, 1, 20, 14}));
  EXPECT_EQ(state(), 1);
  EXPECT_EQ(sub(), 1);
  // The view values twice: by the head and after the movement.
  EXPECT_EQ(calls_to(kPositionReadout).size(), 2u);
  frame(1, 1);
  EXPECT_TRUE(calls_to(kClearRect).empty());
  EXPECT_EQ(state(), 1);
}

// The phase goes 0, 1, 2 and back to 0. Only the first press saves the view, so the zeroed view of
// the second never reaches the backup and the third brings 1 to 6 back. The stored slot is only
// read.
TEST_F(ViewTest, ThreePressesCycleStoredOriginAndTheViewBefore) {
  view(1, 2, 3, 4, 5, 6);
  view(11, 12, 13, 14, 15, 16, kStoredViewOrigin, kStoredViewAngles);
  poke32(kViewRecall, 0);
  input(0x100);
  frame(1, 1);
  EXPECT_EQ(view_now(), (std::vector<u32>{11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(view_now(kBackupPosition, kBackupAngles), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(peek32(kViewRecall), 1u);
  frame(1, 1);
  EXPECT_EQ(view_now(), (std::vector<u32>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(peek32(kViewRecall), 2u);
  frame(1, 1);
  EXPECT_EQ(view_now(), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(peek32(kViewRecall), 0u);
  EXPECT_EQ(view_now(kStoredViewOrigin, kStoredViewAngles), (std::vector<u32>{11, 12, 13, 14, 15, 16}));
}

// The masks are 0xFF80 and 0xFF00, so 0x12B4 becomes 0x1280 and 0x56F8 becomes 0x5600, while the
// third angle is cleared. Bits 0x3000 lie outside every test of the block, which leaves the phase
// at 2.
TEST_F(ViewTest, OtherPressesResetTheCycleOrSquareTheAngles) {
  struct Case {
    u16 pressed;
    std::vector<u32> view, stored;
  } cases[] = {
      // Bit 0x200 stores the view in slot S (and advances the state).
      {0x200, {1, 2, 3, 0x12B4, 0x56F8, 0x9ABC}, {1, 2, 3, 0x12B4, 0x56F8, 0x9ABC}},
      // Any bit of 0xCFF squares the angles: the first keeps bit 7, the second not.
      {0x001, {1, 2, 3, 0x1280, 0x5600, 0}, {0, 0, 0, 0, 0, 0}},
      {0x080, {1, 2, 3, 0x1280, 0x5600, 0}, {0, 0, 0, 0, 0, 0}},
      {0x400, {1, 2, 3, 0x1280, 0x5600, 0}, {0, 0, 0, 0, 0, 0}},
      {0x800, {1, 2, 3, 0x1280, 0x5600, 0}, {0, 0, 0, 0, 0, 0}},
      {0x3000, {1, 2, 3, 0x12B4, 0x56F8, 0x9ABC}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    view(1, 2, 3, 0x12B4, 0x56F8, 0x9ABC);
    view(0, 0, 0, 0, 0, 0, kStoredViewOrigin, kStoredViewAngles);
    poke32(kViewRecall, 2);
    input(c.pressed);
    frame(1, 1);
    EXPECT_EQ(view_now(), c.view) << c.pressed;
    EXPECT_EQ(view_now(kStoredViewOrigin, kStoredViewAngles), c.stored) << c.pressed;
    EXPECT_EQ(peek32(kViewRecall), c.pressed == 0x3000 ? 2u : 0u) << c.pressed;
    TearDown();
  }
}

// The block's own step comes before the tail's: 0 becomes 1 and then 2, and 6 becomes 7, then 8,
// which wraps to 0. State 5 gains only one because playback rewrites it to 5 first.
TEST_F(ViewTest, AStateStepInTheFrameOfAFirstBlockStepAddsTwo) {
  struct Case {
    s32 state, after;
  } cases[] = {{0, 2}, {6, 0}, {5, 6}, {7, 0}, {3, 4}};
  for (const auto& c : cases) {
    SetUp();
    input(0x200);
    frame(c.state, 1);
    EXPECT_EQ(state(), c.after) << c.state;
    TearDown();
  }
}

TEST_F(ViewTest, PlaybackEntersThroughTheSubstateOrAsksForTheNextBank) {
  // Bit 0x2: next bank at the tail.
  poke32(kTrackBankIndex, 7);
  // The press sets the track frame to the frame count, 100. The tail then finds the frame at or
  // past the count, moves the bank from 7 to 8, wraps it to 0, opens it and resets the frame.
  input(0x2);
  frame(4, 3);
  EXPECT_EQ(state(), 5);
  EXPECT_EQ(sub(), 2);
  EXPECT_EQ(peek32(kBankRequest), 1u);
  EXPECT_EQ(peek32(kTrackBankIndex), 0u);  // bank 7 of 8 wraps to 0
  const auto open = calls_to(kTrackOpen);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(std::vector<u32>(open[0].a, open[0].a + 4), (std::vector<u32>{kBankBase, 0, kToolTrack, kTrackFrames}));
  EXPECT_EQ(fr(), 0);
  // A substate of 6 or more skips the blocks.
  input(0);
  poke16(kTrackFrame, 10);
  frame(5, 7);
  EXPECT_EQ(state(), 5);
  EXPECT_EQ(sub(), 7);
  EXPECT_EQ(fr(), 10);
}

// The tail runs in the same frame as the control, so a new substate acts at once: "step play" sets
// 0 and moves 10 to 11, and "release" sets 5 and moves 50 to 49. In "step both" the two steps
// cancel. In "rewind play" bit 0x4 is tested after 0x1, so substate 0 replaces 4.
TEST_F(ViewTest, PlaybackControlsSetSubstateFrameAndBankRequest) {
  struct Case {
    const char* what;
    s32 sub;
    u16 pressed, held, repeat;
    s16 frame, count;
    s32 sub_after;
    s16 frame_after;
    u32 request;  // 0xFF: unchanged
    bool opened;
  } cases[] = {
      // Bank list (substate 2): the bank rows cleared; 0x4 holds, 0x800 asks for the next bank.
      {"list", 2, 0, 0, 0, 10, 100, 2, 10, 0xFF, false},
      {"list hold", 2, 0x4, 0, 0, 10, 100, 1, 10, 0xFF, false},
      {"list next", 2, 0x800, 0, 0, 10, 100, 2, 10, 1, false},
      // Stepping (substates 0 and 1).
      {"step last frame", 1, 0x1, 0, 0, 99, 100, 2, 0, 0, true},
      {"step not last", 1, 0x1, 0, 0, 98, 100, 1, 98, 0xFF, false},
      {"step forward", 1, 0, 0, 0x8, 10, 100, 6, 11, 0xFF, false},
      {"step back", 1, 0, 0, 0x400, 10, 100, 6, 9, 0xFF, false},
      {"step back at 0", 1, 0, 0, 0x400, 0, 100, 6, 0, 0xFF, false},
      {"step both", 1, 0, 0, 0x408, 10, 100, 6, 10, 0xFF, false},
      {"step play", 1, 0x4, 0, 0, 10, 100, 0, 11, 0xFF, false},
      {"step next bank", 1, 0x800, 0, 0, 10, 100, 2, 10, 1, false},
      // Rewind (substate 3): frame 0, then 0x1 held plays on, 0x4 plays.
      {"rewind", 3, 0, 0, 0, 50, 100, 3, 0, 0, false},
      {"rewind held", 3, 0, 0x1, 0, 50, 100, 4, 1, 0, false},
      {"rewind play", 3, 0x4, 0x1, 0, 50, 100, 0, 1, 0, false},
      // Waiting for release (4) and press (5) of bit 0x1.
      {"release", 4, 0, 0, 0, 50, 100, 5, 49, 0xFF, false},
      {"still held", 4, 0, 0x1, 0, 50, 100, 4, 51, 0xFF, false},
      {"press", 5, 0, 0x1, 0, 50, 100, 4, 51, 0xFF, false},
      {"no press", 5, 0, 0, 0, 50, 100, 5, 49, 0xFF, false},
  };
  for (const auto& c : cases) {
    SetUp();
    // The routine writes only 0 or 1 here, so 0xFF still in place proves that the request was not
    // touched.
    poke32(kBankRequest, 0xFF);
    poke16(kTrackFrame, u16(c.frame));
    poke16(kTrackFrames, u16(c.count));
    input(c.pressed, c.held, c.repeat);
    frame(5, c.sub);
    EXPECT_EQ(state(), 5) << c.what;
    EXPECT_EQ(sub(), c.sub_after) << c.what;
    EXPECT_EQ(fr(), c.frame_after) << c.what;
    EXPECT_EQ(peek32(kBankRequest), c.request) << c.what;
    EXPECT_EQ(calls_to(kTrackOpen).size(), c.opened ? 1u : 0u) << c.what;
    const auto cleared = calls_to(kClearRect);
    EXPECT_EQ(cleared.size(), c.sub == 2 ? 1u : 0u) << c.what;
    if (!cleared.empty()) {
      EXPECT_EQ(std::vector<u32>(cleared[0].a, cleared[0].a + 4), (std::vector<u32>{1, 1, 21, 8}));
    }
    TearDown();
  }
}

// In substate 0, frame 8 of 10 becomes 9, the last, and the substate turns to 6; frame 9 becomes
// 10, misses that test and opens the next bank. Substate 4 clamps instead: 12 becomes 13, then 9.
// Substate 5 stops at 0 and turns to 2. With a count of 0, frame 0 already reaches the count and
// changes the bank.
TEST_F(ViewTest, TheTailAdvancesTheFrameAndChangesTheBank) {
  struct Case {
    s32 sub;
    s16 frame, count;
    s32 bank, banks;
    s16 frame_after;
    s32 sub_after, bank_after;
  } cases[] = {
      {0, 8, 10, 0, 8, 9, 6, 0},  {0, 9, 10, 0, 8, 0, 0, 1},  {4, 9, 10, 0, 8, 9, 4, 0},  {4, 3, 10, 0, 8, 4, 4, 0},
      {4, 12, 10, 0, 8, 9, 4, 0}, {5, 1, 10, 0, 8, 0, 2, 0},  {5, 5, 10, 0, 8, 4, 5, 0},  {5, -3, 10, 0, 8, 0, 2, 0},
      {2, 0, 0, 3, 8, 0, 2, 4},   {2, 10, 10, 7, 8, 0, 2, 0}, {2, 10, 10, 2, 2, 0, 2, 0}, {3, 5, 10, 1, 8, 5, 3, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kTrackFrame, u16(c.frame));
    poke16(kTrackFrames, u16(c.count));
    poke32(kTrackBankIndex, u32(c.bank));
    poke32(kTrackBankCount, u32(c.banks));
    input(0);
    frame(2, c.sub);
    EXPECT_EQ(fr(), c.frame_after) << c.sub << " " << c.frame;
    EXPECT_EQ(sub(), c.sub_after) << c.sub << " " << c.frame;
    EXPECT_EQ(s32(peek32(kTrackBankIndex)), c.bank_after) << c.sub << " " << c.frame;
    const bool opened = c.bank_after != c.bank || c.banks == 2;
    const auto open = calls_to(kTrackOpen);
    EXPECT_EQ(open.size(), opened ? 1u : 0u) << c.sub << " " << c.frame;
    if (!open.empty()) {
      // The pointer is looked up after the wrap, so it has to match the bank number left in
      // memory.
      EXPECT_EQ(open[0].a[0], kBankBase + 0x100u * u32(c.bank_after));
    }
    TearDown();
  }
}

// The head evaluates the track before the tail advances it, so frame 9, reached in the first tail,
// is not evaluated until the next frame. Substate 6 allows that one evaluation, then becomes 1,
// which holds the view.
TEST_F(ViewTest, SubstateSixEvaluatesOnceMoreThenHolds) {
  poke16(kTrackFrame, 8);
  poke16(kTrackFrames, 10);
  input(0);
  frame(2, 0);
  EXPECT_EQ(fr(), 9);
  EXPECT_EQ(sub(), 6);
  poke32(kTimerState, 6);
  frame(2, 6);
  const auto e = calls_to(kTrackEval);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].a[0], 9u);
  EXPECT_EQ(sub(), 1);
  frame(2, 1);
  EXPECT_TRUE(calls_to(kTrackEval).empty());
}

// The first frame draws the menu and also runs the cursor update. Each step is one repeat bit
// minus its opposite, so 0x0060 gives 1 and 1, 0x0090 gives -1 and -1, and 0x00F0 cancels to 0.
TEST_F(ViewTest, TheSettingsMenuIsDrawnOnceThenRunWithTheRepeatBits) {
  input(0, 0, 0x0060);
  poke32(kViewRecall, 2);
  frame(6, 4);
  const auto d = calls_to(kFullDraw);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(std::vector<u32>(d[0].a, d[0].a + 4), (std::vector<u32>{1, 1, 20, 14}));
  EXPECT_EQ(d[0].st[0], kSettingsMenu);
  EXPECT_EQ(state(), 7);
  EXPECT_EQ(sub(), 1);
  EXPECT_EQ(peek32(kViewRecall), 0u);
  struct Case {
    u16 pressed, repeat;
    u32 step, activate, value;
  } cases[] = {{0, 0x0060, 1, 0, 1}, {0x0008, 0x0090, u32(-1), 8, u32(-1)}, {0xFFFF, 0x00F0, 0, 8, 0}, {0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    // Bit 0x100 is masked out so that no case swaps the view. Bit 0x200 may stay: the state step
    // it causes is overwritten by the next frame() call.
    input(c.pressed & 0xFEFF, 0, c.repeat);
    frame(7, 1);
    EXPECT_TRUE(calls_to(kFullDraw).empty());
    const auto u = calls_to(kCursorUpdate);
    ASSERT_EQ(u.size(), 1u);
    EXPECT_EQ(std::vector<u32>(u[0].a, u[0].a + 4), (std::vector<u32>{1, 1, 20, 14}));
    EXPECT_EQ(std::vector<u32>(u[0].st, u[0].st + 4), (std::vector<u32>{kSettingsMenu, c.step, c.activate, c.value}))
        << c.repeat;
  }
}

// Unlike the free view's cycle, this has two sides: phase 1 brings the backup back, and any other
// phase, 2 included, saves the view and loads the stored one.
TEST_F(ViewTest, TheSettingsMenuSwapsTheViewWithTheStoredOne) {
  view(1, 2, 3, 4, 5, 6);
  view(11, 12, 13, 14, 15, 16, kStoredViewOrigin, kStoredViewAngles);
  input(0x100);
  frame(6, 1);  // first frame: the phase starts at 0
  EXPECT_EQ(view_now(), (std::vector<u32>{11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(view_now(kBackupPosition, kBackupAngles), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(peek32(kViewRecall), 1u);
  frame(7, 1);
  EXPECT_EQ(view_now(), (std::vector<u32>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(peek32(kViewRecall), 0u);
  poke32(kViewRecall, 2);
  frame(7, 1);
  EXPECT_EQ(view_now(), (std::vector<u32>{11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(peek32(kViewRecall), 1u);
}

// Leaving needs both bits in the held word, while the state step reads the pressed word; that is
// why 0x200 held alone changes neither. The first case does both in one frame, and 0x77 marks a
// mode word left as it was.
TEST_F(ViewTest, HoldingBothLeaveBitsEndsTheModeAfterTheFramesWork) {
  struct Case {
    u16 pressed, held;
    u32 mode;
    s32 state;
  } cases[] = {{0x200, 0x300, 3, 4}, {0, 0x300, 3, 3}, {0, 0x100, 0x77, 3}, {0, 0x200, 0x77, 3}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kModeWord, 0x77);
    input(c.pressed, c.held);
    frame(3, 2);
    EXPECT_EQ(peek32(kModeWord), c.mode) << c.held;
    EXPECT_EQ(state(), c.state) << c.held;
    EXPECT_EQ(log.back().addr, kObjectPass);
    TearDown();
  }
}

// The range test is unsigned, so -1 fails it just as 8 does and no table entry is read. The press
// then takes 8 to 9, which wraps to 0, and -1 to 0.
TEST_F(ViewTest, StatesFromEightOnRunOnlyTheHeadAndTheTail) {
  input(0x300);
  frame(8, 2);
  EXPECT_EQ(state(), 0);
  EXPECT_TRUE(calls_to(kSteppedView).empty());
  EXPECT_TRUE(calls_to(kCursorUpdate).empty());
  frame(-1, 2);
  EXPECT_EQ(state(), 0);
}

using ViewDeathTest = ViewTest;

TEST_F(ViewDeathTest, AnEntryThatIsNoPlaceOfTheRoutineEndsAtTheTrap) {
  // State 3's entry now holds an address that matches none of the routine's places, so the jump is
  // handed to the core. The message names 0x8002EDF8 because the routine sets that address just
  // before jumping.
  poke32(kStateEntries + 4 * 3, 0x8002EE10u);
  input(0);
  // The frame runs in a child process, so the exit ends only that process and the remaining tests
  // still run.
  EXPECT_EXIT(frame(3, 2), testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] f0 at 0x8002EDF8 -> 0x8002EE10: entry inside a routine at an address that is no named entry");
}

}  // namespace
