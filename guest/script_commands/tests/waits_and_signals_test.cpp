// The skip, frame-counter and timed waits across several runs, the wait for
// linked objects, and the two commands that retry on a full link queue.
#include "guest/script_commands/tests/script_test.h"
#include "guest/testing/pool_bounds.h"

using namespace script_commands;

namespace {

constexpr u32 kSkips[] = {0x800BA198u, 0x800BA1A8u, 0x800BA5FCu};
constexpr u32 kWaitFrame = 0x800BA1B8u, kWait = 0x800BA850u, kShared6D = 0x800BA158u, kSignal = 0x800BA1ECu;

class WaitsTest : public ScriptTest {
 protected:
  // Runs the command once per frame until it advances; the number of runs.
  int runs_until_advance(u32 addr, int limit = 10) {
    for (int n = 1; n <= limit; ++n) {
      EXPECT_TRUE(go(addr));
      if (cmd_ptr() != kCmd) return n;
    }
    return -1;
  }
};

TEST_F(WaitsTest, SkipsChangeOnlyTheCommandPointer) {
  for (u32 a : kSkips) {
    SetUp();
    fill(self, 696 - 24, 0x5A);
    g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
    ASSERT_TRUE(go(a));
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
    g::wr32(self + in_block(OBJ_SCRIPT_PC), 0x5A5A5A5Au);
    for (u32 k = 0; k < 696 - 24; ++k) ASSERT_EQ(g::rd8(self + k), 0x5A) << std::hex << a << " +" << k;
  }
}

TEST_F(WaitsTest, FrameCounterWait) {
  struct c_t {
    s16 t, frames;
    bool advances;
  };
  const c_t cases[] = {{0, 0, true},    {5, 4, false},          {5, 5, true},
                       {-3, -4, false}, {0x7FFF, 0x7FFF, true}, {-1, 0, true}};
  for (const auto& c : cases) {
    SetUp();
    cmd_words({(u32(u16(c.t)) << 16) | 0x21});
    g::wr16(self + in_block(OBJ_AGE), u16(c.frames));
    ASSERT_TRUE(go(kWaitFrame));
    EXPECT_EQ(cmd_ptr(), kCmd + (c.advances ? 4 : 0)) << c.t << " " << c.frames;
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd + 4);
    EXPECT_EQ(g::rds16(self + in_block(OBJ_AGE)), c.frames);
  }
}

TEST_F(WaitsTest, TimedWaitCountsRuns) {
  struct c_t {
    s16 n;
    int runs;
  };
  const c_t cases[] = {{0, 1}, {1, 2}, {3, 4}};
  for (const auto& c : cases) {
    SetUp();
    set_flags(self, 0x80000010u);  // the hold bit matters only to the linked wait
    cmd_words({(u32(u16(c.n)) << 16) | 0x33});
    EXPECT_EQ(runs_until_advance(kWait), c.runs) << c.n;
    EXPECT_EQ(flags(self), 0x80000010u);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd + 4);
  }
  // A negative count other than -1 runs down through the 16-bit wrap.
  SetUp();
  cmd_words({0xFFFE0033u});
  EXPECT_EQ(runs_until_advance(kWait, 70000), 65535);
}

TEST_F(WaitsTest, LinkedWaitHoldsWhileALinkedObjectLives) {
  cmd_words({0xFFFF0033u});
  g::wr16(self + in_block(REC_ID), 0x1234);
  list({0, 1, 2, 3}, {1, 0x8001, 0x0000, 1});
  for (s32 i = 1; i <= 3; ++i) g::wr16(block_of(i) + in_block(OBJ_BOUND_ID), 0x1234);
  set_flags(block_of(1), SF_LINKED);  // released
  set_flags(block_of(2), SF_LINKED);  // not first of its object
  set_flags(block_of(3), SF_LINKED);
  ASSERT_TRUE(go(kWait));
  EXPECT_EQ(flags(self), SF_WAITING);
  ASSERT_TRUE(go(kWait));
  EXPECT_EQ(cmd_ptr(), kCmd);  // record 3 holds it
  g::wr16(block_of(3) + in_block(OBJ_BOUND_ID), 0x1235);
  set_flags(self, SF_WAITING | SF_LINKED_HOLD);
  ASSERT_TRUE(go(kWait));
  EXPECT_EQ(cmd_ptr(), kCmd);  // the hold bit
  set_flags(self, SF_WAITING);
  ASSERT_TRUE(go(kWait));
  EXPECT_EQ(cmd_ptr(), kCmd + 4);
  EXPECT_EQ(flags(self), 0u);
}

TEST_F(WaitsTest, SharedRoutineRetriesUntilSent) {
  stub_ret(kRunBoth, 0xFFFFFFFFu);
  g::r(g::S0, 0x5150);
  ASSERT_TRUE(go(kShared6D));
  EXPECT_EQ(cmd_ptr(), kCmd);
  stub_ret(kRunBoth, 0);
  ASSERT_TRUE(go(kShared6D));
  EXPECT_EQ(cmd_ptr(), kCmd + 4);
  const auto c = calls_of(kRunBoth);
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(c[1].a[0], self);
  EXPECT_EQ(c[1].a[1], 0x6Du);
  EXPECT_EQ(g::r(g::S0), 0x5150u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(WaitsTest, SignalFlagsBothPlayersOnceQueued) {
  struct c_t {
    u32 flags;
    u32 queue_v0;
    std::vector<u32> calls;
    u32 advance;
  };
  const c_t cases[] = {
      {0, 3, {kLinkQueue, kReloadRequest, kReloadRequest}, 4},
      {0, 0xFFFFFFFFu, {kLinkQueue}, 0},
      {0x80000000u, 3, {}, 4},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kLinkQueue, c.queue_v0);
    stub(kReloadRequest);
    set_flags(self, c.flags);
    ASSERT_TRUE(go(kSignal));
    EXPECT_EQ(called_addrs(), c.calls);
    EXPECT_EQ(cmd_ptr(), kCmd + c.advance);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd);
    if (c.calls.size() == 3) {
      const auto q = calls_of(kLinkQueue)[0];
      EXPECT_EQ(q.a[0], kEncodeSignal);
      EXPECT_EQ(q.a[1], 0u);
      EXPECT_EQ(q.a[2], 0u);
      EXPECT_EQ(q.a[3], 0x1000020u);
      EXPECT_EQ(calls_of(kReloadRequest)[0].a[0], 0x802F4060u);
      EXPECT_EQ(calls_of(kReloadRequest)[1].a[0], 0x802F44D4u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

}  // namespace

namespace {

constexpr u32 kRandomWait = 0x800BA9E4u;

TEST_F(WaitsTest, RandomWaitDrawsOnceBetweenOrderedBounds) {
  struct c_t {
    u32 bounds;
    u32 drawn;
    u32 lo, hi;
    int runs;
  };
  const c_t cases[] = {
      {0x00000000u, 0, 0, 0, 1},
      {0x00050005u, 5, 5, 5, 6},
      {0x000A0003u, 0xFFFF0001u, 3, 10, 2},  // swapped; only the low half of v0 counts
      {0x0000FFFFu, 0x10000u, 0, 0xFFFF, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kRandomRange, c.drawn);
    cmd_words({0x34, c.bounds});
    g::r(g::S0, 0x5150);
    EXPECT_EQ(runs_until_advance(kRandomWait), c.runs) << std::hex << c.bounds;
    ASSERT_EQ(calls_of(kRandomRange).size(), 1u);
    EXPECT_EQ(calls_of(kRandomRange)[0].a[0], c.lo);
    EXPECT_EQ(calls_of(kRandomRange)[0].a[1], c.hi);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), kCmd + 8);
    EXPECT_EQ(flags(self), 0u);
    EXPECT_EQ(g::r(g::S0), 0x5150u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // A drawn wait with bit 15 set is kept whole in the 16-bit counter.
  SetUp();
  stub_ret(kRandomRange, 0xFFFF8003u);
  cmd_words({0x34, 0x8003FFFFu});
  EXPECT_TRUE(go(kRandomWait));
  EXPECT_EQ(g::rd16(self + in_block(OBJ_SCRIPT_WAIT)), 0x8003u);
  EXPECT_EQ(cmd_ptr(), kCmd);
  // Reached with the wait flag left set: counts the counter it finds.
  SetUp();
  stub_ret(kRandomRange, 9);
  set_flags(self, SF_WAITING);
  g::wr16(self + in_block(OBJ_SCRIPT_WAIT), 1);
  cmd_words({0x34, 0x00050005u});
  EXPECT_EQ(runs_until_advance(kRandomWait), 1);
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), 0xC0C0C0C0u);
}

// The linked wait's walk with a next index on both sides of the pool's end:
// the pool's last record, a live linked object, holds the wait; an index past
// the pool, or below 0 other than -1, ends the walk as the end marker does
// and the wait ends, though the record past the pool would hold it.
TEST_F(WaitsTest, LinkedWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    cmd_words({0xFFFF0033u});
    g::wr16(self + in_block(REC_ID), 0x1234);
    list({0, 399});
    g::wr16(block_of(399) + in_block(OBJ_BOUND_ID), 0x1234);
    set_flags(block_of(399), SF_LINKED);
    pool_bounds::copy_record(399, 400);
    g::wr16(object_pool::record(0) + object_pool::REC_NEXT, u16(e.index));
    ASSERT_TRUE(go(kWait));
    ASSERT_TRUE(go(kWait));
    EXPECT_EQ(cmd_ptr(), e.in_pool ? kCmd : kCmd + 4);
    TearDown();
  }
}

}  // namespace
