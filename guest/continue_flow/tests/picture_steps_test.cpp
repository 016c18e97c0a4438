// The YES and NO pictures: the slide-in step by step (columns through the
// row above for negative columns, the columns left blanked, the advance after
// the 18th step), the two slide-outs with their flashing colours, and the
// display steps that start an animation or draw the chosen picture.
#include "guest/continue_flow/tests/flow_test.h"

using namespace continue_flow;

namespace {

// Runs the prompt's picture routines one step at a time and checks the tile and palette calls, the
// animation counter and the display step. The counter links them: the start step clears it, the
// slide-in counts it up through the 18 table entries, the chosen-picture steps set it to 17, and
// the slide-outs count it back down to 0. The slide tests poke the counter directly, so each row
// stands alone. Every test also checks that the other block words keep their fill values.
class PictureStepsTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    log_calls({kTileBlock, kFillTile, kPaletteEntry});
    fill_block();
  }
};

// With table value v, YES stands at column v and NO at 27 - v, so both meet their resting columns
// 2 and 25 at entry 17. A negative v becomes column 64 + v on row 9: entry 0 gives -15, hence 49.
// The column each picture has just left is blanked, at v - 1 for YES and 40 - v for NO. Any
// nonzero availability, such as 5, selects picture 0x11AA, and zero selects 0x121F.
TEST_F(PictureStepsTest, SlideInMovesBothPicturesOneTableStep) {
  // Slide table entry c is c - 15.
  struct row {
    s32 c;
    u32 yes;
    std::vector<flow_call> want;
    bool advances;
  };
  const row rows[] = {
      {0,
       1,
       {block(49, 9, 0x11AA, 13, 9), fill(48, 9, 0x20, 1, 9), block(42, 10, 0x12F8, 13, 9), fill(55, 10, 0x20, 1, 9)},
       false},
      {14,
       0,
       {block(63, 9, 0x121F, 13, 9), fill(62, 9, 0x20, 1, 9), block(28, 10, 0x12F8, 13, 9), fill(41, 10, 0x20, 1, 9)},
       false},
      {15,
       1,
       {block(0, 10, 0x11AA, 13, 9), fill(63, 9, 0x20, 1, 9), block(27, 10, 0x12F8, 13, 9), fill(40, 10, 0x20, 1, 9)},
       false},
      {16,
       5,
       {block(1, 10, 0x11AA, 13, 9), fill(0, 10, 0x20, 1, 9), block(26, 10, 0x12F8, 13, 9), fill(39, 10, 0x20, 1, 9)},
       false},
      {17,
       0,
       {block(2, 10, 0x121F, 13, 9), fill(1, 10, 0x20, 1, 9), block(25, 10, 0x12F8, 13, 9), fill(38, 10, 0x20, 1, 9)},
       true},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kAnimCounter, u32(r.c));
    poke32(kYesAvailable, r.yes);
    poke32(kDisplayStep, 2);
    ASSERT_TRUE(run(kSlideIn));
    SCOPED_TRACE(r.c);
    expect_calls(r.want);
    EXPECT_EQ(peek32(kAnimCounter), u32(r.c + 1));
    // Only entry 17, the last in the table, moves the display step on; the counter still goes up
    // to 18 in that run.
    EXPECT_EQ(peek32(kDisplayStep), r.advances ? 3u : 2u);
    expect_block_kept({kAnimCounter, kYesAvailable, kDisplayStep});
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Each run blanks the picture's trailing column at entry c and redraws the picture at entry c - 1.
// For NO at c = 17 that is column 27 - 2 = 25 blanked and 27 - 1 = 26 drawn. At c = 0 no earlier
// entry exists, so only the blank is made. The colours change every frame here, by counter mod 3,
// unlike the idle display's 16-frame steps.
TEST_F(PictureStepsTest, SlideOutsMoveTheOtherPictureWhileTheChosenColourFlashes) {
  struct row {
    u32 routine;
    s32 c;
    s32 counter;
    u32 yes;
    std::vector<flow_call> want;
  };
  const row rows[] = {
      // NO slide-out: YES colour of pair counter mod 3, NO black.
      {kNoSlideOut,
       17,
       0,
       1,
       {colour(25, 0xA0A000), colour(26, 0), fill(25, 10, 0x20, 1, 9), block(26, 10, 0x12F8, 13, 9)}},
      {kNoSlideOut,
       1,
       4,
       1,
       {colour(25, 0xA0A010), colour(26, 0), fill(41, 10, 0x20, 1, 9), block(42, 10, 0x12F8, 13, 9)}},
      {kNoSlideOut, 0, 5, 1, {colour(25, 0xA0A020), colour(26, 0), fill(42, 10, 0x20, 1, 9)}},
      // YES slide-out: YES black, NO colour of the pair.
      {kYesSlideOut,
       17,
       3,
       0,
       {colour(25, 0), colour(26, 0xB0B000), fill(14, 10, 0x20, 1, 9), block(1, 10, 0x121F, 13, 9)}},
      {kYesSlideOut,
       1,
       7,
       1,
       {colour(25, 0), colour(26, 0xB0B010), fill(62, 10, 0x20, 1, 9), block(49, 9, 0x11AA, 13, 9)}},
      {kYesSlideOut, 0, 2, 1, {colour(25, 0), colour(26, 0xB0B020), fill(61, 10, 0x20, 1, 9)}},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kAnimCounter, u32(r.c));
    poke32(kFlowFrames, u32(r.counter));
    poke32(kYesAvailable, r.yes);
    poke32(kDisplayStep, 5);
    ASSERT_TRUE(run(r.routine));
    SCOPED_TRACE(testing::Message() << std::hex << r.routine << std::dec << " c " << r.c);
    expect_calls(r.want);
    // The counter stops at 0 instead of going negative, so further runs repeat the final blank and
    // never index before the table.
    EXPECT_EQ(peek32(kAnimCounter), u32(r.c > 0 ? r.c - 1 : 0));
    EXPECT_EQ(peek32(kDisplayStep), 5u);
    expect_block_kept({kAnimCounter, kFlowFrames, kYesAvailable, kDisplayStep});
    TearDown();
  }
}

// The lower area is blanked before the chosen picture is drawn. NO uses entry 0x136D here, not the
// 0x12F8 of the slides.
TEST_F(PictureStepsTest, ChosenPictureStepsDrawAndSetTheColours) {
  struct row {
    u32 routine;
    s32 counter;
    std::vector<flow_call> want;
  };
  const row rows[] = {
      {kYesStep, 0, {fill(1, 19, 0x20, 38, 3), block(2, 10, 0x121F, 13, 9), colour(25, 0xA0A000), colour(26, 0)}},
      {kYesStep, 5, {fill(1, 19, 0x20, 38, 3), block(2, 10, 0x121F, 13, 9), colour(25, 0xA0A020), colour(26, 0)}},
      {kNoStep, 6, {fill(1, 19, 0x20, 38, 3), block(25, 10, 0x136D, 13, 9), colour(25, 0), colour(26, 0xB0B000)}},
      {kNoStep, 4, {fill(1, 19, 0x20, 38, 3), block(25, 10, 0x136D, 13, 9), colour(25, 0), colour(26, 0xB0B010)}},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kFlowFrames, u32(r.counter));
    poke32(kDisplayStep, 4);
    ASSERT_TRUE(run(r.routine));
    expect_calls(r.want);
    // 17 is the last slide table entry, the resting position from which the slide-outs count down.
    EXPECT_EQ(peek32(kAnimCounter), 17u);
    EXPECT_EQ(peek32(kDisplayStep), 5u);
    expect_block_kept({kFlowFrames, kDisplayStep, kAnimCounter});
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PictureStepsTest, AnimationStartAndEmptySteps) {
  poke32(kDisplayStep, 1);
  ASSERT_TRUE(run(kAnimStart));
  // The block fill left a nonzero value here, so reading 0 proves that the routine wrote it.
  EXPECT_EQ(peek32(kAnimCounter), 0u);
  EXPECT_EQ(peek32(kDisplayStep), 2u);
  expect_block_kept({kAnimCounter, kDisplayStep});
  for (u32 empty : {kEmptyStep, kEmptyStep2}) {
    // Refilling removes the changes of the run before, so the empty list can demand that no word
    // of the block changes.
    fill_block();
    ASSERT_TRUE(run(empty));
    expect_block_kept({});
  }
  EXPECT_TRUE(log.empty());
}

}  // namespace
