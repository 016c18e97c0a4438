// The aim ray cast on synthetic built frames: a known scene gives a known
// point on the 640 x 480 picture, each triangle projects with its own
// camera, edges count, very near triangles are passed through, the flat
// plane catches the rest, and rays that are not finite aim nowhere.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <random>

#include "vr/scene.h"
#include "vr/scene_internal.h"
#include "vr/tests/scene_frames.h"

namespace {

using scene_test::Frame;

class Aim : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VDL_UNITS_PER_METER");
    unsetenv("VDL_FRAME_CAPTURE");
    qvr_scene_reset();
    qvr_units_per_meter = 1.0f;  // chip units are metres: exact positions
  }
  void TearDown() override { qvr_scene_reset(); }
  void prepare(const Frame& f) { qvr_scene_prepare(f.get()); }

  bool aim(float ox, float oy, float oz, float dx, float dy, float dz) {
    const float o[3] = {ox, oy, oz}, d[3] = {dx, dy, dz};
    nx = ny = -7.0f;
    hit[0] = hit[1] = hit[2] = -7.0f;
    return qvr_aim(o, d, &nx, &ny, hit);
  }
  float nx = 0, ny = 0, hit[3] = {0, 0, 0};
};

TEST_F(Aim, AKnownSceneGivesAKnownPicturePoint) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 220, 140, 420, 340, 4.5f);  // 4.5 m away, 1.8 m square
  prepare(f);
  // Towards picture (370, 190): 4.5 x 50 / 500 = 0.45 right and up.
  ASSERT_TRUE(aim(0, 0, 0, 0.45f, 0.45f, -4.5f));
  EXPECT_NEAR(nx, 370.0f / 640.0f, 1e-6f);
  EXPECT_NEAR(ny, 190.0f / 480.0f, 1e-6f);
  EXPECT_NEAR(hit[0], 0.45f, 1e-5f);
  EXPECT_NEAR(hit[1], 0.45f, 1e-5f);
  EXPECT_NEAR(hit[2], -4.5f, 1e-5f);
  // The direction need not be normalised; the origin may be anywhere.
  ASSERT_TRUE(aim(0.45f, 0.45f, 1.0f, 0, 0, -0.001f));
  EXPECT_NEAR(nx, 370.0f / 640.0f, 1e-6f);
  EXPECT_NEAR(ny, 190.0f / 480.0f, 1e-6f);
}

TEST_F(Aim, EachTriangleProjectsWithItsOwnCamera) {
  Frame f;
  const int world = f.entry(1, 0, 0, 500.0f);
  const int target = f.entry(1, -100, 50, 250.0f);  // centre (220, 190), wide angle
  f.rect(world, 10, 0, 0, 640, 480, 10.0f);
  f.rect(target, 20, 180, 150, 260, 230, 2.0f);  // drawn at picture 180..260 x 150..230
  prepare(f);
  EXPECT_EQ(qvr_main_camera().f, 500.0f);
  // Where the target is drawn at picture (240, 200): with its camera that is
  // (2 x 20 / 250, -2 x 10 / 250, -2).
  ASSERT_TRUE(aim(0, 0, 0, 0.16f, -0.08f, -2.0f));
  EXPECT_NEAR(nx, 240.0f / 640.0f, 1e-6f);
  EXPECT_NEAR(ny, 200.0f / 480.0f, 1e-6f);
  EXPECT_NEAR(hit[2], -2.0f, 1e-5f);
}

TEST_F(Aim, EdgesCountAsHits) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  // The triangle (-1, -1), (1, -1), (-1, 1) at 2 m, exact in floats.
  const float xs[3] = {70, 570, 70}, ys[3] = {490, 490, -10};
  f.poly(e, 10, 3, xs, ys, 2.0f);
  prepare(f);
  ASSERT_EQ(qvr_triangle_count(), 1);
  qvr_aim_triangle t;
  ASSERT_TRUE(qvr_triangle(0, &t));
  ASSERT_EQ(t.v[1][0], 1.0f);
  ASSERT_EQ(t.v[2][1], 1.0f);
  EXPECT_TRUE(aim(0, 0, 0, 0, 0, -2));  // on the long edge: u + w = 1
  EXPECT_EQ(hit[2], -2.0f);
  EXPECT_TRUE(aim(0, 0, 0, -1, 0, -2));  // on the left edge: u = 0
  EXPECT_EQ(hit[0], -1.0f);
  aim(0, 0, 0, 0.01f, 0.01f, -2);  // just beyond the long edge: the plane
  EXPECT_NEAR(hit[2], -2.5f, 1e-6f);
  // The one-at-a-time search finds the same: each edge ray meets the
  // triangle at t = 1, the ray beyond meets nothing.
  const float o[3] = {0, 0, 0};
  const float rays[3][3] = {{0, 0, -2}, {-1, 0, -2}, {0.01f, 0.01f, -2}};
  for (int r = 0; r < 3; ++r) {
    float t4 = 0, t1 = 0;
    const int want = r < 2 ? 0 : -1;
    EXPECT_EQ(qvr_aim_nearest_scalar(o, rays[r], &t1), want) << r;
    EXPECT_EQ(qvr_aim_nearest(o, rays[r], &t4), want) << r;
    if (want == 0) {
      EXPECT_EQ(t1, 1.0f) << r;
      EXPECT_EQ(t4, 1.0f) << r;
    }
  }
  // The corner (1, -1) (u = 1, w = 0) projects below the picture's last row,
  // so the search itself shows that it is met.
  const float corner[3] = {1, -1, -2};
  float tc = 0;
  EXPECT_EQ(qvr_aim_nearest(o, corner, &tc), 0);
  EXPECT_EQ(tc, 1.0f);
}

// A ray counts as a hit when 0 <= u <= 1, w >= 0 and u + w <= 1: the
// bounds themselves included, each side of them by 2^-10 not. The triangle
// a (-1, -1), b (1, -1), c (-1, 1) at 2 m, from the origin along (x, y, -2):
// the ray meets the triangle's plane at t = 1 in (x, y), where u = (x + 1) / 2
// and w = (y + 1) / 2, each exact in floats. Both searches find the same,
// whether the triangle is the first of the frame or the last of a block of
// four.
TEST_F(Aim, BothSearchesMeetEveryRayOnTheTrianglesBounds) {
  const float e = 1.0f / 1024;
  const struct {
    const char* what;
    float x, y;
    bool hit;
  } rays[] = {
      {"u = 0", -1, 0, true},
      {"u just below 0", -1 - e, 0, false},
      {"u just above 0", -1 + e, 0, true},
      {"u = 1, w = 0 (corner b)", 1, -1, true},
      {"u just above 1, w = 0", 1 + e, -1, false},
      {"u just below 1, w = 0", 1 - e, -1, true},
      {"w = 0", 0, -1, true},
      {"w just below 0", 0, -1 - e, false},
      {"w just above 0", 0, -1 + e, true},
      {"w = 1, u = 0 (corner c)", -1, 1, true},
      {"w just above 1, u = 0", -1, 1 + e, false},
      {"w just below 1, u = 0", -1, 1 - e, true},
      {"u = 0, w = 0 (corner a)", -1, -1, true},
      {"u and w just below 0", -1 - e, -1 - e, false},
      {"u + w = 1", 0.5f, -0.5f, true},
      {"u + w just above 1", 0.5f + e, -0.5f, false},
      {"u + w just below 1", 0.5f - e, -0.5f, true},
      {"u + w = 1 at the middle of the edge", 0, 0, true},
      {"u + w just above 1 at the middle", e, 0, false},
      {"inside", -0.5f, -0.5f, true},
  };
  for (int before : {0, 3}) {
    SCOPED_TRACE(before);
    Frame f;
    const int entry = f.entry(1, 0, 0, 500.0f);
    // Triangles off the rays' way, at 20 m to the right.
    const float far_xs[3] = {5070, 5570, 5070}, far_ys[3] = {490, 490, -10};
    for (int i = 0; i < before; ++i) f.poly(entry, 10 + i, 3, far_xs, far_ys, 20.0f);
    const float xs[3] = {70, 570, 70}, ys[3] = {490, 490, -10};
    f.poly(entry, 20, 3, xs, ys, 2.0f);
    prepare(f);
    ASSERT_EQ(qvr_triangle_count(), before + 1);
    qvr_aim_triangle t;
    ASSERT_TRUE(qvr_triangle(before, &t));
    ASSERT_EQ(t.v[0][0], -1.0f);
    ASSERT_EQ(t.v[0][1], -1.0f);
    ASSERT_EQ(t.v[1][0], 1.0f);
    ASSERT_EQ(t.v[1][1], -1.0f);
    ASSERT_EQ(t.v[2][0], -1.0f);
    ASSERT_EQ(t.v[2][1], 1.0f);
    ASSERT_EQ(t.v[2][2], -2.0f);
    const float o[3] = {0, 0, 0};
    for (const auto& r : rays) {
      SCOPED_TRACE(r.what);
      const float d[3] = {r.x, r.y, -2};
      float t1 = 0, t4 = 0;
      const int want = r.hit ? before : -1;
      EXPECT_EQ(qvr_aim_nearest_scalar(o, d, &t1), want);
      EXPECT_EQ(qvr_aim_nearest(o, d, &t4), want);
      if (r.hit) {
        EXPECT_EQ(t1, 1.0f);
        EXPECT_EQ(t4, 1.0f);
      }
    }
  }
}

TEST_F(Aim, TrianglesRightAtTheMuzzleArePassedThrough) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 220, 140, 420, 340, 4.0f);
  f.rect(e, 11, 0, 0, 640, 480, 0.01f);  // 1 cm in front of the viewer
  prepare(f);
  ASSERT_TRUE(aim(0, 0, 0, 0, 0, -1));
  EXPECT_NEAR(hit[2], -4.0f, 1e-5f);
  {
    const float o[3] = {0, 0, 0}, d[3] = {0, 0, -1};
    float t = 0;
    const int i = qvr_aim_nearest_scalar(o, d, &t);
    EXPECT_TRUE(i == 0 || i == 1) << i;  // the 4 m rectangle's
    EXPECT_NEAR(t, 4.0f, 1e-5f);
  }
  // Two triangles at the same distance: the first one stays the hit.
  Frame g;
  const int a = g.entry(1, 0, 0, 500.0f), b = g.entry(1, 40, 0, 500.0f);
  g.rect(a, 10, 220, 140, 420, 340, 4.0f);
  g.rect(b, 10, 260, 140, 460, 340, 4.0f);
  prepare(g);
  ASSERT_TRUE(aim(0, 0, 0, 0.4f, 0, -4));  // inside both
  EXPECT_NEAR(nx, 370.0f / 640.0f, 1e-6f);
}

TEST_F(Aim, TheSkyFallsBackToTheFlatPlaneWithTheMainCamera) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 220, 140, 420, 340, 4.0f);
  prepare(f);
  ASSERT_TRUE(aim(0, 0, 0, 0.6f, 0, -2.5f));  // beside the quad
  EXPECT_EQ(hit[2], -2.5f);
  EXPECT_NEAR(nx, (320.0f + 500.0f * 0.24f) / 640.0f, 1e-6f);
  EXPECT_NEAR(ny, 0.5f, 1e-6f);
  // Off the picture the point is still written, the result is 0.
  EXPECT_FALSE(aim(0, 0, 0, 3.0f, 0, -2.5f));
  EXPECT_GT(nx, 1.0f);
  // Upward or backward: nothing is written.
  EXPECT_FALSE(aim(0, 0, 0, 0, 1, 0));
  EXPECT_FALSE(aim(0, 0, 0, 0, 0, 1));
  EXPECT_FALSE(aim(0, 0, -5, 0, 0, -1));  // the plane and the quad lie behind
  EXPECT_EQ(nx, -7.0f);
  EXPECT_EQ(ny, -7.0f);
  EXPECT_EQ(hit[0], -7.0f);
}

// Both ends of the picture count: with the flat camera (320, 240, 500) the
// 2.5 m plane point (1.6, 0) lies on column 320 + 500 x 1.6 / 2.5 = 640
// (nx = 1) and (0, -1.2) on row 240 + 500 x 1.2 / 2.5 = 480 (ny = 1); 5 mm
// further out is one pixel off the picture, where the point is still
// written and the result is 0.
TEST_F(Aim, BothEndsOfThePictureCountAndOnePixelBeyondDoesNot) {
  qvr_flat_view = 1;
  const struct {
    float x, y;
    bool on;
    float nx, ny;
  } cases[] = {
      {1.6f, 0, true, 1.0f, 0.5f},  {1.605f, 0, false, 641.0f / 640, 0.5f},
      {-1.6f, 0, true, 0.0f, 0.5f}, {-1.605f, 0, false, -1.0f / 640, 0.5f},
      {0, -1.2f, true, 0.5f, 1.0f}, {0, -1.205f, false, 0.5f, 481.0f / 480},
      {0, 1.2f, true, 0.5f, 0.0f},  {0, 1.205f, false, 0.5f, -1.0f / 480},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(aim(0, 0, 0, c.x, c.y, -2.5f), c.on) << c.x << "," << c.y;
    EXPECT_NEAR(nx, c.nx, 1e-6f) << c.x << "," << c.y;
    EXPECT_NEAR(ny, c.ny, 1e-6f) << c.x << "," << c.y;
  }
}

// The plane's two refusals on their bounds: a direction z of -0.00001 does
// not point into the screen (-0.00002 does, and meets the plane at the
// centre), and an origin on the plane itself (b = 0) meets nothing; both
// leave everything unwritten.
TEST_F(Aim, ThePlaneRefusesOnItsBounds) {
  qvr_flat_view = 1;
  EXPECT_FALSE(aim(0, 0, 0, 0, 0, -0.00001f));
  EXPECT_EQ(hit[2], -7.0f);
  EXPECT_TRUE(aim(0, 0, 0, 0, 0, -0.00002f));
  EXPECT_NEAR(hit[2], -2.5f, 1e-6f);
  EXPECT_EQ(nx, 0.5f);
  EXPECT_FALSE(aim(0.1f, 0, -2.5f, 0, 0, -1));
  EXPECT_EQ(hit[0], -7.0f);
  EXPECT_EQ(nx, -7.0f);
}

// The muzzle limit of 0.02 base units from the other side: a triangle
// 2.5 cm out is hit (the one 1 cm out is passed through, above).
TEST_F(Aim, ATriangleJustPastTheMuzzleLimitIsHit) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 220, 140, 420, 340, 4.0f);
  f.rect(e, 11, 0, 0, 640, 480, 0.025f);
  prepare(f);
  ASSERT_TRUE(aim(0, 0, 0, 0, 0, -1));
  EXPECT_NEAR(hit[2], -0.025f, 1e-6f);
  const float o[3] = {0, 0, 0}, d[3] = {0, 0, -1};
  float t = 0;
  EXPECT_GE(qvr_aim_nearest_scalar(o, d, &t), 2);  // the near rectangle's
  EXPECT_NEAR(t, 0.025f, 1e-6f);
}

TEST_F(Aim, FlatViewUsesThePlaneOnly) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 0, 0, 640, 480, 1.0f);
  prepare(f);
  qvr_flat_view = 1;
  ASSERT_TRUE(aim(0, 0, 0, 0, 0, -1));
  EXPECT_EQ(hit[2], -2.5f);
  EXPECT_EQ(nx, 0.5f);
  EXPECT_EQ(ny, 0.5f);
}

TEST_F(Aim, WorldSizeAndDistance) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 220, 140, 420, 340, 4.5f);
  prepare(f);
  qvr_world_scale = 0.5f;
  ASSERT_TRUE(aim(0, 0, 0, 0.45f, 0.45f, -4.5f));
  EXPECT_NEAR(hit[2], -2.25f, 1e-5f);  // half the distance
  EXPECT_NEAR(nx, 370.0f / 640.0f, 1e-6f);
  EXPECT_NEAR(ny, 190.0f / 480.0f, 1e-6f);
  qvr_world_scale = 1.0f;
  qvr_view_distance = 0.5f;
  ASSERT_TRUE(aim(0, 0, 0, 0, 0, -1));
  EXPECT_NEAR(hit[2], -5.0f, 1e-5f);  // world z = base z - distance
  EXPECT_NEAR(nx, 0.5f, 1e-6f);
  // Off the axis the distance moves the origin in base space: scale 0.5,
  // distance 1, origin z 0.5 give base z (0.5 + 1) / 0.5 = 3, so the ray
  // (0.1, 0.1, -1) meets the quad at base z -4 after t = 7, at (0.7, 0.7):
  // picture column 320 + 500 x 0.7 / 4 = 407.5, row 240 - 87.5 = 152.5.
  // (A distance taken away would give base z -1 and column 345.)
  Frame g;
  const int e2 = g.entry(1, 0, 0, 500.0f);
  g.rect(e2, 10, 220, 140, 420, 340, 4.0f);  // -0.8..0.8 at base z -4
  prepare(g);
  qvr_world_scale = 0.5f;
  qvr_view_distance = 1.0f;
  ASSERT_TRUE(aim(0, 0, 0.5f, 0.1f, 0.1f, -1));
  EXPECT_NEAR(nx, 407.5f / 640.0f, 1e-5f);
  EXPECT_NEAR(ny, 152.5f / 480.0f, 1e-5f);
  EXPECT_NEAR(hit[0], 0.35f, 1e-5f);
  EXPECT_NEAR(hit[1], 0.35f, 1e-5f);
  EXPECT_NEAR(hit[2], -3.0f, 1e-5f);  // base z -4 x 0.5 - 1
}

TEST_F(Aim, RaysThatAreNotFiniteAimNowhere) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 0, 0, 640, 480, 2.0f);
  prepare(f);
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  EXPECT_FALSE(aim(nan, 0, 0, 0, 0, -1));
  EXPECT_FALSE(aim(0, 0, 0, 0, inf, -1));
  EXPECT_FALSE(aim(0, 0, 0, 0, 0, nan));
  EXPECT_EQ(nx, -7.0f);
  EXPECT_EQ(hit[2], -7.0f);
  // Huge but finite values give no number that could reach an integer
  // conversion as valid.
  EXPECT_FALSE(aim(1e38f, 1e38f, 0, 1e38f, 0, -1e-30f));
  EXPECT_FALSE(aim(0, 0, 0, 3e38f, 0, -1e-38f));
}

TEST_F(Aim, FourAtATimeFindsWhatOneAtATimeFinds) {
  // Random polygons from three cameras, some of them exact copies (ties),
  // some at the muzzle, some with bad depths; random rays through them.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(-50, 690), y(-50, 530), size(2, 120), depth(0.005f, 30), unit(-1, 1);
  Frame f;
  const int cams[3] = {f.entry(1, 0, 0, 500.0f), f.entry(1, 30, -10, 800.0f), f.entry(1, 0, 0, 1.0f)};
  for (int i = 0; i < 3000; ++i) {
    if (i % 50 == 49) {  // a copy of the previous polygon
      f->polys[f->poly_count] = f->polys[f->poly_count - 1];
      ++f->poly_count;
      continue;
    }
    const int n = 3 + i % 6;
    const float cx = x(rng), cy = y(rng), r = size(rng);
    float xs[8], ys[8];
    for (int k = 0; k < n; ++k) {
      xs[k] = cx + r * std::cos(6.2831853f * float(k) / float(n));
      ys[k] = cy + r * std::sin(6.2831853f * float(k) / float(n));
    }
    built_poly& p = f.poly(cams[i % 3], 10, n, xs, ys, depth(rng));
    if (i % 97 == 0) p.v[1][PV_Q] = -1.0f;
  }
  prepare(f);
  ASSERT_GT(qvr_triangle_count(), 5000);
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    const float o[3] = {unit(rng) * 0.3f, unit(rng) * 0.3f, unit(rng) * 0.05f};
    const float d[3] = {unit(rng), unit(rng) * 0.75f, -1.0f};
    float t4 = 0, t1 = 0;
    const int i4 = qvr_aim_nearest(o, d, &t4), i1 = qvr_aim_nearest_scalar(o, d, &t1);
    ASSERT_EQ(i4, i1) << i;
    ASSERT_EQ(std::memcmp(&t4, &t1, sizeof t4), 0) << i;
    hits += i4 >= 0;
  }
  EXPECT_GT(hits, 500);
}

}  // namespace
