// The charge check's hold on a call that charges by address: each slip it
// is there to see (a word charged beside the stretches or one short, a gap
// in a routine that runs straight, two stretches over one word, a stretch
// outside the routine's range) is a fault, and the path as the rule asks is
// none. The calls are made up around 0x80012FE4, a routine of 8 words
// (0x80012FE4-0x80013000) listed straight, and the decision routine
// 0x800B42D4 (0x800B42D4-0x800B434C); and the hold of a path to its range
// where a routine runs past it into code another routine's range holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/registry.h"
#include "guest/testing/charge_check.h"

namespace {

using charge_check::stretch;

struct made_up {
  const char* what;
  u32 start;
  std::vector<stretch> path;
  s64 charged;        // the routine's own charge less its calls' 2 each
  const char* fault;  // what the fault says, or null for none
  s64 calls = 0;
};

constexpr stretch at(u32 first, u32 last, u32 pass = 0) { return {first, last, pass, true, false}; }
constexpr stretch exit_at(u32 first, u32 last) { return {first, last, 0, true, true}; }
constexpr stretch call_pair(u32 site) { return {site, site + 4, 0, true, false}; }

// A call's own charge holds 2 for each call pair (its jal and delay slot;
// the callee's return is set apart by the check).
const made_up kCases[] = {
    {"straight, one exit stretch over the range", 0x80012FE4u, {exit_at(0x80012FE4u, 0x80013000u)}, 6, nullptr},
    {"straight, two stretches that meet",
     0x80012FE4u,
     {at(0x80012FE4u, 0x80012FF0u), exit_at(0x80012FF4u, 0x80013000u)},
     6,
     nullptr},
    {"a word charged beside the stretches",
     0x80012FE4u,
     {exit_at(0x80012FE4u, 0x80013000u)},
     7,
     "charges 9 instructions for stretches of 8 words"},
    {"a word short of the stretches",
     0x80012FE4u,
     {exit_at(0x80012FE4u, 0x80013000u)},
     5,
     "charges 7 instructions for stretches of 8 words"},
    {"straight, a word left out between two stretches",
     0x80012FE4u,
     {at(0x80012FE4u, 0x80012FECu), exit_at(0x80012FF4u, 0x80013000u)},
     5,
     "leave a gap at 80012FF0"},
    {"straight, the last word left out",
     0x80012FE4u,
     {exit_at(0x80012FE4u, 0x80012FFCu)},
     5,
     "leave a gap at 80013000"},
    {"straight, the first word left out",
     0x80012FE4u,
     {exit_at(0x80012FE8u, 0x80013000u)},
     5,
     "leave a gap at 80012FE4"},
    {"two stretches over one word",
     0x80012FE4u,
     {at(0x80012FE4u, 0x80012FF0u), exit_at(0x80012FF0u, 0x80013000u)},
     7,
     "80012FE4-80012FF0 and 80012FF0-80013000 overlap"},
    {"a stretch past the routine's last word",
     0x80012FE4u,
     {exit_at(0x80012FE4u, 0x80013004u)},
     7,
     "80012FE4-80013004 lies outside its range 80012FE4-80013000"},
    {"a stretch before the routine's start",
     0x80012FE4u,
     {exit_at(0x80012FE0u, 0x80013000u)},
     7,
     "80012FE0-80013000 lies outside its range"},
    // A routine with decisions: a taken branch leaves words out.
    {"decisions: the frame, the flag test, the exit",
     0x800B42D4u,
     {at(0x800B42D4u, 0x800B42E0u), at(0x800B42E4u, 0x800B42F0u), exit_at(0x800B4338u, 0x800B434Cu)},
     12,
     nullptr},
    {"decisions: a call's pair between its stretches",
     0x800B42D4u,
     {at(0x800B42D4u, 0x800B42FCu), call_pair(0x800B4300u), exit_at(0x800B4308u, 0x800B434Cu)},
     29,
     nullptr,
     1},
    {"decisions: a stretch over a call's pair",
     0x800B42D4u,
     {at(0x800B42D4u, 0x800B4300u), call_pair(0x800B4300u), exit_at(0x800B4308u, 0x800B434Cu)},
     30,
     "800B42D4-800B4300 and 800B4300-800B4304 overlap",
     1},
    {"decisions: a word charged twice",
     0x800B42D4u,
     {at(0x800B42D4u, 0x800B42E0u), at(0x800B42E4u, 0x800B42F0u), exit_at(0x800B4338u, 0x800B434Cu)},
     13,
     "charges 15 instructions for stretches of 14 words"},
    // Two passes of a loop may name the same words; one pass may not.
    {"one stretch in two loop passes",
     0x800B42D4u,
     {at(0x800B42D4u, 0x800B42E0u, 0), at(0x800B42D4u, 0x800B42E0u, 1), exit_at(0x800B4338u, 0x800B434Cu)},
     12,
     nullptr},
};

TEST(ChargeCheck, HoldsACallThatChargesByAddressToItsStretches) {
  for (const made_up& m : kCases) {
    SCOPED_TRACE(m.what);
    charge_check::open_call c{};
    c.routine = kq_routine_at(m.start);
    ASSERT_TRUE(c.routine && c.routine->start == m.start);
    c.range = charge_check::range_of(m.start);
    c.entry = m.start;
    c.path = m.path;
    c.by_address = true;
    for (const stretch& s : m.path) c.passes = std::max(c.passes, s.pass);
    charge_check::tally all;
    all.calls = m.calls;
    all.own = m.charged + 2 * m.calls;
    charge_check::faults.clear();
    charge_check::reported.clear();
    charge_check::hold_stretches(c, all, true);
    if (!m.fault) {
      EXPECT_TRUE(charge_check::faults.empty()) << charge_check::faults.front();
    } else {
      ASSERT_EQ(charge_check::faults.size(), 1u);
      EXPECT_NE(charge_check::faults.front().find(m.fault), std::string::npos) << charge_check::faults.front();
    }
  }
  charge_check::faults.clear();
  charge_check::reported.clear();
}

// A switch's case runs past its range into the return its switch's cases
// share: 0x8011936C (6 words, 0x8011936C-0x80119380) on through the jr ra
// and delay slot at 0x80119424-0x80119428, 8 instructions in all. Only the
// routines that run into such code are given its words: 0x80012FE4
// (8 words, straight) and the switch 0x8011934C itself (8 words,
// 0x8011934C-0x80119368) keep their ranges.
TEST(ChargeCheck, ACaseIsHeldToItsRangeAndTheSharedReturnItRunsInto) {
  struct made_up_path {
    u32 start;
    s64 ran;
    bool fault;
  };
  const made_up_path paths[] = {
      {0x8011936Cu, 8, false},  {0x8011936Cu, 9, true},  {0x8011936Cu, 7, false},
      {0x80119674u, 8, false},  {0x80119674u, 9, true},   // the raise switch's case 0x80119674, 6 words
      {0x801196FCu, 16, false}, {0x801196FCu, 17, true},  // its case 0x801196FC, 14 words
      {0x8011934Cu, 8, false},  {0x8011934Cu, 9, true},  {0x8011934Cu, 10, true},
      {0x80012FE4u, 8, false},  {0x80012FE4u, 10, true},
  };
  for (const made_up_path& p : paths) {
    SCOPED_TRACE(testing::Message() << std::hex << p.start << std::dec << " running " << p.ran);
    charge_check::open_call c{};
    c.routine = kq_routine_at(p.start);
    ASSERT_TRUE(c.routine && c.routine->start == p.start);
    c.range = charge_check::range_of(p.start);
    ASSERT_NE(c.range, nullptr);
    c.entry = p.start;
    charge_check::faults.clear();
    charge_check::reported.clear();
    charge_check::hold_range(c, p.ran, true);
    EXPECT_EQ(!charge_check::faults.empty(), p.fault) << (charge_check::faults.empty() ? "" : charge_check::faults[0]);
  }
  charge_check::faults.clear();
  charge_check::reported.clear();
}

// A routine without a range of its own is bounded by the next routine's
// start: 0x80012FE4 by 0x80013004, eight words.
TEST(ChargeCheck, ARoutineWithoutARangeEndsBeforeTheNextRoutine) {
  const routine_ranges::range* r = charge_check::range_of(0x80012FE4u);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->last, 0x80013000u);
  EXPECT_EQ(r->count, 8u);
}

}  // namespace
