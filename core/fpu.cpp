// STUB: replaced by the floating-point module.
#include "core/runtime.h"
u32 FOP2(u32 a, u32, char) { return a; }
u32 kq_fp_cvt_s_w(u32 w) { return w; }
u32 kq_fp_trunc_w_s(u32 b) { return b; }
u32 kq_fp_sqrt(u32 b) { return b; }
int kq_fp_c_eq(u32, u32) { return 0; }
int kq_fp_c_lt(u32, u32) { return 0; }
int kq_fp_c_le(u32, u32) { return 0; }
void kq_fpe(u32, u32, char) {}
u32 kq_n_fpe;
