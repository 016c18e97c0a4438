// The runtime that hand-written guest routines run on: time budget and ticks,
// dispatch by guest address, the shadow call stack, ERET, traps and the
// floating-point reports. Everything here runs on the one emulation thread.
#pragma once
#include <bit>
#include <cstddef>

#include "core/cpu_state.h"

#if defined(__x86_64__) && defined(__SSE__)
#include <emmintrin.h>
#endif

typedef void (*kq_fn)(u32 pc);

// The runtime state that every guest call and return reads and writes, kept
// in one cache line. Code names the fields through the references below.
struct alignas(64) kq_hot_state {
  int sh_n;
  int sh_target;
  u32 ret_to;
  u32 pc;
  s32 budget;
};
extern kq_hot_state kq_hot;

// The record's address in a register: a store of a constant through it
// takes one instruction slot, where an address relative to the instruction
// pointer with a constant operand takes two.
inline kq_hot_state* kq_hot_reg() {
  kq_hot_state* h = &kq_hot;
  asm("" : "+r"(h));
  return h;
}

inline constexpr u32& kq_pc = kq_hot.pc;          // guest address of the step being executed
inline constexpr s32& kq_budget = kq_hot.budget;  // guest instructions left in the current slice
inline constexpr u32& kq_ret_to = kq_hot.ret_to;  // where a guest return resumes after an unwind
extern u32 kq_frame;                              // +1 at every vertical-blank start

// ---- shadow call stack ----------------------------------------------------
enum : int { KQ_SHADOW_MAX = 4096 };
enum : u32 { KQ_IRQ_MARK = 0xFFFFFFFFu };
// One recorded call: its return address, and the stack pointer's low word as
// the register file holds it (guest byte order), so that a call copies it and
// its return compares it without swapping bytes.
struct kq_shadow_entry {
  u32 ret;
  u32 sp_be;
};
extern kq_shadow_entry kq_shadow[KQ_SHADOW_MAX];
// sh_ret[k], sh_sp[k]: the return address and the stack pointer (its value)
// of entry k, to read and write.
struct kq_shadow_ret_view {
  u32& operator[](int k) const { return kq_shadow[k].ret; }
};
struct kq_shadow_sp_slot {
  u32& be;
  operator u32() const { return __builtin_bswap32(be); }
  const kq_shadow_sp_slot& operator=(u32 v) const {
    be = __builtin_bswap32(v);
    return *this;
  }
};
struct kq_shadow_sp_view {
  kq_shadow_sp_slot operator[](int k) const { return {kq_shadow[k].sp_be}; }
};
inline constexpr kq_shadow_ret_view sh_ret{};
inline constexpr kq_shadow_sp_view sh_sp{};
inline constexpr int& sh_n = kq_hot.sh_n;
inline constexpr int& sh_target = kq_hot.sh_target;

// The stack pointer's low word as the register file holds it.
inline u32 kq_sp_be() {
  u32 v;
  std::memcpy(&v, R.b + 8 * 29 + 4, 4);
  return v;
}

[[noreturn]] void kq_shadow_overflow();
[[noreturn]] void kq_came_back(int depth);

// Records a call; returns the new entry's index (the depth before the push).
inline int kq_call_push(u32 ret) {
  const u32 n = u32(sh_n);
  if (n >= u32(KQ_SHADOW_MAX)) [[unlikely]]
    kq_shadow_overflow();
  // The entry is written with one 8-byte store: a store fewer on every call.
  const u64 entry = u64(ret) | (u64(kq_sp_be()) << 32);
  static_assert(sizeof(kq_shadow_entry) == 8 && offsetof(kq_shadow_entry, sp_be) == 4);
  static_assert(std::endian::native == std::endian::little, "the low half is the first field");
  std::memcpy(&kq_shadow[n], &entry, 8);
  sh_n = int(n + 1);
  return int(n);
}
// Run by the caller as soon as a guest call returns to it: 1 while an unwind
// passes on past this frame, 0 when execution resumes here at `kq_ret_to`.
// Nearly always the return came to this very frame; every other case
// (an unwind passing on, a call that came back without a return) is handled
// out of line.
int kq_after_call_rare(int depth);
inline int kq_after_call(int depth) {
  kq_hot_state* h = kq_hot_reg();
  if (h->sh_target != depth) [[unlikely]]
    return kq_after_call_rare(depth);
  // The return popped this entry and all above it: sh_n = depth and
  // sh_target = -1, in one 8-byte store.
  const u64 both = u64(u32(depth)) | (u64(0xFFFFFFFFu) << 32);
  static_assert(offsetof(kq_hot_state, sh_n) == 0 && offsetof(kq_hot_state, sh_target) == 4);
  static_assert(std::endian::native == std::endian::little, "the low half is the first field");
  std::memcpy(reinterpret_cast<char*>(h), &both, 8);
  return 0;
}
// A JR's target: 1 when it returns to a recorded call (an unwind has begun).
// kq_return_top checks only the top entry with the current stack pointer,
// where the match nearly always is; the depth drops to it when the caller's
// frame resumes (kq_after_call), which is the next thing that happens: the
// host frames in between only return. kq_return_search looks at the whole
// stack.
int kq_return_search(u32 target);
inline int kq_return_top(u32 target) {
  const int top = sh_n - 1;
  if (top < 0) [[unlikely]]
    return 0;
  const kq_shadow_entry& e = kq_shadow[u32(top)];
  if (e.ret != target || e.sp_be != kq_sp_be()) [[unlikely]]
    return 0;
  sh_target = top;
  kq_ret_to = target;
  return 1;
}
inline int kq_return(u32 target) {
  if (kq_return_top(target)) [[likely]]
    return 1;
  return kq_return_search(target);
}
// The rest of a JR whose target is not the top entry's return: a return
// further down the stack, otherwise a computed jump (charged 2, tick point).
void kq_jr_other(u32 target);
// Test-only: when set, told of every computed jump right after its charge,
// before the code it goes to runs, so that the tests can count the jump with
// the routine that took it whatever its target is.
extern void (*kq_computed_jump_seen)();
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
// The reason text of a miss: inside a registered routine, or a known routine
// start without one, or neither.
const char* kq_miss_text(int inside_routine, int known_start);

// Per-address cache in front of the registry: a call by constant address
// costs one compare and one indirect jump.
// Only resolved addresses are cached; a registration or stub drops the
// slots of the addresses it changes.
struct kq_cache_entry {
  u32 addr;  // an empty slot holds an address that maps to another slot
  kq_fn fn;  // never null where `addr` maps to this slot
};
enum : u32 { KQ_CACHE_SIZE = 4096 };
extern kq_cache_entry kq_fn_cache[KQ_CACHE_SIZE];
kq_fn kq_lookup_slow(u32 target);
inline kq_fn kq_lookup(u32 target) {
  const kq_cache_entry& e = kq_fn_cache[(target >> 2) & (KQ_CACHE_SIZE - 1)];
  if (e.addr == target) return e.fn;
  return kq_lookup_slow(target);
}
// Enters the routine that accepts `target` (a cached slot is never null);
// anything else goes to the registry, and a miss is reported from `kq_pc`.
void kq_enter_slow(u32 target);
inline void kq_enter(u32 target) {
  const kq_cache_entry& e = kq_fn_cache[(target >> 2) & (KQ_CACHE_SIZE - 1)];
  if (e.addr == target) [[likely]]
    e.fn(target);
  else
    kq_enter_slow(target);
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
  if (kq_budget < 1) [[unlikely]]
    kq_tick();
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

// The inline operations below (kq_fop2) run only while the FCSR, less its
// inexact cause bit, equals this value: set by the full operations once they
// have checked the host's floating-point mode, when the FCSR has the inexact
// flag set, inexact not enabled and no other cause bit; KQ_FOP_NONE_BE (which
// no FCSR less that bit equals) otherwise. It is put back to KQ_FOP_NONE
// where control comes back to the guest from code outside it (device
// models, the devices' and the front end's share of a slice, reports), where
// a library could change the host's mode. With the FCSR as it expects, an
// operation that raises only inexact or nothing changes nothing in the FCSR
// but its inexact cause bit, and that bit is left to the next read of the
// FCSR (kq_fcsr_pending in cpu_state.h): a run of operations stores no FCSR.
// It is kept as R holds the FCSR (guest byte order).
enum : u32 { KQ_FOP_NONE_BE = __builtin_bswap32(FPC_I) };
extern __thread u32 kq_fop_fcsr_be __attribute__((tls_model("initial-exec")));
inline void kq_fp_mode_unknown() { kq_fop_fcsr_be = KQ_FOP_NONE_BE; }

// FOP2 for an operation known where it is written ('+', '-', '*', '/'),
// inline in guest code. It keeps to the common case: both operands with a
// nonzero exponent, the FCSR as kq_fop_fcsr_be expects it, and the result
// normal and finite above the lowest binade (a result there may hide an
// underflow behind its rounding). An infinite or NaN operand never gives a
// result in that range, so the operands' test leaves them to the result's;
// zeros and denormals are left out by it. The cause is then inexact or
// nothing: which of the two is worked out only when the FCSR is read, from
// the operation named in kq_fcsr_pending. Every other case goes to FOP2,
// which computes it afresh.
#if defined(__x86_64__) && defined(__SSE__)
template <char op>
inline u32 kq_fop2(u32 a, u32 b) {
  static_assert(op == '+' || op == '-' || op == '*' || op == '/');
  // The FCSR compared as R holds it (guest byte order).
  constexpr u32 inexact_be = __builtin_bswap32(FPC_I);
  u32 fcsr_be;
  std::memcpy(&fcsr_be, R.b + R_FCSR, 4);
  if ((a & 0x7F800000u) != 0 && (b & 0x7F800000u) != 0 && (fcsr_be & ~inexact_be) == kq_fop_fcsr_be) [[likely]] {
    __m128 fa = _mm_castsi128_ps(_mm_cvtsi32_si128(int(a))), fb = _mm_castsi128_ps(_mm_cvtsi32_si128(int(b)));
    asm volatile("" : "+x"(fa), "+x"(fb));  // the arithmetic stays after the mode check
    const __m128 r = op == '+'   ? _mm_add_ss(fa, fb)
                     : op == '-' ? _mm_sub_ss(fa, fb)
                     : op == '*' ? _mm_mul_ss(fa, fb)
                                 : _mm_div_ss(fa, fb);
    const u32 rb = u32(_mm_cvtsi128_si32(_mm_castps_si128(r)));
    if ((rb << 1) - 0x02000000u < 0xFD000000u) [[likely]] {  // exponent 2 to 254
      kq_fcsr_pending.op = u32(op);
      kq_fcsr_pending.a = a;
      kq_fcsr_pending.b = b;
      return rb;
    }
  }
  return FOP2(a, b, op);
}
#else
template <char op>
inline u32 kq_fop2(u32 a, u32 b) {
  return FOP2(a, b, op);
}
#endif
u32 kq_fp_cvt_s_w(u32 word);    // CVT.S.W
u32 kq_fp_trunc_w_s(u32 bits);  // single to word, truncating
u32 kq_fp_sqrt(u32 bits);       // SQRT.S
int kq_fp_c_eq(u32 a, u32 b);   // C.EQ.S: sets FCSR C, returns it
int kq_fp_c_lt(u32 a, u32 b);   // C.LT.S
int kq_fp_c_le(u32 a, u32 b);   // C.LE.S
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
// Integer multiplies and divides run so far (MULT/MULTU, DIV/DIVU), for the
// tests' check of what a routine charges.
extern u32 kq_n_mults, kq_n_divides;
void kq_mult(u32 a, u32 b);
void kq_multu(u32 a, u32 b);
void kq_div(u32 a, u32 b);
void kq_divu(u32 a, u32 b);
