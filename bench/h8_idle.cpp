// One emulated second of both H8 CPUs idling: the I/O board in its real main
// loop (a pass every second timer tick, the wait between), the sound CPU in a
// tiny idle loop, with their peripherals, the IRQ1 line events and the
// scheduling after every main-CPU slice of 1,000 ticks. The goal is under
// 50 ms of host time per emulated second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/bench_main.h"
#include "sound/tests/h8_test_board.h"

namespace {

using namespace h8test;

constexpr u64 kSlice = 1000;
constexpr u64 kSecond = 169344000;

h8r::task sub_idle(u32) {
  for (;;) co_await h8r::idle(kSubEntry, 4);  // BRA to itself
}

struct board {
  std::string dir;
  u64 now = 0;
  bool ok = false;

  board() {
    dir = scratch_dir_make("h8idle");
    if (dir.empty()) return;
    const std::vector<u8> io_rom = io_rom_image();
    const std::vector<u8> sub_rom = sub_rom_image();
    if (!write_roms(dir, &io_rom, &sub_rom)) return;
    vdl_h8_init(dir.c_str());
    h8r::add(H8_SUB, kSubEntry, sub_idle);
    vdl_h8_main_write(0x04C3FF0A, 2, 1);
    run(kSecond / 20);  // the I/O board through its start-up into the main loop
    ok = !h8b::io.sleeping && !h8b::sub.sleeping;
  }
  ~board() {
    h8r::add(H8_SUB, kSubEntry, nullptr);
    if (!dir.empty()) scratch_dir_remove(dir);
  }
  void run(u64 ticks) {
    const u64 end = now + ticks;
    while (now < end) {
      now += kSlice;
      vdl_h8_run(now);
    }
  }
};

void BM_H8IdleSecond(benchmark::State& state) {
  board b;
  if (!b.ok) {
    state.SkipWithError("the board did not reach its idle loops");
    return;
  }
  u64 passes = 0;
  auto pass_count = [] {
    return u16(h8b::io_ram[iop_ram::PASSES - 0xC000] << 8 | h8b::io_ram[iop_ram::PASSES - 0xBFFF]);
  };
  for (auto _ : state) {
    const u16 before = pass_count();
    b.run(kSecond);
    passes += u16(pass_count() - before);
  }
  state.counters["io_passes_per_emulated_s"] = double(passes) / double(state.iterations());
  // Emulated seconds per host second; the goal (50 ms per emulated second)
  // is a rate of 20.
  state.counters["emulated_x"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_H8IdleSecond)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

VDL_BENCHMARK_MAIN()
