// The matrix-to-angles conversion, seen through the pose in an object's
// frame with an identity parent (so the converted matrix is the track's
// rotation as the builder wrote it): round trips of the builder's angles,
// the gimbal case and the no-tilt shortcut with their arctangent
// arguments, the full general path, and the unsigned angle conversion.
#include <gtest/gtest.h>

#include "guest/parent_track_poses/tests/track_pose_test.h"

using namespace track_pose_test;

namespace {

constexpr u32 kPos = 0x80500000u, kAng = 0x80500020u;
constexpr s32 kParent = 7;

class MatrixToAnglesTest : public TrackPoseTest {
 protected:
  void SetUp() override {
    TrackPoseTest::SetUp();
    track(10);
    poke16(record(kParent) + REC_KIND, 1);
    put_matrix(record(kParent) + OBJ_WORLD_MATRIX, kIdentity);
    poke32(kObjectScale, kQ14);
    angle_literals(kObjectAngles);
    fill(kAng - 4, 16, 0xCC);
  }
  // The conversion of `m` (the rotation the builder writes for the track).
  ang3 convert(const mat3& m) {
    zxy_out_ = {m};
    frames_[3] = {{0, 0, 0}, {0x0101, 0x0202, 0x0303}};
    call(kPoseOnObject, {3, kTrack, u32(kParent), kPos}, {kAng});
    EXPECT_EQ(peek32(kAng - 4), 0xCCCCCCCCu);
    EXPECT_EQ(peek16(kAng + 6), 0xCCCCu);
    return get_ang(kAng);
  }
};

TEST_F(MatrixToAnglesTest, BuilderAnglesComeBack) {
  struct tc {
    s32 x, y, z;
  };
  const tc cases[] = {{0x1000, 0x2000, 0x0800},    {-0x2345, 0x7000, -0x3000}, {0x3F00, -0x5555, 0x7FF0},
                      {-0x3800, -0x0100, -0x7FF0}, {0x0040, 0x0000, 0x4000},   {0x2000, -0x7F00, 0x0010}};
  for (const tc& c : cases) {
    SetUp();
    radian_literals(kObjectAngles);
    real_arctan_ = true;
    zxy_out_ = {zxy(c.x, c.y, c.z)};
    const ang3 got = convert(zxy_out_[0]);
    const s32 want[3] = {c.x, c.y, c.z};
    for (int i = 0; i < 3; ++i) {
      const s16 err = s16(u16(got[size_t(i)] - u16(want[i])));
      EXPECT_LE(std::abs(err), 3) << c.x << " " << c.y << " " << c.z << " angle " << i;
    }
    TearDown();
  }
}

TEST_F(MatrixToAnglesTest, DegenerateMatricesTakeTheirShortPaths) {
  struct tc {
    const char* what;
    mat3 m;
    std::vector<arctan_call> args;
    ang3 want;
  };
  const tc cases[] = {
      {"identity: no tilt, y only", kIdentity, {{0, fb(16384.0f)}}, {0, 5, 0}},
      {"gimbal, P7 < 0", {0x3000, 0, 0x1000, 0, 0, 0, 0, -0x4000, 0}, {{fb(-4096.0f), fb(12288.0f)}}, {0xC000, 5, 0}},
      {"gimbal, P7 > 0", {0x3000, 0, -0x1000, 0, 0, 0, 0, 0x4000, 0}, {{fb(4096.0f), fb(12288.0f)}}, {0x4000, 5, 0}},
      {"gimbal, P7 = 0", {0, 0, 0, 0, 0, 0, 0, 0, 0}, {{0x80000000u, 0}}, {0x4000, 5, 0}},
  };
  for (const tc& c : cases) {
    SetUp();
    arctan_out_ = {5.0f, 6.0f, 7.0f};
    EXPECT_EQ(convert(c.m), c.want) << c.what;
    EXPECT_EQ(arctans_, c.args) << c.what;
    TearDown();
  }
}

TEST_F(MatrixToAnglesTest, FlippedSecondAxisTakesTheFullPath) {
  // Half a turn about x: P4 < 0 with P3 = P5 = 0 is no shortcut.
  arctan_out_ = {1.0f, 2.0f, 3.0f};
  EXPECT_EQ(convert({0x4000, 0, 0, 0, -0x4000, 0, 0, 0, -0x4000}), (ang3{2, 1, 3}));
  EXPECT_EQ(arctans_, (std::vector<arctan_call>{
                          {0, fb(-16384.0f)},           // y: (P6, P8)
                          {0x80000000u, fb(16384.0f)},  // x: (-P7, |(P6, P8)|)
                          {0, fb(-16384.0f)},           // roll: the first row on u and w
                      }));
}

TEST_F(MatrixToAnglesTest, AnglesConvertAsUnsignedWords) {
  struct tc {
    float r, threshold;
    u16 y;
  };
  const tc cases[] = {{105.0f, 100.0f, 5},
                      {100.0f, 100.0f, 0},
                      {99.75f, 100.0f, 99},
                      {-0.5f, 2147483648.0f, 0},
                      {-1.0f, 2147483648.0f, 0xFFFF},
                      {-1.5f, 2147483648.0f, 0xFFFF},
                      {70000.0f, 2147483648.0f, 70000 - 65536}};
  for (const tc& c : cases) {
    SetUp();
    angle_literals(kObjectAngles, kOne, kOne, fb(c.threshold));
    arctan_out_ = {c.r};
    EXPECT_EQ(convert(kIdentity), (ang3{0, c.y, 0})) << c.r;
    TearDown();
  }
}

}  // namespace
