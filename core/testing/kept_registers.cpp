// The check that every written routine gives its caller back the registers
// the calling convention keeps, and the entries exempt from it.
#include "core/testing/kept_registers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <set>

#include "core/entry_check.h"
#include "core/guest.h"
#include "core/registry.h"
#include "core/runtime.h"

namespace kept_registers {
namespace {

constexpr int kKept[] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5, g::S6, g::S7, g::FP, g::SP, g::GP};
constexpr int kCount = int(std::size(kKept));
constexpr const char* kNames[kCount] = {"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "fp", "sp", "gp"};

constexpr u32 kAll = (1u << kCount) - 1u;

// Entries whose return leaves kept registers other than they found them, as
// the program means it to: the entries [first, last] of one routine or of a
// run of routines, or only the interior entries (no routine's start) there.
struct exemption {
  u32 first, last;
  u32 changed;  // bits of kKept
  bool interior = false;
};
constexpr exemption kExempt[] = {
    // The exception entry gives the interrupted code the registers of the
    // exception frame, which the handlers it calls may change.
    {0x80000180u, 0x80000180u, kAll},
    // Main's epilogue: no path of main reaches it; it reloads ra and s0 from a
    // frame it never opened and closes it.
    {0x80000698u, 0x80000698u, kAll},
    // The page switch's case bodies and their common end: reached by the
    // switch's table jump, they run on the frame the switch opened and close it.
    {0x80026764u, 0x8002680Cu, kAll},
    // The emitter handler's interior entries, reached through its table
    // jumps: they run on the frame and registers its start set up.
    {0x8006A868u, 0x8006C908u, kAll},
    // The launch blocks and the release path of the two flight step routines,
    // reached through their dispatch tables from the routine's own start: they
    // run on the frame it opened and close it.
    {0x800712F0u, 0x80071354u, kAll},
    {0x80071870u, 0x80072404u, kAll},
    // The sound cue's case blocks, reached through its jump table on the frame
    // its start opened.
    {0x800831D8u, 0x80083250u, kAll},
    // The state stubs and their pickers, resumed at their call's return
    // address: the interior entry only closes the frame their start opened.
    {0x80088180u, 0x800885C4u, kAll, true},
    {0x80089A70u, 0x80089C74u, kAll, true},
    // The display halt's epilogue, entered by a jump from the halt on its frame.
    {0x8008D554u, 0x8008D554u, kAll},
    // The reset: it sets up the monitor's stack and globals and has no caller
    // to go back to.
    {0xBFC00000u, 0xBFC00000u, kAll},
    // The monitor's long jump: s0-s7, sp and fp from the jump buffer.
    {0xBFC00C94u, 0xBFC00C94u, kAll},
    // The exception return, which enters the monitor through its jump buffer
    // unless the handler's result is 0.
    {0xBFC00F20u, 0xBFC00F20u, kAll},
    // The monitor's resume: every register from the saved context.
    {0xBFC01030u, 0xBFC01054u, kAll},
    // A service call's completion path, reached by a long jump into the
    // waiting call's resume buffer.
    {0xBFC0138Cu, 0xBFC0138Cu, kAll},
    // The monitor start, entered by a jump from the reset: its own gp and
    // stack.
    {0xBFC03740u, 0xBFC03740u, kAll},
};

struct values {
  u32 v[kCount];
};
values now() {
  values s{};
  for (int i = 0; i < kCount; ++i) s.v[i] = g::r(kKept[i]);
  return s;
}

std::vector<std::string> faults;
// The shadow-stack entry an unwind that began below the routines still
// running returns to, or -1: the routine whose call it is comes back
// through no return of its own.
int unwind_to = -1;
std::set<u32> reported;  // entries reported since the last take()
bool armed = false;

void entered(u32 pc) {
  const kq_routine* r = kq_routine_at(pc);
  if (!r) return;
  if (!armed) {
    kq_run_entry(pc);
    return;
  }
  const values in = now();
  const int depth = sh_n - 1;  // the shadow-stack entry of the call that entered it
  kq_run_entry(pc);
  if (sh_target != depth) {  // an unwind passes on past its caller
    unwind_to = sh_target;
    return;
  }
  if (unwind_to == depth) {  // it lands at this routine's caller
    unwind_to = -1;
    return;
  }
  unwind_to = -1;
  const values out = now();
  const u32 skip = exempt_of(pc);
  for (int i = 0; i < kCount; ++i) {
    if (in.v[i] == out.v[i] || (skip & (1u << i))) continue;
    if (!reported.insert(pc).second) return;
    char line[160];
    std::snprintf(line, sizeof line, "%08X (entered at %08X): %s came back 0x%08X, was 0x%08X at the entry", r->start,
                  pc, kNames[i], out.v[i], in.v[i]);
    faults.push_back(line);
    return;
  }
}

void report() {
  for (const std::string& f : take()) ADD_FAILURE() << "kept registers: " << f;
}

}  // namespace

u32 exempt_of(u32 entry) {
  const kq_routine* r = kq_routine_at(entry);
  const bool interior = r && r->start != entry;
  u32 changed = 0;
  for (const exemption& e : kExempt)
    if (entry >= e.first && entry <= e.last && (interior || !e.interior)) changed |= e.changed;
  return changed;
}

void unwinding(int target) { unwind_to = target; }

void seed() {
  for (int i = 0; i < kCount; ++i)
    if (kKept[i] != g::SP) g::r(kKept[i], 0x5EED0000u + 0x1111u * u32(i + 1));
}

void arm(bool seeded) {
  if (armed) report();
  static bool set = false;
  if (!set) {
    kq_set_entry_check(entered);
    set = true;
  }
  armed = true;
  unwind_to = -1;
  take();
  if (seeded) seed();
}

void disarm() {
  report();
  armed = false;
}

std::vector<std::string> take() {
  std::vector<std::string> f;
  f.swap(faults);
  reported.clear();
  return f;
}

}  // namespace kept_registers
