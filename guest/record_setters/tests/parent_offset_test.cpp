// The screen element's first frame: display count, the offset in the
// parent's axes (or its own position without a usable parent), then the
// per-frame handler installed and run.
#include <gtest/gtest.h>

#include "guest/record_setters/tests/record_test.h"
#include "guest/testing/pool_bounds.h"

using namespace record_setters;

namespace {

class ParentOffsetTest : public RecordTest {
 protected:
  const u32 self = rec(3);
  const u32 parent = rec(9);
  s32 element_count = 0;  // +26 when the per-frame handler ran
  void SetUp() override {
    RecordTest::SetUp();
    stub(kFollowMarker, [this](u32) { element_count = s16(peek16(g::r(g::A0) + SEQ_FRAME)); });
    pokef(kOffsetScale, 1.0f / 16384.0f);
    poke16(self + SEQ_FRAME, 0x1234);
    poke32(self + REC_HANDLER, kOffsetSetup);
  }
  bool go() {
    g::r(g::A0, self);
    return run(kOffsetSetup);
  }
};

TEST_F(ParentOffsetTest, OffsetIsTheParentsMatrixTimesTheDifference) {
  struct offset_case {
    const char* name;
    s16 index, kind;
    vec parent_pos;
    matrix m;
    vec pos;
    vec offset;
    s16 index_after;
    float scale = 1.0f / 16384.0f;
  };
  const matrix turn = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  const offset_case cases[] = {
      {"no parent", -1, 1, {7, 7, 7}, turn, {-5, 123456, 99}, {-5, 123456, 99}, -1},
      {"kind 5 parent", 9, 5, {7, 7, 7}, turn, {-5, 123456, 99}, {-5, 123456, 99}, -1},
      {"identity", 9, 1, {1000, 0, 0}, kIdentity, {1000, 50, -20}, {0, 50, -20}, 9},
      {"turned", 9, 1, {0, 0, 0}, turn, {0, 50, 0}, {50, 0, 0}, 9},
      {"part", 9, 2, {10, 20, 30}, turn, {10, 70, 30}, {50, 0, 0}, 9},
      {"wrapping difference", 9, 1, {-0x7FFFFFF0, 0, 0}, kIdentity, {0x7FFFFFF0, 0, 0}, {-32, 0, 0}, 9},
      // Without a parent the identity is scaled too: 0x4000 x 0.7 / 16384 =
      // 0.7, so trunc(-3.5, 86419.2, 69.3).
      {"no parent, scaled", -1, 1, {7, 7, 7}, turn, {-5, 123456, 99}, {-3, 86419, 69}, -1, 0.7f / 16384.0f},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kOffsetScale, c.scale);
    poke16(self + SEQ_PARENT, u16(c.index));
    poke16(parent + REC_KIND, u16(c.kind));
    put(parent + (c.kind == 2 ? PART_POS : OBJ_WORLD_POS), c.parent_pos);
    put(parent + (c.kind == 2 ? PART_MATRIX : OBJ_WORLD_MATRIX), c.m);
    put(self + SEQ_POS, c.pos);
    ASSERT_TRUE(go());
    EXPECT_EQ(get_vec(self + SEQ_OFFSET), c.offset) << c.name;
    EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), c.index_after) << c.name;
    EXPECT_EQ(get_vec(self + SEQ_POS), c.pos) << c.name;
    EXPECT_EQ(peek32(self + REC_HANDLER), kFollowMarker);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kFollowMarker}));
    EXPECT_EQ(calls()[0].a[0], self);
    EXPECT_EQ(element_count, 30);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The parent index on both sides of the pool's end: the pool's last record
// gives the axes; an index past the pool, or below 0 other than -1, is no
// parent: the offset is the own position and the index becomes -1. The
// record past the pool would give axes too.
TEST_F(ParentOffsetTest, ParentIndexAtThePoolsEnd) {
  const matrix turn = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    poke16(parent + REC_KIND, 1);
    put(parent + OBJ_WORLD_POS, vec{0, 0, 0});
    put(parent + OBJ_WORLD_MATRIX, turn);
    pool_bounds::copy_record(9, 399);
    pool_bounds::copy_record(9, 400);
    poke16(self + SEQ_PARENT, u16(edge.index));
    put(self + SEQ_POS, vec{0, 50, 0});
    ASSERT_TRUE(go());
    EXPECT_EQ(get_vec(self + SEQ_OFFSET), (edge.in_pool ? vec{50, 0, 0} : vec{0, 50, 0})) << edge.index;
    EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), edge.in_pool ? s16(399) : s16(-1)) << edge.index;
    TearDown();
  }
}

TEST_F(ParentOffsetTest, TheFactorScalesEveryElementInSinglePrecision) {
  // A factor other than one Q14 unit and a matrix that is no rotation: each
  // row is scaled, the sum rounded in the game's grouping.
  const matrix m = {12000, -5000, 300, 4000, 9000, -7000, -2500, 6000, 11000};
  const vec pp{1000, -2000, 50000};
  const vec pos{123457, -98765, 3};
  const float k = 0.7f / 16384.0f;
  pokef(kOffsetScale, k);
  poke16(self + SEQ_PARENT, 9);
  poke16(parent + REC_KIND, 1);
  put(parent + OBJ_WORLD_POS, pp);
  put(parent + OBJ_WORLD_MATRIX, m);
  put(self + SEQ_POS, pos);
  ASSERT_TRUE(go());
  const vec d{pos[0] - pp[0], pos[1] - pp[1], pos[2] - pp[2]};
  for (int i = 0; i < 3; ++i) {
    volatile float a = float(m[3 * i]) * k, b = float(m[3 * i + 1]) * k, c = float(m[3 * i + 2]) * k;
    volatile float x = float(d[0]) * a, y = float(d[1]) * b, z = float(d[2]) * c;
    volatile float s = x + y;
    s = s + z;
    EXPECT_EQ(s32(peek32(self + SEQ_OFFSET + 4 * i)), s32(s)) << i;
  }
  // The parent's own release or detach bits are left to the per-frame handler.
  SetUp();
  poke16(self + SEQ_PARENT, 9);
  poke16(parent + REC_KIND, 1);
  poke16(parent + REC_FLAGS, kRelease);
  poke32(parent + OBJ_STATE_FLAGS, kDetachBit);
  ASSERT_TRUE(go());
  EXPECT_EQ(s16(peek16(self + SEQ_PARENT)), 9);
}

}  // namespace
