// Follow-up script choice by player flag, the event command's local and
// announced deliveries, and the link command.
#include "guest/script_commands/tests/script_test.h"

using namespace script_commands;

namespace {

constexpr u32 kFollowUp = 0x800BB698u, kEvent = 0x800BB7CCu, kLinkCmd = 0x800BBF6Cu;
constexpr u32 kA = 0x80201000u, kB = 0x80202000u;

class FollowUpsTest : public ScriptTest {
 protected:
  // Seeds non-zero values in the fields the command resets, so a check for a reset cannot pass on
  // leftover zeros. The tests call this again for a fresh start, and stubs for one case must be
  // set after it because it installs the defaults.
  void SetUp() override {
    ScriptTest::SetUp();
    stub(kRemoveByOwner);
    stub_ret(prog::kRandomByte, 0);
    g::wr32(self + in_block(OBJ_FOLLOW_UP_A), kA);
    g::wr32(self + in_block(OBJ_FOLLOW_UP_B), kB);
    for (u32 off : {in_block(OBJ_REACTION), in_block(OBJ_SUBSCRIPT), in_block(OBJ_SCRIPT2_PC)})
      g::wr32(self + off, 0x12345678u);
    g::wr8(self + in_block(OBJ_SCRIPT_DEPTH), 3);
    g::wr16(self + in_block(OBJ_ACTION_REPEATS), 5);
    g::wr16(self + in_block(OBJ_DRAW_FLAGS), 0x00C3);
  }
};

TEST_F(FollowUpsTest, ChoosesTheScriptByPlayerFlag) {
  // At most one record has its flag set in a case. With only f0 set, kB therefore shows that
  // record 0 decided the choice, and kA that it did not. drew is true just where flag 0x8000 is
  // set.
  struct c_t {
    u32 flags;
    u32 local;
    u32 f0, f1;
    u32 random;
    u32 want;
    bool drew;
  };
  const u32 s1 = 0x1000000;
  const c_t cases[] = {
      {0, 1, 0, 0, 0, kA, false},                                               // bit 16 clear: the first
      {0x10000, 1, s1, 0, 0, kB, false},                                        // this cabinet's player 1
      {0x10000, 1, 0, s1, 0, kA, false},    {0x30000, 1, s1, 0, 0, kA, false},  // the other cabinet's player 0
      {0x38000, 0, s1, 0, 0x7F, kB, true},                                      // random 0x7F asks player 1
      {0x18000, 0, s1, 0, 0x180, kA, true},                                     // random 0x80 asks player 0
      {0x38000, 0, s1, 0, 0x17F, kB, true},                                     // 0x7F under bit 8: player 1 still
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(prog::kRandomByte, c.random);
    g::wr32(player_record::kLocalIndex, c.local);
    g::wr32(player_record::record(0) + PR_FLAGS, c.f0);
    g::wr32(player_record::record(1) + PR_FLAGS, c.f1);
    // The extra 0x1100 must be gone afterwards, along with 0x10000, while 0x80000 is added:
    // 0x38000 goes in as 0x39100 and comes out as 0xA8000.
    set_flags(self, c.flags | 0x1100);
    ASSERT_TRUE(go(kFollowUp));
    EXPECT_EQ(cmd_ptr(), c.want) << std::hex << c.flags;
    EXPECT_EQ(flags(self), (c.flags & ~0x10000u) | 0x80000u);
    EXPECT_EQ(calls_of(prog::kRandomByte).size(), c.drew ? 1u : 0u);
    for (u32 off : {in_block(OBJ_REACTION), in_block(OBJ_SUBSCRIPT), in_block(OBJ_SCRIPT2_PC)})
      EXPECT_EQ(g::rd32(self + off), 0xFFFFFFFFu);
    EXPECT_EQ(g::rd8(self + in_block(OBJ_SCRIPT_DEPTH)), 0);
    EXPECT_EQ(g::rd16(self + in_block(OBJ_ACTION_REPEATS)), 0);
    // From the seeded 0x00C3, bits 0x00C0 are cleared, 0x0400 is set and the low bits 3 stay.
    EXPECT_EQ(g::rd16(self + in_block(OBJ_DRAW_FLAGS)), 0x0403);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(FollowUpsTest, MissingScriptEndsTheObjectAndKeepsItsScriptWords) {
  // All ones stands for no script. Bit 0x10000 is clear below, so the first follow-up is the one
  // chosen.
  g::wr32(self + in_block(OBJ_FOLLOW_UP_A), 0xFFFFFFFFu);
  set_flags(self, 0x80001100u);
  ASSERT_TRUE(go(kFollowUp));
  EXPECT_EQ(calls_of(kRemoveByOwner).at(0).a[0], self);
  EXPECT_EQ(cmd_ptr(), kCmd);
  // The flag change happens even though the object ends: 0x1100 is cleared, 0x80000 set and bit 31
  // kept.
  EXPECT_EQ(flags(self), 0x80080000u);
  for (u32 off : {in_block(OBJ_REACTION), in_block(OBJ_SUBSCRIPT), in_block(OBJ_SCRIPT2_PC)})
    EXPECT_EQ(g::rd32(self + off), 0x12345678u);
  EXPECT_EQ(g::rd16(self + in_block(OBJ_DRAW_FLAGS)), 0x00C3);  // a remote object keeps its object flags
  EXPECT_EQ(g::rd16(self + in_block(OBJ_ACTION_REPEATS)), 0);
}

class EventsTest : public ScriptTest {
 protected:
  static constexpr u32 kKey = 0x80230000u;
  // Copied from the block at A1 during the queue call, so they show what was handed over at that
  // moment, whatever is written there later.
  u32 at_queue_key = 0, at_queue_nk = 0;
  void SetUp() override {
    ScriptTest::SetUp();
    stub(kRestartScript);
    stub_ret(kFindByKey, 4);
    stub(kLinkQueue, [this](u32) {
      at_queue_key = g::rd32(g::r(g::A1));
      at_queue_nk = g::rd16(g::r(g::A1) + 4);
      g::r(g::V0, 1);
    });
    // The object's own key. An event naming it is delivered locally, as with a key of all ones.
    g::wr32(self + in_block(REC_DESCRIPTOR), 0x80220000u);
    g::wr16(kKey, 0x0777);
  }
};

TEST_F(EventsTest, EventKindAndNumberAndItsTarget) {
  // The top byte of w0 is the kind and the next byte the number: 0x02010012 gives kind 2, number
  // 1, queued as 0x0102. Kind 3 and number 5 still pass, while kind 5, number 6 and 0xFF become 0.
  struct c_t {
    u32 w0;
    u32 key;
    u32 kind, number;
    bool announced;
    u32 target;
    u32 advance;
  };
  const c_t cases[] = {
      {0x03050012u, 0xFFFFFFFFu, 3, 5, false, 0, 0},
      {0x05060012u, 0x80220000u, 0, 0, false, 0, 0},  // own key, kind 5 -> 0, number 6 -> 0
      {0xFFFF0012u, kKey, 0, 0, true, 4, 8},
      {0x02010012u, kKey, 2, 1, true, 4, 8},
  };
  for (const auto& c : cases) {
    SetUp();
    cmd_words({c.w0, c.key});
    g::r(g::S2, 0x5252);
    ASSERT_TRUE(go(kEvent));
    const auto d = calls_of(kRestartScript);
    ASSERT_EQ(d.size(), 1u);
    // An announced event restarts the object whose index the key search returned, here 4; a local
    // one restarts the runner.
    EXPECT_EQ(d[0].a[0], c.announced ? block_of(s32(c.target)) : self);
    EXPECT_EQ(d[0].a[1], c.number) << std::hex << c.w0;
    EXPECT_EQ(d[0].a[2], c.kind) << std::hex << c.w0;
    EXPECT_EQ(calls_of(kLinkQueue).size(), c.announced ? 1u : 0u);
    if (c.announced) {
      const auto q = calls_of(kLinkQueue)[0];
      EXPECT_EQ(q.a[0], kEncodeEvent);
      EXPECT_EQ(q.a[3], 0x01000020u);
      EXPECT_EQ(at_queue_key, c.key);
      EXPECT_EQ(at_queue_nk, (c.number << 8) | c.kind);
      EXPECT_EQ(calls_of(kFindByKey).at(0).a[0], c.key);
    }
    // A local delivery leaves the pointer on the command, while an announced one passes its two
    // words.
    EXPECT_EQ(cmd_ptr(), kCmd + c.advance);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd);
    EXPECT_EQ(g::r(g::S2), 0x5252u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(EventsTest, EventWaitsOnAFullQueueAndSkipsAMissingTarget) {
  cmd_words({0x01010012u, kKey});
  stub_ret(kLinkQueue, 0xFFFFFFFFu);
  ASSERT_TRUE(go(kEvent));
  // The queue comes before the search, so a refusal leaves nothing restarted and the pointer in
  // place.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkQueue}));
  EXPECT_EQ(cmd_ptr(), kCmd);

  SetUp();
  cmd_words({0x01010012u, kKey});
  stub_ret(kFindByKey, 0xFFFFFFFFu);
  ASSERT_TRUE(go(kEvent));
  // The event is already queued when the search fails; only the local restart is dropped, and the
  // script moves on.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkQueue, kFindByKey}));
  EXPECT_EQ(cmd_ptr(), kCmd + 8);
}

TEST_F(EventsTest, LinkCommand) {
  struct c_t {
    u32 key;
    u32 found;
    bool queued;
    u16 index, id;
    u32 advance;
  };
  // A key of all ones unbinds without a search. Otherwise the id is the halfword at the key, kept
  // even when nothing is found, and the index is the low half of the answer: 0x00010009 gives 9.
  // In the last case the queue refuses: both fields are still written, but the pointer stays.
  const c_t cases[] = {
      {0xFFFFFFFFu, 0, true, 0xFFFF, 0xFFFF, 8},
      {kKey, 0xFFFFFFFFu, true, 0xFFFF, 0x0777, 8},
      {kKey, 0x00010009u, true, 9, 0x0777, 8},
      {kKey, 9, false, 9, 0x0777, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kFindByKey, c.found);
    if (!c.queued) stub_ret(kLinkQueue, 0xFFFFFFFFu);
    cmd_words({0x13, c.key});
    ASSERT_TRUE(go(kLinkCmd));
    EXPECT_EQ(g::rd16(self + in_block(OBJ_BOUND_INDEX)), c.index);
    EXPECT_EQ(g::rd16(self + in_block(OBJ_BOUND_ID)), c.id);
    const auto q = calls_of(kLinkQueue).at(0);
    EXPECT_EQ((std::vector<u32>{q.a[0], q.a[1], q.a[2], q.a[3]}),
              (std::vector<u32>{kEncodeLink, self, 0, 0x01000020u}));
    EXPECT_EQ(calls_of(kFindByKey).size(), c.key == 0xFFFFFFFFu ? 0u : 1u);
    EXPECT_EQ(cmd_ptr(), kCmd + c.advance);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

}  // namespace
