// The saved program: the coprocessor-0 and FPU copies between the processor
// and the program_context, the exception return and the resume by ERET, the
// jump buffers and interrupt-mask routines, and the exception handler table
// with its set-up and default handler.
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kProgram = 0x80012340u;  // where the saved program resumes

struct resumed {
  int times;
  u32 pc, status, v0, a0, a1, t0, s3, sp, gp, ra, k0, epc, errorepc;
  u64 t1, hi, lo;
  u64 regs[32];  // every general register as the program sees it
};
resumed seen;

void program(u32 pc) {
  ++seen.times;
  seen.pc = pc;
  seen.status = g::mfc0(C0_STATUS);
  seen.v0 = g::r(g::V0);
  seen.a0 = g::r(g::A0);
  seen.a1 = g::r(g::A1);
  seen.t0 = g::r(g::T0);
  seen.t1 = g::r64(g::T1);
  seen.s3 = g::r(g::S3);
  seen.sp = g::r(g::SP);
  seen.gp = g::r(g::GP);
  seen.ra = g::r(g::RA);
  seen.k0 = g::r(g::K0);
  seen.epc = g::mfc0(C0_EPC);
  seen.errorepc = g::mfc0(C0_ERROREPC);
  seen.hi = kq_hi();
  seen.lo = kq_lo();
  for (int n = 0; n < 32; ++n) seen.regs[n] = g::r64(n);
  unwind_to_host();
}

class Context : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    seen = resumed{};
    poke32(state(MS_CONTEXT), CONTEXT);
    poke32(state(MS_JUMP_BUFFER), JUMP_BUFFER);
    kq_override(kProgram, program);
  }
  u32 ctx(u32 off) { return peek32(CONTEXT + off); }
  // A register image in the context: register n holds 0x1000 + n.
  void put_registers(bool wide) {
    for (u32 n = 1; n < 32; ++n) {
      const u32 slot = CONTEXT + 8 * (n - 1);
      if (wide)
        g::wr64(slot, 0x0000000100000000ull * n + 0x1000 + n);
      else
        poke32(slot + 4, 0x1000 + n);
    }
  }
};

TEST_F(Context, SaveTakesTheFpuByTheSavedStatus) {
  for (int n = 0; n < 32; ++n) g::f(n, g::fs::of_bits(0x3F800000u + u32(n)));
  kq_set_cop0(C0_COUNT, 0x1234);
  kq_set_cop0(C0_COMPARE, 0x5678);
  kq_set_cop0(C0_TAGLO, 0xABCD);
  kq_set_cop0(2, 0x22);
  kq_set_cop0(C0_STATUS, 0);  // the live Status has no CU1
  for (const bool cu1 : {false, true}) {
    SCOPED_TRACE(cu1);
    fill(CONTEXT + PC_FCSR, 0x88, 0xEE);
    poke32(CONTEXT + PC_STATUS, cu1 ? SR_CU1 : 0);
    g::r(g::V0, 0x77);
    ASSERT_TRUE(call(CONTEXT_SAVE, STATE));
    EXPECT_EQ(g::r(g::A0), STATE);
    EXPECT_EQ(g::r(g::V0), 0x77u);
    EXPECT_EQ(g::r(g::A1), CONTEXT);
    EXPECT_EQ(ctx(PC_COUNT), 0x1234u);
    EXPECT_EQ(ctx(PC_COMPARE), 0x5678u);
    EXPECT_EQ(ctx(PC_TAGLO), 0xABCDu);
    EXPECT_EQ(ctx(PC_COP0_0 + 8), 0x22u);
    EXPECT_EQ(ctx(PC_CONFIG), 0x0002E270u);
    EXPECT_EQ(ctx(PC_FCSR), 0xEEEEEEEEu);  // never written here
    EXPECT_EQ(ctx(PC_FPR + 4 * 31), cu1 ? 0x3F80001Fu : 0xEEEEEEEEu);
    EXPECT_EQ(ctx(PC_FCR0), cu1 ? 0x2200u : 0xEEEEEEEEu);
  }
}

// Each coprocessor-0 register the save copies lands in its own slot, and
// every FPU register in its word: all hold distinct values here.
TEST_F(Context, SaveKeepsEachRegisterInItsSlot) {
  struct slot_case {
    int reg;
    u32 off;
  };
  const slot_case slots[] = {
      {0, PC_COP0_0},
      {1, PC_COP0_0 + 4},
      {2, PC_COP0_0 + 8},
      {3, PC_COP0_0 + 12},
      {C0_BADVADDR, PC_BADVADDR},
      {C0_COUNT, PC_COUNT},
      {C0_COMPARE, PC_COMPARE},
      {C0_PRID, PC_PRID},
      {C0_CONFIG, PC_CONFIG},
      {17, PC_COP0_17},
      {18, PC_COP0_18},
      {19, PC_COP0_19},
      {26, PC_ECC},
      {27, PC_CACHEERR},
      {C0_TAGLO, PC_TAGLO},
  };
  for (const slot_case& c : slots) kq_set_cop0(c.reg, 0xC0DE0000u + u32(c.reg));
  for (int n = 0; n < 32; ++n) g::f(n, g::fs::of_bits(0x3F800000u + u32(n)));
  fill(CONTEXT, PC_SIZE, 0xEE);
  poke32(CONTEXT + PC_STATUS, SR_CU1);
  ASSERT_TRUE(call(CONTEXT_SAVE, STATE));
  for (const slot_case& c : slots) EXPECT_EQ(ctx(c.off), 0xC0DE0000u + u32(c.reg)) << "register " << c.reg;
  for (u32 n = 0; n < 32; ++n) EXPECT_EQ(ctx(PC_FPR + 4 * n), 0x3F800000u + n) << "f" << n;
}

TEST_F(Context, RestoreWritesCountAndCompareLastAndTheFpuOnlyWithCu1) {
  poke32(CONTEXT + PC_COUNT, 100);
  poke32(CONTEXT + PC_COMPARE, 5000);
  poke32(CONTEXT + PC_COP0_19, 0x19);
  for (u32 n = 0; n < 32; ++n) poke32(CONTEXT + PC_FPR + 4 * n, 0x40000000u + n);
  vdl_irq_set(IRQ_TIMER, 1);
  for (const bool cu1 : {false, true}) {
    SCOPED_TRACE(cu1);
    g::f(7, g::fs::of_bits(0));
    poke32(CONTEXT + PC_STATUS, cu1 ? SR_CU1 : 0);
    ASSERT_TRUE(call(CONTEXT_RESTORE, STATE));
    EXPECT_EQ(kq_cop0(C0_COUNT), 100u);
    EXPECT_EQ(kq_cop0(C0_COMPARE), 5000u);
    EXPECT_EQ(kq_cop0(19), 0x19u);
    EXPECT_EQ(vdl_irq_is(IRQ_TIMER), 0);
    EXPECT_EQ(kq_cop0(C0_STATUS), 0x00400004u);  // not written back
    EXPECT_EQ(g::f(7).bits, cu1 ? 0x40000007u : 0u);
    if (cu1) {
      for (int n = 0; n < 32; ++n) EXPECT_EQ(g::f(n).bits, 0x40000000u + u32(n)) << "f" << n;
    }
  }
}

// Each coprocessor-0 register the restore writes comes from its own slot.
TEST_F(Context, RestoreTakesEachRegisterFromItsSlot) {
  struct slot_case {
    int reg;
    u32 off;
  };
  const slot_case slots[] = {
      {0, PC_COP0_0},           {1, PC_COP0_0 + 4},         {2, PC_COP0_0 + 8},
      {3, PC_COP0_0 + 12},      {C0_BADVADDR, PC_BADVADDR}, {C0_COUNT, PC_COUNT},
      {C0_COMPARE, PC_COMPARE}, {C0_PRID, PC_PRID},         {17, PC_COP0_17},
      {18, PC_COP0_18},         {19, PC_COP0_19},
  };
  for (const slot_case& c : slots) poke32(CONTEXT + c.off, 0x00C0DE00u + u32(c.reg));
  poke32(CONTEXT + PC_STATUS, 0);
  ASSERT_TRUE(call(CONTEXT_RESTORE, STATE));
  for (const slot_case& c : slots) EXPECT_EQ(kq_cop0(c.reg), 0x00C0DE00u + u32(c.reg)) << "register " << c.reg;
}

TEST_F(Context, CaptureTakesTheFpuControlWordsByTheLiveStatus) {
  g::ctc1(0x01000F00u);
  g::f(0, g::fs::of_bits(0x3F800000u));
  for (const u32 status : {0u, SR_CU1}) {
    fill(CONTEXT, PC_SIZE, 0);
    kq_set_cop0(C0_STATUS, status);
    ASSERT_TRUE(call(CONTEXT_CAPTURE, STATE));
    EXPECT_EQ(ctx(PC_PRID), 0x2200u);
    EXPECT_EQ(ctx(PC_FCSR), status ? 0x01000F00u : 0u);
    EXPECT_EQ(ctx(PC_FCR0), status ? 0x2200u : 0u);
    EXPECT_EQ(ctx(PC_FPR), 0u);  // the data registers are not stored
  }
}

TEST_F(Context, ResumeLoadsTheRecordAndEntersTheProgramByEret) {
  struct resume_case {
    const char* name;
    u8 flags;
    u32 status;
    u32 want_pc;
  };
  const resume_case cases[] = {
      {"word image", 0x00, 0xF4418001u, kProgram},
      {"doubleword image, state written back", 0x81, 0xF4418001u, kProgram},
      {"ErrorEPC when the saved Status has ERL", 0x00, 0x00400004u, kProgram + 0x40},
  };
  for (const resume_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    kq_override(kProgram + 0x40, program);
    const bool wide = (c.flags & 0x80u) != 0;
    put_registers(wide);
    poke32(CONTEXT + PC_EPC, kProgram);
    poke32(CONTEXT + PC_ERROREPC, kProgram + 0x40);
    poke32(CONTEXT + PC_STATUS, c.status);
    poke32(CONTEXT + PC_CAUSE, 0x00800300u);
    poke32(CONTEXT + PC_COUNT, 77);
    poke32(CONTEXT + PC_COMPARE, 88);
    poke16(state(MS_LEVEL), 2);
    poke8(state(MS_FLAGS), c.flags);
    ASSERT_TRUE(run(RESUME));
    ASSERT_EQ(seen.times, 1);
    EXPECT_EQ(seen.pc, c.want_pc);
    EXPECT_EQ(peek16(state(MS_LEVEL)), 0u);
    EXPECT_EQ(state8(MS_FLAGS), c.flags & 0xFEu);
    EXPECT_EQ(seen.k0, c.status | 2u);
    EXPECT_EQ(seen.status, (c.status & ST_ERL) ? (c.status | 2u) & ~ST_ERL : c.status);
    EXPECT_EQ(g::mfc0(C0_CAUSE) & 0x0000FFFFu, 0u);  // only IV of the saved Cause
    EXPECT_EQ(g::mfc0(C0_CAUSE) & 0x00800000u, 0x00800000u);
    EXPECT_EQ(seen.a0, 0x1004u);
    EXPECT_EQ(seen.a1, 0x1005u);
    EXPECT_EQ(seen.sp, 0x101Du);
    EXPECT_EQ(seen.s3, 0x1013u);
    EXPECT_EQ(seen.t1, wide ? 0x0000000900001009ull : 0x1009ull);
    // Every register but k0 and k1 from its slot.
    for (u32 n = 1; n < 32; ++n) {
      if (n == g::K0 || n == g::K1) continue;
      EXPECT_EQ(seen.regs[n], wide ? 0x0000000100000000ull * n + 0x1000 + n : 0x1000u + n) << "register " << n;
    }
    EXPECT_EQ(kq_cop0(C0_COUNT) >= 77u, (c.flags & 1) != 0);  // Count written back only with bit 0
  }
}

// Of the saved Cause only IV (bit 23) is written back. The saved words set
// the bits on either side of it (22 and 24), the software interrupt bits, BD
// and the exception code, all of which the core keeps when they are written;
// the live Cause before the resume holds bits of its own that must go.
TEST_F(Context, ResumeWritesBackOnlyTheIvBitOfTheSavedCause) {
  struct cause_case {
    u32 saved, want;
  };
  const cause_case cases[] = {
      {0xFFFFFFFFu, 0x00800000u}, {0xFF7FFFFFu, 0}, {0x00800000u, 0x00800000u},
      {0x00400000u, 0},           {0x01000000u, 0}, {0x8080037Cu, 0x00800000u},
  };
  for (const cause_case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.saved);
    SetUp();
    put_registers(false);
    poke32(CONTEXT + PC_EPC, kProgram);
    poke32(CONTEXT + PC_STATUS, 0x00400001u);
    poke32(CONTEXT + PC_CAUSE, c.saved);
    poke8(state(MS_FLAGS), 0);
    kq_set_cop0(C0_CAUSE, 0x81400300u);
    ASSERT_TRUE(run(RESUME));
    ASSERT_EQ(seen.times, 1);
    EXPECT_EQ(kq_cop0(C0_CAUSE), c.want);
  }
}

// The restore runs with interrupts masked: the resume's own entry clears IE
// and ERL and sets EXL; the exception return clears only IE, sets EXL and
// enters the resume after that step, so ERL stays.
TEST_F(Context, ResumeAndExceptionReturnMaskTheProcessorBeforeTheRestore) {
  struct mask_case {
    const char* name;
    u32 entry;
    u16 level;
    u32 want;
  };
  const mask_case cases[] = {
      {"resume", RESUME, 2, 0x00400002u},
      {"exception return at level 0x100", EXCEPTION_RETURN, 0x100, 0x00400006u},
  };
  for (const mask_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    static u32 status_at_restore;
    status_at_restore = 0;
    stub(CONTEXT_RESTORE, [](u32) { status_at_restore = g::mfc0(C0_STATUS); });
    put_registers(false);
    poke32(CONTEXT + PC_EPC, kProgram);
    poke32(CONTEXT + PC_STATUS, 0x00400001u);
    poke16(state(MS_LEVEL), c.level);
    poke8(state(MS_FLAGS), 0x01);
    kq_set_cop0(C0_STATUS, 0x00400005u);
    g::r(g::V0, 0);
    ASSERT_TRUE(run(c.entry));
    ASSERT_EQ(seen.times, 1);
    EXPECT_EQ(status_at_restore, c.want);
  }
}

TEST_F(Context, HandlerResultZeroReturnsFromTheExceptionByLevel) {
  // Level 0x100: the program itself resumes from the context.
  put_registers(false);
  poke32(CONTEXT + PC_EPC, kProgram);
  poke32(CONTEXT + PC_STATUS, 0x00400001u);
  poke16(state(MS_LEVEL), 0x100);
  g::r(g::V0, 0);
  ASSERT_TRUE(run(EXCEPTION_RETURN));
  EXPECT_EQ(seen.times, 1);
  EXPECT_EQ(seen.pc, kProgram);
  EXPECT_EQ(peek16(state(MS_LEVEL)), 0u);

  // Level 0x201: the innermost exception frame is popped.
  SetUp();
  const u32 f = 0x80300000u, outer = 0x80300100u;
  for (u32 n = 1; n < 32; ++n) poke32(f + 0x0C + 4 * n, 0x2000 + n);
  poke32(f + 0x0C + 4 * 2, f);  // v0 held the frame's address
  poke32(f + 0x8C, 0x00400003u);
  poke32(f + 0x90, 0x90909090u);
  poke32(f + 0x94, 0x94);
  poke32(f + 0xA0, 0x80000000u);
  poke32(f + 0xA4, kProgram);
  poke32(f + 0xAC, outer);
  poke32(state(MS_FRAME), f);
  poke16(state(MS_LEVEL), 0x201);
  g::r(g::K1, 0x4B31);
  g::r(g::V0, 0);
  ASSERT_TRUE(run(EXCEPTION_RETURN));
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(seen.pc, kProgram);
  EXPECT_EQ(peek16(state(MS_LEVEL)), 0x101u);
  EXPECT_EQ(peek32(state(MS_FRAME)), outer);
  EXPECT_EQ(seen.v0, f);
  EXPECT_EQ(seen.t0, 0x2008u);
  EXPECT_EQ(seen.s3, 0x2013u);
  EXPECT_EQ(seen.gp, 0x201Cu);
  EXPECT_EQ(seen.sp, 0x201Du);
  EXPECT_EQ(seen.ra, 0x201Fu);
  EXPECT_EQ(seen.k0, 0x00400003u);
  EXPECT_EQ(g::r(g::K1), 0x4B31u);
  EXPECT_EQ(seen.status, 0x00400001u);
  EXPECT_EQ(seen.lo, 0xFFFFFFFF90909090ull);
  EXPECT_EQ(seen.hi, 0x94ull);
  EXPECT_EQ(seen.errorepc, 0x80000000u);
  // Every register but k0 and k1 from the frame (v0 held its address).
  for (u32 n = 1; n < 32; ++n) {
    if (n == g::K0 || n == g::K1) continue;
    EXPECT_EQ(u32(seen.regs[n]), n == g::V0 ? f : 0x2000u + n) << "register " << n;
  }
}

// A non-zero result enters the monitor through its jump buffer: the context
// is saved once (flags bit 0), and the buffer's ra sees the value.
TEST_F(Context, HandlerResultNonZeroEntersTheMonitorThroughItsJumpBuffer) {
  constexpr u32 kMonitor = 0x80012400u;
  static u32 value_seen;
  static int entered;
  kq_override(kMonitor, [](u32) {
    ++entered;
    value_seen = g::r(g::V0);
    unwind_to_host();
  });
  // The save runs with IE cleared and EXL set, ERL as it was.
  static u32 status_at_save;
  stub(CONTEXT_SAVE, [](u32) {
    status_at_save = g::mfc0(C0_STATUS);
    g::r(g::A1, CONTEXT);
  });
  poke32(JUMP_BUFFER + JB_RA, kMonitor);
  poke32(JUMP_BUFFER + JB_SP, 0x80400000u);
  poke32(JUMP_BUFFER + JB_STATUS, 0xF4418000u);
  for (const u8 flags : {0x00, 0x01, 0x80, 0x81}) {
    SCOPED_TRACE(int(flags));
    entered = 0;
    status_at_save = 0;
    const size_t saves = called_addrs().size();
    poke8(state(MS_FLAGS), flags);
    poke16(state(MS_LEVEL), 0x100);
    kq_set_cop0(C0_STATUS, 0x00400005u);
    g::r(g::V0, 1);
    ASSERT_TRUE(run(EXCEPTION_RETURN));
    ASSERT_EQ(entered, 1);
    EXPECT_EQ(called_addrs().size() - saves, (flags & 1) ? 0u : 1u);
    EXPECT_EQ(value_seen, (flags & 1) ? 0x100u : CONTEXT);  // the former level, or the context
    EXPECT_EQ(status_at_save, (flags & 1) ? 0u : 0x00400006u);
    EXPECT_EQ(peek16(state(MS_LEVEL)), 2u);
    EXPECT_EQ(state8(MS_FLAGS), flags | 0x01u);  // the other bits kept
    EXPECT_EQ(g::r(g::SP), 0x80400000u);
    EXPECT_EQ(kq_cop0(C0_STATUS), 0xF4418000u);
  }
}

TEST_F(Context, LongJumpComesBackToTheSetPointWithItsValueAndStatus) {
  constexpr u32 kBuf = 0x80200000u;
  for (int n = 0; n < 8; ++n) g::r(g::S0 + n, 0x5000u + u32(n));
  g::r(g::FP, 0x80350000u);
  kq_set_cop0(C0_STATUS, 0x00400001u);
  ASSERT_TRUE(call(JB_SET, kBuf));
  EXPECT_EQ(v0(), 0u);
  for (u32 n = 0; n < 8; ++n) EXPECT_EQ(peek32(kBuf + 4 * n), 0x5000u + n) << "s" << n;
  EXPECT_EQ(peek32(kBuf + JB_FP), 0x80350000u);
  EXPECT_EQ(peek32(kBuf + JB_SP), kStackTop);
  EXPECT_EQ(peek32(kBuf + JB_RA), 0xFFFFFFF8u);
  EXPECT_EQ(peek32(kBuf + JB_STATUS), 0x00400001u);

  for (int n = 0; n < 8; ++n) g::r(g::S0 + n, 0);
  g::r(g::FP, 0);
  kq_set_cop0(C0_STATUS, 0x00400000u);
  // The buffer's ra is the host call's return: the long jump comes back to
  // the test as the set routine's second return.
  ASSERT_TRUE(call(JB_LONG_JUMP, kBuf, 7));
  EXPECT_EQ(v0(), 7u);
  for (int n = 0; n < 8; ++n) EXPECT_EQ(g::r(g::S0 + n), 0x5000u + u32(n)) << "s" << n;
  EXPECT_EQ(g::r(g::FP), 0x80350000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(kq_cop0(C0_STATUS), 0x00400001u);
}

TEST_F(Context, InterruptMaskRoutinesHandBackThePreviousStatus) {
  kq_set_cop0(C0_STATUS, 0x0000FF01u);
  ASSERT_TRUE(call(0xBFC00CD0u));
  const u32 first = v0();
  EXPECT_EQ(first, 0x0000FF01u);
  ASSERT_TRUE(call(0xBFC00CD0u));
  EXPECT_EQ(v0(), 0x0000FF00u);
  g::r(g::V0, 0x99);
  ASSERT_TRUE(call(0xBFC00CF8u, first));
  EXPECT_EQ(kq_cop0(C0_STATUS), 0x0000FF01u);
  EXPECT_EQ(v0(), 0x99u);
  kq_set_cop0(C0_STATUS, 0x0000FF00u);
  ASSERT_TRUE(call(0xBFC00CE4u));
  EXPECT_EQ(v0(), 0x0000FF00u);
  EXPECT_EQ(kq_cop0(C0_STATUS), 0x0000FF01u);
}

TEST_F(Context, SetUpInitialisesTheStateRecordsAndTheHandlerTable) {
  fill(AREA, 0x1100, 0xC5);
  kq_set_cop0(C0_STATUS, 0xF4410002u);
  ASSERT_TRUE(call(0xBFC0162Cu, STATE));
  EXPECT_EQ(peek16(state(MS_LEVEL)), 2u);
  EXPECT_EQ(state8(MS_FLAGS), 0u);
  EXPECT_EQ(state8(MS_OPTIONS), 0xC5u);  // not touched
  EXPECT_EQ(state32(MS_STACK_TOP), 0x80400000u);
  EXPECT_EQ(state32(MS_AREA), 0x803F0000u);
  EXPECT_EQ(state32(MS_FRAME), 0u);
  EXPECT_EQ(state32(MS_CONTEXT), CONTEXT);
  EXPECT_EQ(state32(MS_JUMP_BUFFER), JUMP_BUFFER);
  EXPECT_EQ(peek8(STEP_BREAKPOINTS - 1), 0xC5u);
  for (u32 i = 0; i < 20; ++i) EXPECT_EQ(peek8(STEP_BREAKPOINTS + i), 0u);
  EXPECT_EQ(peek32(CONTEXT + PC_STATUS), 0xF4410001u);
  EXPECT_EQ(peek32(CONTEXT + PC_PRID), 0x2200u);
  // The whole record was cleared: what the capture does not write is 0, the
  // general registers, HI and LO, Cause, EPC, ErrorEPC and the FPU registers
  // up to the record's last word.
  for (u32 off = 0; off < PC_SIZE; off += 4) {
    const bool cleared = off < PC_COP0_0 || off == PC_CAUSE || off == PC_EPC || off == PC_ERROREPC || off >= PC_FPR;
    if (cleared) {
      ASSERT_EQ(peek32(CONTEXT + off), 0u) << std::hex << off;
    }
  }
  for (u32 off = 0; off < JB_SIZE; off += 4) {
    if (off != JB_SP && off != JB_RA && off != JB_STATUS) {
      EXPECT_EQ(peek32(JUMP_BUFFER + off), 0u) << off;  // fp at 0x24 included
    }
  }
  EXPECT_EQ(peek32(JUMP_BUFFER + JB_SP), 0x80400000u);
  EXPECT_EQ(peek32(JUMP_BUFFER + JB_RA), EVENT_LOOP);
  EXPECT_EQ(peek32(JUMP_BUFFER + JB_STATUS), 0xF4410001u);
  EXPECT_EQ(peek8(JUMP_BUFFER + JB_SIZE), 0xC5u);
  EXPECT_EQ(peek32(HANDLERS - 4), 0xC5C5C5C5u);
  for (u32 k = 0; k < 32; ++k) EXPECT_EQ(peek32(HANDLERS + 4 * k), DEFAULT_HANDLER);
  EXPECT_EQ(peek32(HANDLERS + 4 * 32), 0xC5C5C5C5u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(Context, InstallingAHandlerWordReturnsTheOldOne) {
  ASSERT_TRUE(call(0xBFC0162Cu, STATE));
  ASSERT_TRUE(call(0xBFC01730u, 31, 0x80000180u));
  EXPECT_EQ(v0(), DEFAULT_HANDLER);
  EXPECT_EQ(peek32(HANDLERS + 4 * 31), 0x80000180u);
  ASSERT_TRUE(call(0xBFC01730u, 31, 0x80000200u));
  EXPECT_EQ(v0(), 0x80000180u);
  for (const u32 k : {32u, 0xFFFFFFFFu}) {
    ASSERT_TRUE(call(0xBFC01730u, k, 0x12345678u));
    EXPECT_EQ(v0(), 0u);
  }
  EXPECT_EQ(peek32(HANDLERS + 4 * 32), 0u);  // the word after the table: nothing written
  EXPECT_EQ(peek32(HANDLERS - 4), 0u);
}

TEST_F(Context, DefaultHandlerPostsTheEventItsTableChoosesAndAsksForTheMonitor) {
  put_monitor_tables();  // code bytes 0-5 pick 0x80, 0x100, 0x200, 0x400, 0x2, 0x80
  const u32 want[] = {0x80, 0x100, 0x200, 0x400, 0x2, 0x80, 0x2, 0x2};
  for (u32 code = 0; code < 8; ++code) {
    SCOPED_TRACE(code);
    poke8(STATE, u8(code == 7 ? 0xFF : code));
    poke32(state(MS_POSTED), 0x1000);
    ASSERT_TRUE(call(DEFAULT_HANDLER));
    EXPECT_EQ(v0(), 1u);
    EXPECT_EQ(state32(MS_POSTED), 0x1000u | want[code]);
  }
  // Each block is an entry of its own.
  poke32(state(MS_POSTED), 0);
  ASSERT_TRUE(call(0xBFC01604u));
  EXPECT_EQ(state32(MS_POSTED), 0x400u);
  EXPECT_EQ(v0(), 1u);
}

}  // namespace
