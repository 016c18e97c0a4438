// Test fixture for guest routines and the runtime: a fresh register file and
// guest memory, a large budget, an empty shadow stack, stubs for any routine
// address, and helpers to lay out guest memory and read it back. Guest memory
// starts zero but for the 64 KB below the stack top, which holds a non-zero
// pattern as a stack that earlier calls ran on does, so that a frame slot a
// routine reads without setting it first shows. A case fails when the
// runtime reports anything it did not declare: a trap or a jump the runtime
// cannot follow, an integer division by zero, an FP exception.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/guest.h"

struct guest_call_record {
  u32 addr;
  u32 a[4];
  u32 sp;
  u32 ra = 0;  // the return address: the call's jal is at ra - 8
  // The caller's state as the stub was entered, for the charge check to
  // place the call where its caller's path stands: the guest time, the
  // multiplies and divides run so far, the step address, the interrupt level.
  u64 cycles = 0;
  u32 mults = 0, divides = 0;
  u32 pc_at = 0;
  int irq = 0;
  // And as its body ended (`done`), with the calls recorded by then: what a
  // body runs (calls it makes) is the stub's, not its caller's.
  bool done = false;
  u64 cycles_out = 0;
  u32 mults_out = 0, divides_out = 0, calls_out = 0;
};

// Recorded calls, in order. Reading a call the list does not hold fails the
// case (and reads a blank record), so that a routine that made fewer calls
// than a case expects shows as a failure, not as a read past the list.
struct guest_call_list : std::vector<guest_call_record> {
  const guest_call_record& operator[](size_t i) const { return checked(i); }
  guest_call_record& operator[](size_t i) { return checked(i); }
  const guest_call_record& front() const { return checked(0); }
  const guest_call_record& back() const { return checked(size() - 1); }

 private:
  guest_call_record& checked(size_t i) const {
    static guest_call_record blank;
    if (i < size()) return const_cast<guest_call_record&>(data()[i]);
    ADD_FAILURE() << "call " << i << " read, " << size() << " recorded";
    blank = guest_call_record{};
    return blank;
  }
};

class GuestTest : public ::testing::Test {
 public:
  static constexpr u32 kHostSite = 0xFFFFFFF0u;  // ra of host calls: 0xFFFFFFF8

 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes every entry at `addr` run `body` (with the entry pc) and then
  // return to its caller like a guest routine does. Each call is recorded.
  void stub(u32 addr, std::function<void(u32 pc)> body = nullptr);
  // A stub that returns `v0` in v0.
  void stub_ret(u32 addr, u32 v0);
  const guest_call_list& calls() const { return calls_; }
  std::vector<u32> called_addrs() const;
  // The recorded calls of one address, and how many there were.
  guest_call_list calls_of(u32 addr) const {
    guest_call_list v;
    for (const auto& c : calls_)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  int count(u32 addr) const { return int(calls_of(addr).size()); }
  // A stub whose k-th call answers values[k] in v0 (the last one repeats).
  void stub_seq(u32 addr, std::vector<u32> values) {
    auto at = std::make_shared<size_t>(0);
    stub(addr, [at, values](u32) {
      g::r(g::V0, values.empty() ? 0u : values[std::min(*at, values.size() - 1)]);
      ++*at;
    });
  }

  // Calls a guest routine from the host as a JAL from a host call site;
  // returns false when the call did not come back by a guest return.
  bool run(u32 addr);
  // The budget a run of `addr` spends: the routine's own instructions plus 2
  // for the host call's jump and 2 for each stubbed callee's return, which is
  // what `cost` adds to a routine's own count.
  s32 spent(u32 addr) {
    const s32 before = kq_budget;
    EXPECT_TRUE(run(addr)) << std::hex << addr;
    return before - kq_budget;
  }
  static s32 cost(s32 own, s32 stub_calls = 0) { return own + 2 + 2 * stub_calls; }

  // Declares the runtime reports that the case provokes on purpose from here
  // on: `traps` trap reports and jumps the runtime cannot follow, `div0`
  // integer division-by-zero reports (a guest DIV or DIVU by 0 reports twice,
  // once for LO and once for HI), `fpe` FP exception reports. The counts are
  // exact: one report more or fewer fails the case. A declaration first
  // checks the reports since the case's start or the previous declaration
  // against what was declared for them (none before the first), so a table
  // declares before each row to have each row's count checked; a row that
  // calls SetUp again is checked there and declares after it, and a case
  // that sets a counter back by hand (to have the first reports logged)
  // declares after it too. Without a declaration a case must provoke none.
  void expect_reports(u32 traps, u32 div0 = 0, u32 fpe = 0);

  // Guest memory helpers (main RAM through the fast path, others decoded).
  void poke8(u32 a, u8 v) { g::wr8(a, v); }
  void poke16(u32 a, u16 v) { g::wr16(a, v); }
  void poke32(u32 a, u32 v) { g::wr32(a, v); }
  void pokef(u32 a, float v) { g::wr32(a, f32_bits(v)); }
  void poke_bytes(u32 a, const std::vector<u8>& bytes);
  void poke_str(u32 a, const char* s);
  u8 peek8(u32 a) { return g::rd8(a); }
  u16 peek16(u32 a) { return g::rd16(a); }
  u32 peek32(u32 a) { return g::rd32(a); }
  float peekf(u32 a) { return bits_f32(g::rd32(a)); }
  // Fills [a, a + n) with `canary` so that stray writes show.
  void fill(u32 a, u32 n, u8 canary);

  static constexpr u32 kStackTop = 0x803F0000u;

 private:
  // Compares the counters' moves since the last mark with the declared
  // numbers and fails the case on a difference.
  void check_reports();
  // Marks the counters as they stand and declares the moves expected from
  // here on.
  void mark_reports(u32 traps, u32 div0, u32 fpe);

  guest_call_list calls_;
  // The counters at the case's start or at the last declaration.
  u32 traps_at_ = 0, div0_at_ = 0, fpe_at_ = 0;
  // The declared moves since that mark.
  u32 traps_want_ = 0, div0_want_ = 0, fpe_want_ = 0;
  // Set up and not torn down yet: a second SetUp checks the counts first.
  bool armed_ = false;
};
