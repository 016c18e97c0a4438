// The first linked-play screen (its frame in order, the bodies the link
// state selects, the timer's ends by link state and adjustment flag, the
// closing stretch) and the linked-play decision after the second gun
// adjustment.
#include "guest/start_screens/tests/start_screens_test.h"

namespace {

// The tables are indexed by link code less 1. The first holds ten words and the other two eleven,
// so code 11 has an end and a decision of its own but falls back to the default body.
constexpr u32 kScreenTable = 0x8011AE68u, kEndTable = 0x8011AE90u, kDecisionTable = 0x8011AEC0u;
constexpr u32 kStill = 0x800201F4u, kMoving = 0x800202C4u, kChoice = 0x8002038Cu, kDefault = 0x800204D0u;

class LinkedScreenTest : public StartScreensTest {
 protected:
  void SetUp() override {
    StartScreensTest::SetUp();
    // Ten words reach exactly to kEndTable, so one more turn of this loop would write over the
    // first end.
    for (u32 i = 0; i < 10; ++i) poke32(kScreenTable + 4 * i, kDefault);
    for (u32 i = 0; i < 11; ++i) poke32(kEndTable + 4 * i, 0x8002068Cu);
    for (u32 i = 0; i < 11; ++i) poke32(kDecisionTable + 4 * i, 0x80020970u);
    poke32(kStepWord, 5);
    poke32(kTimer, 60);
    poke32(kTopMode, 15);
    poke32(kExitCode, 0);
    poke32(kCountdown, 0x77);
    // A mark that the end of the sequence replaces, with 7777 for side 1 and 2222 for side 0. A
    // tag still at 0x5A5A therefore shows that the sequence did not end.
    poke16(kSideTag, 0x5A5A);
    poke32(kScreenMode, 4);
    link(true, 1);
  }
  // The end of the sequence as the log shows it.
  static call_list finish_calls(u32 m) { return {{kLinkDecision, m}, {kFadeUp, 0x02000000u, 1}}; }
  // The text mode is switched only if kScreenMode is not already 5, so callers pass setup as false
  // for a frame that starts in mode 5.
  static call_list closing_calls(bool setup) {
    call_list v{{kClearPage}};
    if (setup) v.insert(v.end(), {{kSetTextMode, 5}, {kK5m1Reg2A, 255}});
    v.insert(v.end(), {{kPanelDraw, 4, 6, 5}, {kPanelDraw, 11, 13, 6}, {kClosingArrow}, {kClosingCountdown}});
    return v;
  }
};

}  // namespace

TEST_F(LinkedScreenTest, AFrameDrawsTheScreenAndCountsTheTimer) {
  poke32(kAdjustFlag, 1);
  frame(kLinkedFrame);
  call_list want{{kAimStep, 0}};
  const call_list back = backdrop(true, false);
  want.insert(want.end(), back.begin(), back.end());
  want.insert(want.end(), {{kPanelDraw, 18, 21, 0x1000E}, {kAgreement}});
  const call_list front = backdrop(false, true);
  // The adjustment flag's part of the backdrop is its last four calls. Here they are expected
  // after the link state has been read, whereas the choice screen expects its complete
  // backdrop(true, true) before that call.
  want.insert(want.end(), front.end() - 4, front.end());
  want.insert(want.end(), {{kPanelDraw, 4, 13, 0x1000D},
                           {kPanelDraw, 9, 13, 0x1000F},
                           {kPanelDraw, 9, 13, 15},
                           {kFillTile, 2, 7, 32, 8, 6},
                           {kTileBlock, 4, 7, 2389, 6, 6},
                           {kModelGroup, 2, 1, 1, 0}});
  EXPECT_EQ(log, want);
  EXPECT_EQ(peek32(kTimer), 59u);
  EXPECT_EQ(peek32(kStepWord), 5u);
}

// The arrow moves as on the choice screen: t = 40 gives 40 / 18 = 2 and column 30 + 2 = 32 for
// side 0, and t = 19 gives 31. The model group's second argument follows bit 1 of t instead: 0, 36
// and 40 give 1, while 2, 19 and -1 give 2.
TEST_F(LinkedScreenTest, TheLinkStateSelectsTheBody) {
  struct Case {
    s32 code;
    u32 word, side;
    s32 t;
    call_list want;
  } cases[] = {
      {2,
       kStill,
       1,
       2,
       {{kPanelDraw, 18, 21, 0x1000E},
        {kAgreement},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 4, 13, 13},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 3, 7, 2425, 6, 6},
        {kModelGroup, 2, 2, 1, 0}}},
      {2,
       kMoving,
       0,
       40,
       {{kPanelDraw, 3, 21, 0x1000E},
        {kAgreement},
        {kPanelDraw, 3, 13, 0x1000F},
        {kPanelDraw, 3, 13, 0x1000F},
        {kPanelDraw, 3, 13, 13},
        {kFillTile, 30, 7, 32, 8, 6},
        {kTileBlockMirrored, 32, 7, 2389, 6, 6},
        {kModelGroup, 2, 1, 1, 0}}},
      {10,
       kChoice,
       0,
       19,
       {{kPanelDraw, 3, 21, 0x1000E},
        {kAgreement},
        {kPanelDraw, 3, 13, 0x1000D},
        {kPanelDraw, 3, 13, 0x1000F},
        {kPanelDraw, 3, 13, 36},
        {kFillTile, 30, 7, 32, 8, 6},
        {kTileBlockMirrored, 31, 7, 2389, 6, 6},
        {kModelGroup, 4, 2, 1, 0}}},
      {1,
       kChoice,
       1,
       -1,
       {{kPanelDraw, 18, 21, 0x1000E},
        {kAgreement},
        {kPanelDraw, 4, 13, 0x1000D},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 13, 13, 35},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 4, 7, 2389, 6, 6},
        {kModelGroup, 4, 2, 1, 0}}},
      {11,
       kStill,
       1,
       36,
       {{kPanelDraw, 18, 21, 0x1000E},
        {kAgreement},
        {kPanelDraw, 4, 13, 0x1000D},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 9, 13, 15},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 2, 7, 2389, 6, 6},
        {kModelGroup, 2, 1, 1, 0}}},
  };
  for (const auto& k : cases) {
    SetUp();
    code = k.code;
    // The same word goes into all ten entries, so the row with code 11 proves its point: kStill is
    // everywhere in the table and the default body is still drawn.
    for (u32 i = 0; i < 10; ++i) poke32(kScreenTable + 4 * i, k.word);
    poke32(kSide, k.side);
    poke32(kSequenceFrame, u32(k.t));
    frame(kLinkedFrame);
    const call_list s = screen();
    EXPECT_EQ(call_list(s.begin() + 1, s.end()), k.want) << "code " << k.code << " t " << k.t;
    TearDown();
  }
}

// The timer goes from 1 to 0 in this frame, and the adjustment flag is looked at before the end
// table: with it set, the step becomes 10 and the top mode 16, although the table word would have
// ended the sequence. A paused frame keeps the timer at 1 and reaches no end.
TEST_F(LinkedScreenTest, TheTimerEndsByAdjustmentFlagOrLinkState) {
  struct Case {
    s32 code;
    // Codes 0 and 12 lie outside the table and end the sequence with decision 1, even though
    // 0x800206D0 would lead on to step 6. Code 11 does read its entry and goes to step 6.
    u32 end_word;
    bool adjust, paused;
    u32 side;
    call_list calls;
    u32 exit, step, mode, closing;
    u16 marker;
  } cases[] = {
      {3, 0x8002068Cu, false, false, 0, finish_calls(1), 1, 5, 15, 0, 2222},
      {3, 0x800206E4u, false, false, 1, finish_calls(1), 1, 5, 15, 0, 7777},
      {3, 0x80020694u, false, false, 1, finish_calls(2), 3, 5, 15, 0, 7777},
      {3, 0x800206C0u, false, false, 1, {}, 0, 5, 15, 1, 0x5A5A},
      {3, 0x800206D0u, false, false, 1, {}, 0, 6, 15, 0, 0x5A5A},
      {11, 0x800206D0u, false, false, 0, {}, 0, 6, 15, 0, 0x5A5A},
      {0, 0x800206D0u, false, false, 0, finish_calls(1), 1, 5, 15, 0, 2222},
      {12, 0x800206D0u, false, false, 1, finish_calls(1), 1, 5, 15, 0, 7777},
      {3, 0x80020694u, true, false, 1, {}, 0, 10, 16, 0, 0x5A5A},
      {3, 0x80020694u, false, true, 1, {}, 0, 5, 15, 0, 0x5A5A},
  };
  for (const auto& k : cases) {
    SetUp();
    code = k.code;
    for (u32 i = 0; i < 11; ++i) poke32(kEndTable + 4 * i, k.end_word);
    poke32(kTimer, 1);
    poke32(kAdjustFlag, k.adjust ? 1 : 0);
    poke16(kPause, k.paused ? 1 : 0);
    poke32(kSide, k.side);
    frame(kLinkedFrame);
    const std::string at = "code " + std::to_string(k.code) + " end " + std::to_string(k.end_word);
    EXPECT_EQ(only({kLinkDecision, kFadeUp}), k.calls) << at;
    EXPECT_EQ(peek32(kExitCode), k.exit) << at;
    EXPECT_EQ(peek32(kStepWord), k.step) << at;
    EXPECT_EQ(peek32(kTopMode), k.mode) << at;
    EXPECT_EQ(peek32(kClosingFlag), k.closing) << at;
    EXPECT_EQ(peek16(kSideTag), k.marker) << at;
    EXPECT_EQ(peek32(kTimer), k.paused ? 1u : 0u) << at;
    TearDown();
  }
}

// A result of 2 or more ends the sequence; 1, 0 and negative values keep the stretch running, so
// the comparison is signed. The stretch replaces the usual body, including its timer, which stays
// at 60.
TEST_F(LinkedScreenTest, TheClosingStretchRunsUntilTheCountdownIsOver) {
  struct Case {
    s32 r;
    u32 text_mode;
    bool ends;
  } cases[] = {{0, 4, false}, {1, 5, false}, {-3, 4, false}, {2, 5, true}, {3, 4, true}};
  for (const auto& k : cases) {
    SetUp();
    poke32(kClosingFlag, 1);
    poke32(kScreenMode, k.text_mode);
    closing_r = k.r;
    frame(kLinkedFrame);
    call_list want{{kAimStep, 0}};
    const call_list back = backdrop(false, false);
    want.insert(want.end(), back.begin(), back.end());
    want.insert(want.end(), {{kPanelDraw, 18, 21, 0x1000E}, {kAgreement}});
    const call_list c = closing_calls(k.text_mode != 5);
    want.insert(want.end(), c.begin(), c.end());
    if (k.ends) {
      const call_list f = finish_calls(2);
      want.insert(want.end(), f.begin(), f.end());
    }
    EXPECT_EQ(log, want) << k.r;
    EXPECT_EQ(peek32(kExitCode), k.ends ? 1u : 0u) << k.r;
    EXPECT_EQ(peek16(kSideTag), k.ends ? 7777u : 0x5A5Au) << k.r;
    EXPECT_EQ(peek32(kTimer), 60u) << k.r;  // untouched
    TearDown();
  }
}

// There is no timer here, so one frame is enough for an outcome. Codes 0 and 12 get decision 1 and
// exit 1 where code 11, with the same table word, gets decision 2 and exit 3. A word that sets the
// closing flag draws nothing of the closing stretch yet; once the flag is set, the stretch takes
// the place of the table, so the last row stays at step 12 instead of going to 6.
TEST_F(LinkedScreenTest, TheDecisionActsOnTheLinkStateAtOnce) {
  struct Case {
    s32 code;
    u32 word;
    bool closing_flag;
    s32 r;
    u32 side;
    call_list tail;
    u32 exit, step, closing;
    u16 marker;
  } cases[] = {
      {0, 0x80020978u, false, 0, 0, finish_calls(1), 1, 12, 0, 2222},
      {12, 0x80020978u, false, 0, 1, finish_calls(1), 1, 12, 0, 7777},
      {4, 0x80020970u, false, 0, 1, finish_calls(1), 1, 12, 0, 7777},
      {11, 0x80020978u, false, 0, 0, finish_calls(2), 3, 12, 0, 2222},
      {1, 0x800209A4u, false, 0, 0, {}, 0, 12, 1, 0x5A5A},
      {6, 0x800209B4u, false, 0, 0, {}, 0, 6, 0, 0x5A5A},
      {6, 0x800209B4u, true, 1, 0, closing_calls(true), 0, 12, 1, 0x5A5A},
  };
  for (const auto& k : cases) {
    SetUp();
    poke32(kStepWord, 12);
    // Any nonzero value would do: the decision is expected to clear the countdown whichever way it
    // goes.
    poke32(kCountdown, 0x12345);
    code = k.code;
    for (u32 i = 0; i < 11; ++i) poke32(kDecisionTable + 4 * i, k.word);
    poke32(kClosingFlag, k.closing_flag ? 1 : 0);
    poke32(kAdjustFlag, 1);  // no adjustment at the decision
    closing_r = k.r;
    poke32(kSide, k.side);
    frame(kDecisionFrame);
    call_list want{{kAgreement}};
    const call_list back = backdrop(true, false);
    want.insert(want.end(), back.begin(), back.end());
    want.insert(want.end(), k.tail.begin(), k.tail.end());
    const std::string at = "code " + std::to_string(k.code);
    EXPECT_EQ(log, want) << at;
    EXPECT_EQ(peek32(kCountdown), 0u) << at;
    EXPECT_EQ(peek32(kExitCode), k.exit) << at;
    EXPECT_EQ(peek32(kStepWord), k.step) << at;
    EXPECT_EQ(peek32(kClosingFlag), k.closing) << at;
    EXPECT_EQ(peek16(kSideTag), k.marker) << at;
    EXPECT_EQ(peek32(kTopMode), 15u) << at;
    TearDown();
  }
  // The closing stretch of the decision, when it is over.
  SetUp();
  poke32(kClosingFlag, 1);
  poke32(kScreenMode, 5);
  closing_r = 2;
  frame(kDecisionFrame);
  // screen() drops the backdrop, so the expected list goes straight from the link state to the
  // closing calls. Mode 5 is already set, hence closing_calls(false).
  const call_list s = screen();
  call_list want{{kAgreement}};
  const call_list c = closing_calls(false);
  want.insert(want.end(), c.begin(), c.end());
  const call_list f = finish_calls(2);
  want.insert(want.end(), f.begin(), f.end());
  EXPECT_EQ(s, want);
  EXPECT_EQ(peek32(kExitCode), 1u);
}

using LinkedScreenDeathTest = LinkedScreenTest;

TEST_F(LinkedScreenDeathTest, AnEndTableWordThatNamesNoEndTraps) {
  code = 2;
  poke32(kTimer, 1);
  // Entry 1 serves code 2. The address lies between 0x800206C0 and 0x800206D0, which are both
  // accepted ends, so being inside the routine is not enough: the word has to match an end
  // exactly. The timer of 1 makes this frame reach the table.
  poke32(kEndTable + 4, 0x800206C4u);  // inside the step's routine
  EXPECT_EXIT(run(kLinkedFrame), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x800206C4: entry inside a routine at an address that is no named entry");
}

// The moving arrow's t / 18 and its mod 3 are two divides (the description
// names no multiply for them); the still arrow divides nothing.
TEST_F(LinkedScreenTest, TheMovingArrowsDivisionsAreDivides) {
  // This screen shows no seconds, so the counts are two lower than for the same bodies on the
  // choice screen.
  struct Case {
    s32 code;
    u32 table_word, divides;
  } cases[] = {{3, kStill, 0}, {10, kMoving, 2}, {1, kChoice, 2}, {5, kDefault, 2}};
  for (const auto& k : cases) {
    const counts n = frame_counts(kLinkedFrame, kScreenTable, k.code, k.table_word);
    EXPECT_EQ(n.divides, k.divides) << k.code;
    EXPECT_EQ(n.multiplies, 0u) << k.code;
  }
}
