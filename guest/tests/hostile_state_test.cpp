// Every registered guest routine, entered at each of its entries from seeded
// random guest states: registers, the program's RAM, the video banks, the
// shared RAM and chip reads all random, every other routine running for real.
// A run must end by the routine's return, a trap, a fatal stop of the core,
// a long jump past the test's call or the instruction limit; a host fault, a
// sanitizer report or a hang fails it, and so does a call of any routine
// that returns with a register the calling convention keeps changed
// (core/testing/kept_registers.h), and so does a call whose charge is off
// its range or off the stretches it names (guest/testing/charge_check.h),
// on whatever path the random state takes it. The
// sanitizer build catches writes outside guest memory; routines run on a
// thread with a large stack so that guest recursion meets the shadow stack's
// overflow stop first.
//
// Settings (environment):
//   VDL_HOSTILE_SEEDS    seeds per entry (default 2)
//   VDL_HOSTILE_LIMIT    guest instructions per run (default 100000)
//   VDL_HOSTILE_ROUTINE  hex address: only that entry (replay)
//   VDL_HOSTILE_SEED     with it: only that seed; without it: the first seed
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/board.h"
#include "core/irq.h"
#include "core/memory.h"
#include "core/screen.h"
#include "core/stop.h"
#include "core/testing/kept_registers.h"
#include "guest/gx.h"
#include "guest/testing/charge_check.h"
#include "guest/testing/random_guest_state.h"
#include "video/k3p7.h"
#include "video/render.h"

extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));
// An undefined-behaviour report ends in abort(), whose signal names the run
// (the undefined-behaviour runtime keeps its own death callback).
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1:print_stacktrace=1"; }

namespace {

constexpr int kShards = 12;
constexpr u32 kHostSite = 0xFFFFFFF0u;  // ra of the test's call: 0xFFFFFFF8
constexpr int kHangSeconds = 60;        // wall time of one run before it counts as a hang

// ---- settings -----------------------------------------------------------------------
u32 env_u32(const char* name, u32 def, int base = 10) {
  const char* v = std::getenv(name);
  if (!v || !*v) return def;
  return u32(std::strtoul(v, nullptr, base));
}

// ---- the run in progress, for the failure report ---------------------------------------
std::atomic<u32> cur_addr{0}, cur_seed{0};
std::atomic<int> cur_active{0};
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
                    "\n[HOSTILE] %s in routine entry %08X, seed %u\n[HOSTILE] replay: VDL_HOSTILE_ROUTINE=%08X "
                    "VDL_HOSTILE_SEED=%u %s --gtest_filter='*/0'\n",
                    what, unsigned(cur_addr.load()), unsigned(cur_seed.load()), unsigned(cur_addr.load()),
                    unsigned(cur_seed.load()), exe_path);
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

// ---- the stop hook: a stop of the core throws back to the run -----------------------------
// The reason is copied: some stops build it in a buffer of their own frame.
struct stop_thrown {
  int code;
  std::string reason;
};
void throw_stop(int code, const char* reason) { throw stop_thrown{code, reason ? reason : ""}; }

// ---- random guest state ------------------------------------------------------------------
int chip_read(u32, int, u32* value) {
  *value = hostile::chip_value();
  return 1;
}

struct tally {
  u64 runs = 0, returned = 0, trapped = 0, unwritten = 0, no_entry = 0, long_jump = 0, limit = 0;
  u64 came_back = 0, overflow = 0, no_eret = 0, other_stop = 0;
  void add(const tally& o) {
    runs += o.runs;
    returned += o.returned;
    trapped += o.trapped;
    unwritten += o.unwritten;
    no_entry += o.no_entry;
    long_jump += o.long_jump;
    limit += o.limit;
    came_back += o.came_back;
    overflow += o.overflow;
    no_eret += o.no_eret;
    other_stop += o.other_stop;
  }
};

// One run of `entry` from the state of `seed`.
void run_one(u32 entry, u32 seed, u32 limit, tally& t) {
  kq_overrides_clear();
  vdl_render_reset();
  vdl_board_reset();
  vdl_k3p7_reset();
  vdl_screen_reset();
  kq_runtime_reset(1000);
  hostile::seed_state(entry, seed);
  kq_frame = 0;
  ins_total = 0;
  ins_limit = limit;
  vdl_present_hook = nullptr;
  ++t.runs;
  try {
    kq_pc = kHostSite;
    const bool ok = g::call(entry);
    if (ok && sh_n == 0)
      ++t.returned;
    else
      ++t.long_jump;
  } catch (const stop_thrown& s) {
    const std::string& why = s.reason;
    if (s.code == EXIT_TRAP) {
      ++t.trapped;
      if (why == "routine not written yet")
        ++t.unwritten;
      else if (why.find("no named entry") != std::string::npos || why.find("no known instruction") != std::string::npos)
        ++t.no_entry;
    } else if (s.code == EXIT_OK) {
      ++t.limit;
    } else if (s.code == EXIT_CAME_BACK) {
      ++t.came_back;
    } else if (s.code == EXIT_SHADOW_OVERFLOW) {
      ++t.overflow;
    } else if (s.code == EXIT_NO_ERET) {
      ++t.no_eret;
    } else {
      ++t.other_stop;
    }
  }
}

// Every entry of every registered routine, in address order.
std::vector<u32> all_entries() {
  std::vector<u32> v;
  for (u32 i = 0; const kq_routine* r = kq_written_routine(i); ++i) {
    v.push_back(r->start);
    for (u32 k = 0; k < r->n_entries; ++k)
      if (r->entries[k] != r->start) v.push_back(r->entries[k]);
  }
  return v;
}

std::string hex(u32 v) {
  char t[12];
  std::snprintf(t, sizeof t, "%08X", unsigned(v));
  return t;
}

struct shard_job {
  std::vector<u32> entries;
  u32 seed_first = 0, seeds = 0, limit = 0;
  tally t;
  std::vector<std::string> kept_faults;  // with the run's seed
  std::vector<std::string> charge_faults;
};

// The charge check's findings of the last run, with the run named; the
// calls a stop of the core left open are dropped with it.
void take_charge_faults(u32 entry, u32 seed, std::vector<std::string>& out) {
  for (const std::string& f : charge_check::faults)
    out.push_back(f + " (run of " + hex(entry) + ", seed " + std::to_string(seed) + ")");
  charge_check::faults.clear();
  charge_check::reported.clear();
  charge_check::stack.clear();
}

void* shard_main(void* arg) {
  auto* job = static_cast<shard_job*>(arg);
  for (const u32 entry : job->entries) {
    for (u32 s = job->seed_first; s < job->seed_first + job->seeds; ++s) {
      cur_addr = entry;
      cur_seed = s;
      cur_started_ms = now_ms();
      cur_active = 1;
      run_one(entry, s, job->limit, job->t);
      cur_active = 0;
      take_charge_faults(entry, s, job->charge_faults);
      // Only a run whose stack lies in the program's stack has frames that
      // no record or table of the random RAM is laid over.
      const std::vector<std::string> kept = kept_registers::take();
      if (!hostile::stack_in_place) continue;
      for (const std::string& f : kept)
        job->kept_faults.push_back(f + " (run of " + hex(entry) + ", seed " + std::to_string(s) + ")");
    }
  }
  return nullptr;
}

class HostileState : public ::testing::TestWithParam<int> {};

TEST_P(HostileState, EveryEntryEndsCleanlyFromRandomStates) {
  const int shard = GetParam();
  const char* only = std::getenv("VDL_HOSTILE_ROUTINE");
  shard_job job;
  job.limit = env_u32("VDL_HOSTILE_LIMIT", 100000);
  if (only && *only) {
    if (shard != 0) GTEST_SKIP() << "replay runs in shard 0";
    job.entries.push_back(u32(std::strtoul(only, nullptr, 16)));
    const char* one = std::getenv("VDL_HOSTILE_SEED");
    job.seed_first = one && *one ? u32(std::strtoul(one, nullptr, 10)) : 0;
    job.seeds = one && *one ? 1 : env_u32("VDL_HOSTILE_SEEDS", 2);
  } else {
    const std::vector<u32> all = all_entries();
    ASSERT_GT(all.size(), 0u);
    for (size_t i = size_t(shard); i < all.size(); i += kShards) job.entries.push_back(all[i]);
    job.seed_first = env_u32("VDL_HOSTILE_SEED", 0);
    job.seeds = env_u32("VDL_HOSTILE_SEEDS", 2);
  }

  const ssize_t n = readlink("/proc/self/exe", exe_path, sizeof exe_path - 1);
  exe_path[n > 0 ? n : 0] = 0;
  if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_death);
  catch_signals();
  hostile::fill_data_rom();
  gx::io_hook = {nullptr, chip_read};
  vdl_stop_hook = throw_stop;
  kept_registers::arm(false);
  charge_check::arm(nullptr);

  // A large stack: guest recursion nests host frames until the shadow stack
  // (4,096 calls) stops it, and sanitizer frames are large.
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, size_t(1) << 30);
  pthread_t th;
  ASSERT_EQ(pthread_create(&th, &attr, shard_main, &job), 0);
  pthread_attr_destroy(&attr);
  std::atomic<bool> done{false};
  std::thread watch([&] {
    while (!done.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      if (cur_active.load() && now_ms() - cur_started_ms.load() > kHangSeconds * 1000LL) {
        print_replay("host hang (no end within the instruction limit)");
        std::_Exit(1);
      }
    }
  });
  pthread_join(th, nullptr);
  done = true;
  watch.join();
  vdl_stop_hook = nullptr;
  gx::io_hook = {nullptr, nullptr};
  charge_check::disarm();
  kept_registers::disarm();

  const tally& t = job.t;
  std::printf(
      "[HOSTILE] shard %d: %zu entries x %u seeds = %llu runs: %llu returned, %llu trapped (%llu at routines not "
      "written yet, %llu at no entry), %llu long jumps, %llu at the limit, fatal stops: %llu came back without a "
      "return, %llu shadow overflows, %llu without eret, %llu other\n",
      shard, job.entries.size(), job.seeds, (unsigned long long)t.runs, (unsigned long long)t.returned,
      (unsigned long long)t.trapped, (unsigned long long)t.unwritten, (unsigned long long)t.no_entry,
      (unsigned long long)t.long_jump, (unsigned long long)t.limit, (unsigned long long)t.came_back,
      (unsigned long long)t.overflow, (unsigned long long)t.no_eret, (unsigned long long)t.other_stop);
  EXPECT_EQ(t.runs,
            t.returned + t.trapped + t.long_jump + t.limit + t.came_back + t.overflow + t.no_eret + t.other_stop);
  // Every known routine is written, so no run may end at a missing one.
  EXPECT_EQ(t.unwritten, 0u);
  for (const std::string& f : job.kept_faults) ADD_FAILURE() << "kept registers: " << f;
  for (const std::string& f : job.charge_faults) ADD_FAILURE() << "charge: " << f;
}

INSTANTIATE_TEST_SUITE_P(Shards, HostileState, ::testing::Range(0, kShards));

}  // namespace
