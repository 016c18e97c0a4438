// Time slices and interrupts: `kq_tick` retires the slice's instructions,
// advances Count, lets the devices catch up to the guest's time, takes a
// pending interrupt as a nested call of the guest's exception vector, and
// grants the next slice, which ends at the next screen event.
#include <cstdlib>

#include "core/board_hooks.h"
#include "core/descriptor.h"
#include "core/env.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/runtime.h"
#include "core/screen.h"
#include "core/stop.h"
#include "core/stop_signals.h"

// Keeps guest time and delivers interrupts. The instructions used are the difference between
// granted and kq_budget; account settles them into cycles_done, Count and the devices, and
// vdl_irq_set folds raised sources into Cause, where irq_pending looks for them before kq_tick
// enters the handler. Whatever changes kq_budget here must change granted with it, or instructions
// are lost or counted twice.
u64 kq_n_irq;
int kq_in_irq;
void (*vdl_present_hook)();

namespace {

s32 granted = 1000;
u64 cycles_done;
u64 count_frac;
u32 irq_on;
u32 irq_lines;

// Interrupt statistics ("VDL_IRQSTAT").
int irqstat_state = -1;  // -1 not read yet, 0 off, 1 on
u64 irqstat_src[IRQ_SOURCES];
u64 irqstat_pin[6];
const char* const irq_names[IRQ_SOURCES] = {"vblank", "K2R8", "sub", "K3P7", "K3J6", "K6H9", "K1D5", "RS232", "timer"};

void irq_stat_print() {
  vdl_log("[IRQSTAT]");
  for (int i = 0; i < IRQ_SOURCES; ++i) vdl_log(" %s %llu", irq_names[i], (unsigned long long)irqstat_src[i]);
  vdl_log("; taken on pin (pending & enabled):");
  for (int i = 0; i < 6; ++i) vdl_log(" IP%d %llu", i + 2, (unsigned long long)irqstat_pin[i]);
  vdl_log("\n");
}

void trace_mark(const char*, u32) {}

// Count advances once per two instructions; the timer source rises when
// Count reaches Compare within the step.
void advance_count(u32 n) {
  const u64 t = count_frac + n;
  const u32 step = u32(t / 2);
  count_frac = t % 2;
  const u32 count = kq_cop0(C0_COUNT);
  const u32 compare = kq_cop0(C0_COMPARE);
  // The unsigned distance also works when Count wraps: with Count FFFFFFFE, Compare 1 and step 3
  // it is 2, so the timer rises. Compare equal to Count gives FFFFFFFF and waits for a full turn.
  if (u32(compare - count - 1) < step) vdl_irq_set(IRQ_TIMER, 1);
  kq_set_cop0(C0_COUNT, count + step);
}

void account() {
  const s32 used = s32(u32(granted) - u32(kq_budget));
  // Settled before the devices run, because they are handed vdl_cycles_now, which would otherwise
  // add the same instructions again.
  granted = kq_budget;
  if (used > 0) {
    cycles_done += u64(used);
    advance_count(u32(used));
    vdl_host_step(u32(used));
  }
}

void take_exception() {
  if (irqstat_state < 0) {
    irqstat_state = vdl_env("VDL_IRQSTAT") ? 1 : 0;
    if (irqstat_state) std::atexit(irq_stat_print);
  }
  const u32 status = kq_cop0(C0_STATUS);
  u32 cause = kq_cop0(C0_CAUSE);
  if (irqstat_state) {
    for (int i = 0; i < IRQ_SOURCES; ++i)
      if (irq_on & (1u << i)) ++irqstat_src[i];
    const u32 pend = status & cause;
    for (int i = 0; i < 6; ++i)
      if (pend & (0x400u << i)) ++irqstat_pin[i];
  }
  kq_set_cop0(C0_EPC, kq_pc);
  // Clears the exception code field; code 0 means interrupt.
  cause &= ~0x7Cu;
  kq_set_cop0(C0_CAUSE, cause);
  kq_set_cop0(C0_STATUS, status | ST_EXL);
  ++kq_n_irq;
  ++kq_in_irq;
  trace_mark("IRQ", cause);
  if (sh_n >= KQ_SHADOW_MAX) kq_shadow_overflow();
  const int mark = kq_call_push(KQ_IRQ_MARK);
  const u32 vector = (status & ST_BEV) ? 0xBFC00380u : 0x80000180u;
  const u32 at = kq_pc;
  kq_jump(vector, at);
  // kq_jump comes back once the handler has unwound; its eret must have left the target at the
  // mark pushed above, or the run ends.
  if (sh_target == mark) {
    --kq_in_irq;
    sh_target = -1;
    trace_mark("ERET", 0);
    return;
  }
  vdl_fatal("the exception handler did not end in eret", EXIT_NO_ERET);
}

bool irq_pending() {
  const u32 status = kq_cop0(C0_STATUS);
  return kq_in_irq == 0 && (status & 7u) == ST_IE && (status & kq_cop0(C0_CAUSE) & 0xFF00u) != 0;
}

}  // namespace

void kq_runtime_reset(s32 slice) {
  kq_budget = granted = slice;
  cycles_done = 0;
  count_frac = 0;
  irq_on = irq_lines = 0;
  // Drops the six hardware pins but keeps the two software interrupt bits.
  kq_set_cop0(C0_CAUSE, kq_cop0(C0_CAUSE) & ~0xFC00u);
  kq_in_irq = 0;
  kq_n_irq = 0;
  sh_n = 0;
  sh_target = -1;
  kq_ret_to = 0;
  for (auto& v : irqstat_src) v = 0;
  for (auto& v : irqstat_pin) v = 0;
}

u64 vdl_cycles_now() { return cycles_done + u64(s64(s32(u32(granted) - u32(kq_budget)))); }

u32 vdl_until_event() { return vdl_screen_until_event(); }

void vdl_advance_count(u32 n) { advance_count(n); }

void vdl_host_step(u32 n) {
  ins_total += n;
  vdl_screen_advance(n);
  if (vdl_board.sub_run) vdl_board.sub_run(vdl_cycles_now());
  if (vdl_board.link_step) vdl_board.link_step(n);
  kq_fp_mode_unknown();  // the devices and the front end ran
  if (ins_total >= ins_limit) vdl_stop_at_limit();
  if (vdl_signal_caught()) vdl_stop_on_signal();
}

void kq_tick() {
  account();
  if (irq_pending()) {
    take_exception();
    account();
    // Time spent in a handler can raise another source, so this loop takes those before a new
    // slice is granted.
    while (vdl_game.irq_ends_slice && irq_pending()) {
      take_exception();
      account();
    }
  }
  if (vdl_present_hook) vdl_present_hook();
  kq_fp_mode_unknown();
  const u32 n = vdl_until_event();
  // An event 250 instructions away gives a slice of 250; 0 or anything above 999 gives 1000.
  const s32 slice = (n >= 1 && n <= 999) ? s32(n) : 1000;
  granted = kq_budget = slice;
}

void vdl_irq_set(int source, int level) {
  if (source < 0 || source >= IRQ_SOURCES) return;
  const u32 before = irq_lines;
  if (level)
    irq_on |= 1u << source;
  else
    irq_on &= ~(1u << source);
  // Rebuilt from every raised source, since sources may share a pin: lowering one leaves the pin
  // up while another holds it.
  u32 lines = 0;
  for (int i = 0; i < IRQ_SOURCES; ++i)
    if (irq_on & (1u << i)) lines |= vdl_game.irq_ip[i];
  irq_lines = lines & 0xFC00u;
  kq_set_cop0(C0_CAUSE, (kq_cop0(C0_CAUSE) & ~0xFC00u) | irq_lines);
  if (vdl_game.irq_ends_slice && (irq_lines & ~before) && kq_budget > 0) {
    // Ends the slice without altering the count used: 1000 granted with 400 left becomes 600 and
    // 0, still 600 used.
    granted -= kq_budget;
    kq_budget = 0;
  }
}

int vdl_irq_is(int source) { return (source >= 0 && source < IRQ_SOURCES) ? int((irq_on >> source) & 1) : 0; }

u32 vdl_irq_sources() { return irq_on; }

void kq_mips_cop0_write(u32, u32 place) {
  // A guest write cannot change the hardware pins, so they are put back from irq_lines; a write to
  // Compare acknowledges the timer.
  if (place == cop0_place(C0_CAUSE)) {
    kq_set_cop0(C0_CAUSE, (kq_cop0(C0_CAUSE) & ~0xFC00u) | irq_lines);
  } else if (place == cop0_place(C0_COMPARE)) {
    vdl_irq_set(IRQ_TIMER, 0);
  }
}
