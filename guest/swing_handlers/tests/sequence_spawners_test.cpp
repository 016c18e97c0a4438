// Model-sequence spawners: the mark bit, the spawned record's fields, the
// matrix request, and a full pool.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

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
  const u32 rec = object_pool::record(7);
  fill(rec, object_pool::kRecordSize, 0xA5);
  ASSERT_TRUE(spawn(kSpawners[3], 7, 0));
  EXPECT_EQ(peek32(rec + 0), kSequenceDraw);
  EXPECT_EQ(peek16(rec + 4), 0xA5A5u);
  EXPECT_EQ(peek16(rec + 8), 0x4000u);
  EXPECT_EQ(peek16(rec + 10), 5u);
  EXPECT_EQ(peek16(rec + 12), 7u);
  for (u32 o = 14; o <= 20; o += 2) EXPECT_EQ(peek16(rec + o), 0u);
  EXPECT_EQ(peek16(rec + 22), 0xA5A5u);
  EXPECT_EQ(peek16(rec + 26), 0u);
  EXPECT_EQ(peek32(rec + 28), kSequenceList);
  EXPECT_EQ(peek32(rec + 48), 0x11111111u);
  EXPECT_EQ(peek32(rec + 52), 0xFFFFFFF0u);
  EXPECT_EQ(peek32(rec + 56), 0x33333333u);
  EXPECT_EQ(peek32(rec + 60), 0xA5A5A5A5u);
  const auto m = calls_of(prog::kAngleMatrix);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].a[0], 0u);
  EXPECT_EQ(m[0].a[1], 0u);
  EXPECT_EQ(m[0].a[2], 0xFFFFC000u);
  EXPECT_EQ(m[0].a[3], rec + 76);
  // The point is copied: a later change does not reach the record.
  poke32(kPoint, 0);
  EXPECT_EQ(peek32(rec + 48), 0x11111111u);
}
