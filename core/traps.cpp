// STUB: replaced by the trap module.
#include "core/runtime.h"
#include "core/memory.h"
u32 kq_n_traps, kq_n_div0;
void kq_div0(const char*) {}
void kq_trap(u32, u32, const char*) {}
void kq_mips_trap(u32, u32) {}
void vdl_on_trap() {}
u64 MRD8(u32 a) { return (u64(kq_read(a, 4)) << 32) | kq_read(a + 4, 4); }
void MWR8(u32, u64) {}
void kq_mult(u32, u32) {}
void kq_multu(u32, u32) {}
void kq_div(u32, u32) {}
void kq_divu(u32, u32) {}
