// The entry routines of the screen sequence (each prepares its screen and
// runs the next step's first frame with the step word already set) and the
// two gun-adjustment steps.
#include "guest/start_screens/tests/start_screens_test.h"

namespace {

// The sequence's words as a step routine found them on its first call.
struct seen {
  // The snapshot is filled by position in next_step, so the order of these members must stay in
  // step with the list of reads there.
  u32 step = 0, sub_mode = 0, timer = 0, aim = 0, closing = 0, count = 0;
  u16 phase = 0, panel_set = 0, stall = 0, music = 0;
};

class StepEntriesTest : public StartScreensTest {
 protected:
  seen at_next;
  void SetUp() override {
    StartScreensTest::SetUp();
    // Tests call SetUp again for each case, so the snapshot of the case before has to be dropped,
    // or a step that never ran could pass on old values.
    at_next = {};
    // Starts at 1 because the entries are expected to clear it. The words below get 0x77, which
    // tells a stored value from one left untouched.
    poke32(kAimMode, 1);
    poke32(kSubMode, 0x77);
    poke32(kTimer, 0x77);
    poke32(kClosingFlag, 0x77);
    poke32(kClosingCount, 0x77);
    poke16(kWaitPhase, 0x77);
    poke16(kPanelSet, 0x77);
    poke16(kStallTimer, 0x77);
    poke16(kMusicFlag, 0x77);
    // Mode 16 is the gun adjustment's; starting from it makes the return to mode 15 at the end of
    // step 11 visible.
    poke32(kTopMode, 16);
    poke32(kExitCode, 0);
    poke16(kSideTag, 0x5A5A);
  }
  // The next step's routine: recorded, and what it finds kept.
  void next_step(u32 addr) {
    // The words are read inside the call, not after the entry routine returns, which proves that
    // they were stored before the next step's first frame began.
    stub(addr, [this, addr](u32) {
      log.push_back({addr});
      at_next = {peek32(kStepWord),    peek32(kSubMode),      peek32(kTimer),     peek32(kAimMode),
                 peek32(kClosingFlag), peek32(kClosingCount), peek16(kWaitPhase), peek16(kPanelSet),
                 peek16(kStallTimer),  peek16(kMusicFlag)};
    });
  }
};

}  // namespace

TEST_F(StepEntriesTest, StepTwoLeavesTheChoiceScreenForTheSingleStart) {
  next_step(kSingleFrame);
  frame(kSingleEntry);
  EXPECT_EQ(log,
            (call_list{{kFillTile, 30, 25, 32, 6, 4}, {kPanelDraw, 7, 25, 0x1000C}, {kMusicRelease}, {kSingleFrame}}));
  // The entry moves the step word from its own step to the following one before the call, so the
  // frame routine already finds its own number.
  EXPECT_EQ(at_next.step, 3u);
  EXPECT_EQ(at_next.sub_mode, 2u);
  EXPECT_EQ(at_next.timer, 60u);
  EXPECT_EQ(at_next.aim, 0u);
  EXPECT_EQ(at_next.closing, 0x77u);  // untouched
}

TEST_F(StepEntriesTest, StepFourStopsTheMusicOutsideCodesSixToEleven) {
  struct Case {
    s32 code;
    bool adjust, stops;
    u32 sub_mode;
  } cases[] = {{5, false, true, 3}, {6, false, false, 3}, {11, true, false, 5}, {12, false, true, 3},
               {0, true, true, 5},  {-1, false, true, 3}, {8, false, false, 3}};
  // Codes 6 and 11 are the inner edges of the range that keeps the music, 5 and 12 the outer ones;
  // 0 and -1 stop it as well. The sub-mode does not depend on the code: it is 5 with the
  // adjustment flag set and 3 without.
  for (const auto& k : cases) {
    SetUp();
    next_step(kLinkedFrame);
    code = k.code;
    poke32(kAdjustFlag, k.adjust ? 1 : 0);
    frame(kLinkedEntry);
    call_list want{{kFillTile, 30, 25, 32, 6, 4}, {kPanelDraw, 7, 25, 0x1000C}, {kAgreement}};
    // The release belongs between the link-state query, whose answer decides it, and the next
    // step's first frame.
    if (k.stops) want.push_back({kMusicRelease});
    want.push_back({kLinkedFrame});
    EXPECT_EQ(log, want) << k.code;
    EXPECT_EQ(at_next.step, 5u);
    EXPECT_EQ(at_next.sub_mode, k.sub_mode) << k.code;
    EXPECT_EQ(at_next.timer, 60u);
    EXPECT_EQ(at_next.aim, 0u);
    EXPECT_EQ(at_next.closing, 0u);
    // As a signed word this is -16384, the countdown's reset value, which the entries of steps 6
    // and 10 store too.
    EXPECT_EQ(at_next.count, 0xFFFFC000u);
    TearDown();
  }
}

TEST_F(StepEntriesTest, AdjustmentEntriesSetUpTheScreenThenRunItsFirstFrame) {
  // Step 8: sub-mode 2 before the set-up, step 9.
  u32 sub_at_setup = 0;
  // The shared recorder logs only the call, so this stub also reads the sub-mode, which must be in
  // place before the screen is opened.
  stub(kAdjustOpen, [&](u32) {
    log.push_back({kAdjustOpen});
    sub_at_setup = peek32(kSubMode);
  });
  next_step(kAdjustFrame);
  frame(kAdjustEntry);
  EXPECT_EQ(log, (call_list{{kAdjustOpen}, {kAdjustFrame}}));
  EXPECT_EQ(sub_at_setup, 2u);
  EXPECT_EQ(at_next.step, 9u);
  EXPECT_EQ(at_next.closing, 0x77u);

  // Step 10: sub-mode 5, closing flag and countdown reset, step 11.
  SetUp();
  // SetUp has put the plain recorder back on this routine, so the reading stub is needed again.
  // Without it sub_at_setup would still hold the 2 from step 8.
  stub(kAdjustOpen, [&](u32) {
    log.push_back({kAdjustOpen});
    sub_at_setup = peek32(kSubMode);
  });
  next_step(kAdjust2Frame);
  frame(kAdjust2Entry);
  EXPECT_EQ(log, (call_list{{kAdjustOpen}, {kAdjust2Frame}}));
  EXPECT_EQ(sub_at_setup, 5u);
  EXPECT_EQ(at_next.step, 11u);
  EXPECT_EQ(at_next.closing, 0u);
  EXPECT_EQ(at_next.count, 0xFFFFC000u);
}

TEST_F(StepEntriesTest, StepNineEndsTheSequenceWhenTheAdjustmentHasEnded) {
  struct Case {
    s32 r;
    u32 side;
    bool ends;
    u16 marker;
  } cases[] = {{5, 0, false, 0x5A5A},
               {0, 1, false, 0x5A5A},
               {-1, 0, true, 2222},
               {-1, 1, true, 7777},
               {s32(0x80000000), 1, true, 7777}};
  // Only a result below zero ends the sequence: 0 and 5 go on, while -1 and the lowest 32-bit
  // value end it. The marker then depends on the side, 2222 for 0 and 7777 for 1.
  for (const auto& k : cases) {
    SetUp();
    poke32(kStepWord, 9);
    poke32(kSide, k.side);
    adjust_r = k.r;
    frame(kAdjustFrame);
    call_list want{{kAdjustStep}};
    if (k.ends) want.insert(want.end(), {{kLinkDecision, 0}, {kFadeUp, 0x02000000u, 1}});
    EXPECT_EQ(log, want) << k.r;
    EXPECT_EQ(peek16(kSideTag), k.marker) << k.r;
    EXPECT_EQ(peek32(kExitCode), k.ends ? 1u : 0u) << k.r;
    // The step word stays at 9 even when the sequence ends; the exit code alone reports it.
    EXPECT_EQ(peek32(kStepWord), 9u);
    TearDown();
  }
}

TEST_F(StepEntriesTest, StepElevenPublishesTheTimeThenReturnsToTheDecision) {
  poke32(kStepWord, 11);
  poke32(kCountdown, 0x77);
  poke32(kAdjustFlag, 1);
  poke32(kClosingFlag, 1);
  poke32(kScreenMode, 5);
  // Positive results are stored; 0 counts the last value down, below 0 too.
  const std::pair<s32, s32> frames[] = {{120, 120}, {2, 2}, {0, 1}, {0, 0}, {0, -1}, {1, 1}, {7, 7}};
  // The frames share one countdown, so their order matters. After 2 is stored, three zero results
  // take it to 1, 0 and -1, with no stop at zero; then 1 and 7 are stored over it.
  for (const auto& [r, after] : frames) {
    adjust_r = r;
    frame(kAdjust2Frame);
    EXPECT_EQ(s32(peek32(kCountdown)), after) << r;
  }
  // While the adjustment runs, the text layer must not be touched; its set-up belongs to the frame
  // that ends it.
  EXPECT_EQ(only({kClearPage, kSetTextMode, kK5m1Reg2A}), call_list{});
  EXPECT_EQ(peek32(kStepWord), 11u);

  // A negative result is neither stored nor counted down, so the countdown must keep the 7 from
  // the last frame above.
  adjust_r = -1;
  // Drops the adjustment calls of the seven frames before, so that the log holds the ending frame
  // alone.
  log.clear();
  frame(kAdjust2Frame);
  // The text layer is set up for mode 5 even though it is in mode 5.
  EXPECT_EQ(log, (call_list{{kAdjustStep}, {kClearPage}, {kSetTextMode, 5}, {kK5m1Reg2A, 255}}));
  EXPECT_EQ(peek32(kCountdown), 7u);
  EXPECT_EQ(peek32(kAdjustFlag), 0u);
  EXPECT_EQ(peek32(kClosingFlag), 0u);
  EXPECT_EQ(peek32(kTopMode), 15u);
  EXPECT_EQ(peek32(kStepWord), 12u);
}

TEST_F(StepEntriesTest, StepSixPreparesTheSecondLinkedScreen) {
  next_step(kWaitFrame);
  frame(kWaitEntry);
  EXPECT_EQ(log, (call_list{{kClearPage}, {kWaitFrame}}));
  EXPECT_EQ(at_next.step, 7u);
  EXPECT_EQ(at_next.aim, 0u);
  EXPECT_EQ(at_next.sub_mode, 3u);
  EXPECT_EQ(at_next.closing, 0u);
  EXPECT_EQ(at_next.count, 0xFFFFC000u);
  EXPECT_EQ(at_next.phase, 0u);
  EXPECT_EQ(at_next.panel_set, 0u);
  // This screen gets 300 where the entries of steps 2 and 4 set 60, and it also starts the stall
  // timer, at 600.
  EXPECT_EQ(at_next.timer, 300u);
  EXPECT_EQ(at_next.stall, 600u);
  EXPECT_EQ(at_next.music, 0u);
}
