// The 64-entry service-call vector and its dispatcher: each entry reaches
// its word of the service table, the caller is recorded in the
// program_context, and a negative result comes back to the caller with its
// registers restored; a result of 0 or more hands the call to the monitor,
// which completes it later through the call's resume buffer.
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kTable = 0x80300800u;
constexpr u32 kHandlers = 0x80300A00u;  // service k's handler at kHandlers + 16k
constexpr u32 kMonitor = 0x80300600u;
constexpr u32 kCallerStatus = 0x2040FF01u;

struct service_view {
  int calls;
  u32 k, a[4], sp, gp, ra, status, level;
};
service_view seen;
u32 result;
u32 status_bits_left;  // Status bits the service sets before it returns

void service(u32 pc) {
  ++seen.calls;
  seen.k = (pc - kHandlers) / 16;
  for (int i = 0; i < 4; ++i) seen.a[i] = g::r(g::A0 + i);
  seen.sp = g::r(g::SP);
  seen.gp = g::r(g::GP);
  seen.ra = g::r(g::RA);
  seen.status = g::mfc0(C0_STATUS);
  seen.level = g::rd16(state(MS_LEVEL));
  g::r(g::T0, 0xDEAD);  // the service may use any temporary
  g::r(g::S0, 0xDEAD);  // and, wrongly, a saved register: the record restores it
  g::mtc0(C0_STATUS, g::mfc0(C0_STATUS) | status_bits_left);
  g::r(g::V0, result);
}

class ServiceCall : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    seen = service_view{};
    result = 0xFFFFFFFEu;
    status_bits_left = 0;
    ASSERT_TRUE(call(0xBFC0162Cu, STATE));
    poke16(state(MS_LEVEL), 0);
    poke32(state(MS_SERVICES), kTable);
    for (u32 k = 0; k < 64; ++k) {
      poke32(kTable + 4 * k, kHandlers + 16 * k);
      stub(kHandlers + 16 * k, service);
    }
    kq_set_cop0(C0_STATUS, kCallerStatus);
    for (int n = g::S0; n <= g::S7; ++n) g::r(n, 0x80005000u + u32(n));
    g::r(g::GP, 0x802C7820u);
    g::r(g::FP, 0x80350000u);
  }
  // The caller's jal to entry k with four arguments.
  bool call_service(u32 k) { return call(SERVICE_VECTOR + 8 * k, 0xA0, 0xA1, 0xA2, 0xA3); }
  void expect_caller_kept() {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g::r(g::A0 + i), 0xA0u + u32(i));
    for (int n = g::S0; n <= g::S7; ++n) EXPECT_EQ(g::r(n), 0x80005000u + u32(n));
    EXPECT_EQ(g::r(g::GP), 0x802C7820u);
    EXPECT_EQ(g::r(g::FP), 0x80350000u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::RA), 0xFFFFFFF8u);
    EXPECT_EQ(kq_cop0(C0_STATUS), kCallerStatus);
  }
};

TEST_F(ServiceCall, EveryEntryReachesItsWordOfTheTable) {
  for (u32 k = 0; k < 64; ++k) {
    SCOPED_TRACE(k);
    seen.calls = 0;
    ASSERT_TRUE(call_service(k));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.k, k);
  }
}

// A negative result returns to the caller: arguments, saved registers, gp,
// sp, fp, ra and Status as before the call, the temporaries as the record
// held them; the service ran on the caller's stack with BEV and the boot
// ROM's gp.
TEST_F(ServiceCall, NegativeResultReturnsToTheCallerWithItsRegisters) {
  for (const u8 flags : {0x00, 0x80}) {
    SCOPED_TRACE(int(flags));
    SetUp();
    poke8(state(MS_FLAGS), flags);
    g::wr64(CONTEXT + pc_slot(g::T0), 0x0000000700000777ull);
    g::ctc1(0x01000F00u);
    fill(CONTEXT + PC_FCSR, 4, 0xEE);
    ASSERT_TRUE(call_service(5));
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.k, 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen.a[i], 0xA0u + u32(i));
    EXPECT_EQ(seen.sp, kStackTop);
    EXPECT_EQ(seen.gp, MONITOR_GP);
    EXPECT_EQ(seen.ra, 0xBFC01344u);
    EXPECT_EQ(seen.status, kCallerStatus | SR_BEV);
    EXPECT_EQ(seen.level, 1u);

    EXPECT_EQ(g::r64(g::V0), 0xFFFFFFFFFFFFFFFEull);
    expect_caller_kept();
    EXPECT_EQ(g::r64(g::T0), flags ? 0x0000000700000777ull : 0x777ull);  // from the record
    EXPECT_EQ(peek16(state(MS_LEVEL)), 0u);
    EXPECT_EQ(peek32(state(MS_PENDING)), 0u);
    EXPECT_EQ(peek32(CONTEXT + PC_EPC), 0xFFFFFFF8u);
    EXPECT_EQ(peek32(CONTEXT + PC_STATUS), kCallerStatus | 2u);
    EXPECT_EQ(peek32(CONTEXT + PC_FCSR), 0x01000F00u);  // CU1 set
    if (flags)
      EXPECT_EQ(g::rd64(CONTEXT + pc_slot(g::V0)), 0xFFFFFFFFFFFFFFFEull);
    else
      EXPECT_EQ(peek32(CONTEXT + pc_slot(g::V0) + 4), 0xFFFFFFFEu);
  }
}

// -1, the negative result nearest to 0, comes back to the caller as well.
// The resume buffer below the caller's stack gets the Status the service
// left with IE and ERL cleared and EXL set, whatever the result.
TEST_F(ServiceCall, MinusOneReturnsToo) {
  result = 0xFFFFFFFFu;
  status_bits_left = 0x4;  // ERL
  fill(kStackTop - 0x30, 0x30, 0xEE);
  ASSERT_TRUE(call_service(6));
  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(g::r64(g::V0), 0xFFFFFFFFFFFFFFFFull);
  expect_caller_kept();
  EXPECT_EQ(peek32(state(MS_PENDING)), 0u);
  EXPECT_EQ(peek16(state(MS_LEVEL)), 0u);
  EXPECT_EQ(peek32(kStackTop - 0x30 + JB_STATUS), ((kCallerStatus | SR_BEV) & ~5u) | 2u);
}

TEST_F(ServiceCall, MissingTableOrHandlerReturnsMinusOneAtOnce) {
  for (const bool no_table : {true, false}) {
    SCOPED_TRACE(no_table);
    SetUp();
    if (no_table)
      poke32(state(MS_SERVICES), 0);
    else
      poke32(kTable + 4 * 9, 0);
    fill(CONTEXT, PC_SIZE, 0xEE);
    ASSERT_TRUE(call_service(9));
    EXPECT_EQ(v0(), 0xFFFFFFFFu);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(kq_cop0(C0_STATUS), kCallerStatus);      // IE as it was
    EXPECT_EQ(peek32(CONTEXT + PC_EPC), 0xEEEEEEEEu);  // nothing saved
    EXPECT_EQ(peek16(state(MS_LEVEL)), 0u);
  }
}

TEST_F(ServiceCall, CallerWithoutTheFpuLeavesTheFcsrSlot) {
  kq_set_cop0(C0_STATUS, kCallerStatus & ~SR_CU1);
  fill(CONTEXT + PC_FCSR, 4, 0xEE);
  ASSERT_TRUE(call_service(1));
  EXPECT_EQ(peek32(CONTEXT + PC_FCSR), 0xEEEEEEEEu);
}

// A result of 0 or more: the call waits in the monitor with its resume
// buffer (logged as a stop of the program); the monitor completes it with a
// long jump into that buffer, and the caller goes on with that value.
TEST_F(ServiceCall, NonNegativeResultWaitsInTheMonitorUntilItCompletesTheCall) {
  static u32 monitor_v0, buffer, level_seen;
  static int monitor_calls;
  monitor_calls = 0;
  kq_override(kMonitor, [](u32) {
    ++monitor_calls;
    monitor_v0 = g::r(g::V0);
    level_seen = g::rd16(state(MS_LEVEL));
    buffer = g::rd32(state(MS_PENDING));
    // The monitor's completion: a long jump into the resume buffer.
    g::r(g::A0, buffer);
    g::r(g::A1, 7);
    g::jump(JB_LONG_JUMP);
  });
  poke32(JUMP_BUFFER + JB_RA, kMonitor);
  result = 0;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(call_service(3));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[VDL] the game program stopped in the boot monitor: a boot ROM service called from 0xFFFFFFF0 waits "
            "for the monitor's debugger\n");
  ASSERT_EQ(monitor_calls, 1);
  EXPECT_EQ(monitor_v0, CONTEXT);
  EXPECT_EQ(level_seen, 2u);
  EXPECT_EQ(buffer, kStackTop - 0x30);
  EXPECT_EQ(peek32(buffer + JB_SP), buffer);
  EXPECT_EQ(peek32(buffer + JB_RA), SERVICE_DONE);
  EXPECT_EQ(peek32(buffer + JB_STATUS), ((kCallerStatus | SR_BEV) & ~5u) | 2u);
  EXPECT_EQ(v0(), 7u);
  expect_caller_kept();
  EXPECT_EQ(peek32(state(MS_PENDING)), 0u);
  EXPECT_EQ(peek16(state(MS_LEVEL)), 0u);
}

}  // namespace
