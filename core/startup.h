// Process entry and exit: argument handling, the log, start-up order,
// power-on, the exit summary, fatal stops and the process exit codes.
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
// 1 once start-up has shown a box that says why it failed (the ROM box);
// the process entry then shows no second one.
extern int vdl_startup_told;

int vdl_main(int argc, char** argv);
int vd_game_main(int argc, char** argv);
const char* vdl_instance();
int vdl_window_open(int size, int fullscreen);
int vdl_window_active();
void vdl_on_exit();
// Says on the console that a run without window reached its instruction
// limit, at which frame, and how to run longer.
void vdl_limit_note();
void vdl_crash_box(const char* text);
[[noreturn]] void vdl_fatal(const char* reason, int code);
// Sets the guest CPU to its power-on state (RAM cleared, COP0 and FPU
// registers, backup RAM loaded, screen timing reset) and returns the entry pc.
u32 vdl_power_on();
// Ends the process; tests may replace it to observe exits.
[[noreturn]] void vdl_exit(int code);
// Test-only: when set, every stop of the guest CPU (a trap report, a fatal
// stop, the instruction limit) calls it first with the exit code it would end
// with and its reason. A hook that does not return (it throws) hands control
// back to the test instead of ending the process; one that returns lets the
// stop go on as usual. Nothing outside tests sets it.
extern void (*vdl_stop_hook)(int code, const char* reason);

// "--set" pairs gathered into "ENG_SET"; removes them from the list and
// returns the new count.
int eng_args_strip(int argc, char** argv);
int eng_cfg_int(const char* key, int def);
float vdl_f24(u32 value);
