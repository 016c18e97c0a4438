// The vocabulary of hand-written guest routines: registers, guest memory,
// time, calls and returns, and the guest's single-precision type. Every
// routine of the guest program is written in these terms only.
//
//   GUEST_ROUTINE(8000A2B0, 8000A34C) { ... g::ret(); }
//   GUEST_ROUTINE(8000B000, 8000B0FC, 0x8000B040) { ... }   // interior entry
//
// Rules: read guest memory again after every call and tick point (an
// interrupt may change it); check every g::call result and return at once
// when it is false (an unwind passes through); charge the budget on every
// loop pass with g::loop.
#pragma once
#include <type_traits>

#include "core/memory.h"
#include "core/registry.h"
#include "core/runtime.h"

namespace g {

enum : int {
  ZERO = 0,
  AT,
  V0,
  V1,
  A0,
  A1,
  A2,
  A3,
  T0,
  T1,
  T2,
  T3,
  T4,
  T5,
  T6,
  T7,
  S0,
  S1,
  S2,
  S3,
  S4,
  S5,
  S6,
  S7,
  T8,
  T9,
  K0,
  K1,
  GP,
  SP,
  FP,
  RA,
};

// ---- the guest's single-precision type ------------------------------------
// Arithmetic goes through the core's FP operation (cause and flag bits,
// FP-exception reports; its common case inline); never host float
// arithmetic on guest values.
//
// The guest computes in its instruction order, and the cause bits, the FP
// reports and a stop on trap follow that order. C++ leaves the order of an
// operator's operands open (g++ computes `c*d` first in `a*b + c*d`), so two
// operations must never meet unsequenced in one expression. Every operation
// returns an `fr` (an fs that is the fresh result of an operation); the
// overloads that take two `fr` prvalues are deleted, so the compiler refuses
// `a*b + c*d`, `(a+b)*(c-d)` and `lt(a*b, c*d)`. An operation meets a plain
// value or a named intermediate (an lvalue, converted to its fs base):
//   const fs t0 = a * b;  // first in the program
//   const fs t1 = c * d;
//   t0 + t1
struct fr;
struct fs {
  u32 bits = 0;
  static fs of_bits(u32 b) {
    fs v;
    v.bits = b;
    return v;
  }
  static fr cvt(s32 w);                                            // CVT.S.W
  static s32 trunc(fs x) { return s32(kq_fp_trunc_w_s(x.bits)); }  // to word, truncating
  static fr sqrt(fs x);
  float host() const { return bits_f32(bits); }           // for tests and logs only
  fs abs() const { return of_bits(bits & 0x7FFFFFFFu); }  // ABS.S: no exception
};
// The result of one operation, not yet named. NEG.S and ABS.S raise nothing
// but keep an operation's result unnamed: `-(a*b) + -(c*d)` stays refused.
struct fr : fs {
  fr() = default;
  explicit fr(fs v) : fs(v) {}  // a helper's result that an operation made
  static fr of(u32 b) {
    fr v;
    v.bits = b;
    return v;
  }
  fs abs() const& { return fs::abs(); }
  fr abs() && { return of(bits & 0x7FFFFFFFu); }
};
inline fr fs::cvt(s32 w) { return fr::of(kq_fp_cvt_s_w(u32(w))); }
inline fr fs::sqrt(fs x) { return fr::of(kq_fp_sqrt(x.bits)); }
inline fr operator+(fs a, fs b) { return fr::of(kq_fop2<'+'>(a.bits, b.bits)); }
inline fr operator-(fs a, fs b) { return fr::of(kq_fop2<'-'>(a.bits, b.bits)); }
inline fr operator*(fs a, fs b) { return fr::of(kq_fop2<'*'>(a.bits, b.bits)); }
inline fr operator/(fs a, fs b) { return fr::of(kq_fop2<'/'>(a.bits, b.bits)); }
inline fs operator-(fs a) { return fs::of_bits(a.bits ^ 0x80000000u); }  // NEG.S: no exception
inline fr operator-(fr&& a) { return fr::of(a.bits ^ 0x80000000u); }
// Two unnamed results side by side: which runs first is open. Name them.
void operator+(fr&&, fr&&) = delete;
void operator-(fr&&, fr&&) = delete;
void operator*(fr&&, fr&&) = delete;
void operator/(fr&&, fr&&) = delete;
// Compares set the FCSR condition bit like C.EQ.S / C.LT.S / C.LE.S.
inline bool eq(fs a, fs b) { return kq_fp_c_eq(a.bits, b.bits) != 0; }
inline bool lt(fs a, fs b) { return kq_fp_c_lt(a.bits, b.bits) != 0; }
inline bool le(fs a, fs b) { return kq_fp_c_le(a.bits, b.bits) != 0; }
bool eq(fr&&, fr&&) = delete;
bool lt(fr&&, fr&&) = delete;
bool le(fr&&, fr&&) = delete;

// A helper that takes several fs: `FS_SEQUENCED(name)` beside it refuses a
// call with two or more unnamed results among its arguments, whose order
// would be open the same way.
template <class... A>
inline constexpr bool kq_two_fresh_fs = (0 + ... + int(std::is_same_v<A, fr>)) >= 2;
#define FS_SEQUENCED(name)            \
  template <class... A>               \
  requires ::g::kq_two_fresh_fs<A...> \
  void name(A&&...) = delete

// ---- registers ------------------------------------------------------------------
inline u32 r(int n) { return kq_gpr(n); }
inline s32 rs(int n) { return s32(kq_gpr(n)); }
inline void r(int n, u32 v) { kq_set_gpr(n, v); }  // sign-extended 32-bit result
// A register number is an int (or one of the names above); an unsigned value
// here is a guest address or data passed by mistake, which would read or
// write outside the register file.
u32 r(u32) = delete;
s32 rs(u32) = delete;
void r(u32, u32) = delete;
inline void rz(int n, u32 v) { kq_set_gpr_z(n, v); }
inline u64 r64(int n) { return kq_gpr64(n); }
inline void r64(int n, u64 v) { kq_set_gpr64(n, v); }
inline fs f(int n) { return fs::of_bits(kq_fpr(n)); }
inline void f(int n, fs v) { kq_set_fpr(n, v.bits); }
inline u32 hi() { return u32(kq_hi()); }
inline u32 lo() { return u32(kq_lo()); }

// Coprocessor 0 and the FPU control register. MTC0 takes effect for
// interrupts at the next tick point.
inline u32 mfc0(int n) { return kq_cop0(n); }
inline void mtc0(int n, u32 v) {
  kq_set_cop0(n, v);
  kq_mips_cop0_write(kq_pc, cop0_place(n));
}
inline u32 cfc1() { return kq_fcsr(); }
inline void ctc1(u32 v) { kq_set_fcsr(v); }

// A place of the sources: the file and line of the call that gives it (its
// default argument, taken where the call stands).
struct place {
  const char* file;
  unsigned line;
  constexpr place(const char* f = __builtin_FILE(), unsigned l = __builtin_LINE()) : file(f), line(l) {}
};
// The tests' hooks: pointers the test programs set to watch what a
// routine charges, where, and how often it goes round. They can be set only
// where VDL_CHARGE_HOOKS is defined (the test programs and the guest library
// built for them); in the program each is a constant null, so that each test
// of one folds away with the call it guards and a charge is the budget's
// subtraction alone.
#ifdef VDL_CHARGE_HOOKS
#define KQ_TEST_HOOK inline
#else
#define KQ_TEST_HOOK inline constexpr
#endif
// Test-only: when set, told of what the routine's code charges at each
// place of its sources, in instructions: a charge's count, and at a
// multiply or divide minus the extra cycles (3, 35) that the charge of its
// stretch holds besides its instructions. So the tests can add up the words
// a routine charges at its places over all the paths they take.
KQ_TEST_HOOK void (*charge_seen)(int words, const place& at) = nullptr;
inline void tell_charge(int words, const place& at) {
  if (charge_seen) [[unlikely]]
    charge_seen(words, at);
}

// Integer multiply and divide into HI/LO (divide by zero is reported).
inline void mult(u32 a, u32 b, const place& at = place()) {
  kq_mult(a, b);
  tell_charge(-3, at);
}
inline void multu(u32 a, u32 b, const place& at = place()) {
  kq_multu(a, b);
  tell_charge(-3, at);
}
inline void div(u32 a, u32 b, const place& at = place()) {
  kq_div(a, b);
  tell_charge(-35, at);
}
inline void divu(u32 a, u32 b, const place& at = place()) {
  kq_divu(a, b);
  tell_charge(-35, at);
}

// ---- guest memory ------------------------------------------------------------------
// Main RAM directly (every segment aliases it); everything else through the
// board's address decode.
inline u8 rd8(u32 a) {
  const u32 m = a & 0x0FFFFFFFu;
  return m <= 0xFFFFFFu ? vdl_ram[m] : u8(kq_read(a, 1));
}
inline u16 rd16(u32 a) {
  const u32 m = a & 0x0FFFFFFFu;
  return m <= 0xFFFFFEu ? be16_load(vdl_ram + m) : u16(kq_read(a, 2));
}
inline u32 rd32(u32 a) {
  const u32 m = a & 0x0FFFFFFFu;
  return m <= 0xFFFFFCu ? be32_load(vdl_ram + m) : kq_read(a, 4);
}
inline s8 rds8(u32 a) { return s8(rd8(a)); }
inline s16 rds16(u32 a) { return s16(rd16(a)); }
inline s32 rds32(u32 a) { return s32(rd32(a)); }
inline fs rdf(u32 a) { return fs::of_bits(rd32(a)); }
inline u64 rd64(u32 a) { return MRD8(a); }
inline void wr8(u32 a, u8 v) {
  const u32 m = a & 0x0FFFFFFFu;
  if (m <= 0xFFFFFFu)
    vdl_ram[m] = v;
  else
    kq_write(a, 1, v);
}
inline void wr16(u32 a, u16 v) {
  const u32 m = a & 0x0FFFFFFFu;
  if (m <= 0xFFFFFEu)
    be16_store(vdl_ram + m, v);
  else
    kq_write(a, 2, v);
}
inline void wr32(u32 a, u32 v) {
  const u32 m = a & 0x0FFFFFFFu;
  if (m <= 0xFFFFFCu)
    be32_store(vdl_ram + m, v);
  else
    kq_write(a, 4, v);
}
inline void wrf(u32 a, fs v) { wr32(a, v.bits); }
inline void wr64(u32 a, u64 v) { MWR8(a, v); }

// ---- time ------------------------------------------------------------------------------
inline void pc(u32 a) { kq_pc = a; }
inline void charge(int n, const place& at = place()) {
  kq_budget -= n;
  tell_charge(n, at);
}
// Test-only: when set, told of every pass of a loop that may repeat, right
// after the pass's charge (`passes` at once where a delay loop charges a run
// of passes together), so that the tests can hold each pass to its range.
KQ_TEST_HOOK void (*loop_seen)(u32 passes) = nullptr;
// The tick point at the end of a loop's pass that was charged already.
inline void tick() {
  if (loop_seen) [[unlikely]]
    loop_seen(1);
  kq_tick_point();
}
// One pass of a loop that may repeat: charge its cost, then a tick point.
inline void loop(int n, const place& at = place()) {
  charge(n, at);
  if (loop_seen) [[unlikely]]
    loop_seen(1);
  kq_tick_point();
}

// ---- calls, returns, jumps ------------------------------------------------------------
// JAL from the step at kq_pc: ra = kq_pc + 8. Charged 4: the call and the
// callee's return, each with its delay slot (a return passes no tick point,
// so charging it up front changes no event). False while an unwind passes
// through this frame: the routine must return at once.
//
// Cost: a call and its return cost a few times a plain indirect host call
// (bench_guest_call), all of it in the checks the core's contract asks for,
// each a load or store in the register file or the hot record and a branch
// that is predicted: ra written to the register file (the callee and an
// unwind read it), the budget charge and tick point (interrupts and devices
// keep time at every call), the shadow stack entry with its overflow check
// and the return's match of ra and sp against it (a guest return that skips
// frames unwinds the host stack to the frame it returns to, instead of
// resuming the wrong one), the cached lookup by guest address (an unwritten
// routine or an interior address that is no entry is reported, and tests
// can stub any routine), the jump-target and ISA-mode slots a register jump
// leaves, and the after-call check that stops an unwind at its frame. What
// bounds it is the stores: the host retires about one a cycle (two when two
// in a row fall in one 32-byte block), so the shadow entry and the
// after-call's depth and unwind mark are each written in one 8-byte store.
[[nodiscard]] inline bool call(u32 target) {
  const u32 ra = kq_pc + 8;
  kq_set_gpr_z(RA, ra);
  kq_budget -= 4;
  const int depth = kq_call_push(ra);
  kq_tick_point();
  kq_enter(target);
  if (kq_after_call(depth)) [[unlikely]]
    return false;
  kq_hot_reg()->pc = ra;
  return true;
}
// The same with the call's own address given.
[[nodiscard]] inline bool call(u32 target, u32 site) {
  kq_pc = site;
  return call(target);
}
// JALR through an address read from guest memory.
[[nodiscard]] inline bool call_ptr(u32 target) {
  const u32 ra = kq_pc + 8;
  kq_set_gpr_z(RA, ra);
  be64_store(R.b + R_JR_TARGET, target & ~1u);
  R.b[R_ISA_MODE] = u8(target & 1);
  kq_mips_setISAMode(kq_pc);
  kq_budget -= 4;
  const int depth = kq_call_push(ra);
  kq_tick_point();
  kq_call_ind(target & ~1u, kq_pc);
  if (kq_after_call(depth)) [[unlikely]]
    return false;
  kq_hot_reg()->pc = ra;
  return true;
}
// JR to a register's value: a return when it matches a recorded call (its
// cost was charged by the call), otherwise a computed jump, charged 2. The
// routine returns right after.
inline void jr(u32 target) {
  R.b[R_ISA_MODE] = u8(target & 1);
  kq_mips_setISAMode(kq_pc);
  target &= ~1u;
  be64_store(R.b + R_JR_TARGET, target);
  if (kq_return_top(target)) [[likely]]
    return;
  kq_jr_other(target);
}
// JR ra.
inline void ret() {
  const u32 target = kq_gpr(RA) & ~1u;
  R.b[R_ISA_MODE] = R.b[8 * RA + 7] & 1;  // bit 0 of ra: its last byte
  kq_mips_setISAMode(kq_pc);
  be64_store(R.b + R_JR_TARGET, target);
  if (kq_return_top(target)) [[likely]]
    return;
  kq_jr_other(target);
}
// Tail jump to another routine or address; the routine returns right after.
inline void jump(u32 target) {
  kq_budget -= 2;
  kq_enter(target);
}
// Runs on past this routine's last delay slot into the routine that follows
// it in memory: the guest executes no jump there, so nothing is charged. The
// routine returns right after.
inline void fall_into(u32 next) { kq_enter(next); }
// ERET; the routine returns right after.
inline void eret() {
  kq_budget -= 1;
  const u32 epc = kq_cop0(C0_EPC);
  R.b[R_ISA_MODE] = u8(epc & 1);
  kq_mips_setISAMode(kq_pc);
  be64_store(R.b + R_JR_TARGET, epc & ~1u);
  kq_rte();
}

// Stack frame of a routine: sp moves down by the frame size on entry and back
// with pop() before the return. Nothing happens on scope exit: an unwind
// passing through leaves sp to the code it returns to.
struct frame {
  u32 size;
  explicit frame(u32 n) : size(n) { r(SP, r(SP) - n); }
  void pop() const { r(SP, r(SP) + size); }
};

}  // namespace g

#define GUEST_ROUTINE(start, last, ...)                                                                   \
  extern "C" void L_##start##_at(u32 pc);                                                                 \
  static const u32 kq_entries_##start[] = {0x##start __VA_OPT__(, ) __VA_ARGS__};                         \
  static const kq_registrar kq_registrar_##start(0x##start, 0x##last, L_##start##_at, kq_entries_##start, \
                                                 u32(sizeof kq_entries_##start / sizeof(u32)));           \
  extern "C" void L_##start##_at([[maybe_unused]] u32 pc)
