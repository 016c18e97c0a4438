// STUB: replaced by the I/O trace module.
#include "core/memory.h"
void vdl_io_trace(const char*, u32, int, u32) {}
void vdl_io_flush() {}
