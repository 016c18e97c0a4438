// Reports of integer division by zero, trap and break instructions and jumps
// the runtime cannot follow, the switch that turns a report into a stop, the
// guest's integer multiply and divide (HI/LO) and the 8-byte accesses.
#include "core/env.h"
#include "core/guest.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/stop.h"

u32 kq_n_traps, kq_n_div0;

namespace {

constexpr u32 kTrapsLogged = 40;
constexpr u32 kDiv0Logged = 3;

// A 32-bit result as the guest keeps it in HI and LO: sign-extended.
inline u64 sext32(u32 v) { return u64(s64(s32(v))); }

void trap_report(u32 origin, u32 target, const char* text) {
  const u32 n = ++kq_n_traps;
  if (n <= kTrapsLogged) {
    vdl_log("[TRAP] f%u at 0x%08X -> 0x%08X: %s\n", kq_frame, origin, target, text ? text : "");
    if (n == kTrapsLogged) vdl_log("[TRAP] (further traps counted, not printed)\n");
  }
  if (vdl_stop_hook) vdl_stop_hook(EXIT_TRAP, text ? text : "");
  vdl_on_trap();
}

}  // namespace

void vdl_on_trap() {
  kq_fp_mode_unknown();  // a report may have run the front end's stop hook
  if (!vdl_env_set("VDL_STOP_ON_TRAP")) return;
  vdl_log("[VDL] stopping after the report above (VDL_STOP_ON_TRAP is set)\n");
  vdl_on_exit();
  vdl_exit(EXIT_TRAP);
}

void kq_div0(const char* text) {
  if (++kq_n_div0 <= kDiv0Logged) {
    vdl_log("[VDL] %s at %08X (MIPS: the result is undefined, no exception); continuing with 0\n", text ? text : "",
            kq_pc);
  }
}

void kq_trap(u32 origin, u32 target, const char* text) { trap_report(origin, target, text); }

void kq_mips_trap(u32 pc, u32 code) { trap_report(pc, code, "trap instruction"); }

// LD and SD: two word accesses, high word first, each through the RAM fast
// path or the board's address decode.
u64 MRD8(u32 addr) {
  const u64 hi = g::rd32(addr);
  const u64 lo = g::rd32(addr + 4);
  return (hi << 32) | lo;
}

void MWR8(u32 addr, u64 value) {
  g::wr32(addr, u32(value >> 32));
  g::wr32(addr + 4, u32(value));
}

u32 kq_n_mults, kq_n_divides;

void kq_mult(u32 a, u32 b) {
  ++kq_n_mults;
  const u64 p = u64(s64(s32(a)) * s64(s32(b)));
  kq_set_lo(sext32(u32(p)));
  kq_set_hi(sext32(u32(p >> 32)));
}

void kq_multu(u32 a, u32 b) {
  ++kq_n_mults;
  const u64 p = u64(a) * u64(b);
  kq_set_lo(sext32(u32(p)));
  kq_set_hi(sext32(u32(p >> 32)));
}

void kq_div(u32 a, u32 b) {
  ++kq_n_divides;
  const s32 n = s32(a), d = s32(b);
  if (d == -1) {
    // The most negative dividend negates to itself.
    kq_set_lo(sext32(0u - a));
    kq_set_hi(0);
  } else if (d == 0) {
    kq_div0("signed divide by zero");
    kq_set_lo(0);
    kq_div0("signed divide by zero");
    kq_set_hi(0);
  } else {
    kq_set_lo(sext32(u32(n / d)));
    kq_set_hi(sext32(u32(n % d)));
  }
}

void kq_divu(u32 a, u32 b) {
  ++kq_n_divides;
  if (b == 0) {
    kq_div0("unsigned divide by zero");
    kq_set_lo(0);
    kq_div0("unsigned divide by zero");
    kq_set_hi(0);
  } else {
    kq_set_lo(sext32(a / b));
    kq_set_hi(sext32(a % b));
  }
}
