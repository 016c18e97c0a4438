// What the board lends the runtime at start-up: the devices the tick
// advances, the vertical blank's calls, the device regions of the memory map
// and the host steps the guest program's routines call out to. The runtime
// names none of the parts behind them; an entry left empty is skipped (a
// region left empty claims nothing), which is how the runtime and the guest
// library run alone in their tests.
#pragma once
#include "core/types.h"

struct vdl_board_hooks {
  // The tick, after the screen clock has advanced, in this order.
  void (*sub_run)(u64 cycles_now);  // the sound CPU and the I/O board catch up to the main CPU's time
  void (*link_step)(u32 n);         // the link chip's time advances by the slice's n instructions
  // The screen clock at each edge of the vertical blank.
  void (*sub_vblank)(int level);  // the vertical-blank line into the sound CPU's board
  void (*frame_hook)(u32 frame);  // the frame's steps, at the start of each vertical blank
  // The memory map's device regions, asked in the map's fixed order. A read
  // answers 1 when it claims the address (and sets *value).
  int (*ctl_read)(u32 phys, int size, u32* value);       // the control block
  int (*chips_read)(u32 phys, int size, u32* value);     // the small board chips
  int (*sub_write)(u32 phys, int size, u32 value);       // the sound CPU's window (1: taken)
  int (*geometry_write)(u32 phys, int size, u32 value);  // the geometry chip's ports (1: taken)
  int (*ctl_write)(u32 phys, int size, u32 value);
  int (*chips_write)(u32 phys, int size, u32 value);
  int (*replay_take)(u32 phys, u32* value);  // a device read taken from a replayed recording (1: taken)
  // Host steps of the guest program.
  void (*cabinet_prepare_player)();  // the cabinet's side chosen before the player records are set up
};
extern vdl_board_hooks vdl_board;
