// The two ends of every trip through the boot ROM's exception and service
// machinery: the common exit of exception handlers (return from the exception,
// or stop the program and enter the monitor by its jump buffer) and the resume
// that loads the program_context back and returns into the program by ERET.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

u32 frame_reg(u32 f, int n) { return g::rd32(f + boot::ef_reg(n)); }

// Pops the innermost exception_frame and returns into the code it saved.
void pop_exception_frame() {
  const u32 f = g::rd32(state(MS_FRAME));
  const u32 next = g::rd32(f + EF_NEXT);
  const u32 status = g::rd32(f + EF_STATUS);
  const u32 lo = g::rd32(f + EF_LO);
  const u32 hi = g::rd32(f + EF_HI);
  const u32 epc = g::rd32(f + EF_EPC);
  const u32 errorepc = g::rd32(f + EF_ERROREPC);
  g::wr32(state(MS_FRAME), next);
  static const int first[] = {g::AT, g::V1, g::A0, g::A1, g::A2, g::A3};
  for (int n : first) g::r(n, frame_reg(f, n));
  set_lo(sext(lo));
  set_hi(sext(hi));
  for (int n = g::T0; n <= g::T9; ++n) g::r(n, frame_reg(f, n));  // t0-t7, s0-s7, t8, t9
  g::r(g::FP, frame_reg(f, g::FP));
  g::mtc0(C0_EPC, epc);
  g::mtc0(C0_ERROREPC, errorepc);
  g::r(g::K0, status);
  g::mtc0(C0_STATUS, status);
  g::r(g::GP, frame_reg(f, g::GP));
  g::r(g::RA, frame_reg(f, g::RA));
  g::r(g::SP, frame_reg(f, g::SP));
  g::r(g::V0, frame_reg(f, g::V0));  // v0 held the frame's address
  g::charge(40);
  g::eret();
}

}  // namespace

// Entered by a jump with the handler's result in v0: 0 returns from the
// exception, anything else enters the monitor through its jump buffer.
// 68 words: the split between the steps is an estimate (only the range is
// given): Status, the state and the level (8); the return's level step and
// test (3), its jump to the resume (2) or the frame's pop (40, then the
// eret: 41); the monitor entry's flags and level (4), the save with its flag
// and argument (3, the call's pair besides), the jump buffer with its jump
// (5).
GUEST_ROUTINE(BFC00F20, BFC0102C) {
  g::pc(0xBFC00F20u);
  g::mtc0(C0_STATUS, (g::mfc0(C0_STATUS) & 0xFFFFFFFEu) | 2u);
  g::r(g::A0, STATE);
  u32 a1 = g::rd16(state(MS_LEVEL));
  g::charge(8);
  if (g::r(g::V0) == 0) {
    gx::skips(4 + 3 + 2 + 5);  // the monitor entry
    a1 -= 0x100;
    g::r(g::A1, a1);
    g::wr16(state(MS_LEVEL), u16(a1));
    g::charge(3);
    if (a1 == 0) {
      gx::skips(41);  // the frame's pop
      g::pc(0xBFC00F48u);
      g::jump(RESUME_MASKED);  // the program itself resumes
      return;
    }
    gx::skips(2);  // the jump to the resume
    pop_exception_frame();
    return;
  }
  gx::skips(3 + 2 + 41);  // the exception return
  log_program_stop(a1);
  const u32 flags = g::rd8(state(MS_FLAGS));
  g::r(g::V0, flags);
  g::wr16(state(MS_LEVEL), 2);
  g::charge(4);
  if ((flags & 1) == 0) {
    g::wr8(state(MS_FLAGS), u8(flags | 1));
    g::r(g::A0, STATE);
    g::charge(3);
    if (!g::call(CONTEXT_SAVE, 0xBFC00FF8u)) return;
    a1 = g::r(g::A1);  // the context pointer, left by the save
  } else {
    gx::skips(3 + 2);  // the save
  }
  g::r(g::A1, a1);
  g::r(g::A0, g::rd32(state(MS_JUMP_BUFFER)));
  g::charge(3);
  g::pc(0xBFC01020u);
  g::jump(JB_LONG_JUMP);
}

// Entry 0xBFC01030: masks interrupts first. Entry 0xBFC01054: interrupts
// already masked and a0 = the monitor_state.
// 112 words: the split between the steps is an estimate (only the range is
// given): the mask (6), the flags and the level (3), the restore with its
// flag and argument (3, the call's pair besides), the loads of one form of
// the register image with the coprocessor-0 writes and the form's test (50)
// and the eret (held with the entering call's return pair); the other
// form's loads (45) are left out.
GUEST_ROUTINE(BFC01030, BFC011EC, 0xBFC01054) {
  if (pc != RESUME_MASKED) {
    g::pc(0xBFC01030u);
    g::mtc0(C0_STATUS, (g::mfc0(C0_STATUS) & 0xFFFFFFFAu) | 2u);
    g::r(g::A0, STATE);
    g::charge(6);
  }
  g::pc(RESUME_MASKED);
  const u32 flags = g::rd8(state(MS_FLAGS));
  g::r(g::V0, u32(s32(s8(flags))));
  g::wr16(state(MS_LEVEL), 0);
  g::charge(3);
  if ((flags & 1) != 0) {
    g::wr8(state(MS_FLAGS), u8(flags & 0xFEu));
    g::r(g::A0, STATE);
    g::charge(3);
    if (!g::call(CONTEXT_RESTORE, 0xBFC01070u)) return;
  } else {
    gx::skips(3 + 2);  // the restore
  }
  gx::skips(45);  // the other form's loads
  const u32 ctx = g::rd32(state(MS_CONTEXT));
  g::r(g::A1, ctx);
  const bool wide = (flags & 0x80u) != 0;
  auto load = [&](int n) {
    const u32 slot = ctx + 8 * u32(n - 1);
    if (wide)
      g::r64(n, g::rd64(slot));
    else
      g::r(n, g::rd32(slot + 4));
  };
  auto hilo = [&](u32 off) { return wide ? g::rd64(ctx + off) : sext(g::rd32(ctx + off + 4)); };
  set_lo(hilo(PC_LO));
  set_hi(hilo(PC_HI));
  for (int n = 1; n < 32; ++n) {
    if (n == g::K0 || n == g::K1 || n == g::GP || n == g::SP || n == g::A0 || n == g::A1) continue;
    load(n);
  }
  g::mtc0(C0_EPC, g::rd32(ctx + PC_EPC));
  g::mtc0(C0_ERROREPC, g::rd32(ctx + PC_ERROREPC));
  g::mtc0(C0_CAUSE, g::rd32(ctx + PC_CAUSE) & 0x00800000u);
  const u32 k0 = g::rd32(ctx + PC_STATUS) | 2u;
  g::r(g::K0, k0);
  g::mtc0(C0_STATUS, k0);
  load(g::GP);
  load(g::SP);
  load(g::A0);
  load(g::A1);
  g::charge(50);
  g::pc(0xBFC011E8u);
  eret_to_caller();
}
