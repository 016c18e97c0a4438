// The panel screens of modes 20 and 22: the set-ups' calls in order with
// their arguments, the end-point, the sound-21 test, the hand-over restart,
// the steps' timeline with and without pause, mode 22's link steps, and the
// mode that runs the hand-over alone.
#include <gtest/gtest.h>

#include "guest/play_end/play_end.h"
#include "guest/testing/routine_test.h"

using namespace play_end;

namespace {

// The block kSoundSet points to; its halfword at + 2 is the switch that the set-ups test before
// they request sound 21.
constexpr u32 kSounds = 0x80241000u;
constexpr u32 kWaitState = 0x80014E50u;  // an entry of the state table
constexpr u32 kAnswerState = 0x80014F3Cu;

// A call cut down to its address and first three arguments, for comparison with the expected
// lists.
struct call {
  u32 addr, a0, a1, a2;
  bool operator==(const call& o) const { return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2; }
};
std::ostream& operator<<(std::ostream& os, const call& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << "," << c.a1 << "," << c.a2 << "}" << std::dec;
}

// The fixture stubs the services and fills the first two state-table entries. The state word
// starts at 1, which selects kAnswerState, while a restarted hand-over is in state 0 and runs
// kWaitState; which of the two is called thus tells whether a restart took place.
class PanelScreensTest : public GuestRoutineTest {
 protected:
  u32 state_result = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    state_result = 0;
    for (u32 a :
         {kSoundSetup, kCopyRefs, kDisplayBits, kReset, kScrollClear, kFadeDown, kFadeUp, kClearPage, kPlayFiling,
          kGameEnd, kBackdrop, kSetTextMode, kPanelDraw, kSoundRequest, kSelectSet, kLinkReceive, kLinkSend})
      stub(a);
    // The result is read when the stub is called, so a test can set state_result after SetUp.
    stub(kWaitState, [this](u32) { g::r(g::V0, state_result); });
    stub(kAnswerState, [this](u32) { g::r(g::V0, state_result); });
    poke32(kStateTable + 0, kWaitState);
    poke32(kStateTable + 4, kAnswerState);
    poke32(kSoundSet, kSounds);
    poke16(kSounds + 2, 1);
    poke32(kGamePart, 2);
    poke32(kStagePoint, 3);
    // State 1 and counter 5 differ from the 0 and 240 that a restart writes, so a skipped restart
    // can be told from one that was made.
    poke32(kState, 1);
    poke32(kCounter, 5);
    poke32(kTopMode, 19);
  }
  // The calls made, with the arguments each callee takes.
  std::vector<call> seen() const {
    // Registers a callee does not take still hold leftovers from earlier code, so they are
    // recorded as 0. Only the first n arguments count in the comparison.
    std::vector<call> v;
    for (const auto& c : calls()) {
      int n = 0;
      if (c.addr == kDisplayBits || c.addr == kFadeDown || c.addr == kFadeUp) n = 2;
      if (c.addr == kGameEnd || c.addr == kBackdrop || c.addr == kSetTextMode || c.addr == kSelectSet) n = 1;
      if (c.addr == kPanelDraw || c.addr == kSoundRequest) n = 3;
      v.push_back({c.addr, n > 0 ? c.a[0] : 0, n > 1 ? c.a[1] : 0, n > 2 ? c.a[2] : 0});
    }
    return v;
  }
  // Builds the expected call list. Two entries depend on the case: the scroll clear of mode 22
  // right after the reset, and the sound request just before the sound set is selected. The step
  // is last because the set-ups call it directly.
  static std::vector<call> setup_calls(bool credit, u32 end_point, bool sound, u32 step, u32 sound_pos) {
    std::vector<call> v = {{kSoundSetup, 0, 0, 0}, {kCopyRefs, 0, 0, 0}, {kDisplayBits, 0, 0, 0}, {kReset, 0, 0, 0}};
    if (credit) v.push_back({kScrollClear, 0, 0, 0});
    v.insert(v.end(), {{kFadeDown, kFadeBlack, 20, 0},
                       {kClearPage, 0, 0, 0},
                       {kPlayFiling, 0, 0, 0},
                       {kGameEnd, end_point, 0, 0},
                       {kBackdrop, 0, 0, 0},
                       {kSetTextMode, 6, 0, 0},
                       {kPanelDraw, 4, 13, 9},
                       {kDisplayBits, 0, 1, 0}});
    if (sound) v.push_back({kSoundRequest, 21, sound_pos, 0});
    v.push_back({kSelectSet, 1, 0, 0});
    v.push_back({step, 0, 0, 0});
    return v;
  }
};

}  // namespace

TEST_F(PanelScreensTest, SetUpsCallTheirServicesInOrder) {
  struct row {
    u32 setup, step;
    bool credit;
    u32 part, point, end_point;
    u16 link_flag;
    bool restarts;
    u32 mode;
  };
  // The end-point of mode 20 is 3 * (part - 1) - 1 + point: part 2, point 3 gives 3 - 1 + 3 = 5,
  // and part 0, point 0 wraps to 0xFFFFFFFC, which is -4. For mode 22 the same formula would give
  // 8 from part 3, point 3, so the expected 9 shows that it is a constant there.
  const row rows[] = {
      {kContinueEndSetup, kContinueEndStep, false, 1, 1, 0, 0, true, 20},
      {kContinueEndSetup, kContinueEndStep, false, 2, 3, 5, 1, true, 20},  // mode 20 ignores the link flag
      {kContinueEndSetup, kContinueEndStep, false, 0, 0, 0xFFFFFFFCu, 0, true, 20},
      {kCreditEndSetup, kCreditEndStep, true, 3, 3, 9, 0, true, 22},
      {kCreditEndSetup, kCreditEndStep, true, 3, 3, 9, 1, false, 22},
  };
  for (const row& r : rows) {
    SetUp();
    // The real step would already count one frame down, so it is stubbed to leave the set-up's own
    // values to be checked.
    stub(r.step);
    poke32(kGamePart, r.part);
    poke32(kStagePoint, r.point);
    poke16(kCoinLink, r.link_flag);
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(r.setup));
    SCOPED_TRACE(testing::Message() << std::hex << r.setup << " " << r.part << " " << r.point << " " << r.link_flag);
    // The set-up's frame is 32 bytes, and the position argument points 16 bytes into it.
    EXPECT_EQ(seen(), setup_calls(r.credit, r.end_point, true, r.step, kStackTop - 32 + 16));
    EXPECT_EQ(peek32(kScreenCount), 240u);
    EXPECT_EQ(peek32(kState), r.restarts ? 0u : 1u);
    EXPECT_EQ(peek32(kCounter), r.restarts ? 240u : 5u);
    EXPECT_EQ(peek32(kTopMode), r.mode);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PanelScreensTest, Sound21OnlyForTheOwnRecordWithTheSwitchOn) {
  struct row {
    u32 local, side0, side1;
    u16 sound_switch;
    bool sound;
  };
  // The set-up looks at the flags of the record that the local index names. Index 0 needs a clear
  // side bit and index 1 a set one, so the first two rows request the sound and the swapped flags
  // do not. The 0x8000 row shows that any non-zero switch will do.
  const row rows[] = {
      {0, 0, kSideBit, 1, true},  {1, 0, kSideBit, 1, true},  {0, kSideBit, 0, 1, false},
      {1, kSideBit, 0, 1, false}, {0, 0, kSideBit, 0, false}, {1, 0, kSideBit, 0x8000, true},
  };
  for (const row& r : rows) {
    SetUp();
    stub(kContinueEndStep);
    poke32(kLocalIndex, r.local);
    poke32(kFlags0, r.side0 | 0x1234);
    poke32(kFlags1, r.side1 | 0x1234);
    poke16(kSounds + 2, r.sound_switch);
    ASSERT_TRUE(run(kContinueEndSetup));
    EXPECT_EQ(count(kSoundRequest), r.sound ? 1 : 0) << r.local << " " << r.side0 << " " << r.sound_switch;
    // Sound set 1 is selected whether or not the sound was requested.
    EXPECT_EQ(count(kSelectSet), 1);
    TearDown();
  }
}

TEST_F(PanelScreensTest, ScreenRunsItsTimelineThenSelectsMode10) {
  for (u32 setup : {kContinueEndSetup, kCreditEndSetup}) {
    SetUp();
    std::vector<s32> fades, clears, ends;
    stub(kFadeUp, [&](u32) { fades.push_back(g::rds32(kScreenCount)); });
    stub(kClearPage, [&](u32) { clears.push_back(g::rds32(kScreenCount)); });
    stub(kReset, [&](u32) { ends.push_back(g::rds32(kScreenCount)); });
    poke32(kScreenCount, 999);
    ASSERT_TRUE(run(setup));
    const u32 step = setup == kContinueEndSetup ? kContinueEndStep : kCreditEndStep;
    // The set-up has already run one step, 240 to 239, so 240 more are needed to reach -1.
    int steps = 1;
    while (peek32(kTopMode) != 10 && steps < 400) {
      ASSERT_TRUE(run(step));
      ++steps;
    }
    EXPECT_EQ(steps, 241);
    EXPECT_EQ(fades, std::vector<s32>{41});
    EXPECT_EQ(clears, (std::vector<s32>{999, 1}));  // the set-up's clear, then the step's
    // The set-up resets the statistics before it loads the countdown, so it sees the old 999; the
    // second reset belongs to the last step.
    EXPECT_EQ(ends, (std::vector<s32>{999, -1}));
    EXPECT_EQ(calls_of(kFadeUp)[0].a[0], kFadeBlack);
    // Begun at 41, a fade of 40 frames reaches down to count 1, where the text is cleared.
    EXPECT_EQ(calls_of(kFadeUp)[0].a[1], 40u);
    const auto bits = calls_of(kDisplayBits).back();
    EXPECT_EQ(bits.a[0], 1u);
    EXPECT_EQ(bits.a[1], 1u);
    // The set-up puts the state word to 0 and the stub never changes it, so all 241 steps, the
    // last included, run kWaitState.
    EXPECT_EQ(count(kWaitState), 241);  // the hand-over state every frame
    TearDown();
  }
}

TEST_F(PanelScreensTest, PauseHoldsTheCountdownButNotTheHandover) {
  struct row {
    s32 count_in;
    s16 pause;
    s32 count_out;
    std::vector<u32> timed;
    u32 mode;
  };
  // The count is lowered first and tested afterwards, so 42 triggers the fade at 41, 2 the clear
  // at 1, and 0 the end at -1, while 1 passes through 0 with no call. The paused rows use 1 and -1
  // since any non-zero halfword pauses.
  const row rows[] = {
      {42, 0, 41, {kFadeUp}, 20}, {2, 0, 1, {kClearPage}, 20},
      {1, 0, 0, {}, 20},          {0, 0, -1, {kReset, kDisplayBits}, 10},
      {42, 1, 42, {}, 20},        {0, -1, 0, {}, 20},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kTopMode, 20);
    poke32(kScreenCount, u32(r.count_in));
    poke16(kPause, u16(r.pause));
    ASSERT_TRUE(run(kContinueEndStep));
    // The hand-over's state routine comes first in every row, paused or not, and the timed calls
    // follow it.
    std::vector<u32> want = {kAnswerState};
    want.insert(want.end(), r.timed.begin(), r.timed.end());
    EXPECT_EQ(called_addrs(), want) << r.count_in << " " << r.pause;
    EXPECT_EQ(s32(peek32(kScreenCount)), r.count_out);
    EXPECT_EQ(peek32(kTopMode), r.mode);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PanelScreensTest, Mode22WithTheLinkFlagRunsTheLinkStepsInstead) {
  struct row {
    u16 link_flag;
    std::vector<u32> calls;
  };
  // The flag is tested as a whole halfword, so 0x8000 selects the link steps just as 1 does.
  const row rows[] = {{1, {kLinkReceive, kLinkSend}}, {0x8000, {kLinkReceive, kLinkSend}}, {0, {kAnswerState}}};
  for (const row& r : rows) {
    SetUp();
    poke16(kCoinLink, r.link_flag);
    poke32(kScreenCount, 100);
    ASSERT_TRUE(run(kCreditEndStep));
    EXPECT_EQ(called_addrs(), r.calls) << r.link_flag;
    // The countdown goes on by one frame on either path.
    EXPECT_EQ(peek32(kScreenCount), 99u);
    TearDown();
  }
}

TEST_F(PanelScreensTest, HandoverModeEndsWhenTheStateRoutineReportsOver) {
  struct row {
    u32 result;
    u32 mode;
  };
  // Any non-zero result ends the mode, even one with only the top bit set; 0 leaves mode 7 in
  // place.
  const row rows[] = {{0, 7}, {1, 10}, {0x80000000u, 10}};
  for (const row& r : rows) {
    SetUp();
    poke32(kTopMode, 7);
    // The pause is set and the countdown loaded to show that this mode heeds neither: it still
    // ends, and the 100 stays.
    poke32(kScreenCount, 100);
    poke16(kPause, 1);
    state_result = r.result;
    ASSERT_TRUE(run(kHandoverMode));
    EXPECT_EQ(peek32(kTopMode), r.mode) << r.result;
    EXPECT_EQ(count(kDisplayBits), r.result ? 1 : 0);
    EXPECT_EQ(count(kAnswerState), 1);
    EXPECT_EQ(peek32(kScreenCount), 100u);
    TearDown();
  }
}

TEST_F(PanelScreensTest, StateWordOutsideTheTableTraps) {
  poke32(kState, 9);
  // State 9 reads its routine address from byte 4 * 9 = 36 of the table, so that word is filled
  // with the address the call must trap on. The death test runs the step in a child process, so
  // the exit does not stop the other tests.
  poke32(kStateTable + 36, 0x80001234u);
  EXPECT_EXIT(run(kContinueEndStep), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}
