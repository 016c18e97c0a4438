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

// A frame on the period is within budget, the largest frame is kept
// wherever it falls, the stage and thread times are summed frame by frame,
// and a period of 1 ns still gives a cadence. With a 10 ms period: frame 0
// takes 20 ms, odd frames 10.0 ms (on the period), the other even frames
// 10.5 ms; over budget: frame 0 and the 119 even frames 2..238 = 120; mean
// (20 + 120 x 10 + 119 x 10.5) / 240 = 2469.5 / 240 = 10.29. Stage k takes
// k + 1 ms, one more in odd frames (mean k + 1.5); the thread 5 ms in even
// frames and 3 ms in odd ones (mean 4).
TEST(XrPerf, OnThePeriodIsWithinBudgetAndTheLargestFrameIsKept) {
  xr_perf_reset();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 240; ++i) {
    const double odd = i % 2;
    const double stages[6] = {1 + odd, 2 + odd, 3 + odd, 4 + odd, 5 + odd, 6 + odd};
    xr_perf_add(i == 0 ? 20.0 : odd ? 10.0 : 10.5, 10000000, stages, odd ? 3.0 : 5.0);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[XRPERF] render wall mean 10.29 ms max 20.00 ms over-budget 120/240 period 10.00 ms\n"
            "[XRPERF] runtime frame cadence 100.00 Hz (display rate is logged separately)\n"
            "[XRSTAGE] input 1.50 acquire 2.50 world 3.50 overlays 4.50 release 5.50 end 6.50 thread 4.00 ms\n");
  const std::string log = run(240, 1);
  EXPECT_NE(log.find("cadence 1000000000.00 Hz"), std::string::npos) << log;
}

}  // namespace
