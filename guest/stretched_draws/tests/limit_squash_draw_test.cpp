// The three-point draw held inside limits: what lies beyond a limit in its
// direction is pulled onto it, the overrun gives the squash factor of a
// column and pushes the three points on (truncated toward zero), the
// answer is 1 only when both squashes are complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/stretched_draws/tests/stretch_expectation.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using vec = std::array<s32, 3>;
constexpr u32 kRoutine = 0x800F3624u;
constexpr s16 kRecIdx = 80, kOwnerIdx = 81, kStartIdx = 82;
constexpr s16 kFound[3] = {83, 84, 85};
constexpr u32 kIdBlock = 0x80212000u;
constexpr u32 kFrameSp = 0x803F0000u - 176;

class LimitSquashDrawTest : public GuestRoutineTest {
 protected:
  const u32 rec = object_pool::record(kRecIdx), owner = object_pool::record(kOwnerIdx);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke16(rec + 12, u16(kStartIdx));
    poke16(rec + 96, u16(kOwnerIdx));
    poke16(rec + 98, u16(kOwnerIdx));
    poke16(rec + 100, 500);
    poke32(rec + 84, kIdBlock);
    poke32(kIdBlock, 0);
    poke32(owner + 208, 64);
    const u32 start = object_pool::record(kStartIdx);
    poke16(start + 10, 1);
    poke16(start + 6, u16(kFound[0]));
    for (u32 i = 0; i < 3; ++i) {
      poke16(kIdBlock + 4 + 2 * i, u16(31 + i));
      const u32 a = object_pool::record(kFound[i]);
      poke16(a + 10, 2);
      poke16(a + 288, u16(31 + i));
      poke16(a + 6, u16(i < 2 ? kFound[i + 1] : -1));
    }
    pokef(0x802C1D30u, 1e9f);
    stub(kScaledDraw);
  }
  void found_at(const vec& x, const vec& z) {
    for (u32 i = 0; i < 3; ++i) {
      poke32(object_pool::record(kFound[i]) + 128, u32(x[i]));
      poke32(object_pool::record(kFound[i]) + 136, u32(z[i]));
    }
  }
  vec xs() { return {s32(peek32(kPoint1)), s32(peek32(kPoint2)), s32(peek32(kPoint3))}; }
  vec zs() { return {s32(peek32(kPoint1 + 8)), s32(peek32(kPoint2 + 8)), s32(peek32(kPoint3 + 8))}; }
  bool go(s32 xl, s32 xd, s32 zl, s32 zd) {
    g::r(g::A0, rec);
    g::r(g::A1, 0x3500);
    g::r(g::A2, u32(xl));
    g::r(g::A3, u32(xd));
    poke32(kStackTop + 16, u32(zl));
    poke32(kStackTop + 20, u32(zd));
    return run(kRoutine);
  }
};

TEST_F(LimitSquashDrawTest, LimitsSquashAndPush) {
  struct row {
    const char* what;
    vec x, z;
    s32 xl, xd, zl, zd;
    vec x_after, z_after;
    u32 fx, fz, v0;
  };
  const row rows[] = {
      {"no directions", {1100, 0, 500}, {10, -5, -5}, 1000, 0, 0, 0, {1100, 0, 500}, {10, -5, -5}, 0x4000, 0x4000, 0},
      // overrun 100: F = 15984, push 400 * 1920 / 16384 = 46.875 -> 46
      {"x beyond, direction 1", {1100, 0, 500}, {0, 0, 0}, 1000, 1, 0, 0, {1046, 46, 546}, {0, 0, 0}, 15984, 0x4000, 0},
      // -768000 / 16384 = -46.875 -> -46 (toward zero)
      {"x beyond, direction -1",
       {900, 2000, 1500},
       {0, 0, 0},
       1000,
       -1,
       0,
       0,
       {954, 1954, 1454},
       {0, 0, 0},
       15984,
       0x4000,
       0},
      {"x on the limit", {1000, 0, 500}, {0, 0, 0}, 1000, 1, 0, 0, {1000, 0, 500}, {0, 0, 0}, 0x4000, 0x4000, 0},
      // z overrun 10: F = 16344, push 76800 / 16384 -> 4
      {"z beyond", {0, 0, 0}, {10, -5, -5}, 0, 0, 0, 1, {0, 0, 0}, {4, -1, -1}, 0x4000, 16344, 0},
      // overruns 4096 and 5000: both factors 0, full pushes of 1920
      {"both complete",
       {5096, 0, 0},
       {0, 0, -5000},
       1000,
       1,
       0,
       -1,
       {2920, 1920, 1920},
       {-1920, -1920, -1920},
       0,
       0,
       1},
      {"only x complete",
       {5096, 0, 0},
       {0, 0, -4095},
       1000,
       1,
       0,
       -1,
       {2920, 1920, 1920},
       {-1919, -1919, -1919},
       0,
       4,
       0},
  };
  for (const auto& c : rows) {
    SetUp();
    found_at(c.x, c.z);
    ASSERT_TRUE(go(c.xl, c.xd, c.zl, c.zd));
    EXPECT_EQ(xs(), c.x_after) << c.what;
    EXPECT_EQ(zs(), c.z_after) << c.what;
    ASSERT_EQ(count(kScaledDraw), 1) << c.what;
    const auto d = calls_of(kScaledDraw)[0];
    EXPECT_EQ(d.a[0], 500u);
    EXPECT_EQ(d.a[1], kFrameSp + 56);
    EXPECT_EQ(d.a[3], 0x3500u);
    EXPECT_EQ(peek32(kFrameSp + 16), c.fx) << c.what;
    EXPECT_EQ(peek32(kFrameSp + 20), c.fz) << c.what;
    EXPECT_EQ(peek32(kFrameSp + 24), 1u);
    EXPECT_EQ(g::r(g::V0), c.v0) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(LimitSquashDrawTest, AModelBelow128IsClampedButNotPushed) {
  poke16(rec + 100, 127);
  found_at({1100, 0, 500}, {0, 0, 0});
  g::r(g::S4, 0x4444);
  ASSERT_TRUE(go(1000, 1, 0, 0));
  EXPECT_EQ(xs(), (vec{1000, 0, 500}));
  EXPECT_EQ(s32(peek32(kPoint2 + 4)), 64);
  EXPECT_EQ(count(kScaledDraw), 0);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(g::r(g::S4), 0x4444u);
  EXPECT_EQ(peek32(kFrameSp + 168), 0x4444u);  // s4 kept at +168
}

TEST_F(LimitSquashDrawTest, TheDrawnMatrixStretchedOrNotAboutTheThreshold) {
  // Points (1100, -300, 500) x and (-700, 200, 950) z, y 64: the centroid is
  // (433, 64, 150) and point 1's offset (667, 0, -850) is the farthest; its
  // length is sqrt(1167389) = 1080.46. A threshold of 1080 stretches, 1081
  // does not.
  const stretch_test::stretch_consts k = {1080.0f, 2411.5f, 0.75f, 12000.0f};
  const s32 angle = 0x1A2B;
  for (float t : {1080.0f, 1081.0f}) {
    SetUp();
    fixture::fill_sine_table(kSineTable);
    poke16(object_pool::record(kFound[0]) + PART_ANGLE_Y, u16(angle));
    pokef(0x802C1D30u, t);
    pokef(0x802C1D34u, k.u);
    pokef(0x802C1D38u, k.v);
    pokef(0x802C1D3Cu, k.w);
    found_at({1100, -300, 500}, {-700, 200, 950});
    ASSERT_TRUE(go(0, 0, 0, 0));
    ASSERT_EQ(count(kScaledDraw), 1) << t;
    const auto d = calls_of(kScaledDraw)[0];
    EXPECT_EQ(peek32(kFrameSp + 56), 433u);
    EXPECT_EQ(peek32(kFrameSp + 60), 64u);
    EXPECT_EQ(peek32(kFrameSp + 64), 150u);
    const s32 c = fixture::cosine(angle), s = fixture::sine(angle);
    const fixture::q14_matrix base = {s16(c), 0, s16(-s), 0, 0x4000, 0, s16(s), 0, s16(c)};
    EXPECT_EQ(fixture::get_q14(kFrameSp + 32), base) << t;
    if (t < 1080.5f) {
      EXPECT_EQ(d.a[2], kFrameSp + 120);
      auto want = k;
      want.t = t;
      EXPECT_EQ(fixture::get_q14(kFrameSp + 120),
                stretch_test::stretched(fixture::cosine(angle), fixture::sine(angle), {667, 0, -850}, want));
    } else {
      EXPECT_EQ(d.a[2], kFrameSp + 32);
    }
    TearDown();
  }
}

// A length exactly on the threshold: points (300, 0, 0) x and 0 z give
// point 1 the offset (200, 0, 0), a length of exactly 200. A threshold of
// 200 draws the base matrix, 199.75 the stretched one.
TEST_F(LimitSquashDrawTest, TheThresholdItselfDoesNotStretch) {
  for (float t : {200.0f, 199.75f}) {
    SetUp();
    pokef(0x802C1D30u, t);
    pokef(0x802C1D34u, 2411.5f);
    pokef(0x802C1D38u, 0.75f);
    pokef(0x802C1D3Cu, 12000.0f);
    found_at({300, 0, 0}, {0, 0, 0});
    ASSERT_TRUE(go(0, 0, 0, 0));
    ASSERT_EQ(count(kScaledDraw), 1) << t;
    EXPECT_EQ(calls_of(kScaledDraw)[0].a[2], t == 200.0f ? kFrameSp + 32 : kFrameSp + 120) << t;
    TearDown();
  }
}

TEST_F(LimitSquashDrawTest, TheFarthestOffsetIsChosenWithTiesToPointTwoThenThree) {
  // Each point in turn lies farthest from the centroid, then two of them tie;
  // the chosen offset is copied to sp+104.
  struct row {
    const char* what;
    vec x, z, chosen;
  };
  const row rows[] = {
      {"point 1", {900, 0, 0}, {0, 30, -30}, {600, 0, 0}},
      {"point 2", {0, 900, 0}, {30, 0, -30}, {600, 0, 0}},
      {"point 3", {0, 0, 900}, {-30, 30, 0}, {600, 0, 0}},
      {"2 and 3 tie: point 2", {0, 600, -600}, {0, 0, 0}, {600, 0, 0}},
      {"1 and 2 tie: point 2", {600, -600, 0}, {0, 0, 0}, {-600, 0, 0}},
      {"1 and 3 tie: point 3", {600, 0, -600}, {0, 0, 0}, {-600, 0, 0}},
  };
  for (const auto& c : rows) {
    SetUp();
    found_at(c.x, c.z);
    ASSERT_TRUE(go(0, 0, 0, 0));
    const vec got = {s32(peek32(kFrameSp + 104)), s32(peek32(kFrameSp + 108)), s32(peek32(kFrameSp + 112))};
    EXPECT_EQ(got, c.chosen) << c.what;
    TearDown();
  }
}

TEST_F(LimitSquashDrawTest, StopsAndTheCommonY) {
  struct row {
    const char* what;
    u16 owner_flags, bits282;
    s32 block_y;
    s16 model;
    s32 y;
    bool drawn;
  };
  const row rows[] = {
      {"owner's y", 0, 0, 0, 500, 64, true},
      {"the block's y", 0, 0, -77, 500, -77, true},
      {"the owner's other y before the block's", 0, 0x20, -77, 500, 9191, true},
      {"bit 4 holds the draw", 0, 0x10, 0, 500, 64, false},
      {"other bits of +282 change nothing", 0, 0xFFCF, 0, 500, 64, true},
      {"model 128", 0, 0, 0, 128, 64, true},
      {"negative model", 0, 0, 0, -200, 64, false},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(owner + OBJ_DRAW_FLAGS, c.bits282);
    poke32(owner + OBJ_ALT_HEIGHT, 9191);
    poke32(kIdBlock + IDB_Y, u32(c.block_y));
    poke16(rec + PART_MODEL, u16(c.model));
    found_at({1100, 0, 500}, {0, 0, 0});
    ASSERT_TRUE(go(1000, 1, 0, 0));
    for (u32 pt : {kPoint1, kPoint2, kPoint3}) EXPECT_EQ(s32(peek32(pt + 4)), c.y) << c.what;
    EXPECT_EQ(count(kScaledDraw), c.drawn ? 1 : 0) << c.what;
    // Pushed only when drawn: x overrun 100 pushes 46.
    EXPECT_EQ(xs(), c.drawn ? (vec{1046, 46, 546}) : (vec{1000, 0, 500})) << c.what;
    if (c.drawn) {
      EXPECT_EQ(calls_of(kScaledDraw)[0].a[0], u32(s32(c.model))) << c.what;
    }
    EXPECT_EQ(g::r(g::V0), 0u) << c.what;
    TearDown();
  }
}

TEST_F(LimitSquashDrawTest, TheReleaseMarkFromOwnerOrParentStopsTheCall) {
  const u32 parent = object_pool::record(86);
  for (int who = 0; who < 3; ++who) {
    SetUp();
    poke16(rec + 98, 86);
    poke16(rec + object_pool::REC_FLAGS, 0xFFFF);
    poke16(owner + object_pool::REC_FLAGS, who == 1 ? 0x8010 : 0x0010);
    poke16(parent + object_pool::REC_FLAGS, who == 2 ? 0x8200 : 0x0200);
    found_at({1100, 0, 500}, {0, 0, 0});
    poke32(kPoint1, 0x5A5A5A5A);
    ASSERT_TRUE(go(1000, 1, 0, 0));
    // Own bits 0x4007 kept, the others the owner's and the parent's.
    EXPECT_EQ(peek16(rec + object_pool::REC_FLAGS), who == 0 ? 0x4217 : 0xC217) << who;
    EXPECT_EQ(count(kScaledDraw), who == 0 ? 1 : 0) << who;
    EXPECT_EQ(peek32(kPoint1), who == 0 ? 1046u : 0x5A5A5A5Au) << who;
    EXPECT_EQ(g::r(g::V0), 0u) << who;
    TearDown();
  }
}

}  // namespace

// Each coordinate's (value - limit) x direction is a multiply (six a call),
// each point's push by the direction of an axis with an overrun one more
// (three an axis; the product by 1920 is shifts and adds); a drawn call adds
// the centroid's three multiply-highs and the nine products of the three
// squared offsets. A model below 128 stops after the six.
TEST_F(LimitSquashDrawTest, TheLimitsAndPushesMultiplyByTheirDirections) {
  struct Case {
    const char* what;
    vec x, z;
    s32 xd, zd;
    s16 model;
    u32 multiplies;
  } cases[] = {
      {"no overrun", {900, 0, 500}, {0, 0, 0}, 1, 1, 500, 6 + 3 + 9},
      {"x overrun", {1100, 0, 500}, {0, 0, 0}, 1, 1, 500, 6 + 3 + 3 + 9},
      {"both overrun", {1100, 0, 500}, {0, 5, 0}, 1, 1, 500, 6 + 3 + 3 + 3 + 9},
      {"model below 128", {1100, 0, 500}, {0, 5, 0}, 1, 1, 127, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke16(rec + 100, u16(c.model));
    found_at(c.x, c.z);
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    ASSERT_TRUE(go(1000, c.xd, 0, c.zd));
    EXPECT_EQ(kq_n_mults - mults, c.multiplies);
    EXPECT_EQ(kq_n_divides - divides, 0u);
    TearDown();
  }
}
