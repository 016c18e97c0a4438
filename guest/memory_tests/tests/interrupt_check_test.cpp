// The interrupt check: the clear and raise switches and their cases, the
// clear-and-verify loop with its marker and time-out, the counting wait
// with its status cases, the result mark, and the screen over five entries.
#include <gtest/gtest.h>

#include <map>

#include "core/stop.h"
#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

constexpr u32 kClearTargets[9] = {0x8011936Cu, 0x80119384u, 0x8011939Cu, 0x801193ACu, 0x801193E0u,
                                  0x801193FCu, 0x80119418u, 0x80119424u, 0x80119424u};
constexpr u32 kVerifyTargets[9] = {0x801194D0u, 0x801194E8u, 0x80119500u, 0x80119510u, 0x80119540u,
                                   0x80119558u, 0x80119574u, 0x80119584u, 0x80119584u};
constexpr u32 kRaiseTargets[9] = {0x80119674u, 0x8011968Cu, 0x801196A4u, 0x801196C4u, 0x801196DCu,
                                  0x801196FCu, 0x80119734u, 0x8011974Cu, 0x8011974Cu};
constexpr u32 kWaitA = 0x801197BCu, kWaitB = 0x801197DCu, kWaitRet = 0x80119804u;

class InterruptCheckTest : public SelfTest {
 protected:
  void SetUp() override {
    SelfTest::SetUp();
    system_stubs();
    for (u32 n = 0; n < 9; ++n) {
      poke32(kSourceLines + 4 * n, 0xFFF8u | n % 8);  // only bits 0-2 count
      poke32(kClearCases + 4 * n, kClearTargets[n]);
      poke32(kVerifyCases + 4 * n, kVerifyTargets[n]);
      poke32(kRaiseCases + 4 * n, kRaiseTargets[n]);
      poke32(kWaitCases + 4 * n, kWaitRet);
    }
    for (u32 k = 0; k < 8; ++k) poke32(kLineMasks + 4 * k, 0x100u << k);
    str("DROPPED", kDroppedText);
    str("OK", kCheckPassMark);
    str("NG", kCheckFailMark);
    str("STUCK", kNotDroppedMark);
    str("TITLE", kCheckTitle);
    str("PROMPT", kCheckPrompt);
    kq_set_cop0(C0_CAUSE, 0);
  }
  u32 call(u32 routine, u32 a0, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  u32 cause() { return kq_cop0(C0_CAUSE); }
};

}  // namespace

// The timer cases run on into their switch's shared return: a request for
// source 6 runs the whole switch (8 words, from its range) and the whole
// case (0x80119418-0x80119428, 5 words; 0x80119734-0x80119750, 8 words),
// the return among them; sources 7 and 8 jump straight to that return (2).
TEST_F(InterruptCheckTest, TheTimerCasesRunOnIntoTheSharedReturn) {
  struct Case {
    u32 routine, n;
    s32 instructions;
  } cases[] = {{kClearSource, 6, 8 + 5}, {kClearSource, 7, 8 + 2}, {kRaiseSource, 6, 8 + 8}, {kRaiseSource, 8, 8 + 2}};
  for (const auto& c : cases) {
    SetUp();
    g::r(g::A0, c.n);
    EXPECT_EQ(cost_of(c.routine), c.instructions + 2) << std::hex << c.routine << " " << c.n;
    TearDown();
  }
}

TEST_F(InterruptCheckTest, TheClearSwitchRunsTheSourcesCase) {
  struct Case {
    u32 n;
    std::vector<chip_write> writes;
    u32 cause_after;
    u32 compare;
  } cases[] = {
      {0, {}, 0x200, 0},
      {1, {}, 0x100, 0},
      {2, {{0xAD00000Au, 2, 0}}, 0x300, 0},
      {3, {{0xA6820008u, 2, 0x1FF}, {0xA100005Cu, 4, 0}, {0xA100005Cu, 4, 1}, {0xA4C3FF04u, 2, 0}}, 0x300, 0},
      {4, {{0xA200000Eu, 2, 1}, {0xA200000Eu, 2, 0}}, 0x300, 0},
      {5, {{0xA6400002u, 2, 15}, {0xAD000008u, 2, 0}}, 0x300, 0},
      {6, {}, 0x300, 0x0010D880u},
      {7, {}, 0x300, 0},
      {8, {}, 0x300, 0},
      {9, {}, 0x300, 0},
      {0xFFFFFFFFu, {}, 0x300, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    kq_set_cop0(C0_CAUSE, 0x300);
    kq_set_cop0(C0_COMPARE, 0);
    call(kClearSource, c.n);
    EXPECT_EQ(chip_writes(), c.writes) << c.n;
    EXPECT_EQ(cause(), c.cause_after) << c.n;
    EXPECT_EQ(kq_cop0(C0_COMPARE), c.compare) << c.n;
    TearDown();
  }
}

// The verify step's own copies of the seven clear actions: each entry point
// makes the writes of its clear case and costs its own count over the entry
// that goes straight to the Cause test. Every line here drops at the first
// test, so each case runs its action once.
TEST_F(InterruptCheckTest, TheVerifyStepsClearActionsMatchTheClearCases) {
  struct Case {
    u32 n;
    std::vector<chip_write> writes;
    u32 cause_after;
    u32 compare;
    s32 action_cost;
  } cases[] = {
      {0, {}, 0x200, 0, 6},
      {1, {}, 0x100, 0, 6},
      {2, {{0xAD00000Au, 2, 0}}, 0x300, 0, 4},
      {3, {{0xA6820008u, 2, 0x1FF}, {0xA100005Cu, 4, 0}, {0xA100005Cu, 4, 1}, {0xA4C3FF04u, 2, 0}}, 0x300, 0, 12},
      {4, {{0xA200000Eu, 2, 1}, {0xA200000Eu, 2, 0}}, 0x300, 0, 6},
      {5, {{0xA6400002u, 2, 15}, {0xAD000008u, 2, 0}}, 0x300, 0, 7},
      {6, {}, 0x300, 0x0010D880u, 4},
      {7, {}, 0x300, 0, 0},  // the table names the Cause test itself
  };
  auto run_verify = [this](u32 n) {
    SetUp();
    kq_set_cop0(C0_CAUSE, 0x300);
    kq_set_cop0(C0_COMPARE, 0);
    g::r(g::A0, n);
    const s32 used = cost_of(kVerifySource);
    EXPECT_EQ(g::r(g::V0), 1u) << n;
    return used;
  };
  const s32 bare = run_verify(7);
  TearDown();
  for (const auto& c : cases) {
    const s32 used = run_verify(c.n);
    EXPECT_EQ(chip_writes(), c.writes) << c.n;
    EXPECT_EQ(cause(), c.cause_after) << c.n;
    EXPECT_EQ(kq_cop0(C0_COMPARE), c.compare) << c.n;
    EXPECT_EQ(used - bare, c.action_cost) << c.n;
    TearDown();
  }
}

TEST_F(InterruptCheckTest, TheRaiseSwitchRunsTheSourcesCase) {
  struct Case {
    u32 n;
    std::vector<chip_write> writes;
    u32 cause_after;
    u32 count, compare;
  } cases[] = {
      {0, {}, 0x100, 0, 0},
      {1, {}, 0x200, 0, 0},
      {2, {{0xA6820008u, 2, 200}, {0xA100005Cu, 4, 1}}, 0, 0, 0},
      {3, {{0xA4403002u, 2, 0x3170}}, 0, 0, 0},
      {4, {{0xA2000000u, 2, 0x4F02}, {0xA2000000u, 2, 1}, {0xA2000000u, 2, 1}}, 0, 0, 0},
      {5,
       {{0xA640000Eu, 2, 0}, {0xA6400006u, 2, 1}, {0xA640000Au, 2, 1}, {0xA6400002u, 2, 0xFFFB}, {0xA6400006u, 2, 0}},
       0,
       0,
       0},
      {6, {}, 0, 0x0010C8E0u, 0x0010D880u},
      {8, {}, 0, 0, 0},
      {12, {}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    kq_set_cop0(C0_COUNT, 0);
    kq_set_cop0(C0_COMPARE, 0);
    call(kRaiseSource, c.n);
    EXPECT_EQ(chip_writes(), c.writes) << c.n;
    EXPECT_EQ(cause() & 0x300u, c.cause_after) << c.n;
    EXPECT_EQ(kq_cop0(C0_COUNT), c.count) << c.n;
    EXPECT_EQ(kq_cop0(C0_COMPARE), c.compare) << c.n;
    TearDown();
  }
}

TEST_F(InterruptCheckTest, ACaseTableEntryThatIsNoCaseEndsAtTheTrap) {
  poke32(kClearCases + 4 * 2, 0x801193A0u);  // inside the vertical-blank case
  EXPECT_EXIT(call(kClearSource, 2), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "-> 0x801193A0: entry inside a routine at an address that is no named entry");
  poke32(kVerifyCases + 4 * 1, 0x801194ECu);  // inside the verify step's second action
  EXPECT_EXIT(call(kVerifySource, 1), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "-> 0x801194EC: entry inside a routine at an address that is no named entry");
}

TEST_F(InterruptCheckTest, VerifyEndsAtOnceWhenTheLineIsDown) {
  EXPECT_EQ(call(kVerifySource, 2), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"place 3,27 8000", "select 0", "show", "bar 4,27 32 0",
                                           "print 4,27 0000 DROPPED", "hide"}));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{0xAD00000Au, 2, 0}}));  // its own copy of the clear
}

TEST_F(InterruptCheckTest, VerifyClearsAgainUntilTheLineDrops) {
  // Source 8's line (Cause bit 8 + 0) stays up until the marker's fifth move.
  kq_set_cop0(C0_CAUSE, 0x100);
  int moves = 0;
  stub(kMsgPlace, [this, &moves](u32) {
    note("place %d,%d %04X", g::rs(g::A0), g::rs(g::A1), g::r(g::A2));
    if (++moves == 5) kq_set_cop0(C0_CAUSE, 0);
  });
  EXPECT_EQ(call(kVerifySource, 8), 1u);
  EXPECT_EQ(lines("place 3,27 8000").size(), 5u);
  EXPECT_EQ(log.back(), "hide");
}

// A verify iteration whose line is still up costs 27 instructions of its
// own, its clear action (source 4's: 6; source 8's table entry is the Cause
// test itself: 0) and the marker's move (a stub here: its return, 2). The
// first move is the set-up's; the line drops after the second or fourth.
TEST_F(InterruptCheckTest, AVerifyIterationCosts27AndItsClearAction) {
  auto cost = [this](u32 n, int moves_before_drop) {
    SetUp();
    poke32(kSourceLines + 4 * n, 0);  // line 0: software interrupt 0, which only Cause holds
    kq_set_cop0(C0_CAUSE, 0x100);
    int moves = 0;
    stub(kMsgPlace, [&moves, moves_before_drop](u32) {
      if (++moves == moves_before_drop + 1) kq_set_cop0(C0_CAUSE, 0);
    });
    g::r(g::A0, n);
    const s32 used = cost_of(kVerifySource);
    EXPECT_EQ(g::r(g::V0), 1u);
    TearDown();
    return used;
  };
  EXPECT_EQ(cost(8, 3) - cost(8, 1), 2 * (27 + 0 + 2));
  EXPECT_EQ(cost(4, 3) - cost(4, 1), 2 * (27 + 6 + 2));
}

TEST_F(InterruptCheckTest, VerifyGivesUpAfter524288ClearsWithTheMarkerAcrossTheBar) {
  kq_set_cop0(C0_CAUSE, 0x100);
  std::map<u32, int> columns;
  int places = 0;
  stub(kMsgPlace, [&](u32) {
    if (++places > 1) ++columns[g::r(g::A0)];
  });
  EXPECT_EQ(call(kVerifySource, 8), 0u);
  ASSERT_EQ(columns.size(), 32u);
  EXPECT_EQ(columns.begin()->first, 3u);
  EXPECT_EQ(columns.rbegin()->first, 34u);
  for (const auto& c : columns) EXPECT_EQ(c.second, 16384) << c.first;
  EXPECT_EQ(log, (std::vector<std::string>{"select 0", "show", "bar 4,27 32 0", "select 1"}));
}

TEST_F(InterruptCheckTest, TheWaitCountsUntilTheLineIsAccepted) {
  struct Case {
    const char* what;
    u32 n;
    u32 cause;
    u32 wait_case;
    std::vector<u32> status;
    u32 count;
    int status_reads;
  } cases[] = {
      {"line up at once", 0, 0x100, kWaitRet, {}, 0, 0},
      {"status A bit clear", 3, 0x800, kWaitA, {0x0400}, 0, 1},
      {"status A bit set twice", 3, 0x800, kWaitA, {0x0800, 0x0FFF, 0x0000}, 2, 3},
      {"status B bit set once", 1, 0x200, kWaitB, {0x0400, 0x0800}, 1, 2},
      {"line never up", 2, 0x000, kWaitRet, {}, 524288, 0},
      // Source 9's line word is the first line mask (0x100): line 0, mask 0x100.
      {"source 9: the unguarded lookup", 9, 0x100, kWaitA, {0x0800}, 0, 0},
      {"source 9: line down", 9, 0x2000, kWaitA, {0x0800}, 524288, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    kq_set_cop0(C0_CAUSE, c.cause);
    if (c.n < 9) poke32(kWaitCases + 4 * c.n, c.wait_case);
    if (!c.status.empty()) script_read(kDipSwitches, c.status);
    EXPECT_EQ(call(kWaitSource, c.n), c.count) << c.what;
    EXPECT_EQ(reads_of(kDipSwitches), c.status_reads) << c.what;
    TearDown();
  }
}

TEST_F(InterruptCheckTest, WaitIterationsCostEightOrEighteen) {
  auto cost = [this](u32 wait_case, std::vector<u32> status) {
    SetUp();
    kq_set_cop0(C0_CAUSE, 0x800);
    poke32(kWaitCases + 4 * 3, wait_case);
    script_read(kDipSwitches, std::move(status));
    g::r(g::A0, 3);
    const s32 used = cost_of(kWaitSource);
    TearDown();
    return used;
  };
  // A counted pass with the line up costs 18 through status case A, 19
  // through case B.
  EXPECT_EQ(cost(kWaitA, {0x800, 0x800, 0}) - cost(kWaitA, {0}), 2 * 18);
  EXPECT_EQ(cost(kWaitB, {0x400, 0x400, 0}) - cost(kWaitB, {0}), 2 * 19);
  auto idle = [this](u32 cause) {
    SetUp();
    kq_set_cop0(C0_CAUSE, cause);
    g::r(g::A0, 2);
    const s32 used = cost_of(kWaitSource);
    TearDown();
    return used;
  };
  // 524,288 iterations of 8 when the line never rises, against one that
  // finds it up at once: the time-out leaves through the loop's end (v0 and
  // the branch to the return, 2), the line found up jumps to the return.
  EXPECT_EQ(idle(0) - idle(0x400), 524288 * 8 - 4 - 6 + 2);
}

TEST_F(InterruptCheckTest, TheResultMarkPassesUpTo524287) {
  struct Case {
    u32 count;
    u32 v0;
    std::string line;
  } cases[] = {{0, 1, "print 23,8 4000 OK"},
               {524287, 1, "print 23,8 4000 OK"},
               {524288, 0, "print 23,8 2000 NG"},
               {0xFFFFFFFFu, 1, "print 23,8 4000 OK"}};
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(call(kResultMark, c.count, 23, 8), c.v0) << c.count;
    EXPECT_EQ(log, std::vector<std::string>{c.line}) << c.count;
    TearDown();
  }
}

TEST_F(InterruptCheckTest, TheScreenTestsFiveEntriesAndWaitsOnlyAfterAFailure) {
  const u32 sources[5] = {2, 3, 6, 0, 5};
  const char* names[5] = {"VBL", "RAS", "TMR", "SW0", "LNK"};
  for (u32 i = 0; i < 5; ++i) {
    poke32(kCheckSources + 4 * i, sources[i]);
    poke32(kCheckNames + 4 * i, str(names[i]));
    poke32(kCheckPlaces + 8 * i, 2 + i);
    poke32(kCheckPlaces + 8 * i + 4, 8 + 2 * i);
  }
  struct Case {
    int verify_fails, result_fails;  // entry index or -1
  } cases[] = {{-1, -1}, {1, -1}, {-1, 4}};
  for (const auto& c : cases) {
    // Keep the tables; reset the log and the stubs only.
    log.clear();
    kq_overrides_clear();
    system_stubs();
    int entry = -1;
    stub(kClearSource, [this](u32) { note("clear %u", g::r(g::A0)); });
    stub(kVerifySource, [&, this](u32) {
      ++entry;
      note("verify %u", g::r(g::A0));
      g::r(g::V0, entry == c.verify_fails ? 0 : 1);
    });
    stub(kRaiseSource, [this](u32) { note("raise %u", g::r(g::A0)); });
    stub(kWaitSource, [this](u32) {
      note("wait %u", g::r(g::A0));
      g::r(g::V0, 1000 + g::r(g::A0));
    });
    stub(kResultMark, [&, this](u32) {
      note("result %u %d,%d", g::r(g::A0), g::rs(g::A1), g::rs(g::A2));
      g::r(g::V0, entry == c.result_fails ? 0 : 1);
    });
    ASSERT_TRUE(run(kInterruptCheck));
    std::vector<std::string> want = {"print 5,5 0000 TITLE"};
    for (u32 i = 0; i < 5; ++i) {
      const u32 n = sources[i];
      const int col = int(2 + i), row = int(8 + 2 * i);
      want.push_back("print " + std::to_string(col) + "," + std::to_string(row) + " 0000 " + names[i]);
      want.push_back("clear " + std::to_string(n));
      want.push_back("verify " + std::to_string(n));
      if (int(i) == c.verify_fails) {
        want.push_back("print " + std::to_string(col + 20) + "," + std::to_string(row) + " 2000 STUCK");
        continue;
      }
      want.push_back("raise " + std::to_string(n));
      want.push_back("wait " + std::to_string(n));
      want.push_back("clear " + std::to_string(n));
      want.push_back("result " + std::to_string(1000 + n) + " " + std::to_string(col + 20) + "," + std::to_string(row));
    }
    if (c.verify_fails >= 0 || c.result_fails >= 0) {
      want.push_back("print 11,29 0000 PROMPT");
      want.push_back("wait key");
    }
    want.push_back("clear");
    EXPECT_EQ(log, want) << c.verify_fails << " " << c.result_fails;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(InterruptCheckTest, SoftwareSourcesPassThroughTheRealSteps) {
  const u32 sources[5] = {0, 1, 0, 1, 0};
  for (u32 i = 0; i < 5; ++i) {
    poke32(kCheckSources + 4 * i, sources[i]);
    poke32(kCheckNames + 4 * i, str("SW"));
    poke32(kCheckPlaces + 8 * i, 1);
    poke32(kCheckPlaces + 8 * i + 4, 6 + i);
  }
  ASSERT_TRUE(run(kInterruptCheck));
  EXPECT_EQ(lines("print 21,").size(), 5u);
  for (const auto& l : lines("print 21,")) EXPECT_NE(l.find(" 4000 OK"), std::string::npos) << l;
  EXPECT_EQ(count("wait key"), 0);
  EXPECT_EQ(log.back(), "clear");
  EXPECT_EQ(cause() & 0x300u, 0u);  // the last source cleared again
}
