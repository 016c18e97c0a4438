// Calls, returns, jumps and the shadow call stack of the guest runtime.
#include <gtest/gtest.h>

#include "core/guest.h"
#include "core/stop.h"
#include "core/testing/guest_fixture.h"

namespace {

constexpr u32 kLeaf = 0x80100000u;
constexpr u32 kCaller = 0x80100100u;
constexpr u32 kMiddle = 0x80100200u;
constexpr u32 kSkipper = 0x80100300u;
constexpr u32 kRecurse = 0x80100400u;
constexpr u32 kSwitch = 0x80100500u;
constexpr u32 kOverflow = 0x80100600u;
constexpr u32 kUnknownJump = 0x80100700u;
constexpr u32 kTrace = 0x80110000u;  // RAM words recording what ran

u32 g_trace_n;
void trace(u32 what) { g::wr32(kTrace + 4 * g_trace_n++, what); }

}  // namespace

// A leaf: v0 = a0 + 1.
GUEST_ROUTINE(80100000, 801000FC) {
  g::pc(kLeaf);
  g::r(g::V0, g::r(g::A0) + 1);
  g::ret();
}

// Calls the leaf twice and adds the results.
GUEST_ROUTINE(80100100, 801001FC) {
  g::frame fr(24);
  const u32 ra = g::r(g::RA);
  g::pc(0x80100110);
  g::r(g::A0, 10);
  if (!g::call(kLeaf)) return;
  const u32 first = g::r(g::V0);
  g::pc(0x80100120);
  g::r(g::A0, 20);
  if (!g::call(kLeaf)) return;
  g::r(g::V0, first + g::r(g::V0));
  g::r(g::RA, ra);
  fr.pop();
  g::ret();
}

// Calls the skipper, which returns straight to this routine's caller; the code
// after the call must never run.
GUEST_ROUTINE(80100200, 801002FC) {
  g::wr32(kTrace + 0x100, g::r(g::RA));  // where the skipper returns to
  g::pc(0x80100210);
  if (!g::call(kSkipper)) return;
  trace(0xBAD);
  g::ret();
}

GUEST_ROUTINE(80100300, 801003FC) {
  trace(0x300);
  g::jr(g::rd32(kTrace + 0x100));
}

// Recursion with a stack frame per level: a0 levels deep, v0 = depth reached.
GUEST_ROUTINE(80100400, 801004FC) {
  g::frame fr(16);
  const u32 ra = g::r(g::RA);
  const u32 n = g::r(g::A0);
  u32 v = 0;
  if (n > 0) {
    g::pc(0x80100420);
    g::r(g::A0, n - 1);
    if (!g::call(kRecurse)) return;
    v = g::r(g::V0) + 1;
  }
  g::r(g::V0, v);
  g::r(g::RA, ra);
  fr.pop();
  g::ret();
}

// A computed jump through a table: JR to an interior entry of this routine.
GUEST_ROUTINE(80100500, 801005FC, 0x80100540) {
  if (pc == 0x80100540u) {
    trace(0x540);
    g::ret();
    return;
  }
  trace(0x500);
  g::jr(0x80100540u);
}

// Endless recursion without frames.
GUEST_ROUTINE(80100600, 801006FC) {
  g::pc(0x80100610);
  if (!g::call(kOverflow)) return;
  g::ret();
}

GUEST_ROUTINE(80100700, 801007FC) {
  g::pc(0x80100710);
  g::jump(0x80200004u);  // between routines
}

class DispatchTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_trace_n = 0;
  }
};

TEST_F(DispatchTest, CallsAndReturnsKeepTheShadowStackBalanced) {
  g::r(g::A0, 5);
  ASSERT_TRUE(run(kLeaf));
  EXPECT_EQ(g::r(g::V0), 6u);
  EXPECT_EQ(g::r64(g::RA), u64(0xFFFFFFF8u));  // the link register is zero-extended
  ASSERT_TRUE(run(kCaller));
  EXPECT_EQ(g::r(g::V0), 32u);
  EXPECT_EQ(sh_n, 0);
  EXPECT_EQ(sh_target, -1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DispatchTest, RecursionMatchesTheEntryWithTheCurrentStackPointer) {
  g::r(g::A0, 50);
  ASSERT_TRUE(run(kRecurse));
  EXPECT_EQ(g::r(g::V0), 50u);
  EXPECT_EQ(sh_n, 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DispatchTest, ReturnToTheCallersCallerUnwindsBothFrames) {
  ASSERT_TRUE(run(kMiddle));
  EXPECT_EQ(g_trace_n, 1u);
  EXPECT_EQ(peek32(kTrace), 0x300u);
  EXPECT_EQ(sh_n, 0);
}

TEST_F(DispatchTest, ComputedJumpToANamedEntryIsNoReturn) {
  ASSERT_TRUE(run(kSwitch));
  ASSERT_EQ(g_trace_n, 2u);
  EXPECT_EQ(peek32(kTrace), 0x500u);
  EXPECT_EQ(peek32(kTrace + 4), 0x540u);
  EXPECT_EQ(sh_n, 0);
}

TEST_F(DispatchTest, ReturnSearchPrefersMatchingStackPointer) {
  sh_n = 0;
  g::r(g::SP, 0x1000);
  kq_call_push(0x80001234u);
  g::r(g::SP, 0x2000);
  kq_call_push(0x80009999u);
  kq_call_push(0x80001234u);
  g::r(g::SP, 0x1000);
  ASSERT_EQ(kq_return(0x80001234u), 1);
  EXPECT_EQ(sh_n, 0);  // pass 1 found the older entry with the same sp
  EXPECT_EQ(sh_target, 0);
  EXPECT_EQ(kq_ret_to, 0x80001234u);
  sh_target = -1;
  kq_call_push(0x80005555u);
  g::r(g::SP, 0x3000);
  ASSERT_EQ(kq_return(0x80005555u), 1);  // pass 2: any stack pointer
  EXPECT_EQ(sh_n, 0);
  sh_target = -1;
  EXPECT_EQ(kq_return(0x80007777u), 0);  // no recorded call: a computed jump
}

TEST_F(DispatchTest, ReturnSearchTakesTheNewestMatchOnEachPass) {
  // Pass 1: two calls to the same return address from the same stack
  // pointer, another call between them; the newer one is unwound to.
  sh_n = 0;
  g::r(g::SP, 0x1000);
  kq_call_push(0x80001234u);
  kq_call_push(0x80009999u);
  kq_call_push(0x80001234u);
  kq_call_push(0x80008888u);
  ASSERT_EQ(kq_return(0x80001234u), 1);
  EXPECT_EQ(sh_n, 2);
  EXPECT_EQ(sh_target, 2);
  // Pass 2: no entry has the stack pointer; the newer of the two is taken.
  sh_n = 0;
  sh_target = -1;
  g::r(g::SP, 0x1000);
  kq_call_push(0x80005555u);
  g::r(g::SP, 0x2000);
  kq_call_push(0x80005555u);
  g::r(g::SP, 0x1000);
  kq_call_push(0x80006666u);
  g::r(g::SP, 0x3000);
  ASSERT_EQ(kq_return(0x80005555u), 1);
  EXPECT_EQ(sh_n, 1);
  EXPECT_EQ(sh_target, 1);
  EXPECT_EQ(kq_ret_to, 0x80005555u);
  sh_n = 0;
  sh_target = -1;
}

TEST_F(DispatchTest, LookupTellsEntriesFromInteriorAddresses) {
  EXPECT_NE(kq_resolve(kSwitch), nullptr);
  EXPECT_NE(kq_resolve(0x80100540u), nullptr);
  EXPECT_EQ(kq_resolve(0x80100544u), nullptr);
  EXPECT_EQ(kq_resolve(0x80200004u), nullptr);
  EXPECT_EQ(rd_lifted_entry(kLeaf), kq_resolve(kLeaf));
}

TEST_F(DispatchTest, ARoutineEndsAtItsLastInstruction) {
  // 80100800-801008FC, then nothing up to 80100A00.
  const kq_routine* r = kq_routine_at(0x801008FCu);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->start, 0x80100800u);
  EXPECT_EQ(kq_routine_at(0x80100900u), nullptr);
  EXPECT_EQ(kq_routine_at(0x801009FCu), nullptr);
  ASSERT_NE(kq_routine_at(0x80100A00u), nullptr);
  EXPECT_EQ(kq_routine_at(0x80100A00u)->start, 0x80100A00u);
  EXPECT_EQ(kq_routine_at(0x801007FCu)->start, 0x80100700u);
  expect_reports(1);  // the jump past the routine's end
  testing::internal::CaptureStderr();
  kq_jump(0x80100900u, 0x80000010u);
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("-> 0x80100900: jump to an address that is no known instruction"),
      std::string::npos);
}

TEST_F(DispatchTest, StubsRecordCallsAndReturnResults) {
  stub_ret(kLeaf, 99);
  g::r(g::A0, 7);
  ASSERT_TRUE(run(kCaller));
  EXPECT_EQ(g::r(g::V0), 198u);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].addr, kLeaf);
  EXPECT_EQ(calls()[0].a[0], 10u);
  EXPECT_EQ(calls()[1].a[0], 20u);
}

TEST_F(DispatchTest, MissesAreReportedWithTheirReason) {
  struct Case {
    u32 target;
    const char* text;
  } cases[] = {
      {0x80200004u, "jump to an address that is no known instruction"},
      {0x80100544u, "entry inside a routine at an address that is no named entry"},
  };
  for (const auto& c : cases) {
    expect_reports(1);  // each miss is one trap report
    testing::internal::CaptureStderr();
    kq_jump(c.target, 0x80000010u);
    const std::string log = testing::internal::GetCapturedStderr();
    char want[160];
    std::snprintf(want, sizeof want, "-> 0x%08X: %s", c.target, c.text);
    EXPECT_NE(log.find(want), std::string::npos) << log;
  }
  // Every known start has its routine now, so the third reason is read from
  // the table of reasons: an address inside a routine wins over a known start.
  EXPECT_STREQ(kq_miss_text(0, 1), "routine not written yet");
  EXPECT_STREQ(kq_miss_text(1, 1), "entry inside a routine at an address that is no named entry");
  EXPECT_STREQ(kq_miss_text(0, 0), "jump to an address that is no known instruction");
}

// The cached path of calls and tail jumps: the addresses an empty slot could
// be taken for, and an address that shares a slot with a routine already
// entered, are misses reported as traps, never entered.
TEST_F(DispatchTest, CacheSlotsEnterOnlyTheirOwnAddress) {
  const auto jump_traps = [this](u32 target) {
    ASSERT_EQ(kq_resolve(target), nullptr) << std::hex << target;
    expect_reports(1);
    const u32 traps = kq_n_traps;
    testing::internal::CaptureStderr();
    g::pc(0x80000010u);
    g::jump(target);
    const std::string log = testing::internal::GetCapturedStderr();
    char want[64];
    std::snprintf(want, sizeof want, "at 0x80000010 -> 0x%08X: ", target);
    EXPECT_EQ(kq_n_traps, traps + 1) << std::hex << target;
    EXPECT_NE(log.find(want), std::string::npos) << log;
  };
  static_assert(((kLeaf >> 2) & (KQ_CACHE_SIZE - 1)) == 0, "kLeaf uses slot 0");
  kq_override(kLeaf, nullptr);  // no stub: only empties kLeaf's slot
  for (u32 target : {0x00000000u, 0x00000001u, 0x00000004u, 0x00000005u}) jump_traps(target);
  ASSERT_TRUE(run(kLeaf));        // slot 0 now holds kLeaf
  jump_traps(kLeaf + 0x104000u);  // same slot, outside the program
  ASSERT_TRUE(run(kLeaf));
}

using DispatchDeathTest = DispatchTest;

TEST_F(DispatchDeathTest, UnknownJumpInsideACallStopsWithCode5) {
  EXPECT_EXIT(run(kUnknownJump), testing::ExitedWithCode(EXIT_CAME_BACK),
              "call frame 0 came back without a return -- stopping");
}

TEST_F(DispatchDeathTest, ShadowStackOverflowStopsWithCode4) {
  EXPECT_EXIT(run(kOverflow), testing::ExitedWithCode(EXIT_SHADOW_OVERFLOW), "shadow stack overflow -- stopping");
}

// ERET with no interrupt in progress is a jump: to ErrorEPC while ERL is
// set (clearing ERL), else to EPC (clearing EXL).
GUEST_ROUTINE(80100800, 801008FC) {
  trace(0x800);
  g::ret();
}

GUEST_ROUTINE(80100A00, 80100AFC) { g::eret(); }

TEST_F(DispatchTest, EretWithoutInterruptJumpsToTheResumeAddress) {
  struct Case {
    u32 status, want_status;
  } cases[] = {{ST_ERL | ST_EXL, ST_EXL}, {ST_EXL, 0}};
  for (const auto& c : cases) {
    g_trace_n = 0;
    kq_set_cop0(C0_STATUS, c.status);
    kq_set_cop0(C0_ERROREPC, (c.status & ST_ERL) ? 0x80100800u : 0x80200000u);
    kq_set_cop0(C0_EPC, (c.status & ST_ERL) ? 0x80200000u : 0x80100800u);
    ASSERT_TRUE(run(0x80100A00u));
    EXPECT_EQ(g_trace_n, 1u);
    EXPECT_EQ(peek32(kTrace), 0x800u);
    EXPECT_EQ(kq_cop0(C0_STATUS), c.want_status);
  }
}
