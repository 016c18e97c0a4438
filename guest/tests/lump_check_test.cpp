// The charge check's hold on where a path's words are charged: between two
// places a path passes (its entry, a step's address, a call's pair, a
// stretch, its return) it charges at most the words between them unless a
// loop pass is marked there; and a stretch declared left out holds no word
// the same pass runs, nor does a path declare more words than its places
// leave. The paths are made up on the ranges of 0x800CF428
// (0x800CF428-0x800CF454, 12 words), 0x80012C1C (37 words, a loop) and
// 0x800B42D4 (0x800B42D4-0x800B434C, 31 words, charged by address).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/registry.h"
#include "guest/boot/boot_support.h"
#include "guest/testing/charge_check.h"
#include "guest/testing/made_up_call.h"
#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kCallee = 0x80012FE4u;  // answered by a stub
// A host stand-in that jumps on to the routine at 0xBFC01F3C, which returns
// to the stand-in's caller.
constexpr u32 kStandIn = 0x80700000u;

class LumpCheck : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kCallee);
  }
  static std::vector<std::string> faults_of(u32 start, const std::function<void()>& path) {
    return made_up_call::faults_of(start, path);
  }
  static void expect_fault(const std::vector<std::string>& f, const char* fault) {
    made_up_call::expect_fault(f, fault);
  }
};

struct made_up {
  const char* what;
  std::function<void()> path;
  const char* fault;
};

// By count: 4 words to the step at 0x800CF438, a branch there over the
// step 0x800CF440-0x800CF444 (2 words), 2 words from 0x800CF448 and the
// return (0x800CF450-0x800CF454).
TEST_F(LumpCheck, APathChargesTheWordsBetweenItsPlacesWhereItRunsThem) {
  ASSERT_TRUE(charge_check::lump_held(0x800CF428u));
  const made_up cases[] = {
      {"each step charged where it runs",
       [] {
         g::charge(4);
         g::pc(0x800CF438u);
         g::charge(2);
         g::pc(0x800CF440u);
         g::charge(2);
         g::pc(0x800CF448u);
         g::charge(2);
       },
       nullptr},
      {"the branch taken, its step declared left out where it is left",
       [] {
         g::charge(4);
         g::pc(0x800CF438u);
         g::charge(2);
         gx::skips(2);
         g::pc(0x800CF448u);
         g::charge(2);
       },
       nullptr},
      {"the step's words charged at the entry on every path (a lump)",
       [] {
         g::charge(6);
         g::pc(0x800CF438u);
         g::charge(2);
         gx::skips(2);
         g::pc(0x800CF448u);
         g::charge(0);
       },
       "charges 6 instructions between the places at 800CF428 and 800CF438, 4 words apart"},
      {"a word more before the step (+1)",
       [] {
         g::charge(5);
         g::pc(0x800CF438u);
         g::charge(2);
         gx::skips(3);
         g::pc(0x800CF448u);
         g::charge(2);
       },
       "charges 5 instructions between the places at 800CF428 and 800CF438, 4 words apart: 1 more"},
      {"a charge moved from the branch to before it, on the path that runs the branch",
       [] {
         g::charge(4);
         g::pc(0x800CF438u);
         g::charge(4);  // the step's 2 among them
         g::pc(0x800CF440u);
         g::charge(0);
         g::pc(0x800CF448u);
         g::charge(2);
       },
       "between the places at 800CF438 and 800CF440, 2 words apart"},
      {"the words after the last place charged past the return",
       [] {
         g::charge(4);
         g::pc(0x800CF448u);
         g::charge(4);
         gx::skips(0);
       },
       "between the places at 800CF448 and 800CF450, 2 words apart"},
      {"a call's pair between two places",
       [] {
         g::charge(2);
         if (!g::call(kCallee, 0x800CF430u)) return;
         g::charge(2);
         g::pc(0x800CF440u);
         g::charge(4);
       },
       nullptr},
      {"a word more before a call's site",
       [] {
         g::charge(3);
         if (!g::call(kCallee, 0x800CF430u)) return;
         g::charge(1);
         g::pc(0x800CF440u);
         g::charge(4);
       },
       "between the places at 800CF428 and 800CF438, 4 words apart"},
      {"a later step's words charged before a stubbed call, none after it",
       [] {
         g::charge(4);  // 2 words to the site and the 2 of 0x800CF438-0x800CF43C
         if (!g::call(kCallee, 0x800CF430u)) return;
         g::pc(0x800CF440u);
         g::charge(4);
       },
       "charges 6 instructions between the places at 800CF428 and 800CF438, 4 words apart: 2 more"},
      {"a place behind the one before starts the count again",
       [] {
         g::pc(0x800CF448u);
         g::charge(1);
         g::pc(0x800CF430u);
         g::charge(7);
         g::pc(0x800CF450u);
         gx::skips(2);
       },
       nullptr},
  };
  for (const made_up& m : cases) {
    SCOPED_TRACE(m.what);
    expect_fault(faults_of(0x800CF428u, m.path), m.fault);
  }
}

// What a stub's body runs (here 3 instructions, which stand for words of
// the caller's range) is the stub's: the caller's path goes on after the
// call with none of them in the words before its next place.
TEST_F(LumpCheck, AStubsBodyIsNoneOfItsCallersWords) {
  stub(kCallee, [](u32) { g::charge(3); });
  expect_fault(faults_of(0x800CF428u,
                         [] {
                           g::charge(1);
                           if (!g::call(kCallee, 0x800CF430u)) return;
                           g::pc(0x800CF43Cu);
                           g::charge(4);
                         }),
               nullptr);
}

// A call at 0x800CF430, where a long jump can come back to it
// (boot::call_resumable), of a host stand-in the check does not see, which
// jumps on to a routine: the stand-in's return and its jump's pair are the
// callee's, the 2 words before the call's pair the caller's.
TEST_F(LumpCheck, AStandInsJumpIsNoneOfTheCallersWords) {
  kq_override(kStandIn, [](u32) { g::jump(0xBFC01F3Cu); });
  const made_up cases[] = {
      {"the call's pair between two places",
       [] {
         g::charge(2);
         g::pc(0x800CF430u);
         if (!boot::call_resumable(kStandIn)) return;
         g::charge(2);
         g::pc(0x800CF440u);
         g::charge(4);
       },
       nullptr},
      {"a word more before the call's site",
       [] {
         g::charge(3);
         g::pc(0x800CF430u);
         if (!boot::call_resumable(kStandIn)) return;
         g::charge(1);
         g::pc(0x800CF440u);
         g::charge(4);
       },
       "charges 5 instructions between the places at 800CF428 and 800CF438, 4 words apart: 1 more"},
  };
  for (const made_up& m : cases) {
    SCOPED_TRACE(m.what);
    expect_fault(faults_of(0x800CF428u, m.path), m.fault);
  }
}

// 5 words before a loop whose pass of 11 words (a test of 3, a body of 8)
// starts at 0x80012C30, 21 after it from 0x80012C5C with the return. Passes
// marked between two places run their words again, so they take no bound;
// a pass's words charged without its mark are more than the words between.
TEST_F(LumpCheck, ALoopPassBetweenTwoPlacesRunsWordsAgain) {
  for (const bool marked : {true, false}) {
    SCOPED_TRACE(marked ? "the passes marked" : "a pass charged without its mark");
    const std::vector<std::string> f = faults_of(0x80012C1Cu, [&] {
      g::charge(5);
      g::pc(0x80012C30u);
      for (int i = 0; i < (marked ? 2 : 1); ++i) {
        g::charge(3);
        if (marked)
          gx::loop_pass(8, 11);
        else
          g::charge(8);
      }
      g::charge(3);
      gx::skips(8);
      g::pc(0x80012C5Cu);
      g::charge(marked ? 19 : 16);
    });
    expect_fault(f, marked ? nullptr : "between the places at 80012C30 and 80012C5C, 11 words apart");
  }
}

// By address: a stretch declared left out that a stretch or a call's pair
// of the same pass runs, and a path by count that declares left out words
// its places show run.
TEST_F(LumpCheck, AWordDeclaredLeftOutIsNoneThePathRuns) {
  const made_up cases[] = {
      {"the branch's stretch declared",
       [] {
         gx::stretch(0x800B42D4u, 0x800B42E0u);
         gx::stretch(0x800B42E4u, 0x800B42F0u);
         gx::skips(0x800B42F4u, 0x800B4334u);
         gx::exit_stretch(0x800B4338u, 0x800B434Cu);
       },
       nullptr},
      {"a declared stretch over a word a stretch runs",
       [] {
         gx::stretch(0x800B42D4u, 0x800B42E0u);
         gx::stretch(0x800B42E4u, 0x800B42F0u);
         gx::skips(0x800B42F0u, 0x800B4330u);
         gx::exit_stretch(0x800B4334u, 0x800B434Cu);
       },
       "declares 800B42F0-800B4330 left out, but runs 800B42E4-800B42F0"},
      {"a declared stretch over the word a call returns to",
       [] {
         gx::stretch(0x800B42D4u, 0x800B42FCu);
         if (!g::call(kCallee, 0x800B4300u)) return;
         gx::skips(0x800B4308u, 0x800B4334u);
         gx::exit_stretch(0x800B4338u, 0x800B434Cu);
       },
       "declares 800B4308-800B4334 left out, but runs 800B4308-800B4308"},
      {"by count, a word its step addresses show run declared left out and charged nowhere",
       [] {
         for (const u32 at : {0x800B42D8u, 0x800B42E0u, 0x800B42F0u, 0x800B4300u}) {
           g::pc(at);
           g::charge(at == 0x800B42D8u ? 1 : 0);
         }
         gx::skips(28);
       },
       "runs or declares left out 32 words of its range's 31"},
  };
  for (const made_up& m : cases) {
    SCOPED_TRACE(m.what);
    expect_fault(faults_of(0x800B42D4u, m.path), m.fault);
  }
}

}  // namespace
