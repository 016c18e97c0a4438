// Emulated seconds per host second of a guest that idles in its
// wait-for-vblank loop while the devices tick: the slice and tick machinery's
// own cost, the floor under the game's speed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_main.h"
#include "core/guest.h"
#include "core/irq.h"
#include "core/memory.h"
#include "core/screen.h"
#include "core/startup.h"

namespace {
constexpr u32 kFrames = 0x80001000u;
constexpr u32 kTarget = 0x80001004u;
}  // namespace

// Waits for vertical blanks until the frame counter reaches the target. The
// compiler may fold the passes between two tick points into one budget step
// (nothing but a tick can change guest memory there).
GUEST_ROUTINE(80210000, 802100FC) {
  for (;;) {
    const u32 seen = g::rd32(kFrames);
    if (seen >= g::rd32(kTarget)) break;
    while (g::rd32(kFrames) == seen) g::loop(3);  // lw, beq, nop
    g::loop(5);
  }
  g::ret();
}

// The same loop with every pass executed: guest memory is read again on
// each pass, as a loop the compiler cannot fold would.
GUEST_ROUTINE(80220000, 802200FC) {
  for (;;) {
    const u32 seen = g::rd32(kFrames);
    if (seen >= g::rd32(kTarget)) break;
    for (;;) {
      asm volatile("" ::: "memory");
      if (g::rd32(kFrames) != seen) break;
      g::loop(3);
    }
    g::loop(5);
  }
  g::ret();
}

// Stands in for the program's own exception handler at 0x80000180.
static void ram_vector(u32) {
  g::wr32(kFrames, g::rd32(kFrames) + 1);
  g::wr16(0xAD00000Au, 0);  // vblank acknowledge
  g::charge(8);
  g::eret();
}

namespace {

void idle_run(benchmark::State& state, u32 routine) {
  ins_limit = ~0ull;
  vdl_board_wire();  // the tick runs the board's devices and the frame hook, as in the program
  kq_override(0x80000180u, ram_vector);
  vdl_power_on();
  kq_set_cop0(C0_STATUS, 0x00000401u);
  kq_set_gpr(29, 0x803F0000u);
  u32 frames = 0;
  for (auto _ : state) {
    frames += 60;  // 60 frames of 2,826,920.25 instructions: 1.0016 emulated seconds
    g::wr32(kTarget, frames);
    kq_pc = 0x80000000u;
    if (!g::call(routine)) state.SkipWithError("unwind");
  }
  state.counters["emulated_s_per_host_s"] =
      benchmark::Counter(double(state.iterations()) * 60.0 * 2826920.25 / 169344000.0, benchmark::Counter::kIsRate);
}

void BM_IdleGuestOneEmulatedSecond(benchmark::State& state) { idle_run(state, 0x80210000u); }
BENCHMARK(BM_IdleGuestOneEmulatedSecond)->Unit(benchmark::kMillisecond);

void BM_IdleGuestEveryPassExecuted(benchmark::State& state) { idle_run(state, 0x80220000u); }
BENCHMARK(BM_IdleGuestEveryPassExecuted)->Unit(benchmark::kMillisecond);

}  // namespace

VDL_BENCHMARK_MAIN()
