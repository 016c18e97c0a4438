// The GPU gate's comparison, diagnostic pictures and logs on synthetic
// pictures and frames, and its frame step with both renderers under a private
// X server.
#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/gpu_gate.h"
#include "video/built_frame.h"
#include "video/render.h"
#include "video/renderer_view.h"
#include "video/tests/render_scene.h"
#include "vr/front_end.h"
#include "vr/tests/x_server.h"

#include <dlfcn.h>

#include <link.h>

namespace fs = std::filesystem;

// SDL's session-bus helper keeps one buffer of the system's D-Bus library
// for the life of the process, and the display's OpenGL driver keeps a few
// blocks of its own after its last context has gone.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:_dri.so\nleak:libgallium\n"; }

namespace {

// The OpenGL driver is unloaded with its last context, before the leak check
// at exit could name it: loaded once more with "never unload", it stays, so
// that the check names it and the suppression above meets its blocks.
void keep_gl_driver_loaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) -> int {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libgallium")))
          static_cast<std::vector<std::string>*>(out)->push_back(name);
        return 0;
      },
      &drivers);
  for (const std::string& name : drivers) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

class Gate : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    vdl_gl_set_view(&qvr_renderer_view);
    frame_.reset(new built_frame());
    std::memset(frame_.get(), 0, sizeof(built_frame));
  }
  void TearDown() override {
    unsetenv("VDL_GPU_GATE");
    gate_reset();
    vdl_gl_set_view(nullptr);
    TempDirTest::TearDown();
  }
  // Adds a polygon in draw order with vertices (x, y) and q = 1.
  built_poly& add_poly(std::vector<std::pair<float, float>> verts) {
    const int i = frame_->poly_count++;
    built_poly& p = frame_->polys[i];
    frame_->order[i] = u32(i);
    for (size_t v = 0; v < verts.size(); ++v) {
      const float vals[6] = {verts[v].first, verts[v].second, 1.0f, float(v) * 8, float(v) * 4, 0};
      std::memcpy(p.raw + v * 24, vals, sizeof vals);
    }
    set(p, 192, s32(verts.size()));
    set(p, 224, 2);
    return p;
  }
  static void set(built_poly& p, size_t off, s32 v) { std::memcpy(p.raw + off, &v, 4); }
  struct vertex {
    float x, y, q, uq, vq;
  };
  // Adds polygon `index` with its own q and texel products per vertex; the
  // draw order is set by the caller.
  built_poly& put_poly(int index, std::vector<vertex> verts) {
    built_poly& p = frame_->polys[index];
    for (size_t v = 0; v < verts.size(); ++v) {
      const float vals[6] = {verts[v].x, verts[v].y, verts[v].q, verts[v].uq, verts[v].vq, 0};
      std::memcpy(p.raw + v * 24, vals, sizeof vals);
    }
    set(p, 192, s32(verts.size()));
    return p;
  }
  std::unique_ptr<built_frame> frame_;
};

TEST_F(Gate, CompareCountsChannelDifferences) {
  std::vector<u32> s(PIC_W * PIC_H, 0x00808080), g = s;
  g[0] = 0x00828080;       // red +2
  g[1] = 0x00807E6C;       // green -2, blue -20: over 16
  g[2] = 0xFF808080;       // the top byte is not compared
  g[307199] = 0x00000080;  // red and green -128
  gate_stats st;
  gate_compare(s.data(), g.data(), &st);
  EXPECT_EQ(st.sum, 2u + 2u + 20u + 128u + 128u);
  EXPECT_EQ(st.differ, 3);
  EXPECT_EQ(st.over16, 2);
  EXPECT_EQ(st.max, 128);
  gate_compare(s.data(), s.data(), &st);
  EXPECT_EQ(st.sum, 0u);
  EXPECT_EQ(st.max, 0);
}

TEST_F(Gate, CompareCountsOnlyDifferencesAboveSixteenAsOver) {
  std::vector<u32> s(PIC_W * PIC_H, 0x00808080), g = s;
  g[10] = 0x00909080;  // red and green +16: on the bound, not over
  g[20] = 0x00806F80;  // green -17: over
  g[30] = 0x00808090;  // blue +16
  gate_stats st;
  gate_compare(s.data(), g.data(), &st);
  EXPECT_EQ(st.sum, 16u + 16u + 17u + 16u);
  EXPECT_EQ(st.differ, 3);
  EXPECT_EQ(st.over16, 1);
  EXPECT_EQ(st.max, 17);
}

TEST_F(Gate, TextMaskShowsOpaqueLayerPixelsInTheirColour) {
  frame_->palette[0x1234] = 0x00102030;
  frame_->palette[0x7FFF] = 0x00FFFFFF;
  frame_->layer2d[0] = 0x9234;  // opaque, pen 0x1234
  frame_->layer2d[1] = 0x1234;  // transparent
  frame_->layer2d[2] = 0xFFFF;
  std::vector<u32> pic(PIC_W * PIC_H, 0xDEADBEEF);
  gate_textmask(frame_.get(), pic.data());
  EXPECT_EQ(pic[0], 0x00506070u);
  EXPECT_EQ(pic[1], 0x00000040u);
  EXPECT_EQ(pic[2], 0x00FFFFFFu);
  EXPECT_EQ(pic[3], 0x00000040u);
}

TEST_F(Gate, FullPictureIsWrittenOnlyWhenItFitsTheBuffer) {
  std::vector<u8> buf(2 * 960 * 3, 0x5A);  // exactly 2 x 480 * 2
  ASSERT_EQ(gate_write_full("ok.ppm", buf.data(), buf.size(), 2, 2), 1);
  const std::string s = slurp("ok.ppm");
  EXPECT_EQ(s.substr(0, 12), "P6\n2 960\n255");
  EXPECT_EQ(s.size(), 13 + buf.size());

  struct Case {
    int width, scale;
  } bad[] = {{3, 2}, {2, 3}, {0, 1}, {-5, 1}, {2, 0}, {2, -1}, {1 << 30, 1 << 30}};
  for (const Case& c : bad) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(gate_write_full("bad.ppm", buf.data(), buf.size(), c.width, c.scale), 0) << c.width << "x" << c.scale;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not fit"), std::string::npos);
    EXPECT_FALSE(fs::exists("bad.ppm"));
  }
}

TEST_F(Gate, WidePolysLogsTheSummaryAndMarkedOrWidePolygons) {
  frame_->entry_count = 7;
  add_poly({{0, 0}, {10, 0}, {10, 10}});                          // narrow, unmarked: no line
  built_poly& wide = add_poly({{-300, 0}, {310, 0}, {310, 20}});  // 610 wide around the centre
  set(wide, 216, 0x1200);
  set(wide, 196, 0xABCDE);
  set(wide, 232, 320);
  set(wide, 236, 240);
  built_poly& marked = add_poly({{0, 0}, {1, 0}, {1, 1}});
  set(marked, 204, 1);
  set(marked, 220, 1);
  set(marked, 224, 7);
  add_poly({{-300, 0}, {310, 0}, {310, 600}});  // wide but too tall: no line
  testing::internal::CaptureStderr();
  gate_widepolys(frame_.get(), 600);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[GATE]  1 stencil, 1 blend, prioverchar 0:0 2:3 7:1, 7 entries\n"), std::string::npos) << log;
  EXPECT_NE(log.find("[GATE]  poly 1: n 3 x -300.0..310.0 y 0.0..20.0 pal 1200 cmode 0 tbase 00000 zkey 0ABCDE "
                     "vp 320,240 0,0 st 0 uv0 0.0,0.0 uv2 16.0,8.0\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[GATE]  poly 2: n 3 "), std::string::npos) << log;
  EXPECT_EQ(log.find("poly 0:"), std::string::npos) << log;
  EXPECT_EQ(log.find("poly 3:"), std::string::npos) << log;
}

TEST_F(Gate, FullPictureOneByteLargerThanTheBufferIsRefused) {
  std::vector<u8> buf(2 * 960 * 3, 0x5A);
  testing::internal::CaptureStderr();
  EXPECT_EQ(gate_write_full("short.ppm", buf.data(), buf.size() - 1, 2, 2), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[GATE] full-size picture 2 x 960 does not fit the 5759-byte buffer; not written\n");
  EXPECT_FALSE(fs::exists("short.ppm"));
}

TEST_F(Gate, WidePolysPlaceVerticesByViewportAndOffsetInDrawOrder) {
  // Every polygon has the viewport centre (100, 60) and the offset (30, 7):
  // x = vertex x + 30 - 100 + 320 = vertex x + 250, and
  // y = vertex y + 240 - 60 - 7 = vertex y + 173.
  // All are 600 wide (150..750); their heights try the limits -50 and 530.
  struct poly_case {
    float y0, y1;  // the lowest and highest vertex y
    s32 poc, blend;
  } cases[] = {
      {10, 50, 15, 3},     // 0: y 183..223; priority 15 counts as 7
      {-223, 100, 16, 0},  // 1: y -50..273, on the upper limit: drawn
      {-224, 100, 0, 0},   // 2: y -51..273: not drawn
      {0, 357, 2, 4},      // 3: y 173..530, on the lower limit: drawn
      {0, 358, 10, 0},     // 4: y 173..531: not drawn
  };
  const u32 order[] = {3, 0, 4, 1, 2};
  frame_->poly_count = 5;
  frame_->entry_count = 11;
  for (int i = 0; i < 5; ++i) {
    const poly_case& c = cases[i];
    // q 2 at vertex 0 and 4 at vertex 2: uv0 = (6, 10) / 2, uv2 = (36, 20) / 4.
    built_poly& p = put_poly(i, {{-100, c.y0, 2, 6, 10}, {200, (c.y0 + c.y1) / 2, 1.5f, 0, 0}, {500, c.y1, 4, 36, 20}});
    set(p, 232, 100);
    set(p, 236, 60);
    set(p, 240, 30);
    set(p, 244, 7);
    set(p, 224, c.poc);
    set(p, 220, c.blend);
    frame_->order[i] = order[i];
  }
  built_poly& first = frame_->polys[0];
  set(first, 216, 0x0345);
  set(first, 208, 3);
  set(first, 212, 0x1F2E3);
  set(first, 196, 0xFEDC);

  testing::internal::CaptureStderr();
  gate_widepolys(frame_.get(), 599);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "[GATE]  0 stencil, 7 blend, prioverchar 0:2 2:2 7:1, 11 entries\n"
            "[GATE]  poly 3: n 3 x 150.0..750.0 y 173.0..530.0 pal 0000 cmode 0 tbase 00000 zkey 000000 vp 100,60 30,7 "
            "st 0 uv0 3.0,5.0 uv2 9.0,5.0\n"
            "[GATE]  poly 0: n 3 x 150.0..750.0 y 183.0..223.0 pal 0345 cmode 3 tbase 1F2E3 zkey 00FEDC vp 100,60 30,7 "
            "st 0 uv0 3.0,5.0 uv2 9.0,5.0\n"
            "[GATE]  poly 1: n 3 x 150.0..750.0 y -50.0..273.0 pal 0000 cmode 0 tbase 00000 zkey 000000 vp 100,60 30,7 "
            "st 0 uv0 3.0,5.0 uv2 9.0,5.0\n");
  // 600 wide is not wider than 600: only the summary.
  testing::internal::CaptureStderr();
  gate_widepolys(frame_.get(), 600);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[GATE]  0 stencil, 7 blend, prioverchar 0:2 2:2 7:1, 11 entries\n");
}

TEST_F(Gate, WidePolysReadAtMostEightVerticesAndNoneForACountBelowZero) {
  // Two marked polygons in one frame: a count of nine and a count of -1.
  // A ninth vertex would lie on the fields after the eighth: its x on the
  // count, its y on the depth key, here the bits of 100.0f (y 340).
  std::vector<vertex> eight;
  for (int v = 0; v < 8; ++v) eight.push_back({float(10 * v), float(v), 1, 0, 0});
  built_poly& p9 = put_poly(0, eight);
  set(p9, 192, 9);
  set(p9, 196, s32(0x42C80000));
  set(p9, 204, 1);
  built_poly& none = put_poly(1, {{5, 5, 1, 0, 0}});
  set(none, 192, -1);
  set(none, 204, 1);
  frame_->poly_count = 2;
  frame_->order[0] = 0;
  frame_->order[1] = 1;
  testing::internal::CaptureStderr();
  gate_widepolys(frame_.get(), 600);
  const std::string log = testing::internal::GetCapturedStderr();
  // x = vertex x + 320, y = vertex y + 240 (no viewport centre or offset).
  EXPECT_NE(log.find("[GATE]  poly 0: n 8 x 320.0..390.0 y 240.0..247.0 pal 0000 cmode 0 tbase 00000 zkey 42C80000 "),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[GATE]  poly 1: n 0 x 0.0..0.0 y 0.0..0.0 "), std::string::npos) << log;
  EXPECT_NE(log.find("st 1 uv0 0.0,0.0 uv2 0.0,0.0\n"), std::string::npos) << log;
}

TEST_F(Gate, FogLogsTheColourAndWritesThePczTable) {
  frame_->k5m1_regs[0x0B] = 0x11;
  frame_->k5m1_regs[0x0D] = 0x22;
  frame_->k5m1_regs[0x0F] = 0x33;
  u16* pcz = vdl_k7b3_pcz();
  std::vector<u16> saved(pcz, pcz + 512);
  for (int i = 0; i < 512; ++i) pcz[i] = 0;
  pcz[0] = 0xAAAA;
  pcz[33] = 5;
  pcz[480] = 0x0102;
  fs::create_directory("work");
  testing::internal::CaptureStderr();
  gate_fog(frame_.get());
  const std::string log = testing::internal::GetCapturedStderr();
  std::copy(saved.begin(), saved.end(), pcz);
  EXPECT_EQ(log,
            "[GATE]  fog RGB 11 22 33; PCZ 3/512 non-zero: AAAA 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 0000 "
            "0000 0000 0000 0102\n");
  const std::string table = slurp("work/pcz.txt");
  EXPECT_EQ(table.substr(0, 10), "0 43690\n1 ");
  EXPECT_NE(table.find("\n33 5\n"), std::string::npos);
  EXPECT_NE(table.find("\n511 0\n"), std::string::npos);
}

TEST_F(Gate, PeriodThatIsNoPositiveNumberSwitchesTheGateOff) {
  for (const char* v : {"out:0", "out:-3", "out", "out:x"}) {
    gate_reset();
    setenv("VDL_GPU_GATE", v, 1);
    testing::internal::CaptureStderr();
    gate_frame(1);
    gate_frame(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("needs FOLDER:PERIOD with a period above 0; the gate is off"), std::string::npos) << v << log;
  }
}

constexpr size_t PIXELS_OF_PICTURE = size_t(PIC_W) * PIC_H;

// The frame the gate's own frame tests hand to the render worker.
const built_frame* gate_source;
void copy_source(built_frame* f) { std::memcpy(f, gate_source, sizeof(built_frame)); }

// A written picture: its header and its pixels as 0x00RRGGBB.
std::vector<u32> read_ppm(const std::string& path, std::string* header) {
  const std::string s = slurp(path);
  const size_t head = std::string("P6\n640 480\n255\n").size();
  *header = s.substr(0, head);
  std::vector<u32> pic;
  if (s.size() != head + PIXELS_OF_PICTURE * 3) return pic;
  for (size_t i = head; i + 2 < s.size(); i += 3)
    pic.push_back(u32(u8(s[i])) << 16 | u32(u8(s[i + 1])) << 8 | u32(u8(s[i + 2])));
  return pic;
}

// The line the gate logs for a frame, from the gate's own comparison of the
// two pictures it wrote: the sum over the 921,600 channel values gives the
// mean, the pixels over 16 their share of 307,200.
std::string gate_line(u32 frame, const std::vector<u32>& soft, const std::vector<u32>& gpu) {
  gate_stats st;
  gate_compare(soft.data(), gpu.data(), &st);
  char line[160];
  std::snprintf(line, sizeof line,
                "[GATE] frame %u: 1 polygons; mean %.3f/255, %ld px differ, %ld px > 16 (%.3f%%), max %d\n", frame,
                double(st.sum) / 921600.0, st.differ, st.over16, double(st.over16) / 3072.0, st.max);
  return line;
}

// Every PERIOD-th frame the gate draws the newest built frame both ways,
// logs their comparison and writes both pictures (and the 2D-layer mask when
// asked); the frames between write and log nothing. A textured rectangle over
// the background: the desktop picture shows it on both renderers (alike up to
// the renderers' rounding, which their own tests bound); the headset's scene
// view leaves world polygons out of the flat GPU picture, which then holds
// the background alone, so that the logged figures count the rectangle's
// pixels.
TEST_F(Gate, FrameOnItsPeriodDrawsComparesAndWritesBothPictures) {
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  static void* gl_library = dlopen("libGL.so.1", RTLD_LAZY);  // stays loaded, as the window library needs
  ASSERT_NE(gl_library, nullptr);
  // The gate's window goes before the X server does, also when a check fails.
  struct CloseGate {
    ~CloseGate() {
      gate_reset();
      vdl_render_shutdown();
      vdl_render_reset();
      unsetenv("VDL_GATE_TEXTMASK");
    }
  } close_gate;
  static scene::roms roms;  // the identity tile map, a texel pattern
  roms.reset();
  for (u32 v = 0; v < 128; ++v)
    for (u32 u = 0; u < 256; ++u) roms.texel(u, v) = u8((u * 7) ^ (v * 13));
  built_frame* f = frame_.get();
  scene::clear_frame(f);
  scene::palette_ramp(f);
  f->params[FP_LAYERS] = 1;
  const u32 background = 0x00101830u;
  f->params[FP_BACKGROUND] = s32(background);
  scene::add_poly(
      f, {{100, 60, 1, 0, 64, 64}, {420, 60, 1, 40, 64, 64}, {420, 380, 1, 40, 104, 64}, {100, 380, 1, 0, 104, 64}}, 1,
      -1);
  gate_source = f;
  vdl_render_reset();
  vdl_render_build_fn = copy_source;
  vdl_render_frame_end();
  ASSERT_NE(vdl_built_latest_wait(), nullptr);
  std::vector<u32> expected(PIXELS_OF_PICTURE);
  vdl_soft_raster(f, expected.data());
  const std::vector<u32> background_only(PIXELS_OF_PICTURE, background);
  gate_stats shown;
  gate_compare(expected.data(), background_only.data(), &shown);
  ASSERT_GT(shown.over16, 50000) << "the rectangle must show in the software picture";

  fs::create_directory("out");
  setenv("VDL_GPU_GATE", "out:2", 1);
  setenv("VDL_GATE_TEXTMASK", "1", 1);
  qvr_flat_view = 1;
  testing::internal::CaptureStderr();
  gate_frame(1);
  const std::string off_period = testing::internal::GetCapturedStderr();
  keep_gl_driver_loaded();
  // A display whose OpenGL cannot carry the GPU renderer leaves the gate off
  // (its own message says why): nothing here to compare.
  if (off_period.find("[GATE] no GPU renderer") != std::string::npos) GTEST_SKIP() << off_period;
  EXPECT_EQ(off_period.find("[GATE] frame"), std::string::npos) << off_period;
  EXPECT_TRUE(fs::is_empty("out"));

  testing::internal::CaptureStderr();
  gate_frame(2);
  std::string log = testing::internal::GetCapturedStderr();
  std::string head;
  EXPECT_EQ(read_ppm("out/soft_00002.ppm", &head), expected);
  EXPECT_EQ(head, "P6\n640 480\n255\n");
  const std::vector<u32> gpu2 = read_ppm("out/gpu_00002.ppm", &head);
  EXPECT_EQ(head, "P6\n640 480\n255\n");
  ASSERT_EQ(gpu2.size(), PIXELS_OF_PICTURE);
  EXPECT_NE(log.find(gate_line(2, expected, gpu2)), std::string::npos)
      << log << "\nwanted " << gate_line(2, expected, gpu2);
  // The GPU picture shows the same rectangle: at most a row or column of
  // pixels along its edges apart from the software one.
  gate_stats st;
  gate_compare(expected.data(), gpu2.data(), &st);
  EXPECT_LE(st.over16, 4 * 320) << log;
  const std::vector<u32> mask = read_ppm("out/text_00002.ppm", &head);
  ASSERT_EQ(mask.size(), PIXELS_OF_PICTURE);
  EXPECT_EQ(mask[0], 0x000040u);  // no opaque 2D-layer pixel: the mask's ground

  // Also while the front end shows the headset's scene (no flat view) the
  // gate's GPU picture is the flat one the software draws, and the view is
  // left as it was.
  testing::internal::CaptureStderr();
  gate_frame(3);
  qvr_flat_view = 0;
  gate_frame(4);
  log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(qvr_flat_view, 0);
  EXPECT_EQ(log.find("[GATE] frame 3"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists("out/soft_00003.ppm"));
  const std::vector<u32> gpu4 = read_ppm("out/gpu_00004.ppm", &head);
  ASSERT_EQ(gpu4, gpu2);
  EXPECT_EQ(read_ppm("out/soft_00004.ppm", &head), expected);
  EXPECT_NE(log.find(gate_line(4, expected, gpu4)), std::string::npos)
      << log << "\nwanted " << gate_line(4, expected, gpu4);
}

}  // namespace
