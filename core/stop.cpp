// Fatal stops, the exit work and the process exit.
#include "core/stop.h"

#include <cstdio>
#include <cstdlib>

#include "core/irq.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/registry.h"
#include "core/runtime.h"
#include "core/stop_signals.h"

u64 ins_total;
u64 ins_limit = 3000000;
int vdl_crashing;
void (*vdl_stop_hook)(int code, const char* reason);
vdl_stop_actions vdl_stop;

// std::exit runs the atexit handlers and static destructors but unwinds no stack, so locals in the
// calling frames are never destroyed.
void vdl_exit(int code) {
  std::fflush(stderr);
  std::fflush(stdout);
  std::exit(code);
}

void vdl_on_exit() {
  // Runs before the summary, so the totals logged below include whatever this work adds to them.
  if (vdl_stop.on_exit) vdl_stop.on_exit();
  vdl_log(
      "[VDL] %llu instructions, %u frames, %llu interrupts, %u traps, %u FP exceptions (FCSR %08X); replay: %lu "
      "device reads replayed, %lu not in the recording\n",
      (unsigned long long)ins_total, kq_frame, (unsigned long long)kq_n_irq, kq_n_traps, kq_n_fpe, kq_fcsr(),
      vdl_env_hits, vdl_env_miss);
  kq_log_written();
}

void vdl_fatal(const char* reason, int code) {
  if (vdl_stop_hook) vdl_stop_hook(code, reason);
  vdl_log("[VDL] %s -- stopping (pc %08X, frame %u)\n", reason, kq_pc, kq_frame);
  // Set before the exit work so that it can tell a fatal stop from the limit and signal stops,
  // which leave this 0.
  vdl_crashing = 1;
  vdl_on_exit();
  char box[256];
  // A long reason is cut to fit 255 characters, and the pc and frame at the end are lost first.
  std::snprintf(box, sizeof box, "%s\n(pc %08X, frame %u)", reason, kq_pc, kq_frame);
  if (vdl_stop.crash_box) vdl_stop.crash_box(box);
  vdl_exit(code);
}

void vdl_stop_at_limit() {
  if (vdl_stop_hook) vdl_stop_hook(EXIT_OK, "instruction limit");
  // The console may be a pipe closed early: what must last is done first.
  vdl_on_exit();
  if (vdl_stop.limit_note) vdl_stop.limit_note();
  vdl_exit(EXIT_OK);
}

void vdl_stop_on_signal() {
  // A hook that throws here leaves the once-per-process log line unspent for a later stop.
  if (vdl_stop_hook) vdl_stop_hook(EXIT_OK, vdl_signal_name(vdl_signal_caught()));
  vdl_signal_log_stop();
  if (vdl_stop.normal_end) vdl_stop.normal_end();
  vdl_on_exit();
  vdl_exit(EXIT_OK);
}
