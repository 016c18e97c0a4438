// The second-track command that turns the view toward a designated target:
// the start routine's sub-block, end pose, end point and aim slot; the
// per-frame routine's target resolution, turned pose, end pose (taking the
// view's angles at the last frame), end point and motion.
#include <gtest/gtest.h>

#include "guest/record_poses/tests/pose_test.h"

using namespace record_poses;

namespace {

// The command lies in the segment field of the record. Its word at offset 8 is a pointer to a
// halfword id, and kIdWord is where the start test puts that id. kDesignating is the pool index of
// the object that the id leads to.
constexpr u32 kCmd = 0x80200000u;
constexpr u32 kIdWord = 0x80200040u;
constexpr s32 kDesignating = 50;

class TurnedPoseTest : public PoseTest {
 protected:
  // One call of kBasedTrackPose. The stack slots hold, in order, the pointer to the entry's
  // angles, the target index, the sign-extended halfword from 0x1B0, and the output addresses for
  // position and angles. The base is copied during the call because a3 is only a pointer.
  struct turn_call {
    u32 a[4];
    u32 stack[5];
    std::array<s32, 3> base;
  };
  std::vector<turn_call> turns;
  // Frames passed to kPoseOnParent, which these routines use for the end pose; the turned pose is
  // recorded in turns instead.
  std::vector<s32> pose_frames;

  void SetUp() override {
    PoseTest::SetUp();
    turns.clear();
    pose_frames.clear();
    poke32(kRec + PR_SEGMENT_OBJECT, kCmd);
    stub(kEntryCopy, [](u32) {
      const u32 e = kPlacements + 16 * g::r(g::A0);
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A1) + 4 * i, g::rd32(e + 4 * i));
      g::wr16(g::r(g::A2), 0);
      g::wr16(g::r(g::A2) + 2, g::rd16(e + 14));
      g::wr16(g::r(g::A2) + 4, 0);
    });
    // The placed end pose: base + (frame, 1, 2), angles (frame, heading, 9).
    stub(kPoseOnParent, [this](u32) {
      const s32 f = g::rs(g::A0);
      pose_frames.push_back(f);
      const auto b = words(g::r(g::A2));
      const u32 out = peek32(g::r(g::SP) + 16), ang = peek32(g::r(g::SP) + 20);
      words(out, {b[0] + f, b[1] + 1, b[2] + 2});
      // The first angle carries the frame and the second the entry's heading, so the stored end
      // angles reveal both inputs.
      poke16(ang, u16(f));
      poke16(ang + 2, peek16(g::r(g::A3) + 2));
      poke16(ang + 4, 9);
    });
    // The turned pose: position (7, 8, 9), angles (0x111, 0x222, 0x333).
    stub(kBasedTrackPose, [this](u32) {
      turn_call c;
      for (int i = 0; i < 4; ++i) c.a[i] = g::r(g::A0 + i);
      for (u32 i = 0; i < 5; ++i) c.stack[i] = peek32(g::r(g::SP) + 16 + 4 * i);
      c.base = words(c.a[3]);
      turns.push_back(c);
      // These fixed results don't depend on the base or frame, so a turned pose can't be mistaken
      // for a placed end pose.
      words(c.stack[3], {7, 8, 9});
      poke16(c.stack[4], 0x111);
      poke16(c.stack[4] + 2, 0x222);
      poke16(c.stack[4] + 4, 0x333);
    });
    stub_ret(kLastFrameStore, 1);
    stub_ret(kLinkAge, 2);
    // By default the lookup succeeds. It returns an address 0x18 bytes into the pool record,
    // whereas the tests place the watched fields relative to the record's start.
    stub_ret(kFindBody, object_pool::record(kDesignating) + 0x18);
    stub_rotation();
    // Entry 5 stands at (0x100, -0x100, 0x30) once the top bytes are dropped and the sign is taken
    // from bit 23; its heading is 0x4000.
    poke32(kPlacements + 16 * 5, 0xAB000100u);
    poke32(kPlacements + 16 * 5 + 4, 0x00FFFF00u);
    poke32(kPlacements + 16 * 5 + 8, 0x00000030u);
    poke32(kPlacements + 16 * 5 + 12, 0x00004000u);
    // The first scale and point belong to the start routine, the second pair to the per-frame
    // routine.
    pokef(0x802C13E4u, 1.25f);
    pokef(0x802C13E8u, -0.5f);
    words(0x802C357Cu, {10, 20, -30});
    words(0x802C3588u, {-1000, 4, 900});
  }
};

}  // namespace

// The start routine prepares the end pose, end point and aim slot but leaves the current pose,
// motion and counter for the per-frame routine.
TEST_F(TurnedPoseTest, StartReadsTheCommandPlacesTheEndPoseAndReadiesTheAim) {
  poke32(kCmd + 4, 0x00010005u);
  // The id is reached through this pointer, unlike the index and the halfword at offset 12, which
  // are the low halves of their own words.
  poke32(kCmd + 8, kIdWord);
  poke16(kIdWord, 0x0321);
  poke32(kCmd + 12, 0xFFFF0010u);
  poke16(kRec + PR_TRACK_LEN, 12);
  poke32(kRec + PR_FLAGS, 0x80000002u);
  pose(kRec, {1, 2, 3}, {4, 5, 6});
  words(kRec + PR_OFFSET_STEP, {-4, -5, -6});
  g::r(g::A0, kRec);
  ASSERT_TRUE(run(kTurnStart));
  EXPECT_EQ(peek16(kRec + 0x1AC), 5u);
  EXPECT_EQ(peek16(kRec + 0x1AE), 0x0321u);
  EXPECT_EQ(peek16(kRec + 0x1B0), 0x0010u);
  EXPECT_EQ(peek16(kRec + PR_MODE), 3u);
  EXPECT_EQ(peek32(kRec + PR_STATE), kStateCommandBit);
  // The end pose is taken at the last frame, 12 - 1 = 11.
  EXPECT_EQ(pose_frames, std::vector<s32>{11});
  const std::array<s32, 3> end = {0x100 + 11, -0x100 + 1, 0x30 + 2};
  EXPECT_EQ(words(kRec + PR_TARGET_POS), end);
  EXPECT_EQ(halves(kRec + PR_TARGET_ANGLES), (std::array<s16, 3>{11, 0x4000, 9}));
  // (10, 20, -30) by kM x 1.25: x = ((204800 + 62500) + 108750) + 267.
  EXPECT_EQ(words(kRec + PR_OFFSET_POINT), (std::array<s32, 3>{376317, 168495, -589950}));
  EXPECT_EQ(halves(kRec + PR_OFFSET_ANGLES), (std::array<s16, 3>{11, 0x4000, 9}));
  const auto aim = calls_of(kLastFrameStore);
  ASSERT_EQ(aim.size(), 1u);
  EXPECT_EQ(aim[0].a[0], kRec + PR_TRACK);
  EXPECT_EQ(aim[0].a[1], 1u);
  EXPECT_EQ(words(kRec), (std::array<s32, 3>{1, 2, 3}));
  EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{-4, -5, -6}));
  EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), 0u);
}

// The target is -1 when the designating object is missing, when it designates 0xFFFF, or when the
// designated id isn't found. Otherwise member 0 takes the found object, or the stored base if that
// object is of kind 2, and another member number is searched for along the chain of next indices.
TEST_F(TurnedPoseTest, FrameResolvesTheDesignatedTarget) {
  struct row {
    const char* what;
    u32 designator;  // v0 of the designating object's lookup
    u16 designated;
    u8 member;
    u32 found;  // v0 of the designated id's lookup
    s32 target;
    bool looked_up;
  };
  const row rows[] = {
      {"designating object missing", 0xFFFFFFFFu, 0x77, 0, 20, -1, false},
      {"designates nothing", 0, 0xFFFF, 0, 20, -1, false},
      {"designated id missing", 0, 0x77, 0, 0xFFFFFFFFu, -1, true},
      {"kind 1 itself", 0, 0x77, 0, 20, 20, true},
      {"kind 2 base as stored", 0, 0x77, 0, 30, -9, true},
      {"member number is an unsigned byte", 0, 0x77, 0x83, 20, 22, true},
  };
  for (const row& r : rows) {
    SetUp();
    const u32 d = object_pool::record(kDesignating);
    // In the rows a designator of 0 stands for a successful lookup and is turned into the record's
    // address here; other values are returned as they are.
    stub_ret(kFindBody, r.designator == 0 ? d + 0x18 : r.designator);
    stub_ret(kFindObject, r.found);
    poke16(d + WATCHED_ID, r.designated);
    poke8(d + WATCHED_PART, r.member);
    // Object 20 heads a chain through 21 and 22. Member 0x83 must pass 21, whose number is 3, and
    // stop at 22; read as a signed byte it would be -125 and not match 131. Object 30 is of kind 2
    // with base -9, which must come back unchanged.
    pool(20, 1, 1, 21);
    pool(21, 0, 2, 22, -1, 3);
    pool(22, 0, 2, -1, -1, 0x83);
    pool(30, 1, 2, -1, -9);
    poke16(kRec + 0x1AC, 5);
    // The top bit is set so that the lookup must receive the id sign-extended, as 0xFFFFFEDC.
    poke16(kRec + 0x1AE, 0xFEDC);
    poke16(kRec + 0x1B0, 0xFFFE);
    poke16(kRec + PR_TRACK_POS, 3);
    poke16(kRec + PR_TRACK_LEN, 12);
    poke32(kRec + PR_FLAGS, 0);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kTurnPose)) << r.what;
    EXPECT_EQ(calls_of(kFindBody)[0].a[0], 0xFFFFFEDCu);
    // The second lookup must not happen when there is no designated id to look up.
    EXPECT_EQ(count(kFindObject), r.looked_up ? 1 : 0) << r.what;
    if (r.looked_up) {
      EXPECT_EQ(calls_of(kFindObject)[0].a[0], 0x77u);
    }
    ASSERT_EQ(turns.size(), 1u);
    const turn_call& c = turns[0];
    EXPECT_EQ(c.stack[1], u32(r.target)) << r.what;
    EXPECT_EQ(c.a[0], 3u);
    EXPECT_EQ(c.a[1], kRec + PR_TRACK);
    EXPECT_EQ(c.a[2], 0u);
    EXPECT_EQ(c.base, (std::array<s32, 3>{0x100, -0x100, 0x30}));
    EXPECT_EQ(halves(c.stack[0]), (std::array<s16, 3>{0, 0x4000, 0}));
    EXPECT_EQ(c.stack[2], 0xFFFFFFFEu);
    EXPECT_EQ(c.stack[3], kRec + PR_POS);
    EXPECT_EQ(c.stack[4], kRec + PR_ANGLES);
    TearDown();
  }
}

// Each frame recomputes the end pose at frame 11, whatever the current frame is. Frame 3 keeps the
// placed angles; frame 11 is the last of 12, so the end pose takes the turned pose's angles
// instead.
TEST_F(TurnedPoseTest, FrameRecomputesEndPoseEndPointAndMotion) {
  struct row {
    u16 frame;
    std::array<s16, 3> end_angles;
  };
  const row rows[] = {
      {3, {11, 0x4000, 9}}, {11, {0x111, 0x222, 0x333}},  // at the last frame the end pose takes the view's angles
  };
  for (const row& r : rows) {
    SetUp();
    poke16(kRec + 0x1AC, 5);
    poke16(kRec + PR_TRACK_POS, r.frame);
    poke16(kRec + PR_TRACK_LEN, 12);
    poke32(kRec + PR_FLAGS, kLinkDrivenBit | kSecondSetBit);
    poke32(kRec + PR_STATE, kStateEndBit);
    poke32(kRec + PR_CMD_COUNTER, 0x10);
    // These are the old end point values for the motion. The z value forces a wrap: -4791750 -
    // 0x7FFFFFFF is below the 32-bit range and comes out as 2142691899.
    words(kRec + PR_OFFSET_POINT, {1000, -2000, 0x7FFFFFFF});
    // With no designating object the target search ends early, so the call list below has no
    // kFindObject.
    stub_ret(kFindBody, 0xFFFFFFFFu);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kTurnPose));
    // The order matters: the turned pose must exist before the end pose can borrow its angles, and
    // those angles must be settled before the matrix is built from them.
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkAge, kFindBody, kEntryCopy, kBasedTrackPose, kEntryCopy,
                                                kPoseOnParent, kAngleMatrix}));
    EXPECT_EQ(turns[0].a[2], 1u);
    // The link value of 2 moves the counter by 0x200, from 0x10 to 0x210.
    EXPECT_EQ(peek32(kRec + PR_CMD_COUNTER), 0x210u);
    EXPECT_EQ(peek32(kRec + PR_FLAGS), kLinkDrivenBit | kSecondSetBit | kAtEndBit);
    EXPECT_EQ(peek16(kRec + PR_MODE), 3u);
    EXPECT_EQ(words(kRec), (std::array<s32, 3>{7, 8, 9}));
    EXPECT_EQ(pose_frames, std::vector<s32>{11});
    const std::array<s32, 3> end = {0x100 + 11, -0x100 + 1, 0x30 + 2};
    // At the last frame only the angles are replaced; the position still comes from the placed end
    // pose.
    EXPECT_EQ(words(kRec + PR_TARGET_POS), end);
    EXPECT_EQ(halves(kRec + PR_TARGET_ANGLES), r.end_angles);
    EXPECT_EQ(halves(kRec + PR_OFFSET_ANGLES), r.end_angles);
    // The matrix gets the final angles, so the last-frame row expects 0x111 here and not 11.
    EXPECT_EQ(calls_of(kAngleMatrix)[0].a[0], u32(s32(r.end_angles[0])));
    // (-1000, 4, 900) by kM x -0.5: x = ((8192000 + -5000) + 1305000) + 267.
    const std::array<s32, 3> point = {9492267, -2925255, -4791750};
    EXPECT_EQ(words(kRec + PR_OFFSET_POINT), point);
    // New minus old (1000, -2000, 0x7FFFFFFF), wrapping.
    EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{9491267, -2923255, 2142691899}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
