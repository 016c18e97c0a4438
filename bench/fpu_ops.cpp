// Throughput of the guest's single-precision add, subtract, multiply and
// divide on ordinary values (normal operands, inexact results, nothing
// reported), with the FCSR the game runs with, against the same loop doing
// the plain host float operation: the guest operation's cost is read as a
// ratio to its host reference measured in the same run (`ratio`). The
// inline operations leave their inexact cause bit to the next read of the
// FCSR: BM_Fop2AddThenRead is an add followed by such a read (as an
// exception entry or a context save reads it), the cost of that read.
//
// Each loop is a function of its own that starts a 64-byte block, and the
// build starts every loop head of this file on such a block too (its
// -falign-loops): a loop that fits one block would otherwise run at one
// speed where it lies inside a block and at another where it straddles two,
// and where it lies depends on all the code linked before it. The loops
// differ only in the operation: the same values, the same index chain, the
// same sink for the result.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench/bench_main.h"
#include "core/guest.h"

namespace {

constexpr size_t kValues = 1024;  // a power of two: the index wraps by a mask

std::vector<u32> ordinary_values() {
  std::vector<u32> v;
  float x = 0.37f;
  for (size_t i = 0; i < kValues; ++i) {
    v.push_back(f32_bits(x));
    x = x * 1.618034f + 0.25f;  // host arithmetic only to make test data
    if (x > 1.0e4f) x *= 1.0e-4f;
  }
  return v;
}

// One pass: an operation on each value and the next, kValues of them.
// Through the guest routines' own vocabulary (g::fs), as they use it.
template <char op>
[[gnu::noinline, gnu::aligned(64)]] void guest_pass(const u32* v) {
  size_t i = 0;
  for (size_t k = 0; k < kValues; ++k) {
    const g::fs a = g::fs::of_bits(v[i]), b = g::fs::of_bits(v[(i + 1) & (kValues - 1)]);
    const u32 r = (op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b).bits;
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kValues - 1);
  }
}

// The reference: the host's own float operation in the guest's place.
template <char op>
[[gnu::noinline, gnu::aligned(64)]] void host_pass(const u32* v) {
  size_t i = 0;
  for (size_t k = 0; k < kValues; ++k) {
    const float a = bits_f32(v[i]), b = bits_f32(v[(i + 1) & (kValues - 1)]);
    const u32 r = f32_bits(op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b);
    benchmark::DoNotOptimize(r);
    i = (i + 1) & (kValues - 1);
  }
}

// An add, then the FCSR read as the guest reads it (CFC1).
[[gnu::noinline, gnu::aligned(64)]] void guest_add_then_read_pass(const u32* v) {
  size_t i = 0;
  for (size_t k = 0; k < kValues; ++k) {
    const g::fs a = g::fs::of_bits(v[i]), b = g::fs::of_bits(v[(i + 1) & (kValues - 1)]);
    const u32 r = (a + b).bits;
    benchmark::DoNotOptimize(r);
    const u32 fcsr = g::cfc1();
    benchmark::DoNotOptimize(fcsr);
    i = (i + 1) & (kValues - 1);
  }
}

// The guest's passes and the host's alternate, each run of kPasses passes
// timed on its own, so that a change of the core's clock while the
// benchmark runs (the machine is shared) weighs on both alike. An
// iteration is one guest operation: the time shown is the guest's, per
// operation; `host_ns` is the host's per operation and `ratio` the guest's
// time over the host's.
constexpr int kPasses = 8;

void run(benchmark::State& state, void (*host)(const u32*), void (*guest)(const u32*)) {
  using clock = std::chrono::steady_clock;
  const std::vector<u32> v = ordinary_values();
  kq_set_fcsr(0x01000F00);
  double host_s = 0, guest_s = 0;
  while (state.KeepRunningBatch(kPasses * kValues)) {
    const clock::time_point t0 = clock::now();
    for (int n = 0; n < kPasses; ++n) host(v.data());
    const clock::time_point t1 = clock::now();
    for (int n = 0; n < kPasses; ++n) guest(v.data());
    const clock::time_point t2 = clock::now();
    host_s += std::chrono::duration<double>(t1 - t0).count();
    const double g = std::chrono::duration<double>(t2 - t1).count();
    guest_s += g;
    state.SetIterationTime(g);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["host_ns"] = 1e9 * host_s / double(state.iterations());
  state.counters["ratio"] = guest_s / host_s;
  if (kq_n_fpe != 0) state.SkipWithError("ordinary values must not report");
}

void BM_Fop2Add(benchmark::State& state) { run(state, host_pass<'+'>, guest_pass<'+'>); }
void BM_Fop2Sub(benchmark::State& state) { run(state, host_pass<'-'>, guest_pass<'-'>); }
void BM_Fop2Mul(benchmark::State& state) { run(state, host_pass<'*'>, guest_pass<'*'>); }
void BM_Fop2Div(benchmark::State& state) { run(state, host_pass<'/'>, guest_pass<'/'>); }
void BM_Fop2AddThenRead(benchmark::State& state) { run(state, host_pass<'+'>, guest_add_then_read_pass); }

}  // namespace

BENCHMARK(BM_Fop2Add)->UseManualTime();
BENCHMARK(BM_Fop2Sub)->UseManualTime();
BENCHMARK(BM_Fop2Mul)->UseManualTime();
BENCHMARK(BM_Fop2Div)->UseManualTime();
BENCHMARK(BM_Fop2AddThenRead)->UseManualTime();
VDL_BENCHMARK_MAIN()
