// Scene re-projection and preparation on synthetic built frames: the layer
// of a polygon, vertices lifted with their own camera into known metric
// positions, the flat fallback, world size and distance, the camera vote, the
// letterbox rows, the aim triangles and the frame dumps.
#include "vr/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "core/testing/temp_dir.h"
#include "video/render_roms.h"
#include "vr/tests/scene_frames.h"

namespace {

using scene_test::Frame;

// The renderer's tables as the frame capture reads them.
u8 texture[0x2000000];
// 0x200000 entries of four bytes make 0x800000 bytes, the middle part of the asset dump checked
// below.
u32 tile_map[0x200000];
u8 tile_attr[0x200000];

// The scene keeps its settings and results in globals, so they are reset before and after each
// test. The variables are cleared because the first prepare after a reset reads them; a value left
// in the environment would replace the default units or start a dump.
class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VDL_UNITS_PER_METER");
    unsetenv("VDL_FRAME_CAPTURE");
    unsetenv("VDL_FRAME_RANGE");
    qvr_scene_reset();
  }
  void TearDown() override { qvr_scene_reset(); }
  static void expect_vec(const float* v, float x, float y, float z, float tol = 1e-5f) {
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
  }
  // Prepares one frame and returns what that call wrote to stderr, so a test can compare the whole
  // log, including an empty one. Captures of stderr do not nest, so call it outside any other
  // capture.
  static std::string prepared(const built_frame* f) {
    testing::internal::CaptureStderr();
    qvr_scene_prepare(f);
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(Scene, LayerOfAPolygon) {
  Frame f;
  const int model = f.entry(1, 0, 0, 500.0f), immediate = f.entry(2, 0, 0, 500.0f), quad = f.entry(3, 0, 0, 500.0f);
  struct Case {
    int entry, model;
    float x0, y0, x1, y1;
    int layer;
  };
  // Layer 0 is the world, 1 the flat plane and 2 a letterbox band. Model 3478 is a band when it
  // spans the picture at the top or bottom and flat otherwise. 5083 follows the overlay number
  // 5082 but is ordinary, which pins the end of that group.
  const Case cases[] = {
      {-1, 10, 100, 100, 200, 200, 1},         // entry outside the list
      {3, 10, 100, 100, 200, 200, 1},          // entry index = entry count
      {immediate, -1, 100, 100, 200, 200, 0},  // immediate polygon: world
      {quad, -1, 100, 100, 200, 200, 1},       // direct quad: flat
      {model, 10, 100, 100, 200, 200, 0},      // ordinary model
      {model, 3474, 100, 100, 200, 200, 1},    // overlay models
      {model, 3477, 100, 100, 200, 200, 1},   {model, 5077, 100, 100, 200, 200, 1},
      {model, 5082, 100, 100, 200, 200, 1},   {model, 6083, 100, 100, 200, 200, 1},
      {model, 5083, 100, 100, 200, 200, 0},   {model, 3478, 0, -10, 640, 60, 2},  // top band
      {model, 3478, 0, 420, 640, 490, 2},                                         // bottom band
      {model, 3478, 0, 100, 640, 300, 1},                                         // across the middle
      {model, 3478, 2, -10, 640, 60, 1},                                          // not the full width
  };
  for (const Case& c : cases) {
    built_poly& p = f.rect(c.entry, c.model, c.x0, c.y0, c.x1, c.y1, 2.0f);
    EXPECT_EQ(qvr_vdl_layer(f.get(), &p), c.layer) << c.entry << " " << c.model << " " << c.y0;
  }
  // The corners are those of a top band, but with a count of 0 there is no vertex to span
  // anything, so the polygon falls to the flat layer.
  built_poly& empty = f.rect(model, 3478, 0, -10, 640, 60, 2.0f);
  empty.count = 0;
  EXPECT_EQ(qvr_vdl_layer(f.get(), &empty), 1);
}

// The band test on each of its bounds, for an entry whose viewport is
// offset (12, -7) with half-sizes 300 x 220, so that the offsets and
// half-sizes take part: X = x' + 320 - 300 + 12 and Y = y' + 240 - 220 + 7
// are the picture positions given here. A band spans from X <= 1 to X >= 639
// and either from Y <= 0 to 0 < Y < 240 (top) or from 240 < Y < 480 to
// Y >= 480 (bottom).
TEST_F(Scene, BandTestOnEachOfItsBounds) {
  Frame f;
  // A corner at picture (1, -10) is stored as x' = 1 - 12 - 20 = -31 and y' = -10 - 7 - 20 = -37.
  // The layer test has to add the same offsets back; leaving one out moves the corner across a
  // bound.
  const int e = f.entry(1, 12, -7, 500.0f);
  struct Case {
    float x0, y0, x1, y1;
    int layer;
  };
  // Positions are whole or half pixels, which floats hold exactly, so a row on a bound really
  // tests equality. For example Y from 0 to 60 is a top band, while -10 to 0 is flat because its
  // lower edge must be greater than 0.
  const Case cases[] = {
      {1, -10, 639, 60, 2},   {1.5f, -10, 640, 60, 1},  {0, -10, 638.5f, 60, 1},  {0, 0, 640, 60, 2},
      {0, 0.5f, 640, 60, 1},  {0, -10, 640, 239.5f, 2}, {0, -10, 640, 240, 1},    {0, -10, 640, 0, 1},
      {0, -10, 640, 0.5f, 2}, {0, 240, 640, 490, 1},    {0, 240.5f, 640, 490, 2}, {0, 479.5f, 640, 490, 2},
      {0, 480, 640, 490, 1},  {0, 420, 640, 480, 2},    {0, 420, 640, 479.5f, 1},
  };
  for (const Case& c : cases) {
    const float xs[4] = {c.x0, c.x1, c.x1, c.x0}, ys[4] = {c.y0, c.y0, c.y1, c.y1};
    built_poly& p = f.poly(e, 3478, 4, xs, ys, 2.0f, 300, 220);
    EXPECT_EQ(qvr_vdl_layer(f.get(), &p), c.layer) << c.x0 << ".." << c.x1 << " x " << c.y0 << ".." << c.y1;
  }
}

// A vertex is lifted as x = (X - cx) z / f, y = (cy - Y) z / f and -z, each divided by the units
// per metre. The centre is (320 + offset x, 240 - offset y), so picture rows count down while y
// points up. Corner (220, 140) at depth 4 with focal length 500 becomes (-0.8, 0.8, -4).
TEST_F(Scene, WorldVerticesAreLiftedWithTheirOwnCamera) {
  Frame f;
  qvr_units_per_meter = 1.0f;
  const int centred = f.entry(1, 0, 0, 500.0f);
  const int shifted = f.entry(1, 40, -20, 1000.0f);  // centre (360, 260)
  built_poly& a = f.rect(centred, 10, 220, 140, 420, 340, 4.0f);
  float v[3];
  base_vertex(v, f.get(), &a, 0);
  expect_vec(v, 4.0f * -100 / 500, 4.0f * 100 / 500, -4.0f);
  base_vertex(v, f.get(), &a, 2);
  expect_vec(v, 4.0f * 100 / 500, 4.0f * -100 / 500, -4.0f);
  built_poly& b = f.rect(shifted, 10, 360, 160, 460, 260, 2.0f);
  base_vertex(v, f.get(), &b, 0);
  expect_vec(v, 0.0f, 2.0f * 100 / 1000, -2.0f);
  base_vertex(v, f.get(), &b, 2);
  expect_vec(v, 2.0f * 100 / 1000, 0.0f, -2.0f);
  // The default units: 2/3 of a chip unit is one metre.
  qvr_units_per_meter = 2.0f / 3.0f;
  base_vertex(v, f.get(), &a, 0);
  expect_vec(v, 6.0f * -100 / 500, 6.0f * 100 / 500, -6.0f);
}

// Two separate fallbacks: a bad inverse depth puts the vertex on the plane 2.5 m away, while an
// unusable focal length keeps the polygon's depth and replaces just the camera. No frame has been
// prepared, so the main camera is still the default one.
TEST_F(Scene, BadDepthsAndUnusableCamerasFallBack) {
  Frame f;
  qvr_units_per_meter = 1.0f;
  // The offset of 100 tells the cameras apart: with this entry's own centre (420, 240), the vertex
  // at (320, 240) would not land on x = 0.
  const int good = f.entry(1, 100, 0, 300.0f);
  const int unit_focal = f.entry(1, 0, 0, 1.0f);
  const int nan_focal = f.entry(1, 0, 0, std::nanf(""));
  const float depths[] = {0.0f, -1.0f, std::nanf(""), std::numeric_limits<float>::infinity()};
  for (float w : depths) {
    built_poly& p = f.rect(good, 10, 320, 240, 420, 340, 1.0f);
    for (int k = 0; k < 4; ++k) p.v[k][PV_Q] = w;
    float v[3];
    base_vertex(v, f.get(), &p, 0);
    // On the 2.5 m plane with the main camera (320, 240, 772.53125), not its own.
    expect_vec(v, 0.0f, 0.0f, -2.5f);
    base_vertex(v, f.get(), &p, 2);
    expect_vec(v, 100 * 2.5f / 772.53125f, -100 * 2.5f / 772.53125f, -2.5f);
  }
  // Depth 2 survives here: column 420 gives 100 x 2 / 772.53125 = 0.259 m at z = -2, not at -2.5.
  for (int e : {unit_focal, nan_focal}) {
    built_poly& p = f.rect(e, 10, 420, 240, 420, 340, 2.0f);
    float v[3];
    base_vertex(v, f.get(), &p, 0);
    expect_vec(v, 2.0f * 100 / 772.53125f, 0.0f, -2.0f);
  }
  // Overlays lie on the plane too, with the main camera.
  built_poly& overlay = f.rect(-1, 10, 420, 240, 420, 340, 2.0f);
  float v[3];
  // The world scale must leave overlays alone. The result stays 100 x 2.5 / 772.53125 = 0.324 m at
  // z = -2.5, and the polygon's own depth of 2 plays no part.
  qvr_world_scale = 2.0f;
  qvr_vdl_vertex(v, f.get(), &overlay, 0);
  expect_vec(v, 100 * 2.5f / 772.53125f, 0.0f, -2.5f);
}

TEST_F(Scene, WorldSizeScalesAboutTheViewerAndDistancePushesBack) {
  Frame f;
  qvr_units_per_meter = 1.0f;
  const int e = f.entry(1, 0, 0, 500.0f);
  // Base (0.1, 0.2, -3): column 320 + 0.1 x 500 / 3, row 240 - 0.2 x 500 / 3.
  const float xs[3] = {320 + 50 / 3.0f, 320, 330}, ys[3] = {240 - 100 / 3.0f, 240, 250};
  built_poly& p = f.poly(e, 10, 3, xs, ys, 3.0f);
  float base[3], world[3];
  base_vertex(base, f.get(), &p, 0);
  expect_vec(base, 0.1f, 0.2f, -3.0f);
  qvr_world_scale = 2.0f;
  qvr_view_distance = 0.5f;
  qvr_vdl_vertex(world, f.get(), &p, 0);
  expect_vec(world, 0.2f, 0.4f, -6.5f);
  // The scale comes first and the distance is not scaled: -3 x 2 - 0.5 = -6.5. Pushing back before
  // scaling would give -7.
  EXPECT_EQ(world[2], base[2] * 2.0f - 0.5f);
}

TEST_F(Scene, FlatCameraAndNothingBeforeTheFirstFrame) {
  EXPECT_EQ(qvr_current_frame(), nullptr);
  float cx, cy, fl;
  EXPECT_TRUE(qvr_flat_camera(&cx, &cy, &fl));
  EXPECT_EQ(cx, 320.0f);
  EXPECT_EQ(cy, 240.0f);
  EXPECT_EQ(fl, 772.53125f);
  // The flat view has its own focal length of 500, and the false return tells the caller that the
  // main camera is not in use.
  qvr_flat_view = 1;
  EXPECT_FALSE(qvr_flat_camera(&cx, &cy, &fl));
  EXPECT_EQ(fl, 500.0f);
  int top, bottom;
  qvr_vdl_letterbox(&top, &bottom);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 480);
}

// Each polygon votes with its triangles, count - 2, for the camera of its entry. At first it is 2
// against 1 + 1, and the tie stays with the camera met first; one more triangle makes it 3 to 2
// for the other.
TEST_F(Scene, TheCameraDrawingTheMostTrianglesBecomesMain) {
  Frame f;
  const int a = f.entry(1, 0, 0, 600.0f), b = f.entry(1, 10, 0, 700.0f);
  const float xs[6] = {100, 200, 200, 150, 100, 90}, ys[6] = {100, 100, 200, 250, 200, 150};
  f.poly(a, 10, 4, xs, ys, 2.0f);  // 2 triangles
  f.poly(b, 10, 3, xs, ys, 2.0f);  // 1
  f.poly(b, 10, 3, xs, ys, 2.0f);  // 1: a tie, the first met wins
  prepared(f.get());
  EXPECT_EQ(qvr_main_camera().f, 600.0f);
  // The same frame is extended and prepared again. Votes are counted afresh, so the earlier result
  // gives the first camera no advantage.
  f.poly(b, 10, 3, xs, ys, 2.0f);
  prepared(f.get());
  EXPECT_EQ(qvr_main_camera().f, 700.0f);
  EXPECT_EQ(qvr_main_camera().cx, 330.0f);
  EXPECT_EQ(qvr_current_frame(), f.get());
}

TEST_F(Scene, OnlySixtyFourCamerasAreCounted) {
  Frame f;
  const float xs[8] = {100, 200, 250, 250, 200, 100, 50, 50}, ys[8] = {50, 50, 100, 200, 250, 250, 200, 100};
  // These 64 cameras fill the vote table with 2 triangles each. The 65th would win with 10 x 6 =
  // 60 if it were counted; instead the tie among the others goes to the first, 500.
  for (int i = 0; i < 64; ++i) f.rect(f.entry(1, 0, 0, 500.0f + float(i)), 10, 100, 100, 200, 200, 2.0f);
  const int late = f.entry(1, 0, 0, 900.0f);
  for (int i = 0; i < 10; ++i) f.poly(late, 10, 8, xs, ys, 2.0f);
  prepared(f.get());
  EXPECT_EQ(qvr_main_camera().f, 500.0f);
  const int count = qvr_triangle_count();
  EXPECT_EQ(count, 64 * 2 + 10 * 6);
  qvr_aim_triangle last;
  ASSERT_TRUE(qvr_triangle(count - 1, &last));
  EXPECT_EQ(last.camera.f, 900.0f);  // its triangles keep their own camera
  EXPECT_FALSE(qvr_triangle(count, &last));
}

TEST_F(Scene, PolygonsOfTwoOrNineVerticesTakeNoPart) {
  Frame f;
  const int e = f.entry(1, 0, 0, 650.0f);
  const float xs[9] = {0}, ys[9] = {0};
  f.poly(e, 10, 2, xs, ys, 2.0f);
  built_poly& nine = f.poly(e, 10, 8, xs, ys, 2.0f);
  // The count is raised after the helper has written eight vertices, so no ninth is ever stored.
  // Polygons from 3 to 8 vertices take part; this one must neither vote nor give triangles.
  nine.count = 9;
  EXPECT_EQ(prepared(f.get()), "");
  EXPECT_EQ(qvr_main_camera().f, 772.53125f);
  EXPECT_EQ(qvr_triangle_count(), 0);
}

TEST_F(Scene, AnUnusablePolygonStillVotes) {
  Frame f;
  const int a = f.entry(1, 0, 0, 600.0f), b = f.entry(1, 0, 0, 700.0f);
  f.rect(a, 10, 100, 100, 200, 200, 2.0f);
  const float xs[5] = {100, 200, 250, 200, 100}, ys[5] = {100, 100, 150, 200, 200};
  built_poly& far = f.poly(b, 10, 5, xs, ys, 2.0f);
  // The value is positive and finite, so it passes as an inverse depth, but 1 / 1e-45 overflows to
  // infinity. The whole pentagon then gives no triangles, even the one that does not use vertex 3,
  // yet its 3 votes still beat the quad's 2.
  far.v[3][PV_Q] = 1e-45f;  // a depth beyond any float
  prepared(f.get());
  EXPECT_EQ(qvr_main_camera().f, 700.0f);
  ASSERT_EQ(qvr_triangle_count(), 2);
  qvr_aim_triangle t;
  ASSERT_TRUE(qvr_triangle(0, &t));
  EXPECT_EQ(t.camera.f, 600.0f);
}

TEST_F(Scene, AimTrianglesAreFansInBaseCoordinates) {
  Frame f;
  qvr_units_per_meter = 1.0f;
  const int e = f.entry(1, 0, 0, 500.0f);
  // At depth 5 and focal length 500 a pixel is 0.01 m, so (220, 140) becomes (-1, 1) and the low
  // point (320, 390) becomes (0, -1.5). Five vertices make three triangles that share the first.
  const float xs[5] = {220, 420, 420, 320, 220}, ys[5] = {140, 140, 340, 390, 340};
  f.poly(e, 10, 5, xs, ys, 5.0f);
  f.rect(-1, 10, 0, 0, 640, 480, 1.0f);  // an overlay gives none
  prepared(f.get());
  ASSERT_EQ(qvr_triangle_count(), 3);
  qvr_aim_triangle t[3];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(qvr_triangle(i, &t[i]));
  // (first, k-1, k) for k = 2, 3, 4.
  expect_vec(t[0].v[0], -1.0f, 1.0f, -5.0f);
  expect_vec(t[0].v[1], 1.0f, 1.0f, -5.0f);
  expect_vec(t[0].v[2], 1.0f, -1.0f, -5.0f);
  expect_vec(t[2].v[1], 0.0f, -1.5f, -5.0f);
  expect_vec(t[2].v[2], -1.0f, -1.0f, -5.0f);
  EXPECT_EQ(t[1].camera.f, 500.0f);
  // The next frame starts from nothing; a null frame leaves none.
  prepared(nullptr);
  EXPECT_EQ(qvr_triangle_count(), 0);
  EXPECT_EQ(qvr_current_frame(), nullptr);
}

TEST_F(Scene, TrianglesHoldTheVerticesOfTheVertexQuery) {
  // Any camera, depth or position: the aim's vertices are those that
  // base_vertex gives, bit for bit (bad depths included).
  Frame f;
  // The third focal length, 0.5, is unusable, so every third polygon goes through the camera
  // fallback. The remainders below also mix all sizes from 3 to 8 vertices with bad depths at the
  // first and last vertex.
  const int cams[3] = {f.entry(1, 0, 0, 500.0f), f.entry(1, -70, 25, 733.3f), f.entry(1, 0, 0, 0.5f)};
  const float depths[6] = {0.37f, 3.0f, 123.4f, 1e-3f, 7.0f, 55.5f};
  for (int i = 0; i < 60; ++i) {
    const int n = 3 + i % 6;
    float xs[8], ys[8];
    for (int k = 0; k < n; ++k) {
      xs[k] = 13.7f * float(i) + 41.3f * float(k) - 100.0f;
      ys[k] = 7.1f * float(i) - 23.9f * float(k) + 300.0f;
    }
    built_poly& p = f.poly(cams[i % 3], 10, n, xs, ys, depths[i % 6]);
    if (i % 7 == 0) p.v[n - 1][PV_Q] = std::nanf("");
    if (i % 11 == 0) p.v[0][PV_Q] = 0.0f;
  }
  prepared(f.get());
  // t runs on across the polygons, since triangles are stored in polygon order. The final
  // comparison with the count catches any extra triangle at the end.
  int t = 0;
  for (int i = 0; i < f->poly_count; ++i) {
    const built_poly* p = &f->polys[i];
    float v[8][3];
    for (int k = 0; k < p->count; ++k) base_vertex(v[k], f.get(), p, k);
    for (int k = 2; k < p->count; ++k, ++t) {
      qvr_aim_triangle tri;
      ASSERT_TRUE(qvr_triangle(t, &tri));
      // Twelve bytes are the three floats of a vertex. Comparing bytes is stricter than comparing
      // values: it also tells 0 from -0, so both paths must do the same arithmetic in the same
      // order.
      EXPECT_EQ(std::memcmp(tri.v[0], v[0], 12), 0) << i;
      EXPECT_EQ(std::memcmp(tri.v[1], v[k - 1], 12), 0) << i;
      EXPECT_EQ(std::memcmp(tri.v[2], v[k], 12), 0) << i;
    }
  }
  EXPECT_EQ(t, qvr_triangle_count());
}

TEST_F(Scene, TheTriangleListHoldsAtMost180000) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  const float xs[8] = {100, 200, 250, 250, 200, 100, 50, 50}, ys[8] = {50, 50, 100, 200, 250, 250, 200, 100};
  // An octagon gives 6 triangles, so 30000 of them fill the list; what comes after must be dropped
  // without writing past its end.
  for (int i = 0; i < int(BUILT_MAX_POLYS); ++i) f.poly(e, 10, 8, xs, ys, 2.0f);
  prepared(f.get());
  EXPECT_EQ(qvr_triangle_count(), QVR_MAX_TRIANGLES);
  // A frame whose counts lie outside its arrays is read only within them.
  f->poly_count = 1 << 30;
  f->entry_count = 1 << 30;
  prepared(f.get());
  EXPECT_EQ(qvr_triangle_count(), QVR_MAX_TRIANGLES);
}

TEST_F(Scene, LetterboxRows) {
  Frame f;
  const int e = f.entry(1, 0, 0, 500.0f);
  // The rows are rounded away from the bands: an edge at 54.3 gives 55 and one at 430.7 gives 430,
  // so rows 55 to 429 touch neither band. The larger top band comes second here and must replace
  // the first.
  f.rect(e, 3478, 0, -10, 640, 40.2f, 2.0f);
  f.rect(e, 3478, 0, -10, 640, 54.3f, 2.0f);
  f.rect(e, 3478, 0, 430.7f, 640, 490, 2.0f);
  prepared(f.get());
  int top, bottom;
  qvr_vdl_letterbox(&top, &bottom);
  EXPECT_EQ(top, 55);
  EXPECT_EQ(bottom, 430);
  // A frame without bands has to bring back the full height; rows kept from the frame before would
  // still cut the picture.
  Frame plain;
  prepared(plain.get());
  qvr_vdl_letterbox(&top, &bottom);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(bottom, 480);
}

// The rows come from the picture positions of an offset viewport as well
// (offset (12, -7), half-sizes 300 x 220), and the furthest-reaching band
// wins whichever comes first: top bands ending at 54.3 then 40.2 give 55,
// bottom bands starting at 430.7 then 445.2 give 430.
TEST_F(Scene, LetterboxRowsOfAnOffsetViewportInEitherOrder) {
  Frame f;
  const int e = f.entry(1, 12, -7, 500.0f);
  const float xs[4] = {0, 640, 640, 0};
  // Keeping the last band instead of the furthest-reaching one would give 41 and 445.
  const float bands[4][2] = {{-10, 54.3f}, {-10, 40.2f}, {430.7f, 490}, {445.2f, 490}};
  for (const auto& b : bands) {
    const float ys[4] = {b[0], b[0], b[1], b[1]};
    f.poly(e, 3478, 4, xs, ys, 2.0f, 300, 220);
  }
  prepared(f.get());
  int top, bottom;
  qvr_vdl_letterbox(&top, &bottom);
  EXPECT_EQ(top, 55);
  EXPECT_EQ(bottom, 430);
}

TEST_F(Scene, GeometryLogEvery300Frames) {
  Frame empty;
  // The 300th prepare writes the line, hence 299 calls before the captured one. The count runs on
  // through the second half, which is logged at frame 600. With no triangles the depth range is
  // printed as zeros.
  for (int i = 0; i < 299; ++i) qvr_scene_prepare(empty.get());
  EXPECT_EQ(prepared(empty.get()),
            "[VDLVR] geometry polygons=0 triangles=0 camera=320.000,240.000,772.531 depth=0.000..0.000 m "
            "units/m=0.667\n");
  Frame f;
  qvr_units_per_meter = 1.0f;
  const int e = f.entry(1, 0, 0, 500.0f);
  f.rect(e, 10, 220, 140, 420, 340, 3.0f);
  f.rect(e, 10, 220, 140, 420, 340, 7.0f);
  for (int i = 0; i < 299; ++i) qvr_scene_prepare(f.get());
  EXPECT_EQ(prepared(f.get()),
            "[VDLVR] geometry polygons=2 triangles=4 camera=320.000,240.000,500.000 depth=3.000..7.000 m "
            "units/m=1.000\n");
}

TEST_F(Scene, UnitsPerMetreFromTheEnvironment) {
  Frame f;
  // Too small, infinite, not a number, no number at all, trailing text and negative: each keeps
  // the default of 2/3 and names the variable in the log. The reset in the loop is needed because
  // the variable is read once per reset.
  const char* values[] = {"0.00005", "inf", "nan", "abc", "1.5x", "-2"};
  for (const char* v : values) {
    qvr_scene_reset();
    setenv("VDL_UNITS_PER_METER", v, 1);
    const std::string log = prepared(f.get());
    EXPECT_EQ(qvr_units_per_meter, 2.0f / 3.0f) << v;
    EXPECT_NE(log.find("VDL_UNITS_PER_METER"), std::string::npos) << v;
  }
  qvr_scene_reset();
  setenv("VDL_UNITS_PER_METER", "1.25", 1);
  EXPECT_EQ(prepared(f.get()), "");
  EXPECT_EQ(qvr_units_per_meter, 1.25f);
  setenv("VDL_UNITS_PER_METER", "3", 1);  // read once
  prepared(f.get());
  EXPECT_EQ(qvr_units_per_meter, 1.25f);
  unsetenv("VDL_UNITS_PER_METER");
}

// Points the dump at the test's temporary directory. The variable is set after the reset and
// before the first prepare, and removed again at the end so that later tests in the same process
// write no dumps.
class FrameCapture : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    qvr_scene_reset();
    setenv("VDL_FRAME_CAPTURE", dir_.c_str(), 1);
    unsetenv("VDL_UNITS_PER_METER");
  }
  void TearDown() override {
    unsetenv("VDL_FRAME_CAPTURE");
    unsetenv("VDL_FRAME_RANGE");
    qvr_scene_reset();
    TempDirTest::TearDown();
  }
};

TEST_F(FrameCapture, NoDumpWithoutTheTextureRom) {
  // The range chooses all five frames, but this test installs no renderer tables, so not even the
  // assets are written.
  setenv("VDL_FRAME_RANGE", "1:5:1", 1);
  Frame f;
  for (int i = 0; i < 5; ++i) qvr_scene_prepare(f.get());
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(FrameCapture, DumpsTheChosenFramesAndTheAssetsOnce) {
  setenv("VDL_FRAME_RANGE", "10:20:5", 1);
  // One marker per table, placed to show its offset in the dump. The map's entry 1 starts 4 bytes
  // into its part, and its low byte 0x04 comes first in little-endian order; the last attribute is
  // the last byte of the file.
  texture[7] = 0x5A;
  tile_map[1] = 0x01020304;
  tile_attr[0x1FFFFF] = 0x77;
  // These pointers belong to the renderer and are shared by the process. They are put back before
  // the checks, because a failing ASSERT leaves the test at once and would skip a later restore.
  u8* saved_tex = texrom;
  u32* saved_map = tm_decoded;
  u8* saved_attr = tattr_decoded;
  const int saved_ok = roms_ok;
  texrom = texture;
  tm_decoded = tile_map;
  tattr_decoded = tile_attr;
  roms_ok = 1;
  Frame f;
  f->poly_count = 0;
  f->yscroll = 0x1234;
  // Range 10:20:5 means first, last and step, with the last included: frames 10, 15 and 20,
  // counted from 1. Running to 25 shows that dumping stops.
  for (int i = 0; i < 25; ++i) qvr_scene_prepare(f.get());
  texrom = saved_tex;
  tm_decoded = saved_map;
  tattr_decoded = saved_attr;
  roms_ok = saved_ok;
  int frames = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    const std::string name = entry.path().filename().string();
    if (name == "assets.bin") continue;
    ++frames;
    EXPECT_TRUE(name == "frame-000010.bin" || name == "frame-000015.bin" || name == "frame-000020.bin") << name;
  }
  EXPECT_EQ(frames, 3);
  const std::string assets = slurp(dir_ / "assets.bin");
  ASSERT_EQ(assets.size(), size_t(0x2000000 + 0x800000 + 0x200000));
  EXPECT_EQ(u8(assets[7]), 0x5A);
  EXPECT_EQ(u8(assets[0x2000000 + 4]), 0x04);
  EXPECT_EQ(u8(assets.back()), 0x77);
  const std::string frame = slurp(dir_ / "frame-000015.bin");
  ASSERT_EQ(frame.size(), sizeof(built_frame));
  // The dump is the raw image of the structure, so its layout is that of this build. The frame did
  // not change between calls, so any dumped one must equal it.
  EXPECT_EQ(std::memcmp(frame.data(), f.get(), sizeof(built_frame)), 0);
}

TEST_F(FrameCapture, RangeFieldsThatDoNotParseKeepTheirDefaults) {
  // The first field, 3, lies within the four frames run below, and the tables are installed, so
  // the empty directory is due to the step. The bad second field keeps its default, 28500, and is
  // reported once, not on each frame.
  setenv("VDL_FRAME_RANGE", "3:x:0", 1);  // a step of 0 turns dumping off
  u8* saved_tex = texrom;
  u32* saved_map = tm_decoded;
  u8* saved_attr = tattr_decoded;
  const int saved_ok = roms_ok;
  texrom = texture;
  tm_decoded = tile_map;
  tattr_decoded = tile_attr;
  roms_ok = 1;
  Frame f;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) qvr_scene_prepare(f.get());
  const std::string log = testing::internal::GetCapturedStderr();
  texrom = saved_tex;
  tm_decoded = saved_map;
  tattr_decoded = saved_attr;
  roms_ok = saved_ok;
  EXPECT_EQ(log, "[VDLVR] VDL_FRAME_RANGE field 2 is no number; keeping 28500\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
