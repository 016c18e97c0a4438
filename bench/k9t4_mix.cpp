// The PCM chip's mix: 32 busy, interpolated, looping voices at 88,200 Hz
// (the goal is at least 50 seconds of sound per second of one core), and the
// whole sound path for one emulated second: the sound driver on the sound
// CPU playing a 32-voice chord from a synthetic sound ROM, the chip, and the
// audio output with its capture (a file in the benchmark's scratch folder,
// removed at its end). Both report the host cost
// against real time in the counter "realtime_x" (emulated seconds per host
// second).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/memory.h"
#include "sound/audio_out.h"
#include "sound/k9t4.h"
#include "sound/tests/sound_driver_rom.h"

namespace {

void BM_K9t4Mix32Voices(benchmark::State& state) {
  static std::vector<u8> wave(0x1000000);
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = u8(i * 37 + (i >> 8));
  static k9t4 chip;
  k9t4_init(&chip, wave.data(), u32(wave.size()));
  for (u32 v = 0; v < 32; ++v) {
    const u32 r = v * 8;
    k9t4_write(&chip, r + 0, 0xC0A0, 0xFFFF);
    k9t4_write(&chip, r + 1, 0x8060, 0xFFFF);
    k9t4_write(&chip, r + 2, u16(0x3000 + 0x0731 * v), 0xFFFF);
    k9t4_write(&chip, r + 4, u16(v), 0xFFFF);
    k9t4_write(&chip, r + 5, u16(0x100 * v), 0xFFFF);
    k9t4_write(&chip, r + 6, u16(0x100 * v + 0x7FF), 0xFFFF);
    k9t4_write(&chip, r + 7, u16(0x100 * v + 0x100), 0xFFFF);
    k9t4_write(&chip, r + 3, u16(K9T4_KEY_ON | K9T4_LOOP | (v % 4 == 0 ? K9T4_MULAW : 0)), 0xFFFF);
  }
  k9t4_write(&chip, K9T4_KEY_STROBE, 0, 0xFFFF);
  static s16 out[4 * 256];
  const int blocks = 88200 / 256;
  for (auto _ : state) {
    for (int b = 0; b < blocks; ++b) k9t4_generate(&chip, out, 256);
    benchmark::DoNotOptimize(out);
  }
  int busy = 0;
  for (const auto& v : chip.voices) busy += (v.flags & K9T4_BUSY) != 0;
  if (busy != 32) state.SkipWithError("voices ended");
  state.SetItemsProcessed(state.iterations() * blocks * 256);
  state.counters["realtime_x"] =
      benchmark::Counter(double(blocks * 256) / 88200.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_K9t4Mix32Voices)->Unit(benchmark::kMillisecond);

constexpr u64 kSlice = 1000;
constexpr u64 kSecond = 169344000;

struct sound_board {
  std::string dir;
  u64 now = 0;
  bool ok = false;

  sound_board() {
    dir = scratch_dir_make("k9t4mix");
    if (dir.empty()) return;
    sdtest::rom_image rom = sdtest::driver_rom();
    // Sequence 0: 32 channels on 32 voices (slots 0-3 start slots 1-3), each
    // slot a chord of eight notes of instrument 0.
    using namespace sdtest;
    std::vector<u8> code = {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40};
    for (u8 c = 0; c < 8; ++c) {
      code.insert(code.end(), {C_FIELD, u8(0x80 >> c), 0x11, u8(c)});
      code.insert(code.end(), {C_CLAIM, u8(0x80 >> c), 0x15, 0x01});
    }
    code.insert(code.end(), {u8(C_INSTRUMENT | 0x40), 0xFF, 0x00, 0x00, C_NOTE, 0xFF, 0x30, 0x32, 0x34, 0x35, 0x37,
                             0x39, 0x3B, 0x3C, 0xFF});
    for (size_t i = 0; i < code.size(); ++i) rom.b[0x9000 + i] = code[i];
    for (u32 n = 0; n < 4; ++n) {
      rom.le16(kSeqTable + 3 * n, u16(0x9000 + 0x100 * n));
      rom.b[kSeqTable + 3 * n + 2] = 0;
    }
    // Slots 1-3 play the same with their voices shifted by 8 each.
    for (u32 n = 1; n < 4; ++n) {
      std::vector<u8> c2 = code;
      for (size_t i = 6; i + 3 < c2.size() && c2[i] == C_FIELD; i += 8) c2[i + 3] = u8(c2[i + 3] + 8 * n);
      for (size_t i = 0; i < c2.size(); ++i) rom.b[0x9000 + 0x100 * n + i] = c2[i];
    }
    if (!h8test::write_roms(dir, nullptr, &rom.b)) return;
    std::vector<u8> wave(0x800000);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = u8(i * 37);
    if (!h8test::write_file(dir + "/" + vdl_game.wave_roms[0], wave)) return;
    setenv("VDL_WAV", (dir + "/capture.wav").c_str(), 1);
    vdl_audio_forget();
    std::memset(vdl_shared_ram(), 0, 0x10000);
    vdl_h8_init(dir.c_str());
    h8r::add(H8_SUB, sdtest::kSubEntry, sdtest::test_start);
    h8r::add(H8_SUB, sdtest::kSubEntry + 0x40, sdtest::test_idle);
    vdl_h8_main_write(0x04C3FF0A, 2, 1);
    run(kSecond / 20);
    vdl_shared_ram()[0x580] = 0x5A;
    run(kSecond / 20);
    for (u32 s = 0; s < 4; ++s) be16_store(vdl_shared_ram() + 0x100 + 2 * s, u16(0x4000 | s));
    run(kSecond / 10);
    int busy = 0;
    for (const auto& v : g_k9t4.voices) busy += (v.flags & K9T4_BUSY) != 0;
    ok = !h8b::sub.sleeping && busy == 32;
  }
  ~sound_board() {
    h8r::add(H8_SUB, sdtest::kSubEntry, nullptr);
    h8r::add(H8_SUB, sdtest::kSubEntry + 0x40, nullptr);
    vdl_audio_forget();
    unsetenv("VDL_WAV");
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

void BM_SoundPathSecond(benchmark::State& state) {
  sound_board b;
  if (!b.ok) {
    state.SkipWithError("the driver did not reach 32 playing voices");
    return;
  }
  for (auto _ : state) b.run(kSecond);
  state.counters["realtime_x"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundPathSecond)->Unit(benchmark::kMillisecond);

}  // namespace

VDL_BENCHMARK_MAIN()
