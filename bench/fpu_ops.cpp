// Throughput of the guest's single-precision add and multiply on ordinary
// values (normal operands, inexact results, nothing reported), with the FCSR
// the game runs with.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/runtime.h"

namespace {

std::vector<u32> ordinary_values() {
  std::vector<u32> v;
  float x = 0.37f;
  for (int i = 0; i < 1024; ++i) {
    v.push_back(f32_bits(x));
    x = x * 1.618034f + 0.25f;  // host arithmetic only to make test data
    if (x > 1.0e4f) x *= 1.0e-4f;
  }
  return v;
}

void run(benchmark::State& state, char op) {
  const std::vector<u32> v = ordinary_values();
  kq_set_fcsr(0x01000F00);
  size_t i = 0;
  for (auto _ : state) {
    const u32 r = FOP2(v[i], v[(i + 1) & 1023], op);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
  if (kq_n_fpe != 0) state.SkipWithError("ordinary values must not report");
}

void BM_Fop2Add(benchmark::State& state) { run(state, '+'); }
void BM_Fop2Mul(benchmark::State& state) { run(state, '*'); }

}  // namespace

BENCHMARK(BM_Fop2Add);
BENCHMARK(BM_Fop2Mul);
BENCHMARK_MAIN();
