// The voice path for one 20 ms chunk: the loudspeaker block handed over as
// echo reference, the microphone samples through the echo canceller and the
// noise suppressor (when the build has one) into the capture ring, then the
// gate and the Opus encoder. Budget: 2 ms of one core per chunk. The
// microphone hears a vowel-like voice plus the echo of noise the game plays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "online/link.h"
#include "online/voice_chat.h"

namespace {

void BM_VoicePathPerChunk(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);  // the samples come from here
  setenv("VDL_VOICE_DSP", "3", 1);
  static bool started = [] {
    vdl_voice_init();
    vdl_voice_set_active(true);
    return true;
  }();
  (void)started;

  // Two seconds of material, used round and round.
  std::mt19937 rng(5);
  std::normal_distribution<double> noise(0.0, 3000.0);
  const int chunks = 100;
  std::vector<s16> mic(size_t(chunks) * VOICE_CHUNK), out(size_t(chunks) * 1764 * 2);
  for (size_t i = 0; i < mic.size(); ++i) {
    double v = 0;
    for (int h = 1; h < 20; ++h) v += std::sin(2 * M_PI * 140.0 * h * double(i) / 48000.0) * 800.0 / h;
    mic[i] = s16(v + noise(rng) * 0.1);
  }
  for (auto& v : out) v = s16(std::fmax(-32768.0, std::fmin(32767.0, noise(rng))));

  int k = 0;
  u8 block[1012];
  for (auto _ : state) {
    vdl_voice_played(&out[size_t(k) * 1764 * 2], 1764, 2000);
    vdl_voice_capture(&mic[size_t(k) * VOICE_CHUNK], VOICE_CHUNK);
    vdl_voice_tick();
    benchmark::DoNotOptimize(vdl_voice_pack(block, sizeof block));
    k = (k + 1) % chunks;
  }
  state.counters["budget_ms"] = 2.0;
}
BENCHMARK(BM_VoicePathPerChunk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

VDL_BENCHMARK_MAIN()
