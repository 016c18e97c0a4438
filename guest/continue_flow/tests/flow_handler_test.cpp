// The flow entry (own record only), the per-frame handler (link status, the
// routines in their order through the three tables, the result codes, the
// forced end, the prompt bit and the countdown command), the two exits as
// routines and inside the handler, and the aim step.
#include "guest/continue_flow/tests/flow_test.h"

using namespace continue_flow;

namespace {

// The position in this array is the state number: SetUp writes entry i to the table word at 4 * i,
// and the tests look their expected addresses up by the same index. With the default flow state 2
// the handler must therefore call kStates[2].
const u32 kStates[6] = {kState0, kState1, kState2, kState3, kState4, kState5};
const u32 kSteps[8] = {kEmptyStep, kAnimStart, kSlideIn, kIdleDisplay, kYesStep, kNoSlideOut, kNoStep, kYesSlideOut};
const u32 kSeconds[3] = {kEmptyStep2, kGaugeSetUp, kGaugeFill};
// SetUp gives these routines a stub that only logs. kCountdownStep is stubbed again afterwards so
// that it also returns a result, and the aim test does the same for kAimStep; those stubs have to
// follow the logging ones.
const u32 kOthers[] = {kCountdownStep, kCountdownDisplay, kState11Step, kCountdownSend, kBlankRow26,
                       kPlayFiling,    kContinueStart,    kClearPage,   kSetTextMode,   kTimersClear,
                       kStatusShow,    kReloadRequest,    kAimStep};

class FlowHandlerTest : public FlowTest {
 protected:
  // Returned in V0 by whichever state stub runs. The stubs read it at call time, so a test can set
  // it after SetUp. The handler takes 1 as the continue exit, 2 as the leaving exit and -1 as mode
  // 19; with 0 or another value such as 7 the frame goes on.
  s32 state_result = 0;
  // Result of the countdown step. Zero or less forces the end of the flow, so the default is well
  // above that.
  s32 countdown_result = 500;
  u32 rec = record(0);

  // The row loops call SetUp and TearDown themselves, in addition to the calls the test framework
  // makes around the whole test. Both must therefore bear being run twice in a row, and everything
  // a row may have changed has to be set again here, members included.
  void SetUp() override {
    FlowTest::SetUp();
    state_result = 0;
    countdown_result = 500;
    for (int i = 0; i < 6; ++i) poke32(kStateTable + 4 * u32(i), kStates[i]);
    for (int i = 0; i < 8; ++i) poke32(kDisplayTable + 4 * u32(i), kSteps[i]);
    for (int i = 0; i < 3; ++i) poke32(kSecondTable + 4 * u32(i), kSeconds[i]);
    // The address is captured by value because the stub runs long after this loop variable is
    // gone.
    for (u32 a : kStates)
      stub(a, [this, a](u32) {
        log.push_back(now(a));
        g::r(g::V0, u32(state_result));
      });
    for (u32 a : kSteps) log_calls({a});
    for (u32 a : {kEmptyStep2, kGaugeSetUp, kGaugeFill}) log_calls({a});
    for (u32 a : kOthers) log_calls({a});
    stub(kCountdownStep, [this](u32) {
      log.push_back(now(kCountdownStep));
      g::r(g::V0, u32(countdown_result));
    });
    // The fill has to come before the pokes below, since it overwrites the flow's words. Words
    // left at their fill value later show whether the handler wrote them.
    fill_block();
    poke32(kFlowState, 2);
    poke32(kDisplayStep, 3);
    poke32(kSecondStep, 2);
    poke32(kPromptShown, 0);
    poke32(kCountdownStopped, 0);
    poke32(kPromptClosed, 0);
    // Differs from countdown_result on purpose: when 777 arrives at the display or the send, the
    // handler took it from the countdown word and not from the step's return value.
    poke32(kCountdown, 777);
    // Link mode 1 with a timeout of 0 gives link status 0, so by default no countdown is sent.
    poke32(kLinkMode, 1);
    poke32(kLinkTimeout, 0);
    // All bits but bit 1, the one that ends the flow. A handler testing another bit would force
    // the end in the default set-up.
    poke8(kGameFlags, 0xFD);
    poke32(kLocalIndex, 0);
    rec = record(0);
    poke32(rec + PR_FLAGS, 0x12345678u);
    poke32(record(1) + PR_FLAGS, 0x80006000u);
    poke16(rec + PR_LIVES, 0);
    poke16(rec + PR_HOLD, 0x1111);
    poke16(rec + PR_RESULT, 0x0202);
    // The top bit is set so that a sign extension would show: the continue exit must store 0x0083
    // in the lives halfword, not 0xFF83.
    poke8(kStartLives, 0x83);
    poke32(kTopMode, 6);
  }
  bool run_handler() {
    g::r(g::A0, rec);
    return run(kFlowHandler);
  }
  static flow_call plain(u32 a) { return {a, 0, 0, 0, 0, 0}; }
  // Calls compared by routine, with a0 where the routine takes an argument.
  void expect_routines(const std::vector<std::pair<u32, u32>>& want) {
    // A failed assertion leaves only this helper, not the calling test. It keeps the loop from
    // reading past the end of the shorter list, and prints the whole log.
    ASSERT_EQ(log.size(), want.size()) << testing::PrintToString(log);
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(log[i].addr, want[i].first) << i;
      if (want[i].second != ~0u) {
        EXPECT_EQ(log[i].a0, want[i].second) << i;
      }
    }
  }
};
constexpr u32 X = ~0u;  // a0 not compared

TEST_F(FlowHandlerTest, EntryTakesOnlyTheOwnRecord) {
  struct row {
    u32 index, which, flags;
    bool entered;
    u32 flags_after;
  };
  // Entry sets bit 13 and clears bit 14, keeping the rest: 0x4001 becomes 0x2001. In these rows
  // bit 31 is set just for record 1, and the record is taken when that agrees with the index being
  // nonzero, which is why index 7 enters record 1.
  const row rows[] = {
      {0, 0, 0x00004001u, true, 0x00002001u},  {0, 0, 0x7FFFFFFFu, true, 0x7FFFBFFFu},
      {0, 0, 0x00000000u, true, 0x00002000u},  {1, 1, 0x80000000u, true, 0x80002000u},
      {7, 1, 0xC0006000u, true, 0xC0002000u},  {0, 1, 0x80000000u, false, 0x80000000u},
      {1, 0, 0x00004000u, false, 0x00004000u},
  };
  for (const row& r : rows) {
    SetUp();
    fill_block();
    poke32(kLocalIndex, r.index);
    poke32(record(r.which) + PR_FLAGS, r.flags);
    // A pattern that would show a write to the wrong record.
    poke32(record(1 - r.which) + PR_FLAGS, 0x0F0F0F0Fu);
    g::r(g::A0, record(r.which));
    ASSERT_TRUE(run(kFlowEntry));
    SCOPED_TRACE(testing::Message() << "index " << r.index << " record " << r.which);
    EXPECT_EQ(peek32(record(r.which) + PR_FLAGS), r.flags_after);
    EXPECT_EQ(peek32(record(1 - r.which) + PR_FLAGS), 0x0F0F0F0Fu);
    if (r.entered) {
      for (u32 a : {kFlowState, kDisplayStep, kSecondStep}) EXPECT_EQ(peek32(a), 0u) << std::hex << a;
      expect_block_kept({kFlowState, kDisplayStep, kSecondStep});
    } else {
      expect_block_kept({});
    }
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(FlowHandlerTest, FrameRunsTheTablesInOrder) {
  struct row {
    s32 state, step, second;
    u32 shown;
  };
  // The rows reach the first and last entry of each table. A shown word of 5 checks that the
  // prompt counts as shown for a nonzero value, not just for 1.
  const row rows[] = {{2, 3, 2, 1}, {0, 0, 0, 0}, {5, 7, 1, 5}, {3, 2, 0, 0}};
  for (const row& r : rows) {
    SetUp();
    poke32(kFlowState, u32(r.state));
    poke32(kDisplayStep, u32(r.step));
    poke32(kSecondStep, u32(r.second));
    poke32(kPromptShown, r.shown);
    // The smallest result that does not force the end, so the steps chosen by the row stay in
    // place.
    countdown_result = 1;
    ASSERT_TRUE(run_handler());
    SCOPED_TRACE(r.state);
    std::vector<std::pair<u32, u32>> want = {
        {kStates[r.state], X}, {kCountdownStep, X}, {kSteps[r.step], X}, {kSeconds[r.second], X}};
    if (r.shown) {
      want.push_back({kCountdownDisplay, 777});
      want.push_back({kState11Step, X});
    }
    expect_routines(want);
    EXPECT_EQ(peek32(rec + PR_FLAGS), 0x12345668u | 0x4000u);  // bit 4 off, prompt open
    EXPECT_EQ(peek32(kTopMode), 6u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FlowHandlerTest, LinkStatusAndTheCountdownCommand) {
  struct row {
    u32 link, timeout, other_flags, stopped;
    u32 index;
    s32 status;
    s32 sent;  // -1: nothing sent
  };
  // Status 2 needs link mode 2, a timeout above zero read as signed (0xFFFFFFFF is -1 and fails)
  // and both bits of 0x6000 in the other record. With one of the two bits missing the status is 1;
  // without a working link it is 0. The countdown goes out only at status 2, as 777 while running
  // and as 0 while stopped.
  const row rows[] = {
      {2, 16, 0x00006000u, 0, 0, 2, 777},    {2, 1, 0xFFFFFFFFu, 1, 0, 2, 0},   {2, 16, 0x80006000u, 0, 1, 2, 777},
      {2, 16, 0x00002000u, 0, 0, 1, -1},     {2, 16, 0x00004000u, 0, 0, 1, -1}, {2, 0, 0x00006000u, 0, 0, 0, -1},
      {2, 0xFFFFFFFFu, 0x6000, 0, 0, 0, -1}, {1, 16, 0x00006000u, 0, 0, 0, -1}, {3, 16, 0x6000, 0, 0, 0, -1},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLinkMode, r.link);
    poke32(kLinkTimeout, r.timeout);
    poke32(kLocalIndex, r.index);
    // run_handler passes rec in a0, so it has to follow the row's index.
    rec = record(r.index);
    poke32(record(r.index) + PR_FLAGS, 0x00002000u);
    poke32(record(1 - r.index) + PR_FLAGS, r.other_flags);
    poke32(kCountdownStopped, r.stopped);
    ASSERT_TRUE(run_handler());
    SCOPED_TRACE(testing::Message() << "link " << r.link << " timeout " << s32(r.timeout) << " other " << std::hex
                                    << r.other_flags);
    EXPECT_EQ(s32(peek32(kLinkStatus)), r.status);
    const auto sent = calls_of(kCountdownSend);
    if (r.sent < 0) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].a[0], u32(r.sent));
      // The send is the last call of the frame, after the display steps.
      EXPECT_EQ(log.back().addr, kCountdownSend);
    }
    TearDown();
  }
}

// The exit's record fields and calls, after the handler or the routine.
struct exit_row {
  bool continue_exit;
  bool through_handler;
};

TEST_F(FlowHandlerTest, ExitsRestoreTheRecordAndEndTheFrame) {
  for (const exit_row& r :
       {exit_row{true, true}, exit_row{true, false}, exit_row{false, true}, exit_row{false, false}}) {
    SetUp();
    poke32(rec + PR_FLAGS, 0xFFFFF7FFu);  // every bit but the hits-held bit
    // With the other record's flags from SetUp this link would give status 2 and a countdown
    // command. Its absence from the expected calls shows that an exit ends the frame before the
    // send.
    poke32(kLinkMode, 2);
    poke32(kLinkTimeout, 16);
    state_result = r.continue_exit ? 1 : 2;
    g::r(g::A0, rec);
    ASSERT_TRUE(run(r.through_handler ? kFlowHandler : (r.continue_exit ? kContinueExit : kLeaveExit)));
    SCOPED_TRACE(testing::Message() << "continue " << r.continue_exit << " handler " << r.through_handler);
    std::vector<std::pair<u32, u32>> want;
    // The state is the only table routine to run: the countdown step and both display tables are
    // skipped once its result asks for an exit.
    if (r.through_handler) want.push_back({kStates[2], X});
    if (r.continue_exit) {
      want.insert(want.end(), {{kBlankRow26, X},
                               {kPlayFiling, X},
                               {kContinueStart, X},
                               {kClearPage, X},
                               {kSetTextMode, 2},
                               {kTimersClear, X},
                               {kStatusShow, X},
                               {kReloadRequest, rec}});
    } else {
      want.insert(want.end(), {{kBlankRow26, X}, {kTimersClear, X}, {kReloadRequest, rec}});
    }
    expect_routines(want);
    // Flow and hit-reaction bits off, hits held; the handler also clears
    // bit 4 first and leaves bit 14 alone.
    EXPECT_EQ(peek32(rec + PR_FLAGS), r.through_handler ? 0xFFFBDFEFu : 0xFFFBDFFFu);
    // Both exits replace the 0x1111 from SetUp, while lives and result change only on the continue
    // exit, which adds bit 12 to the result: 0x0202 becomes 0x1202.
    EXPECT_EQ(peek16(rec + PR_HOLD), 240u);
    EXPECT_EQ(peek16(rec + PR_LIVES), r.continue_exit ? 0x83u : 0u);
    EXPECT_EQ(peek16(rec + PR_RESULT), r.continue_exit ? 0x1202u : 0x0202u);
    EXPECT_EQ(peek32(kTopMode), 6u);
    EXPECT_EQ(peek32(kCountdown), 777u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FlowHandlerTest, ModeNineteenAndTheForcedEnd) {
  struct row {
    s32 result;  // of the flow state
    s32 state, step;
    s32 left;  // the countdown step's result
    u8 flags;
    // expected
    s32 state_after, step_after, timer_after;
    bool forced;
  };
  // The fill value of the end timer; a row expecting it says that the timer was not written.
  const s32 T = 0x5A000884;
  // A forced end picks its closing by the display step: step 3 goes to step 6 with 60 frames, the
  // other steps here go to step 0 with 30. State 4 ignores the game flag but not a countdown of
  // zero, so the row with both 4s and result 0 still ends in state 5.
  const row rows[] = {
      {0, 2, 3, 500, 0xFD, 2, 3, T, false}, {0, 2, 3, 0, 0xFD, 5, 6, 60, true},  // time is up in the idle display
      {0, 3, 2, -1, 0x00, 5, 0, 30, true},                                       // elsewhere: 30 frames, no step
      {0, 2, 3, 500, 0x02, 5, 6, 60, true},                                      // the game flag ends the flow
      {0, 4, 4, 500, 0x02, 4, 4, T, false},                                      // but not after YES
      {0, 4, 4, 0, 0x00, 5, 0, 30, true},   {0, 0, 1, 1, 0x02, 5, 0, 30, true},  // also in the flow's first frame
      {-1, 5, 6, 1, 0x00, 5, 6, T, false},                                       // mode 19, the frame goes on
      {-1, 5, 6, 0, 0x00, 5, 6, T, true},                                        // already closing: only the countdown
      {7, 1, 1, 1, 0x00, 1, 1, T, false},                                        // other results: go on
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kFlowState, u32(r.state));
    poke32(kDisplayStep, u32(r.step));
    poke8(kGameFlags, r.flags);
    state_result = r.result;
    countdown_result = r.left;
    ASSERT_TRUE(run_handler());
    SCOPED_TRACE(testing::Message() << "state " << r.state << " left " << r.left << " flags " << int(r.flags));
    EXPECT_EQ(peek32(kTopMode), r.result == -1 ? 19u : 6u);
    EXPECT_EQ(s32(peek32(kFlowState)), r.state_after);
    EXPECT_EQ(s32(peek32(kDisplayStep)), r.step_after);
    EXPECT_EQ(s32(peek32(kEndTimer)), r.timer_after);
    EXPECT_EQ(peek32(kCountdown), r.forced ? 0u : 777u);
    // A flow already in state 5 has its countdown zeroed but is not closed again. Otherwise its
    // end timer would restart and the closing would last longer.
    const bool closed = r.forced && r.state != 5;
    EXPECT_EQ(peek32(kAimMode), closed ? 0u : block_value(kAimMode));
    EXPECT_EQ(peek32(kCountdownStopped), closed ? 1u : 0u);
    // The display step chosen by the forced end runs in the same frame.
    ASSERT_GE(log.size(), 4u);
    // The log holds the state first, the countdown step second and the display step third, hence
    // index 2.
    EXPECT_EQ(log[2].addr, kSteps[r.step_after]);
    TearDown();
  }
}

TEST_F(FlowHandlerTest, PromptBitFollowsThePromptClosedWord) {
  for (u32 closed : {0u, 1u, 0x80000000u}) {
    SetUp();
    poke32(kPromptClosed, closed);
    for (u32 flags : {0x00000010u, 0xFFFFFFFFu}) {
      poke32(rec + PR_FLAGS, flags);
      log.clear();
      ASSERT_TRUE(run_handler());
      // Bit 4 goes in both cases, and bit 14 is the inverse of the word being nonzero. Flags 0x10
      // become 0x4000 while the prompt is open and 0 once it is closed; 0xFFFFFFFF becomes
      // 0xFFFFBFEF when closed.
      const u32 want = closed ? (flags & ~0x4010u) : ((flags & ~0x10u) | 0x4000u);
      EXPECT_EQ(peek32(rec + PR_FLAGS), want) << closed << " " << std::hex << flags;
    }
    TearDown();
  }
}

TEST_F(FlowHandlerTest, AimStepStoresTheShotCode) {
  for (u32 code : {0u, 1u, 2u}) {
    SetUp();
    fill_block();
    // The modes 3, 4 and 5 do not overlap the codes 0, 1 and 2, so the argument and the result
    // cannot be mistaken for each other.
    poke32(kAimMode, 3 + code);
    stub(kAimStep, [this, code](u32) {
      log.push_back(now(kAimStep));
      g::r(g::V0, code);
    });
    // A value the routine must replace: the aim step has to receive the aim mode word, not the
    // caller's a0.
    g::r(g::A0, 0x12345678u);
    ASSERT_TRUE(run(kFlowAim));
    expect_routines({{kAimStep, 3 + code}});
    EXPECT_EQ(peek32(kShotFlag), code);
    expect_block_kept({kAimMode, kShotFlag});
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace

namespace {

using FlowHandlerDeathTest = FlowHandlerTest;

TEST_F(FlowHandlerDeathTest, ATableWordThatNamesNoRoutineTraps) {
  struct row {
    u32 table, index_word;
  };
  for (const row& r :
       {row{kStateTable, kFlowState}, row{kDisplayTable, kDisplayStep}, row{kSecondTable, kSecondStep}}) {
    SetUp();
    // Index 1 selects the word at offset 4, which the next line spoils. The other two tables keep
    // valid entries, so the trap can come only from the table of this row.
    poke32(r.index_word, 1);
    poke32(r.table + 4, 0x00C0FFECu);
    // The handler runs in a child process here, so its exit leaves this process and its memory as
    // they were and the loop can go on to the next table.
    EXPECT_EXIT(run_handler(), ::testing::ExitedWithCode(EXIT_CAME_BACK),
                "\\[TRAP\\] .* -> 0x00C0FFEC: jump to an address that is no known instruction");
    TearDown();
  }
}

}  // namespace
