// The renderer's CPU side on a heavy frame: 10,000 lit, textured cube
// entries (about 30,000 polygons after back-face culling, a few straddling
// the near plane) with the 2D layer on.
//   BM_BuildFrame: the polygon builder, one frame per iteration; reports
//     ms per frame and polygons per ms (goal: under 4 ms on one core).
//   BM_SoftRaster/N: the software rasteriser on the built frame at 640 x 480
//     in N parallel bands; reports frames per second (goal: 120 or more).
//   BM_BuildAndRaster/N: both, one after the other, as the render worker
//     does for every frame (the frame time is 16.69 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "video/builder.h"
#include "video/render.h"
#include "video/soft_raster.h"
#include "video/tests/render_scene.h"

namespace {

struct bench_scene {
  scene::frame_ptr f = scene::alloc_frame();
  bench_scene() {
    scene::roms& r = scene::shared_roms();
    r.reset();
    scene::write_cube(r);
    scene::cube_scene(f.get(), 10000, 11);
    scene::set_reg(f.get(), 0x3E, 0x05);  // 3D polygons and the 2D layer
  }
};

bench_scene& shared_scene() {
  static bench_scene* s = new bench_scene();
  return *s;
}

void BM_BuildFrame(benchmark::State& state) {
  bench_scene& s = shared_scene();
  s64 polys = 0;
  for (auto _ : state) {
    build(s.f.get());
    polys += s.f->poly_count;
    benchmark::DoNotOptimize(s.f->order[0]);
  }
  // The time column is the time per frame.
  state.counters["polygons"] = double(s.f->poly_count);
  state.counters["polygons_per_ms"] = benchmark::Counter(double(polys) * 1e-3, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the number of bands drawn in parallel (1 = on one core).
void BM_SoftRaster(benchmark::State& state) {
  bench_scene& s = shared_scene();
  build(s.f.get());
  soft_raster_bands(int(state.range(0)));
  std::vector<u32> picture(PIC_W * PIC_H);
  for (auto _ : state) {
    vdl_soft_raster(s.f.get(), picture.data());
    benchmark::DoNotOptimize(picture[0]);
  }
  state.counters["polygons"] = double(s.f->poly_count);
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoftRaster)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the number of bands drawn in parallel.
void BM_BuildAndRaster(benchmark::State& state) {
  bench_scene& s = shared_scene();
  soft_raster_bands(int(state.range(0)));
  std::vector<u32> picture(PIC_W * PIC_H);
  for (auto _ : state) {
    build(s.f.get());
    vdl_soft_raster(s.f.get(), picture.data());
    benchmark::DoNotOptimize(picture[0]);
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildAndRaster)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
