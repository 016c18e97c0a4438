// Render-time statistics of the headset frames, logged every 240 frames.
#include "vr/xr_perf.h"

#include <ctime>
#include <cstring>

#include "core/log.h"

namespace {

// Adds up frame timings in file-wide sums until a batch is full, logs their averages and clears
// them. xr_perf_add does both jobs, and xr_perf_reset also serves to throw away a partial batch.
// The sums have no lock, so both belong on one thread.
constexpr u32 REPORT_FRAMES = 240;

struct profile {
  double sum;
  double maximum;
  u32 count;
  u32 over;
};
profile frame_profile;
double profile_parts[6];
double profile_thread;

}  // namespace

void xr_perf_reset() {
  frame_profile = profile{};
  std::memset(profile_parts, 0, sizeof profile_parts);
  profile_thread = 0;
}

void xr_perf_add(double wall_ms, s64 period_ns, const double stages[6], double thread_ms) {
  const double period_ms = double(period_ns) / 1e6;
  frame_profile.sum += wall_ms;
  if (wall_ms > frame_profile.maximum) frame_profile.maximum = wall_ms;
  // At a period of 11111111 ns, about 11.11 ms, a frame of 11.2 ms counts as over and one of 11.0
  // ms does not.
  if (wall_ms > period_ms) ++frame_profile.over;
  ++frame_profile.count;
  for (int i = 0; i < 6; ++i) profile_parts[i] += stages[i];
  profile_thread += thread_ms;
  if (frame_profile.count < REPORT_FRAMES) return;
  const double n = double(frame_profile.count);
  vdl_log("[XRPERF] render wall mean %.2f ms max %.2f ms over-budget %u/%u period %.2f ms\n", frame_profile.sum / n,
          frame_profile.maximum, frame_profile.over, frame_profile.count, period_ms);
  // The cadence comes from the last frame's period alone, not an average; a period below 1 ns
  // prints 0 instead of dividing by it.
  vdl_log("[XRPERF] runtime frame cadence %.2f Hz (display rate is logged separately)\n",
          period_ns < 1 ? 0.0 : 1e9 / double(period_ns));
  vdl_log("[XRSTAGE] input %.2f acquire %.2f world %.2f overlays %.2f release %.2f end %.2f thread %.2f ms\n",
          profile_parts[0] / n, profile_parts[1] / n, profile_parts[2] / n, profile_parts[3] / n, profile_parts[4] / n,
          profile_parts[5] / n, profile_thread / n);
  xr_perf_reset();
}

double xr_thread_ms() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0.0;
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
