// The GPU renderer on a real OpenGL 4.3 core context (EGL offscreen, Mesa's
// software OpenGL): its picture against the software rasteriser's for the
// same built frame, feature by feature and on composite scenes from the
// polygon builder; the VR path, the internal size and read-backs, the set-up
// failures and settings, and built frames full of garbage.
//
// The two pictures may differ where the rasterisers round differently: a
// pixel centre or a texel coordinate that lies within float precision of an
// edge or a texel boundary (one pixel or one texel over), and blending, which
// the GPU rounds to nearest where the software truncates (one step). The
// thresholds below are stated per test. On a failed comparison both pictures
// are written as PPM files into the test's temporary folder.
#include "video/gl_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/gpu_gate.h"
#include "core/screenshots.h"
#include "core/types.h"
#include "ui/tests/gl_context.h"
#include "video/builder.h"
#include "video/render.h"
#include "video/render_roms.h"
#include "video/render_settings.h"
#include "video/renderer_view.h"
#include "video/tests/render_scene.h"
#include "vr/front_end.h"

namespace {

constexpr size_t NPIX = size_t(PIC_W) * PIC_H;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

u32 rgb(u32 r, u32 g, u32 b) { return r << 16 | g << 8 | b; }

using scene::vtx;

// How far the GPU picture may stray from the software one: at most
// `beyond_step` pixels more than `step` apart in some channel, at most
// `over16` pixels more than 16 apart, and a mean channel difference of at
// most `mean` (in 1/255).
struct limits {
  int step;
  long beyond_step;
  double over16;
  double mean;
};

// The renderer ROMs every test uses, installed before the renderer is set up
// (it uploads the texture ROM and the tile map then): the cube model and its
// checks (u 0..191, v 0..31), a pen pattern (u 0..255, v 64..127), tile 0x1234
// (texel r x 16 + c) under the five flip and swap attributes (v 128..143,
// u 0..79), and tile 0x2345 (texel 255 - i) at the texture-base rows 0x1000
// and on.
void install_roms(scene::roms& r) {
  r.reset();
  scene::write_cube(r);
  for (u32 v = 64; v < 128; ++v)
    for (u32 u = 0; u < 256; ++u) r.texel(u, v) = u8((u * 7) ^ (v * 13));
  for (u32 i = 0; i < 256; ++i) {
    r.tex[0x1234 * 256 + i] = u8(i);
    r.tex[0x2345 * 256 + i] = u8(255 - i);
  }
  const u8 attrs[5] = {0, 1, 2, 4, 7};
  for (u32 b = 0; b < 5; ++b) {
    r.map[(8 << 8) | b] = 0x1234 * 256;
    r.attr[(8 << 8) | b] = attrs[b];
  }
  for (u32 b = 0; b < 16; ++b) r.map[0x10000 | b] = 0x2345 * 256;
  // Map entries 0x10004-0x10007 hold tile 0x12345, above 65535, with texels
  // of their own: tile 0x2345 (its low 16 bits) holds others.
  for (u32 i = 0; i < 256; ++i) r.tex[0x12345 * 256 + i] = u8(i * 3 + 40);
  for (u32 b = 4; b < 8; ++b) r.map[0x10000 | b] = 0x12345 * 256;
}

// The composite scene: lit, textured cubes crowded close to the eye with a
// translucent immediate polygon, a direct quad and a row of 2D text; with
// `effects` also a fade, blend registers, alpha level and polygon colour.
// Needs the polygon builder (`build`) afterwards.
void composite_scene(built_frame* f, int effects) {
  scene::cube_scene(f, 150, 7 + u32(effects), 4.0f, 14.0f);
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
  scene::add_entry(f, e);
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
  scene::add_entry(f, e);
  std::memset(f->text_vram + 128, 0x12, 128);
  for (u32 c = 0; c < 40; ++c) f->text_vram[0x1E000 + c * 2 + 1] = 1;
  scene::set_reg(f, 0x3E, 0x05);
  scene::set_reg(f, 0x36, 0x01);
  if (effects) {
    scene::set_reg(f, 0x34, 0x03);
    scene::set_reg(f, 0x32, 0x30);
    scene::set_reg(f, 0x2C, 0xFF);
    scene::set_reg(f, 0x22, 0x50);
    scene::set_reg(f, 0x1E, 0x04);
    scene::set_reg(f, 0x00, 0xFF);
    scene::set_reg(f, 0x02, 0xC0);
    scene::set_reg(f, 0x04, 0x80);
    scene::set_reg(f, 0x2A, 0x60);
    scene::set_reg(f, 0x28, 0x01);
  }
}

// The picture as a PPM file in the test's temporary folder.
std::string save(const std::string& name, const std::vector<u32>& pic) {
  const std::string path = testing::TempDir() + name;
  char why[200];
  EXPECT_EQ(ppm_write(path.c_str(), pic.data(), why, sizeof why), 1) << why;
  return path;
}

// Members are public: the feature table's set-up steps use them.
class GpuTest : public ::testing::Test {
 public:
  scene::roms& R = scene::shared_roms();
  scene::frame_ptr f = scene::alloc_frame();
  std::vector<u32> soft = std::vector<u32>(NPIX), gpu = std::vector<u32>(NPIX);
  std::unique_ptr<gl_test::Target> out;

  void SetUp() override {
    std::string why;
    if (!gl_test::open_context(&why)) GTEST_SKIP() << "no OpenGL context: " << why;
    unsetenv("VDL_GPU");
    unsetenv("VDL_RES");
    unsetenv("VDL_WIDE");
    install_roms(R);
    vdl_gl_set_view(&qvr_renderer_view);
    qvr_flat_view = 1;
    qvr_world_scale = 1.0f;
    qvr_view_distance = 0.0f;
    qvr_scene_prepare(nullptr);
    vdl_depth_set(1);
    vdl_gl_set_filter(0);
    testing::internal::CaptureStderr();
    const int ready = vdl_gl_init();
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(ready, 1) << log;
    out = std::make_unique<gl_test::Target>(PIC_W, PIC_H);
    ASSERT_TRUE(out->complete());
    fresh_frame();
  }
  void TearDown() override {
    out.reset();
    qvr_scene_prepare(nullptr);
    vdl_gl_set_view(nullptr);
  }

  // A frame with 3D polygons on, the 2D layer off, the ramp palette and a
  // background colour.
  void fresh_frame() {
    scene::clear_frame(f.get());
    scene::palette_ramp(f.get());
    f->params[FP_LAYERS] = 1;
    f->params[FP_BACKGROUND] = s32(rgb(0x10, 0x18, 0x30));
  }
  built_poly& add(const std::vector<vtx>& vs, s32 bank = 1, s32 entry = -1) {
    return scene::add_poly(f.get(), vs, bank, entry);
  }
  // A rectangle whose texture coordinates run from (u0, v0) to (u1, v1).
  built_poly& rect(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, s32 bank = 1,
                   float q = 1, float s = 64) {
    return add({{x0, y0, q, u0, v0, s}, {x1, y0, q, u1, v0, s}, {x1, y1, q, u1, v1, s}, {x0, y1, q, u0, v1, s}}, bank);
  }

  // Draws the frame in software and on the GPU (through the front end's
  // entry, into a 640 x 480 target) and reads the GPU picture back.
  void draw_both() {
    ++vdl_render_frames;  // a frame end: the frame was filled anew
    vdl_soft_raster(f.get(), soft.data());
    qvr_scene_prepare(f.get());
    qvdl_draw(kIdentity, kIdentity, PIC_W, PIC_H, out->fbo);
    vdl_gl_read(gpu.data());
  }
  gate_stats compare() const {
    gate_stats st;
    gate_compare(soft.data(), gpu.data(), &st);
    return st;
  }
  // Pixels whose largest channel difference exceeds `limit`.
  long over(int limit) const {
    long n = 0;
    for (size_t i = 0; i < NPIX; ++i)
      for (int sh = 0; sh <= 16; sh += 8) {
        const int a = int((soft[i] >> sh) & 0xFF), b = int((gpu[i] >> sh) & 0xFF);
        if (std::abs(a - b) > limit) {
          ++n;
          break;
        }
      }
    return n;
  }
  std::string describe(const char* what, const gate_stats& st) const {
    char text[200];
    std::snprintf(text, sizeof text, "%s: mean %.4f/255, %ld px differ, %ld px > 16, max %d", what,
                  double(st.sum) / 921600.0, st.differ, st.over16, st.max);
    return text;
  }
  // Checks the comparison against the limits; on a failure writes both
  // pictures into the test's temporary folder.
  void expect_close(const std::string& name, const limits& lim) {
    const gate_stats st = compare();
    const std::string what = describe(name.c_str(), st);
    const long loose = over(lim.step);
    const bool good =
        loose <= lim.beyond_step && double(st.over16) <= lim.over16 && double(st.sum) / 921600.0 <= lim.mean;
    EXPECT_TRUE(good) << what << "; " << loose << " px more than " << lim.step << " apart (limits: " << lim.beyond_step
                      << " px, " << lim.over16 << " px > 16, mean " << lim.mean << ")";
    if (!good)
      ADD_FAILURE() << "pictures: " << save(name + "_soft.ppm", soft) << " and " << save(name + "_gpu.ppm", gpu);
    else
      std::printf("%s\n", what.c_str());
  }
  u32 gpu_at(int x, int y) const { return gpu[size_t(y) * PIC_W + size_t(x)]; }
  u32 soft_at(int x, int y) const { return soft[size_t(y) * PIC_W + size_t(x)]; }
};

TEST_F(GpuTest, NothingDrawnReadsBlackAndNoFrameClearsToBlack) {
  // Before anything was drawn the read-back is black; without a current
  // frame the front end's draw clears its target to black.
  std::vector<u32> pic(NPIX, 0x123456);
  vdl_gl_read(pic.data());
  EXPECT_EQ(std::count(pic.begin(), pic.end(), 0u), long(NPIX));
  std::vector<u8> full(NPIX * 3, 7);
  EXPECT_EQ(vdl_gl_read_full(full.data(), full.size()), 0);

  out->clear(0.2f, 0.4f, 0.6f, 1.0f);
  qvdl_draw(kIdentity, kIdentity, PIC_W, PIC_H, out->fbo);
  const std::vector<u32> px = out->read();
  EXPECT_EQ(std::count(px.begin(), px.end(), 0xFF000000u), long(NPIX));
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

// Hand-made polygons, one feature each. Coordinates keep pixel centres and
// texel boundaries off the edges, so the pictures agree to blending's
// rounding: at most 1 per channel (alpha and blend mixing), with a handful
// of pixels allowed more where a texel coordinate falls within float
// precision of a texel boundary.
TEST_F(GpuTest, FeaturesMatchTheSoftwarePicture) {
  struct feature {
    const char* name;
    std::function<void(GpuTest&)> set_up;
  };
  const std::vector<feature> features = {
      {"perspective_texture_and_shade",
       [](GpuTest& t) {
         // q falls from 1 to 0.25 to the right; shade runs past 63.
         t.add({{20.3f, 30.2f, 1, 0.3f, 64.2f, 0},
                {400.7f, 40.1f, 0.25f, 255.6f, 64.2f, 80},
                {380.2f, 300.6f, 0.25f, 255.6f, 127.7f, 80},
                {30.4f, 280.9f, 1, 0.3f, 127.7f, 0}},
               3);
       }},
      {"colour_modes",
       [](GpuTest& t) {
         for (int m = 0; m < 8; ++m)
           t.rect(10.3f + 78 * m, 40.2f, 80.6f + 78 * m, 400.7f, 0.37f, 70.21f, 60.71f, 100.93f, 4 + m).cmode = m;
       }},
      {"tile_flips_and_texture_base",
       [](GpuTest& t) {
         t.rect(10.2f, 20.3f, 610.7f, 200.6f, 0.13f, 128.21f, 79.83f, 143.77f, 2);
         t.rect(10.2f, 250.3f, 610.7f, 450.6f, 0.13f, 0.21f, 63.83f, 15.77f, 2).tbase = 0x1000;
       }},
      {"texture_tiles_above_65535",
       [](GpuTest& t) { t.rect(10.2f, 20.3f, 610.7f, 460.6f, 64.13f, 0.21f, 127.83f, 15.77f, 2).tbase = 0x1000; }},
      {"stencil",
       [](GpuTest& t) {
         scene::lcg rng{5};
         for (u32 k = 0; k < 64 * 128; ++k) t.f->k7b3_sram[k] = u16(rng.next());
         // Texel columns beyond 1,024 too, where the stencil word's column
         // part reaches into its row part.
         t.rect(15.3f, 10.2f, 620.6f, 470.7f, 0.21f, 0.37f, 2047.73f, 63.61f, 5).stencil = 1;
       }},
      {"polygon_colour_and_fade",
       [](GpuTest& t) {
         s32* P = t.f->params;
         P[FP_PCOL_R] = 0x80, P[FP_PCOL_G] = 0xFF, P[FP_PCOL_B] = 0x10;
         P[FP_FADE_MODE] = 1, P[FP_FADE] = 0x30;
         P[FP_FADE_R] = 0xFF, P[FP_FADE_G] = 0x00, P[FP_FADE_B] = 0x80;
         t.rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6, 1, 48);
       }},
      {"fade_mode_bit_1_alone_leaves_the_polygons",
       [](GpuTest& t) {
         s32* P = t.f->params;
         P[FP_FADE_MODE] = 2, P[FP_FADE] = 0x30;
         P[FP_FADE_R] = 0xFF, P[FP_FADE_G] = 0x00, P[FP_FADE_B] = 0x80;
         t.rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6, 1, 48);
       }},
      {"polygon_colour_in_blue_alone",
       [](GpuTest& t) {
         // Red and green multiply by 0: the colour is on though only its
         // last channel is set.
         t.f->params[FP_PCOL_B] = 0x40;
         t.rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6, 1, 48);
       }},
      {"full_fade_leaves_the_polygons_in_the_fade_colour",
       [](GpuTest& t) {
         s32* P = t.f->params;
         P[FP_FADE_MODE] = 1, P[FP_FADE] = 255;
         P[FP_FADE_R] = 0x40, P[FP_FADE_G] = 0xC0, P[FP_FADE_B] = 0x20;
         t.rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
       }},
      {"alpha_level_alpha_pen_and_blend",
       [](GpuTest& t) {
         s32* P = t.f->params;
         P[FP_ALPHA_LEVEL] = 0x60;
         P[FP_ALPHA_PEN] = 0x21;  // the cube texture's dark checks
         t.rect(10.3f, 10.2f, 400.6f, 300.7f, 0.21f, 64.37f, 255.73f, 127.61f, 7);
         t.rect(100.3f, 100.2f, 300.6f, 250.7f, 0.21f, 0.37f, 63.73f, 31.61f, 8).alpha = 1;
         t.rect(200.3f, 150.2f, 500.6f, 400.7f, 0.21f, 0.37f, 95.73f, 31.61f, 9);  // alpha pen
         t.rect(250.3f, 50.2f, 600.6f, 200.7f, 0.21f, 64.37f, 255.73f, 127.61f, 10).blend = 1;
       }},
      {"blend_without_alpha_level",
       [](GpuTest& t) {
         t.rect(10.3f, 10.2f, 400.6f, 300.7f, 0.21f, 64.37f, 255.73f, 127.61f, 7);
         built_poly& p = t.rect(200.3f, 150.2f, 500.6f, 400.7f, 0.21f, 0.37f, 95.73f, 31.61f, 9);
         p.blend = 1;
         p.alpha = 1;
       }},
      {"depth_test",
       [](GpuTest& t) {
         // Near A (entry 0) first; later and farther: B of another entry
         // (hidden where it overlaps A), C within the tolerance, D of
         // another priority group, E of the same entry (all drawn).
         t.rect(100.3f, 100.2f, 300.6f, 300.7f, 0.21f, 64.37f, 60.73f, 120.61f, 2, 1.0f).entry = 0;
         t.rect(200.3f, 200.2f, 400.6f, 400.7f, 0.21f, 64.37f, 60.73f, 120.61f, 3, 0.5f).entry = 1;
         t.rect(250.3f, 50.2f, 350.6f, 150.7f, 0.21f, 64.37f, 60.73f, 120.61f, 4, 0.99f).entry = 2;
         built_poly& d = t.rect(50.3f, 250.2f, 150.6f, 350.7f, 0.21f, 64.37f, 60.73f, 120.61f, 5, 0.5f);
         d.entry = 3;
         d.zkey = 1 << 21;
         t.rect(120.3f, 120.2f, 180.6f, 180.7f, 0.21f, 64.37f, 60.73f, 120.61f, 6, 0.5f).entry = 0;
       }},
      {"viewport_offsets",
       [](GpuTest& t) {
         built_poly& p = t.rect(40.3f, 30.2f, 360.6f, 270.7f, 0.21f, 64.37f, 255.73f, 127.61f, 3);
         p.vp_size_x = 200, p.vp_size_y = 150;
         p.vp_offset_x = 30, p.vp_offset_y = -20;
       }},
      {"two_d_layer",
       [](GpuTest& t) {
         built_frame* F = t.f.get();
         F->params[FP_LAYERS] = 5;
         for (u32 y = 40; y < 300; ++y)
           for (u32 x = 40; x < 600; ++x)
             if (((x / 7) + (y / 5)) & 1) F->layer2d[y * PIC_W + x] = u16(0x8000 | (3 << 8) | ((x + y) & 0xFF));
         scene::set_reg(F, 0x2A, 0x50);  // 2D blend strength
         scene::set_reg(F, 0x28, 0x03);  // blend colour number
         scene::set_reg(F, 0x24, 0x40);  // and the range 0x40..0x5F
         scene::set_reg(F, 0x26, 0x5F);
         scene::set_reg(F, 0x34, 0x02);  // fade of the 2D layer
         scene::set_reg(F, 0x32, 0x40);
         scene::set_reg(F, 0x2C, 0xFF);  // the fade colour, each channel its own
         scene::set_reg(F, 0x2E, 0x60);
         scene::set_reg(F, 0x30, 0x90);
         t.rect(100.3f, 100.2f, 400.6f, 350.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
         t.rect(350.3f, 20.2f, 550.6f, 200.7f, 0.21f, 64.37f, 255.73f, 127.61f, 7).poc = 7;
         t.rect(450.3f, 150.2f, 620.6f, 320.7f, 0.21f, 64.37f, 255.73f, 127.61f, 8).blend = 1;
       }},
      {"two_d_layer_under_a_polygon_fade_alone",
       [](GpuTest& t) {
         // Fade mode bit 0 fades the polygons; the 2D layer keeps its colours.
         built_frame* F = t.f.get();
         F->params[FP_LAYERS] = 5;
         F->params[FP_FADE_MODE] = 1, F->params[FP_FADE] = 0x90;
         F->params[FP_FADE_R] = 0x20, F->params[FP_FADE_G] = 0xE0, F->params[FP_FADE_B] = 0x70;
         for (u32 y = 40; y < 300; ++y)
           for (u32 x = 40; x < 600; ++x)
             if (((x / 7) + (y / 5)) & 1) F->layer2d[y * PIC_W + x] = u16(0x8000 | (3 << 8) | ((x + y) & 0xFF));
         scene::set_reg(F, 0x34, 0x01);
         scene::set_reg(F, 0x32, 0x90);
         scene::set_reg(F, 0x2C, 0x20);
         scene::set_reg(F, 0x2E, 0xE0);
         scene::set_reg(F, 0x30, 0x70);
         t.rect(100.3f, 100.2f, 400.6f, 350.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
       }},
      {"gamma",
       [](GpuTest& t) {
         for (int i = 0; i < 256; ++i) {
           t.f->gamma_r[i] = u8(255 - i);
           t.f->gamma_g[i] = u8(std::sqrt(i / 255.0) * 255);
           t.f->gamma_b[i] = u8(i / 2);
         }
         t.rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
       }},
  };
  // Blending: the GPU blender weighs with an 8-bit alpha and rounds to
  // nearest, the software truncates: up to 2 apart.
  const limits lim{2, 40, 10, 0.25};
  for (const feature& ft : features) {
    SCOPED_TRACE(ft.name);
    fresh_frame();
    ft.set_up(*this);
    draw_both();
    EXPECT_GT(long(NPIX) - std::count(soft.begin(), soft.end(), soft[0]), 10000) << "polygons drawn";
    expect_close(std::string("gpu_feature_") + ft.name, lim);
  }
}

// Where the mix is exact the GPU must give the very value the rules fix:
// over a black background a polygon drawn with alpha level L keeps
// (255 - L) / 256 of its colour, a blend polygon half of it, and a 2D pixel
// of the blend colour number (register 0x2A = L) (255 - L) / 256 of its
// own. A polygon's colour is shaded first: full shade is clamped to 63,
// colour x 63 >> 6. The colours are chosen so that each exact product lies
// at least 0.2 from a rounding boundary (rounding to nearest and truncating
// agree) while the product with 255 as the divisor lands on the next
// integer, so a divisor of 255 shows; the shaded channels are even, so
// their halves are whole.
TEST_F(GpuTest, AlphaBlendAndTwoDBlendOverBlackAreExact) {
  const u32 texel_colour = rgb(0xFC, 0x7C, 0xE4);
  const u32 shaded = rgb(0xFC * 63 >> 6, 0x7C * 63 >> 6, 0xE4 * 63 >> 6);  // 248, 122, 224
  const u32 level = 0x61, keep = 255 - level;                              // 158
  auto part = [&](u32 c, u32 k) {
    return ((c >> 16 & 0xFF) * k / 256) << 16 | ((c >> 8 & 0xFF) * k / 256) << 8 | (c & 0xFF) * k / 256;
  };
  ASSERT_EQ(part(shaded, keep), rgb(153, 75, 138));  // 153.06, 75.30, 138.25
  ASSERT_EQ(part(shaded, 128), rgb(124, 61, 112));
  struct exact_case {
    const char* name;
    bool two_d;
    bool blend;
    u32 colour;  // of the pens drawn
    u32 expected;
  };
  const exact_case cases[] = {
      {"alpha level", false, false, texel_colour, part(shaded, keep)},
      {"blend", false, true, texel_colour, part(shaded, 128)},
      {"2D blend colour number", true, false, shaded, part(shaded, keep)},
  };
  for (const exact_case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_frame();
    f->params[FP_BACKGROUND] = 0;
    for (u32 pen = 0; pen < 256; ++pen) f->palette[9 * 256 + pen] = c.colour;
    if (c.two_d) {
      f->params[FP_LAYERS] = 5;
      scene::set_reg(f.get(), 0x3E, 0x05);
      scene::set_reg(f.get(), 0x2A, level);  // 2D blend strength
      scene::set_reg(f.get(), 0x28, 0x03);   // blend colour number: pens with low nibble 3
      scene::set_reg(f.get(), 0x24, 0xF0);   // a blend range no pen of the block reaches
      scene::set_reg(f.get(), 0x26, 0xF1);
      for (u32 y = 100; y < 300; ++y)
        for (u32 x = 100; x < 500; ++x) f->layer2d[y * PIC_W + x] = u16(0x8000 | 9 << 8 | 0x13);
    } else {
      f->params[FP_ALPHA_LEVEL] = c.blend ? 0 : s32(level);
      built_poly& p = rect(100.3f, 100.2f, 500.6f, 300.7f, 0.21f, 64.37f, 255.73f, 127.61f, 9);
      p.alpha = c.blend ? 0 : 1;
      p.blend = c.blend ? 1 : 0;
    }
    draw_both();
    long soft_wrong = 0, gpu_wrong = 0;
    for (int y = 110; y < 290; ++y)
      for (int x = 110; x < 490; ++x) {
        soft_wrong += soft_at(x, y) != c.expected;
        gpu_wrong += gpu_at(x, y) != c.expected;
      }
    EXPECT_EQ(soft_wrong, 0) << std::hex << soft_at(200, 200) << " for " << c.expected;
    EXPECT_EQ(gpu_wrong, 0) << std::hex << gpu_at(200, 200) << " for " << c.expected;
  }
}

TEST_F(GpuTest, FartherPolygonOfAnotherEntryIsHiddenThoughDrawnLater) {
  // A (entry 0, near) is drawn first; B (entry 1, half as near, same
  // priority group) after it shows only outside A. Of the same priority
  // group but within 2 %, B shows over A.
  const float qs[2] = {0.5f, 0.99f};
  for (float q : qs) {
    fresh_frame();
    rect(100.3f, 100.2f, 300.6f, 300.7f, 0.5f, 64.5f, 0.5f, 64.5f, 2, 1.0f).entry = 0;
    rect(200.3f, 200.2f, 400.6f, 400.7f, 0.5f, 64.5f, 0.5f, 64.5f, 3, q).entry = 1;
    draw_both();
    const u32 a = gpu_at(150, 150), b = gpu_at(350, 350);
    EXPECT_NE(a, b);
    EXPECT_EQ(gpu_at(250, 250), q < 0.9f ? a : b) << q;
    EXPECT_EQ(gpu_at(250, 250), soft_at(250, 250)) << q;
  }
}

TEST_F(GpuTest, CompositeScenesMatchTheSoftwarePicture) {
  // The polygon builder's output for lit, textured cubes crowded close to
  // the eye (overlaps, the depth test, near-plane clipping) with a
  // translucent immediate polygon, a direct quad and the 2D layer; then the
  // same with a fade, blend registers, alpha level and polygon colour.
  // Free geometry puts edges and texel boundaries anywhere, so a few pixels
  // along edges and check boundaries differ wholly. Faces lit at exactly
  // the ambient level have an integral shade, which both rasterisers
  // truncate after their own rounding noise: such pixels are one shade
  // step (colour / 64, up to 4) apart.
  const limits lim{4, 300, 150, 0.5};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    composite_scene(f.get(), k);
    build(f.get());
    ASSERT_GT(f->poly_count, 300);
    draw_both();
    expect_close(k ? "gpu_scene_cubes_fx" : "gpu_scene_cubes", lim);
  }
}

// A projection for the VR path that matches a camera (centre column cx,
// centre row cy, focal length f in pixels): a point lifted with it lands on
// its picture position again. Column-major; clip z stays 0.
void camera_projection(float out[16], float cx, float cy, float focal) {
  const float m[16] = {focal / 320,      0, 0,  0, 0, focal / 240, 0, 0, (320 - cx) / 320,
                       (cy - 240) / 240, 0, -1, 0, 0, 0,           0};
  std::memcpy(out, m, sizeof m);
}
// The front end's flat view camera (centre 320, 240, focal length 500).
const float kFlatCameraProjection[16] = {500.0f / 320, 0, 0, 0, 0, 500.0f / 240, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0};

TEST_F(GpuTest, VrPathPlacesPolygonsAtTheFrontEndsVertices) {
  // With the front end's vertices and a projection of the same camera, the
  // VR path draws the flat picture again (positions take a round trip
  // through metres: edges may move by float rounding). A changed view
  // distance rebuilds the vertices: the scene moves away.
  // The scene's world polygons (cubes and the immediate polygon) are lifted
  // with their entries' camera, the direct quad and the 2D layer lie flat on
  // the 2.5 m plane of the main camera: every entry has the same camera, so
  // the vote picks it and one projection of it reproduces the picture.
  composite_scene(f.get(), 0);
  build(f.get());
  int overlays = 0, world = 0;
  for (s32 i = 0; i < f->poly_count; ++i) ++(qvr_vdl_layer(f.get(), &f->polys[i]) ? overlays : world);
  EXPECT_GT(overlays, 0) << "the direct quad is an overlay";
  EXPECT_GT(world, 300);
  draw_both();  // prepares the scene: the main camera
  const std::vector<u32> flat = gpu;
  qvr_flat_view = 0;
  float cx, cy, focal;
  ASSERT_TRUE(qvr_flat_camera(&cx, &cy, &focal));
  EXPECT_EQ(cx, 320.0f);
  EXPECT_EQ(cy, 240.0f);
  EXPECT_EQ(focal, 320.0f) << "the entries' camera";
  float proj[16];
  camera_projection(proj, cx, cy, focal);
  qvdl_draw(kIdentity, proj, PIC_W, PIC_H, out->fbo);
  vdl_gl_read(gpu.data());
  const std::vector<u32> vr = gpu;
  soft = flat;  // compare the VR picture with the flat GPU picture
  expect_close("gpu_vr_vs_flat", limits{4, 300, 150, 0.5});

  qvr_view_distance = 5.0f;
  qvdl_draw(kIdentity, proj, PIC_W, PIC_H, out->fbo);
  vdl_gl_read(gpu.data());
  gate_stats st;
  gate_compare(vr.data(), gpu.data(), &st);
  EXPECT_GT(st.differ, long(NPIX / 10)) << "a changed view distance rebuilds the vertices";
  qvr_view_distance = 0.0f;
  qvdl_draw(kIdentity, proj, PIC_W, PIC_H, out->fbo);
  vdl_gl_read(gpu.data());
  EXPECT_TRUE(gpu == vr);
}

TEST_F(GpuTest, InternalSizeFollowsTheRequestAndReadBacksSampleBoardPixels) {
  composite_scene(f.get(), 1);
  build(f.get());
  draw_both();
  const std::vector<u32> small = gpu;
  // The full read-back at 640 x 480 is the same picture, as RGB bytes.
  std::vector<u8> full(size_t(1280) * 960 * 3);
  EXPECT_EQ(vdl_gl_read_full(full.data(), NPIX * 3 - 1), 0);
  ASSERT_EQ(vdl_gl_read_full(full.data(), NPIX * 3), 640);
  for (size_t i = 0; i < NPIX; ++i) ASSERT_EQ(rgb(full[i * 3], full[i * 3 + 1], full[i * 3 + 2]), small[i]) << i;

  // Twice the size: the read-back takes internal pixel (2j + 1, 2i + 1)
  // for board pixel (j, i); the full read-back is what went into the
  // caller's framebuffer, top row first. The picture is the same but for
  // edges and texel boundaries, which move by a quarter board pixel.
  gl_test::Target big(1280, 960);
  qvdl_draw(kIdentity, kIdentity, 1280, 960, big.fbo);
  vdl_gl_read(gpu.data());
  EXPECT_EQ(vdl_gl_read_full(full.data(), NPIX * 3), 0) << "too small for 1280 x 960";
  ASSERT_EQ(vdl_gl_read_full(full.data(), full.size()), 1280);
  for (size_t i = 0; i < PIC_H; ++i)
    for (size_t j = 0; j < PIC_W; ++j) {
      const u8* p = &full[((2 * i + 1) * 1280 + 2 * j + 1) * 3];
      ASSERT_EQ(gpu[i * PIC_W + j], rgb(p[0], p[1], p[2])) << j << "," << i;
    }
  gl.BindFramebuffer(GL_FRAMEBUFFER, big.fbo);
  const std::vector<u32> shown = big.read();
  for (size_t i = 0; i < shown.size(); ++i)
    ASSERT_EQ(shown[i] & 0xFFFFFF, u32(full[i * 3]) | u32(full[i * 3 + 1]) << 8 | u32(full[i * 3 + 2]) << 16) << i;
  soft = small;
  expect_close("gpu_internal_1280", limits{4, 20000, 12000, 1.5});

  // Back to 640 x 480: the same picture as before.
  qvdl_draw(kIdentity, kIdentity, PIC_W, PIC_H, out->fbo);
  vdl_gl_read(gpu.data());
  EXPECT_TRUE(gpu == small);
}

TEST_F(GpuTest, WithoutAFrontEndTheFrameIsDrawnFlatAsTheBoardDrawsIt) {
  // No view registered: the front end's frame and its scene view are not
  // seen, the front end's draw clears to black, and a frame drawn directly
  // is the flat picture with no polygon filtered (a world polygon of a model
  // entry, filtering on), the software picture exactly.
  render_entry e = scene::model_entry(1, 0, 0, 0);
  e.focal = 500.0f;
  scene::add_entry(f.get(), e);
  rect(0, 100, 400, 140, 0, 64.5f, 4, 64.5f, 5);
  ASSERT_EQ(qvr_vdl_layer(f.get(), &f->polys[0]), 0);
  vdl_gl_set_view(nullptr);
  vdl_gl_set_filter(1);
  qvr_flat_view = 0;
  ++vdl_render_frames;
  vdl_soft_raster(f.get(), soft.data());
  qvr_scene_prepare(f.get());
  qvdl_draw(kIdentity, kIdentity, PIC_W, PIC_H, out->fbo);
  vdl_gl_read(gpu.data());
  EXPECT_EQ(std::count(gpu.begin(), gpu.end(), 0u), long(NPIX));
  vdl_gl_draw(f.get());
  vdl_gl_read(gpu.data());
  expect_close("no_front_end", limits{0, 0, 0, 0});
}

TEST_F(GpuTest, FilteringBlendsNeighbouringTexelsButNotOnStencilledPolygons) {
  // u runs 0..4 across 400 pixels on texel row 64.5 of the pen pattern:
  // filtered, a pixel mixes the two texels around u - 0.5 through the
  // palette; a stencilled polygon is never filtered.
  auto pen_colour = [&](int u) { return f->palette[(5 << 8) + (((u * 7) ^ (64 * 13)) & 0xFF)]; };
  for (int stencil = 0; stencil < 2; ++stencil) {
    SCOPED_TRACE(stencil);
    fresh_frame();
    for (u32 k = 0; k < 64 * 64; ++k) f->k7b3_sram[k] = 0xFFFF;
    // Only world polygons are filtered: the polygon's entry is a model.
    render_entry e = scene::model_entry(1, 0, 0, 0);
    e.focal = 500.0f;
    scene::add_entry(f.get(), e);
    built_poly& p = rect(0, 100, 400, 140, 0, 64.5f, 4, 64.5f, 5);
    p.stencil = stencil;
    ASSERT_EQ(p.entry, 0);
    ASSERT_EQ(qvr_vdl_layer(f.get(), &p), 0);
    vdl_gl_set_filter(0);
    draw_both();
    const std::vector<u32> nearest = gpu;
    expect_close("gpu_unfiltered", limits{0, 0, 0, 0});
    vdl_gl_set_filter(1);
    draw_both();
    if (stencil) {
      EXPECT_TRUE(gpu == nearest);
      continue;
    }
    for (int x = 50; x < 350; ++x) {
      const double u = (x + 0.5) / 100.0 - 0.5;
      const int k = int(std::floor(u));
      const double w = u - k;
      const u32 a = pen_colour(k), b = pen_colour(k + 1);
      u32 expect = 0;
      for (int sh = 0; sh <= 16; sh += 8) {
        const double c = ((a >> sh) & 0xFF) * (1 - w) + ((b >> sh) & 0xFF) * w;
        expect |= ((u32(c + 0.5) * 63) >> 6) << sh;
      }
      const u32 got = gpu_at(x, 120);
      for (int sh = 0; sh <= 16; sh += 8)
        EXPECT_NEAR(int((got >> sh) & 0xFF), int((expect >> sh) & 0xFF), 1) << "x " << x;
    }
    gate_stats st;
    gate_compare(nearest.data(), gpu.data(), &st);
    EXPECT_GT(st.differ, 5000);
  }
}

TEST_F(GpuTest, FrameChangedInPlaceIsUploadedAfterAFrameEnd) {
  // The two eyes of one frame share one upload; the built frame record is
  // filled anew after a frame end, which the renderer notices even when the
  // record is the one it drew last.
  rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
  draw_both();
  const std::vector<u32> before = gpu;
  for (u32 i = 0; i < 32768; ++i) f->palette[i] ^= 0xFFFFFF;
  qvdl_draw(kIdentity, kIdentity, PIC_W, PIC_H, out->fbo);  // a second eye
  vdl_gl_read(gpu.data());
  EXPECT_TRUE(gpu == before);
  draw_both();
  expect_close("gpu_refilled", limits{2, 40, 10, 0.25});
}

TEST_F(GpuTest, ScaleAndWidthSettersClampAndResizeTheInternalPicture) {
  rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
  draw_both();
  std::vector<u8> full(size_t(2880) * 1920 * 3);
  struct setter_case {
    int scale, wide;  // -1: not set by the case
    int expect_scale, expect_wide;
    int w, h;  // the internal size then
    const char* log;
  };
  const setter_case cases[] = {
      {0, -1, 1, 0, 640, 480, "[GPU] internal resolution 640 x 480\n"},
      {5, -1, 4, 0, 2560, 1920, "[GPU] internal resolution 2560 x 1920\n"},
      {3, -1, 3, 0, 1920, 1440, "[GPU] internal resolution 1920 x 1440\n"},
      {1, -1, 1, 0, 640, 480, "[GPU] internal resolution 640 x 480\n"},
      {-1, -5, 1, 0, 640, 480, "[GPU] picture 640 x 480 board pixels (4:3)\n"},
      {-1, 401, 1, 400, 1440, 480, "[GPU] picture 1440 x 480 board pixels (widescreen)\n"},
      {-1, 1, 1, 1, 642, 480, "[GPU] picture 642 x 480 board pixels (widescreen)\n"},
      {2, -1, 2, 1, 1284, 960, "[GPU] internal resolution 1284 x 960\n"},
      {-1, 400, 2, 400, 2880, 960, "[GPU] picture 1440 x 480 board pixels (widescreen)\n"},
      {1, 0, 1, 0, 640, 480, "[GPU] picture 640 x 480 board pixels (4:3)\n"},
  };
  for (const setter_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.wide));
    testing::internal::CaptureStderr();
    if (c.scale != -1) vdl_gl_set_scale(c.scale);
    if (c.wide != -1) vdl_gl_set_wide(c.wide);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(vdl_gl_scale, c.expect_scale);
    EXPECT_EQ(vdl_gl_wide, c.expect_wide);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_EQ(vdl_gl_read_full(full.data(), size_t(c.w) * size_t(c.h) * 3 - 1), 0);
    EXPECT_EQ(vdl_gl_read_full(full.data(), size_t(c.w) * size_t(c.h) * 3), c.w);
  }
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GpuTest, DrawRequestsOutsideTheTextureSizesKeepTheInternalSize) {
  rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
  draw_both();
  std::vector<u8> full(NPIX * 3);  // room for 640 x 480 and for 16384 x 2
  struct size_case {
    int w, h;
    int expect_w;  // the internal width afterwards
  };
  const size_case cases[] = {
      {16385, 480, 640}, {640, 16385, 640}, {0, 480, 640}, {640, 0, 640},
      {-640, 480, 640},  {16384, 2, 16384}, {1, 1, 1},     {640, 480, 640},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    qvdl_draw(kIdentity, kIdentity, c.w, c.h, out->fbo);
    EXPECT_EQ(vdl_gl_read_full(full.data(), full.size()), c.expect_w);
  }
  vdl_gl_read(gpu.data());
  expect_close("gpu_after_size_requests", limits{0, 0, 0, 0});
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GpuTest, ShutdownForgetsTheSetUpAndANewOneDrawsAgain) {
  rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
  draw_both();
  const std::vector<u32> before = gpu;
  vdl_gl_shutdown();
  EXPECT_EQ(vdl_gl_ok(), 0);
  std::vector<u32> pic(NPIX, 0x123456);
  vdl_gl_read(pic.data());
  EXPECT_EQ(std::count(pic.begin(), pic.end(), 0u), long(NPIX)) << "nothing drawn since";
  std::vector<u8> full(NPIX * 3, 7);
  EXPECT_EQ(vdl_gl_read_full(full.data(), full.size()), 0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, out->fbo);
  out->clear(0.2f, 0.4f, 0.6f, 1.0f);
  const std::vector<u32> cleared = out->read();
  vdl_gl_draw(f.get());  // draws nothing
  gl.BindFramebuffer(GL_FRAMEBUFFER, out->fbo);
  EXPECT_TRUE(out->read() == cleared);
  vdl_gl_shutdown();  // twice is safe
  testing::internal::CaptureStderr();
  const int ready = vdl_gl_init();
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(ready, 1) << log;
  draw_both();
  EXPECT_TRUE(gpu == before);
  EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GpuTest, GarbageFramesDrawSafely) {
  // Every field of every polygon, the draw order, the counts and the frame
  // parameters at random (with NaN, infinities, zero and huge values): no
  // crash, no GL error, flat and VR; a sound frame afterwards still draws
  // as the software picture does.
  scene::lcg rng{4242};
  const u32 weird[] = {0x7FC00000, 0x7F800000, 0xFF800000, 0x4F000000, 0xCF000001, 0x3F800000, 0, 0x7F7FFFFF};
  for (int round = 0; round < 3; ++round) {
    fresh_frame();
    for (s32& p : f->params) p = s32(rng.next() * 2654435761u);
    f->poly_count = 3000;
    for (s32 i = 0; i < f->poly_count; ++i) {
      built_poly& p = f->polys[i];
      u32* raw = reinterpret_cast<u32*>(&p);
      for (u32 k = 0; k < sizeof p / 4; ++k) raw[k] = rng.next() * 2654435761u;
      for (auto& v : p.v)
        for (float& c : v) c = (rng.next() % 4 == 0) ? bits_f32(weird[rng.next() % 8]) : (rng.unit() - 0.25f) * 900;
      if (i % 3) p.count = s32(rng.next() % 12) - 2;
      if (i % 5) p.vp_size_x = 320, p.vp_size_y = 240;
      f->order[i] = (i % 7) ? u32(i) : rng.next();
    }
    for (u16& w : f->layer2d) w = u16(rng.next());
    qvr_flat_view = round != 1;
    qvr_scene_prepare(f.get());
    ++vdl_render_frames;
    qvdl_draw(kIdentity, kFlatCameraProjection, PIC_W, PIC_H, out->fbo);
    vdl_gl_read(gpu.data());
    f->poly_count = round == 2 ? (1 << 30) : -5;
    ++vdl_render_frames;
    qvdl_draw(kIdentity, kFlatCameraProjection, PIC_W, PIC_H, out->fbo);
    EXPECT_EQ(gl.GetError(), GLenum(GL_NO_ERROR)) << round;
  }
  qvr_flat_view = 1;
  fresh_frame();
  rect(20.3f, 20.2f, 600.6f, 460.7f, 0.21f, 64.37f, 255.73f, 127.61f, 6);
  draw_both();
  expect_close("gpu_after_garbage", limits{0, 0, 0, 0});
}

// Set-up without the fixture's renderer: the off switch, missing ROM data and
// the settings read at set-up.
class GpuSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!gl_test::open_context(&why)) GTEST_SKIP() << "no OpenGL context: " << why;
    unsetenv("VDL_RES");
    unsetenv("VDL_WIDE");
    install_roms(scene::shared_roms());
  }
  void TearDown() override {
    unsetenv("VDL_GPU");
    unsetenv("VDL_RES");
    unsetenv("VDL_WIDE");
    roms_ok = 1;
  }
  static int init(std::string* log) {
    testing::internal::CaptureStderr();
    const int r = vdl_gl_init();
    *log = testing::internal::GetCapturedStderr();
    return r;
  }
};

TEST_F(GpuSetup, OffSwitchAndMissingRomDataLeaveTheSoftwarePicture) {
  scene::frame_ptr f = scene::alloc_frame();
  scene::clear_frame(f.get());
  f->params[FP_BACKGROUND] = 0x808080;
  gl_test::Target t(PIC_W, PIC_H);
  std::string log;

  setenv("VDL_GPU", "0", 1);
  EXPECT_EQ(init(&log), 0);
  EXPECT_EQ(log, "[GPU] off (VDL_GPU=0): the software picture\n");
  EXPECT_EQ(vdl_gl_ok(), 0);
  t.clear(0.2f, 0.4f, 0.6f, 1.0f);
  const std::vector<u32> cleared = t.read();
  vdl_gl_draw(f.get());  // draws nothing
  EXPECT_TRUE(t.read() == cleared);
  std::vector<u32> pic(NPIX, 1);
  vdl_gl_read(pic.data());
  EXPECT_EQ(std::count(pic.begin(), pic.end(), 0u), long(NPIX));

  setenv("VDL_GPU", "1", 1);
  roms_ok = 0;
  EXPECT_EQ(init(&log), 0);
  EXPECT_EQ(log, "[GPU] no ROM data\n");

  roms_ok = 1;
  vdl_gl_set_filter(1);
  ASSERT_EQ(init(&log), 1) << log;
  EXPECT_EQ(vdl_gl_ok(), 1);
  EXPECT_NE(log.find("[GPU] world texture filtering: palette-aware bilinear\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[GPU] the picture is drawn on the GPU ("), std::string::npos) << log;
  EXPECT_NE(log.find("internal resolution 640 x 480\n"), std::string::npos) << log;
}

TEST_F(GpuSetup, ResolutionAndWidescreenSettings) {
  struct setting {
    const char* res;
    const char* wide;
    int scale, ex;
    const char* logged;  // a line the set-up logs, or null
  };
  const setting cases[] = {
      {"2", nullptr, 2, 0, nullptr},
      {"9", nullptr, 4, 0, nullptr},
      {"0", nullptr, 1, 0, nullptr},
      {"two", nullptr, 1, 0, "[GPU] VDL_RES=\"two\" is not a number; using 1\n"},
      {"4", nullptr, 4, 0, nullptr},
      {"5", nullptr, 4, 0, nullptr},
      {"1", nullptr, 1, 0, nullptr},
      {"-3", nullptr, 1, 0, nullptr},
      {"2x", nullptr, 1, 0, "[GPU] VDL_RES=\"2x\" is not a number; using 1\n"},
      {"99999999999999999999", nullptr, 1, 0, "[GPU] VDL_RES=\"99999999999999999999\" is not a number; using 1\n"},
      {nullptr, "1.78", 1, 107, nullptr},
      {nullptr, "1.34", 1, 0, nullptr},
      // 1.35 x 240 + 0.5 = 324.5: 4 columns; 16 / 9 gives 426.67 + 0.5.
      {nullptr, "1.35", 1, 4, nullptr},
      {nullptr, "1.7778", 1, 107, nullptr},
      // 3 x 240 = 720: exactly the 400 columns allowed; 2.99 gives 718.1.
      {nullptr, "3", 1, 400, nullptr},
      {nullptr, "2.99", 1, 398, nullptr},
      {nullptr, "-2", 1, 0, nullptr},
      {nullptr, "1.78x", 1, 0, "[GPU] VDL_WIDE=\"1.78x\" is not an aspect ratio; using 4:3\n"},
      {nullptr, "inf", 1, 0, "[GPU] VDL_WIDE=\"inf\" is not an aspect ratio; using 4:3\n"},
      {nullptr, "4", 1, 400, nullptr},
      {nullptr, "1e300", 1, 400, nullptr},
      {nullptr, "wide", 1, 0, "[GPU] VDL_WIDE=\"wide\" is not an aspect ratio; using 4:3\n"},
      {nullptr, "nan", 1, 0, "[GPU] VDL_WIDE=\"nan\" is not an aspect ratio; using 4:3\n"},
  };
  for (const setting& c : cases) {
    SCOPED_TRACE(std::string(c.res ? c.res : "-") + " " + (c.wide ? c.wide : "-"));
    if (c.res) {
      setenv("VDL_RES", c.res, 1);
    } else {
      unsetenv("VDL_RES");
    }
    if (c.wide) {
      setenv("VDL_WIDE", c.wide, 1);
    } else {
      unsetenv("VDL_WIDE");
    }
    std::string log;
    ASSERT_EQ(init(&log), 1) << log;
    EXPECT_EQ(vdl_gl_scale, c.scale);
    EXPECT_EQ(vdl_gl_wide, c.ex);
    if (c.logged) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    }
    // The internal picture keeps the requested size.
    EXPECT_NE(log.find("internal resolution 640 x 480\n"), std::string::npos) << log;
  }
}

}  // namespace
