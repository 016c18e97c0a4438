// The GPU renderer on the composite scene (10,000 lit, textured cube
// entries, about 30,000 polygons, with the 2D layer on) at 640 x 480, on
// whatever OpenGL the offscreen EGL context gives (Mesa's software OpenGL on
// machines without a GPU). Each iteration ends with glFinish, so the time is
// the whole draw. No goal: the numbers are reported.
//   BM_GlDrawNewFrame: a frame after a frame end (palette, stencil, 2D layer
//     and vertex uploads, then all passes).
//   BM_GlDrawSameFrame: the same frame again, as for the second eye.
//   BM_GlReadBack: the gamma pass into the read-back target and the
//     640 x 480 read.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/types.h"
#include "ui/tests/gl_context.h"
#include "video/builder.h"
#include "video/gl_renderer.h"
#include "video/render.h"
#include "video/renderer_view.h"
#include "video/tests/render_scene.h"
#include "vr/front_end.h"

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

struct gl_bench {
  scene::frame_ptr f = scene::alloc_frame();
  std::unique_ptr<gl_test::Target> out;
  std::string error;
  gl_bench() {
    scene::roms& r = scene::shared_roms();
    r.reset();
    scene::write_cube(r);
    scene::cube_scene(f.get(), 10000, 11);
    scene::set_reg(f.get(), 0x3E, 0x05);  // 3D polygons and the 2D layer
    build(f.get());
    if (!gl_test::open_context(&error)) return;
    vdl_gl_set_filter(0);
    vdl_gl_set_view(&qvr_renderer_view);
    if (!vdl_gl_init()) {
      error = "the GPU renderer did not set up";
      return;
    }
    out = std::make_unique<gl_test::Target>(PIC_W, PIC_H);
    qvr_scene_prepare(f.get());
  }
  void draw() {
    qvdl_draw(kIdentity, kIdentity, PIC_W, PIC_H, out->fbo);
    gl.Finish();
  }
};

gl_bench& shared() {
  static gl_bench* b = new gl_bench();
  return *b;
}

void BM_GlDrawNewFrame(benchmark::State& state) {
  gl_bench& b = shared();
  if (!b.out) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  for (auto _ : state) {
    ++vdl_render_frames;  // a frame end: everything is uploaded again
    b.draw();
  }
  state.counters["polygons"] = double(b.f->poly_count);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlDrawNewFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlDrawSameFrame(benchmark::State& state) {
  gl_bench& b = shared();
  if (!b.out) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  b.draw();
  for (auto _ : state) b.draw();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GlDrawSameFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GlReadBack(benchmark::State& state) {
  gl_bench& b = shared();
  if (!b.out) {
    state.SkipWithError(b.error.c_str());
    return;
  }
  b.draw();
  std::vector<u32> picture(PIC_W * PIC_H);
  for (auto _ : state) {
    vdl_gl_read(picture.data());
    benchmark::DoNotOptimize(picture[0]);
  }
}
BENCHMARK(BM_GlReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

VDL_BENCHMARK_MAIN()
