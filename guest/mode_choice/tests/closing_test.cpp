// The closing arrow's position and picture by frame counter, side and text
// mode, and the closing countdown through its two waiting windows: results,
// published sub-mode, restarts, the last frames on link code 11, the music
// stop and the pause.
#include "guest/mode_choice/tests/mode_choice_test.h"

using namespace mode_choice;

namespace {

// Drives the countdown one call at a time against a link code the test chooses, and counts the
// music stops. The drawing routines are recorded, so the arrow can be checked by its arguments.
class ClosingTest : public ModeChoiceTest {
 protected:
  s32 code = 9;
  int music_stops = 0;
  void SetUp() override {
    ModeChoiceTest::SetUp();
    code = 9;
    music_stops = 0;
    // The stub reads the member at each call, so a test can change the link code between two
    // ticks.
    stub(kAgreement, [this](u32) { g::r(g::V0, u32(code)); });
    stub(kMusicRelease, [this](u32) { ++music_stops; });
    record(kFillTile);
    record(kTileBlock);
    record(kTileBlockMirrored);
    // A marker that the countdown does not publish itself: finding 0x77 afterwards means the call
    // left the sub-mode alone.
    poke32(kSubMode, 0x77);
  }
  s32 c() { return s32(peek32(kClosingCount)); }
  void set_c(s32 v) { poke32(kClosingCount, u32(v)); }
  u32 tick() {
    g::r(g::V0, 0x5555u);
    EXPECT_TRUE(run(kClosingCountdown));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  // Calls until a non-zero result; the number of zero results before it.
  int zeros_until_result(u32* result, int limit = 20000) {
    // The call that brings the result is not counted, so a return of n means n + 1 calls. The
    // limit turns a countdown that never ends into a failed check with result 0 instead of a hang.
    for (int n = 0; n < limit; ++n) {
      const u32 r = tick();
      if (r != 0) {
        *result = r;
        return n;
      }
    }
    *result = 0;
    return limit;
  }
};

}  // namespace

// The step is frame / 5, remainder 8, taken from column 16 on a non-zero side and added to 18 on
// side 0. Frame 39 gives 7 and column 9; frame 40 gives 8, so 0, and column 16 again. Both
// operations keep the sign: frame -5 gives -1 and column 17. Text mode 5 takes entry 841, 3 and 9
// take 2389.
TEST_F(ClosingTest, ArrowMovesEveryFiveFramesTowardTheOwnEdge) {
  struct Case {
    u32 side;
    s32 frame;
    s32 text_mode;
    u32 col, entry;
  } cases[] = {
      {1, 0, 5, 16, 841},  {1, 4, 5, 16, 841},   {1, 5, 3, 15, 2389},  {1, 39, 5, 9, 841},
      {1, 40, 5, 16, 841}, {0, 0, 5, 18, 841},   {0, 35, 9, 25, 2389}, {0, 44, 5, 18, 841},
      {1, -5, 5, 17, 841}, {1, -35, 5, 23, 841}, {0, -35, 5, 11, 841}, {2, 12, 5, 14, 841},
  };
  for (const auto& k : cases) {
    SetUp();
    poke32(kSide, k.side);
    poke32(kSequenceFrame, u32(k.frame));
    poke32(kScreenMode, u32(k.text_mode));
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(kClosingArrow));
    // t / 5 a divide; its remainder by 8 the mask with the raise.
    EXPECT_EQ(kq_n_divides - divides, 1u) << "side " << k.side << " frame " << k.frame;
    // The fill has to come first or it would wipe the arrow. Its 14 columns hold each place of the
    // 6-wide block for frames from 0 up: 9-21 within 8-21, and 18-30 within 18-31.
    const u32 block = k.side ? kTileBlock : kTileBlockMirrored;
    EXPECT_EQ(five(), (std::vector<std::vector<u32>>{{kFillTile, k.side ? 8u : 18u, 20, kBlankTile, 14, 6},
                                                     {block, k.col, 20, k.entry, 6, 6}}))
        << "side " << k.side << " frame " << k.frame;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Each call decrements before it tests, so the 630th reaches -16384 - 630 = -17014 and ends the
// wait. The 4 in the sub-mode is left from the calls before it.
TEST_F(ClosingTest, FirstWaitEndsAfter629CallsWhileTheOtherCabinetWaits) {
  set_c(-16384);
  u32 r;
  EXPECT_EQ(zeros_until_result(&r), 629);
  EXPECT_EQ(r, 2u);
  EXPECT_EQ(c(), -17014);
  EXPECT_EQ(peek32(kSubMode), 4u);
  EXPECT_EQ(music_stops, 0);
}

// The restart value -128 leads through both later stretches: 119 calls reach -247, with the music
// stop at -188, the next 180 publish 6 down to -427, and the 300th ends at -428.
TEST_F(ClosingTest, AMismatchRestartsInTheSecondWait) {
  set_c(-16384);
  code = 5;
  EXPECT_EQ(tick(), 1u);
  EXPECT_EQ(c(), -128);
  EXPECT_EQ(peek32(kSubMode), 4u);
  code = 9;
  // 119 calls of grace (the music stops on the 60th), 180 of the second wait.
  for (int n = 1; n <= 119; ++n) {
    EXPECT_EQ(tick(), 0u) << n;
    EXPECT_EQ(music_stops, n >= 60 ? 1 : 0) << n;
    EXPECT_EQ(peek32(kSubMode), 4u);
  }
  for (int n = 1; n <= 180; ++n) {
    EXPECT_EQ(tick(), 0u) << n;
    EXPECT_EQ(peek32(kSubMode), 6u);
  }
  EXPECT_EQ(tick(), 2u);
  EXPECT_EQ(c(), -428);
  EXPECT_EQ(music_stops, 1);
}

// The window is chosen by the decremented count, so the edge rows come in pairs: -426 becomes -427
// and still waits, -427 becomes -428 and is over. In the first wait codes 7 and 12 restart at -128
// while 8, 9 and 10 go on; in the second 3, 6 and 12 end it. Code 11 replaces the count with 4 on
// side 0 or 2 on side 1. Counts of -16380 and -16383 also behave as the second wait.
TEST_F(ClosingTest, CodesDecideInEachWindow) {
  struct Case {
    s32 c_before;  // the call decrements it first
    s32 code;
    u32 side;
    u32 result;
    s32 c_after;
    u32 sub_mode;
  } cases[] = {
      // first wait
      {-16384, 7, 0, 1, -128, 4},
      {-16384, 12, 0, 1, -128, 4},
      {-16384, 8, 0, 0, -16385, 4},
      {-16384, 10, 0, 0, -16385, 4},
      {-16384, 11, 0, 0, 4, 4},
      {-16384, 11, 1, 0, 2, 4},
      {-17013, 9, 0, 2, -17014, 0x77},
      {-17012, 9, 0, 0, -17013, 4},
      // second wait
      {-300, 3, 0, 2, -301, 6},
      {-300, 6, 0, 2, -301, 6},
      {-300, 7, 0, 0, -301, 6},
      {-300, 10, 0, 0, -301, 6},
      {-300, 12, 0, 2, -301, 6},
      {-300, 11, 0, 0, 4, 6},
      {-300, 11, 1, 0, 2, 6},
      {-16382, 3, 0, 2, -16383, 6},
      // grace and over
      {-200, 3, 0, 0, -201, 0x77},
      {100, 3, 0, 0, 99, 0x77},
      {0x7FFFFFFF, 3, 0, 0, 0x7FFFFFFE, 0x77},
      {-118, 9, 0, 2, -119, 0x77},
      {-119, 9, 0, 0, -120, 0x77},
      {1, 9, 0, 2, 0, 0x77},
      {-1000, 9, 0, 2, -1001, 0x77},
      {-16379, 9, 0, 0, -16380, 6},
      {-16378, 9, 0, 2, -16379, 0x77},
      {-427, 9, 0, 2, -428, 0x77},
      {-426, 9, 0, 0, -427, 6},
      {-20000, 9, 0, 2, -20001, 0x77},
  };
  for (const auto& k : cases) {
    SetUp();
    set_c(k.c_before);
    code = k.code;
    poke32(kSide, k.side);
    const u32 r = tick();
    EXPECT_EQ(r, k.result) << k.c_before << " code " << k.code;
    EXPECT_EQ(c(), k.c_after) << k.c_before << " code " << k.code;
    EXPECT_EQ(peek32(kSubMode), k.sub_mode) << k.c_before << " code " << k.code;
    TearDown();
  }
}

TEST_F(ClosingTest, Code11EndsAfterTheLastFrames) {
  for (u32 side : {0u, 1u}) {
    SetUp();
    poke32(kSide, side);
    set_c(-16400);
    code = 11;
    EXPECT_EQ(tick(), 0u);
    code = 4;  // whatever comes after: the countdown is in its grace values
    u32 r;
    // From 4 the calls reach 3, 2 and 1 with result 0, then 0 with result 2; from 2 just one zero
    // comes first.
    EXPECT_EQ(zeros_until_result(&r), side ? 1 : 3);
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(c(), 0);
    TearDown();
  }
}

// -188 is the restart value -128 less 60, the count at which the music stops. The pause keeps the
// count there, so each call meets it again; the link code is still asked for each time.
TEST_F(ClosingTest, PauseHoldsTheCountdownAndRepeatsTheMusicStop) {
  poke16(kPause, 1);
  set_c(-188);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(tick(), 0u);
    EXPECT_EQ(c(), -188);
    EXPECT_EQ(music_stops, n);
  }
  EXPECT_EQ(count(kAgreement), 3);
}
