// The compare commands: the condition byte's flags over signed and unsigned
// edges, and the three values compared.
#include "guest/script_commands/tests/script_test.h"
#include "guest/testing/pool_bounds.h"

using namespace script_commands;

namespace {

constexpr u32 kOwn = 0x800BABB8u, kLinked = 0x800BAC50u, kCount = 0x800BAD20u;

class ComparesTest : public ScriptTest {
 protected:
  void operand(s16 s) { cmd_words({(u32(u16(s)) << 16) | 0xAB30u}); }
  u8 cond() { return g::rd8(self + in_block(OBJ_SCRIPT_CC)); }
};

TEST_F(ComparesTest, FramesAgainstOperand) {
  struct c_t {
    s16 d, s;
    u8 cond;
  };
  const c_t cases[] = {{7, 7, 4},         {3, 5, 9}, {5, 3, 0}, {-1, 1, 8}, {1, -1, 1}, {-32768, 32767, 8 | 0},
                       {32767, -32768, 1}};
  for (const auto& c : cases) {
    SetUp();
    g::wr8(self + in_block(OBJ_SCRIPT_CC), 0xF0);
    g::wr8(self + in_block(OBJ_SCRIPT_CC) + 1, 0x5A);
    g::wr16(self + in_block(OBJ_AGE), u16(c.d));
    operand(c.s);
    ASSERT_TRUE(go(kOwn));
    EXPECT_EQ(cond(), c.cond) << c.d << " " << c.s;
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
    EXPECT_EQ(g::rd8(self + in_block(OBJ_SCRIPT_CC) + 1), 0x5A);
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), 0xC0C0C0C0u);
  }
  // The flag rule itself, V included (not reachable from 16-bit values).
  EXPECT_EQ(condition(0x80000000u, 1), 2 | 0);
  EXPECT_EQ(condition(0x7FFFFFFFu, 0xFFFFFFFFu), 8 | 2 | 1);
}

TEST_F(ComparesTest, LinkedObjectsFrames) {
  g::wr16(self + in_block(OBJ_BOUND_INDEX), 0xFFFF);
  for (auto [s, want] : {std::pair<s16, u8>{0, 4}, {1, 9}, {-1, 1}}) {
    g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
    operand(s);
    ASSERT_TRUE(go(kLinked));
    EXPECT_EQ(cond(), want) << s;
  }
  // The linked index on both sides of the pool's end: the pool's last record
  // gives its -16; an index past the pool or below 0 names no object, which
  // compares as 0 against the operand -16, although the record past the pool
  // holds -16 too.
  for (s32 i : {399, 400, -2}) g::wr16(block_of(i) + in_block(OBJ_AGE), 0xFFF0);  // -16 (0x7FFF lies past RAM)
  for (const auto& e : pool_bounds::kIndexEdges) {
    g::wr16(self + in_block(OBJ_BOUND_INDEX), u16(e.index));
    g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
    operand(-16);
    ASSERT_TRUE(go(kLinked));
    EXPECT_EQ(cond(), e.in_pool ? 4 : 1) << e.index;
  }
}

TEST_F(ComparesTest, CountOfLinkedObjectsInState60) {
  g::wr16(self + in_block(OBJ_BOUND_ID), 0x0042);
  list({0, 1, 2, 3, 4, 5}, {1, 1, 0x8001, 1, 1, 0});
  const u32 fl[] = {0x60, 0x60, 0x60, 0x20, 0xE0, 0x60};
  for (s32 i = 0; i < 6; ++i) {
    set_flags(block_of(i), fl[i]);
    g::wr16(block_of(i) + in_block(OBJ_BOUND_ID), 0x0042);
  }
  // Counted: 0 (the runner itself), 1, 4; not 2 (released), 3 (no 0x40), 5 (not live).
  operand(3);
  ASSERT_TRUE(go(kCount));
  EXPECT_EQ(cond(), 4);
  g::wr16(block_of(4) + in_block(OBJ_BOUND_ID), 0x0043);
  g::wr32(self + in_block(OBJ_SCRIPT_PC), kCmd);
  ASSERT_TRUE(go(kCount));
  EXPECT_EQ(cond(), 9);

  SetUp();
  operand(0);
  ASSERT_TRUE(go(kCount));
  EXPECT_EQ(cond(), 4);
  EXPECT_EQ(cmd_ptr(), kCmd + 4);
}

// The count's walk with a next index (or the head) on both sides of the
// pool's end: the pool's last record, a matching one, is counted; an index
// past the pool, or below 0 other than -1, ends the walk as the end marker
// does, though the record past the pool would match too. The runner (record
// 0) counts itself: 2 equals the operand, 1 is below it.
TEST_F(ComparesTest, CountWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const bool at_head : {false, true}) {
      SCOPED_TRACE(testing::Message() << e.index << (at_head ? " at the head" : " after record 0"));
      SetUp();
      g::wr16(self + in_block(OBJ_BOUND_ID), 0x0042);
      set_flags(self, 0x60);
      list({0, 399});
      set_flags(block_of(399), 0x60);
      g::wr16(block_of(399) + in_block(OBJ_BOUND_ID), 0x0042);
      pool_bounds::copy_record(399, 400);
      if (at_head) {
        g::wr16(object_pool::kActiveHead, u16(e.index));
        g::wr16(object_pool::record(399) + object_pool::REC_NEXT, 0);
        g::wr16(object_pool::record(0) + object_pool::REC_NEXT, 0xFFFF);
      } else {
        g::wr16(object_pool::record(0) + object_pool::REC_NEXT, u16(e.index));
      }
      operand(2);
      ASSERT_TRUE(go(kCount));
      // At the head: 399 then 0 when 399 is in the pool, nothing otherwise (0 below 2 too).
      EXPECT_EQ(cond(), e.in_pool ? 4 : 9);
      TearDown();
    }
  }
}

}  // namespace
