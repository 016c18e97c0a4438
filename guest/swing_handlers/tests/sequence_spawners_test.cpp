// Model-sequence spawners: the mark bit, the spawned record's fields, the
// matrix request, and a full pool.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

using namespace swing_handlers;

namespace {

constexpr u32 kPoint = 0x80200000u;
constexpr u32 kSpawners[] = {0x800D41ACu, 0x800D42A4u, 0x800D439Cu, 0x800D4494u};

class SequenceSpawnersTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(prog::kAngleMatrix);
    poke32(kPoint, 0x11111111u);
    poke32(kPoint + 4, 0xFFFFFFF0u);
    poke32(kPoint + 8, 0x33333333u);
  }
  bool spawn(u32 routine, s32 index, u32 state) {
    stub_ret(object_pool::kAlloc, u32(index));
    poke32(kGameState, state);
    g::r(g::A0, kPoint);
    return run(routine);
  }
};

}  // namespace

TEST_F(SequenceSpawnersTest, MarkBitKeepsTheOtherBits) {
  struct Case {
    u32 routine, before, after;
  } cases[] = {
      {0x800D42A4u, 0x40080000u, 0x40280000u}, {0x800D42A4u, 0, 0x00200000u},
      {0x800D42A4u, 0x00300000u, 0x00300000u}, {0x800D41ACu, 0xFFEFFFFFu, 0xFFFFFFFFu},
      {0x800D439Cu, 0x0000000Fu, 0x0040000Fu}, {0x800D4494u, 0x00700000u, 0x00F00000u},
  };
  for (const auto& c : cases) {
    for (s32 index : {5, -1}) {
      SetUp();
      ASSERT_TRUE(spawn(c.routine, index, c.before));
      EXPECT_EQ(peek32(kGameState), c.after) << std::hex << c.routine;
      EXPECT_EQ(g::r(g::V0), 1u);
      EXPECT_EQ(calls_of(prog::kAngleMatrix).size(), index < 0 ? 0u : 1u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// The allocator's answer on both sides of the pool's end, for every spawner:
// the pool's last record is filled in and its matrix requested; an answer
// past the pool, or below 0 other than -1, is a full pool: nothing written.
TEST_F(SequenceSpawnersTest, AllocatedIndexAtThePoolsEnd) {
  for (u32 routine : kSpawners) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      pool_bounds::fill_past_pool();
      fill(object_pool::record(399), 16, 0xA5);
      ASSERT_TRUE(spawn(routine, edge.index, 0));
      EXPECT_EQ(peek16(object_pool::record(399) + 12), edge.in_pool ? 399u : 0xA5A5u) << edge.index;
      EXPECT_EQ(peek32(object_pool::record(400)), 0x01010101u) << edge.index;
      EXPECT_EQ(calls_of(prog::kAngleMatrix).size(), edge.in_pool ? 1u : 0u) << edge.index;
      TearDown();
    }
  }
}

TEST_F(SequenceSpawnersTest, RecordFields) {
  for (u32 routine : kSpawners) {
    SCOPED_TRACE(testing::Message() << std::hex << routine);
    SetUp();
    const u32 rec = object_pool::record(7);
    // The record with the last object's leftovers in every field but the links.
    fixture::stale_record(7);
    fixture::record_image want(7);
    ASSERT_TRUE(spawn(routine, 7, 0));
    // Every field the spawner stores, zeros included; the rest keeps its
    // leftover, the matrix at +76 too (the stubbed angle matrix builds it).
    want.w32(0, kSequenceDraw).w16(8, 0x4000).w16(10, 5).w16(12, 7);
    for (u32 o = 14; o <= 20; o += 2) want.w16(o, 0);
    want.w16(26, 0).w32(28, kSequenceList);
    want.w32(48, 0x11111111u).w32(52, 0xFFFFFFF0u).w32(56, 0x33333333u);
    want.check();
    const auto m = calls_of(prog::kAngleMatrix);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].a[0], 0u);
    EXPECT_EQ(m[0].a[1], 0u);
    EXPECT_EQ(m[0].a[2], 0xFFFFC000u);
    EXPECT_EQ(m[0].a[3], rec + 76);
    // The point is copied: a later change does not reach the record.
    poke32(kPoint, 0);
    EXPECT_EQ(peek32(rec + 48), 0x11111111u);
    TearDown();
  }
}
