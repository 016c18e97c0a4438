// The single-play start screen: its frame in order, the headline by link
// state, and the end of its timer (the gun adjustment or the end of the
// sequence for a single play).
#include "guest/start_screens/tests/start_screens_test.h"

namespace {

class SingleStartTest : public StartScreensTest {
 protected:
  void SetUp() override {
    StartScreensTest::SetUp();
    poke32(kStepWord, 3);
    poke32(kTimer, 60);
    poke32(kTopMode, 15);
    poke32(kExitCode, 0);
    // A marker that is neither 2222 nor 7777, the two values the end of the sequence writes, so an
    // unwanted write shows up.
    poke16(kSideTag, 0x5A5A);
    link(false, 1);
  }
};

}  // namespace

TEST_F(SingleStartTest, AFrameDrawsBackdropPanelsAndTheBlinkingGroup) {
  // The last argument of the model group follows bit 1 of this counter: 2 has the bit set and
  // gives 2, while 5 (binary 101) has it clear and gives 1.
  poke32(kSequenceFrame, 2);
  frame(kSingleFrame);
  call_list want{{kAimStep, 0}};
  const call_list b = backdrop(false, true);
  want.insert(want.end(), b.begin(), b.end());
  const call_list rest{{kFillTile, 2, 7, 32, 8, 6},
                       {kPanelDraw, 9, 13, 0x1000F},
                       {kPanelDraw, 4, 13, 0x1000D},
                       {kAgreement},
                       {kModelGroup, 1, 0, 2, 2}};
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(log, want);
  EXPECT_EQ(peek32(kTimer), 59u);

  // Side 0, the adjustment model, frame counter with bit 1 clear.
  SetUp();
  poke32(kSide, 0);
  poke32(kAdjustFlag, 1);
  poke32(kSequenceFrame, 5);
  frame(kSingleFrame);
  EXPECT_EQ(backdrop_calls(), backdrop(true, true));
  // The backdrop was compared on its own above, so it is filtered out here and the remaining calls
  // are checked for arguments and order.
  EXPECT_EQ(screen(), (call_list{{kAimStep, 0},
                                 {kFillTile, 30, 7, 32, 8, 6},
                                 {kPanelDraw, 3, 13, 0x1000F},
                                 {kPanelDraw, 3, 13, 0x1000D},
                                 {kAgreement},
                                 {kModelGroup, 1, 0, 2, 1}}));
}

TEST_F(SingleStartTest, HeadlineByLinkState) {
  // Codes 5, 6, 8 and 10 select headline 3. Code 9 lies between them and still gives 1, so a plain
  // range test would not do.
  const std::pair<s32, u32> cases[] = {{-1, 1}, {0, 1}, {4, 1},  {5, 3},  {6, 3},
                                       {8, 3},  {9, 1}, {10, 3}, {11, 1}, {12, 1}};
  for (const auto& [c, headline] : cases) {
    SetUp();
    code = c;
    frame(kSingleFrame);
    EXPECT_EQ(only({kModelGroup}), (call_list{{kModelGroup, headline, 0, 2, 1}})) << c;
    TearDown();
  }
}

TEST_F(SingleStartTest, TheTimerEndsInTheAdjustmentOrTheEndOfTheSequence) {
  struct Case {
    s32 timer;
    bool paused, adjust;
    u32 side;
    s32 after;
    u32 mode, step, exit;
    u16 marker;
    bool ends;
  } cases[] = {
      {60, false, false, 0, 59, 15, 3, 0, 0x5A5A, false}, {2, false, true, 0, 1, 15, 3, 0, 0x5A5A, false},
      {1, true, false, 0, 1, 15, 3, 0, 0x5A5A, false},    {1, false, false, 0, 0, 15, 3, 1, 2222, true},
      {1, false, false, 1, 0, 15, 3, 1, 7777, true},      {0, true, false, 1, 0, 15, 3, 1, 7777, true},
      {1, false, true, 1, 0, 16, 8, 0, 0x5A5A, false},    {-4, true, true, 0, -4, 16, 8, 0, 0x5A5A, false},
  };
  // The timer drops only when not paused, and the end is tested afterwards as zero or below. So 1
  // unpaused ends at 0, 1 paused stays, and 0 or -4 end even while paused. With the adjustment
  // flag set, the end goes to mode 16 and step 8 and leaves the exit code and marker alone;
  // otherwise side 0 writes 2222 and side 1 writes 7777.
  for (const auto& k : cases) {
    SetUp();
    poke32(kTimer, u32(k.timer));
    poke16(kPause, k.paused ? 0xFFFF : 0);
    // The flag has an empty low byte here, so a test of that byte alone would miss it.
    poke32(kAdjustFlag, k.adjust ? 0x100 : 0);
    poke32(kSide, k.side);
    frame(kSingleFrame);
    const std::string at = "timer " + std::to_string(k.timer);
    EXPECT_EQ(s32(peek32(kTimer)), k.after) << at;
    EXPECT_EQ(peek32(kTopMode), k.mode) << at;
    EXPECT_EQ(peek32(kStepWord), k.step) << at;
    EXPECT_EQ(peek32(kExitCode), k.exit) << at;
    EXPECT_EQ(peek16(kSideTag), k.marker) << at;
    EXPECT_EQ(only({kLinkDecision, kFadeUp}),
              k.ends ? (call_list{{kLinkDecision, 0}, {kFadeUp, 0x02000000u, 1}}) : call_list{})
        << at;
    TearDown();
  }
}

TEST_F(SingleStartTest, TheSixtiethUnpausedFrameEnds) {
  int frames = 0;
  // The link decision is called only at the end of the timer, so its first appearance stops the
  // loop; the limit of 100 keeps a timer that never ends from hanging the test.
  while (count(kLinkDecision) == 0 && frames < 100) {
    poke16(kPause, frames % 3 == 1 ? 1 : 0);  // every third frame paused
    frame(kSingleFrame);
    ++frames;
  }
  // Passes 1, 4, 7 and so on up to 88, counted from 0, are paused, which makes 30; pass 89 is the
  // sixtieth that counts.
  EXPECT_EQ(frames, 90);  // 60 unpaused, 30 paused in between
  EXPECT_EQ(peek32(kExitCode), 1u);
}
