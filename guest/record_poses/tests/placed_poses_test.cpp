// The placed-pose commands: the start routines, the counter step, and the
// poses carried onto a placement entry with the end pose, end point and
// motion of the second-track pair.
#include <gtest/gtest.h>

#include "guest/record_poses/tests/pose_test.h"

using namespace record_poses;

namespace {

// The two command objects are kept apart because SetUp stores kCmd in the record's idle field and
// kCmd2 in its segment field. The second-track test fills only kCmd2, so kPlacedStart2 has to
// follow the segment pointer to find its entry index.
constexpr u32 kCmd = 0x80200000u;
constexpr u32 kCmd2 = 0x80200100u;

// One call of kPoseOnParent as its stub saw it. The base and angles are copied during the call
// because a2 and a3 only point at guest memory, which may be reused before the test looks. The two
// outputs stay as addresses so that a test can tell the record's pose from its end pose.
struct pose_call {
  s32 frame;
  u32 track;
  std::array<s32, 3> base;
  std::array<s16, 3> angles;
  u32 out_pos, out_angles;
};

class PlacedPosesTest : public PoseTest {
 protected:
  std::vector<pose_call> poses;

  void SetUp() override {
    PoseTest::SetUp();
    // The row loops call SetUp again for each row, so the list must be emptied here for the size
    // checks to count one row's calls.
    poses.clear();
    poke32(kRec + PR_IDLE_OBJECT, kCmd);
    poke32(kRec + PR_SEGMENT_OBJECT, kCmd2);
    // The fetch copies the entry as stored: words with top bytes, heading.
    stub(kEntryCopy, [](u32) {
      const u32 e = kPlacements + 16 * g::r(g::A0);
      // The words go over raw, which leaves dropping the top byte and extending the sign from bit
      // 23 to the routine under test.
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A1) + 4 * i, g::rd32(e + 4 * i));
      g::wr16(g::r(g::A2), 0);
      // Guest words are big-endian, so offset 14 is the low half of the entry's fourth word:
      // 0xABCD8000 gives a heading of 0x8000.
      g::wr16(g::r(g::A2) + 2, g::rd16(e + 14));
      g::wr16(g::r(g::A2) + 4, 0);
    });
    // The placed pose: base + (frame, 7, -7), angles (heading + frame, 2, -2).
    stub(kPoseOnParent, [this](u32) {
      const u32 sp = g::r(g::SP);
      // The fifth and sixth arguments lie at sp + 16 and sp + 20, above the 16 bytes the MIPS
      // calling convention reserves for a0 to a3.
      pose_call c{g::rs(g::A0), g::r(g::A1), words(g::r(g::A2)), halves(g::r(g::A3)), peek32(sp + 16), peek32(sp + 20)};
      poses.push_back(c);
      // Only x depends on the frame, so the stored position shows which frame was asked for.
      words(c.out_pos, {c.base[0] + c.frame, c.base[1] + 7, c.base[2] - 7});
      poke16(c.out_angles, u16(c.angles[1] + c.frame));
      poke16(c.out_angles + 2, 2);
      poke16(c.out_angles + 4, u16(-2));
    });
    stub_ret(kLinkAge, 3);
    // This stub changes nothing, so PR_TRACK_POS keeps the frame a test has set unless the routine
    // itself writes it.
    stub(kTrackPosition);
    stub_rotation();
  }
  void entry(u32 index, u32 x, u32 y, u32 z, u32 heading) {
    const u32 e = kPlacements + 16 * index;
    poke32(e, x);
    poke32(e + 4, y);
    poke32(e + 8, z);
    poke32(e + 12, heading);
  }
};

}  // namespace

// kPlacedStartAtEnd stores the track length less one as the frame, so 9 gives 8 and 0 gives
// 0xFFFF. kCounterStart clears the counter but leaves the mode and index alone, which is why its
// row expects the seeded 7 and 0x5555.
TEST_F(PlacedPosesTest, StartRoutinesSetModeIndexCounterAndFrame) {
  struct row {
    u32 routine;
    s32 own;
    u16 frames;
    u16 mode, index, frame;
    u32 counter;
  };
  const row rows[] = {
      {kPlacedStart, 10, 9, 1, 0x2345, 4, 0x1234},
      {kPlacedStartCleared, 11, 9, 1, 0x2345, 4, 0},
      {kCounterStart, 6, 9, 7, 0x5555, 4, 0},
      {kPlacedStartAtEnd, 13, 9, 1, 0x2345, 8, 0x1234},
      {kPlacedStartAtEnd, 13, 0, 1, 0x2345, 0xFFFF, 0x1234},  // frame -1: the track gives zeros
  };
  for (const row& r : rows) {
    // Each row gets its own SetUp and TearDown on top of the pair gtest runs around the test body,
    // so nothing written for one row reaches the next.
    SetUp();
    poke32(kRec + PR_STATE, 0x11);
    poke16(kRec + PR_MODE, 7);
    poke16(kRec + PR_WORK, 0x5555);
    poke32(kRec + PR_CMD_COUNTER, 0x1234);
    poke16(kRec + PR_TRACK_POS, 4);
    poke16(kRec + PR_TRACK_LEN, r.frames);
    poke32(kCmd + 4, 0xABCD2345u);  // only the low half counts
    g::r(g::A0, kRec);
    // This call also runs the routine, so the checks below depend on it.
    EXPECT_EQ(spent(r.routine), cost(r.own)) << std::hex << r.routine;
    // The command bit is added to the state and the earlier bits 0x11 survive.
    EXPECT_EQ(peek32(kRec + PR_STATE), 0x4000011u);
    EXPECT_EQ(peek16(kRec + PR_MODE), r.mode) << std::hex << r.routine;
    EXPECT_EQ(peek16(kRec + PR_WORK), r.index) << std::hex << r.routine;
    EXPECT_EQ(peek16(kRec + PR_TRACK_POS), r.frame) << std::hex << r.routine;
    EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), r.counter) << std::hex << r.routine;
    TearDown();
  }
}

// One frame is 0x100 in the counter. Without kLinkDrivenBit it moves by one frame; with it, by the
// link's value times 0x100, so 0x1000 with a link value of 3 becomes 0x1300.
TEST_F(PlacedPosesTest, CounterStepFollowsTheLinkFrameCounter) {
  struct row {
    u32 flags, counter, link, counter_out;
  };
  const row rows[] = {
      {0, 0x1000, 3, 0x1100},
      {kLinkDrivenBit, 0x1000, 3, 0x1300},
      {kLinkDrivenBit, 0x1000, 0, 0x1000},  // link down: no move
      {0, 0xFFFFFF80u, 0, 0x80},            // wraps
  };
  for (const row& r : rows) {
    SetUp();
    stub_ret(kLinkAge, r.link);
    poke32(kRec + PR_FLAGS, r.flags);
    poke32(kRec + PR_CMD_COUNTER, r.counter);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kCountedTrack));
    EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), r.counter_out) << std::hex << r.counter;
    EXPECT_EQ(peek32(kRec + PR_STATE), kStateCommandBit);
    std::vector<u32> expected;
    // The link is asked only when the flag is set, and before the track position is worked out.
    if (r.flags) expected.push_back(kLinkAge);
    expected.push_back(kTrackPosition);
    EXPECT_EQ(called_addrs(), expected);
    EXPECT_EQ(calls_of(kTrackPosition)[0].a[0], kRec);
    EXPECT_EQ(peek16(kRec + PR_MODE), 0u);
    TearDown();
  }
}

// kPlacedPose uses the stored frame 6, while kPlacedPoseAtEnd replaces it with length less one: 20
// gives 19, and 0 gives -1.
TEST_F(PlacedPosesTest, PosePlacedOnTheEntryAtTheCurrentOrLastFrame) {
  struct row {
    u32 routine;
    u16 frames;
    u32 state;
    s32 frame_out;
  };
  const row rows[] = {
      {kPlacedPose, 20, kStateEndBit, 6},
      {kPlacedPose, 20, 0, 6},
      {kPlacedPoseAtEnd, 20, kStateEndBit, 19},
      {kPlacedPoseAtEnd, 0, 0, -1},
  };
  for (const row& r : rows) {
    SetUp();
    // 0x12800001 loses its top byte to become 0x800001, which is -0x7FFFFF as a signed 24-bit
    // number; 0xFF7FFFFF becomes the largest positive one.
    entry(5, 0x12800001u, 0xFF7FFFFFu, 0x00000010u, 0xABCD8000u);  // bit 23 is the sign; top byte dropped
    poke16(kRec + PR_WORK, 5);
    poke16(kRec + PR_TRACK_POS, 6);
    poke16(kRec + PR_TRACK_LEN, r.frames);
    poke32(kRec + PR_STATE, r.state);
    // The flags begin opposite to the expected result, so the end bit must be both set and cleared
    // by the routine. The extra 1 shows that a neighbouring flag survives the clearing.
    poke32(kRec + PR_FLAGS, r.state ? 0 : kAtEndBit | 1);
    g::r(g::A0, kRec);
    // S1 is a register the callee must preserve; the marker is checked again after the run.
    g::r(g::S1, 0x51515151);
    ASSERT_TRUE(run(r.routine));
    ASSERT_EQ(poses.size(), 1u);
    const pose_call& c = poses[0];
    EXPECT_EQ(c.frame, r.frame_out);
    EXPECT_EQ(c.track, kRec + PR_TRACK);
    EXPECT_EQ(c.base, (std::array<s32, 3>{-0x7FFFFF, 0x7FFFFF, 0x10}));
    EXPECT_EQ(c.angles, (std::array<s16, 3>{0, s16(-0x8000), 0}));
    EXPECT_EQ(c.out_pos, kRec + PR_POS);
    EXPECT_EQ(c.out_angles, kRec + PR_ANGLES);
    // The frame used is also written back to the record, so the at-end routine moves PR_TRACK_POS
    // itself.
    EXPECT_EQ(s16(peek16(kRec + PR_TRACK_POS)), r.frame_out);
    EXPECT_EQ(words(kRec), (std::array<s32, 3>{-0x7FFFFF + r.frame_out, 0x7FFFFF + 7, 0x10 - 7}));
    EXPECT_EQ(peek32(kRec + PR_FLAGS), r.state ? kAtEndBit : 1u);
    EXPECT_EQ(peek32(kRec + PR_STATE), r.state | kStateCommandBit);
    EXPECT_EQ(peek16(kRec + PR_MODE), 1u);
    EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), 0x100u);
    EXPECT_EQ(g::r(g::S1), 0x51515151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The start and per-frame routines each have their own scale and local point. The end point
// therefore moves between the two calls although the entry stays put, which gives the first frame
// a motion that isn't zero.
TEST_F(PlacedPosesTest, SecondTrackPairKeepsEndPoseEndPointAndMotion) {
  const float s_start = 0.75f, s_frame = -1.5f;
  pokef(0x802C13DCu, s_start);
  pokef(0x802C13E0u, s_frame);
  words(0x802C3564u, {100, -200, 3000});
  words(0x802C3570u, {-7, 11, 4000});
  entry(0x7FFF, 0x00001000u, 0x00F00000u, 0x00000100u, 0x4000u);
  poke32(kCmd2 + 4, 0x00017FFFu);
  poke16(kRec + PR_TRACK_LEN, 9);
  poke16(kRec + PR_TRACK_POS, 2);
  // The pose and motion get recognisable values because the start routine must leave both as they
  // are.
  pose(kRec, {1, 2, 3}, {4, 5, 6});
  words(kRec + PR_OFFSET_STEP, {0x11, 0x22, 0x33});
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kPlacedStart2));

  // The end frame is 9 - 1 = 8, and 0x00F00000 read as signed 24 bits is -0x100000.
  const std::array<s32, 3> end0 = {0x1000 + 8, -0x100000 + 7, 0x100 - 7};
  EXPECT_EQ(poses.size(), 1u);
  EXPECT_EQ(poses[0].frame, 8);
  EXPECT_EQ(words(kRec + PR_TARGET_POS), end0);
  EXPECT_EQ(halves(kRec + PR_TARGET_ANGLES), (std::array<s16, 3>{0x4008, 2, -2}));
  // (100, -200, 3000) by kM x 0.75: x = ((1228800 + -375000) + -6525000) + 4104;
  // y = 9135000 - 1048569 = 8086431; z = 32340000 + 249 rounds to 32340248.
  const std::array<s32, 3> point0 = {-5667096, 8086431, 32340248};
  // The matrix is applied by columns: x uses entries 0, 3 and 6 of kM, so its first term is 16384
  // x 0.75 x 100 = 1228800. Adding the terms in another order can change the single-precision
  // rounding.
  EXPECT_EQ(words(kRec + PR_OFFSET_POINT), point0);
  EXPECT_EQ(halves(kRec + PR_OFFSET_ANGLES), (std::array<s16, 3>{0x4008, 2, -2}));
  EXPECT_EQ(calls_of(kAngleMatrix)[0].a[0], 0x4008u);
  // Angles are sign-extended into the registers, so -2 arrives as 0xFFFFFFFE.
  EXPECT_EQ(calls_of(kAngleMatrix)[0].a[2], 0xFFFFFFFEu);
  EXPECT_EQ(peek16(kRec + PR_WORK), 0x7FFFu);
  EXPECT_EQ(peek16(kRec + PR_MODE), 1u);
  EXPECT_EQ(peek32(kRec + PR_STATE), kStateCommandBit);
  // Pose, motion and counter stay.
  EXPECT_EQ(words(kRec), (std::array<s32, 3>{1, 2, 3}));
  EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{0x11, 0x22, 0x33}));
  EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), 0u);

  // Per frame: the pose, then the end pose again and its motion.
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kPlacedPose2));
  // One call came from the start routine and two from this frame.
  ASSERT_EQ(poses.size(), 3u);
  EXPECT_EQ(poses[1].frame, 2);
  EXPECT_EQ(poses[1].out_pos, kRec + PR_POS);
  EXPECT_EQ(poses[2].frame, 8);
  EXPECT_EQ(poses[2].out_pos, kRec + PR_TARGET_POS);
  EXPECT_EQ(words(kRec), (std::array<s32, 3>{0x1000 + 2, -0x100000 + 7, 0x100 - 7}));
  // (-7, 11, 4000) by kM x -1.5: x = ((172032 + -41250) + 17400000) + 4104 =
  // 17534886; y = -30860100 - 1048569 = -31908669, in steps of 2: -31908668;
  // z = -83900848 (the sum, in steps of 8) + 249 = -83900599 -> -83900600.
  const std::array<s32, 3> point1 = {17534886, -31908668, -83900600};
  EXPECT_EQ(words(kRec + PR_OFFSET_POINT), point1);
  // The motion is the new end point less the stored one, so the old point must be read before it
  // is overwritten: x is 17534886 - (-5667096) = 23201982.
  EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{23201982, -39995099, -116240848}));
  EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), 0x100u);
  // A still entry: no motion on the next call.
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kPlacedPose2));
  EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{0, 0, 0}));
}
