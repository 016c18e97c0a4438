// The track step (segment opening, direction, frame counter, end flag,
// positioning, countdown) and the shake (start, springs, run-down).
#include <gtest/gtest.h>

#include "guest/record_control/tests/record_test.h"

using namespace record_control;

namespace {
constexpr u32 kSegObject = 0x80410000u, kSegRoutine = 0x80420000u;
constexpr u32 kIdleObject = 0x80430000u, kIdleTable = 0x80440000u, kIdleRoutine = 0x80450000u;
enum placed { NONE, SEG, IDLE, EVAL };
}  // namespace

class TrackStepTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec1;
  void arrange() {
    stub(kSegmentOpen, [](u32) {
      if (g::rds16(R + PR_NEXT_TRACK) != -1) {
        g::wr32(R + PR_STATE, g::rd32(R + PR_STATE) | kStateSegmentBit);
        g::wr16(R + PR_TRACK_POS, 0);
        g::wr16(R + PR_TRACK_LEN, 5);
      }
    });
    stub(kStandRoutine, [](u32) {
      const u32 st = g::rd32(R + PR_STATE);
      g::wr32(R + PR_STATE, (g::rd32(R + PR_FLAGS) & 0x10) ? st & ~0x10000u : st | 0x10000u);
    });
    stub(kTrackEval);
    stub(kSegRoutine);
    stub(kIdleRoutine);
    poke32(kIdleObject, kIdleTable);
    poke32(kIdleTable + 4, kIdleRoutine);
    poke32(R + PR_SEGMENT_ROUTINE, kSegRoutine);
  }
};

TEST_F(TrackStepTest, CountsEndsAndPositions) {
  struct row {
    u32 state, control;
    s16 frame, limit, next;
    bool seg, idle;
    s16 countdown;
    u32 state_after;
    s16 frame_after;
    placed how;
    s16 countdown_after;
    bool opened;
    u32 control_after;
  };
  const row rows[] = {
      // Running, counting up: held at the last frame, which reports the end.
      {0x1, 0x10, 9, 10, -1, true, false, 5, 0x3, 9, SEG, 4, false, 0x10},
      // Running, counting down from 0 stays at 0; no end without the reverse bit.
      {0x1, 0x0, 0, 10, -1, false, false, -29, 0x10001, 0, EVAL, -30, false, 0x0},
      // Direction given with reverse: down even though +880 asks for up; end at frame 0.
      {0xD, 0x10, 1, 10, -1, true, false, -30, 0x1000F, 0, SEG, -30, false, 0x10},
      // The same from frame 2: down to 1, no end yet.
      {0xD, 0x10, 2, 10, -1, true, false, 0, 0x1000D, 1, SEG, -1, false, 0x10},
      // End at once, at any frame.
      {0x1001, 0x10, 3, 10, -1, true, false, -31, 0x1003, 4, SEG, -31, false, 0x10},
      // Frame hold: the frame stays, the end is still evaluated.
      {0x20001, 0x10, 9, 10, -1, true, false, 0, 0x20003, 9, SEG, -1, false, 0x10},
      // Direction given without reverse releases the hold and counts up.
      {0x30009, 0x0, 3, 10, -1, true, false, 0, 0x9, 4, SEG, -1, false, 0x0},
      // No segment at the end: the next one opens and counts at once.
      {0x30000, 0x10, 9, 10, 7, false, true, 0, 0x1, 1, EVAL, -1, true, 0x10},
      // No segment and none to open: the end is reported; the idle behaviour positions.
      {0x30000, 0x0, 9, 10, -1, false, true, 0, 0x2, 9, IDLE, -1, true, 0x0},
      // Running, counting up two frames before the last: no end yet.
      {0x1, 0x10, 7, 10, -1, true, false, 0, 0x1, 8, SEG, -1, false, 0x10},
      // No segment, a frame before the last: nothing opens, the frame counts on.
      {0x30000, 0x10, 8, 10, 7, false, true, 0, 0x0, 9, IDLE, -1, false, 0x10},
      // The end source reports the end even with a next segment named.
      {0x0, 0x20000, 0, 10, 5, false, false, 0, 0x2, 1, EVAL, -1, false, 0x04020000},
  };
  for (const row& r : rows) {
    SetUp();
    arrange();
    poke32(R + PR_STATE, r.state);
    poke32(R + PR_FLAGS, r.control);
    poke16(R + PR_TRACK_POS, u16(r.frame));
    poke16(R + PR_TRACK_LEN, u16(r.limit));
    poke16(R + PR_NEXT_TRACK, u16(r.next));
    poke32(R + PR_SEGMENT_OBJECT, r.seg ? kSegObject : 0xFFFFFFFFu);
    poke32(R + PR_IDLE_OBJECT, r.idle ? kIdleObject : 0xFFFFFFFFu);
    poke16(R + PR_COUNTDOWN, u16(r.countdown));
    poke32(R + PR_ADVANCE_BOUND, 0x1234);
    g::r(g::A0, R);
    ASSERT_TRUE(run(kTrackStep));
    const std::string what = "state " + std::to_string(r.state) + " frame " + std::to_string(r.frame);
    EXPECT_EQ(peek32(R + PR_STATE), r.state_after) << what;
    EXPECT_EQ(s16(peek16(R + PR_TRACK_POS)), r.frame_after) << what;
    EXPECT_EQ(s16(peek16(R + PR_COUNTDOWN)), r.countdown_after) << what;
    EXPECT_EQ(peek32(R + PR_ADVANCE_BOUND), 0xFFFFFFFFu);
    EXPECT_EQ(count(kSegmentOpen), r.opened ? 1 : 0) << what;
    EXPECT_EQ(count(kSegRoutine), r.how == SEG ? 1 : 0) << what;
    EXPECT_EQ(count(kIdleRoutine), r.how == IDLE ? 1 : 0) << what;
    EXPECT_EQ(peek32(R + PR_FLAGS), r.control_after) << what;
    const auto ev = calls_of(kTrackEval);
    ASSERT_EQ(ev.size(), r.how == EVAL ? 1u : 0u) << what;
    if (r.how == EVAL) {
      EXPECT_EQ(ev[0].a[0], u32(s32(r.frame_after)));
      EXPECT_EQ(ev[0].a[1], R + 224);
      EXPECT_EQ(ev[0].a[2], R);
      EXPECT_EQ(ev[0].a[3], R + 12);
    }
    for (u32 a : {kSegRoutine, kIdleRoutine})
      for (const auto& c : calls_of(a)) EXPECT_EQ(c.a[0], R);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TrackStepTest, PausedStepChangesNothing) {
  arrange();
  poke16(kPause, 1);
  poke32(R + PR_STATE, 0x1);
  poke32(R + PR_SEGMENT_OBJECT, kSegObject);
  poke16(R + PR_TRACK_POS, 3);
  poke16(R + PR_TRACK_LEN, 10);
  poke16(R + PR_COUNTDOWN, 5);
  poke32(R + PR_ADVANCE_BOUND, 0x1234);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kTrackStep));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek32(R + PR_STATE), 0x1u);
  EXPECT_EQ(peek16(R + PR_TRACK_POS), 3);
  EXPECT_EQ(peek16(R + PR_COUNTDOWN), 5);
  EXPECT_EQ(peek32(R + PR_ADVANCE_BOUND), 0x1234u);
}

class ShakeTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec0;
  void SetUp() override {
    RecordTest::SetUp();
    // Low bytes 0x00, 0x00, 0x80, 0xFF, 0x80: x and z offsets -2048, velocities 0, 508, 0.
    stub_seq(kRandomByte, {0x100, 0x0, 0x380, 0xFF, 0x80});
    for (u32 k = 0; k < 3; ++k) poke32(R + 4 * k, 1000 * (k + 1));
  }
};

TEST_F(ShakeTest, RequestStartsAndTheFirstCallMoves) {
  poke32(R + PR_FLAGS, kTimedStartBit);
  poke32(R + PR_STATE, 0x80000000u);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kShake));
  EXPECT_EQ(count(kRandomByte), 5);
  EXPECT_EQ(peek32(R + PR_STATE), 0x80000010u);
  // Offsets after the velocities were added.
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_OFFSET)), -2048);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_OFFSET + 4)), 3072 + 508);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_OFFSET + 8)), -2048);
  // The displacement at 70 frames left is the whole offset.
  EXPECT_EQ(s32(peek32(R + 0)), 1000 - 2048);
  EXPECT_EQ(s32(peek32(R + 4)), 2000 + 3580);
  EXPECT_EQ(s32(peek32(R + 8)), 3000 - 2048);
  // Springs of 1/16, 1/2 and 1/8 of the new offsets.
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_VELOCITY)), 128);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_VELOCITY + 4)), 508 - 1790);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_VELOCITY + 8)), 256);
  EXPECT_EQ(peek16(R + PR_SHAKE_FRAMES), 69);
}

// Every draw its own value: x offset (0x10 - 128) x 16 = -1792, z offset
// (0xE0 - 128) x 16 = 1536, velocities (0x33, 0x99, 0xC4 less 128) x 4 =
// -308, 100, 272. After the first call: offsets -2100, 3172, 1808, the whole
// of them added to the position; velocities -308 - (-2100 >> 4) = -176,
// 100 - (3172 >> 1) = -1486, 272 - (1808 >> 3) = 46.
TEST_F(ShakeTest, EachAxisTakesItsOwnDrawsAndSpring) {
  stub_seq(kRandomByte, {0x10, 0xE0, 0x33, 0x99, 0xC4});
  poke32(R + PR_FLAGS, kTimedStartBit);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kShake));
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_OFFSET)), -2100);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_OFFSET + 4)), 3172);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_OFFSET + 8)), 1808);
  EXPECT_EQ(s32(peek32(R + 0)), -1100);
  EXPECT_EQ(s32(peek32(R + 4)), 5172);
  EXPECT_EQ(s32(peek32(R + 8)), 4808);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_VELOCITY)), -176);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_VELOCITY + 4)), -1486);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_VELOCITY + 8)), 46);
}

TEST_F(ShakeTest, PausedRequestRestartsWithoutMoving) {
  poke16(kPause, 0xFFFF);
  poke32(R + PR_FLAGS, kTimedStartBit);
  poke16(R + PR_SHAKE_FRAMES, 3);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kShake));
  EXPECT_EQ(peek16(R + PR_SHAKE_FRAMES), 70);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_OFFSET + 4)), 3072);
  EXPECT_EQ(s32(peek32(R + PR_SHAKE_VELOCITY + 4)), 508);
  EXPECT_EQ(peek32(R + 4), 2000u);
}

TEST_F(ShakeTest, RunsDownOverSeventyCalls) {
  poke32(R + PR_FLAGS, kTimedStartBit);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kShake));
  poke32(R + PR_FLAGS, 0);
  int moving = 1;
  while (peek32(R + PR_STATE) & kStateShakeBit) {
    ASSERT_LT(moving, 100);
    g::r(g::A0, R);
    ASSERT_TRUE(run(kShake));
    ++moving;
  }
  EXPECT_EQ(moving, 70);
  EXPECT_EQ(peek16(R + PR_SHAKE_FRAMES), 0);
  // Idle now: a further call moves nothing.
  const u32 y = peek32(R + 4);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kShake));
  EXPECT_EQ(peek32(R + 4), y);
}

TEST_F(ShakeTest, DisplacementScalesByFramesLeftTruncatingTowardZero) {
  struct row {
    s32 offset, velocity;
    s16 frames;
    s32 moved;
  };
  for (const row& r : {row{-100, 0, 35, -50}, row{69, 0, 1, 0}, row{-69, 0, 1, 0}, row{-71, 0, 1, -1}}) {
    SetUp();
    poke32(R + PR_STATE, kStateShakeBit);
    poke32(R + PR_SHAKE_OFFSET, u32(r.offset));
    poke32(R + PR_SHAKE_VELOCITY, u32(r.velocity));
    poke16(R + PR_SHAKE_FRAMES, u16(r.frames));
    g::r(g::A0, R);
    ASSERT_TRUE(run(kShake));
    EXPECT_EQ(s32(peek32(R + 0)) - 1000, r.moved) << r.offset << " " << r.frames;
    TearDown();
  }
}
