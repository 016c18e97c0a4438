// The renderer's CPU side on a heavy frame: 10,000 lit, textured cube
// entries (about 30,000 polygons after back-face culling, a few straddling
// the near plane) with the 2D layer on.
//   BM_BuildFrame: the polygon builder, one frame per iteration; reports
//     ms per frame, polygons per ms (goal: 12,000 or more, the frame in
//     2.5 ms or less on one core) and the bytes of the built frame
//     written per frame and per second.
//   BM_CopyFrameBytes: a plain memory copy of as many bytes as the build
//     writes, the rate the machine allows in the same run: the ratio of
//     the two times tells how close the builder is to it.
//   BM_SoftRaster/N: the software rasteriser on the built frame at 640 x 480
//     in N parallel bands; reports frames per second (goal: 120 or more).
//   BM_BuildAndRaster/N: both, one after the other, as the render worker
//     does for every frame (the frame time is 16.69 ms).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_main.h"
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

// The bytes of the frame record a build writes for the rasterisers: the
// polygons, the draw order, the 2D layer and the side bands.
size_t frame_bytes_written(const built_frame* f) {
  return size_t(f->poly_count) * (sizeof(built_poly) + sizeof f->order[0]) + sizeof f->layer2d + sizeof f->side_band;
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
  state.counters["bytes_written"] = double(frame_bytes_written(s.f.get()));
  state.SetBytesProcessed(s64(state.iterations()) * s64(frame_bytes_written(s.f.get())));
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyFrameBytes(benchmark::State& state) {
  bench_scene& s = shared_scene();
  build(s.f.get());
  const size_t n = frame_bytes_written(s.f.get());
  std::vector<u8> from(n, 0x5A), to(n);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), n);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["bytes_written"] = double(n);
  state.SetBytesProcessed(s64(state.iterations()) * s64(n));
}
BENCHMARK(BM_CopyFrameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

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

VDL_BENCHMARK_MAIN()
