// Throughput of the guest's single-precision add, subtract, multiply and
// divide on ordinary values (normal operands, inexact results, nothing
// reported), with the FCSR the game runs with, against the same loop doing
// the plain host float operation (BM_Host*): the guest operation's cost is
// read as a ratio to its host reference measured in the same run. The
// inline operations leave their inexact cause bit to the next read of the
// FCSR: BM_Fop2AddThenRead is an add followed by such a read (as an
// exception entry or a context save reads it), the cost of that read.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/guest.h"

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

// Through the guest routines' own vocabulary (g::fs), as they use it.
template <char op>
void run(benchmark::State& state) {
  const std::vector<u32> v = ordinary_values();
  kq_set_fcsr(0x01000F00);
  size_t i = 0;
  for (auto _ : state) {
    const g::fs a = g::fs::of_bits(v[i]), b = g::fs::of_bits(v[(i + 1) & 1023]);
    const u32 r = (op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b).bits;
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
  if (kq_n_fpe != 0) state.SkipWithError("ordinary values must not report");
}

// The reference: the same loop over the same values with the host's own
// float operation in place of the guest's.
template <char op>
void run_host(benchmark::State& state) {
  const std::vector<u32> v = ordinary_values();
  size_t i = 0;
  for (auto _ : state) {
    const float a = bits_f32(v[i]), b = bits_f32(v[(i + 1) & 1023]);
    const float r = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
    benchmark::DoNotOptimize(r);
    i = (i + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
}

// An add, then the FCSR read as the guest reads it (CFC1).
void BM_Fop2AddThenRead(benchmark::State& state) {
  const std::vector<u32> v = ordinary_values();
  kq_set_fcsr(0x01000F00);
  size_t i = 0;
  for (auto _ : state) {
    const g::fs a = g::fs::of_bits(v[i]), b = g::fs::of_bits(v[(i + 1) & 1023]);
    const u32 r = (a + b).bits;
    benchmark::DoNotOptimize(r);
    const u32 fcsr = g::cfc1();
    benchmark::DoNotOptimize(fcsr);
    i = (i + 1) & 1023;
  }
  state.SetItemsProcessed(state.iterations());
  if (kq_n_fpe != 0) state.SkipWithError("ordinary values must not report");
}

void BM_Fop2Add(benchmark::State& state) { run<'+'>(state); }
void BM_Fop2Sub(benchmark::State& state) { run<'-'>(state); }
void BM_Fop2Mul(benchmark::State& state) { run<'*'>(state); }
void BM_Fop2Div(benchmark::State& state) { run<'/'>(state); }
void BM_HostAdd(benchmark::State& state) { run_host<'+'>(state); }
void BM_HostSub(benchmark::State& state) { run_host<'-'>(state); }
void BM_HostMul(benchmark::State& state) { run_host<'*'>(state); }
void BM_HostDiv(benchmark::State& state) { run_host<'/'>(state); }

}  // namespace

BENCHMARK(BM_HostAdd);
BENCHMARK(BM_Fop2Add);
BENCHMARK(BM_HostSub);
BENCHMARK(BM_Fop2Sub);
BENCHMARK(BM_HostMul);
BENCHMARK(BM_Fop2Mul);
BENCHMARK(BM_HostDiv);
BENCHMARK(BM_Fop2Div);
BENCHMARK(BM_Fop2AddThenRead);
BENCHMARK_MAIN();
