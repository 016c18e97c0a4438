// The benchmarks' entry: runs the benchmarks the command line selects, in
// the output format it asks for (the console's table, or JSON), and exits with 1 when any of them reported
// an error (Google Benchmark's own entry prints the error and exits with 0,
// so that a script or CI would take a failed measurement for a good one).
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bench_main {

// A reporter of the library's that also notes whether a run reported an
// error.
template <class Base>
class error_noting : public Base {
 public:
  template <class... A>
  explicit error_noting(bool* failed, A... a) : Base(a...), failed_(failed) {}
  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const benchmark::BenchmarkReporter::Run& r : runs)
      if (r.error_occurred) *failed_ = true;
    Base::ReportRuns(runs);
  }

 private:
  bool* failed_;
};

// 0 when every benchmark run measured, 1 when one reported an error.
inline int run(int argc, char** argv) {
  // The format flag is read before the library takes its flags out.
  std::string format = "console";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) format = argv[i] + 19;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bool failed = false;
  if (format == "json") {
    error_noting<benchmark::JSONReporter> reporter(&failed);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  } else {
    // The console's table (the library's CSV format, which it is dropping,
    // is shown as the table too).
    error_noting<benchmark::ConsoleReporter> reporter(&failed, isatty(fileno(stdout))
                                                                   ? benchmark::ConsoleReporter::OO_Defaults
                                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  benchmark::Shutdown();
  if (failed) std::fprintf(stderr, "%s: a benchmark reported an error (above)\n", argv[0]);
  return failed ? 1 : 0;
}

}  // namespace bench_main

#define VDL_BENCHMARK_MAIN() \
  int main(int argc, char** argv) { return bench_main::run(argc, argv); }
