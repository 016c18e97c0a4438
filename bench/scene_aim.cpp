// Scene preparation and the aim ray cast at their maximum load, on one core:
// a built frame of 30,000 octagons (180,000 aim triangles) from four cameras
// spread over the picture at depths of 2-60 m. The budget is 2 ms a frame
// for the preparation plus one ray cast.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "bench/bench_main.h"
#include "vr/scene.h"
#include "vr/tests/scene_frames.h"

namespace {

scene_test::Frame& full_frame() {
  static scene_test::Frame f = [] {
    scene_test::Frame frame;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0, 600), y(0, 440), size(4, 40), depth(2, 60);
    int entries[4];
    for (int i = 0; i < 4; ++i) entries[i] = frame.entry(1, i * 8 - 12, i * 4 - 6, 700.0f + 40.0f * float(i));
    for (int i = 0; i < int(BUILT_MAX_POLYS); ++i) {
      const float cx = x(rng), cy = y(rng), r = size(rng);
      float xs[8], ys[8];
      for (int k = 0; k < 8; ++k) {
        const float a = 0.7853982f * float(k);
        xs[k] = cx + r * std::cos(a);
        ys[k] = cy + r * std::sin(a);
      }
      frame.poly(entries[i % 4], 100 + i % 50, 8, xs, ys, depth(rng));
    }
    return frame;
  }();
  return f;
}

void setup() {
  unsetenv("VDL_FRAME_CAPTURE");
  unsetenv("VDL_UNITS_PER_METER");
  qvr_scene_reset();
}

// A ray from the head, a little to the right of the centre.
bool cast() {
  const float origin[3] = {0.1f, -0.2f, 0.0f}, direction[3] = {0.05f, 0.02f, -1.0f};
  float nx, ny, hit[3];
  return qvr_aim(origin, direction, &nx, &ny, hit);
}

void BM_PrepareAndAim(benchmark::State& state) {
  setup();
  const built_frame* f = full_frame().get();
  for (auto _ : state) {
    qvr_scene_prepare(f);
    benchmark::DoNotOptimize(cast());
  }
  state.counters["triangles"] = qvr_triangle_count();
}
BENCHMARK(BM_PrepareAndAim)->Unit(benchmark::kMillisecond);

void BM_Prepare(benchmark::State& state) {
  setup();
  const built_frame* f = full_frame().get();
  for (auto _ : state) qvr_scene_prepare(f);
}
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);

void BM_Aim(benchmark::State& state) {
  setup();
  qvr_scene_prepare(full_frame().get());
  for (auto _ : state) benchmark::DoNotOptimize(cast());
}
BENCHMARK(BM_Aim)->Unit(benchmark::kMillisecond);

}  // namespace

VDL_BENCHMARK_MAIN()
