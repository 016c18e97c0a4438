// STUB: replaced by the device-read replay module.
#include "core/memory.h"
unsigned long vdl_env_hits, vdl_env_miss;
int env_take(u32, u32*) { return 0; }
