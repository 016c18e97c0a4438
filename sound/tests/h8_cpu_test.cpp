// The H8 CPU record's machinery: flag rules, stack and interrupt-entry forms,
// the untranslated-address stop, and the run loop of hand-written routines
// (suspension at tick points and waits, interrupts between slices, calls,
// returns and jumps between routines).
#include "sound/h8_cpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "sound/h8_periph.h"
#include "sound/h8_routine.h"

namespace {

std::vector<u8> mem(1u << 24);
struct access {
  char kind;  // 'r' or 'w'
  u32 addr;
  u16 value;
};
std::vector<access> trace;

u8 bus_rd8(void*, u32 a) { return mem[a]; }
u16 bus_rd16(void*, u32 a) {
  const u16 v = u16(mem[a] << 8 | mem[(a + 1) & 0xFFFFFF]);
  trace.push_back({'r', a, v});
  return v;
}
void bus_wr8(void*, u32 a, u8 v) { mem[a] = v; }
void bus_wr16(void*, u32 a, u16 v) {
  trace.push_back({'w', a, v});
  mem[a] = u8(v >> 8);
  mem[(a + 1) & 0xFFFFFF] = u8(v);
}

h8_cpu cpu;
h8_periph per;
std::vector<std::string> events;

void poke16(u32 a, u16 v) {
  mem[a] = u8(v >> 8);
  mem[a + 1] = u8(v);
}
u16 peek16(u32 a) { return u16(mem[a] << 8 | mem[a + 1]); }

class H8Cpu : public ::testing::Test {
 protected:
  void SetUp() override { make(false); }
  void TearDown() override {
    for (u32 a : added_) h8r::add(H8_SUB, a, nullptr);
    h8r::reset_program(H8_SUB);
  }

  void make(bool advanced) {
    h8r::reset_program(H8_SUB);
    std::fill(mem.begin(), mem.end(), 0);
    trace.clear();
    events.clear();
    std::memset(static_cast<void*>(&cpu), 0, sizeof cpu);
    cpu.advanced = advanced;
    cpu.addr_mask = advanced ? 0xFFFFFF : 0xFFFF;
    cpu.read8 = bus_rd8;
    cpu.read16 = bus_rd16;
    cpu.write8 = bus_wr8;
    cpu.write16 = bus_wr16;
    h8p_init(&per, advanced ? H8P_3002 : H8P_3334, &cpu, nullptr);
    h8p_reset(&per);
    std::memset(n_irq, 0, sizeof n_irq);
    vdl_h8_untranslated = 0;
  }
  void routine(u32 addr, h8r::routine fn) {
    h8r::add(H8_SUB, addr, fn);
    added_.push_back(addr);
  }
  // Points the reset vector at `pc` and resets.
  void boot(u32 pc) {
    if (cpu.advanced) {
      poke16(0, u16(pc >> 16));
      poke16(2, u16(pc));
    } else {
      poke16(0, u16(pc));
    }
    h8_reset(&cpu);
  }
  void run(s64 states) { run_to(&cpu, &per, cpu.states + states, vdlsub_run); }

  std::vector<u32> added_;
};

// ---- flag rules ------------------------------------------------------------------------
TEST_F(H8Cpu, AddAndSubtractFlags) {
  struct row {
    const char* name;
    char op;  // '+' ADD, 'x' ADDX, '-' SUB
    u32 a, b;
    int bits;
    u32 cin;
    u8 ccr_in, result_want;
    u32 result;
    u8 ccr_want;
  };
  const row rows[] = {
      {"ADD.B overflow", '+', 0x7F, 0x01, 8, 0, 0x00, 0, 0x80, CCR_H | CCR_N | CCR_V},
      {"ADD.B carry to zero", '+', 0xFF, 0x01, 8, 0, 0x00, 0, 0x00, CCR_H | CCR_Z | CCR_C},
      {"ADD.W half carry at bit 11", '+', 0x0FFF, 0x0001, 16, 0, 0x00, 0, 0x1000, CCR_H},
      {"ADD.L wrap", '+', 0xFFFFFFFF, 1, 32, 0, 0x00, 0, 0, CCR_H | CCR_Z | CCR_C},
      {"ADD keeps I UI U", '+', 1, 1, 8, 0, CCR_I | CCR_UI | CCR_U, 0, 2, CCR_I | CCR_UI | CCR_U},
      {"ADDX zero keeps Z clear", 'x', 0xFF, 0x00, 8, 1, 0x00, 0, 0x00, CCR_H | CCR_C},
      {"ADDX zero keeps Z set", 'x', 0xFF, 0x00, 8, 1, CCR_Z, 0, 0x00, CCR_H | CCR_Z | CCR_C},
      {"ADDX non-zero clears Z", 'x', 0x01, 0x01, 8, 1, CCR_Z, 0, 0x03, 0},
      {"SUB.B borrow", '-', 0x00, 0x01, 8, 0, 0x00, 0, 0xFF, CCR_H | CCR_N | CCR_C},
      {"SUB.B overflow", '-', 0x80, 0x01, 8, 0, 0x00, 0, 0x7F, CCR_H | CCR_V},
      {"CMP.W equal", '-', 0x1234, 0x1234, 16, 0, CCR_C, 0, 0, CCR_Z},
      {"NEG.B of 0x80", '-', 0x00, 0x80, 8, 0, 0x00, 0, 0x80, CCR_N | CCR_V | CCR_C},
      // The half carry and borrow come out of bit 3, 11 or 27 by the size, and
      // only there.
      {"SUB.B half borrow from bit 4", '-', 0x10, 0x01, 8, 0, 0x00, 0, 0x0F, CCR_H},
      {"SUB.W half borrow at bit 11", '-', 0x1010, 0x0020, 16, 0, 0x00, 0, 0x0FF0, CCR_H},
      {"SUB.W low nibble short, bits 0-11 not", '-', 0x0120, 0x0011, 16, 0, 0x00, 0, 0x010F, 0},
      {"SUB.L borrow", '-', 0x00000000, 0x00000001, 32, 0, 0x00, 0, 0xFFFFFFFF, CCR_H | CCR_N | CCR_C},
      {"SUB.L half borrow at bit 27", '-', 0x10000000, 0x00000001, 32, 0, 0x00, 0, 0x0FFFFFFF, CCR_H},
      {"SUB.L overflow", '-', 0x7FFFFFFF, 0xFFFFFFFF, 32, 0, 0x00, 0, 0x80000000, CCR_N | CCR_V | CCR_C},
      {"ADD.L half carry at bit 27", '+', 0x0FFFFFFF, 0x00000001, 32, 0, 0x00, 0, 0x10000000, CCR_H},
      {"ADD.W carry out of the low nibble only", '+', 0x000F, 0x0001, 16, 0, 0x00, 0, 0x0010, 0},
      {"ADD.B two negatives", '+', 0x80, 0x80, 8, 0, 0x00, 0, 0x00, CCR_Z | CCR_V | CCR_C},
      {"ADD.W negative sum without overflow", '+', 0xFFFF, 0x8001, 16, 0, 0x00, 0, 0x8000, CCR_H | CCR_N | CCR_C},
      {"ADDX.W carry in to overflow", 'x', 0x7FFF, 0x0000, 16, 1, CCR_Z, 0, 0x8000, CCR_H | CCR_N | CCR_V},
      // Bits above the size are no part of the operands.
      {"SUB.B reads only its byte", '-', 0x3401, 0x1202, 8, 0, 0x00, 0, 0xFF, CCR_H | CCR_N | CCR_C},
      {"ADD.B reads only its byte", '+', 0x1280, 0x3580, 8, 0, 0x00, 0, 0x00, CCR_Z | CCR_V | CCR_C},
  };
  for (const auto& r : rows) {
    cpu.ccr = r.ccr_in;
    const u32 got = r.op == '-' ? h8_sub(&cpu, r.a, r.b, r.bits) : h8_add(&cpu, r.a, r.b, r.bits, r.cin, r.op == 'x');
    EXPECT_EQ(got, r.result) << r.name;
    EXPECT_EQ(cpu.ccr, r.ccr_want) << r.name;
  }
}

TEST_F(H8Cpu, ShiftAndRotateFlags) {
  struct row {
    char op;
    u32 v;
    int bits;
    u8 ccr_in;
    u32 result;
    u8 ccr_want;
  };
  const row rows[] = {
      {'l', 0x81, 8, 0, 0x02, CCR_C},
      {'a', 0x40, 8, 0, 0x80, CCR_N | CCR_V},  // sign changes
      {'a', 0xC0, 8, 0, 0x80, CCR_N | CCR_C},  // sign kept
      {'s', 0x01, 8, CCR_N, 0x00, CCR_Z | CCR_C},
      {'r', 0x81, 8, 0, 0xC0, CCR_N | CCR_C},
      {'r', 0x80, 8, CCR_C, 0xC0, CCR_N},  // the sign is copied, bit 0 goes to C
      {'r', 0x4002, 16, 0, 0x2001, 0},
      {'L', 0x8000, 16, 0, 0x0001, CCR_C},
      {'R', 0x00000001, 32, 0, 0x80000000, CCR_N | CCR_C},
      {'X', 0x80, 8, CCR_C, 0x01, CCR_C},
      {'X', 0x00, 8, 0, 0x00, CCR_Z},
      {'X', 0x01, 8, CCR_C, 0x03, 0},  // C comes in at bit 0, bit 7 goes out
      {'X', 0x80, 8, 0, 0x00, CCR_Z | CCR_C},
      {'x', 0x01, 8, CCR_C, 0x80, CCR_N | CCR_C},
      {'x', 0x02, 8, CCR_I | CCR_H | CCR_V, 0x01, CCR_I | CCR_H},
      {'x', 0x80, 8, CCR_C, 0xC0, CCR_N},  // C comes in at the top, bit 0 goes out
      {'x', 0x01, 8, 0, 0x00, CCR_Z | CCR_C},
  };
  for (const auto& r : rows) {
    cpu.ccr = r.ccr_in;
    EXPECT_EQ(h8_shift(&cpu, r.op, r.v, r.bits), r.result) << r.op << " " << std::hex << r.v;
    EXPECT_EQ(cpu.ccr, r.ccr_want) << r.op << " " << std::hex << r.v;
  }
}

// Logic results set N and Z from their size, clear V and leave C (and the
// other bits) alone.
TEST_F(H8Cpu, LogicFlags) {
  const struct {
    u32 result;
    int bits;
    u8 ccr_in, ccr_want;
  } rows[] = {
      {0x00, 8, CCR_V | CCR_C | CCR_N, CCR_Z | CCR_C},
      {0x8000, 16, CCR_V | CCR_Z | CCR_I, CCR_N | CCR_I},
      {0x100, 8, CCR_H, CCR_H | CCR_Z},  // only its byte counts
      {0x7FFFFFFF, 32, CCR_N | CCR_C, CCR_C},
  };
  for (const auto& r : rows) {
    cpu.ccr = r.ccr_in;
    h8_logic_flags(&cpu, r.result, r.bits);
    EXPECT_EQ(cpu.ccr, r.ccr_want) << std::hex << r.result;
  }
}

// ---- stack forms ---------------------------------------------------------------------
TEST_F(H8Cpu, StackFormsNormalMode) {
  cpu.er[7] = 0xABCD0000;  // the low 16 bits wrap, the upper bits stay
  h8_push_pc(&cpu, 0x1234);
  EXPECT_EQ(cpu.er[7], 0xABCDFFFEu);
  EXPECT_EQ(peek16(0xFFFE), 0x1234);
  EXPECT_EQ(h8_pop_pc(&cpu), 0x1234u);
  EXPECT_EQ(cpu.er[7], 0xABCD0000u);

  cpu.er[7] = 0x0100;
  poke16(0x0100, 0xAA05);  // CCR in the low byte
  poke16(0x0102, 0x4321);
  h8_rte(&cpu);
  EXPECT_EQ(cpu.ccr, 0x05);
  EXPECT_EQ(cpu.pc, 0x4321u);
  EXPECT_EQ(cpu.er[7], 0x0104u);
}

TEST_F(H8Cpu, StackFormsAdvancedMode) {
  make(true);
  cpu.er[7] = 0xFFFF00;
  h8_push_pc(&cpu, 0x123456);
  EXPECT_EQ(cpu.er[7], 0xFFFEFCu);
  EXPECT_EQ(peek16(0xFFFEFC), 0x0012);
  EXPECT_EQ(peek16(0xFFFEFE), 0x3456);
  EXPECT_EQ(h8_pop_pc(&cpu), 0x123456u);
  // An odd stack pointer moves as it is; the words go to the even address.
  cpu.er[7] = 0xFFFF01;
  trace.clear();
  h8_push_pc(&cpu, 0x123456);
  EXPECT_EQ(cpu.er[7], 0xFFFEFDu);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].addr, 0xFFFEFCu);
  EXPECT_EQ(trace[1].addr, 0xFFFEFEu);

  cpu.er[7] = 0x2000;
  poke16(0x2000, 0x8512);
  poke16(0x2002, 0x3456);
  h8_rte(&cpu);
  EXPECT_EQ(cpu.ccr, 0x85);
  EXPECT_EQ(cpu.pc, 0x123456u);
  EXPECT_EQ(cpu.er[7], 0x2004u);

  // 32-bit accesses: two words, high first, address masked and even.
  trace.clear();
  h8_wl(&cpu, 0x1000003, 0xCAFEF00D);
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0].addr, 0x000002u);
  EXPECT_EQ(trace[0].value, 0xCAFE);
  EXPECT_EQ(trace[1].addr, 0x000004u);
  EXPECT_EQ(h8_rl(&cpu, 0x000002), 0xCAFEF00Du);
}

TEST_F(H8Cpu, ResetLoadsVectorAndMasks) {
  make(true);
  cpu.ccr = CCR_Z | CCR_UI;
  cpu.sleeping = 1;
  cpu.er[3] = 77;
  boot(0x012345);
  EXPECT_EQ(cpu.pc, 0x012345u);
  EXPECT_EQ(cpu.ccr, CCR_I | CCR_UI | CCR_Z);
  EXPECT_EQ(cpu.sleeping, 0u);
  EXPECT_EQ(cpu.er[3], 77u);
}

// ---- untranslated addresses ----------------------------------------------------------
TEST_F(H8Cpu, UntranslatedAddressStopsWithReport) {
  boot(0x0201);  // odd: never a routine
  testing::internal::CaptureStderr();
  run(100);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[H8] I/O board: UNTRANSLATED code at 000201 -- the CPU stops here\n");
  EXPECT_EQ(cpu.sleeping, 1u);
  EXPECT_EQ(cpu.ccr & (CCR_I | CCR_UI), CCR_I | CCR_UI);
  EXPECT_EQ(cpu.pc, 0x0201u);
  EXPECT_EQ(cpu.states, 100) << "the clock runs on";

  // A pending interrupt does not wake it.
  per.ier = per.isr = 1;
  run(1000);
  EXPECT_EQ(cpu.sleeping, 1u);
  EXPECT_EQ(n_irq[1][4], 0u);
  EXPECT_EQ(cpu.states, 1100);
}

TEST_F(H8Cpu, UntranslatedReportsStopAfterTwenty) {
  make(true);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 25; ++i) {
    boot(0x400000 + 2 * u32(i));
    run(10);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 20u);
  EXPECT_NE(log.find("[H8] sub-CPU: UNTRANSLATED code at 400026"), std::string::npos);
  EXPECT_EQ(log.find("400028"), std::string::npos);
  EXPECT_EQ(vdl_h8_untranslated, 25u);
}

// ---- the run loop -----------------------------------------------------------------------
int entered;
h8r::task count_and_spin(u32) {
  ++entered;
  for (;;) {
    h8r::charge(4);
    co_await h8r::tick(0x0102);
  }
}

TEST_F(H8Cpu, NoBudgetRunsNothing) {
  routine(0x0100, count_and_spin);
  boot(0x0100);
  entered = 0;
  cpu.budget = 0;
  vdlsub_run(&cpu);
  EXPECT_EQ(entered, 0);
  cpu.budget = -5;
  vdlsub_run(&cpu);
  EXPECT_EQ(entered, 0);
  EXPECT_EQ(cpu.states, 0);
  cpu.budget = 10;
  vdlsub_run(&cpu);
  EXPECT_EQ(entered, 1);
  EXPECT_EQ(cpu.states, 12) << "passes of 4 states until the budget is used up";
  EXPECT_EQ(cpu.pc, 0x0102u);
}

s64 raised_at, taken_at;
h8r::task raise_then_spin(u32 entry) {
  h8r::andc(u8(~CCR_I));
  h8r::charge(10);
  per.ier = per.isr = 1;  // IRQ0 requests from here on
  raised_at = h8r::cpu->states;
  for (;;) {
    h8r::charge(4);
    co_await h8r::tick(entry + 0x10);
  }
}
h8r::task irq0_handler(u32) {
  taken_at = h8r::cpu->states;
  per.isr = 0;
  events.push_back("irq");
  // The stacked CCR word carries the CCR in both bytes; RTE takes the low one.
  const u32 sp = h8r::sp();
  events.push_back(std::to_string(peek16(sp)) + "/" + std::to_string(peek16(sp + 2)));
  poke16(sp, u16(peek16(sp) | 0xFF00));
  co_return h8r::rte();
}

TEST_F(H8Cpu, InterruptEnteredAfterTheSlice) {
  routine(0x0100, raise_then_spin);
  routine(0x0200, irq0_handler);
  poke16(4 * 2, 0x0200);  // vector 4: IRQ0
  boot(0x0100);
  cpu.er[7] = 0x8000;
  run(10000);
  ASSERT_EQ(n_irq[1][4], 1u);
  // Nothing else bounds the slice: it runs to 4,096 states, then the
  // handler is entered (12 states).
  EXPECT_LT(raised_at, 4096);
  EXPECT_GE(taken_at, 4096 + 12);
  EXPECT_LE(taken_at, 4096 + 4 + 12);
  ASSERT_EQ(events.size(), 2u);
  // The CCR (I clear, no flags) in both bytes, then the PC.
  EXPECT_EQ(events[1], "0/" + std::to_string(0x0110));
  EXPECT_EQ(cpu.ccr, 0x00) << "RTE took the low byte";
  EXPECT_EQ(cpu.er[7], 0x8000u);
  EXPECT_EQ(cpu.pc, 0x0110u);
}

// Interrupt entry in each mode, with flags set in the CCR: normal mode
// stacks the PC, then the CCR in both bytes of a word, and takes 12 states;
// advanced mode stacks the CCR in the top byte of the 32-bit PC and takes 14.
// The slice runs in steps of 4 states from the request to 4,096 or more.
u16 g_stacked[2];
h8r::task raise_with_flags(u32 entry) {
  h8r::andc(u8(~CCR_I));
  h8r::orc(CCR_N | CCR_C);
  h8r::charge(10);
  per.ier = per.isr = 1;
  raised_at = h8r::cpu->states;
  for (;;) {
    h8r::charge(4);
    co_await h8r::tick(entry + 0x10);
  }
}
h8r::task record_handler(u32) {
  taken_at = h8r::cpu->states;
  per.isr = 0;
  const u32 sp = h8r::sp();
  g_stacked[0] = peek16(sp);
  g_stacked[1] = peek16(sp + 2);
  co_return h8r::rte();
}

TEST_F(H8Cpu, InterruptEntryInEachMode) {
  const struct {
    bool advanced;
    u32 entry, handler;
    s64 cost;
    u16 first, second;  // the stacked words from the stack pointer up
  } rows[] = {
      {false, 0x0100, 0x0200, 12, 0x0909, 0x0110},
      {true, 0x012340, 0x020000, 14, 0x0901, 0x2350},
  };
  for (const auto& r : rows) {
    make(r.advanced);
    routine(r.entry, raise_with_flags);
    routine(r.handler, record_handler);
    if (r.advanced) {
      poke16(12 * 4, u16(r.handler >> 16));
      poke16(12 * 4 + 2, u16(r.handler));
    } else {
      poke16(4 * 2, u16(r.handler));
    }
    boot(r.entry);
    cpu.er[7] = r.advanced ? 0xFFFF00 : 0x8000;
    if (r.advanced) per.syscr |= 0x08;
    run(10000);
    const s64 slice_end = raised_at + 4 * ((4096 - raised_at + 3) / 4);
    EXPECT_EQ(taken_at, slice_end + r.cost) << r.advanced;
    EXPECT_EQ(g_stacked[0], r.first) << r.advanced;
    EXPECT_EQ(g_stacked[1], r.second) << r.advanced;
    EXPECT_EQ(cpu.ccr, CCR_N | CCR_C) << r.advanced << ": RTE restored the flags";
  }
}

// A main routine calls a subroutine that waits for a flag that only an
// interrupt handler sets; the handler runs between slices and the wait goes
// on where it stopped.
constexpr u32 kFlag = 0x9000;
h8r::task main_routine(u32) {
  using namespace h8r;
  er(7, 0x8000);
  r(4, 0x4444);
  andc(u8(~CCR_I));
  if (!co_await call(0x0300, 0x0106)) co_return;
  events.push_back("back " + std::to_string(r(4)) + " sp " + std::to_string(sp()));
  for (;;) co_await idle(0x0108, 4);
}
h8r::task waiter(u32) {
  using namespace h8r;
  events.push_back("wait");
  while (rd8(kFlag) == 0) co_await idle(0x0304, 10);
  events.push_back("seen at " + std::to_string(h8r::cpu->states >= 2000));
  co_return rts();
}
h8r::task flag_handler(u32) {
  using namespace h8r;
  push16(r(4));
  r(4, 0x9999);
  wr8(kFlag, 1);
  per.isr = 0;
  events.push_back("handler sp " + std::to_string(sp()));
  r(4, pop16());
  co_return rte();
}

TEST_F(H8Cpu, WaitSurvivesInterruptHandler) {
  routine(0x0100, main_routine);
  routine(0x0300, waiter);
  routine(0x0400, flag_handler);
  poke16(4 * 2, 0x0400);
  boot(0x0100);
  run(2000);
  EXPECT_EQ(events, std::vector<std::string>{"wait"});
  EXPECT_EQ(peek16(0x7FFE), 0x0106) << "return address on the stack";
  per.ier = per.isr = 1;
  run(5000);
  ASSERT_EQ(events.size(), 4u);
  // Return address (2) and the interrupt's PC and CCR (4) below 0x8000.
  EXPECT_EQ(events[1], "handler sp " + std::to_string(0x8000 - 2 - 4 - 2));
  EXPECT_EQ(events[2], "seen at 1");
  EXPECT_EQ(events[3], "back " + std::to_string(0x4444) + " sp " + std::to_string(0x8000));
}

// A callee that returns elsewhere (its return address changed on the stack):
// the caller ends, and the CPU continues at the new address.
h8r::task caller(u32) {
  using namespace h8r;
  er(7, 0x8000);
  if (!co_await call(0x0500, 0x0104)) {
    events.push_back("caller left");
    co_return;
  }
  events.push_back("caller resumed");
  co_return;
}
h8r::task redirect(u32) {
  using namespace h8r;
  wr16(sp(), 0x0600);
  co_return rts();
}
h8r::task elsewhere(u32) {
  events.push_back("elsewhere");
  for (;;) co_await h8r::idle(0x0602, 4);
}
// A jump into another routine that then returns to the jumper's caller.
h8r::task jumper(u32) {
  events.push_back("jumper");
  co_await h8r::go(0x0700);
  co_return;
}
h8r::task target(u32) {
  events.push_back("target");
  co_return h8r::rts();
}
h8r::task outer(u32) {
  using namespace h8r;
  er(7, 0x8000);
  if (!co_await call(0x0650, 0x0804)) co_return;
  events.push_back("outer resumed");
  for (;;) co_await idle(0x0806, 4);
}

TEST_F(H8Cpu, ReturnsElsewhereAndJumps) {
  routine(0x0100, caller);
  routine(0x0500, redirect);
  routine(0x0600, elsewhere);
  boot(0x0100);
  run(200);
  EXPECT_EQ(events, (std::vector<std::string>{"caller left", "elsewhere"}));

  events.clear();
  routine(0x0800, outer);
  routine(0x0650, jumper);
  routine(0x0700, target);
  boot(0x0800);
  run(200);
  EXPECT_EQ(events, (std::vector<std::string>{"jumper", "target", "outer resumed"}));
  EXPECT_EQ(cpu.er[7], 0x8000u);
}

// A call that finds the slice used up stops before the callee; the callee
// starts in the next slice.
h8r::task burn_then_call(u32) {
  using namespace h8r;
  er(7, 0x8000);
  charge(h8r::cpu->budget);
  if (!co_await call(0x0700, 0x0110)) co_return;
  events.push_back("after");
  for (;;) co_await idle(0x0112, 4);
}

TEST_F(H8Cpu, CallAtSliceEndSuspends) {
  routine(0x0100, burn_then_call);
  routine(0x0700, target);
  boot(0x0100);
  cpu.budget = 50;
  vdlsub_run(&cpu);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(cpu.pc, 0x0700u);
  EXPECT_EQ(peek16(0x7FFE), 0x0110);
  cpu.budget = 50;
  vdlsub_run(&cpu);
  EXPECT_EQ(events, (std::vector<std::string>{"target", "after"}));
}

TEST_F(H8Cpu, AdvancedInterruptEntryStacksCcrWithPc) {
  make(true);
  routine(0x012340, raise_then_spin);
  routine(0x020000, flag_handler);
  poke16(12 * 4, 0x0002);  // vector 12: IRQ0
  poke16(12 * 4 + 2, 0x0000);
  boot(0x012340);
  cpu.er[7] = 0xFFFF00;
  per.syscr |= 0x08;  // interrupt control without the UI mask
  run(5000);
  ASSERT_EQ(n_irq[0][12], 1u);
  // CCR (I clear) in the top byte, then the PC's bits 16-23 and 0-15.
  EXPECT_EQ(peek16(0xFFFF00 - 4), 0x0001);
  EXPECT_EQ(peek16(0xFFFF00 - 2), 0x2350);
  EXPECT_EQ(cpu.pc, 0x012350u);
  EXPECT_EQ(cpu.ccr & CCR_I, 0);
}

}  // namespace
