// Cost of a guest call through the routine registry (push, tick point,
// cached lookup, call, return match, after-call) against a plain indirect
// host call of a function that does as little.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_main.h"
#include "core/guest.h"
#include "core/irq.h"

GUEST_ROUTINE(80200000, 802000FC) {
  g::r(g::V0, g::r(g::A0) + 1);
  g::ret();
}

namespace {

__attribute__((noinline)) void plain_leaf(u32) { kq_set_gpr(2, kq_gpr(4) + 1); }
void (*volatile plain_ptr)(u32) = plain_leaf;

void reset() {
  std::memset(R.b, 0, sizeof R.b);
  kq_runtime_reset(1 << 30);
  kq_set_gpr(29, 0x803F0000u);
  kq_pc = 0x80000000u;
}

void BM_PlainIndirectCall(benchmark::State& state) {
  reset();
  for (auto _ : state) {
    plain_ptr(0x80200000u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainIndirectCall);

void BM_GuestCallThroughRegistry(benchmark::State& state) {
  reset();
  for (auto _ : state) {
    kq_pc = 0x80000000u;
    if (!g::call(0x80200000u)) state.SkipWithError("unwind");
    benchmark::ClobberMemory();
    if (kq_budget < (1 << 20)) kq_budget = 1 << 30;
  }
}
BENCHMARK(BM_GuestCallThroughRegistry);

}  // namespace

VDL_BENCHMARK_MAIN()
