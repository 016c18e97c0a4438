// The board's PCM sound chip as the sound CPU's bus and the scheduler reach
// it: set-up on the wave ROM, the 16-bit register window and the catch-up to
// the time the sub-CPUs are being run to (`h8b::main_now`).
#pragma once
#include "core/types.h"

void k9t4_init(u8* wave, u32 size);
// Register word `index` (voice v register r at v * 8 + r, control 0x200,
// key strobe 0x202).
u16 k9t4_read(u32 index);
// register := (value AND mask) OR (register AND NOT mask); the key strobe
// acts only on full-word writes.
void k9t4_write(u32 index, u16 value, u16 mask);
// Generates the samples due up to the current sub-CPU run time.
void k9t4_catch_up();
