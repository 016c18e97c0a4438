// The two H8 sub-CPUs (sound CPU and I/O board) and the PCM chip as the main
// CPU's side sees them: start-up, catch-up to guest time, the vblank edge,
// the control window and the I/O board's outputs.
#pragma once
#include "core/types.h"

void vdl_h8_init(const char* folder);
void vdl_h8_run(u64 now);
void vdl_h8_vblank(int level);
int vdl_h8_main_write(u32 phys, int size, u32 value);
u8 vdl_h8_outputs();
void vdl_h8_report();
int vdl_reel_wind(int n);
