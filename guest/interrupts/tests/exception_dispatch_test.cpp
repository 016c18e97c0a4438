// The exception handler: which table routine serves an interrupt, what it
// is called with, the frame on the interrupted stack, the registers restored
// at ERET, the FCSR handling, the hand-over to the boot ROM's vector, and the
// table set-up.
#include <gtest/gtest.h>

#include "guest/interrupts/interrupts.h"
#include "guest/testing/routine_test.h"

using namespace interrupts;

namespace {

constexpr u32 kSp = 0x80200000u;          // the interrupted code's stack pointer
constexpr u32 kFrame = kSp - kFrameSize;  // the handler's frame
constexpr u32 kEpc = 0x80012344u;         // where the interrupt was taken
constexpr u32 kRoutines = 0x80400000u;    // table routine i at kRoutines + 0x100 i

// What the boot ROM's vector saw (it ends with ERET like a real handler).
struct boot_view {
  int entries;
  u32 k0, k1, sp, a0, a1, fcsr;
};
boot_view g_boot;
void boot_vector(u32) {
  ++g_boot.entries;
  g_boot.k0 = g::r(g::K0);
  g_boot.k1 = g::r(g::K1);
  g_boot.sp = g::r(g::SP);
  g_boot.a0 = g::r(g::A0);
  g_boot.a1 = g::r(g::A1);
  g_boot.fcsr = g::cfc1();
  kq_rte();  // back to the interrupted code; the boot ROM's own eret is not the handler's word
}

// What a table routine saw.
struct routine_view {
  u32 status, cause, fcsr;
};
routine_view g_seen;

class ExceptionDispatchTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    g_boot = {};
    g_seen = {};
    g::r(g::SP, kSp);
    kq_pc = kEpc;
    kq_override(kBootVector, boot_vector);
    for (u32 i = 0; i < kHandlerCount; ++i) {
      const u32 addr = kRoutines + 0x100 * i;
      poke32(kHandlerTable + 4 * i, addr);
      stub(addr, [](u32) {
        g_seen = {g::mfc0(C0_STATUS), g::mfc0(C0_CAUSE), g::cfc1()};
        g::r(g::V0, 0);
      });
    }
  }
  // The table routine that ran, or -1.
  int served() const {
    if (calls().size() != 1) return -1;
    return int((calls()[0].addr - kRoutines) / 0x100);
  }
  // Enters the vector the way the core's interrupt entry does, for the
  // cases the core never raises (no pending source, exceptions that are no
  // interrupts). Returns true when the handler ended with ERET.
  bool enter_directly(u32 vector) {
    kq_set_cop0(C0_EPC, kq_pc);
    kq_set_cop0(C0_STATUS, kq_cop0(C0_STATUS) | ST_EXL);
    ++kq_in_irq;
    const int mark = kq_call_push(KQ_IRQ_MARK);
    kq_jump(vector, kq_pc);
    --kq_in_irq;
    const bool erets = sh_target == mark;
    sh_target = -1;
    return erets;
  }
};

}  // namespace

TEST_F(ExceptionDispatchTest, ServesOneEnabledSourceByPriority) {
  struct Case {
    const char* what;
    u32 im;  // Status interrupt mask bits
    std::vector<int> sources;
    u32 soft;    // Cause IP0/IP1 set by software
    int served;  // table routine, or -1 for the boot ROM's vector
  } cases[] = {
      {"vertical blank", 0x0400, {IRQ_VBLANK}, 0, 3},
      {"link before vertical blank", 0x2400, {IRQ_VBLANK, IRQ_LINK}, 0, 6},
      {"raster line", 0x0C00, {IRQ_RASTER}, 0, 4},
      {"sound sub-CPU shares the raster line", 0x0800, {IRQ_SUB}, 0, 4},
      {"software 0", 0x0100, {}, 0x0100, 1},
      {"software 1 before 0", 0x0300, {}, 0x0300, 2},
      {"masked vertical blank is ignored", 0x0100, {IRQ_VBLANK}, 0x0100, 1},
      {"masked link is ignored", 0x0400, {IRQ_VBLANK, IRQ_LINK}, 0, 3},
      {"timer first, empty entry", 0x8400, {IRQ_VBLANK, IRQ_TIMER}, 0, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kHandlerTable + 4 * 8, 0);  // the game's table has no timer routine
    for (int s : c.sources) vdl_irq_set(s, 1);
    g::mtc0(C0_CAUSE, c.soft);
    g::mtc0(C0_STATUS, c.im | ST_IE);
    take_interrupt();
    if (c.served < 0) {
      EXPECT_EQ(g_boot.entries, 1) << c.what;
      EXPECT_TRUE(calls().empty()) << c.what;
    } else {
      EXPECT_EQ(served(), c.served) << c.what;
      EXPECT_EQ(g_boot.entries, 0) << c.what;
    }
    EXPECT_EQ(kq_in_irq, 0) << c.what;
    EXPECT_EQ(g::r(g::SP), kSp) << c.what;
    TearDown();
  }
}

TEST_F(ExceptionDispatchTest, IndexZeroWhenNoEnabledSourceIsPending) {
  vdl_irq_set(IRQ_VBLANK, 1);  // pending but not enabled
  g::mtc0(C0_STATUS, 0x0001);
  ASSERT_TRUE(enter_directly(0x80000180u));
  EXPECT_EQ(served(), 0);
}

TEST_F(ExceptionDispatchTest, StatusCauseAndFcsrWhileTheRoutineRuns) {
  g::ctc1(0x0183FFFFu);  // every field set: rounding, flags, enables 7-11, cause, C, FS
  vdl_irq_set(IRQ_VBLANK, 1);
  g::mtc0(C0_CAUSE, 0x0100);
  g::mtc0(C0_STATUS, 0x0000A401u);
  take_interrupt();
  ASSERT_EQ(served(), 3);
  // a0 = Status at the exception (EXL set by the entry), a1 = Cause.
  EXPECT_EQ(calls()[0].a[0], 0x0000A403u);
  EXPECT_EQ(calls()[0].a[1], 0x00000500u);
  EXPECT_EQ(g_seen.status, 0x0000A400u);  // interrupts off
  EXPECT_EQ(g_seen.cause, 0x00000400u);   // written 0; the raised line stays
  EXPECT_EQ(g_seen.fcsr, 0x0183F07Fu);    // enables cleared, bit 7 with them
  EXPECT_EQ(g::cfc1(), 0x0183F07Fu);      // ... for good
  EXPECT_EQ(g::mfc0(C0_STATUS), 0x0000A401u);
  EXPECT_EQ(g::mfc0(C0_CAUSE) & 0x0300u, 0u);  // software bits cleared
  EXPECT_EQ(g::r(g::K0), kRoutines + 0x300);
  EXPECT_EQ(g::r(g::K1), 0xFFFFFFF8u);
}

TEST_F(ExceptionDispatchTest, TheRoutineRunsWithErlOffAsWell) {
  // Only a direct entry can carry ERL (bit 2) into the handler.
  g::mtc0(C0_CAUSE, 0x0100);
  g::mtc0(C0_STATUS, 0x0000A105u);
  ASSERT_TRUE(enter_directly(0x80000180u));
  ASSERT_EQ(served(), 1);
  EXPECT_EQ(calls()[0].a[0], 0x0000A107u);
  EXPECT_EQ(g_seen.status, 0x0000A100u);  // IE, EXL and ERL cleared
}

TEST_F(ExceptionDispatchTest, FrameHoldsTheInterruptedRegistersAndAllComeBack) {
  fill(kFrame - 16, kFrameSize + 32, 0xEE);
  const int regs[] = {g::AT, g::V0, g::V1, g::A0, g::A1, g::A2, g::A3, g::T0, g::T1, g::T2,
                      g::T3, g::T4, g::T5, g::T6, g::T7, g::T8, g::T9, g::GP, g::FP, g::RA};
  for (int r : regs) g::r(r, 0x11110000u + u32(r));
  gx::mthi(0x22220001u);
  gx::mtlo(0x22220002u);
  g::mtc0(C0_ERROREPC, 0x80033330u);
  g::r(g::S0, 0x55550000u);
  stub(kRoutines + 0x300, [&](u32) {
    // (ra is the jalr's return address here; the interrupted ra must come back)
    for (int r : regs)
      if (r != g::RA) g::r(r, 0xDEAD0000u + u32(r));
    gx::mthi(0);
    gx::mtlo(0);
    g::mtc0(C0_EPC, 0);
    g::mtc0(C0_ERROREPC, 0);
    g::r(g::S0, 0x66660000u);  // a table routine keeps s0 itself; the handler does not
  });
  vdl_irq_set(IRQ_VBLANK, 1);
  g::mtc0(C0_STATUS, 0x0401);
  take_interrupt();

  for (int r : regs) EXPECT_EQ(g::r64(r), u64(s64(s32(0x11110000u + u32(r))))) << "register " << r;
  EXPECT_EQ(g::hi(), 0x22220001u);
  EXPECT_EQ(g::lo(), 0x22220002u);
  EXPECT_EQ(g::mfc0(C0_EPC), kEpc);
  EXPECT_EQ(g::mfc0(C0_ERROREPC), 0x80033330u);
  EXPECT_EQ(g::r(g::S0), 0x66660000u);
  EXPECT_EQ(g::r(g::SP), kSp);

  struct Slot {
    u32 off, value;
  } slots[] = {
      {F_AT, 0x11110001u},
      {F_V0, 0x11110002u},
      {F_A0, 0x11110004u},
      {F_A1, 0x11110005u},
      {F_A3, 0x11110007u},
      {F_T0, 0x11110008u},
      {F_T0 + 28, 0x1111000Fu},
      {F_T8, 0x11110018u},
      {F_T9, 0x11110019u},
      {F_GP, 0x1111001Cu},
      {F_SP, kSp},
      {F_FP, 0x1111001Eu},
      {F_RA, 0x1111001Fu},
      {F_STATUS, 0x0403u},
      {F_LO, 0x22220002u},
      {F_HI, 0x22220001u},
      {F_CAUSE, 0x0400u},
      {F_ERROREPC, 0x80033330u},
      {F_EPC, kEpc},
  };
  for (const auto& s : slots) EXPECT_EQ(peek32(kFrame + s.off), s.value) << "frame +" << s.off;
  // Bytes the frame leaves alone.
  for (u32 off : {0u, 12u, 76u, 104u, 116u, 120u, 152u, 168u, 172u})
    EXPECT_EQ(peek32(kFrame + off), 0xEEEEEEEEu) << off;
}

TEST_F(ExceptionDispatchTest, EmptyEntryGoesToTheBootVectorWithTheRegistersIntact) {
  poke32(kHandlerTable + 4 * 3, 0);
  g::r(g::A0, 0xA0A0A0A0u);
  g::r(g::A1, 0xA1A1A1A1u);
  g::ctc1(0x01000F00u);
  vdl_irq_set(IRQ_VBLANK, 1);
  g::mtc0(C0_STATUS, 0x0401);
  take_interrupt();
  EXPECT_EQ(g_boot.entries, 1);
  EXPECT_EQ(g_boot.k0, kBootVector);
  EXPECT_EQ(g_boot.k1, 0xFFFFFFF8u);
  EXPECT_EQ(g_boot.sp, kSp);
  EXPECT_EQ(g_boot.a0, 0xA0A0A0A0u);
  EXPECT_EQ(g_boot.a1, 0xA1A1A1A1u);
  EXPECT_EQ(g_boot.fcsr, 0x01000F00u);  // untouched on this path
  EXPECT_TRUE(calls().empty());
}

TEST_F(ExceptionDispatchTest, ExceptionsThatAreNoInterruptsGoToTheBootVector) {
  struct Case {
    u32 exc_code;
    u32 fcsr_after;
  } cases[] = {
      {15, 0x01800F83u},  // floating point: cause (12-17) and flag (2-6) bits cleared, the rest kept
      {9, 0x0183FFFFu},   // breakpoint: FCSR as it was
      {14, 0x0183FFFFu},  // the code below floating point: as it was
  };
  for (const auto& c : cases) {
    SetUp();
    fill(kSp - 256, 256, 0xEE);
    g::ctc1(0x0183FFFFu);
    kq_set_cop0(C0_CAUSE, c.exc_code << 2);
    ASSERT_TRUE(enter_directly(0x80000180u));
    EXPECT_EQ(g_boot.entries, 1);
    EXPECT_EQ(g_boot.k0, kBootVector);
    EXPECT_EQ(g_boot.k1, c.exc_code * 4);
    EXPECT_EQ(g_boot.sp, kSp);
    EXPECT_EQ(g_boot.fcsr, c.fcsr_after);
    EXPECT_EQ(peek32(kSp - 48), 0xEEEEEEEEu);  // nothing stored on the stack
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(ExceptionDispatchTest, LowerVectorSlotsLeadToTheHandler) {
  for (u32 slot : {0x80000000u, 0x80000080u, 0x80000100u}) {
    SetUp();
    g::mtc0(C0_CAUSE, 0x0100);
    g::mtc0(C0_STATUS, 0x0101);
    ASSERT_TRUE(enter_directly(slot));
    EXPECT_EQ(served(), 1) << std::hex << slot;
    TearDown();
  }
}

TEST_F(ExceptionDispatchTest, TableSetUpInstallsTheGameHandlersOnly) {
  for (u32 i = 0; i < kHandlerCount; ++i) poke32(kHandlerTable + 4 * i, 0x8011099Cu);  // system layer's timer
  fill(kHandlerTable - 4, 4, 0xEE);
  fill(kHandlerTable + 36, 4, 0xEE);
  ASSERT_TRUE(run(0x800006D0u));
  const u32 want[] = {0x80000878u, 0x800007A8u, 0x800007B0u, 0x800007B8u, 0x80000824u, 0, 0x80000844u, 0, 0};
  for (u32 i = 0; i < kHandlerCount; ++i) EXPECT_EQ(peek32(kHandlerTable + 4 * i), want[i]) << i;
  EXPECT_EQ(peek32(kHandlerTable - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kHandlerTable + 36), 0xEEEEEEEEu);
}

using ExceptionDispatchDeathTest = ExceptionDispatchTest;

TEST_F(ExceptionDispatchDeathTest, AnUnknownRoutineInTheTableStopsAtTheCoresTrap) {
  poke32(kHandlerTable + 4 * 3, 0x80123456u);  // inside no routine
  vdl_irq_set(IRQ_VBLANK, 1);
  g::mtc0(C0_STATUS, 0x0401);
  EXPECT_EXIT(take_interrupt(), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] f[0-9]+ at 0x[0-9A-F]+ -> 0x80123456: jump to an address that is no known instruction");
}
