// The grid cells and the delete key (hit boxes, what a hit starts, the
// damped wobble and the fade), the end key (hit box, blink, countdown) and
// the cursor's glide under the next slot.
#include <gtest/gtest.h>

#include "guest/name_entry/tests/name_entry_test.h"

using namespace name_entry;

// Drives the cell, delete key, end key and cursor routines one frame at a time by writing shots
// and shared state into guest memory. The shared draw helper is only logged, so a cell needs no
// parent record here.
class CellsTest : public NameEntryTest {
 protected:
  void SetUp() override {
    NameEntryTest::SetUp();
    logged(kAttached);
    poke16(rec + NAME_CODE, 17);
    poke16(rec + NAME_FADE, 0x4000);
  }
  // Coordinates are stored as 16-bit screen positions. The trigger stays at 1 until a routine
  // takes the shot, so a miss leaves it pending.
  void shot(s32 x, s32 y) {
    poke16(kTrigger, 1);
    poke16(kShotX, u16(x));
    poke16(kShotY, u16(y));
  }
};

TEST_F(CellsTest, CellBoxTakesShotsWithinItsSixtyFourByFortyEightPixels) {
  // With zero offsets the cell's centre is (320, 240), and the box runs from 32 left to 31 right
  // of it and from 23 above to 24 below. The rows straddle each edge by one pixel.
  struct Case {
    s32 x, y;
    bool hit;
  } cases[] = {{288, 217, true},  {351, 264, true},  {320, 240, true}, {287, 240, false},
               {352, 240, false}, {320, 216, false}, {320, 265, false}};
  for (const auto& c : cases) {
    shot(c.x, c.y);
    // Cleared per case, or the 17 of an earlier hit would still be there after a miss.
    poke16(kHitCell, 0xFFFF);
    log.clear();
    ASSERT_TRUE(frame_of(kCell));
    EXPECT_EQ(peek16(kTrigger), c.hit ? 0 : 1) << c.x << "," << c.y;
    EXPECT_EQ(peek16(kHitCell), c.hit ? 17 : 0xFFFF) << c.x << "," << c.y;
    EXPECT_EQ(log, (std::vector<logged_call>{{kAttached, {rec, 0, 0, 0}}}));
  }
}

TEST_F(CellsTest, AHitStartsTheWobbleAboutTheShotsOffset) {
  // The offset's y points up while screen y points down, so the centre is (320 - 224, 240 - 136) =
  // (96, 104).
  poke32(rec + PART_OFFSET, u32(-224));
  poke32(rec + PART_OFFSET + 4, 136);
  poke16(kPause, 1);  // keep the started wobble as it is
  shot(100, 110);
  ASSERT_TRUE(frame_of(kCell));
  // The axis takes the vertical miss distance as x and the horizontal one as y, here (6, 4), which
  // is at right angles to the shot's offset from the centre.
  EXPECT_EQ(s32(peek32(rec + NAME_AXIS)), 110 - 104);
  EXPECT_EQ(s32(peek32(rec + NAME_AXIS + 4)), 100 - 96);
  EXPECT_EQ(peek16(rec + NAME_WOBBLE_SPEED), 0x2180u);
  // Both distances are 0 here, which would leave an axis without direction, so y becomes 1.
  shot(96, 104);  // dead centre: axis (0, 1, 0)
  ASSERT_TRUE(frame_of(kCell));
  EXPECT_EQ(peek32(rec + NAME_AXIS), 0u);
  EXPECT_EQ(peek32(rec + NAME_AXIS + 4), 1u);
}

TEST_F(CellsTest, CellsAndDeleteKeyTakeHitsByTheCount) {
  // A cell accepts a shot while fewer than three characters are entered, the delete key only when
  // there is one to delete. A refused shot still clears the trigger but reports no cell and starts
  // no wobble.
  struct Case {
    u32 routine;
    s16 count;
    u16 hit_cell;    // 0xFFFF: swallowed
    u16 fade_after;  // from 0x2000, one unpaused frame
  } cases[] = {
      {kCell, 0, 17, 0x2400},          {kCell, 2, 17, 0x2400},      {kCell, 3, 0xFFFF, 0x1C00},
      {kDeleteKey, 0, 0xFFFF, 0x1C00}, {kDeleteKey, 3, 31, 0x2400},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kCount, u16(c.count));
    poke16(rec + NAME_FADE, 0x2000);
    shot(320, 240);
    ASSERT_TRUE(frame_of(c.routine));
    EXPECT_EQ(peek16(kTrigger), 0u);
    EXPECT_EQ(peek16(kHitCell), c.hit_cell) << c.routine << " " << c.count;
    // One step has already run on an accepted hit: the angle becomes 8576, and the speed loses
    // 8576 / 20 + 8576 / 128 = 428 + 67 = 495.
    EXPECT_EQ(peek16(rec + NAME_WOBBLE_SPEED), c.hit_cell == 0xFFFF ? 0 : 0x2180 - 495) << c.routine << " " << c.count;
    EXPECT_EQ(peek16(rec + NAME_FADE), c.fade_after) << c.routine << " " << c.count;
    TearDown();
  }
}

TEST_F(CellsTest, WobbleSwingsAndDiesOutUnlessPaused) {
  poke16(rec + NAME_WOBBLE_SPEED, 0x2180);
  s32 angle = 0, speed = 0x2180, lowest = 0;
  for (int f = 0; f < 60; ++f) {
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(frame_of(kCell));
    // The speed by 20 a divide; the angle by 128 and the fade step by 8
    // shifts.
    ASSERT_EQ(kq_n_divides - divides, 1u) << f;
    // The angle moves first and wraps to 16 bits, then the new angle pulls the speed back. The
    // second frame gives 8081 + 8576 = 16657 and 8081 - (404 + 130) = 7547.
    angle = s16(u16(angle + speed));
    speed = speed - (speed / 20 + angle / 128);
    ASSERT_EQ(s16(peek16(rec + NAME_WOBBLE)), angle) << f;
    ASSERT_EQ(s16(peek16(rec + NAME_WOBBLE_SPEED)), s16(speed)) << f;
    lowest = std::min(lowest, angle);
  }
  EXPECT_LT(lowest, 0);  // it has swung back past the rest angle
  poke16(kPause, 1);
  const u32 divides = kq_n_divides;
  ASSERT_TRUE(frame_of(kCell));
  EXPECT_EQ(kq_n_divides, divides);  // no animation step, no divide
  EXPECT_EQ(s16(peek16(rec + NAME_WOBBLE)), angle);
  EXPECT_EQ(s16(peek16(rec + NAME_WOBBLE_SPEED)), s16(speed));
}

TEST_F(CellsTest, EndKeyTakesTheEndShotAndBlinksWithThreeCharacters) {
  poke16(kState, 1);
  // The first run puts the key's own code and offset over the values from SetUp; the hit box below
  // depends on them, centred on (568, 312).
  ASSERT_TRUE(frame_of(kEndKey));  // first run
  EXPECT_EQ(peek16(rec + NAME_CODE), 60u);
  EXPECT_EQ(peek32(rec + PART_OFFSET), 248u);
  // x = -(248 * -32768) / 773 = 10512, y = -(-72 * -32768) / 773 = -3052
  EXPECT_EQ(log_of(kModelDrawPrefixed).back(),
            (logged_call{kModelDrawPrefixed, {3172, 10512, u32(-3052), u32(-32768), 0, 0, 0, 0x3C00}}));
  struct Case {
    s32 x, y;
    bool hit;
  } cases[] = {{528, 280, true},  {607, 343, true},  {527, 300, false},
               {608, 300, false}, {560, 279, false}, {560, 344, false}};
  for (const auto& c : cases) {
    shot(c.x, c.y);
    poke16(kHitCell, 0xFFFF);
    ASSERT_TRUE(frame_of(kEndKey));
    EXPECT_EQ(peek16(kHitCell), c.hit ? kEndCell : 0xFFFF) << c.x << "," << c.y;
  }
  // With all three characters in, the last draw argument falls by 0x100 a frame from 0x4B00 to
  // 0x3C00, then starts over: a cycle of 16 frames.
  poke16(kCount, 3);
  std::vector<u32> params;
  for (int f = 0; f < 17; ++f) {
    log.clear();
    ASSERT_TRUE(frame_of(kEndKey));
    params.push_back(log_of(kModelDrawPrefixed)[0].a[7]);
  }
  EXPECT_EQ(params[0], 0x4B00u);
  EXPECT_EQ(params[1], 0x4A00u);
  EXPECT_EQ(params[15], 0x3C00u);
  EXPECT_EQ(params[16], 0x4B00u);
}

TEST_F(CellsTest, EndKeyCountsDownInStateTwoThenMovesTheStateOn) {
  for (s16 flag : {0, 1}) {
    SetUp();
    poke16(kState, 2);
    poke16(kTableFlag, u16(flag));
    int drawn = 0;
    for (int f = 1; f <= 60; ++f) {
      poke16(kFrames, u16(f));
      // If this extra frame counted, the state would move on at f = 59 and fail the check below.
      if (f == 30) {  // a paused frame does not count
        poke16(kPause, 1);
        ASSERT_TRUE(frame_of(kEndKey));
        poke16(kPause, 0);
      }
      log.clear();
      ASSERT_TRUE(frame_of(kEndKey));
      if (!log_of(kModelDrawPrefixed).empty()) {
        ++drawn;
        EXPECT_EQ(log_of(kModelDrawPrefixed)[0].a[7], 0x3D00u);
        // Bit 1 of the frame counter gates the draw, two frames in every four, hence 30 draws in
        // 60.
        EXPECT_TRUE(f & 2) << f;
      }
      if (f < 60) {
        ASSERT_EQ(peek16(kState), 2u) << f;
      }
    }
    EXPECT_EQ(drawn, 30);
    EXPECT_EQ(peek16(kState), flag ? 3u : 4u);
    TearDown();
  }
}

TEST_F(CellsTest, CursorGlidesToTheNextSlotAndBlinksThere) {
  poke16(kState, 1);
  // Marks the record as already set up, so the start offsets poked below are kept.
  poke16(rec + NAME_SET_UP, 1);
  poke32(rec + PART_OFFSET, u32(-170));
  poke32(rec + PART_OFFSET + 4, u32(-80));
  poke32(rec + PART_OFFSET + 8, u32(-36864));
  poke16(kFrames, 0);
  std::vector<s32> xs;
  for (int f = 0; f < 9; ++f) {
    log.clear();
    ASSERT_TRUE(frame_of(kCursor));
    xs.push_back(s32(peek32(rec + PART_OFFSET)));
    EXPECT_EQ(log_of(kModelDrawPrefixed).size(), f < 8 ? 1u : 0u) << f;  // at rest with bit 4 clear: hidden
  }
  // Each step is a quarter of the distance left, cut to a whole number but at least 1: 10 / 4 = 2,
  // 6 / 4 = 1, and 3 / 4 still moves 1.
  EXPECT_EQ(xs, (std::vector<s32>{-168, -166, -165, -164, -163, -162, -161, -160, -160}));
  poke16(kFrames, 16);
  log.clear();
  ASSERT_TRUE(frame_of(kCursor));
  ASSERT_EQ(log_of(kModelDrawPrefixed).size(), 1u);
  // x = -(-160 * -36864) / 773 = -7630, y = -(-80 * -36864) / 773 = -3815
  EXPECT_EQ(log_of(kModelDrawPrefixed)[0],
            (logged_call{kModelDrawPrefixed, {3173, u32(-7630), u32(-3815), u32(-36864), 0, 0, 0, 0x4000}}));
  // The frame counter still has bit 4 set, so the blink would show the cursor; the full name hides
  // it, and further down state 2 does.
  poke16(kCount, 3);
  poke16(kState, 1);
  log.clear();
  ASSERT_TRUE(frame_of(kCursor));
  EXPECT_TRUE(log_of(kModelDrawPrefixed).empty());
  poke16(kCount, 0);
  poke16(kState, 2);
  ASSERT_TRUE(frame_of(kCursor));
  EXPECT_TRUE(log_of(kModelDrawPrefixed).empty());
}
