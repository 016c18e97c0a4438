// The main CPU's register file and the runtime's per-step globals.
#include "core/runtime.h"

cpu_state R;
u32 kq_pc;
s32 kq_budget = 1000;
u32 kq_ret_to;
u32 kq_frame;
