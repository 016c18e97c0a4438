// The boot exception entry while BEV is set: exceptions and interrupts reach
// their handler words with the registers saved (into the program_context or
// as an exception_frame), return by ERET with every register restored, or
// jump to raw vectors such as the heartbeat timer; an exception that ends in
// the monitor is logged with its cause and address.
#include "core/irq.h"
#include "core/testing/board_wired.h"
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kHandler = 0x80300400u;
constexpr u32 kRaw = 0x80300500u;
constexpr u32 kMonitor = 0x80300600u;
constexpr u32 kAck = 0x80300700u;
constexpr u32 kGameVector = 0x80000180u;

struct handler_view {
  int calls;
  u32 ra, k0, k1, v0, sp, status, cause, level, a0, a1;
};
handler_view seen;
u32 handler_result;

void handler(u32) {
  ++seen.calls;
  seen.ra = g::r(g::RA);
  seen.k0 = g::r(g::K0);
  seen.k1 = g::r(g::K1);
  seen.v0 = g::r(g::V0);
  seen.sp = g::r(g::SP);
  seen.a0 = g::r(g::A0);
  seen.a1 = g::r(g::A1);
  seen.status = g::mfc0(C0_STATUS);
  seen.cause = g::mfc0(C0_CAUSE);
  seen.level = g::rd16(state(MS_LEVEL));
  g::r(g::V0, handler_result);
  g::ret();
}

class ExceptionEntry : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    seen = handler_view{};
    handler_result = 0;
    ASSERT_TRUE(call(0xBFC0162Cu, STATE));  // the monitor's set-up: every word the default handler
    poke16(state(MS_LEVEL), 0);             // a program runs
    poke8(STATE, 0xFF);                     // the monitor waits: the default handler posts event 1
    poke32(JUMP_BUFFER + JB_RA, kMonitor);  // a monitor entry ends the run
    kq_override(kMonitor, [](u32) { unwind_to_host(); });
    kq_override(kHandler, handler);
    kq_set_cop0(C0_STATUS, 0x2040FF01u);  // CU1, BEV, all lines enabled, IE
    g::ctc1(0x0103FF00u);                 // cause bits set
  }
  void word(u32 k, u32 v) { poke32(HANDLERS + 4 * k, v); }
  // Every register but zero, k0, k1, sp and ra holds a distinct value (a
  // sign-extended word unless `wide`).
  void fill_registers(bool wide) {
    for (int n = 1; n < 32; ++n) {
      if (n == g::K0 || n == g::K1 || n == g::SP || n == g::RA) continue;
      if (wide)
        g::r64(n, 0x0123456700000000ull * u64(n) + 0x80000100u + u32(n));
      else
        g::r(n, 0x80000100u + u32(n));
    }
    kq_set_hi(wide ? 0x1111222233334444ull : sext(0x9000AAAAu));
    kq_set_lo(wide ? 0x5555666677778888ull : sext(0x0000BBBBu));
  }
  void expect_restored(const u64 (&before)[32], u64 hi, u64 lo) {
    for (int n = 1; n < 32; ++n) {
      if (n == g::K0 || n == g::K1) continue;
      // ra came from a call (zero-extended); a word image reloads it sign-extended.
      if (n == g::RA)
        EXPECT_EQ(u32(g_exc.regs[n]), u32(before[n]));
      else
        EXPECT_EQ(g_exc.regs[n], before[n]) << "register " << n;
    }
    EXPECT_EQ(g_exc.hi, hi);
    EXPECT_EQ(g_exc.lo, lo);
  }
};

struct entry_case {
  const char* name;
  u32 vector, code;
  u16 level;
  u8 flags;
  u32 cause_lines;  // Cause IP bits
  u32 status;       // entry Status (before EXL)
  u32 word;         // the table word that names the handler
  bool frame;       // an exception_frame is pushed (else the context)
};

// A table of exceptions and interrupts through both vectors and every level
// form: the handler sees the documented entry state, and its result 0
// returns by ERET with every register as it was.
TEST_F(ExceptionEntry, HandlersSeeTheEntryStateAndReturnByEretWithRegistersRestored) {
  const entry_case cases[] = {
      {"breakpoint while the program runs", EXCEPTION_ENTRY, 9, 0, 0x00, 0, 0x2040FF01u, 9, false},
      {"breakpoint, doubleword image", EXCEPTION_ENTRY, 9, 0, 0x80, 0, 0x2040FF01u, 9, false},
      {"IP7 and IP2 pending: IP7 wins", INTERRUPT_ENTRY, 0, 0, 0x00, 0x8400, 0x2040FF01u, 31, false},
      {"interrupt through 0x380, IP3 pending but masked: IP0", EXCEPTION_ENTRY, 0, 0, 0x00, 0x0800, 0x2040F701u, 24,
       false},
      {"CU1 clear", EXCEPTION_ENTRY, 12, 0, 0x00, 0, 0x0040FF01u, 12, false},
      {"inside a service call: a frame on the stack", EXCEPTION_ENTRY, 9, 1, 0x00, 0, 0x2040FF01u, 9, true},
      {"inside the monitor: its own word", EXCEPTION_ENTRY, 10, 2, 0x00, 0, 0x2040FF01u, 10, true},
      {"inside a handler: table word 0", EXCEPTION_ENTRY, 9, 0x100, 0x00, 0, 0x2040FF01u, 0, true},
      // The bound of the own word: a level of 3 keeps it, 4 takes word 0.
      {"level 3: its own word", EXCEPTION_ENTRY, 9, 3, 0x00, 0, 0x2040FF01u, 9, true},
      {"level 4: table word 0", EXCEPTION_ENTRY, 9, 4, 0x00, 0, 0x2040FF01u, 0, true},
      {"interrupt inside a service call", INTERRUPT_ENTRY, 0, 0x101, 0x80, 0x1000, 0x2040FF01u, 28, true},
  };
  for (const entry_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const bool wide = !c.frame && (c.flags & 0x80u) != 0;
    poke16(state(MS_LEVEL), c.level);
    poke8(state(MS_FLAGS), c.flags);
    poke32(state(MS_FRAME), c.frame ? 0x80350000u : 0);
    word(c.word, kHandler);
    fill(CONTEXT, PC_SIZE, 0xEE);
    kq_set_cop0(C0_STATUS, c.status);
    kq_set_cop0(C0_CAUSE, 0x00800000u | c.cause_lines);  // IV set
    kq_set_cop0(C0_ERROREPC, 0x80001234u);
    fill_registers(wide);
    arm_exception(c.vector, c.code);
    const u32 fcsr = g::cfc1();
    u64 before[32];
    for (int n = 0; n < 32; ++n) before[n] = g::r64(n);
    before[g::RA] = 0xFFFFFFF8u;  // set by the call of the program
    const u64 hi = kq_hi(), lo = kq_lo();

    ASSERT_TRUE(run(kExcProgram));
    ASSERT_EQ(g_exc.result, outcome::eret);
    ASSERT_EQ(seen.calls, 1);
    const u32 entry_status = c.status | ST_EXL;
    const u32 entry_cause = 0x00800000u | c.cause_lines | (c.code << 2);
    EXPECT_EQ(seen.a0, entry_status);
    EXPECT_EQ(seen.a1, entry_cause);
    EXPECT_EQ(seen.ra, EXCEPTION_RETURN);
    EXPECT_EQ(seen.k1, kHandler);
    EXPECT_EQ(seen.status, entry_status & ~3u);
    EXPECT_EQ(seen.cause & 0x00800000u, 0u);
    EXPECT_EQ(seen.level, c.level + 0x100u);
    if (c.frame) {
      const u32 f = kStackTop - EF_SIZE;
      EXPECT_EQ(seen.sp, f);
      EXPECT_EQ(seen.v0, 0x80350000u);  // the link just stored
      EXPECT_EQ(seen.k0, STATE);
      EXPECT_EQ(peek32(f + EF_NEXT), 0x80350000u);
      EXPECT_EQ(peek32(f + ef_reg(g::T3)), 0x8000010Bu);
      EXPECT_EQ(peek32(f + ef_reg(g::SP)), kStackTop);
      EXPECT_EQ(peek32(f + EF_EPC), kExcPc);
      EXPECT_EQ(peek32(f + EF_STATUS), entry_status);
      EXPECT_EQ(peek32(f + EF_CAUSE), entry_cause);
      EXPECT_EQ(peek32(state(MS_FRAME)), 0x80350000u);   // popped again
      EXPECT_EQ(peek32(CONTEXT + PC_EPC), 0xEEEEEEEEu);  // the context is not touched
    } else {
      EXPECT_EQ(seen.sp, MONITOR_SP);
      EXPECT_EQ(seen.v0, STATE);
      EXPECT_EQ(seen.k0, CONTEXT);
      if (wide) {
        EXPECT_EQ(g::rd64(CONTEXT + pc_slot(g::T3)), before[g::T3]);
        EXPECT_EQ(g::rd64(CONTEXT + PC_HI), hi);
        EXPECT_EQ(g::rd64(CONTEXT + PC_LO), lo);
      } else {
        EXPECT_EQ(peek32(CONTEXT + pc_slot(g::T3)), 0xEEEEEEEEu);  // high word untouched
        EXPECT_EQ(peek32(CONTEXT + pc_slot(g::T3) + 4), 0x8000010Bu);
        EXPECT_EQ(peek32(CONTEXT + PC_HI + 4), 0x9000AAAAu);
        EXPECT_EQ(peek32(CONTEXT + PC_LO + 4), 0x0000BBBBu);
      }
      EXPECT_EQ(peek32(CONTEXT + pc_slot(g::K0) + 4), 0xEEEEEEEEu);
      EXPECT_EQ(peek32(CONTEXT + PC_EPC), kExcPc);
      EXPECT_EQ(peek32(CONTEXT + PC_ERROREPC), 0x80001234u);
      EXPECT_EQ(peek32(CONTEXT + PC_STATUS), entry_status);
      EXPECT_EQ(peek32(CONTEXT + PC_CAUSE), entry_cause);
      EXPECT_EQ(peek32(CONTEXT + PC_FCSR), (c.status & SR_CU1) ? fcsr : 0u);
    }
    // The FCSR cause bits are cleared on the way in (with CU1 when saving
    // into the context) and not written back.
    EXPECT_EQ(g::cfc1(), (c.frame || (c.status & SR_CU1)) ? (fcsr & 0xFFFC0FFFu) : fcsr);
    EXPECT_EQ(peek16(state(MS_LEVEL)), c.level);
    EXPECT_EQ(g_exc.status, c.status);
    expect_restored(before, hi, lo);
  }
}

// A handler word of 0 while a handler runs: the frame goes just below the
// monitor stack top with link 0 and the exception returns at once.
TEST_F(ExceptionEntry, ZeroWordInsideAHandlerReturnsAtOnceFromTheMonitorStack) {
  poke16(state(MS_LEVEL), 0x100);
  poke32(state(MS_FRAME), 0x80350000u);
  word(0, 0);
  fill_registers(false);
  arm_exception(EXCEPTION_ENTRY, 9);
  u64 before[32];
  for (int n = 0; n < 32; ++n) before[n] = g::r64(n);
  before[g::RA] = 0xFFFFFFF8u;
  const u64 hi = kq_hi(), lo = kq_lo();
  ASSERT_TRUE(run(kExcProgram));
  ASSERT_EQ(g_exc.result, outcome::eret);
  const u32 f = MONITOR_SP - EF_SIZE;
  EXPECT_EQ(peek32(f + EF_NEXT), 0u);
  EXPECT_EQ(peek32(f + ef_reg(g::SP)), kStackTop);
  EXPECT_EQ(peek32(state(MS_FRAME)), 0u);  // the link of the popped frame
  EXPECT_EQ(peek16(state(MS_LEVEL)), 0x100u);
  expect_restored(before, hi, lo);
}

// A raw vector is jumped to with nothing saved and the level unchanged.
TEST_F(ExceptionEntry, RawVectorIsEnteredWithNothingSaved) {
  static u32 raw_k1, raw_level, raw_t0;
  static int raw_calls;
  raw_calls = 0;
  kq_override(kRaw, [](u32) {
    ++raw_calls;
    raw_k1 = g::r(g::K1);
    raw_t0 = g::r(g::T0);
    raw_level = g::rd16(state(MS_LEVEL));
    g::eret();
  });
  word(13, 0u - kRaw);
  fill(CONTEXT, PC_SIZE, 0xEE);
  g::r(g::T0, 0x1234);
  arm_exception(EXCEPTION_ENTRY, 13);
  ASSERT_TRUE(run(kExcProgram));
  ASSERT_EQ(g_exc.result, outcome::eret);
  EXPECT_EQ(raw_calls, 1);
  EXPECT_EQ(raw_k1, kRaw);
  EXPECT_EQ(raw_t0, 0x1234u);
  EXPECT_EQ(raw_level, 0u);
  EXPECT_EQ(peek32(CONTEXT + PC_EPC), 0xEEEEEEEEu);
  EXPECT_EQ(g::cfc1(), 0x0103FF00u);  // nothing touched
}

struct heartbeat_case {
  const char* name;
  u32 past;  // Count ticks past Compare
  u16 level;
  u32 counter;
  u32 want_periods, want_counter;
  u8 want_lamps;
};

// The timer's raw vector through the interrupt path: whole periods on, the
// running light, at and sp as they were.
TEST_F(ExceptionEntry, HeartbeatAdvancesCompareByWholePeriodsAndRunsTheLight) {
  constexpr u32 kPeriod = 0x0043D11Cu;
  const heartbeat_case cases[] = {
      {"100 ticks late, program running, counter 8", 100, 0, 8, 1, 7, 0xFD},
      {"more than two periods late", 10000000, 0, 8, 3, 7, 0xFD},
      {"inside a handler", 100, 0x100, 8, 1, 7, 0x02},
      {"counter wraps from 1 to 14", 100, 0x100, 1, 1, 14, 0x40},
      {"counter wraps, program running", 100, 0, 1, 1, 14, 0xBF},
      // A counter past the lamps (RAM the program overwrote): the shift takes
      // its amount's low five bits, 40 - 8 = 32 shifts by 0.
      {"counter 41: light 32 is light 0", 100, 0x100, 41, 1, 40, 0x01},
      // The deadline is never behind Count: on it after one period is enough,
      // one tick more needs a second.
      {"Count on the deadline", 0, 0x100, 8, 1, 7, 0x02},
      {"exactly one period late", kPeriod, 0x100, 8, 1, 7, 0x02},
      {"one tick more than a period late", kPeriod + 1, 0x100, 8, 2, 7, 0x02},
      // The counter's wrap on both sides: 2 goes to 1 (light 7), and 0 (a
      // cleared work area) wraps like 1.
      {"counter 2 goes to 1", 100, 0x100, 2, 1, 1, 0x80},
      {"counter 0 wraps to 14", 100, 0x100, 0, 1, 14, 0x40},
      // Only the level's high byte counts: the monitor's 0x200 is a level
      // above the program, a low byte alone is not.
      {"at the monitor's level", 100, 0x200, 8, 1, 7, 0x02},
      {"only the low level byte set", 100, 0x0002, 8, 1, 7, 0xFD},
  };
  for (const heartbeat_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    word(31, 0x403FF820u);
    poke16(state(MS_LEVEL), c.level);
    poke32(HEARTBEAT_COUNTER, c.counter);
    kq_set_cop0(C0_COMPARE, 0x10000000u);
    kq_set_cop0(C0_COUNT, 0x10000000u + c.past);
    vdl_irq_set(IRQ_TIMER, 1);
    g::r64(g::AT, 0x1122334455667788ull);
    fill(kStackTop - 8, 8, 0xEE);
    arm_exception(INTERRUPT_ENTRY, 0);
    ASSERT_TRUE(run(kExcProgram));
    ASSERT_EQ(g_exc.result, outcome::eret);
    EXPECT_EQ(kq_cop0(C0_COMPARE), 0x10000000u + c.want_periods * kPeriod);
    EXPECT_EQ(vdl_irq_is(IRQ_TIMER), 0);
    EXPECT_EQ(peek32(HEARTBEAT_COUNTER), c.want_counter);
    EXPECT_EQ(vdl_ctl_leds, c.want_lamps);
    EXPECT_EQ(peek16(state(MS_LEVEL)), c.level);
    EXPECT_EQ(g_exc.regs[g::AT], 0x1122334455667788ull);
    EXPECT_EQ(g::rd64(kStackTop - 8), 0x1122334455667788ull);  // at kept below sp
    EXPECT_EQ(u32(g_exc.regs[g::SP]), kStackTop);
  }
}

// The game's own handler passes an interrupt it does not serve on to the
// boot ROM's vector; a handler word there serves it and the interrupted
// code goes on, taken by the core's interrupt entry at a tick point.
TEST_F(ExceptionEntry, GameHandlerPassesAnInterruptOnToTheBootVector) {
  static int game_calls, after;
  game_calls = after = 0;
  kq_override(kGameVector, [](u32) {
    ++game_calls;
    g::r(g::K0, 0xBFC00380u);
    g::r(g::K1, 0xFFFFFFF8u);
    g::jump(0xBFC00380u);
  });
  kq_override(kExcProgram, [](u32) {
    g::r(g::T5, 0x5555);
    kq_budget = 0;
    kq_pc = kExcPc;
    g::tick();  // the interrupt is taken here
    after = g::r(g::T5) == 0x5555 ? 1 : -1;
    g::ret();
  });
  stub(kAck, [](u32) {
    g::wr16(VBLANK_ACK, 0);
    g::r(g::V0, 0);
  });
  word(26, kAck);  // IP2
  kq_runtime_reset(1000);
  kq_set_cop0(C0_STATUS, 0x00000401u);  // BEV clear: the game's vector
  vdl_irq_set(IRQ_VBLANK, 1);
  ASSERT_TRUE(run(kExcProgram));
  EXPECT_EQ(game_calls, 1);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kAck});
  EXPECT_EQ(after, 1);
  EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);
  EXPECT_EQ(peek16(state(MS_LEVEL)), 0u);
  EXPECT_EQ(kq_in_irq, 0);
}

struct stop_case {
  const char* name;
  u32 vector, code, lines;
  const char* log;
};

// A handler that asks for the monitor: one log line with the cause and the
// address, then the monitor's jump buffer.
TEST_F(ExceptionEntry, ExceptionThatEndsInTheMonitorIsLoggedOnce) {
  const stop_case cases[] = {
      {"unserved interrupt", INTERRUPT_ENTRY, 0, 0x0400,
       "[VDL] the game program stopped in the boot monitor: interrupt on line IP2 with no handler at 0x80012350 "
       "(Cause 0x00000400, Status 0x2040FF03)\n"},
      {"breakpoint", EXCEPTION_ENTRY, 9, 0,
       "[VDL] the game program stopped in the boot monitor: breakpoint (exception code 9) at 0x80012350 "
       "(Cause 0x00000024, Status 0x2040FF03)\n"},
  };
  static int monitor_calls;
  static u32 monitor_v0;
  for (const stop_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    monitor_calls = 0;
    kq_override(kMonitor, [](u32) {
      ++monitor_calls;
      monitor_v0 = g::r(g::V0);
      unwind_to_host();
    });
    kq_set_cop0(C0_CAUSE, c.lines);
    arm_exception(c.vector, c.code);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run(kExcProgram));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
    EXPECT_EQ(g_exc.result, outcome::unwound);
    EXPECT_EQ(monitor_calls, 1);
    EXPECT_EQ(monitor_v0, CONTEXT);
    EXPECT_EQ(peek16(state(MS_LEVEL)), 2u);
  }
}

// In the real run the monitor's loop waits below the interrupt entry, so
// the long jump into it unwinds past the entry: the core stops with exit
// code 6, after the log line.
TEST_F(ExceptionEntry, UnservedInterruptLogsBeforeTheCoreStops) {
  EXPECT_EXIT(
      {
        poke32(JUMP_BUFFER + JB_RA, 0xFFFFFFF8u);  // the host's call waits below
        poke32(JUMP_BUFFER + JB_SP, kStackTop);
        kq_override(kExcProgram, [](u32) {
          kq_budget = 0;
          kq_pc = kExcPc;
          g::tick();
          g::ret();
        });
        kq_runtime_reset(1000);
        vdl_irq_set(IRQ_VBLANK, 1);
        run(kExcProgram);
        std::exit(9);
      },
      testing::ExitedWithCode(EXIT_NO_ERET),
      "\\[VDL\\] the game program stopped in the boot monitor: interrupt on line IP2 with no handler at "
      "0x80012350(.|\n)*the exception handler did not end in eret");
}

}  // namespace
