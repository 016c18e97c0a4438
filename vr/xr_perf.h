// Render-time statistics of the headset frames: every 240 counted frames the
// mean and maximum wall time, the frames over the display period, the
// runtime's frame cadence and the mean time of each stage are logged.
#pragma once
#include "core/types.h"

// Stages of one headset frame.
enum xr_stage { XR_STAGE_INPUT, XR_STAGE_ACQUIRE, XR_STAGE_WORLD, XR_STAGE_OVERLAYS, XR_STAGE_RELEASE, XR_STAGE_END };

// Counts one frame: wall time (ms) from the end of the frame wait to after
// the frame end, the predicted display period (ns), the six stage times and
// the thread's CPU time (ms). Logs and starts afresh at the 240th frame.
void xr_perf_add(double wall_ms, s64 period_ns, const double stages[6], double thread_ms);
// Drops the sums (frames that are not counted: untracked, unfocused, paused).
void xr_perf_reset();
// The calling thread's CPU time (kernel + user), ms.
double xr_thread_ms();
