// The two-record spawners at the parent's offset point: the kind-9 shot with
// its rolled effect and the kind-11 shot with its view-aligned effect, the
// sound owner, the sequences by target code, and the empty pool.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr u32 kTable = 0x80140000u;
constexpr s32 kN = 70, kE = 71;
constexpr u32 k9 = 0x8007851Cu, k11 = 0x8007895Cu;
constexpr mat3 kRoll = {1, 2, 3, 4, 5, 6, 7, 8, 9};
constexpr mat3 kView = {-9, 8, -7, 6, -5, 4, -3, 2, -1};

class OffsetShotsTest : public ShotsTest {
 protected:
  void SetUp() override {
    ShotsTest::SetUp();
    lay_parent(kTable, 2);
    poke32(parent() + PART_POINT_ENTRY, 1);
    free_ix = {kN, kE};
    for (u32 k = 0; k < 6; ++k) {
      poke32(0x8011B648u + 4 * k, k == 1 ? 0x800785E4u : 0x800785F0u);
      poke32(0x8011B660u + 4 * k, k == 1 ? 0x80078A24u : 0x80078A30u);
    }
    put_m(kViewMatrix, kView);
    stub(kAngleMatrix, [this](u32) { put_m(g::r(g::A3), kRoll); });
    stub(kMatrixProduct, [this](u32) { put_m(g::r(g::A2), {11, 12, 13, 14, 15, 16, 17, 18, 19}); });
  }
};

TEST_F(OffsetShotsTest, KindNineRolledEffect) {
  randoms = {0};
  poke32(parent() + PART_ORDER_CODE, 4);  // table entry 1: player 1's drift
  fresh({kN, kE});
  g::r(g::A0, parent());
  ASSERT_TRUE(run(k9));
  const u32 n = rec(kN), e = rec(kE);
  EXPECT_EQ(peek16(n + 10), 9);
  EXPECT_EQ(peek16(n + FLIGHT_MODEL), 0x17BF);
  EXPECT_EQ(peek32(n + FLIGHT_DRIFT), kRecord1 + PR_OFFSET_STEP);
  EXPECT_EQ(get3(n + FLIGHT_POS), world(0));
  EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), 1u);  // no counter here
  EXPECT_EQ(peek32(e + SEQ_TABLE), 0x8014E0E4u);       // 4 on cabinet 0
  EXPECT_EQ(get_m(e + SEQ_MATRIX), (mat3{11, 12, 13, 14, 15, 16, 17, 18, 19}));
  const auto rot = calls_of(kAngleMatrix)[0];
  EXPECT_EQ(rot.a[0], 0u);
  EXPECT_EQ(rot.a[1], 0u);
  EXPECT_EQ(rot.a[2], u32(-8192));
  EXPECT_EQ(rot.a[3], kStackTop - 80 + 32);
  const auto mm = calls_of(kMatrixProduct)[0];
  EXPECT_EQ(mm.a[0], parent() + PART_MATRIX);
  EXPECT_EQ(mm.a[1], kStackTop - 80 + 32);
  EXPECT_EQ(mm.a[2], e + SEQ_MATRIX);
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x2Fu);
  EXPECT_EQ(calls_of(kSoundRequest)[0].a[3], 0x1234u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kPointTransform, kSoundCodePick, kSoundRequest, kParentFrame,
                                              kAlloc, kRandomByte, kAngleMatrix, kMatrixProduct}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Both records whole over their leftovers (the offset stays in the frame).
  shot_fields(kN, 9, 0x17BF, kRecord1 + PR_OFFSET_STEP, -1, world(0), false);
  effect_fields(kE, kLinkedIx, 0x8014E0E4u, world(0), {11, 12, 13, 14, 15, 16, 17, 18, 19});
  check_images();
}

// The roll is (r - 128) x 64 of the draw's low byte: its ends 0 and 255,
// and the middle, each under a set bit 8.
TEST_F(OffsetShotsTest, KindNineRollTakesTheLowByteOfTheDraw) {
  struct c {
    u32 r;
    s32 angle;
  };
  for (const c& t : {c{0x100, -8192}, c{0x1FF, 8128}, c{0x180, 0}, c{0x17F, -64}}) {
    SetUp();
    randoms = {t.r};
    poke32(parent() + PART_ORDER_CODE, 4);
    g::r(g::A0, parent());
    ASSERT_TRUE(run(k9));
    ASSERT_EQ(count(kAngleMatrix), 1);
    EXPECT_EQ(calls_of(kAngleMatrix)[0].a[2], u32(t.angle)) << std::hex << t.r;
    TearDown();
  }
}

TEST_F(OffsetShotsTest, KindElevenViewAlignedEffect) {
  struct c {
    s32 target;
    u32 local;
    u32 seq;
  };
  for (const c& t : {c{2, 1, 0x8014E058u}, c{3, 0, 0x8014E058u}, c{3, 1, 0x8014E084u}, c{0, 0, 0x8014E084u}}) {
    SetUp();
    poke32(parent() + PART_ORDER_CODE, u32(t.target));
    poke32(kLocalIndex, t.local);
    poke16(linked() + REC_ID, 0xFFF0);
    fresh({kN, kE});
    g::r(g::A0, parent());
    ASSERT_TRUE(run(k11));
    const u32 n = rec(kN), e = rec(kE);
    EXPECT_EQ(peek16(n + 10), 11);
    EXPECT_EQ(peek16(n + FLIGHT_MODEL), 0x17C1);
    EXPECT_EQ(peek32(e + SEQ_TABLE), t.seq) << t.target;
    EXPECT_EQ(get_m(e + SEQ_MATRIX), kView);
    EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x32u);
    EXPECT_EQ(calls_of(kSoundRequest)[0].a[3], 0xFFFFFFF0u);
    EXPECT_EQ(count(kRandomByte), 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    shot_fields(kN, 11, 0x17C1, kStillDrift, -1, world(0), false);
    effect_fields(kE, kLinkedIx, t.seq, world(0), kView);
    SCOPED_TRACE(t.target);
    check_images();
    TearDown();
  }
}

TEST_F(OffsetShotsTest, SecondAllocationEmpty) {
  free_ix = {kN};
  poke16(0x802C3600u + 4, 0);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(k9));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kPointTransform, kParentFrame, kAlloc}));
  EXPECT_EQ(peek16(rec(kN) + FLIGHT_COUNTDOWN), 3);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The shooting part's owner on both sides of the pool's end.
TEST_F(OffsetShotsTest, AnOwnerOutsideThePoolMakesNoShot) {
  expect_owner_edges(k9, kN, kE);
  expect_owner_edges(k11, kN, kE);
}

}  // namespace
