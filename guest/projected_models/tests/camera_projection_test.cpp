// The camera projection: view coordinates from the wrapped differences and
// the camera matrix's columns, the near threshold, the strict screen-plane
// limit, the projection of the truncated view coordinates, a result buffer
// on top of the point, and the registers and frame words it leaves.
#include <gtest/gtest.h>

#include "guest/projected_models/tests/projected_test.h"

using namespace projected_test;

namespace {
constexpr u32 kPoint = 0x80100000u;
constexpr u32 kOut = 0x80100100u;

class CameraProjectionTest : public ProjectedTest {
 protected:
  void SetUp() override {
    ProjectedTest::SetUp();
    floats(kProjectionK, kQ14, 2.0f, 1000.0f);
    // Other copies' constants must not be used.
    floats(kLinkedProjK, 9.0f, 9.0f, 9.0f);
    fill(kOut - 16, 48, 0xA5);
  }
  s32 project(std::array<s32, 3> p, u32 out = kOut) {
    words(kPoint, p);
    g::r(g::A0, kPoint);
    g::r(g::A1, out);
    EXPECT_TRUE(run(kCameraProject));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
  std::array<s32, 4> result(u32 out = kOut) {
    return {s32(peek32(out)), s32(peek32(out + 4)), s32(peek32(out + 8)), s32(peek32(out + 12))};
  }
};
}  // namespace

TEST_F(CameraProjectionTest, ViewCoordinatesThresholdAndLimit) {
  struct Case {
    std::array<s32, 3> origin, point;
    float scale, k;
    std::array<s32, 4> out;
  } cases[] = {
      // Near threshold: -199 stays in view coordinates, -200 projects (x' = 2x / z).
      {{0, 0, 0}, {300, -500, -199}, kQ14, 2.0f, {300, -500, -199, 1}},
      {{0, 0, 0}, {300, -500, -200}, kQ14, 2.0f, {-3, 5, -200, -773}},
      {{1000, 2000, 3000}, {1300, 1500, 2800}, kQ14, 2.0f, {-3, 5, -200, -773}},
      // |x'| or |y'| exactly at the limit still projects; one more is rejected
      // with the view coordinates kept.
      {{0, 0, 0}, {-100000, 0, -200}, kQ14, 2.0f, {1000, 0, -200, -773}},
      {{0, 0, 0}, {0, 100000, -200}, kQ14, 2.0f, {0, -1000, -200, -773}},
      {{0, 0, 0}, {-100100, 0, -200}, kQ14, 2.0f, {-100100, 0, -200, 1}},
      {{0, 0, 0}, {0, 100100, -200}, kQ14, 2.0f, {0, 100100, -200, 1}},
      // Differences wrap to 24 bits: 0x00800000 is -8,388,608; 2^24 + 5 is 5.
      {{0, 0, 0}, {0x00800000, 0, 0}, kQ14, 2.0f, {-8388608, 0, 0, 1}},
      {{-5, 0, 0}, {0x01000000, 7, 0}, kQ14, 2.0f, {5, 7, 0, 1}},
      // The projection starts from the truncated view x: 10.9 and 10.0 alike.
      {{0, 0, 0}, {109, 0, -2000}, kQ14 * 0.1f, 190.0f, {-9, 0, -200, -773}},
  };
  for (const auto& c : cases) {
    SetUp();
    camera(c.origin, kIdentity);
    floats(kProjectionK, c.scale, c.k, 1000.0f);
    const s32 st = project(c.point);
    EXPECT_EQ(result(), c.out) << c.point[0] << "," << c.point[1] << "," << c.point[2];
    EXPECT_EQ(st, c.out[3]);
    EXPECT_EQ(peek32(kOut - 4), 0xA5A5A5A5u);
    EXPECT_EQ(peek32(kOut + 16), 0xA5A5A5A5u);
    TearDown();
  }
}

TEST_F(CameraProjectionTest, MatrixColumnsGiveTheViewAxes) {
  // m[0][1] = m[1][2] = m[2][0] = 1: view x = dz, view y = dx, view z = dy.
  camera({10, 20, 30}, {0, 0x4000, 0, 0, 0, 0x4000, 0x4000, 0, 0});
  EXPECT_EQ(project({110, -380, 7030}), -773);
  EXPECT_EQ(result(), (std::array<s32, 4>{-35, 0, -400, -773}));
  // The registers the routine leaves: the differences and the result address.
  EXPECT_EQ(g::rs(g::A2), 100);
  EXPECT_EQ(g::rs(g::A1), -400);
  EXPECT_EQ(g::rs(g::V1), 7000);
  EXPECT_EQ(g::r(g::A3), kOut);
  // Its frame held the three differences.
  EXPECT_EQ(get_words(kStackTop - 16), (std::array<s32, 3>{100, -400, 7000}));
}

TEST_F(CameraProjectionTest, ResultMayLieOnThePoint) {
  camera({1, 2, 3}, {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0});
  const s32 apart = project({301, -498, 503});
  const auto separate = result();
  const s32 over = project({301, -498, 503}, kPoint);
  EXPECT_EQ(over, apart);
  EXPECT_EQ(result(kPoint), separate);
  EXPECT_EQ(separate, (std::array<s32, 4>{-1, 2, -500, -773}));
}

namespace {

// A full camera matrix (no 0, 1 or symmetric pair), a point off every axis
// and a scale and projection factor that are no powers of two: every column
// element shows in the view coordinates, and the view x and y in the
// projection.
TEST_F(CameraProjectionTest, FullMatrixShowsEveryTerm) {
  const float scale = 3.0f / 65536.0f, k = 2.75f;
  camera({1009, -2003, 3001}, fixture::kFrameA);
  floats(kProjectionK, scale, k, 100000.0f);
  // The differences (6013, 4021, -11003) as a row vector through the columns.
  const std::array<s32, 3> d = {6013, 4021, -11003};
  EXPECT_EQ(project({1009 + d[0], -2003 + d[1], 3001 + d[2]}), -773);
  const auto v = fixture::part_position(d, fixture::kFrameA, {0, 0, 0}, scale);
  ASSERT_LT(v[2], -199);
  const float px = (float(v[0]) * k) / float(v[2]);
  const float py = (float(v[1]) * k) / float(v[2]);
  EXPECT_EQ(result(), (std::array<s32, 4>{s32(px), s32(py), v[2], -773}));
}

}  // namespace
