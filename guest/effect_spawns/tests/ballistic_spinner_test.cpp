// The ballistic spinning model: the spawn's kind check, full pool, the two
// angles from the direction (with the unsigned conversion's bound), the
// velocity division; the handler's count, motion, spin, matrix and draw,
// and its pause.
#include <gtest/gtest.h>

#include "guest/effect_spawns/effect_spawns.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace effect_spawns;

namespace {

constexpr u32 kSrc = 0x80200000u;
constexpr s32 kIndex = 9;
const u32 kRec = object_pool::record(kIndex);

class BallisticSpawnTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;
  std::vector<float> atan_results;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_args.clear();
    atan_results = {0.5f, -0.25f};
    stub_ret(kAlloc, kIndex);
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(atan_results[atan_args.size() - 1])));
    });
    pokef(kBallisticAtanX[0], 4096);
    pokef(kBallisticAtanX[1], 2);
    pokef(kBallisticAtanX[2], 100000);
    pokef(kBallisticAtanY[0], 8192);
    pokef(kBallisticAtanY[1], 1);
    pokef(kBallisticAtanY[2], 100000);
    set_source(11, 3, -20, 4);
    fill(kRec, object_pool::kRecordSize, 0xEE);
  }
  void set_source(s32 kind, s32 dx, s32 dy, s32 dz) {
    poke32(kSrc + ARRIVAL_POS, 500);
    poke32(kSrc + ARRIVAL_POS + 4, u32(-600));
    poke32(kSrc + ARRIVAL_POS + 8, 700);
    poke32(kSrc + ARRIVAL_VEL, u32(dx));
    poke32(kSrc + ARRIVAL_VEL + 4, u32(dy));
    poke32(kSrc + ARRIVAL_VEL + 8, u32(dz));
    poke32(kSrc + ARRIVAL_KIND, u32(kind));
  }
  bool spawn() {
    g::r(g::A0, kSrc);
    return run(kBallisticSpawn);
  }
};

TEST_F(BallisticSpawnTest, MakesTheObjectAimedByTheDirection) {
  // The record as the pool hands it out: the last object's leftovers in
  // every field but the links. Every field the spawn stores is named below,
  // zeros included; every other byte keeps its leftover.
  fixture::stale_record(kIndex);
  fixture::record_image want(kIndex);
  ASSERT_TRUE(spawn());
  EXPECT_EQ(g::r(g::V0), 1u);
  // f12 = -y, f14 = the horizontal length; then f12 = x, f14 = z.
  EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{20.0f, 5.0f}, {3.0f, 4.0f}}));
  want.w32(0, kBallisticHandler).w16(8, 0x4000).w16(10, 4).w16(12, kIndex);
  for (u32 i = 0; i < 4; ++i) want.w16(14 + 2 * i, 0);
  want.w16(26, 0x17C1).w16(28, 34);
  want.w16(30, 0x0400);  // 0.5 * 4096 / 2
  want.w16(32, 0xF800);  // -0.25 * 8192
  want.w16(34, 0);
  want.w32(36, 500).w32(40, u32(-600)).w32(44, 700);
  want.w32(64, 0).w32(68, 640).w32(72, 0);  // -3 / 8 and -4 / 8 round toward 0
  want.w16(76, 0xE800).w16(78, 0).w16(80, 0x3000);
  want.check();
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // At or above the bound the conversion subtracts it and sets bit 31.
  SetUp();
  pokef(kBallisticAtanX[2], 1000);
  ASSERT_TRUE(spawn());
  EXPECT_EQ(peek16(kRec + 30), 24);
}

// Each angle through a triple of its own, the divisors none 1 and the
// bounds different, each conversion below and above its bound:
// x = (r x 3000) / 0.625 against 5000, y = (r x 7000) / 1.75 against 900.
TEST_F(BallisticSpawnTest, EachAngleThroughItsOwnTriple) {
  struct tc {
    float rx, ry;
    u16 ax, ay;
  };
  const tc cases[] = {
      {0.5f, -0.25f, 2400, u16(-1000)},  // both below their bounds
      {1.25f, 0.3f, 1000, 300},          // 6000 - 5000 and 1200 - 900, bit 31 lost in the halfword
  };
  for (const tc& c : cases) {
    SetUp();
    pokef(kBallisticAtanX[0], 3000);
    pokef(kBallisticAtanX[1], 0.625f);
    pokef(kBallisticAtanX[2], 5000);
    pokef(kBallisticAtanY[0], 7000);
    pokef(kBallisticAtanY[1], 1.75f);
    pokef(kBallisticAtanY[2], 900);
    atan_results = {c.rx, c.ry};
    ASSERT_TRUE(spawn());
    EXPECT_EQ(peek16(kRec + 30), c.ax) << c.rx;
    EXPECT_EQ(peek16(kRec + 32), c.ay) << c.ry;
    TearDown();
  }
}

// Each angle's scaled value on its bound and one either side of it: 1.25 x
// 3000 / 0.75 = 5000 and 0.5 x 7000 / 1.75 = 2000, both exact. At the bound
// the value loses it (0, bit 31 outside the halfword); with the bound one
// above the value, the value stands; with the bound one below, 1 is left.
TEST_F(BallisticSpawnTest, EachAngleOnItsBoundAndEitherSide) {
  struct tc {
    float bx, by;
    u16 ax, ay;
  };
  const tc cases[] = {{5000, 2000, 0, 0}, {5001, 2001, 5000, 2000}, {4999, 1999, 1, 1}};
  for (const tc& c : cases) {
    SetUp();
    pokef(kBallisticAtanX[0], 3000);
    pokef(kBallisticAtanX[1], 0.75f);
    pokef(kBallisticAtanX[2], c.bx);
    pokef(kBallisticAtanY[0], 7000);
    pokef(kBallisticAtanY[1], 1.75f);
    pokef(kBallisticAtanY[2], c.by);
    atan_results = {1.25f, 0.5f};
    ASSERT_TRUE(spawn());
    EXPECT_EQ(peek16(kRec + 30), c.ax) << c.bx;
    EXPECT_EQ(peek16(kRec + 32), c.ay) << c.by;
    TearDown();
  }
}

TEST_F(BallisticSpawnTest, OtherKindsAndAFullPoolMakeNothing) {
  for (s32 kind : {10, 12, -1}) {
    SetUp();
    set_source(kind, 3, -20, 4);
    ASSERT_TRUE(spawn());
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_TRUE(calls().empty());
  }
  SetUp();
  stub_ret(kAlloc, 0xFFFFFFFFu);
  ASSERT_TRUE(spawn());
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(count(kArctan), 0);
  EXPECT_EQ(peek32(kRec + 12), 0xEEEEEEEEu);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(BallisticSpawnTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(spawn());
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(BallisticSpawnTest, VelocityIsMinusAnEighthTruncatedTowardZero) {
  for (auto [d, v] : std::vector<std::pair<s32, s32>>{{9, -1}, {-9, 1}, {7, 0}, {-7, 0}, {16, -2}, {1000, -125}}) {
    SetUp();
    set_source(11, d, 0, d);
    ASSERT_TRUE(spawn());
    EXPECT_EQ(s32(peek32(kRec + 64)), v) << d;
    EXPECT_EQ(s32(peek32(kRec + 72)), v) << d;
  }
}

class BallisticHandlerTest : public GuestRoutineTest {
 protected:
  std::vector<std::vector<u16>> matrices;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    matrices.clear();
    stub(kModelPacketParam, [this](u32) {
      std::vector<u16> m;
      for (u32 i = 0; i < 9; ++i) m.push_back(g::rd16(g::r(g::A2) + 2 * i));
      matrices.push_back(m);
    });
    poke16(kRec + 8, 0x4000);
    poke16(kRec + 26, 0x17C1);
    poke16(kRec + 28, 34);
    poke16(kRec + 30, 0x1000);
    poke16(kRec + 32, 0x2000);
    poke16(kRec + 34, 0);
    poke32(kRec + 36, 100);
    poke32(kRec + 40, 1000);
    poke32(kRec + 44, u32(-300));
    poke32(kRec + 64, 5);
    poke32(kRec + 68, 640);
    poke32(kRec + 72, u32(-7));
    poke16(kRec + 76, 0xE800);
    poke16(kRec + 78, 0x0140);  // each angle's spin its own, none 0
    poke16(kRec + 80, 0x3000);
  }
  bool frame() {
    g::r(g::A0, kRec);
    return run(kBallisticHandler);
  }
};

TEST_F(BallisticHandlerTest, FliesThirtyFourFramesThenEnds) {
  for (int n = 1; n <= 34; ++n) ASSERT_TRUE(frame());
  EXPECT_EQ(count(kModelPacketParam), 34);
  EXPECT_EQ(peek16(kRec + 28), 0);
  EXPECT_EQ(s32(peek32(kRec + 40)), 1000 - 4046);
  EXPECT_EQ(s32(peek32(kRec + 68)), -924);
  EXPECT_EQ(s32(peek32(kRec + 36)), 100 + 34 * 5);
  EXPECT_EQ(s32(peek32(kRec + 44)), -300 - 34 * 7);
  EXPECT_EQ(peek16(kRec + 30), u16(0x1000 + 0xD000));
  EXPECT_EQ(peek16(kRec + 32), u16(0x2000 + 34 * 0x140));
  EXPECT_EQ(peek16(kRec + 34), 0x6000);
  EXPECT_EQ(peek16(kRec + 8), 0x4000);
  const auto d = calls_of(kModelPacketParam)[0];
  EXPECT_EQ(d.a[0], 0x17C1u);
  EXPECT_EQ(d.a[1], kRec + 36);
  EXPECT_EQ(d.a[3], 0x2000u);

  ASSERT_TRUE(frame());
  EXPECT_EQ(count(kModelPacketParam), 34);
  EXPECT_EQ(peek16(kRec + 28), 0xFFFF);
  EXPECT_EQ(peek16(kRec + 8), 0xC000);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(BallisticHandlerTest, PausedObjectIsDrawnWithItsMatrixButStaysPut) {
  poke16(prog::kPause, 1);
  poke16(kRec + 34, 0x3000);
  // Sines and cosines of the three angles.
  const s32 sx = 1000, cx = 16000, sy = -2000, cy = 15000, sz = 3000, cz = -14000;
  poke16(prog::kSineTable + 2 * 0x1000, u16(sx));
  poke16(prog::kSineTable + 2 * 0x5000, u16(cx));
  poke16(prog::kSineTable + 2 * 0x2000, u16(sy));
  poke16(prog::kSineTable + 2 * 0x6000, u16(cy));
  poke16(prog::kSineTable + 2 * 0x3000, u16(sz));
  poke16(prog::kSineTable + 2 * 0x7000, u16(cz));
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek16(kRec + 28), 34);
  EXPECT_EQ(s32(peek32(kRec + 40)), 1000);
  EXPECT_EQ(peek16(kRec + 30), 0x1000);
  const s32 p1 = (sx * sz) >> 14, p2 = (sx * cz) >> 14;
  const std::vector<u16> want = {u16((sy * p1 + cy * cz) >> 14),
                                 u16((cx * sz) >> 14),
                                 u16((cy * p1 - sy * cz) >> 14),
                                 u16((sy * p2 - cy * sz) >> 14),
                                 u16((cx * cz) >> 14),
                                 u16((sy * sz + cy * p2) >> 14),
                                 u16((cx * sy) >> 14),
                                 u16(-sx),
                                 u16((cx * cy) >> 14)};
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0], want);
  EXPECT_EQ(want[4], u16(-13672));  // (16000 * -14000) >> 14, rounded down
}

}  // namespace
