// The benchmarks' entry: runs the benchmarks the command line selects with
// the library's own output flags (--benchmark_format, --benchmark_color,
// --benchmark_counters_tabular, ...), and exits with 1 when any of them
// reported an error (Google Benchmark's own entry prints the error and
// exits with 0, so that a script or CI would take a failed measurement for
// a good one). The one default of ours: counters in the table's columns
// unless --benchmark_counters_tabular is given.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace bench_main {

// Hands everything to the reporter the library makes from its flags and
// notes whether a run reported an error.
class error_noting : public benchmark::BenchmarkReporter {
 public:
  error_noting(benchmark::BenchmarkReporter* shown, bool* failed) : shown_(shown), failed_(failed) {}
  bool ReportContext(const Context& context) override { return shown_->ReportContext(context); }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.error_occurred) *failed_ = true;
    shown_->ReportRuns(runs);
  }
  void Finalize() override { shown_->Finalize(); }

 private:
  benchmark::BenchmarkReporter* shown_;
  bool* failed_;
};

// The flag given on the command line, as "--name" or "--name=value".
inline bool given(int argc, char** argv, const char* name) {
  const size_t n = std::strlen(name);
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], name, n) == 0 && (argv[i][n] == 0 || argv[i][n] == '=')) return true;
  return false;
}

// 0 when every benchmark run measured, 1 when one reported an error.
inline int run(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  static char tabular[] = "--benchmark_counters_tabular=true";
  if (!given(argc, argv, "--benchmark_counters_tabular")) args.insert(args.begin() + 1, tabular);
  int n = int(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  bool failed = false;
  // The library's reporter of the flags' format and options (it keeps it).
  error_noting reporter(benchmark::CreateDefaultDisplayReporter(), &failed);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (failed) std::fprintf(stderr, "%s: a benchmark reported an error (above)\n", argv[0]);
  return failed ? 1 : 0;
}

}  // namespace bench_main

#define VDL_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return bench_main::run(argc, argv); }
