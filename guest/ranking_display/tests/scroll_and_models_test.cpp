// The scroll object's roll, wait, move and hand-over with the edge rows and
// the scroll value, and the model object's three draws.
#include <gtest/gtest.h>

#include "guest/ranking_display/tests/display_test.h"

using namespace ranking_display;

// Steps the scroll object frame by frame through its roll, wait, move and hand-over, and runs the
// model object once per setting. The step and stop live in the fixture's record, while phase,
// scroll, highlight and pause are guest words poked by the tests.
class ScrollTest : public DisplayTest {
 protected:
  // Runs the scroll object until the phase leaves 1; the frames it took.
  int roll(int limit = 2000) {
    int f = 0;
    // The limit ends the loop if the phase never leaves 1; the returned count then fails the
    // caller's comparison.
    while (peek32(kPhase) == 1 && f < limit) {
      EXPECT_TRUE(frame_of(kScrollObject));
      ++f;
    }
    return f;
  }
};

TEST_F(ScrollTest, WithoutAHighlightTheTableTopStaysAndNoEdgeIsBlanked) {
  poke32(kPhase, 0);
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(frame_of(kScrollObject));
  poke32(kPhase, 2);
  ASSERT_TRUE(frame_of(kScrollObject));
  EXPECT_EQ(s32(peek32(kScroll)), -80);
  EXPECT_TRUE(log_of(rankings::kFillTile).empty());
  // The scroll register gets the value wrapped to the layer's 1024 units: -80 AND 0x3FF = 944.
  for (const auto& c : log_of(kYScrollWord)) EXPECT_EQ(c.a[0], 944u);
  EXPECT_EQ(log_of(kYScrollWord).size(), 4u);
}

TEST_F(ScrollTest, RollsFromTheEndToTheTopThenMovesToTheHighlight) {
  // Every case takes 281 frames, 240 of them the roll, plus the move at 10 units a frame. Place 6
  // moves from -80 to 160, 240 units in 24 frames. Places up to 5 need no move, and from 18 on the
  // scroll stops at 1120.
  struct Case {
    s32 place;
    int frames;  // unpaused frames of phase 1, the hand-over included
    s32 end;
  } cases[] = {{1, 281, -80},         {5, 281, -80},         {6, 281 + 24, 160},   {17, 281 + 112, 1040},
               {18, 281 + 120, 1120}, {19, 281 + 120, 1120}, {20, 281 + 120, 1120}};
  for (const auto& c : cases) {
    // Clears the record, so each case begins at the roll's first step again.
    SetUp();
    poke32(kHighlight, u32(c.place));
    poke32(kPhase, 1);
    const u32 divides = kq_n_divides, mults = kq_n_mults;
    ASSERT_TRUE(frame_of(kScrollObject));  // first frame: roll start, n = 1
    // After n frames the scroll is 1520 - 1600 * n / 240 with the quotient truncated: 1514 at n =
    // 1 and -80 at n = 240.
    EXPECT_EQ(s32(peek32(kScroll)), 1520 - 1600 / 240);
    // Adds the one frame run before the loop.
    EXPECT_EQ(roll() + 1, c.frames) << c.place;
    // One division by 240 in each of the 240 roll frames, none after them;
    // the product by -1600 is shifts and adds.
    EXPECT_EQ(kq_n_divides - divides, 240u) << c.place;
    EXPECT_EQ(kq_n_mults - mults, 0u) << c.place;
    EXPECT_EQ(s32(peek32(kScroll)), c.end) << c.place;
    EXPECT_EQ(peek32(kPhase), 2u);
    EXPECT_EQ(peek16(rec + RANK_STEP), 5u);
    TearDown();
  }
}

TEST_F(ScrollTest, EdgeRowsAreBlankedEachRollFrameEvenWhenPaused) {
  poke32(kHighlight, 9);
  poke32(kPhase, 1);
  ASSERT_TRUE(frame_of(kScrollObject));
  for (int f = 0; f < 119; ++f) ASSERT_TRUE(frame_of(kScrollObject));  // n = 120: 1520 - 800
  EXPECT_EQ(s32(peek32(kScroll)), 720);
  log.clear();
  poke16(kPause, 1);
  ASSERT_TRUE(frame_of(kScrollObject));
  EXPECT_EQ(s32(peek32(kScroll)), 720);
  // The blanked rows are the window's top, 720 / 16 = 45, and the one 30 rows below it, 75 AND 63
  // = 11. Both come before the scroll write, and a pause holds back only the value.
  EXPECT_EQ(log, (std::vector<logged_call>{blank_row(45), blank_row(11), {kYScrollWord, {720, 0, 0, 0}}}));
}

TEST_F(ScrollTest, PausedMoveStandsStill) {
  // Enters the move directly, at step 3 with its stop at 400, so no roll has to be run first.
  poke16(rec + RANK_STEP, 3);
  poke16(rec + RANK_STOP, 400);
  poke32(kScroll, 100);
  poke32(kPhase, 1);
  poke16(kPause, 1);
  ASSERT_TRUE(frame_of(kScrollObject));
  EXPECT_EQ(peek32(kScroll), 100u);
  poke16(kPause, 0);
  ASSERT_TRUE(frame_of(kScrollObject));
  EXPECT_EQ(peek32(kScroll), 110u);
}

TEST_F(ScrollTest, ModelObjectDrawsByTheShownTableAndTheSide) {
  // A shown value of 0 lets the side choose between 0x0A08 and 0x0A09; 1 and 2 both take 0x0A0A.
  // The last model is 0x0C8E for 1 alone, which the case with 2 tells apart from a test for
  // nonzero.
  struct Case {
    u32 shown;
    u8 side;
    logged_call first;
    u32 last;
  } cases[] = {
      {1, 0, model(0x0A0A, 0, 0x00FFB500u, 0x00FF0F00u), 0x0C8E},
      {2, 1, model(0x0A0A, 0, 0x00FFB500u, 0x00FF0F00u), 0x0C8D},
      {0, 1, model(0x0A09, 0, 0x00FF8100u, 0x00FF0F00u), 0x0C8D},
      {0, 0, model(0x0A08, 0, 0x00FF8100u, 0x00FF0F00u), 0x0C8D},
  };
  for (const auto& c : cases) {
    log.clear();
    poke32(kShown, c.shown);
    poke8(kSideSetting, c.side);
    ASSERT_TRUE(frame_of(kModelObject));
    // The rotation must be set before the three models, and the middle one is the same in every
    // case.
    EXPECT_EQ(log, (std::vector<logged_call>{rotation(), c.first, model(0x0DA9, 0, 0x5480, 0x00FF2000u),
                                             model(c.last, 0, 0x1E00, 0x00FF8E00u)}))
        << c.shown << int(c.side);
  }
}
