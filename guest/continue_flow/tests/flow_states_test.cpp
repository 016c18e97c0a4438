// The flow states: the start values and state 1 run at once; the wait, the
// prompt's set-up and its voice; credits restarting the countdown and
// opening YES; the YES and NO boxes; the closing timers and their results.
#include "guest/continue_flow/tests/flow_test.h"

using namespace continue_flow;

namespace {

class FlowStatesTest : public FlowTest {
 protected:
  static constexpr u32 kSet = 0x80500000u;  // the sound set's four halfwords
  void SetUp() override {
    FlowTest::SetUp();
    log_calls({kCoinsToCredits, kForcedRefresh, kStatusDisplay, kStatsLeave, kClearPage, kSetTextMode, kTileBlock,
               kViewVoice, kPayCredits, kAutoFireOpen, kFadeUp});
    // The position must be read during the call: it lies in the caller's stack frame, which is
    // given up once the state returns. The second check asks that all 12 bytes lie between the
    // current stack pointer and the top of the stack.
    stub(kSoundRequest, [this](u32) {
      log.push_back(now(kSoundRequest));
      const u32 p = g::r(g::A1);
      position = {peek32(p), peek32(p + 4), peek32(p + 8)};
      position_in_frame = p >= g::r(g::SP) && p + 12 <= kStackTop;
    });
    // Comes before the pokes, as the fill would overwrite flow words set earlier. Later checks
    // compare untouched words with this fill.
    fill_block();
    poke32(kSoundSet, kSet);
    // The second halfword of the sound set switches the prompt voice on; zero there means no
    // request.
    poke16(kSet + 2, 1);
    poke32(kLocalIndex, 0);
    poke32(record(0) + PR_FLAGS, 0x2000);
    // Bit 1 is set here and clear in record 0. Since it selects the voice code, the expected 19
    // shows that the local record was read; this one would give 20.
    poke32(record(1) + PR_FLAGS, 0x80002002u);
  }
  std::vector<u32> position;
  bool position_in_frame = false;
  // A flag of 1 is a shot on the screen, 2 one off the screen and 0 no shot.
  void shot(s32 flag, u16 x, u16 y) {
    poke32(kShotFlag, u32(flag));
    poke16(kShotX, x);
    poke16(kShotY, y);
  }
};

TEST_F(FlowStatesTest, StateZeroSetsTheStartValuesThenRunsStateOne) {
  std::vector<u32> seen;
  // The snapshot is taken inside state 1, which proves that the start values are in place before
  // state 1 runs. Looking after the return could not tell the order.
  stub(kState1, [&](u32) {
    for (u32 a = kFlowState; a <= kAnimCounter; a += 4) seen.push_back(peek32(a));
    // State 0 must not pass this 2 on. It returns 0, so the handler does not take the leaving exit
    // on the strength of state 1's result in that frame.
    g::r(g::V0, 2);
  });
  poke32(kFlowState, 0);
  ASSERT_TRUE(run(kState0));
  EXPECT_EQ(routines(), std::vector<u32>{kForcedRefresh});
  EXPECT_EQ(count(kState1), 1);
  EXPECT_EQ(g::r(g::V0), 0u);
  // One value for each word from the flow state to the animation counter, in address order. The
  // block_value entries are words state 0 leaves alone, so a word added to or moved within that
  // range shifts this list.
  const std::vector<u32> want = {1,  // flow state
                                 block_value(kDisplayStep),
                                 block_value(kSecondStep),
                                 0,
                                 0,
                                 0,
                                 1259,
                                 1,
                                 1,
                                 0xFFFFFFFFu,
                                 block_value(kEndTimer),
                                 0,
                                 0,
                                 0,
                                 block_value(kLinkStatus),
                                 0,
                                 block_value(kAnimCounter)};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(FlowStatesTest, StateOneWaitsThenSetsThePromptUp) {
  struct row {
    s16 pause;
    s32 wait;
    u8 flags;
    s32 wait_after;
    bool status, setup;
    u32 result;
  };
  // The unpaused counter steps first: 69 becomes 70 and still shows the status, 70 becomes 71 and
  // sets the prompt up. Bit 1 of the flags gives result 2 during the wait, even when paused, but
  // no longer counts from the set-up on. A pause at 75 neither steps nor sets up.
  const row rows[] = {
      {0, 0, 0x06, 1, true, false, 2},  {0, 69, 0xFD, 70, true, false, 0},  {0, 70, 0x02, 71, false, true, 0},
      {1, 5, 0x02, 5, false, false, 2}, {1, 75, 0x02, 75, false, false, 0}, {0, 71, 0x02, 72, false, true, 0},
  };
  for (const row& r : rows) {
    SetUp();
    poke16(kPause, u16(r.pause));
    poke32(kWaitCounter, u32(r.wait));
    poke8(kGameFlags, r.flags);
    poke32(kFlowState, 1);
    ASSERT_TRUE(run(kState1));
    SCOPED_TRACE(testing::Message() << "wait " << r.wait << " pause " << r.pause);
    // Coins are turned into credits in each row, also while paused.
    std::vector<flow_call> want = {{kCoinsToCredits, 0, 0, 0, 0, 0}};
    if (r.status) want.push_back({kStatusDisplay, 0, 0, 0, 0, 0});
    if (r.setup) {
      want.insert(want.end(),
                  {{kStatsLeave, 0, 0, 0, 0, 0}, {kClearPage, 0, 0, 0, 0, 0}, {kSetTextMode, 7, 0, 0, 0, 0}});
      want.push_back({kSoundRequest, 19, 0, 0, 0, 0});
      // The three blocks continue one another. Columns 2 and 18 each take 16 cells, leading to 34,
      // and each 16 by 5 block uses 80 entries: 0x10F6 + 0x50 is 0x1146, and another 0x50 gives
      // 0x1196.
      want.insert(want.end(), {block(2, 4, 0x10F6, 16, 5), block(18, 4, 0x1146, 16, 5), block(34, 4, 0x1196, 4, 5)});
      for (auto& c : log)
        if (c.addr == kSoundRequest) c.a1 = 0;  // the position block, checked below
    }
    expect_calls(want);
    EXPECT_EQ(g::r(g::V0), r.result);
    EXPECT_EQ(s32(peek32(kWaitCounter)), r.wait_after);
    if (r.setup) {
      EXPECT_EQ(peek32(kCountdownStopped), 0u);
      EXPECT_EQ(peek32(kPromptClosed), 0u);
      EXPECT_EQ(peek32(kPromptShown), 1u);
      EXPECT_EQ(peek32(kSecondStep), 1u);
      EXPECT_EQ(peek32(kDisplayStep), 1u);
      EXPECT_EQ(peek32(kAimDelay), 40u);
      EXPECT_EQ(peek32(kSkipEnable), 0u);
      EXPECT_EQ(peek32(kFlowState), 2u);
      EXPECT_EQ(position, (std::vector<u32>{0, 0, 0}));
      EXPECT_TRUE(position_in_frame);
      expect_block_kept({kWaitCounter, kCountdownStopped, kPromptClosed, kPromptShown, kSecondStep, kDisplayStep,
                         kAimDelay, kSkipEnable, kFlowState});
    } else {
      EXPECT_EQ(peek32(kFlowState), 1u);
      // Without the set-up the wait counter is the only flow word that may change; the flow state
      // is listed because the test itself set it to 1.
      expect_block_kept({kWaitCounter, kFlowState});
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FlowStatesTest, PromptVoiceByTheLocalRecordAndTheSoundSet) {
  struct row {
    u32 index, flags, set_switch;
    s32 code;  // -1: no request
  };
  // Bit 1 of the local record chooses code 20 over 19, and bit 31 has to agree with the index or
  // nothing is requested. The switch 0x8000 is negative as a signed halfword and still counts as
  // on.
  const row rows[] = {
      {0, 0x00000000u, 1, 19}, {0, 0x00000002u, 0x8000, 20}, {1, 0x80000002u, 1, 20},
      {1, 0x80000000u, 1, 19}, {0, 0x80000000u, 1, -1},  // the record at the index is not this cabinet's
      {1, 0x00000002u, 1, -1}, {0, 0x00000002u, 0, -1},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLocalIndex, r.index);
    poke32(record(r.index) + PR_FLAGS, r.flags);
    // The complement flips both bits that matter, so reading the wrong record would change the
    // code or drop the request.
    poke32(record(1 - r.index) + PR_FLAGS, ~r.flags);
    poke16(kSet + 2, u16(r.set_switch));
    // A zero in the first halfword shows that the switch is read at offset 2.
    poke16(kSet, 0);
    poke32(kWaitCounter, 70);
    ASSERT_TRUE(run(kState1));
    const auto req = calls_of(kSoundRequest);
    if (r.code < 0) {
      EXPECT_TRUE(req.empty()) << r.flags;
    } else {
      ASSERT_EQ(req.size(), 1u) << r.flags;
      EXPECT_EQ(req[0].a[0], u32(r.code));
      EXPECT_EQ(req[0].a[2], 0u);
      EXPECT_EQ(req[0].a[3], 0u);
    }
    // The pictures are drawn whether or not the voice is requested.
    EXPECT_EQ(count(kTileBlock), 3);
    TearDown();
  }
}

// The first fields, up to timeout, are poked before the run; the rest are what the routine must
// leave behind or call.
struct shot_row {
  u32 routine;
  s32 state_in, display_in;
  s32 added, credits, price;
  s32 flag;
  u16 x, y;
  u32 timeout;
  // expected
  s32 state, display, end_timer, countdown;
  bool sound, pay, auto_fire;
};

TEST_F(FlowStatesTest, CreditsAndShotsInStatesTwoAndThree) {
  const s32 K = 0x5A000000 | 0x874;  // countdown fill value
  const s32 T = 0x5A000000 | 0x884;  // end timer fill value
  // Both boxes cover y 176 to 287; YES covers x 48 to 223 and NO x 416 to 591, ends included, so
  // 591 hits and 592 misses. An added credit restarts the countdown at 1259 even when the price is
  // not met. Credits are compared with the price as signed numbers: -1 against 0 is not enough.
  const shot_row rows[] = {
      // state 2: credits
      {kState2, 2, 3, 1, 0, 1, 0, 0, 0, 16, 2, 3, T, 1259, false, false, false},
      {kState2, 2, 3, 0, 1, 1, 0, 0, 0, 16, 3, 3, T, K, false, false, false},
      {kState2, 2, 3, 0, -1, 0, 0, 0, 0, 16, 2, 3, T, K, false, false, false},
      // state 2: NO box, both corners; enough credits first makes it 3, then 5
      {kState2, 2, 3, 0, 2, 1, 1, 416, 176, 16, 5, 6, 60, K, true, false, false},
      {kState2, 2, 2, 1, 0, 1, 1, 591, 287, 16, 5, 0, 30, 1259, true, false, false},
      {kState2, 2, 3, 0, 0, 1, 1, 592, 200, 16, 2, 3, T, K, true, false, false},
      {kState2, 2, 3, 0, 0, 1, 1, 500, 288, 16, 2, 3, T, K, true, false, false},
      {kState2, 2, 3, 0, 0, 1, 1, 415, 200, 16, 2, 3, T, K, true, false, false},
      {kState2, 2, 3, 0, 0, 1, 1, 100, 200, 16, 2, 3, T, K, true, false, false},   // YES box: not yet
      {kState2, 2, 3, 0, 0, 1, 2, 500, 200, 16, 2, 3, T, K, false, false, false},  // off-screen shot
      // state 3: YES box pays, the automatic-fire window only without the link
      {kState3, 3, 3, 0, 1, 1, 1, 48, 176, 0, 4, 4, 60, K, true, true, true},
      {kState3, 3, 3, 1, 1, 1, 1, 223, 287, 5, 4, 4, 60, 1259, true, true, false},
      {kState3, 3, 3, 0, 1, 1, 1, 47, 200, 0, 3, 3, T, K, true, false, false},
      {kState3, 3, 3, 0, 1, 1, 1, 100, 175, 0, 3, 3, T, K, true, false, false},
      {kState3, 3, 3, 0, 1, 1, 1, 224, 200, 0, 3, 3, T, K, true, false, false},
      {kState3, 3, 3, 0, 1, 1, 1, 100, 288, 0, 3, 3, T, K, true, false, false},
      {kState3, 3, 3, 0, 1, 1, 1, 415, 287, 0, 3, 3, T, K, true, false, false},
      {kState3, 3, 3, 0, 1, 1, 1, 591, 176, 0, 5, 6, 60, K, true, false, false},
      {kState3, 3, 3, 0, 1, 1, 1, 592, 200, 0, 3, 3, T, K, true, false, false},
      {kState3, 3, 3, 0, 1, 1, 1, 450, 200, 0, 5, 6, 60, K, true, false, false},
      {kState3, 5, 0, 0, 1, 1, 1, 450, 200, 0, 5, 0, T, K, true, false, false},  // already closing
      {kState3, 3, 3, 1, 1, 1, 0, 450, 200, 0, 3, 3, T, 1259, false, false, false},
  };
  for (const shot_row& r : rows) {
    SetUp();
    poke32(kFlowState, u32(r.state_in));
    poke32(kDisplayStep, u32(r.display_in));
    poke32(kCreditAdded, u32(r.added));
    poke32(kCredits, u32(r.credits));
    poke32(kContinuePrice, u32(r.price));
    poke32(kLinkTimeout, r.timeout);
    shot(r.flag, r.x, r.y);
    ASSERT_TRUE(run(r.routine));
    SCOPED_TRACE(testing::Message() << std::hex << r.routine << std::dec << " shot " << r.flag << " at " << r.x << ","
                                    << r.y << " credits " << r.credits);
    // The order is fixed: credits are brought up to date before the shot is judged, and the
    // payment precedes the automatic-fire window. A shot on the screen calls the voice routine
    // even if it misses both boxes.
    std::vector<flow_call> want = {{kCoinsToCredits, 0, 0, 0, 0, 0}};
    if (r.sound) want.push_back({kViewVoice, 0, 0, 0, 0, 0});
    if (r.pay) want.push_back({kPayCredits, u32(r.price), 1, 0, 0, 0});
    if (r.auto_fire) want.push_back({kAutoFireOpen, u32(r.price), 1, 0, 0, 0});  // a0-a3 left from the payment
    expect_calls(want);
    // Neither state ends the flow by its result. A choice only moves the flow state on, and the
    // closing timers of states 4 and 5 give the result later.
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(s32(peek32(kFlowState)), r.state);
    EXPECT_EQ(s32(peek32(kDisplayStep)), r.display);
    EXPECT_EQ(s32(peek32(kEndTimer)), r.end_timer);
    EXPECT_EQ(s32(peek32(kCountdown)), r.countdown);
    // A NO shot in a flow already closing is left out, because it must not restart the timer or
    // touch the aim mode again.
    const bool closed_by_no = r.state == 5 && r.state_in != 5;
    const bool yes = r.pay;
    std::vector<u32> changed = {kFlowState, kDisplayStep, kEndTimer, kCountdown, kShotFlag};
    if (r.routine == kState3) {
      // Set on each run of state 3, with or without a shot.
      EXPECT_EQ(peek32(kYesAvailable), 1u);
      changed.push_back(kYesAvailable);
    }
    if (closed_by_no || yes) {
      EXPECT_EQ(peek32(kAimMode), 0u);
      EXPECT_EQ(peek32(kCountdownStopped), 1u);
      changed.insert(changed.end(), {kAimMode, kCountdownStopped});
    }
    if (yes) {
      // Only YES closes the prompt here. After NO the word has to keep its fill value, which the
      // loop below checks because it is not in the list of changes.
      EXPECT_EQ(peek32(kPromptClosed), 1u);
      changed.push_back(kPromptClosed);
    }
    for (u32 a = kBlockFirst; a < kBlockEnd; a += 4)
      if (std::find(changed.begin(), changed.end(), a) == changed.end()) {
        EXPECT_EQ(peek32(a), block_value(a)) << std::hex << a;
      }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FlowStatesTest, ClosingTimersCountUnlessPaused) {
  struct row {
    u32 routine;
    s32 timer;
    s16 pause;
    s32 after;
    s32 result;
    bool fade;
  };
  // A positive timer steps down and gives its result in the frame it reaches zero, so 1 already
  // returns 1 or -1. At zero it gives the result again, while a negative timer stands still and
  // returns 0. The fade starts only on the step from 21 to 20, so it is requested once; a timer
  // held at 21 by a pause does not start it.
  const row rows[] = {
      {kState4, 60, 0, 59, 0, false},  {kState4, 1, 0, 0, 1, false},   {kState4, 0, 0, 0, 1, false},
      {kState4, 5, 1, 5, 0, false},    {kState4, -3, 0, -3, 0, false}, {kState5, 21, 0, 20, 0, true},
      {kState5, 20, 0, 19, 0, false},  {kState5, 1, 0, 0, -1, false},  {kState5, 0, 0, 0, -1, false},
      {kState5, 21, -1, 21, 0, false}, {kState5, -1, 0, -1, 0, false},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kEndTimer, u32(r.timer));
    poke16(kPause, u16(r.pause));
    ASSERT_TRUE(run(r.routine));
    SCOPED_TRACE(testing::Message() << std::hex << r.routine << std::dec << " timer " << r.timer);
    EXPECT_EQ(s32(peek32(kEndTimer)), r.after);
    // The handler turns 1 from state 4 into the continue exit and -1 from state 5 into mode 19.
    EXPECT_EQ(g::rs(g::V0), r.result);
    if (r.fade) {
      expect_calls({{kFadeUp, 0x02000000u, 18, 0, 0, 0}});
    } else {
      EXPECT_TRUE(log.empty());
    }
    expect_block_kept({kEndTimer});
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
