// The GPU picture of the stage against the software picture of the same
// frames, on a whole run under a private X server with Mesa's software
// OpenGL: the GPU gate ("VDL_GPU_GATE") draws every 100th frame's built
// frame with the GPU renderer, in the flat view the desktop window shows,
// and with the software rasteriser, and writes both pictures.
//
// Where they may differ, by the rules: the GPU filters the world polygons'
// textures (palette-aware bilinear filtering, on from the start), the
// software takes the one texel under the pixel centre. So near a boundary
// between two pens of a model's texture the GPU mixes the colours of the
// texels around the sample point, which the software picture shows around
// that pixel: a differing GPU pixel must lie, channel by channel, within
// the range of the software picture's colours within 12 pixels (the set's
// largest texels are about 10 pixels wide on the stage's models). Beyond
// that only a polygon's outer edge, where the filter may reach a texel
// outside the polygon's texture, or a pixel centre within float precision
// of an edge: at most 0.1 % of the picture. The set's stage draws no blend,
// alpha or fade, whose rounding would add a step per channel.
#include <algorithm>
#include <map>

#include "core/testing/whole_run.h"
#include "vr/tests/x_server.h"

namespace {

using namespace whole_test;

constexpr u32 W = 640, H = 480;

TEST(WholeGpuPicture, TheStageFramesOfTheGpuAgreeWithTheSoftwarePicture) {
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  // Mesa's worker threads are still live when the run exits.
  const whole_run r = run_whole("gpu picture", 2010,
                                "SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 VDL_PRESS=1@600+6,1@640+6 "
                                "VDL_GPU_GATE=.:100");
  if (r.log.find("[GATE] no GPU renderer") != std::string::npos) GTEST_SKIP() << "no GPU renderer here";
  expect_clean(r);
  for (u32 f : {1800u, 1900u, 2000u}) {
    SCOPED_TRACE(testing::Message() << "frame " << f);
    char n[2][32];
    std::snprintf(n[0], sizeof n[0], "/soft_%05u.ppm", f);
    std::snprintf(n[1], sizeof n[1], "/gpu_%05u.ppm", f);
    const std::vector<u32> soft = read_ppm(r.dir + n[0]), gpu = read_ppm(r.dir + n[1]);
    ASSERT_EQ(soft.size(), size_t(W * H));
    ASSERT_EQ(gpu.size(), size_t(W * H));
    // The background: the picture's most frequent colour.
    std::map<u32, long> freq;
    for (u32 v : soft) ++freq[v];
    u32 back = 0;
    for (const auto& [c, n] : freq)
      if (n > freq[back]) back = c;
    long differ = 0, beyond = 0, lit = 0;
    for (u32 i = 0; i < W * H; ++i) {
      lit += soft[i] != back;
      if (soft[i] == gpu[i]) continue;
      ++differ;
      const int x = int(i % W), y = int(i / W), r = 12;
      bool within = true;
      for (int sh = 0; sh <= 16 && within; sh += 8) {
        int lo = 255, hi = 0;
        for (int yy = std::max(0, y - r); yy <= std::min(int(H) - 1, y + r); ++yy)
          for (int xx = std::max(0, x - r); xx <= std::min(int(W) - 1, x + r); ++xx) {
            const int c = int((soft[u32(yy) * W + u32(xx)] >> sh) & 0xFF);
            lo = std::min(lo, c);
            hi = std::max(hi, c);
          }
        const int g = int((gpu[i] >> sh) & 0xFF);
        within = g >= lo && g <= hi;
      }
      beyond += !within;
    }
    EXPECT_GE(lit, long(W * H / 8)) << "the stage's models are drawn";
    EXPECT_LE(beyond, long(W * H / 1000)) << differ << " pixels differ";
    EXPECT_LE(differ, long(W * H / 20));
  }
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
