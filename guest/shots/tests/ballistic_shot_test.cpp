// The thrown projectile handler: a frame of flight with gravity and drift,
// the bounce at the landing height, the frame-limit windows with their hits,
// the hit on each target player, the release with the impact effect, the
// pause and the released record.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr s32 kIx = 110;
constexpr u32 kHandler = 0x80079154u;
// The record stores this address rather than the vector, so a test changes the drift by rewriting
// the three words here.
constexpr u32 kDrift = 0x80140300u;

class BallisticShotTest : public ShotsTest {
 protected:
  // The table tests call this again for each row, so the values a row builds on have to be written
  // afresh here, not in the test bodies.
  void SetUp() override {
    ShotsTest::SetUp();
    stub(kPlayerHitEvent);
    stub(kImpactThrown);
    stub(kRotXYZ);
    stub(kModelPacket);
    // Taken off the vertical velocity before the move, so 10 becomes 8 within the first frame and
    // the height gains 8, not 10.
    pokef(0x802C0E18u, 2.0f);
    // On a bounce the vertical velocity is reversed and scaled by this factor: -3 becomes 1.5.
    pokef(0x802C0E1Cu, 0.5f);
    // On a bounce this factor scales both sideways velocities and the first turning rate: 3.5
    // becomes 0.875 and 256 becomes 64.
    pokef(0x802C0E20u, 0.25f);
    const u32 r = shot();
    poke16(r + 8, 0x4002);
    poke32(r + FLIGHT_DRIFT, kDrift);
    put3(kDrift, {1, 2, -1});
    poke32(r + FLIGHT_OWNER, 0x00ABCDEFu);
    put3(r + FLIGHT_ARRIVAL_BLOCK, {0, 0, 0});
    put3(r + FLIGHT_POS, {100, 500, -300});
    pokef(r + FLIGHT_VEL, 3.5f);
    pokef(r + FLIGHT_VEL + 4, 10.0f);
    pokef(r + FLIGHT_VEL + 8, -2.25f);
    pokef(r + FLIGHT_RATES, 256.0f);
    pokef(r + FLIGHT_RATES + 4, 96.0f);
    pokef(r + FLIGHT_RATES + 8, -512.0f);
    poke16(r + FLIGHT_MODEL, 0x17C0);
    // A target of -1 names no player, so a test that leaves it alone gets no hit event.
    poke32(r + FLIGHT_TARGET, u32(-1));
  }
  static u32 shot() { return rec(kIx); }
  // The handler sets this bit when the flight ends. A run that finds it already set releases the
  // record and spawns the impact.
  bool finished() { return peek32(shot() + FLIGHT_STATE) & 0x10000u; }
};

TEST_F(BallisticShotTest, FrameOfFlight) {
  const u32 r = shot();
  // Half a turn makes the sum with the rate of 96 negative as a 16-bit value, which shows that the
  // rotation gets its angles sign-extended: 0x8060 arrives as 0xFFFF8060.
  poke16(r + FLIGHT_HEADING, 0x8000);
  g::r(g::A0, r);
  g::r(g::S1, 0x1111);
  ASSERT_TRUE(run(kHandler));
  // Velocity and drift both count and the fraction is dropped toward zero: x is 100 + 3.5 + 1,
  // kept as 104, y is 500 + 8 + 2 = 510, and z is -300 - 2.25 - 1, kept as -303.
  EXPECT_EQ(get3(r + FLIGHT_POS), (vec3{104, 510, -303}));
  EXPECT_EQ(peekf(r + FLIGHT_VEL + 4), 8.0f);
  EXPECT_EQ(peek16(r + FLIGHT_FRAMES), 1);
  EXPECT_EQ(peek16(r + FLIGHT_ANGLES), 256);
  EXPECT_EQ(peek16(r + FLIGHT_HEADING), 0x8060);
  EXPECT_EQ(peek16(r + FLIGHT_SPIN), 0xFE00);
  EXPECT_FALSE(finished());
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSoundCodePick, kSoundRequest, kRotXYZ, kModelPacket}));
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x31u);
  const auto snd = calls_of(kSoundRequest)[0];
  EXPECT_EQ(snd.a[0], 0x2345u);
  EXPECT_EQ(snd.a[1], r + FLIGHT_POS);
  EXPECT_EQ(snd.a[3], 0x00ABCDEFu);
  const auto rot = calls_of(kRotXYZ)[0];
  EXPECT_EQ(rot.a[0], 256u);
  EXPECT_EQ(rot.a[1], 0xFFFF8060u);
  EXPECT_EQ(rot.a[2], 0xFFFFFE00u);
  // The matrix is built 16 bytes into the handler's 64-byte stack frame, and the same address must
  // reach the model packet below.
  EXPECT_EQ(rot.a[3], kStackTop - 64 + 16);
  const auto draw = calls_of(kModelPacket)[0];
  EXPECT_EQ(draw.a[0], 0x17C0u);
  EXPECT_EQ(draw.a[1], r + FLIGHT_POS);
  EXPECT_EQ(draw.a[2], kStackTop - 64 + 16);
  EXPECT_EQ(g::r(g::S1), 0x1111u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(BallisticShotTest, BounceAtTheLandingHeight) {
  // vy is the vertical velocity before gravity (2) is taken off; the landing
  // height is 4. y = 7 falls exactly onto it, y = 8 stops one above; a
  // velocity of 0 after gravity, or a rising one, never lands, even below.
  struct c {
    s16 e2;
    s32 y;
    float vy;
    bool lands;
    bool ends;
  };
  for (const c& t :
       {c{0, 5, -1, true, true}, c{7, 5, -1, true, false}, c{0, 8, -1, false, false}, c{-1, 6, -1, true, true},
        c{0, 7, -1, true, true}, c{0, 2, 2, false, false}, c{0, 0, 3, false, false}}) {
    // gtest has already run SetUp once before the body and runs TearDown once after it, so both
    // must stand being called again in between.
    SetUp();
    const u32 r = shot();
    // A landing with this field at 0 or -1 ends the flight, while 7 lets the projectile bounce on.
    poke16(r + FLIGHT_MODEL_FRAME, u16(t.e2));
    // The frame counter only reaches 1 in this run, far below 100, so the landing alone decides
    // whether the flight ends.
    poke16(r + FLIGHT_MODEL_FRAMES, 100);
    poke32(r + FLIGHT_ARRIVAL_BLOCK + 4, 4);
    put3(r + FLIGHT_POS, {0, t.y, 0});
    pokef(r + FLIGHT_VEL + 4, t.vy);
    // Without drift the height depends on the velocity alone.
    put3(kDrift, {0, 0, 0});
    g::r(g::A0, r);
    ASSERT_TRUE(run(kHandler));
    if (t.lands) {
      // From y = 5 the velocity -1 - 2 = -3 leads to 2, below the landing height, so the height is
      // set to 4 instead of staying there.
      EXPECT_EQ(s32(peek32(r + FLIGHT_POS + 4)), 4) << t.y;
      EXPECT_EQ(peekf(r + FLIGHT_VEL + 4), 1.5f);
      EXPECT_EQ(peekf(r + FLIGHT_VEL), 0.875f);
      EXPECT_EQ(peekf(r + FLIGHT_VEL + 8), -0.5625f);
      EXPECT_EQ(peekf(r + FLIGHT_RATES), 64.0f);
      EXPECT_EQ(peekf(r + FLIGHT_RATES + 4), 96.0f);  // only the first rate is damped
      EXPECT_EQ(peekf(r + FLIGHT_RATES + 8), -512.0f);
      // A landing frame turns the first angle by 576 in all, against 256 in a frame without one.
      EXPECT_EQ(peek16(r + FLIGHT_ANGLES), 512 + 64);
    } else {
      EXPECT_EQ(s32(peek32(r + FLIGHT_POS + 4)), t.y + s32(t.vy) - 2);
      EXPECT_EQ(peek16(r + FLIGHT_ANGLES), 256);
    }
    EXPECT_EQ(finished(), t.ends) << t.e2 << " " << t.y;
    TearDown();
  }
}

TEST_F(BallisticShotTest, FrameLimitWindows) {
  // c is the counter after the step; ready: the target player has 0x40.
  struct c {
    s16 e1, e2;
    s16 c;
    bool ready;
    bool ends;
    bool hit;
  };
  // With the first limit lower (5, 10), a ready target is hit at counts 6 and 8 but no longer at
  // 9, and count 11 ends the flight without a hit. With the second lower (10, 5), count 6 ends the
  // flight unless the target is ready. A ready one is hit once the count passes 10. A second limit
  // of 0 does not end the flight at count 6.
  const c cases[] = {
      {5, 10, 6, true, true, true},    {5, 10, 6, false, false, false}, {5, 10, 8, true, true, true},
      {5, 10, 9, true, false, false},  {5, 10, 10, true, false, false}, {5, 10, 11, true, true, false},
      {10, 5, 6, false, true, false},  {10, 5, 6, true, false, false},  {10, 5, 11, true, true, true},
      {10, 5, 11, false, true, false}, {5, 5, 6, true, true, true},     {5, 5, 6, false, true, false},
      {5, 0, 6, true, false, false},
  };
  for (const c& t : cases) {
    SetUp();
    const u32 r = shot();
    poke16(r + FLIGHT_MODEL_FRAMES, u16(t.e1));
    poke16(r + FLIGHT_MODEL_FRAME, u16(t.e2));
    // The handler steps the counter before it compares, so the record starts one below the count
    // under test.
    poke16(r + FLIGHT_FRAMES, u16(t.c - 1));
    poke32(r + FLIGHT_TARGET, 0);
    poke32(kRecords + PR_FLAGS, t.ready ? 0x40u : 0u);
    g::r(g::A0, r);
    ASSERT_TRUE(run(kHandler));
    EXPECT_EQ(finished(), t.ends) << t.e1 << " " << t.e2 << " " << t.c << " " << t.ready;
    EXPECT_EQ(count(kPlayerHitEvent), t.hit ? 1 : 0) << t.e1 << " " << t.e2 << " " << t.c << " " << t.ready;
    TearDown();
  }
}

TEST_F(BallisticShotTest, HitReportedToEachTargetPlayer) {
  struct c {
    s32 sel;
    u32 local;
    u32 f0, f1;
    std::vector<u32> hit;
  };
  // Target 2 stands for both players, with the local one reported first. Bit 0x800 holds hits off
  // a player even when 0x40 is set, and targets -1 and 3 hit nobody.
  const c cases[] = {
      {2, 1, 0x40, 0x40, {kRecord1, kRecords}},
      {2, 0, 0x40, 0x840, {kRecords}},
      // Either player open is enough for both targets; only an open player
      // whose hits are not held is hit.
      {2, 0, 0x40, 0x00, {kRecords}},
      {2, 0, 0x00, 0x40, {kRecord1}},
      {2, 1, 0x40, 0x00, {kRecords}},
      {2, 1, 0x800, 0x40, {kRecord1}},
      {1, 0, 0x40, 0x40, {kRecord1}},
      {0, 0, 0x840, 0x40, {}},
      {-1, 0, 0x40, 0x40, {}},
      {3, 0, 0x40, 0x40, {}},
  };
  for (const c& t : cases) {
    SetUp();
    const u32 r = shot();
    // The counter steps from 5 to 6, just past the first limit and inside the hit window, so only
    // the target and the flags vary between rows.
    poke16(r + FLIGHT_MODEL_FRAMES, 5);
    poke16(r + FLIGHT_MODEL_FRAME, 10);
    poke16(r + FLIGHT_FRAMES, 5);
    poke32(r + FLIGHT_TARGET, u32(t.sel));
    poke32(kLocalIndex, t.local);
    poke32(kRecords + PR_FLAGS, t.f0);
    poke32(kRecord1 + PR_FLAGS, t.f1);
    g::r(g::A0, r);
    ASSERT_TRUE(run(kHandler));
    std::vector<u32> seen;
    for (const auto& h : calls_of(kPlayerHitEvent)) {
      seen.push_back(h.a[0]);
      EXPECT_EQ(h.a[1], 12u);
    }
    EXPECT_EQ(seen, t.hit) << t.sel << " " << t.local;
    TearDown();
  }
}

TEST_F(BallisticShotTest, FinishedRecordIsReleasedWithTheImpact) {
  const u32 r = shot();
  poke32(r + FLIGHT_STATE, 0x10000);
  g::r(g::A0, r);
  ASSERT_TRUE(run(kHandler));
  // Release adds 0x8000 and keeps the other bits of the word.
  EXPECT_EQ(peek16(r + 8), 0xC002);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kImpactThrown}));
  EXPECT_EQ(calls_of(kImpactThrown)[0].a[0], r);
  EXPECT_EQ(calls_of(kImpactThrown)[0].a[1], 0u);
  EXPECT_EQ(get3(r + FLIGHT_POS), (vec3{100, 500, -300}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(BallisticShotTest, PausedOnlyDrawsReleasedDoesNothing) {
  const u32 r = shot();
  poke16(kPause, 1);
  // Even a finished flight is not released during the pause: it is still drawn, and no impact is
  // spawned.
  poke32(r + FLIGHT_STATE, 0x10000);
  g::r(g::A0, r);
  ASSERT_TRUE(run(kHandler));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRotXYZ, kModelPacket}));
  EXPECT_EQ(peek16(r + FLIGHT_FRAMES), 0);
  EXPECT_EQ(get3(r + FLIGHT_POS), (vec3{100, 500, -300}));

  SetUp();
  // With 0x8000 set the handler returns before the counter, the sound and the drawing.
  poke16(r + 8, 0x8000);
  g::r(g::A0, r);
  ASSERT_TRUE(run(kHandler));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(r + FLIGHT_FRAMES), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
