// The model-point effect: the effect at the turned point with the turned
// matrix, the linked record's spawn word, and the empty pool.
#include <gtest/gtest.h>

#include "guest/effect_kinds/effect_kinds.h"
#include "guest/testing/stale_records.h"
#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr u32 kSpawner = 0x80079C14u;
constexpr s32 kE = 130;
constexpr u32 kPoint = 0x80140400u;

class ModelPointEffectTest : public ShotsTest {
 protected:
  void SetUp() override {
    ShotsTest::SetUp();
    lay_parent(kPoint, 1);
    free_ix = {kE};
  }
};

TEST_F(ModelPointEffectTest, EffectAtThePointTurnedByTheRandomAngle) {
  for (u32 r : {0u, 128u, 255u, 0x140u}) {  // bit 8 over 64: the low byte alone counts
    SetUp();
    randoms = {r};
    poke16(linked() + effect_kinds::EVENT_SPAWN, 0);
    // The record with the last object's leftovers in every field but the links.
    fixture::stale_record(kE);
    fixture::record_image want(kE);
    g::r(g::A0, parent());
    g::r(g::S2, 0x2222);
    ASSERT_TRUE(run(kSpawner));
    const u32 e = rec(kE);
    // Every field the spawn stores, zeros included; the rest keeps its leftover.
    want.w32(0, kAttach2).w16(8, 0x4000).w16(10, 5).w16(12, kE);
    for (u32 k = 0; k < 4; ++k) want.w16(14 + 2 * k, 0);
    want.w16(SEQ_PARENT, kLinkedIx).w16(SEQ_FRAME, 1).w32(SEQ_TABLE, 0x8014E118u);
    const vec3 at = world(0);
    for (u32 k = 0; k < 3; ++k) want.w32(SEQ_POS + 4 * k, u32(at[k]));
    const mat3 m = turned(kParentM, r);
    for (u32 k = 0; k < 9; ++k) want.w16(SEQ_MATRIX + 2 * k, u16(m[k]));
    SCOPED_TRACE(r);
    want.check();
    EXPECT_EQ(calls_of(kPointTransform)[0].a[1], kStackTop - 64 + 16);
    EXPECT_EQ(calls_of(kPointTransform)[0].a[3], e + SEQ_POS);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kPointTransform, kRandomByte}));
    EXPECT_EQ(g::r(g::S2), 0x2222u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ModelPointEffectTest, NegativeSpawnWordOrEmptyPool) {
  poke16(linked() + effect_kinds::EVENT_SPAWN, 0x8000);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSpawner));
  EXPECT_TRUE(calls().empty());

  SetUp();
  free_ix = {};
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSpawner));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The part's owner on both sides of the pool's end: the pool's last record
// gives its spawn word (not negative: the effect is made, following the
// owner's index); an owner past the pool or below it (-1 included) names no
// record, and nothing is allocated or called, although the records there
// hold a spawn word too.
TEST_F(ModelPointEffectTest, AnOwnerOutsideThePoolMakesNoEffect) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke16(rec(i) + effect_kinds::EVENT_SPAWN, 0);
      poke16(rec(i) + REC_INDEX, u16(i));
    }
    poke16(parent() + PART_OWNER, u16(o));
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kSpawner));
    const bool in_pool = o == 399;
    EXPECT_EQ(called_addrs(), in_pool ? (std::vector<u32>{kAlloc, kPointTransform, kRandomByte}) : std::vector<u32>{})
        << o;
    EXPECT_EQ(s16(peek16(rec(kE) + SEQ_PARENT)), in_pool ? 399 : 0) << o;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
