// Route nodes: the finish marking by request, by the node's condition and by
// the lost tied object, and the move to the next node by each rule.
#include <gtest/gtest.h>

#include "guest/player_routes/player_routes.h"
#include "guest/testing/routine_test.h"

using namespace player_routes;

namespace {
constexpr u32 kNode = 0x80470000u;
// The node refers to this condition record by address, and the record's first word in turn holds
// the address of the routine to call, so a condition is reached in two steps.
constexpr u32 kCond = 0x80471000u;
constexpr u32 kCondRoutine = 0x80200000u;  // a routine address the test stubs
constexpr u32 kBranchRec = 0x80472000u;

// Works on record 0 standing on a single node, both laid out in guest memory. The table tests call
// SetUp again for each row, on top of the call gtest makes before the body, so whatever one row
// changes and the next relies on has to be written again in SetUp or in the loop.
class NodeAdvanceTest : public GuestRoutineTest {
 protected:
  u32 rec = record(0);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    rec = record(0);
    poke32(kLocalIndex, 0);
    poke32(rec + PR_NODE, kNode);
    poke32(rec + PR_FLAGS, 0x8000);
    poke32(rec + PR_STATE, 0);
    poke16(rec + PR_TRACK_POS, 0);
    // Position 0 of 100 keeps the record far from its track's end, so the end-of-track rule stays
    // quiet unless a row sets other values.
    poke16(rec + PR_TRACK_LEN, 100);
    poke32(rec + PR_OBJECT_KEY, 0x1234);
    node(0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    poke32(kNode + NODE_NEXT, 0x80473000u);
    poke32(kCond, kCondRoutine);
    // The word at offset 4 is the node that the branch leads to.
    poke32(kBranchRec + 4, 0x80475000u);
  }
  // Rewrites the node's flags and three links but leaves NODE_NEXT as SetUp set it; 0xFFFFFFFF
  // stands for a link the node does not have.
  void node(u32 flags, u32 cond, u32 alt, u32 branch) {
    poke32(kNode + NODE_FLAGS, flags);
    poke32(kNode + NODE_CONDITION, cond);
    poke32(kNode + NODE_ALT, alt);
    poke32(kNode + NODE_BRANCH, branch);
  }
};
}  // namespace

TEST_F(NodeAdvanceTest, MarkingOnRequest) {
  struct row {
    u32 flags_in, node_flags, alt, branch, a1, flags_out;
  };
  const u32 none = 0xFFFFFFFFu;
  // Marking sets bits 16 and 20, and bit 17 as well when a1 is not zero: 0x8000 becomes 0x118000
  // or 0x138000. Node flag 0x40 decides bit 23. An alternative takes precedence over a branch:
  // with both present bit 21 is set and bit 22 keeps its old value, which is why 0x8000 and
  // 0x408000 end differently there.
  const row rows[] = {
      {0x8000, 0, none, none, 0, 0x118000},
      {0x8000, 0, none, none, 5, 0x138000},
      {0x608000, 0x40, none, none, 0, 0x918000},             // bit 21 and 22 cleared, bit 23 copied
      {0x8000, 0x40, 0x80476000u, kBranchRec, 0, 0xB18000},  // bit 21 set, bit 22 left
      {0x408000, 0, 0x80476000u, kBranchRec, 0, 0x718000},
      {0x808000, 0, none, kBranchRec, 0, 0x518000},    // bit 23 cleared, bit 22 set
      {0x10000, 0x40, 0x80476000u, none, 1, 0x10000},  // already finished
  };
  for (const row& r : rows) {
    SetUp();
    poke32(rec + PR_FLAGS, r.flags_in);
    node(r.node_flags, none, r.alt, r.branch);
    g::r(g::A0, rec);
    g::r(g::A1, r.a1);
    ASSERT_TRUE(run(kMarkDone));
    EXPECT_EQ(peek32(rec + PR_FLAGS), r.flags_out) << std::hex << r.flags_in << " " << r.alt;
    TearDown();
  }
}

TEST_F(NodeAdvanceTest, CheckByConditionAndTiedObject) {
  struct row {
    bool has_cond;
    u32 cond_result, flags_in, state2;
    s16 pos, len;
    u32 found;
    bool looked_up;
    u32 flags_out;
  };
  // The tied object is looked up when bit 0 of the state is set or at most 10 frames remain. The
  // remainder is signed, so position 10 of 5 counts as near the end too. A negative result marks
  // the node without bit 17, while the condition's mark includes it.
  const row rows[] = {
      {true, 1, 0x8000, 0, 0, 100, 0, false, 0x138000},
      {true, 1, 0x18000, 0, 0, 100, 0, false, 0x18000},        // already finished
      {true, 0, 0x8000, 1, 0, 100, 0xFFFE, true, 0x118000},    // object gone
      {true, 1, 0x8000, 1, 0, 100, 0xFFFE, true, 0x138000},    // marked once, by the condition
      {false, 0, 0x8000, 0, 90, 100, 0xFFFF, true, 0x118000},  // 10 frames left
      {false, 0, 0x8000, 0, 89, 100, 0xFFFF, false, 0x8000},   // 11 frames left
      {false, 0, 0x8000, 1, 0, 100, 3, true, 0x8000},          // object still there
      {false, 0, 0x8000, 1, 0, 100, 0, true, 0x8000},          // found at slot 0: still there
      {false, 0, 0x8000, 1, 0, 100, 0x8000, true, 0x118000},   // -32768 is gone
      {false, 0, 0x8000, 0, 10, 5, 0x10003, true, 0x8000},     // only the low halfword counts
  };
  for (const row& r : rows) {
    SetUp();
    node(0, r.has_cond ? kCond : 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    poke32(rec + PR_FLAGS, r.flags_in);
    poke32(rec + PR_STATE, r.state2);
    poke16(rec + PR_TRACK_POS, u16(r.pos));
    poke16(rec + PR_TRACK_LEN, u16(r.len));
    stub_ret(kCondRoutine, r.cond_result);
    stub_ret(kRingLookup, r.found);
    g::r(g::A0, rec);
    g::r(g::S0, 0x77);
    ASSERT_TRUE(run(kNodeCheck));
    // The condition runs first and does not stop the lookup from following, even when it has just
    // finished the node.
    std::vector<u32> want;
    if (r.has_cond) want.push_back(kCondRoutine);
    if (r.looked_up) want.push_back(kRingLookup);
    EXPECT_EQ(called_addrs(), want) << std::hex << r.flags_in << " " << r.pos;
    if (r.has_cond) {
      EXPECT_EQ(calls()[0].a[0], rec);
    }
    if (r.looked_up) {
      EXPECT_EQ(calls_of(kRingLookup)[0].a[0], 0x1234u);
    }
    EXPECT_EQ(peek32(rec + PR_FLAGS), r.flags_out) << std::hex << r.flags_in << " " << r.pos;
    EXPECT_EQ(g::r(g::S0), 0x77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(NodeAdvanceTest, AdvanceByEachRule) {
  struct row {
    u32 flags_in, local;
    u32 node_out, flags_out;
    bool sound;
  };
  const row rows[] = {
      {0x8000000Fu | 0x8000000u, 1, 0x80477000u, 0x8000000Au, true},  // jump by the owner's record
      {0x0800000Fu, 1, 0x80477000u, 0x0000000Au, false},              // fails the owner test
      {0x00201000u, 0, 0x80476000u, 0x00201000u, false},              // alternative kept with bit 21
      {0x00200000u, 0, 0x80476000u, 0x00201000u, false},
      {0x00401000u, 0, 0x80475000u, 0x00400000u, false},  // branch record's node
      {0x00001000u, 0, 0x80473000u, 0x00000000u, false},  // default next node
  };
  for (const row& r : rows) {
    SetUp();
    // Alternative, branch and next node are all present and differ, so the address the record ends
    // on tells which rule won.
    node(0, 0xFFFFFFFFu, 0x80476000u, kBranchRec);
    poke32(kLocalIndex, r.local);
    poke32(rec + PR_FLAGS, r.flags_in);
    // The id has its top bit set to show that it is sign-extended on the way to the lookup: 0x8102
    // arrives as 0xFFFF8102.
    poke16(rec + PR_JUMP_ID, 0x8102);
    poke16(kSoundStop, 9);
    poke16(kMusicTrack, 4);
    stub_ret(kKeyEntry, 0x80477000u);
    // Read from inside the stub, because the new node must already be stored in the record when
    // kApplyBlockFull runs; a check after the return could not show that order.
    u32 node_at_step = 0;
    stub(kApplyBlockFull, [&](u32) { node_at_step = peek32(rec + PR_NODE); });
    for (u32 a : {kSoundSetup, kFadeStop, kReloadRequest}) stub(a);
    g::r(g::A0, rec);
    ASSERT_TRUE(run(kAdvance));
    // The list is compared whole, so an extra call or a changed order fails the row as well as a
    // missing one.
    std::vector<u32> want;
    if (r.flags_in & kJumpBit) want.push_back(kKeyEntry);
    if (r.sound) want.insert(want.end(), {kSoundSetup, kFadeStop});
    want.insert(want.end(), {kApplyBlockFull, kReloadRequest});
    EXPECT_EQ(called_addrs(), want) << std::hex << r.flags_in;
    if (r.flags_in & kJumpBit) {
      EXPECT_EQ(calls()[0].a[0], 0xFFFF8102u);
    }
    EXPECT_EQ(calls_of(kApplyBlockFull)[0].a[0], rec);
    EXPECT_EQ(calls_of(kReloadRequest)[0].a[0], rec);
    EXPECT_EQ(node_at_step, r.node_out);
    // The jump rows lose the jump bit and bits 0 and 2, so a low digit of F becomes A. Bit 12 ends
    // up set after the alternative and clear after the branch or the default node.
    EXPECT_EQ(peek32(rec + PR_FLAGS), r.flags_out) << std::hex << r.flags_in;
    // Both jump rows have local index 1 and differ only in bit 31 of the flags; the sound values
    // change just for the one that has it, and otherwise the poked 9 and 4 must survive.
    EXPECT_EQ(peek16(kSoundStop), r.sound ? 2u : 9u);
    EXPECT_EQ(peek16(kMusicTrack), r.sound ? 0xFFFFu : 4u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
