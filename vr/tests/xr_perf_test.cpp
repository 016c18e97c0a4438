// The headset frame statistics: one report per 240 counted frames with the
// mean, maximum, over-budget count, cadence and stage means; a reset drops
// what was summed so far.
#include "vr/xr_perf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Frames first..first+frames-1: even frames take 8 ms, odd ones 12 ms.
std::string run(int frames, s64 period_ns, int first = 0) {
  const double stages[6] = {1, 2, 3, 4, 5, 6};
  testing::internal::CaptureStderr();
  for (int i = first; i < first + frames; ++i) xr_perf_add(i % 2 ? 12.0 : 8.0, period_ns, stages, 7.0);
  return testing::internal::GetCapturedStderr();
}

TEST(XrPerf, ReportsEvery240FramesAndStartsAfresh) {
  xr_perf_reset();
  EXPECT_EQ(run(239, 11111111), "");
  const std::string log = run(1, 11111111, 239);
  EXPECT_EQ(log,
            "[XRPERF] render wall mean 10.00 ms max 12.00 ms over-budget 120/240 period 11.11 ms\n"
            "[XRPERF] runtime frame cadence 90.00 Hz (display rate is logged separately)\n"
            "[XRSTAGE] input 1.00 acquire 2.00 world 3.00 overlays 4.00 release 5.00 end 6.00 thread 7.00 ms\n");
  EXPECT_EQ(run(239, 11111111), "");  // the sums started again
}

TEST(XrPerf, ResetDropsTheSumsAndAZeroPeriodGivesZeroCadence) {
  xr_perf_reset();
  run(100, 0);
  xr_perf_reset();
  EXPECT_EQ(run(239, 0), "");
  const std::string log = run(1, 0);
  EXPECT_NE(log.find("over-budget 240/240 period 0.00 ms\n"), std::string::npos) << log;
  EXPECT_NE(log.find("cadence 0.00 Hz"), std::string::npos) << log;
}

}  // namespace
