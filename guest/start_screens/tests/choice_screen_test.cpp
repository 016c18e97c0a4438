// The play-mode choice screen's frame: the whole frame in order, the bodies
// that the link state selects (panels, arrow, model group by side and frame
// counter), the countdown with its seconds and its end, the choice by shot,
// and the countdown's synchronisation with the other cabinet.
#include "guest/start_screens/tests/start_screens_test.h"

namespace {

// Entry c - 1 serves link code c, so ten words cover codes 1 to 10. They end at 0x8011AE68, where
// the linked screen's own table begins; an eleventh entry written here would land on that table's
// first word.
constexpr u32 kBodyTable = 0x8011AE40u;
constexpr u32 kStill = 0x8001F50Cu, kMoving = 0x8001F5DCu, kChoice = 0x8001F714u, kSync = 0x8001F7ECu,
              kDefault = 0x8001F978u;

class ChoiceScreenTest : public StartScreensTest {
 protected:
  void SetUp() override {
    StartScreensTest::SetUp();
    for (u32 i = 0; i < 10; ++i) poke32(kBodyTable + 4 * i, kDefault);
    poke32(kAimMode, 1);
    poke32(kStepWord, 1);
    poke32(kCountdown, 900);
    link(false, 1);
  }
  // The calls between the link-state code and the model group, inclusive.
  call_list body() const {
    // screen() leaves out the backdrop calls. What remains opens with the aim step and the
    // link-state call and closes with the two digits of the seconds, so two calls are cut at both
    // ends. A shot test adds a call after the digits, so this slice fits frames without one.
    const call_list s = screen();
    return call_list(s.begin() + 2, s.end() - 2);
  }
};

}  // namespace

// The countdown drops from 900 to 899 before the seconds are worked out: (899 + 30) / 60 = 15, so
// the digit tiles start at 2461 + 12 * 1 and 2461 + 12 * 5. The complete log is compared, so an
// extra call or a changed order fails.
TEST_F(ChoiceScreenTest, AFrameRunsAimBackdropBodyGroupAndSecondsInOrder) {
  poke32(kAimMode, 0x11);
  poke32(kAdjustFlag, 1);
  frame(kChoiceFrame);
  call_list want{{kAimStep, 0x11}};
  const call_list b = backdrop(true, true);
  want.insert(want.end(), b.begin(), b.end());
  const call_list rest{{kAgreement},
                       {kPanelDraw, 4, 13, 0x1000D},
                       {kPanelDraw, 9, 13, 0x1000F},
                       {kPanelDraw, 9, 13, 15},
                       {kFillTile, 2, 7, 32, 8, 6},
                       {kTileBlock, 4, 7, 2389, 6, 6},
                       {kModelGroup, 2, 2, 2, 1},
                       {kTileBlock, 30, 25, 2461 + 12, 3, 4},
                       {kTileBlock, 33, 25, 2461 + 60, 3, 4}};
  want.insert(want.end(), rest.begin(), rest.end());
  EXPECT_EQ(log, want);
  EXPECT_EQ(peek32(kCountdown), 899u);
  EXPECT_EQ(peek32(kStepWord), 1u);
  EXPECT_EQ(peek32(kAimMode), 0x11u);
}

// The moving arrow's rows fit an offset m = (t / 18) % 3, drawn at column 4 - m for side 1 and 30
// + m for side 0. With t = 90, 90 / 18 = 5 and 5 % 3 = 2, giving column 2; t = -1 truncates to 0,
// giving 30. The still arrow stays at the middle column, 3 or 31, with tile 2425.
TEST_F(ChoiceScreenTest, TheLinkStateSelectsPanelsArrowAndHeadline) {
  struct Case {
    s32 code;
    u32 table_word, side;
    // The model group's last argument follows t % 32: below 16 gives 1, otherwise 2. So 36 leaves
    // 4 and gives 1, 54 leaves 22 and gives 2, and -1 leaves -1 and gives 1, which a test of bit 4
    // would get wrong.
    s32 t;
    call_list want;
  } cases[] = {
      {3,
       kStill,
       1,
       0,
       {{kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 4, 13, 13},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 3, 7, 2425, 6, 6},
        {kModelGroup, 1, 1, 2, 1}}},
      {3,
       kStill,
       0,
       16,
       {{kPanelDraw, 3, 13, 0x1000F},
        {kPanelDraw, 3, 13, 0x1000F},
        {kPanelDraw, 3, 13, 13},
        {kFillTile, 30, 7, 32, 8, 6},
        {kTileBlockMirrored, 31, 7, 2425, 6, 6},
        {kModelGroup, 1, 1, 2, 2}}},
      {10,
       kMoving,
       1,
       18,
       {{kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 4, 13, 13},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 3, 7, 2389, 6, 6},
        {kModelGroup, 1, 1, 2, 2}}},
      {1,
       kChoice,
       1,
       36,
       {{kPanelDraw, 4, 13, 0x1000D},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 13, 13, 35},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 2, 7, 2389, 6, 6},
        {kModelGroup, 4, 2, 2, 1}}},
      {1,
       kChoice,
       0,
       -1,
       {{kPanelDraw, 3, 13, 0x1000D},
        {kPanelDraw, 3, 13, 0x1000F},
        {kPanelDraw, 3, 13, 36},
        {kFillTile, 30, 7, 32, 8, 6},
        {kTileBlockMirrored, 30, 7, 2389, 6, 6},
        {kModelGroup, 4, 2, 2, 1}}},
      {5,
       kDefault,
       0,
       54,
       {{kPanelDraw, 3, 13, 0x1000D},
        {kPanelDraw, 3, 13, 0x1000F},
        {kPanelDraw, 3, 13, 15},
        {kFillTile, 30, 7, 32, 8, 6},
        {kTileBlockMirrored, 30, 7, 2389, 6, 6},
        {kModelGroup, 2, 1, 2, 2}}},
      // codes 0 and 11 take the default body whatever the table holds
      {0,
       kStill,
       1,
       31,
       {{kPanelDraw, 4, 13, 0x1000D},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 9, 13, 15},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 3, 7, 2389, 6, 6},
        {kModelGroup, 2, 1, 2, 2}}},
      {11,
       kStill,
       1,
       90,
       {{kPanelDraw, 4, 13, 0x1000D},
        {kPanelDraw, 9, 13, 0x1000F},
        {kPanelDraw, 9, 13, 15},
        {kFillTile, 2, 7, 32, 8, 6},
        {kTileBlock, 2, 7, 2389, 6, 6},
        {kModelGroup, 2, 1, 2, 2}}},
  };
  for (const auto& k : cases) {
    SetUp();
    code = k.code;
    // Codes 0 and 11 have no entry. Without the guard, code 0 would wrap to the word just before
    // the table and code 11 would hit the word just after it.
    if (k.code >= 1 && k.code <= 10) poke32(kBodyTable + 4 * u32(k.code - 1), k.table_word);
    poke32(kSide, k.side);
    poke32(kSequenceFrame, u32(k.t));
    frame(kChoiceFrame);
    EXPECT_EQ(body(), k.want) << "code " << k.code << " side " << k.side << " t " << k.t;
    TearDown();
  }
}

// The seconds are (countdown + 30) / 60 after the decrement, capped at 99: 871 becomes 870 and
// shows 900 / 60 = 15, 870 becomes 869 and shows 14, and 6000 becomes 5999, whose 100 is cut to
// 99. A pause stops the decrement but not the end check, so a paused countdown of 0 still leaves
// the step.
TEST_F(ChoiceScreenTest, CountdownSecondsAndTheChoiceOfTheNextStep) {
  struct Case {
    s32 before;
    bool paused, linked;
    s32 shot;
    // Area 1 leads to step 2 and area 2 to step 4, while 0 and 7 leave the step at 1. The row with
    // countdown 1, a linked peer and area 1 expects step 2, not 4: the shot's choice wins over a
    // countdown that ends in the same frame.
    u32 area;
    s32 after;
    u32 step, aim, tens, ones;
    int sounds, tests;
  } cases[] = {
      {900, false, false, 0, 0, 899, 1, 1, 1, 5, 0, 0},  {871, false, false, 0, 0, 870, 1, 1, 1, 5, 0, 0},
      {870, false, false, 0, 0, 869, 1, 1, 1, 4, 0, 0},  {31, false, false, 0, 0, 30, 1, 1, 0, 1, 0, 0},
      {30, false, false, 0, 0, 29, 1, 1, 0, 0, 0, 0},    {900, true, false, 0, 0, 900, 1, 1, 1, 5, 0, 0},
      {5911, false, true, 0, 0, 5910, 1, 1, 9, 9, 0, 0}, {6000, false, false, 0, 0, 5999, 1, 1, 9, 9, 0, 0},
      {1, false, false, 0, 0, 0, 2, 0, 0, 0, 0, 0},      {1, false, true, 0, 0, 0, 4, 0, 0, 0, 0, 0},
      {0, true, true, 0, 0, 0, 4, 0, 0, 0, 0, 0},        {-5, false, false, 0, 0, -6, 2, 0, 0, 0, 0, 0},
      {1, false, true, 1, 1, 0, 2, 0, 0, 0, 1, 1},       {500, false, true, 1, 2, 499, 4, 0, 0, 8, 1, 1},
      {500, false, false, 3, 0, 499, 1, 1, 0, 8, 1, 1},  {500, false, false, 2, 1, 499, 1, 1, 0, 8, 1, 0},
      {500, false, false, -1, 1, 499, 2, 0, 0, 8, 0, 1}, {500, false, false, 1, 7, 499, 1, 1, 0, 8, 1, 1},
  };
  for (const auto& k : cases) {
    SetUp();
    link(k.linked, 0);
    poke32(kCountdown, u32(k.before));
    poke16(kPause, k.paused ? 1 : 0);
    shot = k.shot;
    area = k.area;
    frame(kChoiceFrame);
    const std::string at = "countdown " + std::to_string(k.before) + " shot " + std::to_string(k.shot);
    EXPECT_EQ(s32(peek32(kCountdown)), k.after) << at;
    EXPECT_EQ(peek32(kStepWord), k.step) << at;
    EXPECT_EQ(peek32(kAimMode), k.aim) << at;
    EXPECT_EQ(count(kViewVoice), k.sounds) << at;
    EXPECT_EQ(count(kShotTest), k.tests) << at;
    const call_list s = screen();
    // The shot test is logged after the digits, so the tens digit is third from the end in a frame
    // that made one and second from the end otherwise.
    const size_t digits = s.size() - (k.tests ? 3 : 2);
    EXPECT_EQ(s[digits], (std::vector<u32>{kTileBlock, 30, 25, 2461 + 12 * k.tens, 3, 4})) << at;
    EXPECT_EQ(s[digits + 1], (std::vector<u32>{kTileBlock, 33, 25, 2461 + 12 * k.ones, 3, 4})) << at;
    TearDown();
  }
}

// At the countdown's end the cabinets count as linked only with equal
// stamps and side words that add up to 1: equal stamps with both sides 0,
// both 1, or the other side still -1 (none received) give single play.
TEST_F(ChoiceScreenTest, LinkedPlayNeedsEqualStampsAndSidesThatAddUpToOne) {
  struct Case {
    u32 own_stamp, peer_stamp, side, peer_side, step;
  } cases[] = {
      {0x20261218u, 0x20261218u, 1, 0, 4},           {0x20261218u, 0x20261218u, 0, 1, 4},
      {0x20261218u, 0x20261218u, 0, 0, 2},           {0x20261218u, 0x20261218u, 1, 1, 2},
      {0x20261218u, 0x20261218u, 0, 0xFFFFFFFFu, 2}, {0x20261218u, 0x20261219u, 1, 0, 2},
  };
  for (const auto& k : cases) {
    SetUp();
    poke32(kOwnStamp, k.own_stamp);
    poke32(kPeerStamp, k.peer_stamp);
    poke32(kSide, k.side);
    poke32(kPeerSide, k.peer_side);
    poke32(kCountdown, 1);
    frame(kChoiceFrame);
    EXPECT_EQ(peek32(kStepWord), k.step) << k.side << " " << k.peer_side << " " << std::hex << k.peer_stamp;
    TearDown();
  }
}

// The peer's 498 replaces the 300 before the frame's decrement, hence 497. After that the sync
// flag holds the peer's 900 off, and the countdown just runs on to 496.
TEST_F(ChoiceScreenTest, TheSyncBodyRaisesTheCountdownOnceAVisit) {
  poke32(kBodyTable + 4 * 6, kSync);
  code = 7;
  link(true, 1);
  poke32(kCountdown, 300);
  poke16(kLinkFrameAt, 2);
  peer = 498;
  frame(kChoiceFrame);
  EXPECT_EQ(peek32(kCountdown), 497u);
  EXPECT_EQ(peek32(kSyncFlag), 1u);
  EXPECT_EQ(body(), (call_list{{kPeerCountdown},
                               {kPanelDraw, 4, 13, 0x1000D},
                               {kPanelDraw, 9, 13, 0x1000F},
                               {kPanelDraw, 13, 13, 35},
                               {kFillTile, 2, 7, 32, 8, 6},
                               {kTileBlock, 4, 7, 2389, 6, 6},
                               {kModelGroup, 4, 2, 2, 1}}));
  // Not again while the flag stays set.
  peer = 900;
  frame(kChoiceFrame);
  EXPECT_EQ(peek32(kCountdown), 496u);
  EXPECT_EQ(count(kPeerCountdown), 1);

  // The peer is asked at link frames 0, 2 and 4 but not at 5, and its count is taken only if it is
  // greater: 200 and an equal 300 both leave 300 - 1 = 299. The -15 row needs a signed comparison,
  // since as an unsigned word it would beat 300. The flag is set even when nothing was asked.
  struct Case {
    u16 frame_at;
    s32 v;
    s32 after;
    int asks;
  } cases[] = {{5, 900, 299, 0}, {4, 900, 899, 1}, {0, 200, 299, 1}, {0, 300, 299, 1}, {0, -15, 299, 1}};
  for (const auto& k : cases) {
    SetUp();
    poke32(kBodyTable + 4 * 6, kSync);
    code = 7;
    poke32(kCountdown, 300);
    poke16(kLinkFrameAt, k.frame_at);
    peer = k.v;
    frame(kChoiceFrame);
    EXPECT_EQ(s32(peek32(kCountdown)), k.after) << k.frame_at << " " << k.v;
    EXPECT_EQ(peek32(kSyncFlag), 1u);
    EXPECT_EQ(count(kPeerCountdown), k.asks);
    TearDown();
  }
}

using ChoiceScreenDeathTest = ChoiceScreenTest;

// Entry 2 belongs to code 3. The trap ends the process, so EXPECT_EXIT runs the frame in a child
// and matches its exit code and message; googletest runs suites whose names end in DeathTest ahead
// of the others.
TEST_F(ChoiceScreenDeathTest, ATableWordThatNamesNoBodyTraps) {
  poke32(kBodyTable + 4 * 2, 0x00C0FFECu);
  code = 3;
  EXPECT_EXIT(run(kChoiceFrame), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00C0FFEC: jump to an address that is no known instruction");
}

// The moving arrow's t / 18 and its mod 3 are two divides, the seconds'
// divisions by 60 and by 10 two more (its ones what the tens leave): the
// description names no multiply for them. The still arrow divides nothing.
TEST_F(ChoiceScreenTest, TheArrowsAndTheSecondsDivisionsAreDivides) {
  // Two divides in each row belong to the seconds; the moving, choice and default bodies add two
  // for the arrow, while the still body adds none.
  struct Case {
    s32 code;
    u32 table_word, divides;
  } cases[] = {{3, kStill, 2}, {10, kMoving, 2 + 2}, {1, kChoice, 2 + 2}, {5, kDefault, 2 + 2}};
  for (const auto& k : cases) {
    const counts n = frame_counts(kChoiceFrame, kBodyTable, k.code, k.table_word);
    EXPECT_EQ(n.divides, k.divides) << k.code;
    EXPECT_EQ(n.multiplies, 0u) << k.code;
  }
}
