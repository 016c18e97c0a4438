// The coprocessor-0 and FPU part of the saved program: copies between the
// processor and the program_context record in the monitor's work area (save
// when the monitor takes over, restore on resume, and the capture of the live
// values into a fresh record at set-up).
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// Coprocessor-0 registers 0-3, BadVAddr, Count, Compare, PRId, Config and
// 17-19, ECC and CacheErr, then TagLo, from the live registers.
void store_cop0(u32 ctx) {
  for (int n = 0; n < 4; ++n) g::wr32(ctx + PC_COP0_0 + 4 * u32(n), g::mfc0(n));
  g::r(g::T0, g::mfc0(0));
  g::r(g::T1, g::mfc0(1));
  g::r(g::T2, g::mfc0(2));
  g::r(g::T3, g::mfc0(3));
  g::wr32(ctx + PC_BADVADDR, g::mfc0(C0_BADVADDR));
  g::wr32(ctx + PC_COUNT, g::mfc0(C0_COUNT));
  g::wr32(ctx + PC_COMPARE, g::mfc0(C0_COMPARE));
  g::wr32(ctx + PC_PRID, g::mfc0(C0_PRID));
  g::wr32(ctx + PC_CONFIG, g::mfc0(C0_CONFIG));
  g::wr32(ctx + PC_COP0_17, g::mfc0(17));
  g::wr32(ctx + PC_COP0_18, g::mfc0(18));
  g::wr32(ctx + PC_COP0_19, g::mfc0(19));
  g::wr32(ctx + PC_ECC, g::mfc0(26));
  g::wr32(ctx + PC_CACHEERR, g::mfc0(27));
  // The record's load, then a read and a store for each register (TagLo's
  // store left to the caller).
  g::charge(30);
}

}  // namespace

// Save: the FPU registers go into the record only when the Status word
// already saved in the record has CU1.
GUEST_ROUTINE(BFC00D00, BFC00E18) {
  g::pc(0xBFC00D00u);
  const u32 ctx = g::rd32(g::r(g::A0) + MS_CONTEXT);
  g::r(g::A1, ctx);
  store_cop0(ctx);
  const u32 saved_status = g::rd32(ctx + PC_STATUS);
  g::r(g::T0, saved_status);
  g::r(g::T1, saved_status & SR_CU1);
  g::wr32(ctx + PC_TAGLO, g::mfc0(C0_TAGLO));
  g::charge(5);
  if ((saved_status & SR_CU1) != 0) {
    const u32 c0 = fcr0();
    for (int n = 0; n < 32; ++n) g::wrf(ctx + PC_FPR + 4 * u32(n), g::f(n));
    g::wr32(ctx + PC_FCR0, c0);
    g::charge(34);
  } else {
    gx::skips(34);  // the FPU registers' stores
  }
  g::ret();
}

// Restore: Count and Compare are written twice, last of all, so that they
// hold the saved values and the timer line is low afterwards.
GUEST_ROUTINE(BFC00E1C, BFC00F1C) {
  g::pc(0xBFC00E1Cu);
  const u32 ctx = g::rd32(g::r(g::A0) + MS_CONTEXT);
  g::r(g::A1, ctx);
  for (int n = 0; n < 4; ++n) g::mtc0(n, g::rd32(ctx + PC_COP0_0 + 4 * u32(n)));
  g::mtc0(C0_BADVADDR, g::rd32(ctx + PC_BADVADDR));
  g::mtc0(C0_COUNT, g::rd32(ctx + PC_COUNT));
  g::mtc0(C0_COMPARE, g::rd32(ctx + PC_COMPARE));
  g::mtc0(C0_PRID, g::rd32(ctx + PC_PRID));
  g::mtc0(17, g::rd32(ctx + PC_COP0_17));
  g::mtc0(18, g::rd32(ctx + PC_COP0_18));
  g::mtc0(19, g::rd32(ctx + PC_COP0_19));
  const u32 count = g::rd32(ctx + PC_COUNT);
  const u32 compare = g::rd32(ctx + PC_COMPARE);
  const u32 status = g::rd32(ctx + PC_STATUS);
  g::r(g::T0, count);
  g::r(g::T1, compare);
  g::r(g::T2, status);
  g::mtc0(C0_COUNT, count);
  g::mtc0(C0_COMPARE, compare);
  g::charge(30);
  if ((status & SR_CU1) != 0) {
    for (int n = 0; n < 32; ++n) g::f(n, g::rdf(ctx + PC_FPR + 4 * u32(n)));
    g::charge(33);
  } else {
    gx::skips(33);  // the FPU registers' loads
  }
  g::ret();
}

// Capture into a freshly cleared record: the FPU control words only when the
// live Status has CU1; the FPU data registers are not stored.
GUEST_ROUTINE(BFC00BB4, BFC00C54) {
  g::pc(0xBFC00BB4u);
  const u32 ctx = g::rd32(g::r(g::A0) + MS_CONTEXT);
  g::r(g::A1, ctx);
  store_cop0(ctx);
  g::wr32(ctx + PC_TAGLO, g::mfc0(C0_TAGLO));
  const u32 status = g::mfc0(C0_STATUS);
  g::charge(6);
  if ((status & SR_CU1) != 0) {  // the last store in the return's delay slot
    g::wr32(ctx + PC_FCSR, g::cfc1());
    g::wr32(ctx + PC_FCR0, fcr0());
    g::charge(3);
  } else {
    gx::skips(3);  // the FPU control words' stores
  }
  g::ret();
}
