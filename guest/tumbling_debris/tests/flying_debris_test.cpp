// Flying debris: the replacement once the zone was reached, the far limit,
// the floor height and contact (sound, bounce, spin and tilt kicks, tilt
// settling), the angle steps, the approach to a target point, the zone test
// with its link report, and the two draws (model and floor marker).
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"
#include "guest/tumbling_debris/tumbling_debris.h"
#include "guest/testing/pool_bounds.h"
#include "guest/tumbling_debris/tests/spinning_replacement.h"

using namespace tumbling_debris;

namespace {

const u32 kRec = pool_record(50);
constexpr s32 kRep = 51;
const u32 kRepRec = pool_record(kRep);
constexpr u32 kSet = 0x80220000u;
constexpr u32 kTarget = 0x80230000u;
constexpr u32 kZoneStub = 0x80240000u;
constexpr u32 kFrameSp = 0x803F0000u - 104;  // sp inside the handler

// The matrix the angle-matrix stub builds.
constexpr s16 kBuilt[9] = {0x1000, 0x2000, 0x0800, 0, 0, 0, 0, 0, 0};

class FlyingDebrisTest : public GuestRoutineTest {
 protected:
  // The replacement record as the pool hands it out, with an earlier
  // object's leftovers in every field but its links.
  std::optional<fixture::record_image> rep;
  s16 drawn[9] = {};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub_ret(kAlloc, kRep);
    stub(kRotXYZ, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kBuilt[i]));
      g::r(g::V0, g::r(g::A3));
    });
    stub(kModelPacket, [this](u32) {
      for (u32 i = 0; i < 9; ++i) drawn[i] = g::rds16(g::r(g::A2) + 2 * i);
    });
    stub(kArctan, [](u32) { g::f(0, g::fs::of_bits(f32_bits(100.0f))); });
    stub(kRotationSelect);
    stub(kModelDraw);
    stub_ret(kSoundCodePick, 0x5555FF86u);
    stub(kSoundRequest);
    stub_seq(kRandomByte, {0x340, 130, 129});
    stub(kLinkQueue);
    stub_ret(kZoneStub, 0);
    const std::pair<u32, float> lits[] = {
        {FLY_SPIN_STEP, 2.0f},   {FLY_GRAVITY, 1.0f},      {FLY_SLOPE, 0.5f},        {FLY_LOUD, -4.0f},
        {FLY_BOUNCE_MUL, 1.0f},  {FLY_BOUNCE_DIV, 128.0f}, {FLY_BOUNCE_BASE, 0.5f},  {FLY_KICK_UP, 100.0f},
        {FLY_KICK_DOWN, 200.0f}, {FLY_SETTLE, 8.0f},       {FLY_SETTLE_W_POS, 2.0f}, {FLY_SETTLE_V_POS, 1.0f},
        {FLY_SETTLE_TILT, 0.5f}, {FLY_SETTLE_W_NEG, 4.0f}, {FLY_SETTLE_V_NEG, 3.0f}, {FLY_SETTLED_SPIN, 7.0f},
        {FLY_SPIN_X, 1.0f},      {FLY_SPIN_DRAW, 0.5f},    {FLY_NEAR, 1000.0f},      {FLY_CLOSE, 100.0f},
        {FLY_MARK_SLOPE, 0.25f}, {FLY_HEAD_MUL, 2.0f},     {FLY_HEAD_DIV, 4.0f},     {FLY_HEAD_WRAP, 32768.0f},
    };
    for (const auto& [a, v] : lits) pokef(a, v);
    poke32(kHandOverTable, 0x80123450u);
    poke32(prog::kSoundSet, kSet);
    poke16(kSet + 4, 1);
    // Sine table: angle 0 (entries 0x4000, 0) and angle 0x4000 (0x4000 and 0 swapped).
    sine_entry(0, 0);
    sine_entry(0x4000, 0x4000);
    sine_entry(0x8000, 0);
    fill(kRec, kRecordSize, 0xDD);
    poke16(kRec + REC_FLAGS, 0x4002);
    poke16(kRec + DEBRIS_DRAW_ANGLE, 0);
    poke32(kRec + FLIGHT_ARRIVAL, 0);
    poke32(kRec + FLIGHT_DRIFT, 0);
    poke32(kRec + FLIGHT_OWNER, 0xA1B2C3D4u);
    poke32(kRec + FLIGHT_STATE, 0);
    poke32(kRec + FLIGHT_TARGET, 1);
    pokef(kRec + FLIGHT_RATES, 3.0f);
    pokef(kRec + DEBRIS_TILT_RATE, 4.0f);
    pokef(kRec + DEBRIS_VEL_Y, 0.0f);
    pokef(kRec + DEBRIS_VEL_FWD, 0.0f);
    pos(1000, 200000, 0);
    poke16(kRec + FLIGHT_ANGLES, 0x10);
    poke16(kRec + FLIGHT_HEADING, 0xFFE0);
    poke16(kRec + FLIGHT_SPIN, 0x30);
    fixture::stale_record(kRep);
    rep.emplace(kRep);
  }
  void sine_entry(u32 i, s16 v) { poke16(sine_table::kSineTable + 2 * i, u16(v)); }
  void pos(s32 x, s32 y, s32 z) {
    poke32(kRec + FLIGHT_POS, u32(x));
    poke32(kRec + FLIGHT_POS + 4, u32(y));
    poke32(kRec + FLIGHT_POS + 8, u32(z));
  }
  s32 pos_of(u32 i) { return s32(peek32(kRec + FLIGHT_POS + 4 * i)); }
  s16 angle(u32 off) { return s16(peek16(kRec + off)); }
  bool step() {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x10);
    g::r(g::S1, 0x11);
    g::r(g::S2, 0x12);
    g::r(g::S3, 0x13);
    g::f(20, g::fs::of_bits(0x3F800000u));
    const bool ok = run(kFlyingDebris);
    EXPECT_EQ(g::r(g::S0), 0x10u);
    EXPECT_EQ(g::r(g::S1), 0x11u);
    EXPECT_EQ(g::r(g::S2), 0x12u);
    EXPECT_EQ(g::r(g::S3), 0x13u);
    EXPECT_EQ(g::f(20).bits, 0x3F800000u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  const std::vector<u32> kDraws{kRotXYZ, kModelPacket, kArctan, kRotationSelect, kModelDraw};
};

TEST_F(FlyingDebrisTest, PausedOnlyDrawsModelAndMarker) {
  poke16(prog::kPause, 1);
  poke16(kRec + DEBRIS_DRAW_ANGLE, 0x4000);
  std::vector<u8> before(kRecordSize);
  for (u32 i = 0; i < kRecordSize; ++i) before[i] = peek8(kRec + i);
  ASSERT_TRUE(step());
  for (u32 i = 0; i < kRecordSize; ++i) ASSERT_EQ(peek8(kRec + i), before[i]) << i;
  EXPECT_EQ(called_addrs(), kDraws);
  const auto rot = calls_of(kRotXYZ)[0];
  EXPECT_EQ(rot.a[0], 0x10u);
  EXPECT_EQ(rot.a[1], 0xFFFFFFE0u);
  EXPECT_EQ(rot.a[2], 0x30u);
  EXPECT_EQ(rot.a[3], kFrameSp + 40);
  // Turned by 0x4000 (c = 0, s = 0x4000): M02 = a = 0x2000, M01 = -b = -0x800.
  const s16 want[9] = {0x1000, -0x800, 0x2000, 0, 0, 0, 0, 0, 0};
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(drawn[i], want[i]) << i;
  const auto pk = calls_of(kModelPacket)[0];
  EXPECT_EQ(pk.a[0], 2430u);
  EXPECT_EQ(pk.a[1], kRec + FLIGHT_POS);
  EXPECT_EQ(calls_of(kRotationSelect)[0].a[0], 3u);
  const auto mk = calls_of(kModelDraw)[0];
  EXPECT_EQ(mk.a[0], 0x17E3u);
  EXPECT_EQ(mk.a[1], 1000u);
  EXPECT_EQ(mk.a[2], 0u);  // z = 0: height 0
  EXPECT_EQ(mk.a[3], 0u);
  EXPECT_EQ(peek32(mk.sp + 16), 0u);   // no tilt
  EXPECT_EQ(peek32(mk.sp + 20), 50u);  // (100 x 2) / 4
  EXPECT_EQ(peek32(mk.sp + 24), 0u);
}

TEST_F(FlyingDebrisTest, HeadingTakesTheTurnedFirstRow) {
  float y = 0, x = 0;
  stub(kArctan, [&](u32) {
    y = g::f(12).host();
    x = g::f(14).host();
    g::f(0, g::fs::of_bits(f32_bits(100.0f)));
  });
  poke16(prog::kPause, 1);
  poke16(kRec + DEBRIS_DRAW_ANGLE, 0x4000);
  ASSERT_TRUE(step());
  EXPECT_EQ(y, -8192.0f);  // -M02 after the turn
  EXPECT_EQ(x, 4096.0f);
}

// A draw angle off the quarter turns on an orientation of primes, with the
// whole sine table: each row's second and third elements (a, b) become
// (a c - b s) >> 14 and (a s + b c) >> 14, every product showing; the first
// column stays, and the heading asks for (-M02, M00) of the turned rows.
TEST_F(FlyingDebrisTest, DrawTurnOnEveryElement) {
  fixture::fill_sine_table(sine_table::kSineTable);
  stub(kRotXYZ, [](u32) { fixture::put(g::r(g::A3), fixture::kFrameA); });
  float y = 0, x = 0;
  stub(kArctan, [&](u32) {
    y = g::f(12).host();
    x = g::f(14).host();
    g::f(0, g::fs::of_bits(f32_bits(100.0f)));
  });
  const s32 angle = fixture::kAngles[0];
  poke16(prog::kPause, 1);
  poke16(kRec + DEBRIS_DRAW_ANGLE, u16(angle));
  ASSERT_TRUE(step());
  const s64 c = fixture::cosine(angle), sn = fixture::sine(angle);
  const auto& m = fixture::kFrameA;
  for (u32 row = 0; row < 3; ++row) {
    const s64 a = m[3 * row + 1], b = m[3 * row + 2];
    EXPECT_EQ(drawn[3 * row], m[3 * row]) << row;
    EXPECT_EQ(drawn[3 * row + 1], s16(s32(a * c - b * sn) >> 14)) << row;
    EXPECT_EQ(drawn[3 * row + 2], s16(s32(a * sn + b * c) >> 14)) << row;
  }
  EXPECT_EQ(y, -float(drawn[2]));
  EXPECT_EQ(x, float(drawn[0]));
}

TEST_F(FlyingDebrisTest, MarkerHeightTiltAndHeading) {
  struct mcase {
    s32 z;
    float slope, atan;
    u32 height, tilt, heading;
  };
  const mcase cases[] = {
      {0, 0.25f, 100.0f, 0, 0, 50},
      {-7, 0.25f, 100.0f, 0, 0, 50},
      {262145, 0.25f, 100.0f, 67519, 0xFFFFF5AFu, 50},
      {262144, 0.25f, 100.0f, 65536, 0xFFFFF5AFu, 50},
      {4, 0.25f, 100.0f, 1, 0xFFFFF5AFu, 50},
      {4, -0.25f, 100.0f, 0, 0, 50},       // negative height: none, no tilt
      {0, 0.25f, 80000.0f, 0, 0, 0x1C40},  // t = 40000: 7232 with bit 31
      {0, 0.25f, 65536.0f, 0, 0, 0},       // t = 32768 exactly: the wrapped path
      {0, 0.25f, 65534.0f, 0, 0, 0x7FFF},  // t = 32767
      {0, 0.25f, -6.0f, 0, 0, 0xFFFFFFFDu},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, 1);
    pos(1000, 200000, c.z);
    pokef(FLY_MARK_SLOPE, c.slope);
    const float at = c.atan;
    stub(kArctan, [at](u32) { g::f(0, g::fs::of_bits(f32_bits(at))); });
    ASSERT_TRUE(step());
    const auto mk = calls_of(kModelDraw);
    ASSERT_EQ(mk.size(), 1u);
    EXPECT_EQ(mk[0].a[2], c.height) << c.z << " " << c.slope;
    EXPECT_EQ(mk[0].a[3], u32(c.z));
    EXPECT_EQ(peek32(mk[0].sp + 16), c.tilt) << c.z << " " << c.slope;
    EXPECT_EQ(peek32(mk[0].sp + 20), c.heading) << c.atan;
    TearDown();
  }
}

TEST_F(FlyingDebrisTest, ZoneReachedGivesWayToASpinningSequence) {
  poke32(kRec + FLIGHT_STATE, DEBRIS_ZONE_REACHED);
  pos(-5, 66, 777);
  ASSERT_TRUE(step());
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0xC002);
  spinning_replacement::expect(*rep, kRep, 6, {-5, 66, 777}, kBuilt);  // spin 3.0 x 2.0
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kRotXYZ, kSoundCodePick, kSoundRequest}));
  EXPECT_EQ(calls_of(kRotXYZ)[0].a[1], 0xFFFFFFE0u);
  EXPECT_EQ(calls_of(kRotXYZ)[0].a[3], kRepRec + SEQ_MATRIX);
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 134u);
  const auto snd = calls_of(kSoundRequest)[0];
  EXPECT_EQ(snd.a[0], 0xFFFFFF86u);
  EXPECT_EQ(snd.a[1], kRec + FLIGHT_POS);
  EXPECT_EQ(snd.a[2], 0u);
  EXPECT_EQ(snd.a[3], 0xA1B2C3D4u);
  EXPECT_EQ(pos_of(2), 777);  // no motion
}

TEST_F(FlyingDebrisTest, ReplacementWithoutAPoolRecordOrSound) {
  struct rcase {
    bool full, quiet;
    std::vector<u32> calls;
  };
  const rcase cases[] = {
      {true, false, {kAlloc}},
      {false, true, {kAlloc, kRotXYZ}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + FLIGHT_STATE, DEBRIS_ZONE_REACHED);
    if (c.full) stub_ret(kAlloc, 0xFFFFFFFFu);
    if (c.quiet) poke16(kSet + 4, 0);
    ASSERT_TRUE(step());
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0xC002);
    EXPECT_EQ(called_addrs(), c.calls);
    if (c.full) {
      rep->check();  // the record not handed out keeps every leftover
    } else {
      spinning_replacement::expect(*rep, kRep, 6, {1000, 200000, 0}, kBuilt);
    }
    TearDown();
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(FlyingDebrisTest, ReplacementIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke32(kRec + FLIGHT_STATE, DEBRIS_ZONE_REACHED);
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(step());
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(FlyingDebrisTest, FarLimitIsStrictlyBelow) {
  struct fcase {
    float fwd;
    bool released;
  };
  for (const fcase c : {fcase{-10.0f, false}, fcase{-11.0f, true}}) {
    SetUp();
    pos(0, 200000, -163830);
    pokef(kRec + DEBRIS_VEL_FWD, c.fwd);
    ASSERT_TRUE(step());
    EXPECT_EQ(pos_of(2), -163830 + s32(c.fwd));
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0xC002 : 0x4002);
    EXPECT_EQ(count(kModelDraw), c.released ? 0 : 1);
    EXPECT_EQ(pos_of(1), c.released ? 200000 : 199999);
    TearDown();
  }
}

TEST_F(FlyingDebrisTest, FloorHeightAndContactOnIt) {
  // vy 0 -> -1 after gravity: y drops by 1; contact when y - 1 <= h(z).
  struct hcase {
    s32 z, h;
  };
  const hcase cases[] = {{0, 4471}, {-9, 4471}, {1, 4792}, {262144, 135864}, {262145, 72311}};
  for (const auto& c : cases) {
    for (s32 above : {0, 1}) {
      SetUp();
      pos(0, c.h + 1 + above, c.z);
      ASSERT_TRUE(step());
      const bool contact = above == 0;
      EXPECT_EQ(count(kRandomByte), contact ? 2 : 0) << c.z << " " << above;
      EXPECT_EQ(pos_of(1), c.h + above) << c.z;
      TearDown();
    }
  }
}

TEST_F(FlyingDebrisTest, ContactBouncesKicksAndSettles) {
  // y 4476 with vy -9: vy -10, y 4466, 5 below the floor at z = 0.
  pos(1000, 4476, 0);
  pokef(kRec + DEBRIS_VEL_Y, -9.0f);
  pokef(kRec + DEBRIS_TILT_RATE, 0.0f);
  ASSERT_TRUE(step());
  EXPECT_EQ(pos_of(1), 4471);
  EXPECT_EQ(peekf(kRec + DEBRIS_VEL_Y), 10.0f);        // 10 x (64 / 128 + 0.5)
  EXPECT_EQ(peekf(kRec + FLIGHT_RATES), 5.0f);         // 3 + (130 - 128)
  EXPECT_EQ(peekf(kRec + DEBRIS_TILT_RATE), -102.0f);  // kick 2 + 100, then reversed
  // az: 48 + 102 = 150; settled 150 - (102 x 2 + 10 x 1) = -64; then -64 - 102.
  EXPECT_EQ(angle(FLIGHT_SPIN), -166);
  EXPECT_EQ(angle(FLIGHT_ANGLES), 21);     // 16 + 5 x 1
  EXPECT_EQ(angle(DEBRIS_DRAW_ANGLE), 2);  // trunc(2.5)
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kSoundCodePick, kSoundRequest, kRandomByte, kRandomByte, kRandomByte,
                                              kRotXYZ, kModelPacket, kArctan, kRotationSelect, kModelDraw}));
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0xECu);
  const auto snd = calls_of(kSoundRequest)[0];
  EXPECT_EQ(snd.a[0], 0xFFFFFF86u);
  EXPECT_EQ(snd.a[1], kRec + FLIGHT_POS);
  EXPECT_EQ(snd.a[3], 0xA1B2C3D4u);
}

// The contact frame with the gravity, the restitution's multiplier, the
// settling's speed factor and the x spin factor none 1: vy = -9 - 1.25 =
// -10.25, y 4465 (6 below the floor); restitution (64 x 1.5) / 128 + 0.5 =
// 1.25, vy 12.8125; tilt 2 + 100 = 102, az 48 + 102 = 150, settled
// trunc(150 - (102 x 2 + 12.8125 x 1.25)) = trunc(-70.015625) = -70, then
// -70 - 102 = -172; ax 16 + trunc(5 x 1.75) = 24; draw angle trunc(2.5) = 2.
TEST_F(FlyingDebrisTest, ContactWithEveryFactorShowing) {
  pokef(FLY_GRAVITY, 1.25f);
  pokef(FLY_BOUNCE_MUL, 1.5f);
  pokef(FLY_SETTLE_V_POS, 1.25f);
  pokef(FLY_SPIN_X, 1.75f);
  pos(1000, 4476, 0);
  pokef(kRec + DEBRIS_VEL_Y, -9.0f);
  pokef(kRec + DEBRIS_TILT_RATE, 0.0f);
  ASSERT_TRUE(step());
  EXPECT_EQ(pos_of(1), 4471);
  EXPECT_EQ(peekf(kRec + DEBRIS_VEL_Y), 12.8125f);
  EXPECT_EQ(peekf(kRec + FLIGHT_RATES), 5.0f);
  EXPECT_EQ(peekf(kRec + DEBRIS_TILT_RATE), -102.0f);
  EXPECT_EQ(angle(FLIGHT_SPIN), -172);
  EXPECT_EQ(angle(FLIGHT_ANGLES), 24);
  EXPECT_EQ(angle(DEBRIS_DRAW_ANGLE), 2);
}

TEST_F(FlyingDebrisTest, ContactSoundNeedsAFastFallAndTheSwitch) {
  struct scase {
    float vy;  // before gravity
    u16 sw;
    int sounds;
  };
  const scase cases[] = {{-3.0f, 1, 0}, {-2.0f, 1, 0}, {-9.0f, 0, 0}, {-3.5f, 1, 1}};
  for (const auto& c : cases) {
    SetUp();
    pos(0, 4471, 0);
    pokef(kRec + DEBRIS_VEL_Y, c.vy);
    poke16(kSet + 4, c.sw);
    ASSERT_TRUE(step());
    EXPECT_EQ(count(kSoundRequest), c.sounds) << c.vy << " " << c.sw;
    TearDown();
  }
}

TEST_F(FlyingDebrisTest, TiltKickFromZeroRate) {
  struct kcase {
    u32 r3;
    float rate;
    s16 az;  // 48 + rate, then the settling (v = 10 above 8), then + the new rate
  };
  // r3 = 128: t = 0 -> -200; az 48 - 200 = -152; settle: -152 + (200 x 4 + 10 x 3) = 678; rate 200; 878.
  // r3 = 129: t = 2 -> 102; az 150; settle: 150 - 214 = -64; rate -102; -166.
  const kcase cases[] = {{128, 200.0f, 878}, {129, -102.0f, -166}};
  for (const auto& c : cases) {
    SetUp();
    stub_seq(kRandomByte, {64, 128, c.r3});
    pos(0, 4471, 0);
    pokef(kRec + DEBRIS_VEL_Y, -9.0f);
    pokef(kRec + DEBRIS_TILT_RATE, -0.0f);  // either zero kicks
    ASSERT_TRUE(step());
    EXPECT_EQ(peekf(kRec + DEBRIS_TILT_RATE), c.rate) << c.r3;
    EXPECT_EQ(angle(FLIGHT_SPIN), c.az) << c.r3;
    TearDown();
  }
}

TEST_F(FlyingDebrisTest, TiltSettlingByAngleSign) {
  struct scase {
    s16 a;
    float w;
    u32 r1;  // restitution byte: 64 gives v = 10, 0 gives v = 5
    float settle;
    s16 az;  // after settling and the angle step
    float w_after, spin;
  };
  const scase cases[] = {
      {-1, 4.0f, 0, 8.0f, 4, 4.0f, 7.0f},        // halved toward zero: 0
      {-3, 4.0f, 0, 8.0f, 3, 4.0f, 7.0f},        // -1
      {3, 4.0f, 0, 8.0f, 5, 4.0f, 7.0f},         // 1
      {3, 4.0f, 64, 10.0f, 5, 4.0f, 7.0f},       // v = 10 not above 10
      {0, 4.0f, 64, 8.0f, 4, 4.0f, 3.0f},        // a = 0: left as it is
      {100, 4.0f, 64, 8.0f, 78, -4.0f, 3.0f},    // 100 - (8 + 10) = 82
      {100, -4.0f, 64, 8.0f, 84, 2.0f, 3.0f},    // rate not above 0: |w| x 0.5
      {-100, -4.0f, 64, 8.0f, -50, 4.0f, 3.0f},  // -100 + (16 + 30) = -54
      {-100, 4.0f, 64, 8.0f, -46, 8.0f, 3.0f},   // rate not below 0: doubled
  };
  for (const auto& c : cases) {
    SetUp();
    stub_seq(kRandomByte, {c.r1, 128});
    pokef(FLY_SETTLE, c.settle);
    pos(0, 4471, 0);
    pokef(kRec + DEBRIS_VEL_Y, -9.0f);
    pokef(kRec + DEBRIS_TILT_RATE, c.w);
    poke16(kRec + FLIGHT_SPIN, u16(c.a));
    ASSERT_TRUE(step());
    EXPECT_EQ(angle(FLIGHT_SPIN), c.az) << c.a << " " << c.w << " " << c.r1;
    EXPECT_EQ(peekf(kRec + DEBRIS_TILT_RATE), c.w_after) << c.a << " " << c.w;
    EXPECT_EQ(peekf(kRec + FLIGHT_RATES), c.spin) << c.a << " " << c.w;
    TearDown();
  }
}

TEST_F(FlyingDebrisTest, ApproachPullsTowardTheTarget) {
  // z = 100000 + 64; P = (1800, 207999, zt); dz = zt - (z - 6400).
  struct acase {
    s32 dz;
    bool zone;
    u32 local, state0, state1;
    s32 x, y;
    float vy;
    int zone_calls;
  };
  const acase cases[] = {
      {512, false, 0, 0x40, 0x40, 1100, 199999, -1.0f, 0},  // k = 1/8; no zone routine: straight to the draw
      {512, true, 0, 0x40, 0, 1100, 200999, 0.0f, 1},       // pulled up as well, vy cleared
      {512, true, 0, 0x840, 0, 1100, 199999, -1.0f, 1},     // this player's bit 0x800 set
      {512, true, 1, 0x40, 0, 1100, 199999, -1.0f, 1},      // the other cabinet's player record
      {64, true, 0, 0x40, 0x40, 1800, 199999, -1.0f, 1},    // k = 1, not beyond the close bound
      {100, true, 0, 0x40, 0, 1512, 199999, -1.0f, 1},      // k = 0.64 on the close bound: x only
      {101, true, 0, 0x40, 0, 1506, 205068, 0.0f, 1},       // k = 64/101 just beyond it: y as well
      {1000, true, 0, 0x40, 0x40, 1000, 199999, -1.0f, 1},  // not below the near bound
      {999, false, 0, 0x40, 0x40, 1000, 199999, -1.0f, 0},  // k = 64/999: x moves by trunc
  };
  for (const auto& c : cases) {
    SetUp();
    pos(1000, 200000, 100000);
    pokef(kRec + DEBRIS_VEL_FWD, 64.0f);
    poke32(kRec + FLIGHT_DRIFT, kTarget);
    poke32(kTarget, 1800);
    poke32(kTarget + 4, 207999);
    poke32(kTarget + 8, u32(100064 - 6400 + c.dz));
    poke32(kRec + FLIGHT_ARRIVAL, c.zone ? kZoneStub : 0);
    poke32(player_record::kLocalIndex, c.local);
    poke32(player_record::record(0) + PR_FLAGS, c.state0);
    poke32(player_record::record(1) + PR_FLAGS, c.state1);
    ASSERT_TRUE(step());
    if (c.dz == 999) {
      // 800 x (64 / 999) = 51.25...: 1051.
      EXPECT_EQ(pos_of(0), 1051);
    } else {
      EXPECT_EQ(pos_of(0), c.x) << c.dz;
    }
    EXPECT_EQ(pos_of(1), c.y) << c.dz << " " << c.state0;
    EXPECT_EQ(peekf(kRec + DEBRIS_VEL_Y), c.vy) << c.dz;
    EXPECT_EQ(count(kZoneStub), c.zone_calls) << c.dz;
    EXPECT_EQ(count(kModelDraw), 1);
    TearDown();
  }
}

TEST_F(FlyingDebrisTest, ZoneReachedIsReportedOverTheLink) {
  for (u32 answer : {0u, 2u}) {
    SetUp();
    stub_ret(kZoneStub, answer);
    poke32(kRec + FLIGHT_ARRIVAL, kZoneStub);
    pos(-3, 200000, 9);
    ASSERT_TRUE(step());
    const auto z = calls_of(kZoneStub);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].a[0], kRec + FLIGHT_DEST);
    EXPECT_EQ(peek32(kRec + FLIGHT_DEST), u32(-3));
    EXPECT_EQ(peek32(kRec + FLIGHT_DEST + 4), 199999u);
    EXPECT_EQ(peek32(kRec + FLIGHT_DEST + 8), 9u);
    EXPECT_EQ(peek32(kRec + FLIGHT_STATE), answer ? DEBRIS_ZONE_REACHED : 0u);
    const auto q = calls_of(kLinkQueue);
    ASSERT_EQ(q.size(), answer ? 1u : 0u);
    if (answer) {
      EXPECT_EQ(q[0].a[0], 0x800ADECCu);
      EXPECT_EQ(q[0].a[1], kFrameSp + 32);
      EXPECT_EQ(q[0].a[2], 0u);
      EXPECT_EQ(q[0].a[3], 0x00020004u);
      EXPECT_EQ(peek8(kFrameSp + 32), 0xB2);
      EXPECT_EQ(peek8(kFrameSp + 33), 0xC3);
      EXPECT_EQ(peek8(kFrameSp + 34), 0xD4);
    }
    EXPECT_EQ(count(kModelDraw), 1);  // drawn once more
    TearDown();
  }
}

}  // namespace
