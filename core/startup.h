// Process entry: argument handling, the log, start-up order, the board's
// wiring into the runtime, power-on and the board's part of a stop (the exit
// codes, fatal stops and the exit itself are the runtime's, core/stop.h).
#pragma once
#include "core/stop.h"
#include "core/types.h"

// 1 once start-up has given a box of its own to why it failed (the ROM box,
// a refused option), shown or not (no display); the process entry then shows
// no second one.
extern int vdl_startup_told;

int vdl_main(int argc, char** argv);
int vd_game_main(int argc, char** argv);
const char* vdl_instance();
int vdl_window_open(int size, int fullscreen);
int vdl_window_active();
// Hands the runtime the board: the tick's devices, the frame hook, the
// memory map's device regions, the guest's call-outs and the stop actions.
// Called first at start-up; tests of the whole board call it too.
void vdl_board_wire();
// Says on the console that a run without window reached its instruction
// limit, at which frame, and how to run longer.
void vdl_limit_note();
void vdl_crash_box(const char* text);
// Sets the guest CPU to its power-on state (RAM cleared, COP0 and FPU
// registers, backup RAM loaded, screen timing reset) and returns the entry pc.
u32 vdl_power_on();

// "--set" pairs gathered into "ENG_SET"; removes them from the list and
// returns the new count.
int eng_args_strip(int argc, char** argv);
int eng_cfg_int(const char* key, int def);
float vdl_f24(u32 value);
