// The projectile launcher: the kind-12 record with its arc (upward speed,
// flight time, horizontal speeds, heading), the target-code blocks, the frame
// limits, the throws it refuses, the empty pool and a bad table word.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr s32 kP = 120;
constexpr u32 kLaunch = 0x80079668u;
constexpr u32 kBlocks[6] = {0x80079744u, 0x8007974Cu, 0x80079754u, 0x8007975Cu, 0x80079770u, 0x80079788u};

class ProjectileLauncherTest : public ShotsTest {
 protected:
  void SetUp() override {
    ShotsTest::SetUp();
    free_ix = {kP};
    stub(kArctan, [](u32) { g::f(0, fs::of_bits(B(H(g::f(12).bits) + H(g::f(14).bits)))); });
    const float lits[9] = {2.0f, 4.0f, 1.0f, 0.5f, 1.0f, 3.0f, 2.0f, 2147483648.0f, 1.25f};
    for (u32 k = 0; k < 9; ++k) pokef(0x802C0E24u + 4 * k, lits[k]);
    const int order[9] = {0, 1, 2, 3, 4, 5, 0, 1, 2};
    for (u32 k = 0; k < 9; ++k) poke32(0x8011B678u + 4 * k, kBlocks[order[k]]);
    put3(parent() + PART_POS, {1000, 0, 2000});
    put3(parent() + PART_ORDER_POINT, {1100, -200, 1950});
    poke32(parent() + PART_ORDER_PARAM, 50);
    poke32(parent() + PART_ORDER_TAG, 0x77);
    poke32(parent() + PART_ORDER_CODE, 7);
  }
  // The fields every launch stores before its arc is tried, over the
  // leftovers: the header, the handler and model, the owner's tag, the hit
  // routine and its data, the cleared state, action and arrival words, no
  // drift and no target for code 7, the parent's point and the target
  // point, the frame count and limits, and the upward speed.
  fixture::record_image& launched(s32 target_y, float up) {
    fixture::record_image& w = images.at(kP);
    w.w32(REC_HANDLER, kBallistic).w16(REC_FLAGS, 0x4002).w16(REC_KIND, 12).w16(REC_INDEX, kP);
    for (u32 k = 0; k < 4; ++k) w.w16(REC_WORK + 2 * k, 0);
    w.w16(FLIGHT_MODEL, 0x17C0).w32(FLIGHT_OWNER, 0x77).w32(28, 0x80080F08u).w32(32, 0x802C2F00u);
    w.w32(FLIGHT_STATE, 0).w16(FLIGHT_ACTION, 0).w32(FLIGHT_ARRIVAL, 0).w32(FLIGHT_DRIFT, kStillDrift);
    w.w32(FLIGHT_TARGET, u32(-1));
    const vec3 pos = {1000, 0, 2000}, arrival = {1100, target_y, 1950};
    for (u32 k = 0; k < 3; ++k)
      w.w32(FLIGHT_POS + 4 * k, u32(pos[k])).w32(FLIGHT_ARRIVAL_BLOCK + 4 * k, u32(arrival[k]));
    w.w16(FLIGHT_FRAMES, 0).w16(FLIGHT_MODEL_FRAMES, u16(-100)).w16(FLIGHT_MODEL_FRAME, u16(-100));
    w.w32(FLIGHT_VEL + 4, B(up));
    return w;
  }
};

TEST_F(ProjectileLauncherTest, ArcTowardTheTargetPoint) {
  fresh({kP});
  poke16(rec(kP) + 8, 0x8000);  // the free record's release mark goes
  g::r(g::A0, parent());
  g::r(g::A1, 0x123417C0u);
  g::r(g::S0, 0x9999);
  ASSERT_TRUE(run(kLaunch));
  const u32 p = rec(kP);
  EXPECT_EQ(peek32(p), kBallistic);
  EXPECT_EQ(peek16(p + 8), 0x4002);
  EXPECT_EQ(peek16(p + 10), 12);
  EXPECT_EQ(peek16(p + 12), kP);
  EXPECT_EQ(peek16(p + FLIGHT_MODEL), 0x17C0);
  EXPECT_EQ(peek32(p + FLIGHT_OWNER), 0x77u);
  EXPECT_EQ(peek32(p + 28), 0x80080F08u);
  EXPECT_EQ(peek32(p + 32), 0x802C2F00u);
  EXPECT_EQ(peek32(p + FLIGHT_DRIFT), kStillDrift);
  EXPECT_EQ(s32(peek32(p + FLIGHT_TARGET)), -1);
  EXPECT_EQ(get3(p + FLIGHT_POS), (vec3{1000, 0, 2000}));
  EXPECT_EQ(get3(p + FLIGHT_ARRIVAL_BLOCK), (vec3{1100, -200, 1950}));
  EXPECT_EQ(peekf(p + FLIGHT_VEL + 4), 10.0f);
  volatile float down = std::sqrt(125.0f);
  volatile float t = 10.0f + down;
  volatile float vx = 25600.0f / t;
  volatile float vz = -12800.0f / t;
  EXPECT_EQ(peekf(p + FLIGHT_VEL), vx);
  EXPECT_EQ(peekf(p + FLIGHT_VEL + 8), vz);
  volatile float sum = vx + vz;
  volatile float h = sum * 3.0f;
  EXPECT_EQ(peek16(p + FLIGHT_HEADING), u16(trunc_w(h / 2.0f)));
  EXPECT_EQ(peek16(p + FLIGHT_ANGLES), 0);
  EXPECT_EQ(peek16(p + FLIGHT_SPIN), 0);
  EXPECT_EQ(peekf(p + FLIGHT_RATES), 1.25f);
  EXPECT_EQ(peek32(p + FLIGHT_RATES + 4), 0u);
  EXPECT_EQ(s16(peek16(p + FLIGHT_MODEL_FRAMES)), -100);
  EXPECT_EQ(s16(peek16(p + FLIGHT_MODEL_FRAME)), -100);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kArctan}));
  EXPECT_EQ(g::r(g::S0), 0x9999u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The record whole over its leftovers: every field of the flight named
  // above, the state and action words cleared, no arrival routine, the
  // flight's frame count started at 0.
  fixture::record_image& w = launched(-200, 10.0f);
  w.w32(FLIGHT_VEL, B(vx)).w32(FLIGHT_VEL + 8, B(vz));
  w.w16(FLIGHT_ANGLES, 0).w16(FLIGHT_HEADING, u16(trunc_w(h / 2.0f))).w16(FLIGHT_SPIN, 0);
  w.w32(FLIGHT_RATES, B(1.25f)).w32(FLIGHT_RATES + 4, 0).w32(FLIGHT_RATES + 8, 0);
  check_images();
}

// The rise factor and the time factor as the data gives them (neither 1):
// time = (up x rise) + sqrt(fall), then time x factor, the horizontal
// speeds the offsets (x 256) over that time. Up = sqrt(50 x 2) = 10, fall =
// ((0 + 50 + 200) x 2) / 4 = 125.
TEST_F(ProjectileLauncherTest, TheArcsTimeThroughItsOwnFactors) {
  pokef(0x802C0E2Cu, 1.375f);
  pokef(0x802C0E34u, 0.625f);
  g::r(g::A0, parent());
  g::r(g::A1, 0x123417C0u);
  ASSERT_TRUE(run(kLaunch));
  const u32 p = rec(kP);
  volatile float down = std::sqrt(125.0f);
  volatile float t = 10.0f * 1.375f;
  t = t + down;
  t = t * 0.625f;
  volatile float vx = 25600.0f / t;
  volatile float vz = -12800.0f / t;
  EXPECT_EQ(peekf(p + FLIGHT_VEL + 4), 10.0f);
  EXPECT_EQ(peekf(p + FLIGHT_VEL), vx);
  EXPECT_EQ(peekf(p + FLIGHT_VEL + 8), vz);
}

TEST_F(ProjectileLauncherTest, TargetCodeBlocks) {
  struct c {
    s32 code;
    s32 sel;
    u32 drift;
  };
  for (const c& t : {c{2, 2, kStillDrift}, c{3, 0, kStillDrift}, c{4, 1, kStillDrift},
                     c{5, 0, kRecords + PR_OFFSET_STEP}, c{6, 1, kRecord1 + PR_OFFSET_STEP}, c{10, 1, kStillDrift},
                     c{1, -1, kStillDrift}, c{11, -1, kStillDrift}, c{-5, -1, kStillDrift}}) {
    SetUp();
    poke32(parent() + PART_ORDER_CODE, u32(t.code));
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kLaunch));
    EXPECT_EQ(s32(peek32(rec(kP) + FLIGHT_TARGET)), t.sel) << t.code;
    EXPECT_EQ(peek32(rec(kP) + FLIGHT_DRIFT), t.drift) << t.code;
    TearDown();
  }
}

TEST_F(ProjectileLauncherTest, FrameLimits) {
  struct c {
    s16 l1, l2;
    s16 e1, e2;
  };
  for (const c& t : {c{0, 0, -100, -100}, c{5, 0, 5, 5}, c{-3, 0, -3, -100}, c{0, 7, -100, 7}, c{-3, 7, -3, 7}}) {
    SetUp();
    poke16(parent() + PART_ORDER_CODE_A, u16(t.l1));
    poke16(parent() + PART_ORDER_CODE_B, u16(t.l2));
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kLaunch));
    EXPECT_EQ(s16(peek16(rec(kP) + FLIGHT_MODEL_FRAMES)), t.e1) << t.l1 << " " << t.l2;
    EXPECT_EQ(s16(peek16(rec(kP) + FLIGHT_MODEL_FRAME)), t.e2) << t.l1 << " " << t.l2;
    TearDown();
  }
}

TEST_F(ProjectileLauncherTest, RefusedThrowsReleaseTheRecord) {
  struct c {
    s32 lift;
    s32 target_y;
  };
  // A negative lift; a target above the top of the arc; no lift and no fall.
  for (const c& t : {c{-1, -200}, c{50, 51}, c{0, 0}}) {
    SetUp();
    poke32(parent() + PART_ORDER_PARAM, u32(t.lift));
    poke32(parent() + PART_ORDER_POINT + 4, u32(t.target_y));
    fresh({kP});
    g::r(g::A0, parent());
    g::r(g::A1, 0x17C0);
    ASSERT_TRUE(run(kLaunch));
    EXPECT_EQ(peek16(rec(kP) + 8), 0xC002) << t.lift << " " << t.target_y;
    // The record whole: what was stored before the refusal, the release
    // mark, and the leftovers of the arc's fields.
    SCOPED_TRACE(t.lift);
    launched(t.target_y, t.lift > 0 ? std::sqrt(float(2 * t.lift)) : 0.0f).w16(REC_FLAGS, 0xC002).check();
    EXPECT_EQ(count(kArctan), 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The least flight time is a bound the time must pass: with no lift the
// time is sqrt(-2 y / 4) for a target at height y; at a least time of 1.0,
// y = -1 (0.707) and y = -2 (exactly 1.0) are refused, y = -3 (1.22) flies.
TEST_F(ProjectileLauncherTest, TheLeastTimeOnBothSides) {
  struct c {
    s32 target_y;
    bool refused;
  };
  for (const c& t : {c{-1, true}, c{-2, true}, c{-3, false}}) {
    SetUp();
    pokef(0x802C0E30u, 1.0f);
    poke32(parent() + PART_ORDER_PARAM, 0);
    poke32(parent() + PART_ORDER_POINT + 4, u32(t.target_y));
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kLaunch));
    EXPECT_EQ(peek16(rec(kP) + 8), t.refused ? 0xC002 : 0x4002) << t.target_y;
    EXPECT_EQ(count(kArctan), t.refused ? 0 : 1) << t.target_y;
    TearDown();
  }
}

TEST_F(ProjectileLauncherTest, EmptyPoolWritesNothing) {
  free_ix = {};
  fill(rec(kP), 200, 0x5A);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kLaunch));
  EXPECT_EQ(peek32(rec(kP)), 0x5A5A5A5Au);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc}));
}

TEST_F(ProjectileLauncherTest, UnknownTableWordTraps) {
  poke32(0x8011B678u + 4 * 5, 0x80079748u);
  g::r(g::A0, parent());
  EXPECT_EXIT(run(kLaunch), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\]");
}

}  // namespace

// The target-code blocks lie one after another from 0x80079744: A, B and C
// two words each, D (0x8007975C-0x8007976C) five, E (0x80079770-0x80079784)
// six; the rest of the launch is the same for each.
TEST_F(ProjectileLauncherTest, EachTargetBlockTakesItsWords) {
  const s32 more[5] = {0, 0, 0, 3, 4};  // codes 2-6: blocks A-E, beyond A's
  s32 base = 0;
  for (s32 code = 2; code <= 6; ++code) {
    SetUp();
    fresh({kP});
    poke32(parent() + PART_ORDER_CODE, u32(code));
    g::r(g::A0, parent());
    g::r(g::A1, 0x17C0u);
    const s32 n = spent(kLaunch);
    if (code == 2) base = n;
    EXPECT_EQ(n - base, more[code - 2]) << code;
    TearDown();
  }
}
