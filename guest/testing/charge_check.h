// Every call a family's tests make of a routine whose range the program's
// routine ranges give is held to that range under the charging rule of
// guest/README.md ("Charging the budget"), on whatever path the test takes.
//
// Each entry of a written routine runs through `measured`, which keeps the
// routine's own charge: the guest time from its entry to its exit less what
// the routines it enters (calls, tail jumps, interrupts) take, with the
// calls it makes, its multiplies and divides. A call's 4 is the caller's: 2
// for its jal pair, 2 for the callee's return. So a path of I instructions
// with k calls or jumps, m multiplies and d divides charges
//   own = I - 2 + 2k + 3m + 35d
// (a tail jump's pair is in I and has no return of its own, a computed jump
// likewise). The rule then asks:
//   - of a routine that runs straight through its range (`kStraightRoutines`):
//     I = N, the count of its range, on every call that returns;
//   - of any other: I <= N on every stretch of its path between two passes of
//     its loops (no instruction runs twice between two back edges), a loop
//     pass being what g::loop or g::tick marks; a stretch that holds p passes
//     charged at once (a delay loop) may take p N.
// A call that ends in an unwind (a stub returning straight to the test) is
// cut short: its last stretch is held to N without the return.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/registry.h"
#include "core/registry_hook.h"
#include "core/runtime.h"
#include "core/testing/guest_fixture.h"
#include "guest/testing/routine_ranges.h"

namespace charge_check {

// Routines without a decision in their range: each call that returns runs
// every instruction of it once.
inline constexpr u32 kStraightRoutines[] = {
    0x800098D0u, 0x8009BF0Cu, 0x800CF960u, 0x80024644u, 0x80025434u, 0x800255A0u, 0x800C7060u, 0x800C72B4u, 0x800C7380u,
    0x800C7BA0u, 0x800C7D2Cu, 0x800C81CCu, 0x800C82C0u, 0x800C82E4u, 0x800C9A00u, 0x800C9A18u, 0x800C9A98u, 0x800C9AB0u,
    0x800C9B30u, 0x800C9B48u, 0x800C9B58u, 0x800C9B64u, 0x800C9B78u, 0x800C9BC0u, 0x800C9BFCu, 0x800C9D48u, 0x800C9D60u,
    0x800C9D80u, 0x800C9DA4u, 0x800C9DACu, 0x800C9DB4u, 0x800C9DC4u, 0x800C9EDCu, 0x800C9EECu, 0x800C9EFCu, 0x800C9F58u,
    0x800CA2FCu, 0x8006FBB4u, 0x8007D204u, 0x8007DB24u, 0x8007FB98u, 0x80098244u, 0x8009858Cu, 0x800985C0u, 0x8009A150u,
    0x8009A17Cu, 0x8009A714u, 0x8009AA7Cu, 0x8009C670u, 0x8009CB8Cu, 0x800B3EA0u, 0x800C8594u, 0x800C8C30u, 0x800CA728u,
    0x800CA730u, 0x800CA738u, 0x800CAA1Cu, 0x800CAD6Cu, 0x800CADA8u, 0x800D5C5Cu, 0x800D5C7Cu, 0x800FDE54u, 0x800FDE74u,
    0x800961C8u, 0x800961ECu, 0x800CDC40u, 0x800E4A0Cu, 0x800E4A28u, 0x800E4A48u, 0x800E4A64u, 0x8009EBA8u, 0x800BA198u,
    0x800BA1A8u, 0x800BA5FCu, 0x800D14F8u, 0x800D150Cu, 0x800D1520u, 0x800D1550u, 0x800D17C8u, 0x80014E10u, 0x800BB67Cu,
    0x800BB900u, 0x800BA46Cu, 0x800BA4A0u, 0x800BA4ECu, 0x800BA51Cu, 0x800BE680u, 0x800BD6C4u, 0x800BD6DCu, 0x800BD6F4u,
    0x800BD70Cu, 0x800D257Cu, 0x80029F64u, 0x800D15C4u, 0x800D15E4u, 0x800D1604u, 0x800D1624u, 0x800D1670u,
};

// Routines whose charges are still off their ranges, by folder, not held
// yet: each is to be mended and taken off this list. None is left; a routine
// found off its range goes here (the array sized to its entries) until it is
// mended.
inline constexpr std::array<u32, 0> kPendingRoutines{};

// With VDL_CHARGE_PENDING set in the environment the pending routines are
// held too (to see what is left to mend).
inline const routine_ranges::range* range_of(u32 start) {
  static const bool hold_pending = std::getenv("VDL_CHARGE_PENDING") != nullptr;
  if (!hold_pending &&
      std::find(std::begin(kPendingRoutines), std::end(kPendingRoutines), start) != std::end(kPendingRoutines))
    return nullptr;
  const auto* b = std::begin(routine_ranges::kRanges);
  const auto* e = std::end(routine_ranges::kRanges);
  const auto* it = std::lower_bound(b, e, start, [](const routine_ranges::range& r, u32 a) { return r.start < a; });
  return it != e && it->start == start ? it : nullptr;
}
inline bool straight(u32 start) {
  return std::find(std::begin(kStraightRoutines), std::end(kStraightRoutines), start) != std::end(kStraightRoutines);
}

// What a call has taken so far, its callees' share left out.
struct tally {
  s64 own = 0;
  s64 calls = 0;
  s64 mults = 0;
  s64 divides = 0;
};

struct open_call {
  const kq_routine* routine;
  const routine_ranges::range* range;  // null: not held
  u32 entry;
  u64 at;  // guest time at entry
  u32 mults_at, divides_at, stubs_at;
  int irq_at;
  int depth;  // shadow-stack entry of the call that entered it
  // Taken by routines it entered: time, multiplies, divides, stub calls.
  u64 inner = 0;
  u32 inner_mults = 0, inner_divides = 0, inner_stubs = 0;
  s64 entered = 0;  // routines it entered by call or jump
  tally stretch;    // the tally at its last loop pass
  u32 passes = 0;   // loop passes since that stretch began
};

inline std::vector<open_call> stack;
inline const guest_call_list* stub_log = nullptr;
inline std::set<u32> reported;  // routines reported in this case
inline std::vector<std::string> faults;
inline bool armed = false;  // between arm() and disarm()

inline tally now_of(const open_call& c) {
  tally t;
  t.own = s64(vdl_cycles_now() - c.at - c.inner);
  const u32 stubs = stub_log ? u32(stub_log->size()) : 0u;
  t.calls = c.entered + s64(stubs - c.stubs_at - c.inner_stubs);
  t.mults = s64(kq_n_mults - c.mults_at - c.inner_mults);
  t.divides = s64(kq_n_divides - c.divides_at - c.inner_divides);
  return t;
}
inline tally minus(const tally& a, const tally& b) {
  return {a.own - b.own, a.calls - b.calls, a.mults - b.mults, a.divides - b.divides};
}
// Instructions of a stretch: its charge less the callees' returns and the
// multiplies' and divides' extra cycles.
inline s64 instructions(const tally& t) { return t.own - 2 * t.calls - 3 * t.mults - 35 * t.divides; }

inline void fault(const open_call& c, const char* what, s64 took, s64 want) {
  if (!reported.insert(c.routine->start).second) return;
  char line[200];
  std::snprintf(line, sizeof line, "%08X (range %u, entered at %08X): %s %lld instructions, %s %lld", c.routine->start,
                c.range->count, c.entry, what, (long long)took, want >= 0 ? "range gives" : "at most",
                (long long)(want < 0 ? -want : want));
  faults.push_back(line);
}

inline void passes_seen(u32 passes) {
  if (stack.empty() || passes == 0) return;
  open_call& c = stack.back();
  if (!c.range) return;
  const tally now = now_of(c);
  const s64 took = instructions(minus(now, c.stretch));
  if (took > s64(passes) * c.range->count) fault(c, "a loop pass takes", took, -s64(passes) * c.range->count);
  c.stretch = now;
  c.passes += passes;
}

inline void measured(u32 pc) {
  const kq_routine* r = kq_routine_at(pc);
  if (!r) return;
  if (!armed) {  // outside a case's SetUp and TearDown: run as it stands
    r->fn(pc);
    return;
  }
  if (!stack.empty() && kq_in_irq == stack.back().irq_at) ++stack.back().entered;
  open_call c{};
  c.routine = r;
  c.range = range_of(r->start);
  c.entry = pc;
  c.at = vdl_cycles_now();
  c.mults_at = kq_n_mults;
  c.divides_at = kq_n_divides;
  c.stubs_at = stub_log ? u32(stub_log->size()) : 0u;
  c.irq_at = kq_in_irq;
  c.depth = sh_n - 1;
  stack.push_back(c);
  r->fn(pc);
  open_call done = stack.back();
  stack.pop_back();
  const tally all = now_of(done);
  if (!stack.empty()) {
    open_call& up = stack.back();
    up.inner += vdl_cycles_now() - done.at;
    up.inner_mults += kq_n_mults - done.mults_at;
    up.inner_divides += kq_n_divides - done.divides_at;
    up.inner_stubs += (stub_log ? u32(stub_log->size()) : 0u) - done.stubs_at;
  }
  if (!done.range) return;
  const bool returned = sh_target == done.depth;
  // The return's pair, charged by the call that entered it; a tail jump
  // has none, and its pair is among the calls.
  const s64 last = instructions(minus(all, done.stretch)) + (returned ? 2 : 0);
  const s64 n = done.range->count;
  if (returned && straight(done.routine->start) && done.entry == done.routine->start && done.passes == 0) {
    if (last != n) fault(done, "a call runs", last, n);
  } else if (last > n) {
    fault(done, done.passes ? "the path after its last loop pass takes" : "a call takes", last, -n);
  }
}

inline void report();
// Turned on for a case (what an earlier row of its table left is reported
// first; what ran outside a case is dropped): every written routine's
// entries measured from here.
inline void arm(const guest_call_list* log) {
  if (armed) report();
  armed = true;
  static bool wrapped = false;
  if (!wrapped) {
    kq_set_entry_wrap(measured);
    wrapped = true;
  }
  g::loop_seen = passes_seen;
  stub_log = log;
  stack.clear();
  reported.clear();
  faults.clear();
}
// The faults seen since arm(), reported as failures of the case.
inline void report() {
  for (const std::string& f : faults) ADD_FAILURE() << "charge: " << f;
  faults.clear();
  reported.clear();
}
inline void disarm() {
  report();
  armed = false;
  g::loop_seen = nullptr;
  stub_log = nullptr;
  stack.clear();
}

}  // namespace charge_check
