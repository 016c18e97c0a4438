// The whole program on the demonstration ROM set, headless: emulated seconds
// per host second during the attract cycle, during the stage, and during the
// stage again with a screenshot every 60 frames, and where the host time
// goes, each phase as the median of nine runs with their spread. Each run is
// a child process that starts the program as the executable does (power-on, boot ROM, program load) in the set's
// folder; the phase's host time runs from the vertical blank that starts its
// first frame to the one that starts the frame after its last, and a
// profiling timer samples the run every millisecond of CPU time, noting the
// frame, the thread and the host address. Samples of the render worker
// and of the rasteriser's helper threads count as rendering, and so do
// samples on the main thread in the renderer's code (functions defined in
// video/ or in the text-layer mix: a screenshot's picture is drawn there);
// on the main thread, samples in a guest routine (`L_<addr>_at`) count as
// guest routines and samples in the two H8 CPUs' code and the sound chip
// (symbols naming h8 or k9t4) as the sound CPUs; a helper of theirs without
// such a name counts as other host time.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/testing/scratch_dir.h"
#include "core/board_hooks.h"
#include "core/device_hooks.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/startup.h"
#include "online/link.h"
#include "rom/rom_setup.h"
#include "sound/h8_host.h"
#include "video/render.h"

namespace {

constexpr double kInstructionsPerFrame = 2826920.25;
constexpr double kFramesPerSecond = 59.906;
constexpr u32 kMaxSamples = 1u << 20;

struct sample {
  u64 pc;
  u32 frame;
  u32 worker;  // 1: not the main thread
};

// Child side: filled by the signal handler, written at exit.
sample* samples;
volatile u32 sample_count;
pid_t main_tid;
u32 phase_first, phase_end;
double t_first, t_end;
std::string result_path;

double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

u64 context_pc(void* uc) {
#if defined(__x86_64__)
  return u64(static_cast<ucontext_t*>(uc)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return u64(static_cast<ucontext_t*>(uc)->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

// The board's frame steps, run after the phase's clock is read at the
// vertical blank: the time is the blank's own, not the next sample's (the
// kernel's tick makes the profiling timer's period 4 ms here, some 3 % of a
// stage phase).
void (*board_frame)(u32 frame);

void timed_frame(u32 frame) {
  if (frame == phase_first && t_first == 0) t_first = now_seconds();
  if (frame == phase_end && t_end == 0) t_end = now_seconds();
  if (board_frame) board_frame(frame);
}

void on_prof(int, siginfo_t*, void* uc) {
  const u32 frame = kq_frame;
  const u32 n = sample_count;
  if (n >= kMaxSamples) return;
  samples[n] = sample{context_pc(uc), frame, pid_t(syscall(SYS_gettid)) == main_tid ? 0u : 1u};
  sample_count = n + 1;
}

void write_results() {
  struct itimerval off {};
  setitimer(ITIMER_PROF, &off, nullptr);
  std::FILE* f = std::fopen(result_path.c_str(), "wb");
  if (!f) return;
  std::fwrite(&t_first, sizeof t_first, 1, f);
  std::fwrite(&t_end, sizeof t_end, 1, f);
  const u32 n = sample_count;
  std::fwrite(&n, sizeof n, 1, f);
  std::fwrite(samples, sizeof(sample), n, f);
  std::fclose(f);
}

// The child: the program's start-up order, run to the instruction limit.
[[noreturn]] void child_run(const std::string& dir, u32 frames, const char* press, const char* shots) {
  if (chdir(dir.c_str()) != 0) _exit(2);
  if (!std::freopen("bench.log", "w", stderr)) _exit(2);
  // The program's console lines (the instruction limit's) go to the log
  // too, not among the benchmark's results.
  if (dup2(fileno(stderr), fileno(stdout)) < 0) _exit(2);
  if (press) setenv("VDL_PRESS", press, 1);
  if (shots) setenv("VDL_SHOTS", shots, 1);
  samples = static_cast<sample*>(std::calloc(kMaxSamples, sizeof(sample)));
  main_tid = pid_t(syscall(SYS_gettid));
  std::atexit(write_results);
  vdl_device_hooks_register();
  vdl_board_wire();
  board_frame = vdl_board.frame_hook;
  vdl_board.frame_hook = timed_frame;
  if (!vdl_rom_setup("extracted", ".") || !vdl_rom_boot("extracted", vdl_boot) || !vdl_load_data("extracted")) _exit(3);
  vdl_link_init();
  vdl_h8_init("extracted");
  vdl_render_init("extracted");
  ins_limit = u64(double(frames) * kInstructionsPerFrame);
  struct sigaction sa {};
  sa.sa_sigaction = on_prof;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  sigaction(SIGPROF, &sa, nullptr);
  struct itimerval every_ms {
    {0, 1000}, { 0, 1000 }
  };
  setitimer(ITIMER_PROF, &every_ms, nullptr);
  const u32 entry = vdl_power_on();
  kq_jump(entry, entry);
  std::exit(0);
}

// Parent side: the set, once, and the program's symbols.
std::string set_dir;
struct symbol {
  u64 addr;
  int kind;  // 0 other, 1 guest routine, 2 sound CPUs, 3 rendering
};
std::vector<symbol> symbols;
u64 load_base;

bool prepare() {
  if (!set_dir.empty()) return true;
  // Removed when the benchmark ends (the runs' children leave it alone).
  const std::string made = scratch_dir_make("vdl-bench-whole-");
  if (made.empty()) return false;
  const char* tmpl = made.c_str();
  if (std::system((std::string(VDL_DEMO_SET) + " " + tmpl + " >/dev/null").c_str()) != 0) return false;
  if (mkdir((std::string(tmpl) + "/shots").c_str(), 0755) != 0) return false;
  char exe[4096];
  const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (len <= 0) return false;
  exe[len] = 0;
  // With line numbers: the file a function is defined in tells the
  // renderer's code.
  std::FILE* p = popen(("nm --defined-only -l '" + std::string(exe) + "'").c_str(), "r");
  if (!p) return false;
  char line[4096];
  u64 power_on = 0;
  while (std::fgets(line, sizeof line, p)) {
    unsigned long long a = 0;
    char type = 0, name[4000];
    if (std::sscanf(line, "%llx %c %3999s", &a, &type, name) != 3) continue;
    if (type != 't' && type != 'T') continue;
    int kind = 0;
    if (std::strlen(name) == 13 && name[0] == 'L' && name[1] == '_' && std::strcmp(name + 10, "_at") == 0)
      kind = 1;
    else if (std::strstr(name, "h8") || std::strstr(name, "H8") || std::strstr(name, "k9t4"))
      kind = 2;
    else if (std::strstr(line, "/video/") || std::strstr(line, "/core/text_layer.cpp:"))
      kind = 3;
    if (std::strcmp(name, "_Z12vdl_power_onv") == 0) power_on = a;
    symbols.push_back(symbol{a, kind});
  }
  pclose(p);
  std::sort(symbols.begin(), symbols.end(), [](const symbol& x, const symbol& y) { return x.addr < y.addr; });
  load_base = power_on ? u64(reinterpret_cast<uintptr_t>(&vdl_power_on)) - power_on : 0;
  if (symbols.empty()) return false;
  set_dir = tmpl;
  return true;
}

int kind_of(u64 pc) {
  const u64 a = pc - load_base;
  auto it = std::upper_bound(symbols.begin(), symbols.end(), a, [](u64 v, const symbol& s) { return v < s.addr; });
  return it == symbols.begin() ? 0 : std::prev(it)->kind;
}

// One run of a phase, each in a child of its own from power-on: the host
// seconds the phase took and where its samples fell. 0 when the run did not
// reach the phase's end.
struct phase_run {
  double seconds;
  double guest, render, sound;  // shares of the phase's samples
};

int run_once(u32 first, u32 end, const char* press, const char* shots, phase_run* out) {
  result_path = set_dir + "/bench-result.bin";
  std::remove(result_path.c_str());
  phase_first = first;
  phase_end = end;
  const pid_t pid = fork();
  // Run on past the phase's end, so that its last frame's samples are all
  // taken.
  if (pid == 0) child_run(set_dir, end + 30, press, shots);
  int st = 0;
  waitpid(pid, &st, 0);
  std::FILE* f = std::fopen(result_path.c_str(), "rb");
  double t0 = 0, t1 = 0;
  u32 n = 0;
  std::vector<sample> got;
  if (f && std::fread(&t0, sizeof t0, 1, f) == 1 && std::fread(&t1, sizeof t1, 1, f) == 1 &&
      std::fread(&n, sizeof n, 1, f) == 1) {
    got.resize(n);
    got.resize(std::fread(got.data(), sizeof(sample), n, f));
  }
  if (f) std::fclose(f);
  if (t0 == 0 || t1 <= t0) return 0;
  u32 in_phase = 0, g = 0, v = 0, s = 0;
  for (const sample& x : got) {
    if (x.frame < first || x.frame >= end) continue;
    ++in_phase;
    if (x.worker) {
      ++v;
      continue;
    }
    const int k = kind_of(x.pc);
    if (k == 1)
      ++g;
    else if (k == 2)
      ++s;
    else if (k == 3)
      ++v;
  }
  *out = phase_run{.seconds = t1 - t0,
                   .guest = in_phase ? double(g) / in_phase : 0,
                   .render = in_phase ? double(v) / in_phase : 0,
                   .sound = in_phase ? double(s) / in_phase : 0};
  return 1;
}

// Each phase is run kRuns times and reported by its median run, with the
// slowest and fastest rate and their spread (fastest over slowest, less
// one): a single run of a phase takes 0.1-0.4 s of host time, and on a
// machine under a hypervisor the same run's processor time moves by a
// quarter from run to run even when nothing else runs.
constexpr int kRuns = 9;

// `shots`: the value of "VDL_SHOTS" (folder:period, the folder within the
// set's), or null for no screenshots.
void run_phase(benchmark::State& state, u32 first, u32 end, const char* press, const char* shots) {
  if (!prepare()) {
    state.SkipWithError("cannot write the demonstration set");
    return;
  }
  std::vector<phase_run> runs;
  for (auto _ : state) {
    runs.clear();
    double total = 0;
    for (int i = 0; i < kRuns; ++i) {
      phase_run r{};
      if (!run_once(first, end, press, shots, &r)) {
        state.SkipWithError("the run did not reach the measured frames");
        return;
      }
      runs.push_back(r);
      total += r.seconds;
    }
    state.SetIterationTime(total / kRuns);
  }
  std::sort(runs.begin(), runs.end(), [](const phase_run& a, const phase_run& b) { return a.seconds < b.seconds; });
  const double emulated = double(end - first) / kFramesPerSecond;
  const phase_run& median = runs[runs.size() / 2];
  state.counters["emulated_s_per_host_s"] = emulated / median.seconds;
  state.counters["fastest"] = emulated / runs.front().seconds;
  state.counters["slowest"] = emulated / runs.back().seconds;
  state.counters["spread"] = runs.back().seconds / runs.front().seconds - 1.0;
  state.counters["share_guest_routines"] = median.guest;
  state.counters["share_render"] = median.render;
  state.counters["share_sound_cpus"] = median.sound;
}

// Frames 800-1100: the opening and flash sequences of the attract cycle.
void BM_WholeProgramAttract(benchmark::State& state) { run_phase(state, 800, 1100, nullptr, nullptr); }
BENCHMARK(BM_WholeProgramAttract)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Two coins, the pre-game screens, then frames 1700-2000 of the stage.
void BM_WholeProgramStage(benchmark::State& state) { run_phase(state, 1700, 2000, "1@600+6,1@640+6", nullptr); }
BENCHMARK(BM_WholeProgramStage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The same stage frames with a screenshot of every 60th frame written.
void BM_WholeProgramStageShots(benchmark::State& state) { run_phase(state, 1700, 2000, "1@600+6,1@640+6", "shots:60"); }
BENCHMARK(BM_WholeProgramStageShots)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

VDL_BENCHMARK_MAIN()
