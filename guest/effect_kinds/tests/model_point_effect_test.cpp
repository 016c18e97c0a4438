// The model-point effect: the effect at the turned point with the turned
// matrix, the linked record's spawn word, and the empty pool.
#include <gtest/gtest.h>

#include "guest/effect_kinds/effect_kinds.h"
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
    // Left-overs of the record's last use in the four work halfwords +14 to +20.
    for (u32 k = 0; k < 4; ++k) poke16(rec(kE) + 14 + 2 * k, u16(0x5C01 + k));
    g::r(g::A0, parent());
    g::r(g::S2, 0x2222);
    ASSERT_TRUE(run(kSpawner));
    const u32 e = rec(kE);
    EXPECT_EQ(peek32(e), kAttach2);
    EXPECT_EQ(peek16(e + 8), 0x4000);
    EXPECT_EQ(peek16(e + 10), 5);
    EXPECT_EQ(peek16(e + 12), kE);
    for (u32 k = 0; k < 4; ++k) EXPECT_EQ(peek16(e + 14 + 2 * k), 0u) << k;
    EXPECT_EQ(peek16(e + SEQ_PARENT), kLinkedIx);
    EXPECT_EQ(peek16(e + SEQ_FRAME), 1);
    EXPECT_EQ(peek32(e + SEQ_TABLE), 0x8014E118u);
    EXPECT_EQ(get3(e + SEQ_POS), world(0));
    EXPECT_EQ(get_m(e + SEQ_MATRIX), turned(kParentM, r)) << r;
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

}  // namespace
