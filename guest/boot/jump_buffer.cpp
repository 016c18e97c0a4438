// A non-local jump pair whose buffer also carries the Status register (so a
// long jump restores the interrupt state of the saved point), and the three
// routines that switch the main CPU's interrupt enable and hand back the
// previous Status.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

// Set: saves s0-s7, sp, fp, ra and Status; returns 0.
GUEST_ROUTINE(BFC00C58, BFC00C90) {
  g::pc(0xBFC00C58u);
  const u32 buf = g::r(g::A0);
  const u32 status = g::mfc0(C0_STATUS);
  g::r(g::V0, status);
  for (int n = 0; n < 8; ++n) g::wr32(buf + 4 * u32(n), g::r(g::S0 + n));
  g::wr32(buf + JB_SP, g::r(g::SP));
  g::wr32(buf + JB_FP, g::r(g::FP));
  g::wr32(buf + JB_RA, g::r(g::RA));
  g::wr32(buf + JB_STATUS, status);
  g::r(g::V0, 0);  // in the delay slot of the return
  gx::exit_stretch(0xBFC00C58u, 0xBFC00C90u);
  g::ret();
}

// Long jump: loads s0-s7, sp, fp, ra and Status from the buffer and continues
// at the loaded ra with v0 = a1. A return address that a resumable call keeps
// (the monitor's event loop) unwinds the host stack to that call.
GUEST_ROUTINE(BFC00C94, BFC00CCC) {
  g::pc(0xBFC00C94u);
  const u32 buf = g::r(g::A0);
  const u32 status = g::rd32(buf + JB_STATUS);
  g::r(g::V0, status);
  for (int n = 0; n < 8; ++n) g::r(g::S0 + n, g::rd32(buf + 4 * u32(n)));
  g::r(g::SP, g::rd32(buf + JB_SP));
  g::r(g::FP, g::rd32(buf + JB_FP));
  g::r(g::RA, g::rd32(buf + JB_RA));
  g::mtc0(C0_STATUS, status);
  g::charge(13);
  g::pc(0xBFC00CC4u);
  g::r64(g::V0, g::r64(g::A1));  // in the delay slot
  g::jr(g::r(g::RA));
}

// Interrupts off; v0 = the previous Status.
GUEST_ROUTINE(BFC00CD0, BFC00CE0) {
  g::pc(0xBFC00CD0u);
  const u32 status = g::mfc0(C0_STATUS);
  g::r(g::V0, status);
  g::charge(3);
  g::mtc0(C0_STATUS, status & 0xFFFFFFFEu);
  g::ret();
}

// Interrupts on; v0 = the previous Status.
GUEST_ROUTINE(BFC00CE4, BFC00CF4) {
  g::pc(0xBFC00CE4u);
  const u32 status = g::mfc0(C0_STATUS);
  g::r(g::V0, status);
  g::charge(3);
  g::mtc0(C0_STATUS, status | 1u);
  g::ret();
}

// Status := a0.
GUEST_ROUTINE(BFC00CF8, BFC00CFC) {
  g::pc(0xBFC00CF8u);
  g::mtc0(C0_STATUS, g::r(g::A0));  // in the delay slot of the return
  g::ret();
}
