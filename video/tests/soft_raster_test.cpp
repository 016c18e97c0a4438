// Software rasteriser: coverage rules, perspective-correct attributes,
// texture and tile-map addressing, colour modes, shading, stencil, depth cue,
// polygon colour, fades, alpha and blend mixing, the depth test, viewports,
// the 2D layer and gamma; and composite scenes from the polygon builder
// compared with stored picture checksums.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "video/builder.h"
#include "video/render.h"
#include "video/render_settings.h"
#include "video/soft_raster.h"
#include "video/tests/render_scene.h"

namespace {

using scene::vtx;

u32 rgb(u32 r, u32 g, u32 b) { return r << 16 | g << 8 | b; }
u32 R8(u32 c) { return (c >> 16) & 0xFF; }
u32 G8(u32 c) { return (c >> 8) & 0xFF; }
u32 B8(u32 c) { return c & 0xFF; }

// Per-channel helper for expected colours.
u32 each(u32 c, u32 (*fn)(u32, int)) { return rgb(fn(R8(c), 0), fn(G8(c), 1), fn(B8(c), 2)); }

u64 fnv(const std::vector<u32>& pic) {
  u64 h = 1469598103934665603ull;
  for (u32 p : pic)
    for (int k = 0; k < 3; ++k) h = (h ^ ((p >> (8 * k)) & 0xFF)) * 1099511628211ull;
  return h;
}

}  // namespace

class RasterTest : public ::testing::Test {
 protected:
  scene::roms& R = scene::shared_roms();
  scene::frame_ptr f = scene::alloc_frame();
  std::vector<u32> pic = std::vector<u32>(PIC_W * PIC_H);

  void SetUp() override {
    R.reset();
    scene::clear_frame(f.get());
    f->params[FP_LAYERS] = 1;
    vdl_depth_set(1);
    // Bank 0 pen 0: white; bank 1: pen p -> (p, 255 - p, 0x40); bank 2: grey ramp.
    f->palette[0] = 0xFFFFFF;
    for (u32 p = 0; p < 256; ++p) {
      f->palette[256 + p] = rgb(p, 255 - p, 0x40);
      f->palette[512 + p] = rgb(p, p, p);
    }
  }
  built_poly& add(const std::vector<vtx>& vs, s32 bank = 0, s32 entry = -1) {
    return scene::add_poly(f.get(), vs, bank, entry);
  }
  // An axis-aligned rectangle with constant texture coordinates and shade.
  built_poly& rect(float x0, float y0, float x1, float y1, float u = 0, float v = 0, float s = 64, s32 bank = 0,
                   float q = 1) {
    return add({{x0, y0, q, u, v, s}, {x1, y0, q, u, v, s}, {x1, y1, q, u, v, s}, {x0, y1, q, u, v, s}}, bank);
  }
  void draw() { vdl_soft_raster(f.get(), pic.data()); }
  u32 at(int x, int y) const { return pic[size_t(y) * PIC_W + size_t(x)]; }
  int count(u32 colour) const { return int(std::count(pic.begin(), pic.end(), colour)); }

  // Writes the picture as a PPM file in the test's temporary folder.
  std::string save_ppm(const char* name) const {
    const std::string path = testing::TempDir() + name;
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
      std::fprintf(out, "P6\n%d %d\n255\n", int(PIC_W), int(PIC_H));
      for (u32 p : pic) {
        const u8 px[3] = {u8(R8(p)), u8(G8(p)), u8(B8(p))};
        std::fwrite(px, 1, 3, out);
      }
      std::fclose(out);
    }
    return path;
  }
};

TEST_F(RasterTest, CoverageFollowsPixelCentres) {
  // Edges through pixel centres: the left and top ones are drawn, the right
  // and bottom ones are not. The blend polygon shows double coverage.
  rect(10.5f, 10.5f, 20.5f, 20.5f).blend = 1;
  draw();
  const u32 half = rgb(125, 125, 125);  // (255 x 63 / 64) / 2: shade 64 draws at 63/64
  EXPECT_EQ(count(half), 100);
  EXPECT_EQ(at(10, 10), half);
  EXPECT_EQ(at(19, 19), half);
  EXPECT_EQ(at(20, 15), 0u);
  EXPECT_EQ(at(15, 20), 0u);
  EXPECT_EQ(at(9, 15), 0u);

  // A triangle of zero area draws nothing.
  SetUp();
  add({{10, 10, 1, 0, 0, 64}, {50, 50, 1, 0, 0, 64}, {30, 30, 1, 0, 0, 64}});
  draw();
  EXPECT_EQ(count(0), int(PIC_W * PIC_H));

  // Random convex quads drawn as blend fans: no pixel twice, no hole inside.
  scene::lcg rng{99};
  for (int round = 0; round < 20; ++round) {
    SetUp();
    const float cx = 100 + rng.unit() * 440, cy = 100 + rng.unit() * 280;
    std::vector<vtx> vs;
    const float r = 20 + rng.unit() * 70;  // on a circle: convex
    for (int k = 0; k < 5; ++k) {
      const float a = (float(k) + rng.unit() * 0.8f) * 6.2831853f / 5;
      vs.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 1, 0, 0, 64});
    }
    add(vs).blend = 1;
    draw();
    for (int y = 0; y < int(PIC_H); ++y)
      for (int x = 0; x < int(PIC_W); ++x) {
        const u32 c = at(x, y);
        ASSERT_TRUE(c == 0 || c == half) << x << "," << y << " drawn twice";
        // A centre well inside every edge must be drawn.
        bool inside = true;
        for (int k = 0; k < 5; ++k) {
          const vtx &a = vs[size_t(k)], &b = vs[size_t((k + 1) % 5)];
          const float ex = b.x - a.x, ey = b.y - a.y;
          const float cross = ex * (float(y) + 0.5f - a.y) - ey * (float(x) + 0.5f - a.x);
          inside &= cross > 0.01f * std::sqrt(ex * ex + ey * ey);
        }
        if (inside) {
          ASSERT_EQ(c, half) << x << "," << y << " hole";
        }
      }
  }
}

TEST_F(RasterTest, PerspectiveCorrectTextureAndShade) {
  // Texel (u, v) = u for the first 256 columns; bank 1 maps pen p to red p.
  for (u32 u = 0; u < 256; ++u)
    for (u32 v = 0; v < 16; ++v) R.texel(u, v) = u8(u);
  // q falls from 1 to 0.25 across x = 0..256; u runs 0..255, shade 0..64.
  add({{0, 0, 1, 0, 0.5f, 0}, {256, 0, 0.25f, 255, 0.5f, 64}, {256, 8, 0.25f, 255, 0.5f, 64}, {0, 8, 1, 0, 0.5f, 0}},
      1);
  draw();
  int checked = 0;
  for (int x = 0; x < 256; ++x) {
    const double t = (x + 0.5) / 256;
    const double q = 1 - 0.75 * t, uq = 255 * 0.25 * t, sq = 64 * 0.25 * t;
    const double u = uq / q, s = sq / q;
    auto near_integer = [](double a) { return a - std::floor(a) < 1e-3 || a - std::floor(a) > 1 - 1e-3; };
    if (near_integer(u) || near_integer(s)) continue;
    const u32 shade = std::min<u32>(u32(s), 63), pen = u32(u);
    EXPECT_EQ(at(x, 4), rgb(shade * pen / 64, shade * (255 - pen) / 64, shade * 0x40 / 64)) << x;
    ++checked;
  }
  EXPECT_GT(checked, 200);
}

TEST_F(RasterTest, TileMapFlipsSwapsColourModesAndTextureBase) {
  // Tile 0x1234 holds texel r x 16 + c at row r, column c.
  for (u32 i = 0; i < 256; ++i) R.tex[0x1234 * 256 + i] = u8(i);
  struct tex_case {
    u32 u, v, tbase, attr, cmode;
    u32 pen;  // palette index within the bank
  };
  const tex_case cases[] = {
      {0x33, 0x45, 0, 0, 0, 0x53},        // row 5, column 3
      {0x33, 0x45, 0, 1, 0, 0xA3},        // v flipped: row 10
      {0x33, 0x45, 0, 2, 0, 0x5C},        // u flipped: column 12
      {0x33, 0x45, 0, 4, 0, 0x35},        // swapped
      {0x33, 0x45, 0, 7, 0, 0xCA},        // all three
      {0x33, 0x45, 0x1000, 0, 0, 0x53},   // texture base adds rows: map entry 0x10403
      {0x33, 0x45, 0, 0, 2, 0xE0 + 0x5},  // 4-bit pens, high nibble
      {0x33, 0x45, 0, 0, 3, 0xE0 + 0x3},  // low nibble
      {0x33, 0x45, 0, 0, 4, 0xEC + 1},    // 2-bit pens: 0x53 = 01 01 00 11
      {0x33, 0x45, 0, 0, 5, 0xEC + 1},   {0x33, 0x45, 0, 0, 6, 0xEC + 0}, {0x33, 0x45, 0, 0, 7, 0xEC + 3},
  };
  for (const tex_case& c : cases) {
    SetUp();
    for (u32 i = 0; i < 256; ++i) R.tex[0x1234 * 256 + i] = u8(i);
    const u32 v_tex = c.v + c.tbase;
    const u32 idx = ((v_tex * 16) & 0x1FFF00) | ((c.u >> 4) & 0xFF);
    R.map[idx] = 0x1234 * 256;
    R.attr[idx] = u8(c.attr);
    built_poly& p = rect(100, 100, 104, 104, float(c.u) + 0.5f, float(c.v) + 0.5f, 64, 2);
    p.tbase = s32(c.tbase);
    p.cmode = s32(c.cmode);
    draw();
    const u32 g = 63 * c.pen / 64;
    EXPECT_EQ(at(101, 101), rgb(g, g, g)) << c.attr << " mode " << c.cmode << " base " << c.tbase;
  }
}

TEST_F(RasterTest, StencilCutsByTexelColumn) {
  // Texture u runs 0..31 across 32 pixels at v = 2; stencil words 0 and 1 of
  // row 2: word ((u >> 4) | (v x 64)).
  f->k7b3_sram[2 * 64 + 0] = 0xA5A5;
  f->k7b3_sram[2 * 64 + 1] = 0x0F0F;
  built_poly& p =
      add({{0, 0, 1, 0, 2.5f, 64}, {32, 0, 1, 32, 2.5f, 64}, {32, 4, 1, 32, 2.5f, 64}, {0, 4, 1, 0, 2.5f, 64}});
  p.stencil = 1;
  draw();
  for (u32 u = 0; u < 32; ++u) {
    const u32 word = u < 16 ? 0xA5A5 : 0x0F0F;
    const bool on = (word >> (15 - (u & 15))) & 1;
    EXPECT_EQ(at(int(u), 2), on ? rgb(251, 251, 251) : 0u) << u;
  }
}

TEST_F(RasterTest, ColourPipeline) {
  // Bank 1 pen 0x80: colour (0x80, 0x7F, 0x40); shade 32 halves it.
  const u32 base = rgb(0x40, 0x3F, 0x20);
  const u32 under = rgb(0x10, 0x20, 0xF0);
  struct colour_case {
    const char* what;
    s32 params[FP_COUNT];
    bool blend, alpha, fog;
    u32 expect;
    float q = 0.5f;  // of every vertex
  };
  auto fade = [](u32 c, int k) {
    const u32 fc[3] = {0xFF, 0x00, 0x80};
    return ((255 - 0x30) * c + (0x30 + 1) * fc[k]) >> 8;
  };
  auto pcol = [](u32 c, int k) {
    const u32 m[3] = {0x80, 0x100 - 1, 0x10};
    return (m[k] * c) >> 8;
  };
  auto cue = [](u32 c, int k) {
    const u32 fog[3] = {0xFF, 0x90, 0x30};
    return ((256 - 0x40) * c + fog[k] * 0x40) >> 8;
  };
  auto alpha = [](u32 c, int k) {
    const u32 d[3] = {0x10, 0x20, 0xF0};
    return ((255 - 0x60) * c + (0x60 + 1) * d[k]) >> 8;
  };
  auto avg = [](u32 c, int k) {
    const u32 d[3] = {0x10, 0x20, 0xF0};
    return (c + d[k]) >> 1;
  };
  s32 plain[FP_COUNT] = {};
  plain[FP_LAYERS] = 1;
  plain[FP_BACKGROUND] = s32(under);
  std::vector<colour_case> cases;
  cases.push_back({"plain", {}, false, false, true, base});
  cases.push_back({"fade", {}, false, false, true, each(base, fade)});
  cases.push_back({"fade mode bit 1 only", {}, false, false, true, base});
  cases.push_back({"polygon colour", {}, false, false, true, each(base, pcol)});
  cases.push_back({"depth cue", {}, false, false, true, each(base, cue)});
  cases.push_back({"depth cue, fog flag clear", {}, false, false, false, base});
  cases.push_back({"alpha flag", {}, false, true, true, each(base, alpha)});
  cases.push_back({"alpha pen", {}, false, false, true, each(base, alpha)});
  cases.push_back({"alpha level 0: blend averages", {}, true, true, true, each(base, avg)});
  cases.push_back({"blend", {}, true, false, true, each(base, avg)});
  // One multiplier alone switches the polygon colour on; the other two
  // channels multiply by 0: 0x80 x 0x40 >> 8 = 0x20, 0x40 x 0x3F >> 8 =
  // 0x0F, 0x40 x 0x20 >> 8 = 8.
  cases.push_back({"polygon colour in red alone", {}, false, false, true, rgb(0x20, 0, 0)});
  cases.push_back({"polygon colour in green alone", {}, false, false, true, rgb(0, 0x0F, 0)});
  cases.push_back({"polygon colour in blue alone", {}, false, false, true, rgb(0, 0, 8)});
  // q = 1/256: 1/q x 64 = 16384, held at the table's last entry 8191; q =
  // -0.5: -128, held at entry 0.
  cases.push_back({"depth cue past the table's end", {}, false, false, true, each(base, cue), 1.0f / 256});
  cases.push_back({"depth cue below the table's start", {}, false, false, true, each(base, cue), -0.5f});
  for (auto& c : cases) std::copy(plain, plain + FP_COUNT, c.params);
  cases[1].params[FP_FADE_MODE] = 1, cases[1].params[FP_FADE] = 0x30;
  cases[2].params[FP_FADE_MODE] = 2, cases[2].params[FP_FADE] = 0x30;
  for (auto* c : {&cases[1], &cases[2]})
    c->params[FP_FADE_R] = 0xFF, c->params[FP_FADE_G] = 0, c->params[FP_FADE_B] = 0x80;
  cases[3].params[FP_PCOL_R] = 0x80, cases[3].params[FP_PCOL_G] = 0xFF, cases[3].params[FP_PCOL_B] = 0x10;
  for (auto* c : {&cases[4], &cases[5]})
    c->params[FP_DEPTH_CUE] = 1, c->params[FP_FOG_R] = 0xFF, c->params[FP_FOG_G] = 0x90, c->params[FP_FOG_B] = 0x30;
  cases[6].params[FP_ALPHA_LEVEL] = 0x60;
  cases[7].params[FP_ALPHA_LEVEL] = 0x60, cases[7].params[FP_ALPHA_PEN] = 0x80;
  cases[10].params[FP_PCOL_R] = 0x80;
  cases[11].params[FP_PCOL_G] = 0x40;
  cases[12].params[FP_PCOL_B] = 0x40;
  for (auto* c : {&cases[13], &cases[14]})
    c->params[FP_DEPTH_CUE] = 1, c->params[FP_FOG_R] = 0xFF, c->params[FP_FOG_G] = 0x90, c->params[FP_FOG_B] = 0x30;
  for (const auto& c : cases) {
    SetUp();
    for (u32 v = 0; v < 16; ++v)
      for (u32 u = 0; u < 16; ++u) R.texel(u, v) = 0x80;
    std::copy(c.params, c.params + FP_COUNT, f->params);
    // q = 0.5: the depth-cue index is 1/q x 64 = 128. The table's ends
    // beside their neighbours.
    f->depth_cue[128] = 0x40;
    f->depth_cue[0] = 0x40, f->depth_cue[1] = 0x10;
    f->depth_cue[8191] = 0x40, f->depth_cue[8190] = 0x10;
    built_poly& p = rect(50, 50, 60, 60, 3.5f, 3.5f, 32, 1, c.q);
    p.blend = c.blend;
    p.alpha = c.alpha;
    p.fog = c.fog;
    draw();
    EXPECT_EQ(at(55, 55), c.expect) << c.what;
    EXPECT_EQ(at(5, 5), under) << c.what;
  }
}

TEST_F(RasterTest, DepthTestHidesFartherOpaqueFragmentsOfOtherEntries) {
  // Polygon A (near, q = 1) is drawn first; B (farther) after it overlaps.
  struct depth_case {
    const char* what;
    float q_b;
    s32 entry_b, group_b;
    bool blend_b, depth_on;
    bool b_visible;
  };
  const depth_case cases[] = {
      {"farther, same group", 0.5f, 1, 0, false, true, false},
      {"within the tolerance", 0.99f, 1, 0, false, true, true},
      // The tolerance factor 0.98: a q of exactly 0.98 x 1 is not below it.
      {"on the tolerance", 0.98f, 1, 0, false, true, true},
      {"just past the tolerance", 0.979f, 1, 0, false, true, false},
      {"same entry", 0.5f, 0, 0, false, true, true},
      {"other priority group", 0.5f, 1, 1, false, true, true},
      {"depth test off", 0.5f, 1, 0, false, false, true},
      {"entry ids wrap at 0x4000", 0.5f, 0x4000, 0, false, true, true},
  };
  for (const depth_case& c : cases) {
    SetUp();
    vdl_depth_set(c.depth_on);
    built_poly& a = rect(100, 100, 200, 200, 0, 0, 64, 2, 1.0f);
    a.entry = 0;
    built_poly& b = rect(150, 150, 250, 250, 0, 0, 64, 1, c.q_b);
    b.entry = c.entry_b;
    b.zkey = c.group_b << 21;
    b.blend = c.blend_b;
    draw();
    const u32 b_colour = rgb(0, 251, 0x3F);  // bank 1 pen 0 at shade 63
    EXPECT_EQ(at(175, 175), c.b_visible ? b_colour : rgb(0, 0, 0)) << c.what;
    EXPECT_EQ(at(225, 225), b_colour) << c.what;  // outside A: always drawn
  }
  vdl_depth_set(1);
  // A blend polygon and an alpha polygon under an active alpha level stay
  // out of the near buffer: they hide nothing.
  for (int k = 0; k < 2; ++k) {
    SetUp();
    f->params[FP_ALPHA_LEVEL] = k ? 0x20 : 0;
    f->params[FP_ALPHA_PEN] = 0xFF;  // no texel of these polygons
    built_poly& a = rect(100, 100, 200, 200, 0, 0, 64, 2, 1.0f);
    (k ? a.alpha : a.blend) = 1;
    rect(150, 150, 250, 250, 0, 0, 64, 1, 0.5f).entry = 7;
    draw();
    EXPECT_NE(at(175, 175), at(125, 125)) << k;
    EXPECT_EQ(G8(at(175, 175)), 251u) << k;
  }
}

TEST_F(RasterTest, ViewportWindowAndPlacement) {
  // A 320 x 240 viewport (vp_size 160 x 120) centred: coordinates 0..320 map
  // to picture columns 160..480; only the window is drawn.
  built_poly& p = rect(-50, -50, 400, 300);
  p.vp_size_x = 160;
  p.vp_size_y = 120;
  draw();
  EXPECT_EQ(at(160, 120), rgb(251, 251, 251));
  EXPECT_EQ(at(479, 359), rgb(251, 251, 251));
  EXPECT_EQ(at(159, 200), 0u);
  EXPECT_EQ(at(480, 200), 0u);
  EXPECT_EQ(at(300, 119), 0u);
  EXPECT_EQ(at(300, 360), 0u);
  EXPECT_EQ(count(rgb(251, 251, 251)), 320 * 240);
  // Offsets move the window: x + offset_x, y - offset_y.
  SetUp();
  built_poly& q = rect(300, 200, 310, 210);
  q.vp_offset_x = 100;
  q.vp_offset_y = 50;
  draw();
  EXPECT_EQ(at(400, 150), rgb(251, 251, 251));
  EXPECT_EQ(at(409, 159), rgb(251, 251, 251));
  EXPECT_EQ(at(399, 150), 0u);
  EXPECT_EQ(count(rgb(251, 251, 251)), 100);
}

TEST_F(RasterTest, TwoDLayerBehindAndOverPolygonsThenGamma) {
  f->params[FP_LAYERS] = 5;
  f->params[FP_BACKGROUND] = s32(rgb(0, 0, 0x20));
  f->palette[0x301] = rgb(0xC0, 0x10, 0x10);
  f->palette[0x302] = rgb(0x10, 0xC0, 0x10);
  // 2D pixels: (10,10) and (100,100) pen 0x301; (101,100) pen 0x302, blended.
  f->layer2d[10 * 640 + 10] = 0x8301;
  f->layer2d[100 * 640 + 100] = 0x8301;
  f->layer2d[100 * 640 + 101] = 0x8302;
  f->layer2d[100 * 640 + 102] = 0x0302;  // no opaque bit: transparent
  scene::set_reg(f.get(), 0x28, 0x02);   // blend colour number 2
  scene::set_reg(f.get(), 0x2A, 0x7F);   // blend strength
  rect(90, 90, 110, 110).blend = 0;
  for (int i = 0; i < 256; ++i) f->gamma_r[i] = u8(255 - i);
  draw();
  auto gam = [](u32 c) { return rgb(255 - R8(c), G8(c), B8(c)); };
  const u32 poly = rgb(251, 251, 251);
  EXPECT_EQ(at(10, 10), gam(rgb(0xC0, 0x10, 0x10)));    // 2D over the background
  EXPECT_EQ(at(100, 100), gam(rgb(0xC0, 0x10, 0x10)));  // 2D over the polygon
  auto mixc = [](u32 a, u32 b) { return (a * (255 - 0x7F) + b * (0x7F + 1)) >> 8; };
  EXPECT_EQ(at(101, 100), gam(rgb(mixc(0x10, 251), mixc(0xC0, 251), mixc(0x10, 251))));  // blended with the polygon
  EXPECT_EQ(at(102, 100), gam(poly));
  EXPECT_EQ(at(0, 0), gam(rgb(0, 0, 0x20)));
  // With the 2D layer switched off its pens are not drawn.
  f->params[FP_LAYERS] = 1;
  draw();
  EXPECT_EQ(at(10, 10), gam(rgb(0, 0, 0x20)));
  EXPECT_EQ(at(100, 100), gam(poly));
}

TEST_F(RasterTest, GarbagePolygonsDrawSafely) {
  scene::lcg rng{4242};
  const u32 weird[] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x4F000000, 0xCF000001, 0x3F800000, 0};
  f->params[FP_LAYERS] = 5;
  f->params[FP_DEPTH_CUE] = 1;
  f->params[FP_ALPHA_LEVEL] = 3;
  f->poly_count = 3000;
  for (s32 i = 0; i < f->poly_count; ++i) {
    built_poly& p = f->polys[i];
    u32* raw = reinterpret_cast<u32*>(&p);
    for (u32 k = 0; k < sizeof p / 4; ++k) raw[k] = rng.next() * 2654435761u;
    for (auto& v : p.v)
      for (float& c : v) c = (rng.next() % 4 == 0) ? bits_f32(weird[rng.next() % 7]) : (rng.unit() - 0.25f) * 900;
    if (i % 3) p.count = s32(rng.next() % 12) - 2;
    if (i % 5) p.vp_size_x = 320, p.vp_size_y = 240;
    f->order[i] = (i % 7) ? u32(i) : rng.next();
  }
  draw();
  f->poly_count = -5;
  draw();
  f->poly_count = 1 << 30;
  draw();
}

TEST_F(RasterTest, CompositeScenesMatchStoredPictures) {
  // The polygon builder and the rasteriser together on two stored scenes:
  // (1) lit, textured cubes crowded close to the eye (overlaps, depth test,
  // near-plane clipping) with a translucent immediate polygon, a direct quad
  // and the 2D layer, (2) the same with a fade, blend registers, alpha level
  // and polygon colour. The picture must not depend on the number of bands
  // drawn in parallel. On a mismatch the picture is written as a PPM file
  // for a person to look at.
  scene::write_cube(R);
  struct stored {
    const char* name;
    u64 checksum;
  };
  const stored pictures[] = {{"scene_cubes.ppm", 0x80a162f8bd020798ull}, {"scene_cubes_fx.ppm", 0x14e5b4a3a7257d14ull}};
  for (int k = 0; k < 2; ++k) {
    scene::cube_scene(f.get(), 150, 7 + u32(k), 4.0f, 14.0f);
    render_entry e;
    std::memset(&e, 0, sizeof e);
    e.type = 2;  // a translucent textured quad across the middle
    e.vp_size_x = 320;
    e.vp_size_y = 240;
    e.focal = 320;
    e.p.poly_word = 0x0400;
    e.p.attr = 1 << 10;
    e.p.colour = 0x0300;
    const s32 qx[4] = {-6, 6, 6, -6}, qy[4] = {-2, -1, 2, 1};
    for (int j = 0; j < 4; ++j) {
      e.p.x[j] = qx[j] * 16384;
      e.p.y[j] = qy[j] * 16384;
      e.p.z[j] = (8 + j) * 16384;
      e.p.u[j] = (j == 1 || j == 2) ? 190 : 0;
      e.p.v[j] = j >= 2 ? 31 : 0;
      e.p.shade[j] = 48;
    }
    scene::add_entry(f.get(), e);
    std::memset(&e, 0, sizeof e);
    e.type = 3;  // a direct quad in the lower right, nearest of all
    e.d.words[1] = 0x20;
    e.d.words[2] = 0x0400;
    const s16 dx[4] = {150, 300, 300, 150}, dy[4] = {120, 120, 230, 230};
    for (int j = 0; j < 4; ++j) {
      u16* d = e.d.words + 4 + 6 * j;
      d[0] = u16((dx[j] - 150) * 16 / 2);
      d[1] = u16((dy[j] - 120) * 16 / 4);
      d[2] = u16(dx[j]);
      d[3] = u16(dy[j]);
      d[4] = 60 << 8;
    }
    scene::add_entry(f.get(), e);
    // A text row across the top and a character block.
    std::memset(f->text_vram + 128, 0x12, 128);
    for (u32 c = 0; c < 40; ++c) f->text_vram[0x1E000 + c * 2 + 1] = 1;
    scene::set_reg(f.get(), 0x3E, 0x05);
    scene::set_reg(f.get(), 0x36, 0x01);
    if (k == 1) {
      scene::set_reg(f.get(), 0x34, 0x03);
      scene::set_reg(f.get(), 0x32, 0x30);
      scene::set_reg(f.get(), 0x2C, 0xFF);
      scene::set_reg(f.get(), 0x22, 0x50);
      scene::set_reg(f.get(), 0x1E, 0x04);
      scene::set_reg(f.get(), 0x00, 0xFF);
      scene::set_reg(f.get(), 0x02, 0xC0);
      scene::set_reg(f.get(), 0x04, 0x80);
      scene::set_reg(f.get(), 0x2A, 0x60);
      scene::set_reg(f.get(), 0x28, 0x01);
    }
    build(f.get());
    ASSERT_GT(f->poly_count, 300);
    soft_raster_bands(1);
    draw();
    const u64 one_band = fnv(pic);
    for (int bands : {2, 3, 4}) {
      soft_raster_bands(bands);
      draw();
      EXPECT_EQ(fnv(pic), one_band) << bands << " bands";
    }
    const u64 h = fnv(pic);
    if (h != pictures[k].checksum) {
      const std::string path = save_ppm(pictures[k].name);
      ADD_FAILURE() << "picture " << pictures[k].name << " checksum " << std::hex << h << " differs from "
                    << pictures[k].checksum << "; written to " << path;
    }
  }
}

TEST_F(RasterTest, DrawsInAForkedChildAfterBandsStarted) {
  // The parallel bands' helper threads do not survive fork(): a child that
  // draws must not wait for them.
  rect(10, 10, 20, 20);
  soft_raster_bands(4);
  draw();
  // The child ends with _exit: the leak checker's pass at exit cannot run in
  // a copy whose parent's threads are gone but still registered with it.
  EXPECT_EXIT(
      {
        draw();
        _exit(at(15, 15) == rgb(251, 251, 251) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(RasterTest, DebugModelFiltersAndSeamPictures) {
  struct seam_case {
    const char* name;
    const char* value;
    u32 at_a, at_b;  // pixels of model 3 (key 0x00ABCDEF... ) and model 4
  };
  built_poly& a = rect(10, 10, 20, 20);
  a.model = 3;
  a.zkey = 0x1ABCDE;
  a.entry = 0x12;
  built_poly& b = rect(30, 10, 40, 20);
  b.model = 4;
  b.blend = 1;
  const u32 white = rgb(251, 251, 251), half = rgb(125, 125, 125);
  const seam_case cases[] = {
      {"VDL_HIDEMODEL", "3", 0, half},           {"VDL_ONLYMODEL", "3", white, 0},
      {"VDL_SEAMTEST", "1", 0x1ABCDE, 0},        {"VDL_SEAMTEST", "2", ((0x1ABCDE >> 9) & 0xFFF) | 0x12000, 0x1000},
      {"VDL_SEAMTEST", "3", 0xFF00FF, 0x202020},  // only blend or alpha polygons
  };
  for (const seam_case& c : cases) {
    setenv(c.name, c.value, 1);
    soft_raster_settings_reload();
    draw();
    unsetenv(c.name);
    soft_raster_settings_reload();
    EXPECT_EQ(at(15, 15), c.at_a) << c.name << "=" << c.value;
    EXPECT_EQ(at(35, 15), c.at_b) << c.name << "=" << c.value;
  }
  // The seam model picks the polygons seam test 3 brightens: model 3 here,
  // opaque though it is, and not the blend polygon of model 4.
  setenv("VDL_SEAMTEST", "3", 1);
  setenv("VDL_SEAMMODEL", "3", 1);
  soft_raster_settings_reload();
  draw();
  unsetenv("VDL_SEAMTEST");
  unsetenv("VDL_SEAMMODEL");
  soft_raster_settings_reload();
  EXPECT_EQ(at(15, 15), 0x202020u);
  EXPECT_EQ(at(35, 15), 0xFF00FFu);
  // Model numbers 0..65535 and seam tests 1..3; anything else is logged and
  // ignored (the plain picture).
  const seam_case edges[] = {
      {"VDL_ONLYMODEL", "0", 0, 0},  // no polygon of model 0
      {"VDL_ONLYMODEL", "65535", 0, 0},
      {"VDL_HIDEMODEL", "4", white, 0},
      {"VDL_ONLYMODEL", "65536", white, half},
      {"VDL_ONLYMODEL", "-1", white, half},
      {"VDL_ONLYMODEL", "3x", white, half},
      {"VDL_ONLYMODEL", "", white, half},
      {"VDL_HIDEMODEL", "x", white, half},
      {"VDL_SEAMMODEL", "x", white, half},
      {"VDL_SEAMTEST", "0", white, half},
      {"VDL_SEAMTEST", "4", white, half},
      {"VDL_SEAMTEST", "1x", white, half},
      {"VDL_SEAMTEST", "", white, half},
  };
  for (const seam_case& c : edges) {
    SCOPED_TRACE(std::string(c.name) + "=\"" + c.value + "\"");
    setenv(c.name, c.value, 1);
    soft_raster_settings_reload();
    testing::internal::CaptureStderr();
    draw();
    const std::string log = testing::internal::GetCapturedStderr();
    unsetenv(c.name);
    soft_raster_settings_reload();
    EXPECT_EQ(at(15, 15), c.at_a);
    EXPECT_EQ(at(35, 15), c.at_b);
    const bool refused = c.at_a == white && c.at_b == half;
    const std::string line = std::string("[3D] ") + c.name + "=\"" + c.value + "\" is not " +
                             (std::strcmp(c.name, "VDL_SEAMTEST") == 0 ? "1, 2 or 3" : "a model number") +
                             "; ignored\n";
    if (refused) {
      EXPECT_NE(log.find(line), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find(c.name), std::string::npos) << log;
    }
  }
}

TEST_F(RasterTest, FillBudgetSkipsTheLastDrawsAndSaysSo) {
  // Each strip of 16 rows may spend 2^26 / 30 = 2,236,962 steps: one per row
  // of a triangle plus one per pixel. A full-picture rectangle (two
  // triangles) costs 32 + 16 x 640 = 10,272 in every strip, so 217 of them
  // (2,229,024) fit, leaving 7,938. With a 218th its first triangle (above
  // the diagonal) is still drawn; its second one only where the first left
  // budget: in strips 7..29 (the first triangle has at most 7,672 pixels
  // there), not in strips 0..6: 7 draws skipped. A 219th is skipped in all
  // 30 strips: 37. A 14-row rectangle 565 wide in strip 0 after the 217
  // costs 2 x 14 + 14 x 565 = 7,938: the whole rest of strip 0, so that a
  // full-picture polygon after it is skipped there (and in strips 1..6 its
  // second triangle, as before: 7 again).
  const u32 fourth = rgb(126, 63, 31), fifth = rgb(31, 189, 94);  // shade 64 draws at 63/64
  struct budget_case {
    int polys;
    bool spend_strip_0;  // the 14-row rectangle after polygon 216
    int skipped;         // 0: no line
    u32 top_left, top_right, bottom_left;
  };
  const budget_case cases[] = {
      {217, false, 0, fifth, fifth, fifth},
      {218, false, 7, fourth, fifth, fifth},
      {219, false, 37, fourth, fifth, fifth},
      {218, true, 7, rgb(15, 15, 15), fourth, fifth},
  };
  for (const budget_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.polys) + (c.spend_strip_0 ? " after strip 0 was spent" : ""));
    SetUp();
    f->palette[3 << 8] = rgb(0x10, 0x10, 0x10);
    f->palette[4 << 8] = rgb(0x80, 0x40, 0x20);
    f->palette[5 << 8] = rgb(0x20, 0xC0, 0x60);
    // Polygon 216, the last within the budget, is bank 4 and polygon 217
    // bank 5 (with 217 polygons, 216 is the last: bank 5); the rest bank 3.
    for (int k = 0; k < c.polys; ++k) {
      const s32 bank = k == 216 ? (c.polys == 217 ? 5 : 4) : (k == 217 ? 5 : 3);
      if (k == 217 && c.spend_strip_0) rect(0, 0, 565, 14, 0, 0, 64, 3);
      rect(0, 0, 640, 480, 0, 0, 64, bank);
    }
    testing::internal::CaptureStderr();
    draw();
    const std::string log = testing::internal::GetCapturedStderr();
    if (c.skipped) {
      EXPECT_NE(log.find("[3D] software picture: fill budget spent, " + std::to_string(c.skipped) +
                         " polygon draws skipped\n"),
                std::string::npos)
          << log;
    } else {
      EXPECT_EQ(log.find("fill budget"), std::string::npos) << log;
    }
    EXPECT_EQ(at(5, 5), c.top_left);       // strip 0, below the diagonal
    EXPECT_EQ(at(600, 5), c.top_right);    // strip 0, above it
    EXPECT_EQ(at(5, 470), c.bottom_left);  // strip 29
  }
}

namespace {

// A varied frame made directly as built polygons: every texture, stencil,
// colour-mode, mixing and viewport rule, polygons from sub-pixel to larger
// than the picture, fans of up to 8 vertices, steep perspective, overlapping
// depths of shared and separate entries, and values a damaged frame may hold
// (not finite, huge, bad counts and order entries).
void random_frame(built_frame* f, scene::roms& R, u32 seed) {
  scene::lcg rng{seed};
  scene::clear_frame(f);
  // Random texels in the first 4 MB, tiles mapped anywhere there with random
  // flips and swaps.
  for (u32 i = 0; i < (4u << 20); i += 4) {
    const u32 w = rng.next() * 2654435761u;
    std::memcpy(&R.tex[i], &w, 4);
  }
  for (u32 j = 0; j < scene::MAP_ENTRIES; ++j) {
    R.map[j] = (rng.next() % (4u << 12)) * 256 + (j % 4 == 0 ? 0 : 0x1000000);
    R.attr[j] = u8(rng.next() & 7);
  }
  for (u32 i = 0; i < 32768; ++i) f->palette[i] = rng.next() & 0xFFFFFF;
  for (auto& w : f->k7b3_sram) w = u16(rng.next() | rng.next());  // mostly set bits
  for (u32 i = 0; i < 8192; ++i) f->depth_cue[i] = (i % 3 == 0) ? 0 : u8(rng.next());
  // 2D layer: opaque blocks and stray transparent pens.
  for (u32 y = 0; y < PIC_H; ++y)
    for (u32 x = 0; x < PIC_W; ++x) {
      const bool block = ((x / 40 + y / 24) % 5) == 0;
      f->layer2d[y * PIC_W + x] = u16((rng.next() & 0x7FFF) | (block ? 0x8000 : 0));
    }
  for (int i = 0; i < 256; ++i) {
    f->gamma_r[i] = u8(255 - i);
    f->gamma_g[i] = u8(i * i / 255);
    f->gamma_b[i] = u8(i);
  }
  const u32 weird[] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x4F000000, 0xCF000001, 0x4B000000, 0};
  for (s32 i = 0; i < 2600; ++i) {
    const u32 kind = rng.next() % 100;
    float size;
    if (kind < 70)
      size = 0.3f + rng.unit() * 12;  // most are small
    else if (kind < 95)
      size = 12 + rng.unit() * 50;
    else if (kind < 99)
      size = 60 + rng.unit() * 340;
    else
      size = 2000 + rng.unit() * 1e6f;
    const int count = (rng.next() % 4 == 0) ? 3 + int(rng.next() % 6) : (rng.next() % 2 ? 3 : 4);
    const float cx = rng.unit() * 760 - 60, cy = rng.unit() * 580 - 50;
    const float turn = rng.unit() * 6.2831853f;
    std::vector<vtx> vs;
    for (int k = 0; k < count; ++k) {
      const float a = turn + (float(k) + rng.unit() * 0.7f) * 6.2831853f / float(count);
      const float r = size * (0.5f + rng.unit() * 0.5f);
      const float q = (rng.next() % 3 == 0) ? 0.01f + rng.unit() * 0.2f : 0.2f + rng.unit() * 1.8f;
      vs.push_back({cx + r * std::cos(a), cy + r * 0.8f * std::sin(a), q, rng.unit() * 4096 - 300,
                    rng.unit() * 2048 - 100, rng.unit() * 90 - 10});
    }
    if (rng.next() % 9 == 0) vs[1] = vs[0];  // a zero-area triangle in the fan
    if (rng.next() % 60 == 0) vs[rng.next() % vs.size()].x = bits_f32(weird[rng.next() % 7]);
    if (rng.next() % 60 == 0) vs[rng.next() % vs.size()].q = bits_f32(weird[rng.next() % 7]);
    built_poly& p = scene::add_poly(f, vs, s32(rng.next() % 128), s32(rng.next() % 700));
    p.stencil = rng.next() % 5 == 0;
    p.cmode = s32(rng.next() % 8);
    p.tbase = s32((rng.next() % 32) << 12);
    p.blend = rng.next() % 7 == 0;
    p.alpha = rng.next() % 6 == 0;
    p.fog = rng.next() % 2;
    p.model = s32(rng.next() % 12);
    p.zkey = s32(((rng.next() % 3) << 21) | (rng.next() & 0x1FFFFF));
    if (rng.next() % 6 == 0) {
      // Smaller and moved viewports.
      p.vp_size_x = s32(40 + rng.next() % 280);
      p.vp_size_y = s32(30 + rng.next() % 210);
      p.vp_offset_x = s32(rng.next() % 200) - 100;
      p.vp_offset_y = s32(rng.next() % 160) - 80;
    }
    if (rng.next() % 150 == 0) p.count = s32(rng.next() % 12) - 2;
  }
  // Quads sharing edges through pixel centres and pixel corners, and a few
  // exactly on the picture's and viewports' borders.
  for (int k = 0; k < 48; ++k) {
    const float x0 = float(k % 8) * 80 + ((k & 1) ? 0.5f : 0.0f), y0 = float(k / 8) * 80 + ((k & 2) ? 0.5f : 0.0f);
    const float x1 = x0 + 40 + float(k % 3), y1 = y0 + 30 + float(k % 5);
    const float q0 = 0.3f + 0.1f * float(k % 4), q1 = 1.0f;
    scene::add_poly(
        f, {{x0, y0, q0, 0, 0, 40}, {x1, y0, q1, 64, 0, 50}, {x1, y1, q0, 64, 64, 60}, {x0, y1, q1, 0, 64, 20}}, s32(k),
        s32(k / 2));
    scene::add_poly(
        f,
        {{x1, y0, q1, 0, 0, 40}, {x1 + 20, y0, q1, 64, 0, 50}, {x1 + 20, y1, q0, 64, 64, 60}, {x1, y1, q0, 0, 64, 20}},
        s32(k), s32(k / 2));
  }
  scene::add_poly(f, {{0, 0, 1, 0, 0, 64}, {640, 0, 1, 0, 0, 64}, {640, 480, 1, 0, 0, 64}}, 3, 900);
  scene::add_poly(f, {{-0.5f, 479.5f, 1, 0, 0, 64}, {639.5f, -0.5f, 1, 0, 0, 64}, {640.5f, 480.5f, 1, 0, 0, 64}}, 4,
                  901)
      .blend = 1;
  const s32 n = f->poly_count;
  // Draw order: a shuffle, with a few entries out of range.
  for (s32 i = n - 1; i > 0; --i) std::swap(f->order[i], f->order[rng.next() % u32(i + 1)]);
  for (int k = 0; k < 10; ++k) f->order[rng.next() % n] = 0x80000000u + rng.next();
}

}  // namespace

TEST_F(RasterTest, VariedFramesMatchStoredPicturesInEveryBandCount) {
  // One varied frame drawn with different frame parameters, depth settings
  // and debug pictures. Each picture must be the same in every number of
  // parallel bands, and equal to the stored checksum of the picture.
  random_frame(f.get(), R, 2024);
  struct variant {
    const char* what;
    bool depth;
    const char* env_name;
    const char* env_value;
    u64 checksum;
  };
  const variant variants[] = {
      {"plain", true, nullptr, nullptr, 0x7879bcc7d5df03feull},
      {"all effects", true, nullptr, nullptr, 0x48288d0bc28e258bull},
      {"all effects, depth test off", false, nullptr, nullptr, 0x4922ec1a1a331a04ull},
      {"blend without alpha level", true, nullptr, nullptr, 0x9887ff97a4f4a6e4ull},
      {"seam test 1", true, "VDL_SEAMTEST", "1", 0x6e0a2d578d4fadbdull},
      {"seam test 2", true, "VDL_SEAMTEST", "2", 0x1797731467ca7cc6ull},
      {"seam test 3", true, "VDL_SEAMTEST", "3", 0x07f8a438812d55a7ull},
      {"hidden model", true, "VDL_HIDEMODEL", "4", 0x5bd36a73690537a7ull},
  };
  for (size_t k = 0; k < std::size(variants); ++k) {
    const variant& c = variants[k];
    std::fill(f->params, f->params + FP_COUNT, 0);
    f->params[FP_LAYERS] = 1;
    f->params[FP_BACKGROUND] = s32(rgb(0x10, 0x20, 0x30));
    if (k == 1 || k == 2) {
      f->params[FP_LAYERS] = 5;
      f->params[FP_DEPTH_CUE] = 1;
      f->params[FP_FOG_R] = 0xC0, f->params[FP_FOG_G] = 0x80, f->params[FP_FOG_B] = 0x40;
      f->params[FP_PCOL_R] = 0xF0, f->params[FP_PCOL_G] = 0xFF, f->params[FP_PCOL_B] = 0xA0;
      f->params[FP_FADE_MODE] = 3, f->params[FP_FADE] = 0x40;
      f->params[FP_FADE_R] = 0x20, f->params[FP_FADE_G] = 0xFF, f->params[FP_FADE_B] = 0x00;
      f->params[FP_ALPHA_LEVEL] = 0x70, f->params[FP_ALPHA_PEN] = 0x33;
    }
    if (k == 3) f->params[FP_LAYERS] = 5;
    vdl_depth_set(c.depth);
    if (c.env_name) setenv(c.env_name, c.env_value, 1);
    soft_raster_settings_reload();
    soft_raster_bands(1);
    draw();
    const u64 one_band = fnv(pic);
    for (int bands : {2, 3, 4, 5, 8, 16}) {
      soft_raster_bands(bands);
      draw();
      EXPECT_EQ(fnv(pic), one_band) << c.what << ", " << bands << " bands";
    }
    if (one_band != c.checksum) {
      soft_raster_bands(1);
      draw();
      const std::string path = save_ppm((std::string("varied_") + char('0' + int(k)) + ".ppm").c_str());
      ADD_FAILURE() << c.what << ": checksum " << std::hex << one_band << " differs from " << c.checksum
                    << "; written to " << path;
    }
    if (c.env_name) unsetenv(c.env_name);
    soft_raster_settings_reload();
  }
  vdl_depth_set(1);
}

TEST_F(RasterTest, CrowdedCubeSceneMatchesStoredPicture) {
  // The renderer benchmark's frame: 10,000 lit, textured cubes (some
  // straddling the near plane) and the 2D layer, about 30,000 polygons.
  scene::write_cube(R);
  scene::cube_scene(f.get(), 10000, 11);
  scene::set_reg(f.get(), 0x3E, 0x05);
  build(f.get());
  ASSERT_GT(f->poly_count, 25000);
  soft_raster_bands(1);
  draw();
  const u64 one_band = fnv(pic);
  for (int bands : {2, 4, 16}) {
    soft_raster_bands(bands);
    draw();
    EXPECT_EQ(fnv(pic), one_band) << bands << " bands";
  }
  const u64 stored = 0x30859990f9633957ull;
  if (one_band != stored) {
    const std::string path = save_ppm("crowded_cubes.ppm");
    ADD_FAILURE() << "checksum " << std::hex << one_band << " differs from " << stored << "; written to " << path;
  }
}

TEST_F(RasterTest, CrowdsOfTallSliversMatchStoredPicture) {
  // 1,500 thin triangles from the top of the picture to the bottom, in
  // every texture, stencil and mixing mode, overlapping in depth: every row
  // holds thousands of short spans.
  random_frame(f.get(), R, 77);
  f->poly_count = 0;
  scene::lcg rng{31};
  for (int i = 0; i < 1500; ++i) {
    const float x = rng.unit() * 700 - 30, w = 0.5f + rng.unit() * 5, lean = rng.unit() * 80 - 40;
    const float q0 = 0.05f + rng.unit() * 2, q1 = 0.05f + rng.unit() * 2;
    built_poly& p =
        add({{x, -12.0f + rng.unit() * 8, q0, rng.unit() * 512, rng.unit() * 512, rng.unit() * 70},
             {x + w + lean, 490.0f + rng.unit() * 8, q1, rng.unit() * 512, rng.unit() * 512, rng.unit() * 70},
             {x + lean, 486.0f, q1, rng.unit() * 512, rng.unit() * 512, rng.unit() * 70}},
            s32(rng.next() % 128), s32(rng.next() % 300));
    p.stencil = rng.next() % 5 == 0;
    p.cmode = s32(rng.next() % 8);
    p.blend = rng.next() % 6 == 0;
    p.alpha = rng.next() % 6 == 0;
    p.fog = rng.next() % 2;
    p.zkey = s32((rng.next() % 2) << 21);
  }
  f->params[FP_LAYERS] = 5;
  f->params[FP_DEPTH_CUE] = 1;
  f->params[FP_ALPHA_LEVEL] = 0x50;
  f->params[FP_ALPHA_PEN] = 0x21;
  soft_raster_bands(1);
  draw();
  const u64 one_band = fnv(pic);
  for (int bands : {2, 4}) {
    soft_raster_bands(bands);
    draw();
    EXPECT_EQ(fnv(pic), one_band) << bands << " bands";
  }
  const u64 stored = 0x1faba05ec1c306d0ull;
  if (one_band != stored) {
    const std::string path = save_ppm("tall_slivers.ppm");
    ADD_FAILURE() << "checksum " << std::hex << one_band << " differs from " << stored << "; written to " << path;
  }
}
