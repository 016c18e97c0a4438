// The aimed shot spawner: the kind-10 projectile's flight (deltas, time,
// velocity, pitch and heading through the arctangent, the drift taken out),
// the launch side and its mirrored roll, the launch effect's sequence, the
// unsigned conversion of the angles, and the empty pool.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr u32 kTable = 0x80140000u;
constexpr s32 kA = 100, kB = 101;
constexpr u32 kSpawner = 0x80077908u;
constexpr mat3 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

class AimedShotTest : public ShotsTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;
  float atan_bias = 0.0f;
  void SetUp() override {
    ShotsTest::SetUp();
    lay_parent(kTable, 2);
    put_m(parent() + PART_MATRIX, kIdentity);
    put3(parent() + PART_POS, {1000, 2000, 3000});
    poke16(kTable, 10), poke16(kTable + 2, 20), poke16(kTable + 4, 30);
    poke16(kTable + 6, u16(-10)), poke16(kTable + 8, 20), poke16(kTable + 10, 30);
    put3(parent() + PART_ORDER_POINT, {1010 + 300, 2020 - 400, 3030});
    poke32(parent() + PART_ORDER_CODE, 9);
    free_ix = {kA, kB};
    for (u32 k = 0; k < 6; ++k) poke32(0x8011B630u + 4 * k, k == 0 ? 0x800779D0u : k == 1 ? 0x800779E0u : 0x800779ECu);
    pokef(0x802C0DD8u, 100.0f);
    pokef(0x802C0DDCu, 2.0f), pokef(0x802C0DE0u, 1.0f), pokef(0x802C0DE4u, 2147483648.0f);
    pokef(0x802C0DE8u, 1.0f), pokef(0x802C0DECu, 0.5f), pokef(0x802C0DF0u, 2147483648.0f);
    atan_args.clear();
    atan_bias = 0.0f;
    // The arctangent stub answers f12 + f14 + bias.
    stub(kArctan, [this](u32) {
      const float y = H(g::f(12).bits), x = H(g::f(14).bits);
      atan_args.push_back({y, x});
      g::f(0, fs::of_bits(B(y + x + atan_bias)));
    });
  }
};

TEST_F(AimedShotTest, ProjectileFlightTowardTheTarget) {
  poke32(parent() + PART_ORDER_CODE, 3);  // table entry 0: player 0's drift
  put3(kRecords + PR_OFFSET_STEP, {1, 2, 3});
  randoms = {128};
  fresh({kA, kB});
  g::r(g::A0, parent());
  g::r(g::S2, 0x2222);
  ASSERT_TRUE(run(kSpawner));
  const u32 a = rec(kA);
  EXPECT_EQ(peek32(a), kAimedShot);
  EXPECT_EQ(peek16(a + 10), 10);
  EXPECT_EQ(peek16(a + 8), 0x4000);
  EXPECT_EQ(peek32(a + FLIGHT_DRIFT), kRecords + PR_OFFSET_STEP);
  EXPECT_EQ(get3(a + FLIGHT_POS), (vec3{1010, 2020, 3030}));
  EXPECT_EQ(get3(a + FLIGHT_ARRIVAL_BLOCK), (vec3{1310 - 1, 1620 - 2, 3030 - 3}));
  EXPECT_EQ(peekf(a + FLIGHT_FPOS), 1009.0f);
  EXPECT_EQ(peekf(a + FLIGHT_FPOS + 4), 2018.0f);
  EXPECT_EQ(peekf(a + FLIGHT_FPOS + 8), 3027.0f);
  EXPECT_EQ(peek16(a + FLIGHT_FRAMES), 5);
  EXPECT_EQ(peekf(a + FLIGHT_VEL), 60.0f);
  EXPECT_EQ(peekf(a + FLIGHT_VEL + 4), -80.0f);
  EXPECT_EQ(peekf(a + FLIGHT_VEL + 8), 0.0f);
  ASSERT_EQ(atan_args.size(), 2u);
  EXPECT_EQ(atan_args[0], (std::pair<float, float>{400.0f, 300.0f}));
  EXPECT_EQ(atan_args[1], (std::pair<float, float>{300.0f, 0.0f}));
  EXPECT_EQ(peek16(a + FLIGHT_ANGLES), 1400);
  EXPECT_EQ(peek16(a + FLIGHT_HEADING), 600);
  EXPECT_EQ(peek16(a + FLIGHT_SPIN), 0);
  EXPECT_EQ(peek16(a + FLIGHT_MODEL_FRAMES), 4);
  EXPECT_EQ(peek16(a + FLIGHT_MODEL_FRAME), 0);
  EXPECT_EQ(peek16(a + FLIGHT_MODEL), 601);
  EXPECT_EQ(peek16(a + FLIGHT_PARENT), 0xFFFFu);
  EXPECT_EQ(peek16(a + FLIGHT_COUNTDOWN), 0);
  EXPECT_EQ(peek16(a + FLIGHT_DRAW_DELAY), 3);
  EXPECT_EQ(peek32(a + FLIGHT_ARRIVAL), 0x8002759Cu);
  EXPECT_EQ(calls_of(kSoundRequest)[0].a[3], 0x1234u);
  EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x2Fu);
  const u32 b = rec(kB);
  EXPECT_EQ(peek32(b), kAttach2);
  EXPECT_EQ(peek16(b + SEQ_PARENT), kLinkedIx);
  EXPECT_EQ(get3(b + SEQ_POS), (vec3{1010, 2020, 3030}));
  EXPECT_EQ(peek32(b + SEQ_TABLE), 0x8014E0B0u);  // 3 on cabinet 0
  EXPECT_EQ(get_m(b + SEQ_MATRIX), kIdentity);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc, kPointTransform, kSoundCodePick, kSoundRequest, kArctan, kArctan,
                                              kAlloc, kRandomByte}));
  EXPECT_EQ(g::r(g::S2), 0x2222u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Both records whole over their leftovers: every field of the flight
  // named above, the target code of no selected player, and the effect.
  fixture::record_image& w = header_fields(kA, 10);
  w.w32(REC_HANDLER, kAimedShot).w32(FLIGHT_DRIFT, kRecords + PR_OFFSET_STEP).w16(FLIGHT_MODEL, 601);
  w.w16(FLIGHT_MODEL_FRAMES, 4).w16(FLIGHT_MODEL_FRAME, 0).w32(FLIGHT_TARGET, u32(-1)).w32(FLIGHT_ARRIVAL, 0x8002759Cu);
  const vec3 pos = {1010, 2020, 3030}, arrival = {1310 - 1, 1620 - 2, 3030 - 3};
  const float fpos[3] = {1009.0f, 2018.0f, 3027.0f}, vel[3] = {60.0f, -80.0f, 0.0f};
  for (u32 k = 0; k < 3; ++k) {
    w.w32(FLIGHT_POS + 4 * k, u32(pos[k])).w32(FLIGHT_ARRIVAL_BLOCK + 4 * k, u32(arrival[k]));
    w.w32(FLIGHT_FPOS + 4 * k, B(fpos[k])).w32(FLIGHT_VEL + 4 * k, B(vel[k]));
  }
  w.w16(FLIGHT_COUNTDOWN, 0).w16(FLIGHT_DRAW_DELAY, 3).w16(FLIGHT_PARENT, 0xFFFF);
  w.w16(FLIGHT_ANGLES, 1400).w16(FLIGHT_HEADING, 600).w16(FLIGHT_SPIN, 0).w16(FLIGHT_FRAMES, 5);
  effect_fields(kB, kLinkedIx, 0x8014E0B0u, pos, kIdentity);
  check_images();
}

TEST_F(AimedShotTest, FlightTimeBetweenOneAndSixty) {
  struct c {
    vec3 d;
    u16 life;
  };
  for (const c& t : {c{{0, 0, 0}, 1}, c{{150, 0, 0}, 1}, c{{0, 0, 250}, 2}, c{{5900, 0, 0}, 59}, c{{6000, 0, 0}, 60},
                     c{{0, -9000, 0}, 60}}) {
    SetUp();
    put3(parent() + PART_ORDER_POINT, {1010 + t.d[0], 2020 + t.d[1], 3030 + t.d[2]});
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kSpawner));
    const u32 a = rec(kA);
    EXPECT_EQ(peek16(a + FLIGHT_FRAMES), t.life) << t.d[0] << " " << t.d[1] << " " << t.d[2];
    volatile float v = float(t.d[0]);
    EXPECT_EQ(peekf(a + FLIGHT_VEL), v / float(t.life));
    TearDown();
  }
}

TEST_F(AimedShotTest, AnglesThroughTheUnsignedConversion) {
  struct c {
    float bias;
    float top;
    u16 heading;
  };
  // heading = (300 + bias) * 2, threshold `top`.
  for (const c& t : {c{-300.75f, 2147483648.0f, 0xFFFFu}, c{0.0f, 500.0f, 100}, c{0.0f, 601.0f, 600}}) {
    SetUp();
    atan_bias = t.bias;
    pokef(0x802C0DF0u, t.top);
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kSpawner));
    EXPECT_EQ(peek16(rec(kA) + FLIGHT_HEADING), t.heading) << t.bias << " " << t.top;
    TearDown();
  }
}

TEST_F(AimedShotTest, LaunchSideAndRoll) {
  struct c {
    s32 before;
    u32 r;
  };
  // The last two draws set bit 8 over 64 and 200: only the low byte counts.
  for (const c& t : {c{3, 0}, c{1, 255}, c{2, 0}, c{0, 200}, c{1, 0x140}, c{0, 0x1C8}}) {
    SetUp();
    put_m(parent() + PART_MATRIX, kParentM);
    poke32(parent() + PART_POINT_ENTRY, u32(t.before));
    randoms = {t.r};
    fresh({kB});
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kSpawner));
    const bool side1 = t.before & 1;
    EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), side1 ? 1u : 0u);
    EXPECT_EQ(peek32(kStackTop - 80 + 16), side1 ? u32(-10) : 10u);
    const s32 a = (s32(t.r & 0xFF) - 128) * 64;
    const s32 cc = sine_entry(u32(a + 0x4000) & 0xFFFF), s = sine_entry(u32(a) & 0xFFFF);
    const mat3& m = kParentM;
    mat3 want{};
    for (int j = 0; j < 3; ++j) {
      want[j] = s16((side1 ? cc * m[j] - s * m[3 + j] : cc * m[j] + s * m[3 + j]) >> 14);
      want[3 + j] = s16((side1 ? -s * m[j] - cc * m[3 + j] : cc * m[3 + j] - s * m[j]) >> 14);
      want[6 + j] = s16(side1 ? -m[6 + j] : m[6 + j]);
    }
    EXPECT_EQ(get_m(rec(kB) + SEQ_MATRIX), want) << t.before << " " << t.r;
    // The effect whole over its leftovers, at the shot's point of its side.
    effect_fields(kB, kLinkedIx, 0x8014E0E4u, world(side1 ? 1 : 0), want);
    SCOPED_TRACE(t.before);
    check_images();
    TearDown();
  }
}

TEST_F(AimedShotTest, EmptyPoolAtEitherAllocation) {
  free_ix = {};
  poke32(parent() + PART_POINT_ENTRY, 3);
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSpawner));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAlloc}));
  EXPECT_EQ(peek32(parent() + PART_POINT_ENTRY), 3u);
  free_ix = {kA};
  g::r(g::A0, parent());
  ASSERT_TRUE(run(kSpawner));
  EXPECT_EQ(count(kRandomByte), 0);
  EXPECT_EQ(peek16(rec(kA) + FLIGHT_FRAMES), 5);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The pitch and the heading through conversions of their own (the two
// ratios differ, no multiplier or divisor of 1), each split below, on and
// above the converted value: (answer x mul) / div, at or past the split
// (v - split) with bit 31, else v, its low 16 bits. The stand-in answers
// 700 for the pitch (400 + 300) and 300 for the heading: 700 x 2.5 / 0.625
// = 2800 and 300 x 1.75 / 1.25 = 420.
TEST_F(AimedShotTest, PitchAndHeadingThroughTheirOwnConversions) {
  struct c {
    float pitch_top, head_top;
    u16 pitch, heading;
  };
  for (const c& t : {c{5000.0f, 5000.0f, 2800, 420}, c{2800.0f, 420.0f, 0, 0}, c{2000.0f, 400.0f, 800, 20}}) {
    SetUp();
    pokef(0x802C0DDCu, 2.5f), pokef(0x802C0DE0u, 0.625f), pokef(0x802C0DE4u, t.pitch_top);
    pokef(0x802C0DE8u, 1.75f), pokef(0x802C0DECu, 1.25f), pokef(0x802C0DF0u, t.head_top);
    g::r(g::A0, parent());
    ASSERT_TRUE(run(kSpawner));
    EXPECT_EQ(peek16(rec(kA) + FLIGHT_ANGLES), t.pitch) << t.pitch_top;
    EXPECT_EQ(peek16(rec(kA) + FLIGHT_HEADING), t.heading) << t.head_top;
    TearDown();
  }
}

// The shooting part's owner on both sides of the pool's end.
TEST_F(AimedShotTest, AnOwnerOutsideThePoolMakesNoShot) { expect_owner_edges(kSpawner, kA, kB); }

}  // namespace
