// The path-track routines: start (path opened and evaluated at frame 0,
// offset point, start point; layout B's watched id and alternate path), the
// path advance (eased, plain, clamped), the offset-point step, the cue list,
// the end mirror and the bent positioning; layout B's choice of path.
#include <gtest/gtest.h>

#include "guest/record_behaviours/record_behaviours.h"
#include "guest/record_control/tests/record_test.h"
#include "guest/testing/fixture_values.h"

using namespace record_behaviours;

class PathTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec0, B = 0x80480000u;
  u32 eval_state_ = 0;
  u32 bent_stack_[3] = {};

  void SetUp() override {
    RecordTest::SetUp();
    poke32(R + PR_SEGMENT_OBJECT, B);
    poke16(B + PATH_TRACK_ID, 0x8123);  // ids with the top bit set: unsigned halfwords
    poke16(B + PATH_ALT_ID, 0xC456);
    poke32(B + PATH_WATCHED_AT, 0x80490020u);
    poke16(0x80490020u, 0xFFEE);
    // Unit matrix elements: 16384 scaled by 2^-14.
    for (u32 s : {kPathScaleStartA, kPathScaleFrameA, kPathScaleStartB, kPathScaleFrameB}) pokef(s, 1.0f / 16384);
    poke32(kPathVector, 1);
    poke32(kPathVector + 4, 2);
    poke32(kPathVector + 8, 3);
    stub(kAngleMatrix, [](u32) {
      const u32 buf = g::r(g::A3);
      for (u32 i = 0; i < 9; ++i) g::wr16(buf + 2 * i, i % 4 == 0 ? 0x4000 : 0);
    });
    // The path at frame f: position 100 f + k, angles f + k.
    stub(kTrackEval, [this](u32) {
      const s32 f = g::rs(g::A0);
      eval_state_ = g::r(g::A1);
      for (u32 k = 0; k < 3; ++k) {
        g::wr32(g::r(g::A2) + 4 * k, u32(100 * f + s32(k)));
        g::wr16(g::r(g::A3) + 2 * k, u16(f + s32(k)));
      }
    });
    stub(kOpenById);
    stub(kReaimedStartEnd, [this](u32) {
      for (int i = 0; i < 3; ++i) bent_stack_[i] = stack_arg(4 + i);
    });
    stub_ret(kFindBody, 0xFFFFFFFFu);
  }
  void path(s16 frame, s16 count) {
    poke16(R + PR_PATH_FRAME, u16(frame));
    poke16(R + PR_PATH_COUNT, u16(count));
  }
  void cue(u32 list, u32 k, s32 frame, u32 id, s32 x) {
    const u32 e = B + list + kCueSize * k;
    poke32(e, u32(frame));
    poke32(e + 4, id);
    poke32(e + 8, u32(x));
    poke32(e + 12, u32(x + 1));
    poke32(e + 16, u32(x + 2));
  }
  s16 path_frame() { return s16(peek16(R + PR_PATH_FRAME)); }
  bool step(u32 routine) {
    g::r(g::A0, R);
    return run(routine);
  }
};

TEST_F(PathTest, StartsPutThePathAtItsBeginning) {
  for (bool b : {false, true}) {
    SetUp();
    poke32(R + PR_STATE, 0x2);
    path(40, 99);
    poke16(R + PR_CUE, 3);
    for (u32 k = 0; k < 3; ++k) poke32(R + 4 * k, 0x7000 + k);
    g::r(g::A0, R);
    ASSERT_TRUE(run(b ? kPathStartB : kPathStartA));
    EXPECT_EQ(peek32(R + PR_STATE), 0x01000002u);
    EXPECT_EQ(path_frame(), 0);
    EXPECT_EQ(peek16(R + PR_CUE), 0);
    const std::vector<u32> order = b ? std::vector<u32>{kOpenById, kTrackEval, kAngleMatrix, kOpenById}
                                     : std::vector<u32>{kOpenById, kTrackEval, kAngleMatrix};
    EXPECT_EQ(called_addrs(), order);
    const auto open = calls_of(kOpenById);
    EXPECT_EQ(open[0].a[0], 0x8123u);
    EXPECT_EQ(open[0].a[1], 0xFFFFFFFFu);
    EXPECT_EQ(open[0].a[2], R + 448);
    EXPECT_EQ(open[0].a[3], R + 442);
    if (b) {
      EXPECT_EQ(open[1].a[0], 0xC456u);
      EXPECT_EQ(open[1].a[2], R + 644);
      EXPECT_EQ(open[1].a[3], R + 442);
      EXPECT_EQ(peek16(R + PR_WATCHED), 0xFFEE);
    } else {
      EXPECT_EQ(peek16(R + PR_WATCHED), 0);
    }
    const auto ev = calls_of(kTrackEval);
    EXPECT_EQ(ev[0].a[0], 0u);
    EXPECT_EQ(ev[0].a[1], R + 448);
    EXPECT_EQ(ev[0].a[2], R + 40);
    EXPECT_EQ(ev[0].a[3], R + 52);
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(peek32(R + PR_OFFSET_POINT + 4 * k), k + (k + 1));  // target k plus vector k
      EXPECT_EQ(peek16(R + PR_OFFSET_ANGLES + 2 * k), k);
      EXPECT_EQ(peek32(R + PR_START_POS + 4 * k), 0x7000 + k);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The path frame is compared signed with the cue frame and the last frame:
// at frame -2 (held, the advance count at its bound) neither the cue at
// frame 5 fires nor is the path at its end of 10 frames.
TEST_F(PathTest, ANegativePathFrameIsBeforeTheCueAndTheEnd) {
  for (u32 routine : {kPathFrameA, kPathFrameB}) {
    SetUp();
    path(-2, 10);
    poke32(R + PR_STATE, kStateEndBit);
    poke32(R + PR_ADVANCE_COUNT, 5);
    poke32(R + PR_ADVANCE_BOUND, 5);
    poke32(R + PR_FLAGS, 0xFFFFFFFFu);
    cue(routine == kPathFrameA ? PATH_CUES_A : PATH_CUES_B, 0, 5, 0x00000006u, 8000);
    ASSERT_TRUE(step(routine));
    EXPECT_EQ(path_frame(), -2);
    EXPECT_EQ(peek16(R + PR_CUE), 0);
    EXPECT_EQ(count(kOpenById), 0);
    EXPECT_EQ(peek32(R + PR_FLAGS), ~u32(kAtEndBit));
    TearDown();
  }
}

TEST_F(PathTest, AdvanceEasesOrStepsOnlyAtTheSegmentEnd) {
  struct row {
    u32 state, count, bound;
    s16 frame, frames;
    s16 after;
  };
  const row rows[] = {
      {0xA, 0, 0, 0, 100, 7},  // eased: 1 + 99 / 16
      {0xA, 0, 0, 7, 100, 13},
      {0xA, 0, 0, 98, 100, 99},
      {0xA, 0, 0, 99, 100, 99},            // 100 clamped back
      {0xA, 0, 0, 116, 100, 99},           // d = -17: q = -1, then clamped
      {0x2, 0xFFFFFFF0u, 5, 10, 100, 10},  // unsigned: no advance
      {0x2, 3, 0xFFFFFFFFu, 10, 100, 11},
      {0x2, 5, 5, 10, 100, 10},
      {0x2, 5, 5, 120, 100, 120},  // no advance, no clamp
      {0x8, 0, 0, 10, 100, 10},    // segment not at its end
      {0x2, 0, 1, 0, 0, -1},       // an empty path clamps to -1
      // The count is signed: frame 6 is not below -3, so both clamp to -4.
      {0x2, 0, 1, 5, -3, -4},
      {0xA, 0, 0, 5, -3, -4},     // d = -9: q = 0
      {0xA, 0, 0, -17, 100, -9},  // a signed frame: d = 116, -16 + 7
  };
  for (const row& r : rows) {
    SetUp();
    poke32(R + PR_STATE, r.state);
    poke32(R + PR_ADVANCE_COUNT, r.count);
    poke32(R + PR_ADVANCE_BOUND, r.bound);
    path(r.frame, r.frames);
    g::r(g::A0, R);
    ASSERT_TRUE(step(kPathFrameA));
    EXPECT_EQ(path_frame(), r.after) << r.state << " " << r.frame << " " << r.count;
    EXPECT_EQ(calls_of(kTrackEval)[0].a[0], u32(s32(r.after)));
    TearDown();
  }
}

TEST_F(PathTest, PerFrameStepCueMirrorAndBentPositioning) {
  path(4, 10);
  poke32(R + PR_STATE, 0x2);
  poke32(R + PR_ADVANCE_BOUND, 0xFFFFFFFFu);
  poke16(R + PR_TRACK_POS, 0xFFF8);
  poke16(R + PR_TRACK_LEN, 0x3333);
  for (u32 k = 0; k < 3; ++k) poke32(R + PR_OFFSET_POINT + 4 * k, 400 + 2 * k + 1);  // frame 4's point
  cue(PATH_CUES_A, 0, 5, 0x00010005u, 9000);
  cue(PATH_CUES_A, 1, 3, 0x00000006u, 8000);
  cue(PATH_CUES_A, 2, 0, 0x00000007u, 7000);
  g::r(g::A0, R);
  ASSERT_TRUE(step(kPathFrameA));
  EXPECT_EQ(path_frame(), 5);
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(peek32(R + PR_TARGET_POS + 4 * k), 500 + k);
    EXPECT_EQ(peek32(R + PR_OFFSET_POINT + 4 * k), 500 + 2 * k + 1);
    EXPECT_EQ(peek32(R + PR_OFFSET_STEP + 4 * k), 100u);
    EXPECT_EQ(peek32(R + PR_START_POS + 4 * k), 9000 + k);
  }
  // The first cue fired: track 5 opened as the segment track; the frame kept.
  EXPECT_EQ(peek16(R + PR_CUE), 1);
  EXPECT_EQ(peek16(R + PR_NEXT_TRACK), 5);
  const auto open = calls_of(kOpenById);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0].a[0], 5u);
  EXPECT_EQ(open[0].a[2], R + 224);
  EXPECT_EQ(open[0].a[3], R + 106);
  EXPECT_EQ(peek16(R + PR_TRACK_POS), 0xFFF8);
  EXPECT_EQ(peek32(R + PR_FLAGS), 0u);  // the path is not at its end
  const auto bent = calls_of(kReaimedStartEnd);
  ASSERT_EQ(bent.size(), 1u);
  EXPECT_EQ(bent[0].a[0], 0xFFFFFFF8u);
  EXPECT_EQ(bent[0].a[1], R + 224);
  EXPECT_EQ(bent[0].a[2], R + 428);
  EXPECT_EQ(bent[0].a[3], R + 40);
  EXPECT_EQ(bent_stack_[0], R + 52);
  EXPECT_EQ(bent_stack_[1], R);
  EXPECT_EQ(bent_stack_[2], R + 12);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kAngleMatrix, kOpenById, kReaimedStartEnd}));

  // The second cue, also reached, fires on the next call; the third ends the list.
  ASSERT_TRUE(step(kPathFrameA));
  EXPECT_EQ(peek16(R + PR_CUE), 2);
  EXPECT_EQ(peek32(R + PR_START_POS), 8000u);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(step(kPathFrameA));
  EXPECT_EQ(peek16(R + PR_CUE), 2);
  EXPECT_EQ(count(kOpenById), 2);
  // At the path's last frame with the segment at its end: the mirror bit.
  EXPECT_EQ(path_frame(), 9);
  EXPECT_EQ(peek32(R + PR_FLAGS), u32(kAtEndBit));
  poke32(R + PR_STATE, 0);
  poke32(R + PR_FLAGS, 0xFFFFFFFFu);
  ASSERT_TRUE(step(kPathFrameA));
  EXPECT_EQ(peek32(R + PR_FLAGS), ~u32(kAtEndBit));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PathTest, LayoutBPlaysTheTrackTheWatchedObjectSelects) {
  struct row {
    u32 block;
    s16 link;
    u32 state;
  };
  const u32 blk = 0x80500000u;
  for (const row& r :
       {row{0xFFFFFFFFu, 0, R + 644}, row{blk, 0, R + 448}, row{blk, 1, R + 644}, row{blk, -1, R + 644}}) {
    SetUp();
    stub_ret(kFindBody, r.block);
    poke16(blk + 108, u16(r.link));
    poke16(R + PR_WATCHED, 0xFF02);
    path(2, 10);
    cue(PATH_CUES_B, 0, 2, 0x0000800Bu, 600);
    g::r(g::A0, R);
    ASSERT_TRUE(run(kPathFrameB));
    EXPECT_EQ(calls_of(kFindBody)[0].a[0], 0xFFFFFF02u);
    EXPECT_EQ(eval_state_, r.state) << std::hex << r.block << " " << r.link;
    EXPECT_EQ(calls_of(kOpenById)[0].a[0], 0x800Bu);
    EXPECT_EQ(peek32(R + PR_START_POS), 600u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The offset point on a full matrix (no zero, one or symmetric element) with
// each routine's own scale (the three others decoys): element j of the point
// is ((v0 m[0][j] k + v1 m[1][j] k) + v2 m[2][j] k) + the target's j, the
// target the path's pose at the path frame (7 for the per-frame routines,
// which do not advance without the segment's end).
TEST_F(PathTest, OffsetPointOnAFullMatrixWithEachRoutinesOwnScale) {
  struct Member {
    u32 routine, scale;
    s32 frame;
  } members[] = {{kPathStartA, kPathScaleStartA, 0},
                 {kPathFrameA, kPathScaleFrameA, 7},
                 {kPathStartB, kPathScaleStartB, 0},
                 {kPathFrameB, kPathScaleFrameB, 7}};
  const float scales[] = {3.0f / 65536, 5.0f / 65536, 7.0f / 65536, 11.0f / 65536};
  for (const auto& m : members) {
    SetUp();
    const u32 at[] = {kPathScaleStartA, kPathScaleFrameA, kPathScaleStartB, kPathScaleFrameB};
    float k = 0;
    for (u32 i = 0; i < 4; ++i) {
      pokef(at[i], scales[i]);
      if (at[i] == m.scale) k = scales[i];
    }
    for (u32 i = 0; i < 3; ++i) poke32(kPathVector + 4 * i, u32(fixture::kTrackOffset[i]));
    stub(kAngleMatrix, [](u32) { fixture::put(g::r(g::A3), fixture::kFrameA); });
    path(7, 99);
    poke32(R + PR_STATE, 0);
    step(m.routine);
    const std::array<s32, 3> target = {100 * m.frame, 100 * m.frame + 1, 100 * m.frame + 2};
    const auto want = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, target, k);
    for (u32 j = 0; j < 3; ++j) {
      EXPECT_EQ(s32(peek32(R + PR_OFFSET_POINT + 4 * j)), want[j]) << std::hex << m.routine << " " << j;
    }
    TearDown();
  }
  SetUp();
}
