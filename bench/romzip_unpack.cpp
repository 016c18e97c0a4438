// Unpacking a whole ROM set: one deflated archive holding a synthetic set at
// the real sizes of the game's ROM table (about 115 MB; each file half
// compressible, half random), unpacked by the archive reader and, in the same
// run, by the "unzip" tool into another folder. Reports the reader's time as
// a ratio to unzip's, and the reader's peak heap (a counting allocator)
// against its budget: twice the largest member plus the archive.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "core/descriptor.h"
#include "rom/romzip_internal.h"
#include "rom/tests/zip_writer.h"

// Builds one archive on first use, keeps it for the whole process, and times the unpacking of it
// in a loop. Threads fill and deflate the members, and the joined results become one zip on disk.
// Each iteration empties the output folder, rebases the heap peak and times the reader; if the
// external tool was found, it then runs as a child process, so its memory stays out of the counts.
// The replaced malloc family feeds two atomic counters that the loop reads around the extraction.
extern char** environ;

// ---- Counting allocator (not under AddressSanitizer, which owns malloc) ----

#if defined(__SANITIZE_ADDRESS__)
#define ROMZIP_BENCH_COUNTING 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test sits in a nested #if because a preprocessor without __has_feature would reject
// the call even behind a defined() check on the same line.
#define ROMZIP_BENCH_COUNTING 0
#endif
#endif
#ifndef ROMZIP_BENCH_COUNTING
#define ROMZIP_BENCH_COUNTING 1
#endif

namespace {
// Both counters are constant-initialised, so they are ready for allocations made before any
// dynamic initialiser runs. They count usable block sizes, not requested ones, so that an add and
// its later subtraction match.
std::atomic<long long> heap_live{0}, heap_peak{0};
[[maybe_unused]] void heap_add(void* p) {
  if (!p) return;
  const long long now = heap_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) +
                        static_cast<long long>(malloc_usable_size(p));
  long long seen = heap_peak.load();
  // Raises the peak without a lock: a failed exchange reloads seen, and the loop ends once another
  // thread has stored a peak at least as high as now.
  while (now > seen && !heap_peak.compare_exchange_weak(seen, now)) {
  }
}
[[maybe_unused]] void heap_sub(void* p) {
  if (p) heap_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

#if ROMZIP_BENCH_COUNTING
extern "C" {
// The C library's own entry points. Calling malloc or free from the replacements below would
// recurse into them.
void* __libc_malloc(size_t);
void __libc_free(void*);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);

void* malloc(size_t n) {
  void* p = __libc_malloc(n);
  heap_add(p);
  return p;
}
void free(void* p) {
  // The size is read from the block itself, so this must come before the block is released.
  heap_sub(p);
  __libc_free(p);
}
void* calloc(size_t a, size_t b) {
  void* p = __libc_calloc(a, b);
  heap_add(p);
  return p;
}
void* realloc(void* old, size_t n) {
  // Taken before the call, since old may no longer be valid afterwards.
  const size_t had = old ? malloc_usable_size(old) : 0;
  void* p = __libc_realloc(old, n);
  // A failed realloc leaves the old block alive, so its bytes stay counted; with n == 0 a null
  // result means the block was freed, so they go.
  if (p || n == 0) heap_live.fetch_sub(static_cast<long long>(had));
  heap_add(p);
  return p;
}
void* memalign(size_t align, size_t n) {
  void* p = __libc_memalign(align, n);
  heap_add(p);
  return p;
}
void* aligned_alloc(size_t align, size_t n) { return memalign(align, n); }
int posix_memalign(void** out, size_t align, size_t n) {
  void* p = memalign(align, n);
  // posix_memalign reports failure through its return value, and *out is left untouched.
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void* valloc(size_t n) { return memalign(size_t(sysconf(_SC_PAGESIZE)), n); }
}
#endif

namespace {

namespace fs = std::filesystem;

struct fixture {
  std::string dir, archive, ours, theirs;
  u64 archive_size = 0, largest = 0, total = 0;
  bool unzip = false;
};

// Xorshift generator that advances the caller's state. The state must not be zero, which would
// yield zero for ever.
u64 next(u64& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

// Text-like data: runs copied from earlier output among short literal runs
// from a small alphabet; deflate packs it about four to one.
void fill_compressible(u8* p, size_t n, u64 seed) {
  size_t i = 0;
  while (i < n) {
    // The first 4096 bytes are literals only, so that copies have something to draw on; after that
    // about three draws in four are copies.
    if (i >= 4096 && next(seed) % 4 != 0) {
      const size_t len = std::min<size_t>(8 + next(seed) % 120, n - i);
      // The distance stays within deflate's 32 KiB window. It may be shorter than len, and the
      // byte-by-byte copy then repeats fresh output: dist 1 and len 8 give the last byte eight
      // more times.
      const size_t dist = 1 + next(seed) % std::min<size_t>(i, 32768);
      for (size_t k = 0; k < len; k++, i++) p[i] = p[i - dist];
    } else {
      const size_t len = std::min<size_t>(1 + next(seed) % 8, n - i);
      for (size_t k = 0; k < len; k++) p[i++] = u8(64 + next(seed) % 32);
    }
  }
}

void fill_random(u8* p, size_t n, u64 seed) {
  for (size_t i = 0; i < n; i++) p[i] = u8(next(seed) >> 24);
}

bool have_unzip() {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  // With PATH unset, the pieces start at 0 and 9 of the 13 characters; the last search finds no
  // colon, end is clamped to 13, and at becomes 14, which ends the loop.
  while (at <= all.size()) {
    const size_t end = std::min(all.find(':', at), all.size());
    const std::string cand = all.substr(at, end - at) + "/unzip";
    if (access(cand.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

void clear_folder(const std::string& dir) {
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir, ec);
}

const fixture& get_fixture() {
  static fixture f;
  static bool made = false;
  if (made) return f;
  made = true;
  char tmpl[] = "/tmp/romzip_bench_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  f.dir = tmpl;
  f.archive = f.dir + "/set.zip";
  f.ours = f.dir + "/ours";
  f.theirs = f.dir + "/unzip";
  // Registered after f was constructed, so it runs before f is destroyed and can still read f.dir.
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(f.dir, ec);
  });

  const game_descriptor& g = vdl_game;
  std::vector<zw::bytes> packed(g.chip_count);
  std::vector<u32> crcs(g.chip_count);
  std::vector<std::thread> workers;
  std::atomic<u32> job{0};
  // hardware_concurrency may return 0, hence the lower bound of one thread.
  for (unsigned t = 0; t < std::max(1u, std::min(8u, std::thread::hardware_concurrency())); t++)
    workers.emplace_back([&] {
      // fetch_add hands out each index once, so no two threads write the same slot of crcs or
      // packed, and no lock is needed. The seeds depend on i alone, so the data is the same
      // whichever thread makes it.
      for (u32 i; (i = job.fetch_add(1)) < g.chip_count;) {
        const size_t n = size_t(g.chips[i].size);
        zw::bytes data(n);
        fill_compressible(data.data(), n / 2, 0x9E3779B97F4A7C15ull + i);
        fill_random(data.data() + n / 2, n - n / 2, 0xD1B54A32D192ED03ull + i);
        crcs[i] = zw::crc(data);
        packed[i] = zw::deflate_raw(data);
      }
    });
  for (std::thread& t : workers) t.join();
  zw::writer w;
  for (u32 i = 0; i < g.chip_count; i++) {
    zw::member m;
    m.name = g.chips[i].name;
    m.raw_given = true;
    m.raw = std::move(packed[i]);
    m.set_crc = true;
    m.crc_value = crcs[i];
    m.set_usize = true;
    m.usize_value = g.chips[i].size;
    w.add(m);
    f.largest = std::max(f.largest, g.chips[i].size);
    f.total += g.chips[i].size;
  }
  const zw::bytes arc = w.finish();
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // anything opens it.
  std::ofstream(f.archive, std::ios::binary)
      .write(reinterpret_cast<const char*>(arc.data()), std::streamsize(arc.size()));
  f.archive_size = arc.size();
  f.unzip = have_unzip();
  if (!f.unzip) std::printf("unzip is not installed: no comparison (apt-get install unzip)\n");
  return f;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Returns the tool's exit code, or -1 when it could not be started or was ended by a signal. The
// time around this call therefore includes process start-up.
int run_unzip(const fixture& f) {
  std::vector<std::string> args = {"unzip", "-o", "-qq", f.archive, "-d", f.theirs};
  std::vector<char*> argv;
  // argv points into the strings of args, which must stay alive and unchanged until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, "unzip", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Arg: workers for the reader (0: one per processor, at most 8).
void BM_UnpackSetAgainstUnzip(benchmark::State& state) {
  const fixture& f = get_fixture();
  const game_descriptor& g = vdl_game;
  romzip_set_threads(int(state.range(0)));
  double ours = 0, theirs = 0;
  long long peak = 0;
  for (auto _ : state) {
    clear_folder(f.ours);
    char msg[512] = "";
    const long long base = heap_live.load();
    // The peak restarts from what is live now, so the fixture and other earlier allocations are
    // subtracted out below.
    heap_peak.store(base);
    const auto t0 = std::chrono::steady_clock::now();
    const int r = eng_romzip_extract(f.archive.c_str(), f.ours.c_str(), g.chips, g.chip_count, msg, sizeof msg);
    const double t = seconds_since(t0);
    peak = std::max(peak, heap_peak.load() - base);
    // Manual timing keeps the folder clearing and the unzip run out of the reported time.
    state.SetIterationTime(t);
    ours += t;
    if (r != int(g.chip_count)) {
      state.SkipWithError(msg);
      // SkipWithError does not leave a range-based loop by itself, so the break is required.
      break;
    }
    if (f.unzip) {
      clear_folder(f.theirs);
      const auto t1 = std::chrono::steady_clock::now();
      const int rc = run_unzip(f);
      theirs += seconds_since(t1);
      if (rc != 0) {
        state.SkipWithError("unzip failed");
        break;
      }
    }
  }
  romzip_set_threads(0);
  const double n = double(state.iterations());
  // With a largest member of 8 MB and an archive of 70 MB this gives 86 MB. It is only reported:
  // exceeding it does not fail the run.
  const double budget = 2.0 * double(f.largest) + double(f.archive_size);
  state.counters["archive_MB"] = double(f.archive_size) / 1e6;
  state.counters["set_MB"] = double(f.total) / 1e6;
  if (ROMZIP_BENCH_COUNTING) {
    state.counters["peak_heap_MB"] = double(peak) / 1e6;
    state.counters["budget_MB"] = budget / 1e6;
  }
  if (f.unzip && n > 0) {
    state.counters["unzip_ms"] = theirs / n * 1e3;
    // A ratio of summed times, so below 1 the reader is faster: 2 s against 4 s gives 0.5.
    state.counters["ratio"] = ours / theirs;
  }
  char workers[16], unzip_ms[32] = "not installed", ratio[16] = "n/a", heap[32] = "not counted";
  std::snprintf(workers, sizeof workers, state.range(0) ? "%lld" : "auto", (long long)state.range(0));
  if (f.unzip && n > 0) {
    std::snprintf(unzip_ms, sizeof unzip_ms, "%.1f ms", theirs / n * 1e3);
    std::snprintf(ratio, sizeof ratio, "%.3f", ours / theirs);
  }
  if (ROMZIP_BENCH_COUNTING) std::snprintf(heap, sizeof heap, "%.1f MB", double(peak) / 1e6);
  std::printf(
      "romzip (%s workers): %.1f ms, unzip: %s, ratio %s; peak heap %s, budget %.1f MB "
      "(2 x largest member %.1f MB + archive %.1f MB)\n",
      workers, n > 0 ? ours / n * 1e3 : 0.0, unzip_ms, ratio, heap, budget / 1e6, double(f.largest) / 1e6,
      double(f.archive_size) / 1e6);
}
BENCHMARK(BM_UnpackSetAgainstUnzip)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

VDL_BENCHMARK_MAIN()
