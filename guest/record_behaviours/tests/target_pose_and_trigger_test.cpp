// The target-pose start (24-bit targets, offset point through the scaled
// matrix) and per-frame move, the empty routine, the shifted track and the
// trigger wait.
#include <gtest/gtest.h>

#include "guest/record_behaviours/record_behaviours.h"
#include "guest/record_control/tests/record_test.h"

using namespace record_behaviours;

// Runs the target-pose, empty, shifted-track and trigger-wait routines on one record, whose
// segment object lies at B. Each test plants words in the record and the object, replaces the
// callees with stubs, then checks the record and the logged calls. The planted values carry set
// top bits or filled upper halves, so a wrong width or sign extension shows in the result.
class PoseTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec1, B = 0x80480000u;
  void SetUp() override {
    RecordTest::SetUp();
    poke32(R + PR_SEGMENT_OBJECT, B);
  }
  // A matrix stub writing `m` (row-major) into the buffer a3.
  void matrix(std::vector<s16> m) {
    // The vector is captured by copy because the stub runs later, inside run(), when the parameter
    // no longer exists. It must hold nine elements.
    stub(kAngleMatrix, [m](u32) {
      const u32 buf = g::r(g::A3);
      for (u32 i = 0; i < 9; ++i) g::wr16(buf + 2 * i, u16(m[i]));
      g::r(g::V0, buf);
    });
  }
};

TEST_F(PoseTest, StartKeepsThePoseAndSetsTargetAndOffsetPoint) {
  for (u32 k = 0; k < 3; ++k) {
    poke32(R + 4 * k, 0x100 * (k + 1));
    poke16(R + 12 + 2 * k, u16(0x8000 + k));
  }
  // Target coordinates are signed 24-bit values with the top byte ignored: 0x00800000 is
  // -0x800000, 0x12000010 is 0x10 and 0xFF7FFFFF is 0x7FFFFF.
  poke32(B + 4, 0x00800000u);
  poke32(B + 8, 0x12000010u);
  poke32(B + 12, 0xFF7FFFFFu);
  // Each angle is the low halfword of its word. It is sign-extended for the matrix call, 0x8001
  // becoming 0xFFFF8001, but kept as a plain halfword in the record.
  poke32(B + 16, 0xAAAA8001u);
  poke32(B + 20, 0xBBBB0002u);
  poke32(B + 24, 0xCCCCFFFFu);
  pokef(kPoseScale, 0.5f);
  poke32(kPoseVector, 3);
  poke32(kPoseVector + 4, u32(-4));
  poke32(kPoseVector + 8, 6);
  // The vector multiplies the columns: 3*1 - 4*4 + 6*7 = 29, 3*2 + 4*5 + 6*8 = 74 and 3*3 - 4*6 -
  // 6*9 = -69, halved to 14.5, 37 and -34.5. Truncation comes after the target is added. Cutting
  // the offsets first would give 14 and -34 instead of the expected 15 and -35.
  matrix({1, 2, 3, 4, -5, 6, 7, 8, -9});
  g::r(g::A0, R);
  ASSERT_TRUE(run(kPoseStart));
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(peek32(R + PR_START_POS + 4 * k), 0x100 * (k + 1));
    EXPECT_EQ(peek16(R + PR_START_ANGLES + 2 * k), 0x8000 + k);
  }
  EXPECT_EQ(s32(peek32(R + PR_TARGET_POS)), -0x800000);
  EXPECT_EQ(s32(peek32(R + PR_TARGET_POS + 4)), 0x10);
  EXPECT_EQ(s32(peek32(R + PR_TARGET_POS + 8)), 0x7FFFFF);
  const auto m = calls_of(kAngleMatrix);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].a[0], 0xFFFF8001u);
  EXPECT_EQ(m[0].a[1], 2u);
  EXPECT_EQ(m[0].a[2], 0xFFFFFFFFu);
  EXPECT_GE(m[0].a[3], kStackTop - 64);  // a buffer in the routine's frame
  // (3, -4, 6) x M x 0.5, placed at the target; truncated toward zero.
  EXPECT_EQ(s32(peek32(R + PR_OFFSET_POINT)), -0x800000 + 15);  // -8388593.5
  EXPECT_EQ(s32(peek32(R + PR_OFFSET_POINT + 4)), 0x10 + 37);
  EXPECT_EQ(s32(peek32(R + PR_OFFSET_POINT + 8)), 0x7FFFFF - 35);  // 8388572.5
  EXPECT_EQ(peek16(R + PR_OFFSET_ANGLES), 0x8001);
  EXPECT_EQ(peek16(R + PR_OFFSET_ANGLES + 2), 0x0002);
  EXPECT_EQ(peek16(R + PR_OFFSET_ANGLES + 4), 0xFFFF);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The target is read from the record's own fields here, not from the object. Frame 1 of length 3
// is halfway, since the divisor is the length less one.
TEST_F(PoseTest, PerFrameMovesToTheRecordsTarget) {
  poke32(R + PR_START_POS, 10);
  poke32(R + PR_START_POS + 4, 0);
  poke32(R + PR_START_POS + 8, 0xFF000000u);
  poke32(R + PR_TARGET_POS, 30);
  // As a 24-bit difference this is -0x800000, so the halfway point is -0x400000 and not +0x400000.
  poke32(R + PR_TARGET_POS + 4, 0x00800000u);
  poke32(R + PR_TARGET_POS + 8, 0x00000000u);
  poke16(R + PR_START_ANGLES, 0x7000);
  // Angles do not take the short way round: 0x9000 is -0x7000 as a signed halfword, the difference
  // from 0x7000 is -0xE000, and half of it lands on 0. The short way would pass through 0x8000.
  poke16(R + PR_TARGET_ANGLES, 0x9000);
  poke16(R + PR_TARGET_ANGLES + 2, 100);
  poke16(R + PR_TARGET_ANGLES + 4, 0xFFFF);
  poke16(R + PR_TRACK_POS, 1);
  poke16(R + PR_TRACK_LEN, 3);
  poke32(R + PR_STATE, kStateEndBit);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kPoseFrame));
  EXPECT_EQ(s32(peek32(R + 0)), 20);
  EXPECT_EQ(s32(peek32(R + 4)), -0x400000);
  EXPECT_EQ(s32(peek32(R + 8)), s32(0xFF000000u));  // a difference of 2^24 is none
  EXPECT_EQ(s16(peek16(R + 12)), 0);
  EXPECT_EQ(s16(peek16(R + 14)), 50);
  EXPECT_EQ(s16(peek16(R + 16)), 0);  // -1 x 0.5 truncates to 0
  EXPECT_EQ(peek32(R + PR_FLAGS), u32(kAtEndBit));
}

TEST_F(PoseTest, EmptyRoutineAndShiftedTrack) {
  // The fill gives the flags a known pattern, which the empty routine must leave alone. The
  // shifted-track half below reuses it to check that the flag bits other than kAtEndBit are kept.
  fill(R, 1140, 0x5A);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kNothing));
  EXPECT_EQ(peek32(R + PR_FLAGS), 0x5A5A5A5Au);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  u32 out = 0, out_angles = 0;
  // Arguments 4 and 5 follow a0 to a3 on the stack, so they are read while the call is in
  // progress, before the routine gives its frame back.
  stub(kReaimedStart, [&](u32) {
    out = stack_arg(4);
    out_angles = stack_arg(5);
  });
  poke16(R + PR_TRACK_POS, 0xFFFE);
  poke32(R + PR_STATE, 0);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kShiftedFrame));
  const auto c = calls_of(kReaimedStart);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].a[0], 0xFFFFFFFEu);
  EXPECT_EQ(c[0].a[1], R + 224);
  EXPECT_EQ(c[0].a[2], R + 428);
  EXPECT_EQ(c[0].a[3], R + 440);
  EXPECT_EQ(out, R);
  EXPECT_EQ(out_angles, R + 12);
  EXPECT_EQ(peek32(R + PR_FLAGS), 0x5A5A5A5Au & ~u32(kAtEndBit));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Each row fixes the search's answer, the signal byte and the flags. A start needs a record inside
// the pool, a non-zero signal and the hold bit clear.
TEST_F(PoseTest, TriggerWaitStartsTheTrackOnTheSignal) {
  struct row {
    s32 found;
    u8 signal;
    u32 control;
    bool starts;
  };
  const row rows[] = {
      {-1, 5, 0, false},               // no such record
      {3, 0, 0, false},                // no signal yet
      {3, 5, kOpenToShotsBit, false},  // held
      {3, 5, ~u32(kOpenToShotsBit), true},
      {0, 1, 0, true},
      // The search's answer on both sides of the pool's end: the last record
      // gives its signal; past the pool, or below 0 other than -1, is no
      // record, though the words there would signal.
      {399, 5, 0, true},
      {400, 5, 0, false},
      {0x7FFF, 5, 0, false},
      {-2, 5, 0, false},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(B + WAIT_TRACK, 0x5555F123u);  // the low halfword, top bit set, is the id
    poke32(B + WAIT_KEY, 0xC0FFEE);
    poke8(pool_record(3) + WATCHED_PART, r.signal);
    poke8(pool_record(0) + WATCHED_PART, r.signal);
    // Signals are planted at 400 and -2 too, so a refusal there has to come from the range test
    // and not from a zero byte.
    for (const s32 at : {399, 400, -2}) poke8(pool_record(at) + WATCHED_PART, r.signal);
    // The bytes on either side of the signal are set: only its own byte counts.
    poke8(pool_record(3) + WATCHED_PART - 1, 7);
    poke8(pool_record(3) + WATCHED_PART + 1, 7);
    stub_ret(kFindByKey, u32(r.found));
    stub(kTrackPosition);
    stub(kOpenById);
    // The routine that takes over is stubbed as well, so its first run is only logged and does not
    // disturb the fields checked below.
    stub(kShiftedFrame);
    // The row with ~kOpenToShotsBit sets every other flag and still starts, so no other bit holds
    // the wait.
    poke32(R + PR_FLAGS, r.control);
    poke32(R + PR_STATE, 0xFFFFFFFFu);
    poke16(R + PR_TRACK_POS, 12);
    for (u32 k = 0; k < 3; ++k) {
      poke32(R + 4 * k, 0x1000 + k);
      poke16(R + 12 + 2 * k, u16(0x20 + k));
    }
    g::r(g::A0, R);
    ASSERT_TRUE(run(kTriggerWait));
    EXPECT_EQ(calls_of(kFindByKey)[0].a[0], 0xC0FFEEu);
    if (!r.starts) {
      // While waiting, the routine still makes its position call for the record, but leaves the
      // state and the track frame untouched.
      ASSERT_EQ(called_addrs(), (std::vector<u32>{kFindByKey, kTrackPosition})) << r.found << " " << u32(r.signal);
      EXPECT_EQ(calls_of(kTrackPosition)[0].a[0], R);
      EXPECT_EQ(peek32(R + PR_STATE), 0xFFFFFFFFu);
      EXPECT_EQ(peek16(R + PR_TRACK_POS), 12);
    } else {
      // The track is opened before the new routine runs, and both happen in the call that sees the
      // signal, so no frame passes without a pose update.
      ASSERT_EQ(called_addrs(), (std::vector<u32>{kFindByKey, kOpenById, kShiftedFrame}))
          << r.found << " " << u32(r.signal);
      // From a state of all ones exactly the bits 0x6 are cleared; the others are kept.
      EXPECT_EQ(peek32(R + PR_STATE), 0xFFFFFFF9u);
      EXPECT_EQ(peek8(R + PR_BLEND_MARK), 1);
      EXPECT_EQ(peek16(R + PR_TRACK_POS), 0);
      EXPECT_EQ(peek16(R + PR_NEXT_TRACK), 0xF123);
      const auto open = calls_of(kOpenById);
      EXPECT_EQ(open[0].a[0], 0xF123u);
      EXPECT_EQ(open[0].a[1], 0xFFFFFFFFu);
      EXPECT_EQ(open[0].a[2], R + 224);
      EXPECT_EQ(open[0].a[3], R + 106);
      for (u32 k = 0; k < 3; ++k) {
        EXPECT_EQ(peek32(R + PR_START_POS + 4 * k), 0x1000 + k);
        EXPECT_EQ(peek16(R + PR_START_ANGLES + 2 * k), 0x20 + k);
      }
      // The new routine is both stored in the record and called at once with the record in a0.
      EXPECT_EQ(peek32(R + PR_SEGMENT_ROUTINE), kShiftedFrame);
      EXPECT_EQ(calls_of(kShiftedFrame)[0].a[0], R);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
