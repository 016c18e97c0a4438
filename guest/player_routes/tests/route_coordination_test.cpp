// Two-player route coordination: branch decisions of both records, the
// second record following a shared branch, link commands while linked,
// advance requests and the jump of both records.
#include <gtest/gtest.h>

#include "guest/player_routes/player_routes.h"
#include "guest/testing/routine_test.h"

using namespace player_routes;

namespace {
constexpr u32 kA = 0x802F4060u, kB = 0x802F44D4u;
constexpr u32 kNodeA = 0x80470000u, kNodeB = 0x80470100u;
constexpr u32 kBranchA = 0x80471000u, kBranchB = 0x80471100u;
constexpr u32 kRoutineA = 0x80200000u, kRoutineB = 0x80200100u;  // branch routines the tests stub
constexpr u32 kJumpRec = 0x80472000u;
constexpr u32 kDoneOpen = 0x110000u;

class CoordinationTest : public GuestRoutineTest {
 protected:
  u32 answer_a = 0, answer_b = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    answer_a = answer_b = 0;
    poke32(kA + PR_NODE, kNodeA);
    poke32(kB + PR_NODE, kNodeB);
    poke32(kNodeA + NODE_BRANCH, kBranchA);
    poke32(kNodeB + NODE_BRANCH, kBranchB);
    poke32(kBranchA, kRoutineA);
    poke32(kBranchB, kRoutineB);
    poke32(kNodeA + NODE_JUMP, 0xFFFFFFFFu);
    poke32(kLinkTimeout, 0);
    stub(kRoutineA, [this](u32) { g::r(g::V0, answer_a); });
    stub(kRoutineB, [this](u32) { g::r(g::V0, answer_b); });
    for (u32 r : {kSendPlain, kSendAlt, kSendBranch, kSendAdvance, kSendJump}) stub(r);
  }
  void go(u32 fa, u32 fb) {
    poke32(kA + PR_FLAGS, fa);
    poke32(kB + PR_FLAGS, fb);
    g::r(g::A0, kA);
    g::r(g::A1, kB);
    g::r(g::S0, 0x50);
    g::r(g::S1, 0x51);
    ASSERT_TRUE(run(kCoordinate));
    EXPECT_EQ(g::r(g::S0), 0x50u);
    EXPECT_EQ(g::r(g::S1), 0x51u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  u32 fa() { return peek32(kA + PR_FLAGS); }
  u32 fb() { return peek32(kB + PR_FLAGS); }
};
}  // namespace

TEST_F(CoordinationTest, DecisionsUnlinked) {
  struct row {
    u32 fa, fb, ans_a, ans_b;
    bool shared;
    u32 fa_out, fb_out;
    std::vector<u32> called;
  };
  const row rows[] = {
      // A claims the alternative; B has it already.
      {kDoneOpen | 0x200000, 0, 0, 0, false, 0x10000 | 0x201000, 0, {}},
      {kDoneOpen | 0x201000, 0x1000, 0, 0, false, 0x10000, 0x1000, {}},
      // Only B's bit 12 counts for A, not A's own: B's mark alone takes it
      // from A, A's own mark alone is kept.
      {kDoneOpen | 0x200000, 0x1000, 0, 0, false, 0x10000, 0x1000, {}},
      {kDoneOpen | 0x201000, 0, 0, 0, false, 0x211000, 0, {}},
      // A's branch routine says no / yes.
      {kDoneOpen | 0x400000, 0, 0, 0, false, 0x10000, 0, {kRoutineA}},
      {kDoneOpen | 0x400000, 0, 7, 0, false, 0x410000, 0, {kRoutineA}},
      // B: alternative claimed by A, or claimed by B.
      {0x1000, kDoneOpen | 0x201000, 0, 0, false, 0x1000, 0x10000, {}},
      {0, kDoneOpen | 0x200000, 0, 0, false, 0, 0x211000, {}},
      // Only A's bit 12 counts for B, not B's own.
      {0x1000, kDoneOpen | 0x200000, 0, 0, false, 0x1000, 0x10000, {}},
      {0, kDoneOpen | 0x201000, 0, 0, false, 0, 0x211000, {}},
      // B's own branch routine without a shared branch.
      {0, kDoneOpen | 0x400000, 0, 0, false, 0, 0x10000, {kRoutineB}},
      {0, kDoneOpen | 0x400000, 0, 1, false, 0, 0x410000, {kRoutineB}},
      // Shared branch: B waits while A is undecided, then takes A's choice.
      {0, kDoneOpen | 0x400000, 0, 1, true, 0, kDoneOpen | 0x400000, {}},
      {0x410000, kDoneOpen | 0x400000, 0, 1, true, 0x410000, 0x410000, {}},
      {0x10000, kDoneOpen | 0x400000, 0, 1, true, 0x10000, 0x10000, {}},
      // B without decisions open: nothing.
      {0, 0x100000, 0, 0, false, 0, 0x100000, {}},
  };
  for (const row& r : rows) {
    SetUp();
    if (r.shared) poke32(kBranchB, kRoutineA);
    answer_a = r.ans_a;
    answer_b = r.ans_b;
    go(r.fa, r.fb);
    EXPECT_EQ(fa(), r.fa_out) << std::hex << r.fa << " " << r.fb;
    EXPECT_EQ(fb(), r.fb_out) << std::hex << r.fa << " " << r.fb;
    EXPECT_EQ(called_addrs(), r.called) << std::hex << r.fa << " " << r.fb;
    const auto routine_calls = calls_of(r.called.empty() ? 0 : r.called[0]);
    if (!routine_calls.empty()) {
      const bool of_a = r.called[0] == kRoutineA;
      EXPECT_EQ(routine_calls[0].a[0], of_a ? kA : kB);
      EXPECT_EQ(routine_calls[0].a[1], of_a ? kB : kA);
    }
    TearDown();
  }
}

// No shared branch when A has no node (-1), even where the word that a
// read through it would reach leads to B's own routine: B then decides by
// its own routine at once.
TEST_F(CoordinationTest, NoSharedBranchWithoutANodeOfA) {
  // -1 + 0x50 wraps to 0x4F: the word there names B's branch record.
  poke32(0x8000004Fu, kBranchB);
  poke32(kA + PR_NODE, 0xFFFFFFFFu);
  answer_b = 1;
  go(0, kDoneOpen | 0x400000);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kRoutineB});
  EXPECT_EQ(fb(), 0x410000u);
}

TEST_F(CoordinationTest, LinkedDecisionsBecomeCommands) {
  struct row {
    u32 fa, fb, ans_b;
    bool shared;
    std::vector<u32> called;
  };
  const row rows[] = {
      {0, kDoneOpen, 0, false, {kSendPlain}},
      {0, kDoneOpen | 0x200000, 0, false, {kSendAlt}},
      {0x1000, kDoneOpen | 0x200000, 0, false, {kSendPlain}},
      {0, kDoneOpen | 0x400000, 1, false, {kSendPlain, kRoutineB, kSendBranch}},
      {0, kDoneOpen | 0x400000, 0, false, {kSendPlain, kRoutineB, kSendPlain}},
      {0x410000, kDoneOpen | 0x400000, 0, true, {kSendPlain, kSendBranch}},
      {0x10000, kDoneOpen | 0x400000, 0, true, {kSendPlain, kSendPlain}},
      {0, kDoneOpen | 0x400000, 0, true, {kSendPlain}},  // A not finished: wait
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLinkTimeout, 3);
    if (r.shared) poke32(kBranchB, kRoutineA);
    answer_b = r.ans_b;
    go(r.fa, r.fb);
    EXPECT_EQ(called_addrs(), r.called) << std::hex << r.fa << " " << r.fb;
    EXPECT_EQ(fb(), r.fb);
    TearDown();
  }
}

TEST_F(CoordinationTest, AdvanceRequests) {
  struct row {
    u32 fa, fb;
    bool linked;
    u32 fa_out, fb_out;
    int sends;
  };
  const row rows[] = {
      {0x04210000, 0, false, 0x04290000, 0, 0},
      {0x00210000, 0, false, 0x00210000, 0, 0},  // bit 26 clear: never
      {0, 0x04210000, false, 0, 0x04290000, 1},
      {0, 0x04210000, true, 0, 0x04210000, 1},
      {0x04810000, 0x04810000, false, 0x04890000, 0x04890000, 1},
      {0x04010000, 0x04010000, false, 0x04090000, 0x04090000, 1},
      {0x04010000, 0x04010000, true, 0x04090000, 0x04010000, 1},
      {0x04010000, 0x04810000, false, 0x04010000, 0x04890000, 1},  // only B may go alone
      {0, 0x04290000, false, 0, 0x04290000, 0},                    // B's advance asked already
      {0, 0x04A10000, true, 0, 0x04A10000, 1},                     // alternative and alone: the alternative only
      {0x04010000, 0x04110000, true, 0x04010000, 0x04110000, 0},   // linked B keeps bit 20: no common advance
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLinkTimeout, r.linked ? 16 : 0);
    go(r.fa, r.fb);
    EXPECT_EQ(fa(), r.fa_out) << std::hex << r.fa << " " << r.fb;
    EXPECT_EQ(fb(), r.fb_out) << std::hex << r.fa << " " << r.fb;
    EXPECT_EQ(count(kSendAdvance), r.sends) << std::hex << r.fa << " " << r.fb;
    TearDown();
  }
}

TEST_F(CoordinationTest, JumpOfBothRecords) {
  struct row {
    u32 fa, fb;
    bool has_jump, linked;
    bool jumps;
    u16 id_a, id_b;
  };
  const row rows[] = {
      {0x1, 0x4, true, false, true, 0x222, 0x111},
      {0x5, 0, true, false, true, 0x222, 0x111},
      {0x1000005, 0, true, false, true, 0x111, 0x222},  // bit 24 swaps the ids
      {0x4, 0x4, true, false, false, 0, 0},
      {0x1, 0x1, true, false, false, 0, 0},  // bit 0 alone, in both records
      {0x5, 0, false, false, false, 0, 0},
      {0x5, 0x8000000, true, false, false, 0, 0},  // a jump already under way
      {0x1, 0x4, true, true, true, 0x222, 0x111},
  };
  for (const row& r : rows) {
    SetUp();
    poke32(kLinkTimeout, r.linked ? 16 : 0);
    if (r.has_jump) {
      poke32(kNodeA + NODE_JUMP, kJumpRec);
      poke32(kJumpRec, 0x80473000u);
      poke32(kJumpRec + 4, 0x80473010u);
      poke16(0x80473000u, 0x111);
      poke16(0x80473010u, 0x222);
    }
    poke16(kA + PR_JUMP_ID, 0);
    poke16(kB + PR_JUMP_ID, 0);
    go(r.fa, r.fb);
    EXPECT_EQ(count(kSendJump), r.jumps ? 1 : 0) << std::hex << r.fa << " " << r.fb;
    EXPECT_EQ(peek16(kA + PR_JUMP_ID), r.id_a);
    EXPECT_EQ(peek16(kB + PR_JUMP_ID), r.id_b);
    EXPECT_EQ(fa(), r.jumps ? (r.fa | 0x8000000u) : r.fa);
    EXPECT_EQ(fb(), r.jumps && !r.linked ? (r.fb | 0x8000000u) : r.fb);
    TearDown();
  }
}
