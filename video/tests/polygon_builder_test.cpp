// Polygon builder: projection, lighting, culling, mirroring, near-plane
// clipping, sort keys and draw order, the flash filter, the 2D layer and side
// bands, and bad display lists, on synthetic point-ROM models and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numeric>
#include <string>

#include "core/env.h"
#include "video/builder.h"
#include "video/render.h"
#include "video/tests/render_scene.h"

using scene::pvert;

namespace {

constexpr s32 UNIT = 16384;  // one view-space unit in point-ROM and translation units

s32 count_of(const std::string& text, const std::string& what) {
  s32 n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

class BuilderTest : public ::testing::Test {
 protected:
  scene::roms& R = scene::shared_roms();
  scene::frame_ptr f = scene::alloc_frame();

  void SetUp() override {
    for (const char* name : {"VDL_ZNEAR", "VDL_ZREJECT", "VDL_XYCULL", "VDL_XYCULL_ALL", "VDL_ZJITTER", "ENG_GUN_FLASH",
                             "VDL_POLYDUMP", "VDL_ZFIGHT"})
      unsetenv(name);
    builder_settings_reload();
    building_mid = 0;
    pz31_gl_set_gun_flash(100);
    R.reset();
    scene::clear_frame(f.get());
  }
  void setenv_reload(const char* name, const char* value) {
    setenv(name, value, 1);
    builder_settings_reload();
  }

  // A square of half-size `h` units at depth `z` (units), counter-clockwise
  // on screen as seen (kept by back-face culling), texture 0..63.
  std::vector<pvert> square(float h = 1, float z = 0) {
    const s32 a = s32(h * UNIT), zz = s32(z * UNIT);
    return {{-a, -a, zz, 0, 0}, {a, -a, zz, 64, 0}, {a, a, zz, 64, 64}, {-a, a, zz, 0, 64}};
  }
  void one_model(u16 model, u32 header, u32 attr, const std::vector<pvert>& v, u32 shade = 0x40404040,
                 const std::vector<u32>& normals = {}, const u32* depth_word = nullptr) {
    scene::model_writer w{R};
    w.begin(model);
    w.poly(header, attr, v, shade, normals, depth_word);
    w.end();
  }
  const built_poly& poly(int i) { return f->polys[i]; }
};

TEST_F(BuilderTest, ProjectsModelVerticesWithTextureOffsetsAndKey) {
  one_model(5, 0, 0, square(1));
  render_entry e = scene::model_entry(5, 0, 0, 4 * UNIT);
  e.tx = 3;
  e.ty = -5;
  e.absolute_priority = 0x13;  // only the low 3 bits count
  scene::add_entry(f.get(), e);
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  const built_poly& p = poly(0);
  ASSERT_EQ(p.count, 4);
  const float sx[4] = {240, 400, 400, 240}, sy[4] = {320, 320, 160, 160};
  const float u[4] = {0, 64, 64, 0}, v[4] = {0, 0, 64, 64};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(p.v[k][PV_X], sx[k]) << k;
    EXPECT_FLOAT_EQ(p.v[k][PV_Y], sy[k]) << k;
    EXPECT_FLOAT_EQ(p.v[k][PV_Q], 0.25f);
    EXPECT_FLOAT_EQ(p.v[k][PV_UQ], (u[k] + 3 + 0.5f) * 0.25f);
    EXPECT_FLOAT_EQ(p.v[k][PV_VQ], (v[k] - 5 + 0.5f) * 0.25f);
    EXPECT_FLOAT_EQ(p.v[k][PV_SQ], 64 * 0.25f);
  }
  EXPECT_EQ(p.zkey, (3 << 21) | 65536);
  EXPECT_EQ(p.entry, 0);
  EXPECT_EQ(p.model, 5);
  EXPECT_EQ(p.poc, 2);
  EXPECT_EQ(p.vp_size_x, 320);
  EXPECT_EQ(p.vp_size_y, 240);
}

TEST_F(BuilderTest, PolygonFieldsFromHeaderAndAttribute) {
  // Stencil (bit 11) also suppresses the half-texel offset.
  const u32 header = (5u << 28) | (0xAu << 24) | (1u << 31) | (2u << 19);
  const u32 attr = (0x55u << 24) | (1u << 11) | (1u << 10);
  one_model(6, header, attr, square(1));
  scene::set_reg(f.get(), 0x1E, 0x55);  // the alpha colour equals the bank: no alpha flag
  scene::add_entry(f.get(), scene::model_entry(6, 0, 0, 4 * UNIT));
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  const built_poly& p = poly(0);
  EXPECT_EQ(p.stencil, 1);
  EXPECT_EQ(p.blend, 1);
  EXPECT_EQ(p.cmode, 5);
  EXPECT_EQ(p.tbase, 0x1A000);
  EXPECT_EQ(p.color, 0x5500);
  EXPECT_EQ(p.alpha, 0);
  EXPECT_EQ(p.fog, 1);  // attribute bit 31 clear
  EXPECT_FLOAT_EQ(p.v[1][PV_UQ], 64 * 0.25f);
  EXPECT_FLOAT_EQ(p.v[1][PV_SQ], 16.0f);  // shade mode 2: 64

  // Header bit 21 forces the alpha flag; another bank gets it anyway.
  SetUp();
  one_model(6, 1u << 21, 0x55u << 24 | 0x80000000u, square(1));
  one_model(7, 0, 0x56u << 24, square(1));
  scene::set_reg(f.get(), 0x1E, 0x55);
  scene::add_entry(f.get(), scene::model_entry(6, 0, 0, 4 * UNIT));
  scene::add_entry(f.get(), scene::model_entry(7, 0, 0, 5 * UNIT));
  build(f.get());
  ASSERT_EQ(f->poly_count, 2);
  EXPECT_EQ(poly(0).alpha, 1);
  EXPECT_EQ(poly(0).fog, 0);
  EXPECT_EQ(poly(1).alpha, 1);
}

TEST_F(BuilderTest, MatrixTransposeScaleAndModelBlend) {
  // One vertex at (1, 2, 0) units through a matrix with distinct rows.
  const std::vector<pvert> tri = {{UNIT, 2 * UNIT, 0, 0, 0}, {0, 0, 0, 0, 0}, {UNIT, 0, 0, 0, 0}};
  one_model(5, 0, 0, tri);
  const s16 M[9] = {0x4000, 0x2000, 0, 0, 0x4000, 0, 0x1000, 0, 0x4000};  // rows (1, .5, 0), (0, 1, 0), (.25, 0, 1)
  render_entry e = scene::model_entry(5, 0, 0, 10 * UNIT);
  std::copy(M, M + 9, e.m.matrix);
  e.focal = 10;
  e.vp_size_x = e.vp_size_y = 0;
  scene::add_entry(f.get(), e);
  e.m.transposed = 1;
  scene::add_entry(f.get(), e);
  e.m.transposed = 0;
  e.m.scale = 0.5f;
  scene::add_entry(f.get(), e);
  build(f.get());
  ASSERT_EQ(f->poly_count, 3);
  // Untransposed: (1 + 1, 2, 0.25 + 10); transposed: (1 + .25*0, .5 + 2, 10); scale halves before translation.
  const float z0 = 10.25f;
  EXPECT_FLOAT_EQ(poly(0).v[0][PV_X], 10 * 2.0f / z0);
  EXPECT_FLOAT_EQ(poly(0).v[0][PV_Y], -10 * 2.0f / z0);
  EXPECT_FLOAT_EQ(poly(1).v[0][PV_X], 10 * 1.0f / 10);
  EXPECT_FLOAT_EQ(poly(1).v[0][PV_Y], -10 * 2.5f / 10);
  EXPECT_FLOAT_EQ(poly(2).v[0][PV_X], 10 * 1.0f / 10.125f);

  // Blending with a second model: a quarter of the way to its vertices.
  SetUp();
  one_model(5, 0, 0, {{0, 0, 0, 0, 0}, {UNIT, 0, 0, 0, 0}, {0, UNIT, 0, 0, 0}});
  one_model(9, 0, 0, {{4 * UNIT, 0, 0, 0, 0}, {UNIT, 0, 0, 0, 0}, {0, UNIT, 0, 0, 0}});
  e = scene::model_entry(5, 0, 0, 2 * UNIT);
  e.m.model2 = 9;
  e.blend_factor = 0x1000;
  scene::add_entry(f.get(), e);
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  EXPECT_FLOAT_EQ(poly(0).v[0][PV_X], 320 * 1.0f / 2 + 320);
}

TEST_F(BuilderTest, ShadeModesAndLighting) {
  // Modes 0 and 1: one byte of the shade word per vertex, high byte first.
  one_model(5, 1u << 19, 0, square(1), 0x40302010);
  scene::add_entry(f.get(), scene::model_entry(5, 0, 0, UNIT));
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  const float want[4] = {0x40, 0x30, 0x20, 0x10};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(poly(0).v[k][PV_SQ], want[k]);

  // Mode 3: power x max(0, cos) + ambient, clamped to 0..64, with both the
  // normal and the light rotated by the untransposed matrix.
  struct lit {
    s32 n[3];
    s32 light[3];
    s16 power, ambient;
    bool skew;  // asymmetric matrix, entry marked transposed: normals still use it untransposed
    float expect;
  };
  const float c45 = std::sqrt(0.5f);
  const lit cases[] = {
      {{0, 0, -255}, {0, 0, -1000}, 40, 10, false, 50},
      {{255, 0, 0}, {0, 0, -1000}, 40, 10, false, 10},       // perpendicular
      {{0, 0, 255}, {0, 0, -1000}, 40, 10, false, 10},       // facing away
      {{0, 0, -255}, {0, 0, -1000}, 100, 10, false, 64},     // clamped high
      {{0, 0, -255}, {0, 0, -1000}, 10, -30, false, 0},      // clamped low
      {{0, 255, -255}, {0, 0, -7}, 40, 0, false, 40 * c45},  // 45 degrees
      {{0, 0, 0}, {0, 0, -1000}, 40, 5, false, 5},           // zero normal
      // rows (1,0,1), (0,1,0), (0,0,1): normal (1,0,-1) -> (0,0,-1), light (0,0,-1) -> (-1,0,-1)
      {{255, 0, -255}, {0, 0, -9}, 50, 1, true, 50 * c45 + 1},
  };
  for (const lit& c : cases) {
    SetUp();
    const u32 nw = scene::normal_word(c.n[0], c.n[1], c.n[2]);
    one_model(5, 3u << 19, 0, square(1), 0, {nw, nw, nw, nw});
    render_entry e = scene::model_entry(5, 0, 0, 4 * UNIT);
    e.light_power = c.power;
    e.light_ambient = c.ambient;
    std::copy(c.light, c.light + 3, e.m.light_vector);
    if (c.skew) {
      e.m.matrix[2] = 0x4000;
      e.m.transposed = 1;
    }
    scene::add_entry(f.get(), e);
    build(f.get());
    ASSERT_EQ(f->poly_count, 1);
    EXPECT_NEAR(poly(0).v[2][PV_SQ] / poly(0).v[2][PV_Q], c.expect, 0.02f) << c.n[0] << "," << c.n[1] << "," << c.n[2];
  }
}

TEST_F(BuilderTest, EachVertexLitByItsOwnNormalWord) {
  // Mode 3 with normal words that repeat for some vertices only: a vertex
  // whose word differs from the one before is lit by its own. Normal A faces
  // the light (power 40 + ambient 10 = 50), B faces away (ambient 10); the
  // matrix plays no part in which word lights a vertex.
  const u32 A = scene::normal_word(0, 0, -255), B = scene::normal_word(0, 0, 255);
  struct mixed {
    std::vector<u32> normals;
    std::vector<float> expect;
  };
  const mixed cases[] = {
      {{A, A, A, B}, {50, 50, 50, 10}}, {{A, A, B, B}, {50, 50, 10, 10}}, {{B, A, A, A}, {10, 50, 50, 50}},
      {{A, A, B}, {50, 50, 10}},        {{A, B, A}, {50, 10, 50}},
  };
  for (const mixed& c : cases) {
    SetUp();
    std::vector<pvert> v = square(1);
    v.resize(c.normals.size());
    one_model(5, 3u << 19, 0, v, 0, c.normals);
    render_entry e = scene::model_entry(5, 0, 0, 4 * UNIT);
    e.light_power = 40;
    e.light_ambient = 10;
    e.m.light_vector[2] = -1000;
    scene::add_entry(f.get(), e);
    build(f.get());
    ASSERT_EQ(f->poly_count, 1);
    for (size_t k = 0; k < c.expect.size(); ++k)
      EXPECT_NEAR(poly(0).v[k][PV_SQ] / poly(0).v[k][PV_Q], c.expect[k], 0.02f) << c.normals.size() << " vertex " << k;
  }
}

TEST_F(BuilderTest, BackFaceCullingAndMirror) {
  std::vector<pvert> ccw = square(1), cw(ccw.rbegin(), ccw.rend());
  // A bow-tie whose first triangle faces away but whose (0, 2, 3) faces the eye.
  const std::vector<pvert> bow = {ccw[0], ccw[3], ccw[1], ccw[2]};
  struct cull_case {
    const std::vector<pvert>* v;
    u32 attr;
    bool kept;
  };
  const cull_case cases[] = {{&ccw, 0x20, true}, {&cw, 0x20, false}, {&cw, 0, true}, {&bow, 0x20, true}};
  for (const cull_case& c : cases) {
    SetUp();
    one_model(5, 0, c.attr, *c.v);
    scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 4 * UNIT));
    build(f.get());
    EXPECT_EQ(f->poly_count, c.kept ? 1 : 0) << (c.v == &ccw ? "ccw" : c.v == &cw ? "cw" : "bow");
  }
  // Mirroring negates x of the first four vertices after culling: the
  // culled-side test still sees the unmirrored polygon.
  SetUp();
  one_model(5, 0, 0x20, ccw);
  {
    scene::model_writer w{R};
    w.begin(8);
    w.poly(0, 0,
           {{-UNIT, -UNIT, 0, 0, 0},
            {UNIT, -UNIT, 0, 0, 0},
            {UNIT, UNIT, 0, 0, 0},
            {0, 2 * UNIT, 0, 0, 0},
            {-UNIT / 2, UNIT, 0, 0, 0}});
    w.end();
  }
  render_entry e = scene::model_entry(5, 0, 0, 4 * UNIT);
  e.m.mirror = 1;
  scene::add_entry(f.get(), e);
  e.m.model = 8;
  scene::add_entry(f.get(), e);
  build(f.get());
  ASSERT_EQ(f->poly_count, 2);
  EXPECT_FLOAT_EQ(poly(0).v[0][PV_X], 400);
  EXPECT_FLOAT_EQ(poly(0).v[1][PV_X], 240);
  ASSERT_EQ(poly(1).count, 5);
  EXPECT_FLOAT_EQ(poly(1).v[3][PV_X], 320);              // x = 0 stays
  EXPECT_FLOAT_EQ(poly(1).v[4][PV_X], 320 - 80.0f / 2);  // the fifth vertex is not mirrored
  EXPECT_FLOAT_EQ(poly(1).v[2][PV_X], 320 - 80.0f);
}

TEST_F(BuilderTest, NearPlaneClipping) {
  // zclip itself: one vertex behind the plane turns a quad into a pentagon.
  float in[4][PV_COMPONENTS] = {{0, 0, 2, 0, 0, 0}, {4, 0, 2, 8, 0, 0}, {4, 4, 0, 8, 8, 4}, {0, 4, 2, 0, 8, 0}};
  float out[8][PV_COMPONENTS];
  ASSERT_EQ(zclip(4, in, out, 1.0f), 5);
  const float want[5][6] = {
      {0, 0, 2, 0, 0, 0}, {4, 0, 2, 8, 0, 0}, {4, 2, 1, 8, 4, 2}, {2, 4, 1, 4, 8, 2}, {0, 4, 2, 0, 8, 0}};
  for (int k = 0; k < 5; ++k)
    for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(out[k][c], want[k][c]) << k << "," << c;
  // A vertex exactly on the plane next to one behind it is both the
  // crossing of that edge and an inside vertex: it is emitted twice, on
  // either side of the behind vertex.
  {
    float tri[3][PV_COMPONENTS] = {{0, 0, 0.5f, 2, 4, 6}, {1, 0, 1, 3, 5, 7}, {0, 1, 2, 8, 9, 10}};
    ASSERT_EQ(zclip(3, tri, out, 1.0f), 4);
    const float want_tri[4][6] = {
        {1, 0, 1, 3, 5, 7}, {1, 0, 1, 3, 5, 7}, {0, 1, 2, 8, 9, 10}, {0, 1.0f / 3, 1, 4, 17.0f / 3, 22.0f / 3}};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(out[k][c], want_tri[k][c]) << "tri " << k << "," << c;
    float after[3][PV_COMPONENTS] = {{1, 0, 1, 3, 5, 7}, {0, 0, 0.5f, 2, 4, 6}, {0, 1, 2, 8, 9, 10}};
    ASSERT_EQ(zclip(3, after, out, 1.0f), 4);
    const float want_after[4][6] = {
        {1, 0, 1, 3, 5, 7}, {1, 0, 1, 3, 5, 7}, {0, 1.0f / 3, 1, 4, 17.0f / 3, 22.0f / 3}, {0, 1, 2, 8, 9, 10}};
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(out[k][c], want_after[k][c]) << "after " << k << "," << c;
    // Every vertex on the plane or in front: copied as it is.
    float on[3][PV_COMPONENTS] = {{0, 0, 1, 1, 1, 1}, {1, 0, 1, 2, 2, 2}, {0, 1, 3, 3, 3, 3}};
    ASSERT_EQ(zclip(3, on, out, 1.0f), 3);
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 6; ++c) EXPECT_FLOAT_EQ(out[k][c], on[k][c]) << "on " << k << "," << c;
  }
  // Wholly behind: nothing; more than 8 vertices: only 8 kept.
  float behind[3][PV_COMPONENTS] = {{0, 0, 0.5f}, {1, 0, 0.5f}, {0, 1, 0.5f}};
  EXPECT_EQ(zclip(3, behind, out, 1.0f), 0);
  float many[12][PV_COMPONENTS] = {};
  for (int k = 0; k < 12; ++k) many[k][CV_Z] = 5, many[k][CV_X] = float(k);
  ASSERT_EQ(zclip(12, many, out, 1.0f), 8);
  EXPECT_FLOAT_EQ(out[7][CV_X], 7);

  // Through the builder with the near plane at 1 unit: a quad tilted from
  // z = 0 to z = 2 becomes a quad from z = 1, a quad behind disappears.
  setenv_reload("VDL_ZNEAR", "1");
  one_model(
      5, 0, 0,
      {{-UNIT, -UNIT, -UNIT, 0, 0}, {UNIT, -UNIT, -UNIT, 0, 0}, {UNIT, UNIT, UNIT, 0, 0}, {-UNIT, UNIT, UNIT, 0, 0}});
  one_model(6, 0, 0, square(1, -0.5f));
  scene::add_entry(f.get(), scene::model_entry(5, 0, 0, UNIT));
  scene::add_entry(f.get(), scene::model_entry(6, 0, 0, UNIT));
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  ASSERT_EQ(poly(0).count, 4);
  EXPECT_FLOAT_EQ(poly(0).v[0][PV_Q], 1.0f);  // on the plane
  EXPECT_FLOAT_EQ(poly(0).v[0][PV_Y], 240.0f);
  EXPECT_FLOAT_EQ(poly(0).v[2][PV_Q], 0.5f);
}

TEST_F(BuilderTest, DepthModesWordsAndPriorities) {
  // A quad tilted from z = 2 to z = 6 units: near 32768, far 98304.
  const std::vector<pvert> tilt = {{-UNIT, -UNIT, -2 * UNIT, 0, 0},
                                   {UNIT, -UNIT, -2 * UNIT, 0, 0},
                                   {UNIT, UNIT, 2 * UNIT, 0, 0},
                                   {-UNIT, UNIT, 2 * UNIT, 0, 0}};
  struct key_case {
    u32 mode;
    u32 depth_word;
    s32 depth, prio;
  };
  const key_case cases[] = {
      {0, 0, 32768, 2},
      {1, 0, 98304, 2},
      {2, 0, 65536, 2},
      {3, 0, 65536, 2},
      {0, 100, 32868, 2},
      {0, 0x3FF9C, 32668, 2},                  // bias -100 (18-bit signed)
      {0, 3u << 18, 32768, 5},                 // priority +3
      {0, 4u << 18, 32768, 6},                 // priority +4: bit 20 of the word
      {0, 0x20000 | (0x1FFFF - 40000), 0, 2},  // large negative bias clamps at 0
      {1, 0x1FFFF, 98304 + 0x1FFFF, 2},
      {0, (1u << 21) | 0x1234 | (7u << 18), 0x1C1234, 2},  // fixed depth (bits 0-20), no added priority
  };
  for (const key_case& c : cases) {
    SetUp();
    one_model(5, 0, c.mode << 8, tilt, 0, {}, &c.depth_word);
    render_entry e = scene::model_entry(5, 0, 0, 4 * UNIT);
    e.absolute_priority = 2;
    scene::add_entry(f.get(), e);
    build(f.get());
    ASSERT_EQ(f->poly_count, 1);
    EXPECT_EQ(poly(0).zkey & 0x1FFFFF, c.depth) << c.mode << " " << std::hex << c.depth_word;
    EXPECT_EQ(poly(0).zkey >> 21, c.prio) << c.mode << " " << std::hex << c.depth_word;
  }
  // The depth saturates at 0x1FFFFF before the bias.
  SetUp();
  one_model(5, 0, 1u << 8, square(1, 0), 0, {}, nullptr);
  scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 200 * UNIT));
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  EXPECT_EQ(poly(0).zkey, 0x1FFFFF);
}

TEST_F(BuilderTest, ImmediatePolygons) {
  render_entry e;
  std::memset(&e, 0, sizeof e);
  e.type = 2;
  e.vp_size_x = 320;
  e.vp_size_y = 240;
  e.focal = 100;
  e.absolute_priority = 1;
  e.p.poly_word = 0x0400;
  e.p.attr = (1 << 10) | (1 << 11);
  e.p.colour = 0x2A00 | 0x8000;
  e.p.depth = 0x1FF9C | (2 << 18);  // bias -100 (17-bit signed), priority +2
  const s32 xs[4] = {-UNIT, UNIT, UNIT, -UNIT}, ys[4] = {-UNIT, -UNIT, UNIT, UNIT};
  for (int k = 0; k < 4; ++k) {
    e.p.x[k] = xs[k];
    e.p.y[k] = ys[k];
    e.p.z[k] = 2 * UNIT;
    e.p.u[k] = 10 * k;
    e.p.v[k] = 20 * k;
    e.p.shade[k] = 40 + k;
  }
  scene::set_reg(f.get(), 0x1E, 0x2A);
  scene::add_entry(f.get(), e);
  e.p.depth = 0x20000 | 50;  // bit 17 is not the sign here: +50
  e.p.colour = 0x1100;
  e.p.poly_word = 0x0200;  // two vertices: nothing
  scene::add_entry(f.get(), e);
  e.p.poly_word = 0x0F00;  // more than 4: four
  scene::add_entry(f.get(), e);
  build(f.get());
  ASSERT_EQ(f->poly_count, 2);
  const built_poly& p = poly(0);
  EXPECT_EQ(p.count, 4);
  EXPECT_FLOAT_EQ(p.v[1][PV_X], 370);
  EXPECT_FLOAT_EQ(p.v[1][PV_Y], 290);
  EXPECT_FLOAT_EQ(p.v[2][PV_UQ], 20 * 0.5f);  // no half-texel offset
  EXPECT_FLOAT_EQ(p.v[3][PV_VQ], 60 * 0.5f);
  EXPECT_FLOAT_EQ(p.v[3][PV_SQ], 43 * 0.5f);
  EXPECT_EQ(p.zkey, (3 << 21) | (32768 - 100));
  EXPECT_EQ(p.blend, 1);
  EXPECT_EQ(p.stencil, 1);
  EXPECT_EQ(p.cmode, 0);
  EXPECT_EQ(p.tbase, 0);
  EXPECT_EQ(p.color, 0x2A00);
  EXPECT_EQ(p.fog, 0);
  EXPECT_EQ(p.alpha, 0);
  EXPECT_EQ(p.model, -1);
  EXPECT_EQ(poly(1).zkey, (1 << 21) | (32768 + 50));
  EXPECT_EQ(poly(1).entry, 2);
  EXPECT_EQ(poly(1).alpha, 1);
  EXPECT_EQ(poly(1).fog, 1);
}

TEST_F(BuilderTest, DirectQuads) {
  render_entry e;
  std::memset(&e, 0, sizeof e);
  e.type = 3;
  e.absolute_priority = 9;  // low 3 bits: 1
  u16* w = e.d.words;
  w[0] = 0x0ABC;
  w[1] = (2 << 6) | 0x05;
  w[2] = 0x8000 | (0x33 << 8) | 0x80 | (6 << 4) | 0x9;
  const s16 xs[4] = {-100, 100, 100, -100}, ys[4] = {-50, -50, 50, 50};
  const u16 ws[4] = {0x4000, 0, 3, 0x4000};
  const u16 es[4] = {32, 0, 60, 40};
  for (int k = 0; k < 4; ++k) {
    u16* d = w + 4 + 6 * k;
    d[0] = u16(16 * 10 * k + 7);  // 12.4 fixed point: integer part 10k
    d[1] = u16(16 * 5 * k);
    d[2] = u16(xs[k]);
    d[3] = u16(ys[k]);
    d[4] = u16((0x30 + k) << 8 | es[k]);
    d[5] = ws[k];
  }
  scene::add_entry(f.get(), e);
  w[1] |= 0x20;  // depth 0
  scene::add_entry(f.get(), e);
  build(f.get());
  ASSERT_EQ(f->poly_count, 4);
  const float q[4] = {1.0f, 1.0f, 3.0f, float(0x4000) / 64};
  const int tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
  for (int t = 0; t < 2; ++t) {
    const built_poly& p = poly(t);
    EXPECT_EQ(p.count, 3);
    EXPECT_EQ(p.zkey, (3 << 21) | (5 << 12) | 0xABC);
    EXPECT_EQ(p.seq, t);
    EXPECT_EQ(p.cmode, 6);
    EXPECT_EQ(p.tbase, 0x19000);
    EXPECT_EQ(p.color, 0x3300);
    EXPECT_EQ(p.fog, 0);
    EXPECT_EQ(p.vp_size_x, 320);
    EXPECT_EQ(p.model, -1);
    for (int k = 0; k < 3; ++k) {
      const int j = tri[t][k];
      EXPECT_FLOAT_EQ(p.v[k][PV_X], float(xs[j] + 320));
      EXPECT_FLOAT_EQ(p.v[k][PV_Y], float(ys[j] + 240));
      EXPECT_FLOAT_EQ(p.v[k][PV_Q], q[j]) << j;
      EXPECT_FLOAT_EQ(p.v[k][PV_UQ], (10 * j + 0.5f) * q[j]);
      EXPECT_FLOAT_EQ(p.v[k][PV_VQ], (5 * j + 0.5f) * q[j]);
      EXPECT_FLOAT_EQ(p.v[k][PV_SQ], float(0x30 + j) * q[j]);
    }
  }
  EXPECT_EQ(poly(2).zkey, 3 << 21);
  // Word 1 priority 0 and an entry priority of 6: its bit 2 counts too,
  // 6 x 2^21.
  e.absolute_priority = 6;
  w[1] = 0x20;
  scene::add_entry(f.get(), e);
  build(f.get());
  ASSERT_EQ(f->poly_count, 6);
  EXPECT_EQ(poly(4).zkey, 6 << 21);
  EXPECT_EQ(poly(5).zkey, 6 << 21);
}

TEST_F(BuilderTest, DrawOrderLargerKeyFirstEqualKeysAsMade) {
  // Immediate polygons at chosen depths; equal keys must keep making order.
  const s32 depths[] = {3, 5, 3, 9, 5, 3, 1};
  for (s32 d : depths) {
    render_entry e;
    std::memset(&e, 0, sizeof e);
    e.type = 2;
    e.focal = 100;
    e.p.poly_word = 0x0300;
    for (int k = 0; k < 3; ++k) e.p.z[k] = d * UNIT;
    e.p.x[1] = UNIT;
    e.p.y[2] = UNIT;
    scene::add_entry(f.get(), e);
  }
  build(f.get());
  ASSERT_EQ(f->poly_count, 7);
  const u32 want[] = {3, 1, 4, 0, 2, 5, 6};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f->order[i], want[i]) << i;
  for (int i = 0; i + 1 < 7; ++i) EXPECT_TRUE(cmp_poly(f->polys[f->order[i]], f->polys[f->order[i + 1]]));
  EXPECT_FALSE(cmp_poly(f->polys[0], f->polys[0]));

  // Depth jitter moves whole entries by at most J and keeps the priority.
  SetUp();
  setenv_reload("VDL_ZJITTER", "7");
  for (s32 d : depths) {
    render_entry e;
    std::memset(&e, 0, sizeof e);
    e.type = 2;
    e.focal = 100;
    e.absolute_priority = 4;
    e.p.poly_word = 0x0300;
    for (int k = 0; k < 3; ++k) e.p.z[k] = d * UNIT;
    e.p.x[1] = UNIT;
    e.p.y[2] = UNIT;
    scene::add_entry(f.get(), e);
  }
  build(f.get());
  ASSERT_EQ(f->poly_count, 7);
  int moved = 0;
  for (int i = 0; i < 7; ++i) {
    const s32 dz = (poly(i).zkey & 0x1FFFFF) - depths[i] * UNIT;
    EXPECT_LE(std::abs(dz), 7);
    moved += dz != 0;
    EXPECT_EQ(poly(i).zkey >> 21, 4);
  }
  EXPECT_GT(moved, 0);
  for (int i = 0; i + 1 < 7; ++i) EXPECT_TRUE(cmp_poly(f->polys[f->order[i]], f->polys[f->order[i + 1]]));
}

TEST_F(BuilderTest, DepthJitterOfOneMovesEachEntryByItsOwnHash) {
  // Immediate polygons at fixed depths (depth word bit 21). With J = 1 the
  // depth moves by ((H ^ (H >> 15)) mod 3) - 1, H = entry index x 0x9E3779B1:
  // -1, -1, +1, -1, +1, 0 for entries 0..5, clamped to 0..0x1FFFFF; J = 0 or
  // below leaves every key as it is.
  const u32 fixed[6] = {0, 100, 0x1FFFFF, 0x1FFFFF, 0, 200};
  auto add_all = [&] {
    for (u32 d : fixed) {
      render_entry e;
      std::memset(&e, 0, sizeof e);
      e.type = 2;
      e.focal = 100;
      e.absolute_priority = 3;
      e.p.poly_word = 0x0300;
      e.p.depth = (1u << 21) | d;
      for (int k = 0; k < 3; ++k) e.p.z[k] = 2 * UNIT;
      e.p.x[1] = UNIT;
      e.p.y[2] = UNIT;
      scene::add_entry(f.get(), e);
    }
  };
  struct jitter_case {
    const char* value;
    s32 depth[6];
  };
  const jitter_case cases[] = {
      {"0", {0, 100, 0x1FFFFF, 0x1FFFFF, 0, 200}},
      {"-1", {0, 100, 0x1FFFFF, 0x1FFFFF, 0, 200}},
      {"1", {0, 99, 0x1FFFFF, 0x1FFFFE, 1, 200}},
  };
  for (const jitter_case& c : cases) {
    SetUp();
    setenv_reload("VDL_ZJITTER", c.value);
    add_all();
    build(f.get());
    ASSERT_EQ(f->poly_count, 6) << c.value;
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(poly(i).zkey & 0x1FFFFF, c.depth[i]) << c.value << " entry " << i;
      EXPECT_EQ(poly(i).zkey >> 21, 3) << c.value << " entry " << i;
    }
  }
  // The order follows the jittered keys: entry 4 (now 1) is drawn before
  // entry 0 (kept at 0), entry 2 (kept at the top) before entry 3.
  const u32 want[6] = {2, 3, 5, 1, 4, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f->order[i], want[i]) << i;
}

// Immediate polygons (focal 100, viewport centre 0) whose vertices project
// exactly onto chosen screen positions: x = 100 x / z, y = -100 y / z.
TEST_F(BuilderTest, TheCullLimitKeepsAVertexExactlyOnItAndEachVertexHasItsOwnDivisor) {
  auto add = [&](const float(*v)[3], u32 attr) {
    render_entry e;
    std::memset(&e, 0, sizeof e);
    e.type = 2;
    e.focal = 100;
    e.p.poly_word = 0x0300;
    e.p.attr = attr;
    for (int k = 0; k < 3; ++k) {
      e.p.x[k] = s32(v[k][0] * UNIT);
      e.p.y[k] = s32(v[k][1] * UNIT);
      e.p.z[k] = s32(v[k][2] * UNIT);
    }
    scene::add_entry(f.get(), e);
  };
  // Blend triangles reaching exactly 100 pixels in x only, in y only.
  const float in_x[3][3] = {{0, 0, 1}, {1, 0, 1}, {0, 0.5f, 1}};
  const float in_y[3][3] = {{0, 0, 1}, {0.5f, 0, 1}, {0, 1, 1}};
  for (const char* limit : {"100", "99.99"}) {
    SetUp();
    setenv_reload("VDL_XYCULL", limit);
    add(in_x, 1 << 10);
    add(in_y, 1 << 10);
    build(f.get());
    const bool kept = std::strcmp(limit, "100") == 0;
    ASSERT_EQ(f->poly_count, kept ? 2 : 0) << limit;
    if (kept) {
      EXPECT_FLOAT_EQ(poly(0).v[1][PV_X], 100.0f);
      EXPECT_FLOAT_EQ(poly(1).v[2][PV_Y], -100.0f);
    }
  }
  // With the near plane behind the viewer a vertex behind it is divided by
  // its own (negative) z; the others lie in front, so the polygon stays.
  SetUp();
  setenv_reload("VDL_ZNEAR", "-5");
  const float across[3][3] = {{1, 1, -2}, {1, 0, 2}, {0, 1, 4}};
  add(across, 0);
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  const float want[3][3] = {{-50, 50, -0.5f}, {50, 0, 0.5f}, {0, -25, 0.25f}};  // x, y, q
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(poly(0).v[k][PV_X], want[k][0]) << k;
    EXPECT_FLOAT_EQ(poly(0).v[k][PV_Y], want[k][1]) << k;
    EXPECT_FLOAT_EQ(poly(0).v[k][PV_Q], want[k][2]) << k;
  }
}

TEST_F(BuilderTest, WhatYieldsNoPolygons) {
  one_model(5, 0, 0, square(1));
  R.pt[6] = 0x800000;  // model 6 starts at the limit
  const unsigned long before = vdl_render_models;
  scene::add_entry(f.get(), scene::model_entry(6, 0, 0, 4 * UNIT));
  scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 4 * UNIT));
  build(f.get());
  EXPECT_EQ(f->poly_count, 1);
  EXPECT_EQ(vdl_render_models - before, 2u);  // both counted

  scene::set_reg(f.get(), 0x3E, 0x04);  // 3D polygons off
  build(f.get());
  EXPECT_EQ(f->poly_count, 0);
  scene::set_reg(f.get(), 0x3E, 0x01);
  roms_ok = 0;
  build(f.get());
  EXPECT_EQ(f->poly_count, 0);
  roms_ok = 1;

  // XYCULL drops blend polygons reaching beyond the limit (all with _ALL);
  // ZREJECT drops blend polygons nearer than its z.
  SetUp();
  one_model(5, 0, 1 << 10, square(1));
  one_model(6, 0, 0, square(1));
  scene::add_entry(f.get(), scene::model_entry(5, 0, 0, UNIT / 16));  // corners far off screen
  scene::add_entry(f.get(), scene::model_entry(6, 0, 0, UNIT / 16));
  build(f.get());
  EXPECT_EQ(f->poly_count, 1);
  setenv_reload("VDL_XYCULL_ALL", "1");
  build(f.get());
  EXPECT_EQ(f->poly_count, 0);
  setenv_reload("VDL_XYCULL", "0");
  build(f.get());
  EXPECT_EQ(f->poly_count, 2);
  setenv_reload("VDL_ZREJECT", "0.5");
  build(f.get());
  EXPECT_EQ(f->poly_count, 1);
  EXPECT_EQ(poly(0).blend, 0);
}

TEST_F(BuilderTest, FramesParametersAndBackground) {
  const u8 regs[][2] = {{0x00, 1},    {0x02, 2},    {0x04, 3},    {0x1E, 4},    {0x20, 5},    {0x22, 6},
                        {0x2C, 0x40}, {0x2E, 0x80}, {0x30, 0xC0}, {0x32, 0x3F}, {0x34, 1},    {0x3E, 5},
                        {0x0A, 11},   {0x0C, 12},   {0x0E, 13},   {0x10, 0x10}, {0x12, 0x20}, {0x14, 0xFF}};
  for (const auto& r : regs) scene::set_reg(f.get(), r[0], r[1]);
  f->k5m1_regs[0x32] = 0x7F;  // high bytes are not read
  build(f.get());
  const s32 want[FP_COUNT] = {1, 2, 3, 4, 5, 6, 0x40, 0x80, 0xC0, 0x3F, 1, 5, 0, 0, 11, 12, 13};
  for (u32 i = 0; i < FP_COUNT; ++i) {
    if (i == FP_BACKGROUND) continue;
    EXPECT_EQ(f->params[i], want[i]) << i;
  }
  auto fade = [](u32 c, u32 fc) { return ((255 - 0x3F) * c + (0x3F + 1) * fc) >> 8; };
  EXPECT_EQ(f->params[FP_BACKGROUND], s32(fade(0x10, 0x40) << 16 | fade(0x20, 0x80) << 8 | fade(0xFF, 0xC0)));
  scene::set_reg(f.get(), 0x34, 2);  // fade of the 2D layer only: background untouched
  build(f.get());
  EXPECT_EQ(f->params[FP_BACKGROUND], 0x1020FF);
}

TEST_F(BuilderTest, FlashFilterDimsTheFirstTwoFramesOfARun) {
  auto frame = [&](u8 mode, u8 strength, u8 colour) {
    scene::set_reg(f.get(), 0x34, mode);
    scene::set_reg(f.get(), 0x32, strength);
    for (u32 r : {0x2Cu, 0x2Eu, 0x30u}) scene::set_reg(f.get(), r, colour);
    build(f.get());
    return f->params[FP_FADE];
  };
  pz31_gl_set_gun_flash(50);
  EXPECT_EQ(frame(0, 0, 0), 0);
  EXPECT_EQ(frame(1, 255, 255), 63);  // 255 x 50 x 50 / 10000
  EXPECT_EQ(f->k5m1_regs[0x33], 63);  // written into the register copy
  EXPECT_EQ(frame(2, 250, 240), 62);
  EXPECT_EQ(frame(1, 255, 255), 255);
  // A run must start after a frame without an active fade.
  EXPECT_EQ(frame(1, 100, 0), 100);
  EXPECT_EQ(frame(1, 255, 255), 255);
  EXPECT_EQ(frame(0, 0, 0), 0);
  EXPECT_EQ(frame(1, 255, 239), 255);  // a colour below 240 is no flash
  EXPECT_EQ(frame(0, 0, 0), 0);
  // In-between frames neither filter nor advance the run.
  building_mid = 1;
  EXPECT_EQ(frame(1, 255, 255), 255);
  building_mid = 0;
  EXPECT_EQ(frame(1, 255, 255), 63);
  // Level 100 (and "ENG_GUN_FLASH" = 1, which means 100) leaves flashes alone.
  EXPECT_EQ(frame(0, 0, 0), 0);
  setenv_reload("ENG_GUN_FLASH", "1");
  EXPECT_EQ(frame(1, 255, 255), 255);
  EXPECT_EQ(frame(0, 0, 0), 0);
  setenv_reload("ENG_GUN_FLASH", "0.5");  // below 1: level 0
  EXPECT_EQ(frame(1, 255, 255), 0);
  EXPECT_EQ(frame(0, 0, 0), 0);
  testing::internal::CaptureStderr();
  setenv_reload("ENG_GUN_FLASH", "bright");  // ignored: the set level (50)
  EXPECT_EQ(frame(1, 255, 255), 63);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ENG_GUN_FLASH"), std::string::npos);
}

// Each of the four values a flash needs at least 240 has its own case on
// both sides of it, the others well above; the level filters at 99 and not
// at 100; only mode bits 0-1 make a fade active.
TEST_F(BuilderTest, FlashFilterBoundsOfEachValueAndOfTheLevel) {
  auto frame = [&](u8 mode, u8 strength, u8 r, u8 g, u8 b) {
    scene::set_reg(f.get(), 0x34, mode);
    scene::set_reg(f.get(), 0x32, strength);
    scene::set_reg(f.get(), 0x2C, r);
    scene::set_reg(f.get(), 0x2E, g);
    scene::set_reg(f.get(), 0x30, b);
    build(f.get());
    return f->params[FP_FADE];
  };
  pz31_gl_set_gun_flash(50);
  struct Case {
    u8 strength, r, g, b;
    s32 want;  // a flash: strength x 50 x 50 / 10000; else the strength as set
  } cases[] = {
      {240, 255, 255, 255, 60}, {239, 255, 255, 255, 239}, {255, 240, 250, 250, 63}, {255, 239, 250, 250, 255},
      {255, 250, 240, 250, 63}, {255, 250, 239, 250, 255}, {255, 250, 250, 240, 63}, {255, 250, 250, 239, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame(0, 0, 0, 0, 0), 0);
    EXPECT_EQ(frame(1, c.strength, c.r, c.g, c.b), c.want)
        << int(c.strength) << " " << int(c.r) << " " << int(c.g) << " " << int(c.b);
  }
  // Mode bit 2 alone is no active fade: no flash, and a run may start after it.
  EXPECT_EQ(frame(0, 0, 0, 0, 0), 0);
  EXPECT_EQ(frame(4, 255, 255, 255, 255), 255);
  EXPECT_EQ(frame(1, 255, 255, 255, 255), 63);
  // Mode bits set with strength 0 is no active fade either.
  EXPECT_EQ(frame(1, 0, 255, 255, 255), 0);
  EXPECT_EQ(frame(1, 255, 255, 255, 255), 63);
  // Level 99: 255 x 99 x 99 / 10000 = 249.9, kept as 249; 100 leaves the
  // flash; a negative level counts as 0 (-50 would give 255 x 2500 / 10000).
  struct LevelCase {
    int level;
    s32 want;
  } levels[] = {{99, 249}, {100, 255}, {1, 0}, {-50, 0}};
  for (const LevelCase& l : levels) {
    pz31_gl_set_gun_flash(l.level);
    EXPECT_EQ(frame(0, 0, 0, 0, 0), 0);
    EXPECT_EQ(frame(1, 255, 255, 255, 255), l.want) << l.level;
  }
}

TEST_F(BuilderTest, TwoDLayerAndSideBands) {
  // Characters: 1 solid pen 1, 2 solid pen 2, 3 pen 1 with one transparent pixel.
  u8* vram = f->text_vram;
  std::memset(vram + 128 * 1, 0x11, 128);
  std::memset(vram + 128 * 2, 0x22, 128);
  std::memset(vram + 128 * 3, 0x11, 128);
  vram[128 * 3 + 5 * 8 + 2] = 0x1F;
  auto tile = [&](u32 row, u32 col, u32 ch) {
    vram[0x1E000 + (row * 64 + col) * 2] = 0x30;  // colour group 3
    vram[0x1E000 + (row * 64 + col) * 2 + 1] = u8(ch);
  };
  for (u32 c = 0; c < 40; ++c) {
    tile(0, c, c < 10 ? 2 : 1);   // rows 0-15: pen 1 is the majority
    tile(1, c, c < 20 ? 2 : 1);   // rows 16-31: a tie goes to the value that got there first
    tile(2, c, c == 17 ? 3 : 1);  // rows 32-47: row 37 has one transparent pixel
    // Rows 64-79: 30 characters of pen 1 in their left half and pen 2 in
    // the right, then 10 of pen 2. The samples every 8 pixels count pen 2
    // 30 + 20 times and pen 1 30 times; every 16 pixels would see 30 of pen 1.
    tile(4, c, c < 30 ? 4 : 2);
  }
  for (int r = 0; r < 16; ++r) {
    std::memset(vram + 128 * 4 + 8 * r, 0x11, 4);
    std::memset(vram + 128 * 4 + 8 * r + 4, 0x22, 4);
  }
  scene::set_reg(f.get(), 0x36, 0x02);  // base pen 0x200
  scene::set_reg(f.get(), 0x3E, 0x05);
  build(f.get());
  EXPECT_EQ(f->layer2d[0], 0x8000 | 0x232);
  EXPECT_EQ(f->layer2d[200], 0x8000 | 0x231);
  EXPECT_EQ(f->layer2d[48 * 640], 0);  // no tile: transparent
  EXPECT_EQ(f->side_band[0], 0x8231);
  EXPECT_EQ(f->side_band[15], 0x8231);
  EXPECT_EQ(f->side_band[16], 0x8232);
  EXPECT_EQ(f->side_band[36], 0x8231);
  EXPECT_EQ(f->side_band[37], 0);
  EXPECT_EQ(f->side_band[48], 0);
  EXPECT_EQ(f->layer2d[64 * 640 + 7], 0x8000 | 0x231);
  EXPECT_EQ(f->layer2d[64 * 640 + 8], 0x8000 | 0x232);
  EXPECT_EQ(f->side_band[64], 0x8232);
  EXPECT_EQ(f->side_band[79], 0x8232);
  // With the layer off the bands are cleared and the layer left as it was.
  scene::set_reg(f.get(), 0x3E, 0x01);
  build(f.get());
  EXPECT_EQ(f->side_band[0], 0);
  EXPECT_EQ(f->layer2d[0], 0x8000 | 0x232);
  // Built over other pens, the layer is the same: unmarked pixels (no tile,
  // the transparent pixel 5 of row 37 in column 17) are 0, marked ones
  // their pen.
  for (u16& pen : f->layer2d) pen = 0x7FFF;
  scene::set_reg(f.get(), 0x3E, 0x05);
  build(f.get());
  EXPECT_EQ(f->layer2d[0], 0x8000 | 0x232);
  EXPECT_EQ(f->layer2d[48 * 640], 0);
  EXPECT_EQ(f->layer2d[37 * 640 + 17 * 16 + 4], 0x8000 | 0x231);
  EXPECT_EQ(f->layer2d[37 * 640 + 17 * 16 + 5], 0);
  EXPECT_EQ(f->side_band[37], 0);
}

TEST_F(BuilderTest, DepthCueTable) {
  u16 pcz[256] = {};
  u8 table[8192];
  EXPECT_EQ(build_depth_cue(pcz, table), 1);  // nothing rises above 0: all 255
  EXPECT_EQ(table[0], 255);
  EXPECT_EQ(table[8191], 255);
  pcz[0] = 100;
  EXPECT_EQ(build_depth_cue(pcz, table), 0);  // nothing rises above 100: zero
  pcz[5] = 100;
  EXPECT_EQ(build_depth_cue(pcz, table), 0);  // equal to the top is no rise
  pcz[5] = 0;
  pcz[255] = 200;  // the last entry is walked too
  EXPECT_EQ(build_depth_cue(pcz, table), 1);
  EXPECT_EQ(table[100], 255);
  EXPECT_EQ(table[8191], 255);
  pcz[255] = 0;
  // 9000 is capped at 8192, so it still rises above 8191 and takes the last byte.
  pcz[2] = 8191;
  pcz[3] = 9000;
  build_depth_cue(pcz, table);
  EXPECT_EQ(table[8190], 2);
  EXPECT_EQ(table[8191], 3);
  pcz[2] = pcz[3] = 0;
  pcz[3] = 300;
  pcz[4] = 200;   // below the running top: ignored
  pcz[7] = 9000;  // capped at 8192
  EXPECT_EQ(build_depth_cue(pcz, table), 1);
  EXPECT_EQ(table[99], 0);
  EXPECT_EQ(table[100], 3);
  EXPECT_EQ(table[299], 3);
  EXPECT_EQ(table[300], 7);
  EXPECT_EQ(table[8191], 7);
  pcz[7] = 1000;
  build_depth_cue(pcz, table);
  EXPECT_EQ(table[5000], 7);  // the rest takes the last entry that rose
}

TEST_F(BuilderTest, PolygonStoreLimitIsLoggedOncePerFrame) {
  scene::model_writer w{R};
  w.begin(5);
  for (int i = 0; i < 4; ++i) w.poly(0, 0, {{0, 0, 0, 0, 0}, {UNIT, 0, 0, 0, 0}, {0, UNIT, 0, 0, 0}});
  w.end();
  for (int i = 0; i < 10000; ++i) scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 4 * UNIT));
  testing::internal::CaptureStderr();
  build(f.get());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(f->poly_count, 30000);
  EXPECT_EQ(count_of(log, "[3D]"), 1) << log;
  EXPECT_NE(log.find("10000 further polygons dropped"), std::string::npos) << log;
  EXPECT_EQ(f->polys[f->order[29999]].seq, 29999);
}

TEST_F(BuilderTest, EndlessModelDataIsBounded) {
  // Every entry points into empty point-ROM words: polygons of no vertices
  // and no end mark, all the way to the limit.
  R.pt[5] = 0x10000;
  for (int i = 0; i < 10000; ++i) scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 4 * UNIT));
  testing::internal::CaptureStderr();
  build(f.get());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(f->poly_count, 0);
  EXPECT_EQ(count_of(log, "model data walk stopped"), 1) << log;
}

// A model entry over empty data (polygons of no vertices, no end mark) is
// cut after as many polygon headers as a frame can hold polygons, so it
// neither stalls the build nor starves the entries after it; a model of
// exactly that many headers, its last with the end mark, is still whole.
TEST_F(BuilderTest, ModelEntriesOverEmptyDataAreCutAfterTheStoreSizeInHeaders) {
  const std::vector<pvert> tri = {{0, 0, 0, 0, 0}, {UNIT, 0, 0, 0, 0}, {0, UNIT, 0, 0, 0}};
  scene::model_writer w{R};
  w.begin(6);
  w.poly(0, 0, tri);
  w.end();
  // Model 7: 29,999 empty polygons, then a triangle that ends the model (the
  // 30,000th header); model 8: one empty polygon more before the same.
  for (u32 model : {7u, 8u}) {
    w.begin(model);
    for (u32 i = 0; i < (model == 7 ? 29999u : 30000u); ++i) w.poly(0, 0, {});
    w.poly(0, 0, tri);
    w.end();
  }
  R.pt[5] = 0x300000;  // empty words up to the end of the point-ROM data
  for (int i = 0; i < 100; ++i) scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 4 * UNIT));
  scene::add_entry(f.get(), scene::model_entry(6, 0, 0, 4 * UNIT));
  scene::add_entry(f.get(), scene::model_entry(7, 0, 0, 4 * UNIT));
  scene::add_entry(f.get(), scene::model_entry(8, 0, 0, 4 * UNIT));
  testing::internal::CaptureStderr();
  build(f.get());
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(f->poly_count, 2) << log;
  EXPECT_EQ(f->polys[0].entry, 100);
  EXPECT_EQ(f->polys[1].entry, 101);
  EXPECT_EQ(count_of(log, "model data walk stopped"), 0) << log;
  EXPECT_NE(log.find("101 model entries walked 30000 polygons without their end mark and were cut there"),
            std::string::npos)
      << log;
}

// The walk reads point-ROM data only: the three pairs of files fill words
// 0..0x5FFFFF, and a model whose table offset lies past them yields nothing.
TEST_F(BuilderTest, ModelsPastTheLoadedPointRomDataYieldNothing) {
  const std::vector<pvert> tri = {{0, 0, 0, 0, 0}, {UNIT, 0, 0, 0, 0}, {0, UNIT, 0, 0, 0}};
  scene::model_writer w{R};
  R.next_word = 0x5FFFF4;  // the triangle's 12 words end at the last word of the data
  w.begin(6);
  w.poly(0, 0, tri);
  w.end();
  R.next_word = 0x600000;
  w.begin(7);
  w.poly(0, 0, tri);
  w.end();
  scene::add_entry(f.get(), scene::model_entry(6, 0, 0, 4 * UNIT));
  scene::add_entry(f.get(), scene::model_entry(7, 0, 0, 4 * UNIT));
  build(f.get());
  ASSERT_EQ(f->poly_count, 1);
  EXPECT_EQ(f->polys[0].entry, 0);
}

// The frame's walk budget ends the model data walk before the header it
// would reach with no word left, for whole models as for any other. After
// entries that leave `left` words of the budget: two entries of a model of
// a quad (15 words), an empty header (2 words) and a quad, 32 words whose
// last header starts at word 17.
TEST_F(BuilderTest, WalkBudgetEndsTheWalkBeforeTheHeaderItCannotReach) {
  constexpr u32 BUDGET = 1u << 24;     // point-ROM words walked per frame
  constexpr u32 FILL_HEADERS = 20000;  // empty headers of 2 words (shade mode 3)
  struct budget_case {
    u32 left;
    s32 polygons;
    s32 not_built;  // entries the walk never reached
  };
  const budget_case cases[] = {{17, 1, 1}, {18, 2, 1}, {32, 2, 1}, {33, 3, 0}};
  for (const budget_case& bc : cases) {
    SetUp();
    scene::model_writer w{R};
    w.begin(9);
    for (u32 i = 0; i < FILL_HEADERS; ++i) w.poly(3u << 19, 0, {});
    const u32 fills = (BUDGET - bc.left) / (2 * FILL_HEADERS);
    u32 tail = BUDGET - bc.left - fills * 2 * FILL_HEADERS;  // the words model 10 takes
    w.begin(10);
    if (tail & 1) {
      w.poly(0, 0, {});  // 3 words (one shade word)
      tail -= 3;
    }
    for (; tail > 0; tail -= 2) w.poly(3u << 19, 0, {});
    w.begin(11);
    w.poly(0, 0, square(1));
    w.poly(3u << 19, 0, {});
    w.poly(0, 0, square(1));
    w.end();
    for (u32 i = 0; i < fills; ++i) scene::add_entry(f.get(), scene::model_entry(9, 0, 0, 4 * UNIT));
    scene::add_entry(f.get(), scene::model_entry(10, 0, 0, 4 * UNIT));
    for (int i = 0; i < 2; ++i) scene::add_entry(f.get(), scene::model_entry(11, 0, 0, 4 * UNIT));
    testing::internal::CaptureStderr();
    build(f.get());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f->poly_count, bc.polygons) << "left " << bc.left;
    EXPECT_NE(log.find("model data walk stopped after 16777216 words, " + std::to_string(bc.not_built) +
                       " model entries not built"),
              std::string::npos)
        << "left " << bc.left << ": " << log;
  }
}

// An entry walks its model only while the second model's words lie in the
// point-ROM data too: for an entry that blends none, those of model 0. The
// model of a quad, an empty header and a quad (headers at words 0, 15 and
// 17), with model 0 `room` words before the data's end.
TEST_F(BuilderTest, SecondModelWordsBoundTheWalk) {
  constexpr u32 DATA_END = 0x600000;  // three pairs of point-ROM files
  struct bound_case {
    u32 room;
    s32 polygons;
  };
  const bound_case cases[] = {{0, 0}, {1, 1}, {17, 1}, {18, 2}};
  for (const bound_case& bc : cases) {
    SetUp();
    scene::model_writer w{R};
    w.begin(11);
    w.poly(0, 0, square(1));
    w.poly(3u << 19, 0, {});
    w.poly(0, 0, square(1));
    w.end();
    R.pt[0] = DATA_END - bc.room;
    scene::add_entry(f.get(), scene::model_entry(11, 0, 0, 4 * UNIT));
    build(f.get());
    EXPECT_EQ(f->poly_count, bc.polygons) << "room " << bc.room;
  }
}

TEST_F(BuilderTest, GarbageDisplayListsBuildSafely) {
  scene::lcg rng{12345};
  for (u32 i = 0; i < 0x20000; ++i) R.pt[i] = rng.next() * 2654435761u;
  for (u32 i = 0; i < 0x10000; ++i) R.pt[i] &= (i & 1) ? 0x7FFFFF : 0xFFFFFF;  // some model offsets in range
  const u32 weird[] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x00000001, 0x7F7FFFFF, 0};
  for (int round = 0; round < 4; ++round) {
    scene::clear_frame(f.get());
    f->entry_count = round == 3 ? 123456 : 10000;
    u8* raw = reinterpret_cast<u8*>(f->entries);
    for (size_t i = 0; i < sizeof f->entries; ++i) raw[i] = u8(rng.next());
    for (int i = 0; i < 10000; ++i) {
      render_entry& e = f->entries[i];
      e.type = 1 + s32(rng.next() % 3);
      e.focal = bits_f32(weird[rng.next() % 6]);
      if (e.type == 1) {
        e.m.scale = bits_f32(weird[rng.next() % 6]);
        e.m.model &= 0x3FF;
      }
    }
    scene::set_reg(f.get(), 0x3E, 5);
    setenv_reload("VDL_XYCULL", round & 1 ? "0" : "4096");
    build(f.get());
    ASSERT_GE(f->poly_count, 0);
    ASSERT_LE(f->poly_count, 30000);
    std::vector<u32> order(f->order, f->order + f->poly_count);
    std::sort(order.begin(), order.end());
    for (s32 i = 0; i < f->poly_count; ++i) {
      ASSERT_EQ(order[i], u32(i));
      ASSERT_GE(f->polys[i].count, 3);
      ASSERT_LE(f->polys[i].count, 8);
      ASSERT_GE(f->polys[i].zkey, 0);
      ASSERT_LT(f->polys[i].zkey, 1 << 25);
    }
    if (round < 2) {
      std::vector<u32> picture(PIC_W * PIC_H);
      vdl_soft_raster(f.get(), picture.data());
    }
  }
}

TEST_F(BuilderTest, DebugDumpsNameEntriesPolygonsAndCloseKeys) {
  // Two overlapping squares of different entries, 10 depth units apart.
  one_model(5, 0, 0, square(1));
  scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 4 * UNIT));
  scene::add_entry(f.get(), scene::model_entry(5, 0, 0, 4 * UNIT + 10));
  setenv("VDL_POLYDUMP", "f0", 1);
  setenv_reload("VDL_ZFIGHT", "16");
  testing::internal::CaptureStderr();
  build(f.get());
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(log, "[ENTRY]"), 2) << log;
  EXPECT_EQ(count_of(log, "[POLY]"), 2) << log;
  EXPECT_NE(log.find("[POLY]    1 entry    1 type 1 model     5"), std::string::npos) << log;
  EXPECT_NE(log.find("[ZFIGHT] frame 0: entries 1/0 models 5/5 dz 10 overlap 100% box 240,160-400,320\n"),
            std::string::npos)
      << log;
  // The same pair the other way round in the next build is a flip.
  f->entries[1].m.translation[2] = 4 * UNIT - 10;
  testing::internal::CaptureStderr();
  build(f.get());
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("entries 0/1 models 5/5 dz 10 overlap 100% box 240,160-400,320 FLIP\n"), std::string::npos) << log;
  // In-between builds dump nothing.
  building_mid = 1;
  testing::internal::CaptureStderr();
  build(f.get());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

namespace {

// FNV-1a over bytes.
struct fnv64 {
  u64 h = 1469598103934665603ull;
  void add(const void* data, size_t n) {
    const u8* b = static_cast<const u8*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
};

// Everything a build leaves for the rasterisers: parameters, draw order, the
// used vertices and fields of every polygon, the depth-cue table, the 2D
// layer and the side bands.
u64 built_checksum(const built_frame* f) {
  fnv64 h;
  h.add(f->params, sizeof f->params);
  h.add(&f->poly_count, sizeof f->poly_count);
  h.add(f->order, sizeof(u32) * size_t(f->poly_count));
  for (s32 i = 0; i < f->poly_count; ++i) {
    const built_poly& p = f->polys[i];
    h.add(p.v, sizeof p.v[0] * size_t(std::clamp(p.count, 0, 8)));
    h.add(p.raw + offsetof(built_poly, count), sizeof p - offsetof(built_poly, count));
  }
  h.add(f->depth_cue, sizeof f->depth_cue);
  h.add(f->layer2d, sizeof f->layer2d);
  h.add(f->side_band, sizeof f->side_band);
  return h.h;
}

}  // namespace

namespace {

// Models 20 and 21 for the varied scene: every kind of model polygon (shade
// modes, depth words, colour modes, stencil, blend, alpha), besides the cube.
void write_varied_models(scene::roms& R) {
  scene::write_cube(R);
  scene::model_writer w{R};
  w.begin(20);
  const u32 depth_words[3] = {0x00200123, 0x00040010, 0x0003FFF0};
  for (u32 k = 0; k < 12; ++k) {
    const s32 a = s32(UNIT / 2 + s32(k) * 900), z = s32(k % 3) * UNIT / 3;
    const std::vector<pvert> v = {{-a, -a, z, 0, 0}, {a, -a, -z, 64 + k, 0}, {a, a, z, 64, 70 + k}, {-a, a, -z, k, 64}};
    const u32 header = (k % 4) << 19 | (k & 1) << 21 | (k % 8) << 28 | (k % 16) << 24 | (k % 2) << 31;
    const u32 attr = (0x10 + k) << 24 | (k % 3) << 8 | (k % 5 == 0) << 10 | (k % 4 == 1) << 11 |
                     (k % 3 == 0 ? 0x20u : 0) | (k % 7 == 0) << 31 | (k % 6 == 2 ? 0x800u : 0);
    const std::vector<u32> normals = {scene::normal_word(s32(k) * 20, 100, -200), scene::normal_word(0, -50, -255),
                                      scene::normal_word(90, 0, -255), scene::normal_word(90, 0, -255)};
    w.poly(header, attr, k == 3 ? std::vector<pvert>(v.begin(), v.begin() + 3) : v, 0x40302010 + k, normals,
           k % 4 == 2 ? &depth_words[k % 3] : nullptr);
  }
  w.begin(21);
  for (u32 k = 0; k < 12; ++k) {
    const s32 a = s32(UNIT / 3 + s32(k) * 500);
    w.poly((k % 4) << 19, (0x30 + k) << 24,
           {{-a, -a, 0, 0, 0}, {a, -a, a, 64, 0}, {a, a, 0, 64, 64}, {-a, a, -a, 0, 64}}, 0x20304050,
           {scene::normal_word(0, 0, -255), scene::normal_word(0, 100, -255), scene::normal_word(100, 0, -255),
            scene::normal_word(0, 0, -255)});
  }
  w.end();
}

// Cubes close to the eye (near-plane clipping), models 20 and 21 blended,
// mirrored, transposed and scaled, immediate polygons and direct quads.
void varied_scene(built_frame* f) {
  scene::cube_scene(f, 600, 5, 0.6f, 12.0f);
  scene::lcg rng{77};
  for (int i = 0; i < 400; ++i) {
    render_entry e = scene::model_entry(u16(20 + i % 2), s32(rng.unit() * 16 - 8) * UNIT,
                                        s32(rng.unit() * 12 - 6) * UNIT, s32((rng.unit() * 20 - 0.5f) * UNIT));
    scene::rotation(e.m.matrix, rng.unit() * 6.283f, rng.unit() * 6.283f);
    e.m.model2 = (i % 5 == 0) ? u16(41 - e.m.model) : 0;
    e.blend_factor = s16(rng.next() & 0x3FFF);
    e.m.mirror = i % 7 == 0;
    e.m.transposed = i % 3 == 0;
    e.m.scale = 0.5f + rng.unit();
    e.light_power = s16(rng.next() % 64);
    e.light_ambient = s16(rng.next() % 32);
    e.m.light_vector[0] = s32(rng.next() % 2000) - 1000;
    e.m.light_vector[2] = -1000;
    e.absolute_priority = s16(i % 4);
    e.tx = s16(i % 9);
    e.ty = s16(i % 5);
    scene::add_entry(f, e);
  }
  for (int i = 0; i < 40; ++i) {
    render_entry e;
    std::memset(&e, 0, sizeof e);
    e.type = 2;
    e.vp_size_x = 320;
    e.vp_size_y = 240;
    e.focal = 320;
    e.p.poly_word = s16((3 + i % 2) << 8);
    e.p.attr = (i % 2) << 10 | (i % 3 == 0) << 11;
    e.p.colour = (i * 0x0100) | (i % 4 == 0 ? 0x8000 : 0);
    e.p.depth = (i % 5) * 0x1111;
    for (int j = 0; j < 4; ++j) {
      e.p.x[j] = s32((rng.unit() * 8 - 4) * UNIT);
      e.p.y[j] = s32((rng.unit() * 6 - 3) * UNIT);
      e.p.z[j] = s32((rng.unit() * 6 - 1) * UNIT);
      e.p.u[j] = s32(rng.next() % 256);
      e.p.v[j] = s32(rng.next() % 256);
      e.p.shade[j] = s32(rng.next() % 64);
    }
    scene::add_entry(f, e);
    std::memset(&e, 0, sizeof e);
    e.type = 3;
    e.d.words[0] = u16(rng.next());
    e.d.words[1] = u16(rng.next());
    e.d.words[2] = u16(rng.next());
    for (int j = 0; j < 4; ++j) {
      u16* d = e.d.words + 4 + 6 * j;
      for (int c = 0; c < 6; ++c) d[c] = u16(rng.next());
      d[2] = u16(s16(rng.next() % 700) - 30);
      d[3] = u16(s16(rng.next() % 500) - 10);
    }
    scene::add_entry(f, e);
  }
  scene::set_reg(f, 0x1E, 0x15);
  scene::set_reg(f, 0x22, 0x40);
}

}  // namespace

TEST_F(BuilderTest, VariedScenesMatchStoredBuilds) {
  // (1) The crowded cube scene of the renderer benchmark; (2) the varied
  // scene. The built frames must keep the stored checksums.
  write_varied_models(R);
  const u64 stored[2] = {0x8b5355dde675d518ull, 0xd71b12a514286bf8ull};
  for (int k = 0; k < 2; ++k) {
    if (k == 0)
      scene::cube_scene(f.get(), 10000, 11);
    else
      varied_scene(f.get());
    scene::set_reg(f.get(), 0x3E, 0x05);
    std::memset(f->text_vram + 128, 0x12, 128);
    build(f.get());
    const u64 h = built_checksum(f.get());
    EXPECT_EQ(h, stored[k]) << "scene " << k << std::hex << ": 0x" << h;
  }
}

namespace {

// FNV-1a over 64-bit words: the whole frame record, every byte of it.
u64 whole_frame_checksum(const built_frame* f) {
  static_assert(sizeof(built_frame) % 4 == 0);
  u64 h = 1469598103934665603ull;
  const u8* b = reinterpret_cast<const u8*>(f);
  size_t i = 0;
  for (; i + 8 <= sizeof(built_frame); i += 8) {
    u64 w;
    std::memcpy(&w, b + i, 8);
    h = (h ^ w) * 1099511628211ull;
  }
  for (; i < sizeof(built_frame); ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

}  // namespace

TEST_F(BuilderTest, WholeFrameRecordsMatchStoredBytes) {
  // Every byte a build leaves in the frame record, unused vertex slots and
  // polygons past the count included, on scenes that reach each path of the
  // builder: (0) the benchmark's crowded cube scene with the 2D layer;
  // (1) the varied scene with the 2D layer; (2) more cubes than the polygon
  // store holds, the 2D layer off; (3) the varied scene as an in-between
  // build with depth jitter; (4) the cube scene built again over the
  // varied one's leftovers with a shorter display list.
  write_varied_models(R);
  const u64 stored[5] = {0x3a6f008d80e0f135ull, 0x945404a6d307dc9dull, 0x5246d9586f857a33ull, 0x2e7d6c3956d6a698ull,
                         0xaf594cbfa7da670full};
  for (int k = 0; k < 5; ++k) {
    switch (k) {
      case 0:
        scene::cube_scene(f.get(), 10000, 11);
        break;
      case 1:
        varied_scene(f.get());
        break;
      case 2:
        scene::cube_scene(f.get(), RENDER_MAX_ENTRIES, 3, 2.0f, 60.0f);
        break;
      case 3:
        varied_scene(f.get());
        setenv_reload("VDL_ZJITTER", "5");
        building_mid = 1;
        break;
      default: {
        varied_scene(f.get());
        scene::set_reg(f.get(), 0x3E, 0x05);
        build(f.get());
        const scene::frame_ptr cubes = scene::alloc_frame();
        scene::cube_scene(cubes.get(), 3000, 9);
        std::memcpy(f->entries, cubes->entries, sizeof f->entries);
        f->entry_count = cubes->entry_count;
        break;
      }
    }
    if (k != 2) scene::set_reg(f.get(), 0x3E, 0x05);
    std::memset(f->text_vram + 128, 0x12, 128);
    testing::internal::CaptureStderr();
    build(f.get());
    testing::internal::GetCapturedStderr();
    building_mid = 0;
    unsetenv("VDL_ZJITTER");
    builder_settings_reload();
    const u64 h = whole_frame_checksum(f.get());
    EXPECT_EQ(h, stored[k]) << "scene " << k << std::hex << ": 0x" << h;
  }
}
