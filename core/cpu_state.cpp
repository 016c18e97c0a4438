// The main CPU's register file and the runtime's per-step globals.
#include "core/runtime.h"

cpu_state R;
kq_hot_state kq_hot = {/*sh_n*/ 0, /*sh_target*/ -1, /*ret_to*/ 0, /*pc*/ 0, /*budget*/ 1000};
u32 kq_frame;
