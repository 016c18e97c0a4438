// The board's interrupt lines and the time-slice state behind `kq_tick`.
// Sources: 0 vblank, 1 raster (K2R8), 2 sound sub-CPU, 3 geometry chip (K3P7),
// 4 link chip (K3J6), 5 K6H9, 6 K1D5, 7 serial, 8 timer (Count = Compare).
#pragma once
#include "core/types.h"

enum : int {
  IRQ_VBLANK = 0,
  IRQ_RASTER = 1,
  IRQ_SUB = 2,
  IRQ_K3P7 = 3,
  IRQ_LINK = 4,
  IRQ_K6H9 = 5,
  IRQ_K1D5 = 6,
  IRQ_RS232 = 7,
  IRQ_TIMER = 8,
  IRQ_SOURCES = 9,
};

void vdl_irq_set(int source, int level);
int vdl_irq_is(int source);
u32 vdl_irq_sources();

extern u64 kq_n_irq;   // interrupts taken
extern int kq_in_irq;  // interrupt handlers in progress
extern void (*vdl_present_hook)();

// Power-on state of the slices, the interrupt lines and the shadow stack:
// budget = granted = `slice`, no source raised, no handler in progress.
void kq_runtime_reset(s32 slice);
