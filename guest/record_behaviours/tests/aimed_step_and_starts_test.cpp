// The aimed track step (search, aimed evaluation, offset point and its step
// on the last frame only) and the four track start routines.
#include <gtest/gtest.h>

#include "guest/record_behaviours/tests/aim_pool.h"

using namespace record_behaviours;

// The target search runs over the arranged pool, while the aimed evaluation and the matrix routine
// are stubs, so the expected numbers follow from the poked values alone.
TEST_F(AimTest, AimedStepMovesTheOffsetPointOnTheLastFrameOnly) {
  // The last frame is length - 1, both halfwords signed: frame -1 of a
  // track of length 0 and frame -3 of length -2 are last frames.
  struct row {
    s16 frame, length;
    bool last;
  };
  // Only equality counts: frame 10 of length 10 lies past the last frame, 9, and is treated like
  // frame 8.
  for (const row& r : {row{8, 10, false}, row{9, 10, true}, row{10, 10, false}, row{-1, 0, true}, row{-3, -2, true}}) {
    const s16 frame = r.frame;
    // Every row prepares the fixture afresh and closes it with TearDown, so that calls recorded in
    // one row do not count in the next.
    SetUp();
    arrange(search_cases()[3]);  // kind 1 linked, wanted 0: target 10
    poke16(R + PR_TRACK_POS, u16(frame));
    poke16(R + PR_TRACK_LEN, u16(r.length));
    poke16(R + PR_AIM_FRAME, 4);
    poke32(R + PR_STATE, 0);
    poke32(R + PR_FLAGS, kAtEndBit);
    for (u32 k = 0; k < 3; ++k) {
      poke32(R + PR_TARGET_POS + 4 * k, 1000 * (k + 1));
      poke32(R + PR_OFFSET_POINT + 4 * k, 100 + k);
      poke32(R + PR_OFFSET_STEP + 4 * k, 0xEEEE);
      poke16(R + PR_TARGET_ANGLES + 2 * k, 0x1111);
      poke16(R + PR_OFFSET_ANGLES + 2 * k, 0x2222);
    }
    // The aimed evaluation writes the track angles the last frame takes up.
    stub(kTrackPoseB, [this](u32) {
      // This stub takes the place of the one from the fixture's SetUp, so it has to capture the
      // stack arguments itself.
      for (int i = 0; i < 3; ++i) stack_[i] = stack_arg(4 + i);
      for (u32 k = 0; k < 3; ++k) g::wr16(R + 12 + 2 * k, u16(0x8000 + k));
    });
    stub(kAngleMatrix, [](u32) {
      const u32 buf = g::r(g::A3);
      const s16 m[9] = {2, 0, 0, 0, -4, 0, 0, 0, 8};
      for (u32 i = 0; i < 9; ++i) g::wr16(buf + 2 * i, u16(m[i]));
    });
    pokef(kAimScale, 0.25f);
    poke32(kAimVector, 10);
    poke32(kAimVector + 4, 20);
    poke32(kAimVector + 8, u32(-30));
    g::r(g::A0, R);
    ASSERT_TRUE(run(kAimedStep));
    EXPECT_EQ(peek32(R + PR_FLAGS), 0u);  // mirror of a clear end bit
    const auto ev = calls_of(kTrackPoseB);
    ASSERT_EQ(ev.size(), 1u);
    // The frame arrives sign-extended: -1 is passed as 0xFFFFFFFF.
    EXPECT_EQ(ev[0].a[0], u32(frame));
    EXPECT_EQ(ev[0].a[2], 0u);
    EXPECT_EQ(ev[0].a[3], 10u);
    EXPECT_EQ(stack_[0], 4u);
    EXPECT_EQ(stack_[1], R);
    EXPECT_EQ(stack_[2], R + 12);
    if (!r.last) {
      EXPECT_EQ(count(kAngleMatrix), 0) << frame;
      for (u32 k = 0; k < 3; ++k) {
        EXPECT_EQ(peek32(R + PR_OFFSET_POINT + 4 * k), 100 + k);
        EXPECT_EQ(peek32(R + PR_OFFSET_STEP + 4 * k), 0xEEEEu);
        EXPECT_EQ(peek16(R + PR_TARGET_ANGLES + 2 * k), 0x1111);
      }
    } else {
      const auto m = calls_of(kAngleMatrix);
      ASSERT_EQ(m.size(), 1u) << frame;
      // The matrix gets the angles that the evaluation has just written, sign-extended, and not
      // the old 0x1111: the track angles must reach the target angles before the offset point is
      // worked out.
      EXPECT_EQ(m[0].a[0], 0xFFFF8000u);
      EXPECT_EQ(m[0].a[1], 0xFFFF8001u);
      EXPECT_EQ(m[0].a[2], 0xFFFF8002u);
      // (10, 20, -30) x diag(2, -4, 8) x 0.25 = (5, -20, -60), at the target position.
      const s32 point[3] = {1005, 2000 - 20, 3000 - 60};
      for (u32 k = 0; k < 3; ++k) {
        EXPECT_EQ(s32(peek32(R + PR_OFFSET_POINT + 4 * k)), point[k]);
        // The step is the new point minus the one held before, so the old point must be read
        // before it is overwritten: 1005 - 100 = 905 on the first axis, 1980 - 101 = 1879 on the
        // second.
        EXPECT_EQ(s32(peek32(R + PR_OFFSET_STEP + 4 * k)), point[k] - s32(100 + k));
        EXPECT_EQ(peek16(R + PR_TARGET_ANGLES + 2 * k), 0x8000 + k);
        EXPECT_EQ(peek16(R + PR_OFFSET_ANGLES + 2 * k), 0x8000 + k);
      }
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(RecordTest, TrackStartRoutinesSetFrameLimitAndCountdown) {
  constexpr u32 R = kRec1, obj = 0x80480000u;
  struct row {
    u32 routine;
    s16 limit;
    u16 track_id;
    s16 frame_after, limit_after;
    bool mirrored, evaluated;
  };
  // Starting at the end sets the frame to limit - 1, which gives -1 for a limit of 0. The restart
  // takes its limit from the low halfword of the idle object's word +4, 0x0034 here.
  // kStartAtFrame1 leaves the stored frame at 7 and passes frame 1 to the evaluation instead;
  // track id 0 skips that evaluation, but the mirroring still happens.
  const row rows[] = {
      {kStartAtEnd, 0, 5, -1, 0, false, false},       {kStartAtEnd, 10, 5, 9, 10, false, false},
      {kStartAtEndMirror, 10, 5, 9, 10, true, false}, {kRestartTrack, 10, 5, 0, 0x0034, false, false},
      {kStartAtFrame1, 10, 0, 7, 10, true, false},    {kStartAtFrame1, 10, 5, 7, 10, true, true},
  };
  for (const row& r : rows) {
    SetUp();
    stub(kTrackEval);
    poke32(R + PR_IDLE_OBJECT, obj);
    poke32(obj + 4, 0x00120034u);
    poke16(R + PR_TRACK_POS, 7);
    poke16(R + PR_TRACK_LEN, u16(r.limit));
    poke16(R + PR_TRACK_ID, r.track_id);
    poke16(R + PR_COUNTDOWN, 12);
    poke32(R + PR_STATE, kStateEndBit);
    poke32(R + PR_FLAGS, 0x1);
    g::r(g::A0, R);
    ASSERT_TRUE(run(r.routine));
    EXPECT_EQ(s16(peek16(R + PR_TRACK_POS)), r.frame_after) << std::hex << r.routine;
    EXPECT_EQ(s16(peek16(R + PR_TRACK_LEN)), r.limit_after);
    EXPECT_EQ(s16(peek16(R + PR_COUNTDOWN)), -30);
    // Mirroring the set end bit adds 0x04000000 to the flags and keeps bit 0.
    EXPECT_EQ(peek32(R + PR_FLAGS), r.mirrored ? 0x04000001u : 0x1u);
    const auto ev = calls_of(kTrackEval);
    ASSERT_EQ(ev.size(), r.evaluated ? 1u : 0u);
    if (r.evaluated) {
      EXPECT_EQ(ev[0].a[0], 1u);
      EXPECT_EQ(ev[0].a[1], R + 224);
      EXPECT_EQ(ev[0].a[2], R);
      EXPECT_EQ(ev[0].a[3], R + 12);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
