// Every registered routine of the sound CPU's and the I/O board's programs,
// entered at each registered address from seeded random states: registers,
// condition codes, the CPU's RAM and the answers of chip and peripheral
// reads random, the ROM's tables random around valid vectors, the rest of
// the program running for real with its interrupts. A run ends by the
// routine's return (to a return address no routine holds, where the CPU
// stops as untranslated), by any other untranslated stop, by SLEEP, or at the
// state limit; a host fault, a sanitizer report or a hang fails it.
//
// Settings (environment):
//   VDL_HOSTILE_SEEDS    seeds per entry (default 2)
//   VDL_HOSTILE_LIMIT    states per run (default 200000)
//   VDL_HOSTILE_ROUTINE  "sub:ADDR" or "io:ADDR" (hex): only that entry (replay)
//   VDL_HOSTILE_SEED     with it: only that seed; without it: the first seed
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/testing/scratch_dir.h"
#include "guest/testing/random_guest_state.h"
#include "sound/h8_board.h"
#include "sound/h8_host.h"
#include "sound/h8_routine.h"
#include "sound/tests/h8_test_board.h"

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));
// An undefined-behaviour report ends in abort(), whose signal names the run
// (the undefined-behaviour runtime keeps its own death callback).
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }

namespace {

constexpr int kShards = 2;  // per program
constexpr int kHangSeconds = 60;
constexpr u32 kSubReturn = 0x07FFF0;  // return addresses no routine holds
constexpr u32 kIoReturn = 0x8000;     // past the ROM (its 0xFF fill runs to the end)
const char* const kProgName[H8_PROGRAMS] = {"sub", "io"};

u32 env_u32(const char* name, u32 def) {
  const char* v = std::getenv(name);
  return v && *v ? u32(std::strtoul(v, nullptr, 10)) : def;
}

// ---- the run in progress, for the failure report ---------------------------------------
std::atomic<int> cur_prog{0}, cur_active{0};
std::atomic<u32> cur_addr{0}, cur_seed{0};
std::atomic<long long> cur_started_ms{0};
char exe_path[512];

long long now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void print_replay(const char* what) {
  char line[1024];
  const int n =
      std::snprintf(line, sizeof line,
                    "\n[HOSTILE] %s in %s routine entry %06X, seed %u\n[HOSTILE] replay: "
                    "VDL_HOSTILE_ROUTINE=%s:%06X VDL_HOSTILE_SEED=%u %s --gtest_filter='*/0'\n",
                    what, kProgName[cur_prog.load()], unsigned(cur_addr.load()), unsigned(cur_seed.load()),
                    kProgName[cur_prog.load()], unsigned(cur_addr.load()), unsigned(cur_seed.load()), exe_path);
  if (n > 0) (void)!write(2, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}
void on_death() {
  if (cur_active.load()) print_replay("sanitizer report");
}
// Prints the run, then hands the signal to the handler that was there
// before (the sanitizers' reports): the fault happens again on return.
struct sigaction old_actions[NSIG];
void on_signal(int sig) {
  if (cur_active.load()) print_replay(sig == SIGABRT ? "abort (see the report above)" : "host fault (signal)");
  sigaction(sig, &old_actions[sig], nullptr);
}
void catch_signals() {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction a {};
    a.sa_handler = on_signal;
    sigemptyset(&a.sa_mask);
    sigaction(sig, &a, &old_actions[sig]);
  }
}

// ---- random chip reads: everything but ROM and RAM answers noise --------------------------
u8 (*orig_rd8[H8_PROGRAMS])(void*, u32);
bool is_memory(int prog, u32 a) {
  if (prog == H8_IO) return a < h8b::IO_ROM_SIZE || (a >= h8b::IO_RAM_BASE && a < h8b::IO_RAM_BASE + h8b::IO_RAM_SIZE);
  return a < h8b::SUB_ROM_SIZE || (a >= 0x080000u && a < 0x090000u) ||
         (a >= h8b::SUB_ONCHIP_BASE && a < h8b::SUB_ONCHIP_BASE + h8b::SUB_ONCHIP_SIZE);
}
u8 chip_byte() { return u8(hostile::chip_rng.next()); }
u8 sub_rd8(void* u, u32 a) { return is_memory(H8_SUB, a) ? orig_rd8[H8_SUB](u, a) : chip_byte(); }
u16 sub_rd16(void* u, u32 a) { return u16(sub_rd8(u, a) << 8 | sub_rd8(u, a + 1)); }
u8 io_rd8(void* u, u32 a) { return is_memory(H8_IO, a) ? orig_rd8[H8_IO](u, a) : chip_byte(); }
u16 io_rd16(void* u, u32 a) { return u16(io_rd8(u, a) << 8 | io_rd8(u, (a + 1) & 0xFFFF)); }

struct tally {
  u64 runs = 0, returned = 0, untranslated = 0, slept = 0, limit = 0;
};

class H8HostileState : public h8test::H8Board, public ::testing::WithParamInterface<int> {
 protected:
  // ROM images: the board's test images (valid vectors, the tables the
  // programs read) with everything past the vectors random.
  void SetUp() override {
    dir_ = scratch_dir_make("h8hostile");
    ASSERT_FALSE(dir_.empty());
    hostile::rng r{0x48384844};
    std::vector<u8> io_rom = h8test::io_rom_image();
    std::vector<u8> sub_rom = h8test::sound_rom_image();
    for (size_t i = 0x100; i < io_rom.size(); ++i) io_rom[i] = u8(r.next());
    for (size_t i = 0x100; i < sub_rom.size(); ++i) sub_rom[i] = u8(r.next());
    ASSERT_TRUE(h8test::write_roms(dir_, &io_rom, &sub_rom));
  }

  void fresh_board() {
    kq_runtime_reset(1000);
    kq_frame = 0;
    testing::internal::CaptureStderr();
    vdl_h8_init(dir_.c_str());
    (void)testing::internal::GetCapturedStderr();
    orig_rd8[H8_SUB] = h8b::sub.read8;
    orig_rd8[H8_IO] = h8b::io.read8;
    h8b::sub.read8 = sub_rd8;
    h8b::sub.read16 = sub_rd16;
    h8b::io.read8 = io_rd8;
    h8b::io.read16 = io_rd16;
  }

  void run_one(int prog, u32 entry, u32 seed, u32 limit, tally& t) {
    fresh_board();
    h8_cpu* c = prog == H8_SUB ? &h8b::sub : &h8b::io;
    h8_periph* p = prog == H8_SUB ? &h8b::subp : &h8b::iop;
    hostile::state_rng.s = hostile::mix(entry | u32(prog) << 31, seed);
    hostile::chip_rng.s = hostile::state_rng.s ^ 0x5A5A5A5A5A5A5A5Aull;
    hostile::rng& r = hostile::state_rng;
    if (prog == H8_SUB) {
      for (u32 i = 0; i < VDL_SHARED_SIZE; ++i) vdl_shared_ram()[i] = u8(r.next());
      for (u32 i = 0; i < h8b::SUB_ONCHIP_SIZE; ++i) h8b::sub_onchip[i] = u8(r.next());
    } else {
      for (u32 i = 0; i < h8b::IO_RAM_SIZE; ++i) h8b::io_ram[i] = u8(r.next());
    }
    for (int n = 0; n < 8; ++n) c->er[n] = u32(r.next());
    // The stack in the CPU's RAM in most runs, anywhere in the rest.
    const bool wild_sp = r.below(8) == 0;
    if (prog == H8_SUB)
      c->er[7] = wild_sp ? c->er[7] : 0xFFFF00u - (r.below(0x1F0) & ~1u);
    else
      c->er[7] = wild_sp ? c->er[7] & 0xFFFF : 0xFF7Eu - (r.below(0x3000) & ~1u);
    c->ccr = u8(r.next());
    c->sleeping = 0;
    const u32 ret = prog == H8_SUB ? kSubReturn : kIoReturn;
    h8_push_pc(c, ret);
    c->pc = entry;
    const u32 stops = vdl_h8_untranslated;
    run_to(c, p, c->states + limit, prog == H8_SUB ? vdlsub_run : vdlio_run);
    ++t.runs;
    if (vdl_h8_untranslated != stops) {
      if ((c->pc & c->addr_mask) == ret)
        ++t.returned;
      else
        ++t.untranslated;
    } else if (c->sleeping) {
      ++t.slept;
    } else {
      ++t.limit;
    }
    h8r::reset_program(prog);
  }
};

TEST_P(H8HostileState, EveryEntryEndsCleanlyFromRandomStates) {
  const int param = GetParam();
  const int prog = param / kShards, shard = param % kShards;
  const u32 limit = env_u32("VDL_HOSTILE_LIMIT", 200000);
  std::vector<u32> entries;
  u32 seed_first = 0, seeds = env_u32("VDL_HOSTILE_SEEDS", 2);
  int run_prog = prog;
  if (const char* only = std::getenv("VDL_HOSTILE_ROUTINE"); only && *only) {
    if (param != 0) GTEST_SKIP() << "replay runs in the first case";
    run_prog = std::strncmp(only, "io:", 3) == 0 ? H8_IO : H8_SUB;
    const char* colon = std::strchr(only, ':');
    entries.push_back(u32(std::strtoul(colon ? colon + 1 : only, nullptr, 16)));
    if (const char* one = std::getenv("VDL_HOSTILE_SEED"); one && *one) {
      seed_first = u32(std::strtoul(one, nullptr, 10));
      seeds = 1;
    }
  } else {
    fresh_board();  // registers both programs
    ASSERT_EQ(h8r::find(H8_SUB, kSubReturn), nullptr);
    ASSERT_EQ(h8r::find(H8_IO, kIoReturn), nullptr);
    // Each routine at up to four of its entries (the ROM fill of the I/O
    // board's program is one routine entered at any of 6,000 addresses).
    std::vector<u32> all;
    std::map<h8r::routine, int> seen;
    for (const u32 a : h8r::entries(prog))
      if (++seen[h8r::find(prog, a)] <= 4) all.push_back(a);
    ASSERT_GT(all.size(), 0u) << kProgName[prog];
    for (size_t i = size_t(shard); i < all.size(); i += kShards) entries.push_back(all[i]);
    seed_first = env_u32("VDL_HOSTILE_SEED", 0);
  }

  const ssize_t n = readlink("/proc/self/exe", exe_path, sizeof exe_path - 1);
  exe_path[n > 0 ? n : 0] = 0;
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_death);
  catch_signals();
  std::atomic<bool> done{false};
  std::thread watch([&] {
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (cur_active.load() && now_ms() - cur_started_ms.load() > kHangSeconds * 1000LL) {
        print_replay("host hang (no end within the state limit)");
        std::_Exit(1);
      }
    }
  });
  tally t;
  cur_prog = run_prog;
  for (const u32 entry : entries) {
    for (u32 s = seed_first; s < seed_first + seeds; ++s) {
      cur_addr = entry;
      cur_seed = s;
      cur_started_ms = now_ms();
      cur_active = 1;
      run_one(run_prog, entry, s, limit, t);
      cur_active = 0;
    }
  }
  done = true;
  watch.join();
  std::printf(
      "[HOSTILE] %s shard %d: %zu entries x %u seeds = %llu runs: %llu returned, %llu untranslated stops, %llu "
      "asleep, %llu at the limit\n",
      kProgName[run_prog], shard, entries.size(), seeds, (unsigned long long)t.runs, (unsigned long long)t.returned,
      (unsigned long long)t.untranslated, (unsigned long long)t.slept, (unsigned long long)t.limit);
  EXPECT_EQ(t.runs, t.returned + t.untranslated + t.slept + t.limit);
}

INSTANTIATE_TEST_SUITE_P(Shards, H8HostileState, ::testing::Range(0, H8_PROGRAMS* kShards));

}  // namespace
