// The runtime that hand-written guest routines run on: time budget and ticks,
// dispatch by guest address, the shadow call stack, ERET, traps and the
// floating-point reports. Everything here runs on the one emulation thread.
#pragma once
#include "core/cpu_state.h"

typedef void (*kq_fn)(u32 pc);

extern u32 kq_pc;          // guest address of the step being executed
extern s32 kq_budget;      // guest instructions left in the current slice
extern u32 kq_ret_to;      // where a guest return resumes after an unwind
extern u32 kq_frame;       // +1 at every vertical-blank start

// ---- shadow call stack ----------------------------------------------------
enum : int { KQ_SHADOW_MAX = 4096 };
enum : u32 { KQ_IRQ_MARK = 0xFFFFFFFFu };
extern u32 sh_ret[KQ_SHADOW_MAX];
extern u32 sh_sp[KQ_SHADOW_MAX];
extern int sh_n;
extern int sh_target;

[[noreturn]] void kq_shadow_overflow();
[[noreturn]] void kq_came_back(int depth);

// Records a call; returns the new entry's index (the depth before the push).
inline int kq_call_push(u32 ret) {
  if (sh_n >= KQ_SHADOW_MAX) kq_shadow_overflow();
  sh_ret[sh_n] = ret;
  sh_sp[sh_n] = kq_gpr(29);
  return sh_n++;
}
// Run by the caller as soon as a guest call returns to it: 1 while an unwind
// passes on past this frame, 0 when execution resumes here at `kq_ret_to`.
inline int kq_after_call(int depth) {
  if (sh_target < 0) kq_came_back(depth);
  if (sh_target < depth) return 1;
  sh_n = depth;  // the return popped this entry and all above it
  sh_target = -1;
  return 0;
}
// A JR's target: 1 when it returns to a recorded call (an unwind has begun).
int kq_return_search(u32 target);
inline int kq_return(u32 target) {
  // Nearly always the top entry with the current stack pointer. The depth
  // drops to it when the caller's frame resumes (kq_after_call), which is the
  // next thing that happens: the host frames in between only return.
  const int top = sh_n - 1;
  if (top >= 0 && sh_ret[top] == target && sh_sp[top] == kq_gpr(29)) {
    sh_target = top;
    kq_ret_to = target;
    return 1;
  }
  return kq_return_search(target);
}
// ERET.
void kq_rte();

// ---- dispatch ----------------------------------------------------------------
// Continue at a guest address (tail position): enters the routine that holds
// it. An address no routine accepts is reported as a trap and kq_jump returns.
void kq_jump(u32 target, u32 origin);
// JALR: the same search, then a call.
void kq_call_ind(u32 target, u32 origin);
// The routine that accepts entry at `target`, or null.
kq_fn kq_resolve(u32 target);
// Reports why `target` cannot be entered (not written yet, an interior
// address that is no entry, or no known instruction) as a trap from `origin`.
void kq_report_miss(u32 target, u32 origin);

// Per-address cache in front of the registry: a call by constant address
// costs one compare and one indirect jump.
// Only resolved addresses are cached; a registration or stub drops the
// slots of the addresses it changes.
struct kq_cache_entry {
  u32 addr;  // 1 (no instruction address) marks an empty slot
  kq_fn fn;
};
enum : u32 { KQ_CACHE_SIZE = 4096 };
extern kq_cache_entry kq_fn_cache[KQ_CACHE_SIZE];
kq_fn kq_lookup_slow(u32 target);
inline kq_fn kq_lookup(u32 target) {
  const kq_cache_entry& e = kq_fn_cache[(target >> 2) & (KQ_CACHE_SIZE - 1)];
  if (e.addr == target) return e.fn;
  return kq_lookup_slow(target);
}

// Debugger switches of the translated-code contract; nothing sets them.
extern int rd_on, rd_stop_on, rd_poll_rec;
int rd_hook(u32 addr);
int rd_jump_stop(u32 target, u32 origin);
void rd_poll_snap();
kq_fn rd_lifted_entry(u32 target);

// ---- time ---------------------------------------------------------------------
void kq_tick();
inline void kq_tick_point() {
  if (kq_budget < 1) kq_tick();
}
u64 vdl_cycles_now();
void vdl_host_step(u32 n);
u32 vdl_until_event();
void vdl_advance_count(u32 n);
void kq_mips_cop0_write(u32 pc, u32 place);
inline void kq_mips_setISAMode(u32) {}  // MIPS16 is not used: nothing to do
void kq_mips_cacheOp();
void kq_mips_SYNC();
void kq_mips_setCopReg(u32 reg);

// ---- floating point, traps, 64-bit accesses -----------------------------------
// Single-precision add '+', subtract '-', multiply '*', divide (any other).
u32 FOP2(u32 a, u32 b, char op);
u32 kq_fp_cvt_s_w(u32 word);          // CVT.S.W
u32 kq_fp_trunc_w_s(u32 bits);        // single to word, truncating
u32 kq_fp_sqrt(u32 bits);             // SQRT.S
int kq_fp_c_eq(u32 a, u32 b);         // C.EQ.S: sets FCSR C, returns it
int kq_fp_c_lt(u32 a, u32 b);         // C.LT.S
int kq_fp_c_le(u32 a, u32 b);         // C.LE.S
void kq_fpe(u32 cause, u32 fcsr, char op);
void kq_div0(const char* text);
void kq_trap(u32 origin, u32 target, const char* text);
void kq_mips_trap(u32 pc, u32 code);
// The stop switch after every trap and FP report ("VDL_STOP_ON_TRAP").
void vdl_on_trap();
u64 MRD8(u32 addr);
void MWR8(u32 addr, u64 value);
extern u32 kq_n_fpe, kq_n_traps, kq_n_div0;

// Integer multiply and divide with the guest's results (HI/LO written).
void kq_mult(u32 a, u32 b);
void kq_multu(u32 a, u32 b);
void kq_div(u32 a, u32 b);
void kq_divu(u32 a, u32 b);
