// The processor's exception vectors in RAM and the game's one exception
// handler: it saves the interrupted registers on the interrupted stack, serves
// one pending interrupt through the interrupt-handler table and returns with
// ERET; anything it does not serve goes to the boot ROM's exception vector.
#include "guest/gx.h"
#include "guest/interrupts/interrupts.h"

using namespace interrupts;

namespace {

// Guest addresses of the handler's steps (for kq_pc and the call's ra),
// laid out by the estimates below in the order of the steps.
constexpr u32 kAtFrame = 0x80000190u;
constexpr u32 kAtScan = 0x800001C0u;
constexpr u32 kAtEmptyEntry = 0x80000204u;
constexpr u32 kAtSave = 0x80000224u;
constexpr u32 kAtFcsr = 0x800002A0u;
constexpr u32 kAtCall = 0x800002B8u;  // jalr; Status is written in its delay slot
constexpr u32 kAtRestore = 0x800002C0u;
constexpr u32 kAtEret = 0x8000034Cu;
constexpr u32 kAtOther = 0x80000350u;

// Which table entry serves this interrupt: the link (IP5) before everything,
// otherwise the highest pending and enabled Cause bit, 0 when there is none.
// The words of the scan: its set-up (5), a pass (3), the index (3).
constexpr int kScanSetUp = 5, kScanWords = kScanSetUp + 3 + 3;
u32 pick_index(u32 pending) {
  g::charge(3);
  if (pending & 0x2000u) {
    g::charge(2);           // the jump over the scan
    gx::skips(kScanWords);  // the scan
    return 6;
  }
  gx::skips(2);  // the link's jump over the scan
  g::pc(kAtScan);
  u32 bits = (pending | 0x80u) << 15;  // bits above 15 fall off the top
  u32 k1 = 0x24;
  g::charge(kScanSetUp);
  for (;;) {
    bits <<= 1;
    k1 -= 4;
    // sll, bgez back with the subtraction in its delay slot: the bit is
    // tested at the pass's end, so the pass that finds it runs all three.
    const bool found = (bits & 0x80000000u) != 0;
    gx::pass_end(!found, 3, 3);
    if (found) break;
  }
  g::charge(3);
  return k1 / 4;
}

// The registers the frame keeps, with their slots.
struct saved_reg {
  int reg;
  u32 slot;
};
constexpr saved_reg kSavedRegs[] = {
    {g::AT, F_AT},      {g::V0, F_V0},      {g::V1, F_V1},      {g::A2, F_A2},      {g::A3, F_A3},
    {g::T0, F_T0},      {g::T1, F_T0 + 4},  {g::T2, F_T0 + 8},  {g::T3, F_T0 + 12}, {g::T4, F_T0 + 16},
    {g::T5, F_T0 + 20}, {g::T6, F_T0 + 24}, {g::T7, F_T0 + 28}, {g::T8, F_T8},      {g::T9, F_T9},
    {g::GP, F_GP},      {g::FP, F_FP},      {g::RA, F_RA},
};

}  // namespace

// Vector slots 0x000, 0x080 and 0x100: a jump to the general vector.
GUEST_ROUTINE(80000000, 80000004) {
  g::pc(0x80000004u);
  g::jump(0x80000180u);
}
GUEST_ROUTINE(80000080, 80000084) {
  g::pc(0x80000084u);
  g::jump(0x80000180u);
}
GUEST_ROUTINE(80000100, 80000104) {
  g::pc(0x80000104u);
  g::jump(0x80000180u);
}

// The general exception vector, entered by the core's interrupt entry. The
// words of its steps, an estimate (only the range is given): the cause's
// test 4, the frame 7, the link's test and its jump (3 + 2), the scan 11,
// the entry 6, the empty entry's reload and jump (6 + 2), the save 31, the
// FCSR and Cause 6, the call 2, the restore 35 with the eret 1, the other
// exceptions' FCSR clear 5, their vector 5 and jump 2. Each step's estimate
// holds its share of the range's words no step names (the scan, the save,
// the restore and the other exceptions' vector one each).
constexpr int kFrameWords = 7, kEmptyWords = 6 + 2, kSaveWords = 31, kRestoreWords = 35;
constexpr int kServeWords = kSaveWords + 6 + 2 + kRestoreWords + 1, kOtherWords = 5 + 5 + 2;
GUEST_ROUTINE(80000180, 8000037C) {
  g::pc(0x80000180u);
  const u32 cause = g::mfc0(C0_CAUSE);
  g::r(g::K0, cause);
  g::r(g::K1, cause & 0x3Cu);
  g::charge(4);

  if (cause & 0x3Cu) {
    gx::skips(kFrameWords + 3 + 2 + kScanWords + 6 + kEmptyWords + kServeWords);  // the interrupt's service
    static_assert(4 + kFrameWords + 3 + 2 + kScanWords + 6 + kEmptyWords + kServeWords + kOtherWords ==
                  gx::words(0x80000180u, 0x8000037Cu));
    // Not an interrupt: to the boot ROM with every register as it was. A
    // floating-point exception first clears FCSR's cause and flag bits.
    g::pc(kAtOther);
    if ((cause & 0x3Cu) == 0x3Cu) {
      g::ctc1(g::cfc1() & 0xFFFC0F83u);
      g::charge(5);
    } else {
      gx::skips(5);  // the FCSR clear
    }
    g::r(g::K0, kBootVector);
    g::charge(5);
    g::jump(kBootVector);
    return;
  }
  gx::skips(kOtherWords);  // the other exceptions' way to the boot ROM

  // Frame on the interrupted stack; a0 and a1 become Status and Cause.
  g::pc(kAtFrame);
  const u32 old_sp = g::r(g::SP);
  g::wr32(old_sp - 48, old_sp);
  const u32 sp = old_sp - kFrameSize;
  g::r(g::SP, sp);
  g::wr32(sp + F_A0, g::r(g::A0));
  const u32 status = g::mfc0(C0_STATUS);
  g::r(g::A0, status);
  g::wr32(sp + F_A1, g::r(g::A1));
  g::r(g::A1, cause);
  g::charge(kFrameWords);

  const u32 index = pick_index(cause & status);
  const u32 handler = g::rd32(kHandlerTable + 4 * index);
  g::r(g::K0, handler);
  g::r(g::K1, 0xFFFFFFF8u);
  g::charge(6);

  if (handler == 0) {
    // No routine for this source: the boot ROM's vector serves it, with
    // every register as at the exception (k1 = -8 tells it so).
    g::pc(kAtEmptyEntry);
    g::r(g::A0, g::rd32(sp + F_A0));
    g::r(g::A1, g::rd32(sp + F_A1));
    g::r(g::SP, sp + kFrameSize);
    g::r(g::K0, kBootVector);
    g::charge(6);
    gx::skips(kServeWords);  // the service
    g::jump(kBootVector);
    return;
  }
  gx::skips(kEmptyWords);  // the empty entry's way to the boot ROM

  g::pc(kAtSave);
  for (const saved_reg& s : kSavedRegs) g::wr32(sp + s.slot, g::r(s.reg));
  g::wr32(sp + F_LO, g::lo());
  g::wr32(sp + F_HI, g::hi());
  g::wr32(sp + F_STATUS, status);
  g::wr32(sp + F_CAUSE, cause);
  g::wr32(sp + F_EPC, g::mfc0(C0_EPC));
  g::wr32(sp + F_ERROREPC, g::mfc0(C0_ERROREPC));
  g::charge(kSaveWords);

  // The floating-point exception enables go off for good (FCSR is not saved).
  g::pc(kAtFcsr);
  g::ctc1(g::cfc1() & 0xFFFFF07Fu);
  g::mtc0(C0_CAUSE, 0);
  g::charge(6);

  // Interrupts stay off while the routine runs.
  g::pc(kAtCall);
  g::mtc0(C0_STATUS, status & 0xFFFFFFF8u);
  if (!g::call_ptr(handler)) return;

  g::pc(kAtRestore);
  g::mtc0(C0_STATUS, (g::mfc0(C0_STATUS) & 0xFFFFFFFAu) | ST_EXL);
  for (const saved_reg& s : kSavedRegs) g::r(s.reg, g::rd32(sp + s.slot));
  g::r(g::A0, g::rd32(sp + F_A0));
  g::r(g::A1, g::rd32(sp + F_A1));
  gx::mtlo(g::rd32(sp + F_LO));
  gx::mthi(g::rd32(sp + F_HI));
  g::mtc0(C0_EPC, g::rd32(sp + F_EPC));
  g::mtc0(C0_ERROREPC, g::rd32(sp + F_ERROREPC));
  g::mtc0(C0_STATUS, g::rd32(sp + F_STATUS));
  g::r(g::SP, g::rd32(sp + F_SP));
  g::charge(kRestoreWords);
  g::pc(kAtEret);
  g::eret();
}

// Fills the interrupt-handler table with the game's interrupt routines.
GUEST_ROUTINE(800006D0, 8000073C) {
  // The split between the steps is an estimate: four words of the loop's
  // set-up, four a pass, eighteen of the entries.
  g::pc(0x800006D0u);
  g::charge(4);
  for (int i = int(kHandlerCount) - 1; i >= 0; --i) {
    g::wr32(kHandlerTable + 4u * u32(i), 0);
    gx::pass_end(i > 0, 4, 4);
  }
  g::wr32(kHandlerTable + 0, 0x80000878u);   // no enabled source pending
  g::wr32(kHandlerTable + 4, 0x800007A8u);   // IP0, software
  g::wr32(kHandlerTable + 8, 0x800007B0u);   // IP1, software
  g::wr32(kHandlerTable + 12, 0x800007B8u);  // IP2, vertical blank
  g::wr32(kHandlerTable + 16, 0x80000824u);  // IP3, raster line
  g::wr32(kHandlerTable + 24, 0x80000844u);  // IP5, cabinet link
  g::charge(18);
  g::ret();
}
