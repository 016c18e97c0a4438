// The charge check's hold on a call that charges by address: each slip it
// is there to see (a word charged beside the stretches or one short, a gap
// in a routine that runs straight, two stretches over one word, a stretch
// outside the routine's range) is a fault, and the path as the rule asks is
// none. The calls are made up around 0x80012FE4, a routine of 8 words
// (0x80012FE4-0x80013000) listed straight, and the decision routine
// 0x800B42D4 (0x800B42D4-0x800B434C); and the hold of a path to its range
// where a routine runs past it into code another routine's range holds.
// From below: a made-up path through a routine that charges by count, run
// with the vocabulary (its charges, the words it declares left out, its loop
// passes), is held to every word of its range; a path that charges by
// address names or declares every word of its range.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/registry.h"
#include "guest/testing/charge_check.h"
#include "guest/testing/made_up_call.h"
#include "guest/testing/routine_test.h"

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

// A made-up call of a routine the check measures, its path run by `path`
// with the vocabulary: the faults the check finds as it returns.
class ChargeCheckBelow : public GuestRoutineTest {
 protected:
  static std::vector<std::string> faults_of(u32 start, const std::function<void()>& path) {
    return made_up_call::faults_of(start, path);
  }
  static void expect_fault(const std::vector<std::string>& f, const char* fault) {
    made_up_call::expect_fault(f, fault);
  }
};

// 0x800CF428 (0x800CF428-0x800CF454, 12 words, one decision): a path charges
// its words less the return's pair (charged by the call that entered it).
TEST_F(ChargeCheckBelow, APathOfADecisionRunsOrDeclaresEveryWord) {
  ASSERT_TRUE(charge_check::below_held(0x800CF428u));
  struct made_up_path {
    const char* what;
    int charged, left_out;
    bool fault;
  };
  const made_up_path paths[] = {
      {"runs every word", 10, 0, false},
      {"declares the word it leaves out", 9, 1, false},
      {"a word short (-1)", 8, 1, true},
      {"a word too many, under the range (+1)", 10, 1, true},
      {"leaves a word out and declares nothing", 9, 0, true},
      {"declares a word more than it leaves out", 9, 2, true},
  };
  for (const made_up_path& p : paths) {
    SCOPED_TRACE(p.what);
    const std::vector<std::string> f = faults_of(0x800CF428u, [&] {
      g::charge(p.charged);
      if (p.left_out) gx::skips(p.left_out);
    });
    EXPECT_EQ(!f.empty(), p.fault) << (f.empty() ? "" : f[0]);
    if (p.fault && !f.empty()) {
      EXPECT_NE(f[0].find("words of 12 accounted for"), std::string::npos) << f[0];
    }
  }
}

// A loop in the range of 0x80012C1C (37 words): 5 words before it, a pass of
// 11 (a test of 3, a body of 8 with its branch back), 21 after it with the
// return. Each pass that goes round again is marked with its 11 words; the
// pass that leaves runs the test and declares the body left out.
TEST_F(ChargeCheckBelow, ALoopPassRunsThePassWords) {
  ASSERT_TRUE(charge_check::below_held(0x80012C1Cu));
  struct made_up_loop {
    const char* what;
    int again;    // passes that go round again
    int planted;  // the pass whose mark charges `slip` more
    int slip;
    int pass_left_out = 0;  // words the planted pass declares left out
    const char* fault = nullptr;
  };
  const made_up_loop loops[] = {
      {"no pass goes round again", 0, -1, 0},
      {"two passes go round again", 2, -1, 0},
      {"a pass declares what it leaves out", 2, 1, -2, 2},
      {"-1 in the second pass", 2, 1, -1, 0, "a loop pass of 11 words runs 10 instructions"},
      {"+1 in the second pass", 2, 1, 1, 0, "a loop pass of 11 words runs 12 instructions"},
      {"-1 in the first pass", 2, 0, -1, 0, "words of 37 accounted for"},
      {"+1 in the first pass", 2, 0, 1, 0, "words of 37 accounted for"},
  };
  for (const made_up_loop& l : loops) {
    SCOPED_TRACE(l.what);
    const std::vector<std::string> f = faults_of(0x80012C1Cu, [&] {
      g::charge(5);
      for (int i = 0; i < l.again; ++i) {
        g::charge(3);
        if (i == l.planted && l.pass_left_out) gx::skips(l.pass_left_out);
        gx::loop_pass(8 + (i == l.planted ? l.slip : 0), 11);
      }
      g::charge(3);
      gx::skips(8);
      g::charge(19);
    });
    expect_fault(f, l.fault);
  }
}

// Two loops in a row in the same 37 words, each with a pass of 11 words (a
// test of 3, a body of 8): 5 words before them, 10 after with the return.
// Their marks stand at two places, so the first pass of the second loop,
// which also runs the first loop's leaving test, is no pass between two
// marks of one loop; a slip in a later pass of either is still seen.
TEST_F(ChargeCheckBelow, TwoLoopsInARowWithEqualPassesAreTwoLoops) {
  ASSERT_TRUE(charge_check::below_held(0x80012C1Cu));
  struct made_up_loops {
    const char* what;
    int slip_first, slip_second;  // on the second pass of each loop
    const char* fault;
  };
  const made_up_loops cases[] = {
      {"both loops run their passes", 0, 0, nullptr},
      {"-1 in the first loop's second pass", -1, 0, "a loop pass of 11 words runs 10 instructions"},
      {"+1 in the second loop's second pass", 0, 1, "a loop pass of 11 words runs 12 instructions"},
  };
  for (const made_up_loops& l : cases) {
    SCOPED_TRACE(l.what);
    const std::vector<std::string> f = faults_of(0x80012C1Cu, [&] {
      g::charge(5);
      for (int i = 0; i < 2; ++i) {
        g::charge(3);
        gx::loop_pass(8 + (i == 1 ? l.slip_first : 0), 11);
      }
      g::charge(3);
      gx::skips(8);
      for (int i = 0; i < 3; ++i) {
        g::charge(3);
        gx::loop_pass(8 + (i == 1 ? l.slip_second : 0), 11);
      }
      g::charge(3);
      gx::skips(8);
      g::charge(8);
    });
    expect_fault(f, l.fault);
  }
}

// The same range with the two loops' passes ended at one place (a loop
// written out twice, or a helper that runs both): the pass that leaves the
// first loop is told there (gx::pass_end), so the second loop's first
// pass, which holds the first loop's leaving words, is no pass between two
// of its marks; a slip in the second loop's later pass is still seen.
TEST_F(ChargeCheckBelow, APassThatLeavesItsLoopEndsTheLoop) {
  ASSERT_TRUE(charge_check::below_held(0x80012C1Cu));
  for (const int slip : {0, -1}) {
    SCOPED_TRACE(slip);
    const std::vector<std::string> f = faults_of(0x80012C1Cu, [&] {
      g::charge(5);
      const u32 passes[2] = {3, 4};
      for (int loop = 0; loop < 2; ++loop)
        for (u32 i = 0; i < passes[loop]; ++i) {
          g::charge(3 + (loop == 1 && i == 2 ? slip : 0));
          gx::pass_end(i + 1 < passes[loop], 8, 11);
        }
      g::charge(8);
    });
    expect_fault(f, slip == 0 ? nullptr : "a loop pass of 11 words runs 10 instructions");
  }
}

// By its places: each call of 0x800CF428 (12 words) that returns records
// what it charged at each place of the sources, a place's k-th charge since
// a loop pass a place of its own, so that the paths' places add up over the
// calls: 4 at the test, then either the early return or a step of 2 made
// twice by one helper and a store of 2; 4 + 2 + 2 + 2 and the return's 2
// are the 12 words.
TEST_F(ChargeCheckBelow, APathsChargesAreRecordedByTheirPlaces) {
  charge_check::place_records.clear();
  const auto step = [] { g::charge(2); };
  bool early = true;
  const auto path = [&] {
    g::charge(4);
    if (early) return;
    step();
    step();
    g::charge(2);
  };
  faults_of(0x800CF428u, path);
  early = false;
  faults_of(0x800CF428u, path);
  ASSERT_EQ(charge_check::place_records.count(0x800CF428u), 1u);
  const charge_check::place_record& r = charge_check::place_records[0x800CF428u];
  EXPECT_EQ(r.calls, 2u);
  EXPECT_EQ(r.off, 0u);
  EXPECT_EQ(r.words, 12);
  ASSERT_EQ(r.places.size(), 4u);  // the test, the helper's step twice, the store
  s64 words = 2;
  std::set<u32> repeats;
  for (const auto& [at, amounts] : r.places) {
    ASSERT_EQ(amounts.size(), 1u);
    words += *amounts.begin();
    repeats.insert(std::get<2>(at));
  }
  EXPECT_EQ(words, 12);
  EXPECT_EQ(repeats, (std::set<u32>{0, 1}));

  // A loop pass starts the count of each place's charges again: the passes'
  // places are the first pass's. A place that charges two amounts in one
  // call, and a charge made where the check sees no place, are told.
  charge_check::place_records.clear();
  faults_of(0x80012C1Cu, [] {
    for (int i = 0; i < 3; ++i) {
      g::charge(3);
      gx::loop_pass(8, 11);
    }
  });
  faults_of(0x80012C1Cu, [] {
    for (int i = 0; i < 2; ++i) {
      g::charge(3 + i);
      gx::loop_pass(8, 11);
    }
  });
  faults_of(0x80012C1Cu, [] { kq_budget -= 5; });
  const charge_check::place_record& l = charge_check::place_records[0x80012C1Cu];
  EXPECT_EQ(l.calls, 3u);
  EXPECT_EQ(l.off, 2u);            // the place of two amounts, the charge outside any place
  ASSERT_EQ(l.places.size(), 4u);  // each loop's test and pass charge
  for (const auto& [at, amounts] : l.places)
    EXPECT_EQ(std::get<2>(at), 0u);  // every pass's charges are its first pass's places
  charge_check::place_records.clear();
}

// By address, 0x800B42D4 (0x800B42D4-0x800B434C, 31 words): the path that
// takes the flag's branch declares the stretch it leaves out.
TEST(ChargeCheck, APathByAddressNamesOrDeclaresEveryWord) {
  struct made_up {
    const char* what;
    std::vector<stretch> path;
    std::vector<charge_check::left_out> skipped;
    s64 by_count;
    bool fault;
  };
  const std::vector<stretch> taken = {at(0x800B42D4u, 0x800B42E0u), at(0x800B42E4u, 0x800B42F0u),
                                      exit_at(0x800B4338u, 0x800B434Cu)};
  const made_up cases[] = {
      {"the branch's stretch declared", taken, {{0x800B42F4u, 0x800B4334u}}, 0, false},
      {"the branch's words declared by count", taken, {}, 17, false},
      {"nothing declared", taken, {}, 0, true},
      {"a word short of the branch's stretch", taken, {{0x800B42F4u, 0x800B4330u}}, 0, true},
      {"a call's pair between its stretches",
       {at(0x800B42D4u, 0x800B42FCu), call_pair(0x800B4300u), exit_at(0x800B4308u, 0x800B434Cu)},
       {},
       0,
       false},
      {"one word of the stretches left unnamed",
       {at(0x800B42D4u, 0x800B42F8u), call_pair(0x800B4300u), exit_at(0x800B4308u, 0x800B434Cu)},
       {},
       0,
       true},
  };
  for (const made_up& m : cases) {
    SCOPED_TRACE(m.what);
    charge_check::open_call c{};
    c.routine = kq_routine_at(0x800B42D4u);
    ASSERT_TRUE(c.routine);
    c.range = charge_check::range_of(0x800B42D4u);
    ASSERT_NE(c.range, nullptr);
    c.entry = 0x800B42D4u;
    c.path = m.path;
    c.by_address = true;
    c.skipped = m.skipped;
    c.left_out_by_count = m.by_count;
    charge_check::faults.clear();
    charge_check::reported.clear();
    EXPECT_EQ(charge_check::hold_named_range(c), !m.fault)
        << (charge_check::faults.empty() ? "" : charge_check::faults[0]);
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
