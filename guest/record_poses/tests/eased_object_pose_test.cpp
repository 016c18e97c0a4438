// The command that eases the track in onto a pool object: the start routine
// keeps the start pose and the target code; the per-frame routine takes the
// eased pose with a target and the bare track without one.
#include <gtest/gtest.h>

#include "guest/record_poses/tests/pose_test.h"

using namespace record_poses;

namespace {

constexpr u32 kCmd = 0x80200000u;
constexpr u32 kIdWord = 0x80200040u;

class EasedObjectPoseTest : public PoseTest {
 protected:
  void SetUp() override {
    PoseTest::SetUp();
    poke32(kRec + PR_IDLE_OBJECT, kCmd);
    poke32(kCmd + 4, kIdWord);
    stub(kTrackEval);
    stub(kEasedPoseOnObject);
  }
};

}  // namespace

TEST_F(EasedObjectPoseTest, StartKeepsThePoseAndTheTargetCode) {
  struct row {
    u16 id;
    u32 found;
    s16 member;
    s16 code;
  };
  const row rows[] = {
      {0xFFFF, 0xFFFFFFFFu, 0, -1},  // no id: the start pose is still kept
      {0x0101, 12, 0, 12},           // kind 1 itself
      {0x0202, 20, 0, -7},           // kind 2: its base as stored
      {0x0101, 12, 3, 13},           // member of the group
  };
  for (const row& r : rows) {
    SetUp();
    pool(12, 1, 1, 13);
    pool(13, 0, 2, -1, -1, 3);
    pool(20, 1, 2, -1, -7);
    poke16(kIdWord, r.id);
    poke32(kCmd + 8, u16(r.member));
    const u32 found = r.found;
    stub(kFindObject, [this, found](u32) {
      EXPECT_EQ(peek16(kRec + 0x1C0), peek16(kIdWord));  // the id is kept before the lookup
      g::r(g::V0, found);
    });
    pose(kRec, {-100, 200, 0x7FFFFF}, {-1, 0x7FFF, 3});
    poke16(kRec + 0x1C4, 0x5A5A);  // canary after the sub-block's fields
    poke16(kRec + PR_MODE, 0);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kEasedStart));
    EXPECT_EQ(words(kRec + 0x1AC), (std::array<s32, 3>{-100, 200, 0x7FFFFF}));
    EXPECT_EQ(halves(kRec + 0x1B8), (std::array<s16, 3>{-1, 0x7FFF, 3}));
    EXPECT_EQ(peek16(kRec + 0x1C0), r.id);
    EXPECT_EQ(s16(peek16(kRec + 0x1C2)), r.code);
    EXPECT_EQ(calls_of(kFindObject)[0].a[0], u32(s32(s16(r.id))));
    EXPECT_EQ(peek16(kRec + 0x1C4), 0x5A5Au);
    EXPECT_EQ(peek32(kRec + PR_STATE), 0u);
    EXPECT_EQ(peek16(kRec + PR_MODE), 0u);
    TearDown();
  }
}

TEST_F(EasedObjectPoseTest, FrameTakesEasedPoseWithTargetAndBareTrackWithout) {
  for (s16 code : {s16(0), s16(37), s16(-1), s16(-3)}) {
    SetUp();
    poke16(kRec + 0x1C2, u16(code));
    poke16(kRec + PR_TRACK_POS, u16(-2));
    poke32(kRec + PR_FLAGS, kAtEndBit | 0x10);  // bit 1 of +0x5C clear: the mirror clears it
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kEasedPose));
    EXPECT_EQ(peek32(kRec + PR_FLAGS), 0x10u);
    if (code >= 0) {
      ASSERT_EQ(called_addrs(), std::vector<u32>{kEasedPoseOnObject});
      const auto c = calls_of(kEasedPoseOnObject)[0];
      EXPECT_EQ(c.a[0], 0xFFFFFFFEu);
      EXPECT_EQ(c.a[1], kRec + PR_TRACK);
      EXPECT_EQ(c.a[2], u32(code));
      EXPECT_EQ(c.a[3], kRec + 0x1AC);
      EXPECT_EQ(peek32(c.sp + 16), kRec + 0x1B8);
      EXPECT_EQ(peek32(c.sp + 20), kRec + PR_POS);
      EXPECT_EQ(peek32(c.sp + 24), kRec + PR_ANGLES);
    } else {
      ASSERT_EQ(called_addrs(), std::vector<u32>{kTrackEval});
      const auto c = calls_of(kTrackEval)[0];
      EXPECT_EQ(c.a[0], 0xFFFFFFFEu);
      EXPECT_EQ(c.a[1], kRec + PR_TRACK);
      EXPECT_EQ(c.a[2], kRec + PR_POS);
      EXPECT_EQ(c.a[3], kRec + PR_ANGLES);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
