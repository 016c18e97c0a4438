// Ending objects from a script: which records the sweep ends or spares, the
// end message sent ahead for objects that do not tell the other cabinet, the
// retry on a full link queue, and the end by key.
#include "guest/script_commands/tests/script_test.h"
#include "guest/testing/pool_bounds.h"

using namespace script_commands;

namespace {

constexpr u32 kEndAll = 0x800B9F38u, kEndByKey = 0x800BA60Cu, kMarkReleases = 0x800BA138u;

class ObjectRemovalTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    stub_ret(kLinkQueue, 7);
    stub(kRemoveByOwner);
    stub_ret(kFindByKey, 0xFFFFFFFFu);
  }
  void id(s32 i, s16 v) { g::wr16(block_of(i) + in_block(REC_ID), u16(v)); }
  std::vector<u32> ended() {
    std::vector<u32> v;
    for (const auto& c : calls_of(kRemoveByOwner)) v.push_back(c.a[0]);
    return v;
  }
};

TEST_F(ObjectRemovalTest, SweepEndsEveryOtherLiveObjectButTheSparedAndExempt) {
  // Records: 0 the runner, 1 quiet (fails the sending test), 2 spared id,
  // 3 exempt by bit 0x2000, 4 released, 5 not first of its object, 6 exempt
  // by 0x800000 (which also passes the test), 7 an ordinary one.
  list({3, 0, 1, 2, 4, 5, 6, 7}, {1, 1, 1, 1, 0x8001, 0x0000, 1, 1});
  for (s32 i = 0; i < 8; ++i) id(i, s16(100 + i));
  id(0, 102);  // the runner has the spared id: never ended anyway
  set_flags(block_of(1), 0x10);
  set_flags(block_of(3), 0x2000);
  set_flags(block_of(6), 0x800010);
  set_flags(block_of(7), 0x20);
  g::wr16(0x80210000u, 102);
  cmd_words({0xAABBCC05u, 0x80210000u});
  ASSERT_TRUE(go(kEndAll));
  EXPECT_EQ(ended(), (std::vector<u32>{block_of(1), block_of(7)}));
  ASSERT_EQ(calls_of(kLinkQueue).size(), 1u);
  const auto q = calls_of(kLinkQueue)[0];
  EXPECT_EQ(q.a[0], kEncodeRemove);
  EXPECT_EQ(q.a[1], block_of(1));
  EXPECT_EQ(q.a[2], 0u);
  EXPECT_EQ(q.a[3], 4u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkQueue, kRemoveByOwner, kRemoveByOwner}));
  EXPECT_EQ(cmd_ptr(), kCmd + 8);
  EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd + 8);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ObjectRemovalTest, SweepSendsNothingForAQuietRunnerAndSparesOnlyIdMinusOne) {
  set_flags(self, 0x10);
  list({0, 1, 2});
  id(0, 5);
  id(1, -1);
  id(2, 6);
  set_flags(block_of(2), 0x10);
  cmd_words({5, 0xFFFFFFFFu});
  ASSERT_TRUE(go(kEndAll));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRemoveByOwner}));
  EXPECT_EQ(ended(), (std::vector<u32>{block_of(2)}));
  EXPECT_EQ(cmd_ptr(), kCmd + 8);
}

TEST_F(ObjectRemovalTest, FullQueueStopsTheCommandWhereItIs) {
  list({1, 2, 3});
  for (s32 i = 1; i <= 3; ++i) id(i, s16(i));
  set_flags(block_of(2), 0x10);
  stub_ret(kLinkQueue, 0xFFFFFFFFu);
  cmd_words({5, 0xFFFFFFFFu});
  ASSERT_TRUE(go(kEndAll));
  EXPECT_EQ(ended(), (std::vector<u32>{block_of(1)}));
  EXPECT_EQ(cmd_ptr(), kCmd);
  EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd + 8);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  SetUp();
  ASSERT_TRUE(go(kEndAll));  // empty list
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(cmd_ptr(), kCmd + 8);
}

TEST_F(ObjectRemovalTest, EndByKey) {
  struct key_case {
    u32 key;
    u32 found;  // v0 of the search
    u32 target_flags;
    bool refused;
    std::vector<u32> calls;
    u32 ended;  // 0: none
    u32 advance;
  };
  const u32 b3 = block_of(3);
  const key_case cases[] = {
      {0xFFFFFFFFu, 0, 0, false, {kRemoveByOwner}, block_of(0), 0},
      {0x1234u, 0xFFFFFFFFu, 0, false, {kFindByKey}, 0, 8},
      {0x1234u, 0x7FFF0003u, 0, false, {kFindByKey, kRemoveByOwner}, b3, 8},  // index from the low half
      {0x1234u, 3, 0x10, false, {kFindByKey, kLinkQueue, kRemoveByOwner}, b3, 8},
      {0x1234u, 3, 0x10, true, {kFindByKey, kLinkQueue}, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kFindByKey, c.found);
    if (c.refused) stub_ret(kLinkQueue, 0xFFFFFF80u);
    set_flags(b3, c.target_flags);
    cmd_words({0x11, c.key});
    ASSERT_TRUE(go(kEndByKey));
    EXPECT_EQ(called_addrs(), c.calls) << c.key << " " << c.found;
    if (c.ended) {
      EXPECT_EQ(ended(), (std::vector<u32>{c.ended}));
    }
    if (!calls_of(kFindByKey).empty()) {
      EXPECT_EQ(calls_of(kFindByKey)[0].a[0], c.key);
    }
    if (!calls_of(kLinkQueue).empty()) {
      EXPECT_EQ(calls_of(kLinkQueue)[0].a[1], b3);
    }
    EXPECT_EQ(cmd_ptr(), kCmd + c.advance);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(ObjectRemovalTest, ReleaseMarkingOnlyCallsThePool) {
  stub(object_pool::kMarkDeferred);
  ASSERT_TRUE(go(kMarkReleases));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{object_pool::kMarkDeferred}));
  EXPECT_EQ(cmd_ptr(), kCmd);
}

// The sweep's walk with a next index on both sides of the pool's end: the
// pool's last record, an ordinary live object, is ended; an index past the
// pool, or below 0 other than -1, ends the sweep as the end marker does,
// though the record past the pool would be ended too.
TEST_F(ObjectRemovalTest, SweepEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    list({0, 7, 399});
    for (const s32 i : {0, 7, 399}) id(i, s16(100 + i));
    set_flags(block_of(7), 0x20);
    set_flags(block_of(399), 0x20);
    pool_bounds::copy_record(399, 400);
    g::wr16(object_pool::record(7) + object_pool::REC_NEXT, u16(e.index));
    g::wr16(0x80210000u, 1);
    cmd_words({0xAABBCC05u, 0x80210000u});
    ASSERT_TRUE(go(kEndAll));
    EXPECT_EQ(ended(), e.in_pool ? (std::vector<u32>{block_of(7), block_of(399)}) : (std::vector<u32>{block_of(7)}));
    EXPECT_EQ(cmd_ptr(), kCmd + 8);
    TearDown();
  }
}

}  // namespace
