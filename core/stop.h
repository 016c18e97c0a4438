// Stopping the guest CPU and ending the process: the exit codes, the
// instruction count and limit, fatal stops and the exit. What a stop does
// above the runtime (the render worker, the backup RAM, the devices' reports,
// the window's box) the board lends at start-up through `vdl_stop_actions`.
#pragma once
#include "core/types.h"

enum : int {
  EXIT_OK = 0,
  EXIT_STARTUP = 1,
  EXIT_NO_MEMORY = 2,
  EXIT_TRAP = 3,
  EXIT_SHADOW_OVERFLOW = 4,
  EXIT_CAME_BACK = 5,
  EXIT_NO_ERET = 6,
};

extern u64 ins_total;
extern u64 ins_limit;
extern int vdl_crashing;

// The board's part of a stop, set once at start-up; an action left empty is
// skipped (a test of the runtime alone has none).
struct vdl_stop_actions {
  void (*on_exit)();                    // the exit summary's work: workers stopped, files saved, reports logged
  void (*limit_note)();                 // the console line at the instruction limit
  void (*crash_box)(const char* text);  // tells the player why the program stopped
  // The board's own normal end, taken on a stop signal (window mode: the
  // front end's end as when the player quits); returns when it has none.
  void (*normal_end)();
};
extern vdl_stop_actions vdl_stop;

// Runs the board's exit work (vdl_stop.on_exit).
void vdl_on_exit();
// Stops the guest CPU for good: the stop hook, the log line, the exit work,
// the crash box, then the process exit with `code`.
[[noreturn]] void vdl_fatal(const char* reason, int code);
// Ends the run at the instruction limit: the exit work first (the backup RAM
// saved, the summary logged), then the console line, then exit code 0.
[[noreturn]] void vdl_stop_at_limit();
// Ends the run on the stop signal that came (core/stop_signals.h) as at a
// normal end: the log line, the board's normal end or the exit work, exit
// code 0.
[[noreturn]] void vdl_stop_on_signal();
// Ends the process; tests may replace it to observe exits.
[[noreturn]] void vdl_exit(int code);
// Test-only: when set, every stop of the guest CPU (a trap report, a fatal
// stop, the instruction limit) calls it first with the exit code it would end
// with and its reason. A hook that does not return (it throws) hands control
// back to the test instead of ending the process; one that returns lets the
// stop go on as usual. Nothing outside tests sets it.
extern void (*vdl_stop_hook)(int code, const char* reason);
