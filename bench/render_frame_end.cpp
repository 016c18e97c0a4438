// The frame end with a full 10,000-entry display list: the hand-off alone
// (snapshot of the chip RAMs and the list into the idle built frame, waking
// the worker), and the hand-off plus the worker's build and software
// rasterisation of that frame with whatever builder and rasteriser are
// linked. Reported in milliseconds per frame.
#include <benchmark/benchmark.h>

#include "bench/bench_main.h"
#include "core/board.h"
#include "core/irq.h"
#include "core/screen.h"
#include "video/k3p7.h"
#include "video/render.h"

namespace {

void pio(u16 w) { vdl_k3p7_pio(w); }

// Both display lists full of model entries over varied matrices and
// vectors; the frame ends below only set the count again.
void prepare() {
  kq_runtime_reset(1 << 20);
  vdl_board_reset();
  vdl_screen_reset();
  vdl_k3p7_reset();
  for (u16 m = 0; m < 256; ++m) {
    const u16 words[] = {0x004A, m, 0x4000, m, 0, 0, 0x4000, 0, u16(-m), 0, 0x4000};
    for (u16 w : words) pio(w);
    const u16 vec[] = {0x0057, m, 0, u16(m * 16), 0, 100, 0x0001, 0};
    for (u16 w : vec) pio(w);
  }
  for (int list = 0; list < 2; ++list) {
    for (u32 k = 0; k < RENDER_MAX_ENTRIES; ++k) {
      const u16 words[] = {0x8083, u16(1 + k % 700), u16(k & 255), u16((k * 7) & 255)};
      for (u16 w : words) pio(w);
    }
    vdl_render_frame_end();
  }
  vdl_built_latest_wait();
}

void refill() { vdl_render[1 - vdl_render_cur].count = RENDER_MAX_ENTRIES; }

void BM_frame_end_handoff(benchmark::State& state) {
  prepare();
  for (auto _ : state) {
    state.PauseTiming();
    vdl_built_latest_wait();  // the worker is idle: the frame end does not wait
    refill();
    state.ResumeTiming();
    vdl_render_frame_end();
  }
  vdl_built_latest_wait();
}
BENCHMARK(BM_frame_end_handoff)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_frame_end_build_raster(benchmark::State& state) {
  prepare();
  vdl_render_soft(1);
  for (auto _ : state) {
    refill();
    vdl_render_frame_end();
    vdl_built_latest_wait();
  }
}
BENCHMARK(BM_frame_end_build_raster)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  const int result = bench_main::run(argc, argv);
  vdl_render_shutdown();
  return result;
}
