// The kind-7/8 shot spawners: the shot and its effect as left in the pool,
// the calls in order, the offset walk of both members, the drift switch and
// its trap, the players a linked record selects, the owner path with the
// distance scale, and the empty pool at either allocation.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr u32 kTable = 0x80140000u;
constexpr s32 kN = 40, kE = 41;
constexpr u32 k8 = 0x80075598u, k7 = 0x80075E60u;

class PoolShotsTest : public ShotsTest {
 protected:
  void SetUp() override {
    ShotsTest::SetUp();
    lay_parent(kTable, 6);
    poke32(parent() + PART_ORDER_CODE, 9);
    free_ix = {kN, kE};
    // The switch table: entries 0, 1 name the player blocks, the rest the join.
    const u32 t8[6] = {0x8007564Cu, 0x8007565Cu, 0x80075668u, 0x80075668u, 0x80075668u, 0x80075668u};
    const u32 t7[6] = {0x80075F14u, 0x80075F24u, 0x80075F30u, 0x80075F30u, 0x80075F30u, 0x80075F30u};
    for (u32 k = 0; k < 6; ++k) {
      poke32(0x8011B5E8u + 4 * k, t8[k]);
      poke32(0x8011B600u + 4 * k, t7[k]);
    }
    // limit 1000, slope 0.001, base 0.5, floor 2 (and the same for kind 7)
    for (u32 base : {0x802C0D78u, 0x802C0D88u}) {
      pokef(base, 1000.0f);
      pokef(base + 4, 0.001f);
      pokef(base + 8, 0.5f);
      pokef(base + 12, 2.0f);
    }
  }
};

TEST_F(PoolShotsTest, KindEightShotAndEffectOffTheOwnerPath) {
  poke32(parent() + PART_POINT_ENTRY, 2);
  randoms = {0};
  fresh({kN, kE});
  g::r(g::A0, parent());
  g::r(g::S0, 0x5050);
  ASSERT_TRUE(run(k8));
  const u32 n = rec(kN), e = rec(kE);
  EXPECT_EQ(peek32(n), kCarriedLaunch);
  EXPECT_EQ(peek16(n + 8), 0x4000);
  EXPECT_EQ(peek16(n + 10), 8);
  EXPECT_EQ(peek16(n + 12), kN);
  EXPECT_EQ(peek32(n + FLIGHT_DRIFT), kStillDrift);
  EXPECT_EQ(get3(n + FLIGHT_ARRIVAL_BLOCK), (vec3{7, 8, 9}));
  EXPECT_EQ(peek32(n + FLIGHT_ARRIVAL), 0x8002759Cu);
  EXPECT_EQ(s32(peek32(n + FLIGHT_TARGET)), -1);
  EXPECT_EQ(peek16(n + FLIGHT_LAUNCHER), kParentIx);
  EXPECT_EQ(get3(n + FLIGHT_LAUNCH_POINT), (vec3{300, -299, 302}));
  EXPECT_EQ(get3(n + FLIGHT_POS), world(2));
  EXPECT_EQ(peek16(n + FLIGHT_MODEL), 0x0E1E);
  EXPECT_EQ(peek16(n + FLIGHT_PARENT), kLinkedIx);
  EXPECT_EQ(peek16(n + FLIGHT_COUNTDOWN), 3);
  EXPECT_EQ(peek16(n + FLIGHT_DRAW_DELAY), 3);
  EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), 3u);
  EXPECT_EQ(peek32(e), kAttach2);
  EXPECT_EQ(peek16(e + 10), 5);
  EXPECT_EQ(peek16(e + SEQ_PARENT), kParentIx);
  EXPECT_EQ(peek16(e + SEQ_FRAME), 1);
  EXPECT_EQ(peek32(e + SEQ_TABLE), 0x8014E01Cu);
  EXPECT_EQ(get3(e + SEQ_POS), world(2));
  EXPECT_EQ(get_m(e + SEQ_MATRIX), turned(kParentM, 0));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kPointTransform, kSoundCodePick, kSoundRequest, kParentFrame,
                                              kAlloc, kRandomByte}));
  const auto snd = calls_of(kSoundRequest)[0];
  EXPECT_EQ(snd.a[0], 0x2345u);
  EXPECT_EQ(snd.a[1], n + FLIGHT_POS);
  EXPECT_EQ(snd.a[2], 0u);
  EXPECT_EQ(snd.a[3], 0x10000u);
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x30u);
  EXPECT_EQ(calls_of(kParentFrame)[0].a[0], linked());
  EXPECT_EQ(calls_of(kPointTransform)[0].a[1], n + FLIGHT_LAUNCH_POINT);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Both records whole over their leftovers; the launch point's three
  // words and no more.
  fixture::record_image& shot = shot_fields(kN, 8, 0x0E1E, kStillDrift, -1, world(2), true);
  shot.w32(FLIGHT_LAUNCH_POINT, 300).w32(FLIGHT_LAUNCH_POINT + 4, u32(-299)).w32(FLIGHT_LAUNCH_POINT + 8, 302);
  effect_fields(kE, kParentIx, 0x8014E01Cu, world(2), turned(kParentM, 0));
  check_images();
}

TEST_F(PoolShotsTest, OffsetCounterWrapsPerMember) {
  struct c {
    u32 routine;
    s32 before;
    s32 entry;
  };
  for (const c& t : {c{k8, -3, 0}, c{k8, 5, 5}, c{k8, 6, 0}, c{k7, 5, 0}, c{k7, 4, 4}}) {
    SetUp();
    poke32(parent() + PART_POINT_ENTRY, u32(t.before));
    fresh({kN, kE});
    g::r(g::A0, parent());
    ASSERT_TRUE(run(t.routine));
    EXPECT_EQ(get3(rec(kN) + FLIGHT_POS), world(t.entry)) << std::hex << t.routine << " " << t.before;
    EXPECT_EQ(s32(peek32(parent() + PART_POINT_ENTRY)), t.entry + 1);
    // The kind-7 member keeps the offset in its frame only.
    if (t.routine == k8) {
      EXPECT_EQ(peek32(rec(kN) + FLIGHT_LAUNCH_POINT), u32(100 * (t.entry + 1)));
      EXPECT_EQ(peek16(rec(kN) + FLIGHT_LAUNCHER), kParentIx);
    }
    // Both records whole: the kind-8 member keeps the offset in the shot
    // and names its launcher, the kind-7 member stores neither.
    const bool k8member = t.routine == k8;
    fixture::record_image& shot = shot_fields(kN, k8member ? 8 : 7, 0x0E1E, kStillDrift, -1, world(t.entry), k8member);
    if (k8member) {
      const s32 v = 100 * (t.entry + 1);
      shot.w32(FLIGHT_LAUNCH_POINT, u32(v))
          .w32(FLIGHT_LAUNCH_POINT + 4, u32(1 - v))
          .w32(FLIGHT_LAUNCH_POINT + 8, u32(v + 2));
    }
    effect_fields(kE, kParentIx, 0x8014E01Cu, world(t.entry), turned(kParentM, 128));
    SCOPED_TRACE(t.before);
    check_images();
    TearDown();
  }
}

TEST_F(PoolShotsTest, PlayersSelectedByTheLinkedRecord) {
  struct c {
    u16 bits;
    s16 key;
    u32 f0, f1;
    s16 k0, k1;
    s32 code;
  };
  const c cases[] = {
      {0x0, -1, 0x03008000u, 0x03008000u, 0, 0, -1},  // no selector bits
      {0x4, 5, 0x01008000u, 0x01008000u, 5, 6, 0},    // player 0 only by key
      {0x8, 5, 0x02008000u, 0x02008000u, 6, 5, 1},
      {0xC, -1, 0x01008000u, 0x02008000u, 1, 2, 2},  // key -1 matches both
      {0x4, 5, 0x01000000u, 0x01008000u, 5, 5, 1},   // player 0 lacks 0x8000
      {0x4, -2, 0x01008000u, 0, s16(0xFFFE), 0, 0},  // keys compared as signed halfwords
  };
  for (const c& t : cases) {
    SetUp();
    poke16(linked() + OBJ_DRAW_FLAGS, t.bits);
    poke16(linked() + OBJ_BOUND_INDEX, u16(t.key));
    poke32(kRecords + PR_FLAGS, t.f0);
    poke32(kRecord1 + PR_FLAGS, t.f1);
    poke16(kRecords + PR_POOL_INDEX, u16(t.k0));
    poke16(kRecord1 + PR_POOL_INDEX, u16(t.k1));
    g::r(g::A0, parent());
    ASSERT_TRUE(run(k8));
    EXPECT_EQ(s32(peek32(rec(kN) + FLIGHT_TARGET)), t.code) << t.bits << " " << t.key;
    TearDown();
  }
}

TEST_F(PoolShotsTest, TargetCodesChooseDriftAndOwnerPath) {
  struct c {
    u32 routine;
    s32 target;
    u32 local;
    u32 drift;
    bool owner;
  };
  const c cases[] = {
      {k8, 2, 1, kStillDrift, true},
      {k8, 3, 0, kRecords + PR_OFFSET_STEP, true},
      {k8, 3, 1, kRecords + PR_OFFSET_STEP, false},
      {k8, 4, 1, kRecord1 + PR_OFFSET_STEP, true},
      {k8, 5, 0, kStillDrift, false},
      {k8, -1, 0, kStillDrift, false},
      {k7, 4, 1, kRecord1 + PR_OFFSET_STEP, true},
      {k7, 9, 0, kStillDrift, false},
  };
  for (const c& t : cases) {
    SetUp();
    poke32(parent() + PART_ORDER_CODE, u32(t.target));
    poke32(kLocalIndex, t.local);
    fresh({kN, kE});
    g::r(g::A0, parent());
    ASSERT_TRUE(run(t.routine));
    const u32 n = rec(kN), e = rec(kE);
    EXPECT_EQ(peek32(n + FLIGHT_DRIFT), t.drift) << t.target;
    EXPECT_EQ(peek16(n + FLIGHT_MODEL), t.owner ? 0x11E0 : 0x0E1E) << t.target;
    EXPECT_EQ(peek32(e + SEQ_TABLE), !t.owner ? 0x8014E01Cu : t.routine == k8 ? 0x8014DF8Cu : 0x8014E008u);
    EXPECT_EQ(peek16(e + SEQ_PARENT), t.owner ? kLinkedIx : kParentIx);
    // Both records whole over their leftovers: the owner path rewrites the
    // model, the sequence, the parent and (scaled by the distance, checked
    // on its own below) the matrix, and nothing else.
    const bool k8member = t.routine == k8;
    fixture::record_image& shot =
        shot_fields(kN, k8member ? 8 : 7, t.owner ? 0x11E0 : 0x0E1E, t.drift, -1, world(0), k8member);
    if (k8member)
      shot.w32(FLIGHT_LAUNCH_POINT, 100).w32(FLIGHT_LAUNCH_POINT + 4, u32(-99)).w32(FLIGHT_LAUNCH_POINT + 8, 102);
    effect_fields(kE, t.owner ? kLinkedIx : kParentIx,
                  !t.owner   ? 0x8014E01Cu
                  : k8member ? 0x8014DF8Cu
                             : 0x8014E008u,
                  world(0), t.owner ? get_m(e + SEQ_MATRIX) : turned(kParentM, 128));
    SCOPED_TRACE(t.target);
    check_images();
    TearDown();
  }
}

TEST_F(PoolShotsTest, OwnerEffectScaledByDistanceToTheCamera) {
  // Camera at the effect minus (dx, 0, 0): dist = dx. k = dist * 0.001 + 0.5, cut to [2, 1000];
  // products outside 16 bits keep their low bits.
  for (s32 dx : {1000, 3000, 1001, 2000000}) {
    SetUp();
    poke32(parent() + PART_ORDER_CODE, 2);
    const vec3 w = world(0);
    put3(kCameraOrigin, {w[0] - dx, w[1], w[2]});
    g::r(g::A0, parent());
    ASSERT_TRUE(run(k8));
    const mat3 q = turned(kParentM, 128);
    volatile float d = float(dx);
    volatile float dd = d * d;
    volatile float dist = std::sqrt(float(dd));
    volatile float prod = dist * 0.001f;
    float k = prod + 0.5f;
    if (1000.0f <= k) k = 1000.0f;
    if (k <= 2.0f) k = 2.0f;
    mat3 want{};
    for (int i = 0; i < 9; ++i) want[i] = s16(trunc_w(float(q[i]) * k));
    EXPECT_EQ(get_m(rec(kE) + SEQ_MATRIX), dx == 1000 ? q : want) << dx;
    TearDown();
  }
}

// Each kind's effect scaled through its own four constants (none 0 or 1,
// different from the other kind's): k = dist x slope + base, held to
// [floor, limit], at a distance beyond the limit of neither.
TEST_F(PoolShotsTest, EachKindScalesThroughItsOwnConstants) {
  struct block {
    float limit, slope, base, floor;
  };
  const block b8 = {1200.0f, 0.00125f, 0.625f, 1.75f}, b7 = {900.0f, 0.0015f, 0.375f, 2.25f};
  for (u32 routine : {k8, k7}) {
    SetUp();
    for (const auto& [at, b] : {std::pair{0x802C0D78u, b8}, std::pair{0x802C0D88u, b7}}) {
      pokef(at, b.limit);
      pokef(at + 4, b.slope);
      pokef(at + 8, b.base);
      pokef(at + 12, b.floor);
    }
    const block& own = routine == k8 ? b8 : b7;
    poke32(parent() + PART_ORDER_CODE, 2);
    const vec3 w = world(0);
    put3(kCameraOrigin, {w[0] - 3000, w[1], w[2]});
    g::r(g::A0, parent());
    ASSERT_TRUE(run(routine));
    const mat3 q = turned(kParentM, 128);
    const float dist = std::sqrt(3000.0f * 3000.0f);
    const float prod = dist * own.slope;
    float k = prod + own.base;
    if (own.limit <= k) k = own.limit;
    if (k <= own.floor) k = own.floor;
    mat3 want{};
    for (int i = 0; i < 9; ++i) want[i] = s16(trunc_w(float(q[i]) * k));
    EXPECT_EQ(get_m(rec(kE) + SEQ_MATRIX), want) << std::hex << routine;
    TearDown();
  }
}

TEST_F(PoolShotsTest, EmptyPoolAtEitherAllocation) {
  free_ix = {};
  poke32(parent() + PART_POINT_ENTRY, 1);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(k8));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc}));
  EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), 1u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  SetUp();
  free_ix = {kN};
  poke32(parent() + PART_ORDER_CODE, 2);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(k7));
  EXPECT_EQ(peek32(rec(kN)), kCarriedLaunch);
  EXPECT_EQ(peek16(rec(kN) + FLIGHT_MODEL), 0x0E1E);
  EXPECT_EQ(count(kRandomByte), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PoolShotsTest, SoundSwitchOffRequestsNothing) {
  poke16(0x802C3600u + 4, 0);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(k8));
  EXPECT_EQ(count(kSoundCodePick), 0);
  EXPECT_EQ(count(kSoundRequest), 0);
  EXPECT_EQ(peek32(rec(kE)), kAttach2);
}

TEST_F(PoolShotsTest, UnknownSwitchWordTraps) {
  poke32(0x8011B5E8u + 4 * 2, 0x80075600u);
  poke32(parent() + PART_ORDER_CODE, 5);
  g::r(g::A0, parent());
  EXPECT_EXIT(run(k8), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}

// The shooting part's owner on both sides of the pool's end.
TEST_F(PoolShotsTest, AnOwnerOutsideThePoolMakesNoShot) {
  expect_owner_edges(k8, kN, kE, 2);  // aimed at this cabinet's player: the effect follows the owner
  expect_owner_edges(k7, kN, kE, 2);
}

}  // namespace
