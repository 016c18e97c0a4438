// The small board devices of the main CPU: the control block at 0x0D000000
// (lamps, DIP switches, serial player inputs, link acknowledge), the K4F6 chip,
// the priority/depth-cue chip K7B3, the K8W2 chip and the link chip's register
// window, with the renderer's views of K7B3 memory.
#pragma once
#include "core/types.h"

extern u16 vdl_ctl_dsw;
extern u8 vdl_ctl_leds;
extern u16 vdl_ctl_p1, vdl_ctl_p2;

int vdl_ctl_read(u32 phys, int size, u32* value);
int vdl_ctl_write(u32 phys, int size, u32 value);
int vdl_chips_read(u32 phys, int size, u32* value);
int vdl_chips_write(u32 phys, int size, u32 value);
int vdl_chips_owns(u32 phys);

u16* vdl_k7b3_sram();      // 131,072 words
u16* vdl_k7b3_pcz();       // the whole PCZ table, 512 words
u16* vdl_k7b3_pcz_live();  // the live half, 256 words
int vdl_k7b3_cz_on();

// Back to the power-on state (all chip memory and ports zero, inputs idle).
void vdl_board_reset();
