// A track pose placed on a parent pose: the calls and their arguments, the
// offset through the parent's matrix, the composition order of the two
// rotations, and what overlapping argument blocks see.
#include <gtest/gtest.h>

#include "guest/parent_track_poses/tests/track_pose_test.h"

using namespace track_pose_test;

namespace {

constexpr u32 kParentPos = 0x80500000u, kParentAng = 0x80500010u;
constexpr u32 kPos = 0x80500040u, kAng = 0x80500060u;
constexpr u32 kFrame = 0x803F0000u - 120;                                // the fixture's stack top less the frame
constexpr mat3 kQuarterZ = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};  // (x, y, z) -> (-y, x, z)
constexpr mat3 kQuarterX = {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0};

class ParentPoseTest : public TrackPoseTest {
 protected:
  void SetUp() override {
    TrackPoseTest::SetUp();
    track(8);
    poke32(kParentScale, kQ14);
    angle_literals(kParentAngles);
    arctan_out_ = {1.0f, 2.0f, 3.0f};
    frames_[5] = {{10, 20, 30}, {0x0123, 0x8001, 0xFFFE}};
    put3(kParentPos, {1000, 2000, 3000});
    put_ang(kParentAng, {0x4000, 0xC000, 0x0010});
    yxz_out_ = {kQuarterZ};
    zxy_out_ = {kQuarterX};
    fill(kPos - 4, 20, 0xCC);
    fill(kAng - 4, 14, 0xCC);
  }
  void place(s32 f, u32 parent_pos = kParentPos, u32 parent_ang = kParentAng, u32 pos = kPos, u32 ang = kAng) {
    call(kPoseOnParent, {u32(f), kTrack, parent_pos, parent_ang}, {pos, ang});
  }
};

TEST_F(ParentPoseTest, OffsetRotatesWithTheParentAndRotationsCompose) {
  place(5);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackEval, kFloatRotation, kAngleMatrix, kArctan, kArctan, kArctan}));
  EXPECT_EQ(calls_of(kTrackEval).at(0).a[2], kFrame + 16);
  EXPECT_EQ(calls_of(kTrackEval).at(0).a[3], kAng);
  EXPECT_EQ(yxz_calls_, (std::vector<std::array<u32, 4>>{{0x4000, 0xFFFFC000u, 0x10, kFrame + 32}}));
  EXPECT_EQ(zxy_calls_, (std::vector<std::array<u32, 4>>{{0x123, 0xFFFF8001u, 0xFFFFFFFEu, kFrame + 56}}));
  EXPECT_EQ(get3(kPos), (vec3{1000 - 20, 2000 + 10, 3030}));
  // The track's rotation first, then the parent's.
  EXPECT_EQ(get_matrix(kFrame + 56), (mat3{0, 0x4000, 0, 0, 0, 0x4000, 0x4000, 0, 0}));
  EXPECT_EQ(get_ang(kAng), (ang3{2, 1, 3}));
  EXPECT_EQ(peek32(kPos + 12), 0xCCCCCCCCu);
  EXPECT_EQ(peek16(kAng + 6), 0xCCCCu);
}

TEST_F(ParentPoseTest, OutsideTheTrackThePoseIsTheParents) {
  put3(kParentPos, {16777217, -3, -16777219});
  place(8);
  EXPECT_EQ(zxy_calls_.at(0)[0] | zxy_calls_.at(0)[1] | zxy_calls_.at(0)[2], 0u);
  EXPECT_EQ(get3(kPos), (vec3{16777216, -3, -16777220}));
}

TEST_F(ParentPoseTest, OverlappingBlocksSeeEarlierWrites) {
  // Output angles over the parent angles: the parent matrix comes from the track's angles.
  place(5, kParentPos, kAng, kPos, kAng);
  EXPECT_EQ(yxz_calls_.at(0)[0], 0x123u);
  EXPECT_EQ(yxz_calls_.at(0)[1], 0xFFFF8001u);
  TearDown();

  // Output position one word past the parent's: each pass reads a word the last one wrote.
  SetUp();
  put3(kPos - 4, {1000, 2000, 3000});
  place(5, kPos - 4, kParentAng, kPos, kAng);
  EXPECT_EQ(get3(kPos), (vec3{980, 990, 1020}));
  TearDown();

  // A format the evaluation leaves alone: the rotation comes from what the angles held.
  SetUp();
  unwritten_ = true;
  put_ang(kAng, {0x0500, 0x0600, 0x0700});
  place(5);
  EXPECT_EQ(zxy_calls_.at(0), (std::array<u32, 4>{0x500, 0x600, 0x700, kFrame + 56}));
}

}  // namespace

namespace {

// Every term on full matrices: the parent's rotation (kFrameA) and the
// track's (kFrameB) differ in every element, the scale is no power of two
// and the four triples of the block are each their own.
TEST_F(ParentPoseTest, FullMatricesShowEveryTerm) {
  pokef(kParentScale, kScale1);
  full_literals(kParentAngles, fixture::kAngleSetB);
  arctan_out_ = fixture::kAtanAnswers;
  yxz_out_ = {fixture::kFrameA};
  zxy_out_ = {fixture::kFrameB};
  frames_[5] = full_track_pose();
  put3(kParentPos, fixture::kFramePos);
  place(5);
  const mat3 r = fixture::q14_product(fixture::kFrameB, fixture::kFrameA);
  const auto want = fixture::world_angles(r, fixture::kAtanAnswers, fixture::kAngleSetB);
  EXPECT_EQ(get3(kPos), fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos, kScale1));
  EXPECT_EQ(get_matrix(kFrame + 56), r);
  EXPECT_EQ(asked(), want.asked);
  EXPECT_EQ(get_ang(kAng), want.angles);
}

}  // namespace
