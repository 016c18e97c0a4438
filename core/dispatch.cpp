// Reaching arbitrary guest addresses (computed jumps, JALR, vectors, the
// power-on entry) and the shadow call stack that turns every guest return
// into an unwind of the host stack down to the frame of the matching call.
#include "core/log.h"
#include "core/registry.h"
#include "core/runtime.h"
#include "core/stop.h"

// Turns guest jumps and returns into host control flow. A computed jump first looks for its target
// among the shadow entries; a match cuts sh_n to that depth and sets sh_target, which host frames
// check as they unwind. Without a match the target is looked up as a routine and run, or reported
// as a miss. Exception return searches for KQ_IRQ_MARK instead.
kq_shadow_entry kq_shadow[KQ_SHADOW_MAX];

int rd_on, rd_stop_on, rd_poll_rec;
int rd_hook(u32) { return 0; }
int rd_jump_stop(u32, u32) { return 0; }
void rd_poll_snap() {}
kq_fn rd_lifted_entry(u32 target) { return kq_resolve(target); }

static void trace_mark(const char*, u32) {}

void kq_shadow_overflow() { vdl_fatal("shadow stack overflow", EXIT_SHADOW_OVERFLOW); }

void kq_came_back(int depth) {
  char reason[64];
  std::snprintf(reason, sizeof reason, "call frame %d came back without a return", depth);
  vdl_fatal(reason, EXIT_CAME_BACK);
}

// With sh_target 3, the frames at depths 5 and 4 get 1 and keep unwinding; the frame at depth 3
// clears the target and gets 0.
int kq_after_call_rare(int depth) {
  if (sh_target < 0) kq_came_back(depth);
  if (sh_target < depth) return 1;
  sh_n = depth;
  sh_target = -1;
  return 0;
}

void (*kq_computed_jump_seen)() = nullptr;

void kq_jr_other(u32 target) {
  if (kq_return_search(target)) return;
  kq_budget -= 2;
  if (kq_computed_jump_seen) [[unlikely]]
    kq_computed_jump_seen();
  kq_tick_point();
  kq_jump(target, kq_pc);
}

void kq_jump(u32 target, u32 origin) {
  if (kq_fn fn = kq_lookup(target))
    fn(target);
  else
    kq_report_miss(target, origin);
}

void kq_call_ind(u32 target, u32 origin) {
  const int saved = rd_stop_on;
  rd_stop_on = 0;
  if (kq_fn fn = kq_lookup(target))
    fn(target);
  else
    kq_report_miss(target, origin);
  rd_stop_on = saved;
}

int kq_return_search(u32 target) {
  const u32 sp_be = kq_sp_be();
  int k = -1;
  for (int i = sh_n - 1; i >= 0; --i) {
    // Recursion can repeat a return address, so the stack pointer picks the frame; the address
    // alone decides only when no entry matches both.
    if (kq_shadow[i].ret == target && kq_shadow[i].sp_be == sp_be) {
      k = i;
      break;
    }
  }
  if (k < 0) {
    for (int i = sh_n - 1; i >= 0; --i) {
      if (kq_shadow[i].ret == target) {
        k = i;
        break;
      }
    }
  }
  if (k < 0) return 0;
  sh_n = k;
  sh_target = k;
  kq_ret_to = target;
  return 1;
}

void kq_rte() {
  u32 status = kq_cop0(C0_STATUS);
  u32 resume;
  // ERL goes first: while it is set, the resume address is in ErrorEPC, and EXL stays as it was.
  if (status & ST_ERL) {
    resume = kq_cop0(C0_ERROREPC);
    status &= ~ST_ERL;
  } else {
    resume = kq_cop0(C0_EPC);
    status &= ~ST_EXL;
  }
  kq_set_cop0(C0_STATUS, status);
  for (int i = sh_n - 1; i >= 0; --i) {
    if (kq_shadow[i].ret == KQ_IRQ_MARK) {
      sh_n = i;
      sh_target = i;
      kq_ret_to = KQ_IRQ_MARK;
      return;
    }
  }
  trace_mark("ERET-JUMP", resume);
  kq_jump(resume, kq_pc);
}

void kq_mips_cacheOp() {}
void kq_mips_SYNC() {}
void kq_mips_setCopReg(u32 reg) { kq_trap(kq_pc, reg, "mtc0 to an unnamed register"); }
