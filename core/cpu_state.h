// The main CPU's register file `R`: one record of 16,640 bytes whose slots
// hold their values in guest byte order. 32-bit results are stored as the
// sign extension of the value; single-precision values live in the low word
// (bytes 4-7) of their floating-point slot; register 0 is never written.
#pragma once
#include "core/types.h"

struct cpu_state {
  alignas(16) u8 b[16640];
};
extern cpu_state R;

// Byte places of the slots in `R`.
enum : u32 {
  R_GPR = 0x0000,        // general register n at 8 * n
  R_JR_TARGET = 0x0100,  // last register-jump target, bit 0 cleared
  R_FPR = 0x1000,        // floating-point register n at 0x1000 + 8 * n
  R_FCR0 = 0x1200,       // FPU implementation and revision (4 bytes)
  R_FCSR = 0x1210,       // FPU control and status (4 bytes)
  R_COP0 = 0x2000,       // coprocessor-0 register n at 0x2000 + 8 * n
  R_HI = 0x3000,
  R_LO = 0x3008,
  R_ISA_MODE = 0x3F00,  // bit 0 of the last register-jump target
};

enum : int {
  C0_INDEX = 0,
  C0_RANDOM = 1,
  C0_ENTRYLO0 = 2,
  C0_ENTRYLO1 = 3,
  C0_BADVADDR = 8,
  C0_COUNT = 9,
  C0_ENTRYHI = 10,
  C0_COMPARE = 11,
  C0_STATUS = 12,
  C0_CAUSE = 13,
  C0_EPC = 14,
  C0_PRID = 15,
  C0_CONFIG = 16,
  C0_LLADDR = 17,
  C0_WATCHLO = 18,
  C0_WATCHHI = 19,
  C0_TAGLO = 28,
  C0_ERROREPC = 30,
};
constexpr u32 cop0_place(int n) { return R_COP0 + 8u * u32(n); }

// Status and FCSR bits the runtime looks at.
enum : u32 {
  ST_IE = 1u << 0,
  ST_EXL = 1u << 1,
  ST_ERL = 1u << 2,
  ST_BEV = 1u << 22,
  FCSR_C = 1u << 23,
  FCSR_FS = 1u << 24,
  FPC_I = 0x1000,
  FPC_U = 0x2000,
  FPC_O = 0x4000,
  FPC_Z = 0x8000,
  FPC_V = 0x10000,
  FPC_E = 0x20000,
};

inline u64 kq_gpr64(int n) { return be64_load(R.b + 8 * n); }
inline u32 kq_gpr(int n) { return be32_load(R.b + 8 * n + 4); }
inline void kq_set_gpr64(int n, u64 v) {
  if (n != 0) be64_store(R.b + 8 * n, v);
}
// A 32-bit result: stored as its sign extension.
inline void kq_set_gpr(int n, u32 v) { kq_set_gpr64(n, u64(s64(s32(v)))); }
// A zero-extended value (link register, LBU, LHU).
inline void kq_set_gpr_z(int n, u32 v) { kq_set_gpr64(n, u64(v)); }

inline u32 kq_fpr(int n) { return be32_load(R.b + R_FPR + 8 * n + 4); }
inline void kq_set_fpr(int n, u32 bits) { be32_store(R.b + R_FPR + 8 * n + 4, bits); }

// The inline float operations (kq_fop2 in runtime.h) leave the FCSR's
// inexact cause bit unwritten: they run only while the FCSR has nothing to
// change but that bit, and name the operation here instead (`op` its
// character, 0 once the bit is written). Reading the FCSR works the bit out
// from that last operation first (kq_fcsr_settle); writing it drops the
// operation. `base_be` is the FCSR, less its inexact cause bit and in guest
// byte order, that the operation ran on: the bit is written only while R
// still holds it, never into an FCSR changed since by other means.
struct kq_fcsr_pending_op {
  u32 op, a, b;
  u32 base_be;
};
extern kq_fcsr_pending_op kq_fcsr_pending;
void kq_fcsr_settle();

inline u32 kq_fcsr() {
  if (kq_fcsr_pending.op != 0) [[unlikely]]
    kq_fcsr_settle();
  return be32_load(R.b + R_FCSR);
}
inline void kq_set_fcsr(u32 v) {
  kq_fcsr_pending.op = 0;
  be32_store(R.b + R_FCSR, v);
}

inline u64 kq_cop0_64(int n) { return be64_load(R.b + cop0_place(n)); }
inline u32 kq_cop0(int n) { return be32_load(R.b + cop0_place(n) + 4); }
inline void kq_set_cop0(int n, u32 v) { be64_store(R.b + cop0_place(n), u64(s64(s32(v)))); }

inline u64 kq_hi() { return be64_load(R.b + R_HI); }
inline u64 kq_lo() { return be64_load(R.b + R_LO); }
inline void kq_set_hi(u64 v) { be64_store(R.b + R_HI, v); }
inline void kq_set_lo(u64 v) { be64_store(R.b + R_LO, v); }
