// The linked-record shot spawner: the kind-9 shot and its effect at the
// next of four spawn points, the sound owned by the linked record, the
// effect's sequence by target code and cabinet, and the empty pool.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"
#include "guest/testing/pool_bounds.h"

using namespace shots_test;

namespace {

constexpr u32 kTable = 0x80140000u;
constexpr s32 kN = 60, kE = 61;
constexpr u32 kSpawner = 0x80077010u;

class LinkedShotTest : public ShotsTest {
 protected:
  void SetUp() override {
    ShotsTest::SetUp();
    lay_parent(kTable, 4);
    free_ix = {kN, kE};
    const u32 t[6] = {0x800770C8u, 0x800770D8u, 0x800770E4u, 0x800770E4u, 0x800770D8u, 0x800770C8u};
    for (u32 k = 0; k < 6; ++k) poke32(0x8011B618u + 4 * k, t[k]);
  }
};

TEST_F(LinkedShotTest, ShotAndEffectAtTheNextSpawnPoint) {
  poke32(parent() + PART_POINT_ENTRY, 4);
  poke32(parent() + PART_ORDER_CODE, 8);
  randoms = {255};
  fresh({kN, kE});
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSpawner));
  const u32 n = rec(kN), e = rec(kE);
  EXPECT_EQ(peek32(n), kCarriedLaunch);
  EXPECT_EQ(peek16(n + 10), 9);
  EXPECT_EQ(peek16(n + FLIGHT_MODEL), 0x17BF);
  EXPECT_EQ(peek32(n + FLIGHT_DRIFT), kRecords + PR_OFFSET_STEP);  // table entry 5
  EXPECT_EQ(get3(n + FLIGHT_POS), world(0));
  EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), 1u);
  EXPECT_EQ(peek16(e + SEQ_PARENT), kLinkedIx);
  EXPECT_EQ(peek32(e + SEQ_TABLE), 0x8014E0E4u);
  EXPECT_EQ(get3(e + SEQ_POS), world(0));
  EXPECT_EQ(get_m(e + SEQ_MATRIX), turned(kParentM, 255));
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x2Fu);
  EXPECT_EQ(calls_of(kSoundRequest)[0].a[3], 0x1234u);
  EXPECT_EQ(calls_of(kPointTransform)[0].a[1], kStackTop - 64 + 16);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kPointTransform, kSoundCodePick, kSoundRequest, kParentFrame,
                                              kAlloc, kRandomByte}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Both records whole over their leftovers: the offset stays in the frame,
  // so the shot's launch point and launcher keep theirs.
  shot_fields(kN, 9, 0x17BF, kRecords + PR_OFFSET_STEP, -1, world(0), false);
  effect_fields(kE, kLinkedIx, 0x8014E0E4u, world(0), turned(kParentM, 255));
  check_images();
}

TEST_F(LinkedShotTest, SequenceByTargetCodeAndCabinet) {
  struct c {
    s32 target;
    u32 local;
    u32 seq;
  };
  for (const c& t : {c{2, 0, 0x8014E0B0u}, c{2, 1, 0x8014E0B0u}, c{3, 0, 0x8014E0B0u}, c{3, 1, 0x8014E0E4u},
                     c{4, 1, 0x8014E0B0u}, c{4, 0, 0x8014E0E4u}, c{9, 0, 0x8014E0E4u}, c{-1, 0, 0x8014E0E4u}}) {
    SetUp();
    poke32(parent() + PART_ORDER_CODE, u32(t.target));
    poke32(kLocalIndex, t.local);
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kSpawner));
    EXPECT_EQ(peek32(rec(kE) + SEQ_TABLE), t.seq) << t.target << " " << t.local;
    TearDown();
  }
}

// The allocator's answer for the shot on both sides of the pool's end: the
// pool's last record becomes the shot; an answer past the pool, or below 0
// other than -1, is a full pool: nothing more is called or written there.
TEST_F(LinkedShotTest, ShotIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    free_ix = {e.index, kE};
    fill(rec(399), object_pool::kRecordSize, 0xCC);
    fill(rec(-2), object_pool::kRecordSize, 0xCC);
    pool_bounds::fill_past_pool();
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kSpawner));
    EXPECT_EQ(peek32(rec(399)), e.in_pool ? kCarriedLaunch : 0xCCCCCCCCu);
    if (!e.in_pool) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc}));
    }
    EXPECT_EQ(peek32(rec(-2)), 0xCCCCCCCCu);
    for (u32 o = 0; o < object_pool::kRecordSize; o += 4) ASSERT_EQ(peek32(rec(400) + o), 0x01010101u);
    TearDown();
  }
}

TEST_F(LinkedShotTest, EmptyPoolLeavesTheCounter) {
  free_ix = {};
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSpawner));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc}));
  EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), 0u);
  free_ix = {kN};
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSpawner));
  EXPECT_EQ(count(kRandomByte), 0);
  EXPECT_EQ(peek32(rec(kN)), kCarriedLaunch);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The shooting part's owner on both sides of the pool's end.
TEST_F(LinkedShotTest, AnOwnerOutsideThePoolMakesNoShot) { expect_owner_edges(kSpawner, kN, kE); }

}  // namespace
