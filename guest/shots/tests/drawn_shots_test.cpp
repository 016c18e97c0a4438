// The drawn shot handlers: a frame of motion and drawing in each member, the
// matrix of the angles, the hide count and the pause, the model frames, and
// the end of life with every kind of answer of the test routine.
#include <gtest/gtest.h>

#include "guest/shots/tests/shots_test.h"

using namespace shots_test;

namespace {

constexpr s32 kShotIx = 90;
constexpr u32 kSpin = 0x80076CACu, kAnim = 0x80077588u, kPlainH = 0x80078240u;
constexpr u32 kDrift = 0x80140100u;
// Any address other than kShotAtLocal serves here, because the handlers choose between the sound
// and the impact by comparing the test routine's address.
constexpr u32 kOtherTest = 0x80140200u;

struct draw_seen {
  u32 model, pos;
  vec3 at;
  mat3 m;
};

class DrawnShotsTest : public ShotsTest {
 protected:
  std::vector<draw_seen> draws;
  u32 answer = 0;
  std::vector<u32> block;  // the test block as the test routine saw it
  void SetUp() override {
    ShotsTest::SetUp();
    draws.clear();
    answer = 0;
    block.clear();
    // The matrix lies in the handler's stack frame, so it is copied during the call. The position
    // is copied too, since later frames overwrite it in the record.
    stub(kModelPacket, [this](u32) {
      draws.push_back({g::r(g::A0), g::r(g::A1), get3(g::r(g::A1)), get_m(g::r(g::A2))});
    });
    // The answer is read when the routine runs, not when the stub is installed, so a test can set
    // it after SetUp.
    auto test = [this](u32) {
      block.clear();
      for (u32 k = 0; k < 7; ++k) block.push_back(peek32(g::r(g::A0) + 4 * k));
      g::r(g::V0, answer);
    };
    stub(kShotAtLocal, test);
    stub(kOtherTest, test);
    stub(kImpact);
    const u32 r = shot();
    poke16(r + 10, 9);
    poke32(r + FLIGHT_DRIFT, kDrift);
    put3(kDrift, {3, -4, 5});
    put3(r + FLIGHT_ARRIVAL_BLOCK, {100, 200, 300});
    pokef(r + FLIGHT_VEL, 1.5f);
    pokef(r + FLIGHT_VEL + 4, -2.25f);
    pokef(r + FLIGHT_VEL + 8, 0.5f);
    pokef(r + FLIGHT_FPOS, 10.0f);
    pokef(r + FLIGHT_FPOS + 4, -0.5f);
    pokef(r + FLIGHT_FPOS + 8, 1000.75f);
    poke16(r + FLIGHT_FRAMES, 5);
    poke16(r + FLIGHT_DRAW_DELAY, 1);
    poke16(r + FLIGHT_MODEL, 601);
    // One step of 0x400 below a full turn, so a single frame shows the angle wrapping to 0.
    poke16(r + FLIGHT_SPIN, 0xFC00);
    poke32(r + FLIGHT_ARRIVAL, kShotAtLocal);
  }
  static u32 shot() { return rec(kShotIx); }
};

TEST_F(DrawnShotsTest, FrameOfMotionAndDrawing) {
  struct c {
    u32 routine;
    u16 angle_z;
    u16 model;
  };
  // The first two handlers turn the third angle by 0x400 a frame and the last leaves it alone.
  // Only the middle one steps the model, from 601 to 602.
  for (const c& t : {c{kSpin, 0x0000, 601}, c{kAnim, 0x0000, 602}, c{kPlainH, 0xFC00, 601}}) {
    SetUp();
    const u32 r = shot();
    poke16(r + FLIGHT_MODEL_FRAMES, 4);
    g::r(g::A0, r);
    g::r(g::S0, 0x5A5A);
    // The counter keeps running across rows, so the test takes the difference over one run.
    const u32 mults = kq_n_mults;
    ASSERT_TRUE(run(t.routine));
    EXPECT_EQ(kq_n_mults - mults, 15u) << "the matrix's products, each a 32-bit multiply";
    EXPECT_EQ(peek16(r + FLIGHT_FRAMES), 4);
    EXPECT_EQ(peek16(r + FLIGHT_DRAW_DELAY), 0);
    // The arrival point moves with the drift alone, while the shot's own position takes velocity
    // and drift.
    EXPECT_EQ(get3(r + FLIGHT_ARRIVAL_BLOCK), (vec3{103, 196, 305}));
    // 10 + 1.5 + 3 = 14.5. The float position keeps the fraction for the next frame, and the
    // integer one below drops it toward zero, so -6.75 is drawn at -6.
    EXPECT_EQ(peekf(r + FLIGHT_FPOS), 14.5f);
    EXPECT_EQ(peekf(r + FLIGHT_FPOS + 4), -6.75f);
    EXPECT_EQ(peekf(r + FLIGHT_FPOS + 8), 1006.25f);
    EXPECT_EQ(get3(r + FLIGHT_POS), (vec3{14, -6, 1006}));
    EXPECT_EQ(peek16(r + FLIGHT_SPIN), t.angle_z);
    ASSERT_EQ(draws.size(), 1u) << std::hex << t.routine;
    EXPECT_EQ(draws[0].model, t.model);
    EXPECT_EQ(draws[0].pos, r + FLIGHT_POS);
    EXPECT_EQ(calls_of(kModelPacket)[0].a[2], kStackTop - 88 + 16);
    EXPECT_EQ(peek16(r + 8), 0);
    EXPECT_EQ(g::r(g::S0), 0x5A5Au);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(DrawnShotsTest, MatrixOfTheThreeAngles) {
  // A quarter turn about x alone, then mixed angles against the real rotation.
  const u32 r = shot();
  // 0x10000 is a full turn and 16384 stands for 1.0 in the matrix, so 0x4000 gives a sine of 16384
  // and a cosine of 0.
  poke16(r + FLIGHT_ANGLES, 0x4000);
  poke16(r + FLIGHT_HEADING, 0);
  poke16(r + FLIGHT_SPIN, 0);
  g::r(g::A0, r);
  // This handler does not advance the third angle, so the matrix is built from exactly the angles
  // written here.
  ASSERT_TRUE(run(kPlainH));
  EXPECT_EQ(draws[0].m, (mat3{16384, 0, 0, 0, 0, 16384, 0, -16384, 0}));

  const u16 ax = 0x1234, ay = 0xE000, az = 0x5678;
  // Clears the recorded draws, so draws[0] below is the second matrix.
  SetUp();
  poke16(r + FLIGHT_ANGLES, ax);
  poke16(r + FLIGHT_HEADING, ay);
  poke16(r + FLIGHT_SPIN, az);
  g::r(g::A0, r);
  ASSERT_TRUE(run(kPlainH));
  auto rad = [](u16 a) { return 2.0 * M_PI * a / 65536.0; };
  const double sx = std::sin(rad(ax)), cx = std::cos(rad(ax)), sy = std::sin(rad(ay)), cy = std::cos(rad(ay)),
               sz = std::sin(rad(az)), cz = std::cos(rad(az));
  const double want[9] = {cy * cz + sx * sz * sy,
                          cx * sz,
                          sx * sz * cy - sy * cz,
                          sx * cz * sy - cy * sz,
                          cx * cz,
                          sy * sz + sx * cz * cy,
                          cx * sy,
                          -sx,
                          cx * cy};
  // The sines come from fixed-point values and the products lose their low bits, hence a tolerance
  // of 3 in 16384.
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(draws[0].m[k], 16384.0 * want[k], 3.0) << k;
}

TEST_F(DrawnShotsTest, HideCountAndPause) {
  struct c {
    s16 paused;
    s16 hide;
    bool drawn;
    s16 hide_after;
    s16 life_after;
  };
  // Outside the pause the count steps down first and the shot is drawn once it is at or below 0: 1
  // draws at once, 2 waits a frame. The pause stops the step, so 1 stays hidden. A negative count
  // is put back to 0 either way.
  const c cases[] = {
      {0, 1, true, 0, 4},  {0, 2, false, 1, 4}, {0, -5, true, 0, 4},
      {1, 1, false, 1, 5}, {1, -3, true, 0, 5}, {1, 0, true, 0, 5},
  };
  for (const c& t : cases) {
    SetUp();
    poke16(kPause, u16(t.paused));
    poke16(shot() + FLIGHT_DRAW_DELAY, u16(t.hide));
    g::r(g::A0, shot());
    const u32 mults = kq_n_mults;
    ASSERT_TRUE(run(kSpin));
    EXPECT_EQ(draws.size(), t.drawn ? 1u : 0u) << t.paused << " " << t.hide;
    // A hidden shot must not build its matrix at all.
    EXPECT_EQ(kq_n_mults - mults, t.drawn ? 15u : 0u) << t.paused << " " << t.hide;
    EXPECT_EQ(s16(peek16(shot() + FLIGHT_DRAW_DELAY)), t.hide_after);
    EXPECT_EQ(s16(peek16(shot() + FLIGHT_FRAMES)), t.life_after);
    if (t.paused) {
      EXPECT_EQ(get3(shot() + FLIGHT_ARRIVAL_BLOCK), (vec3{100, 200, 300}));
      EXPECT_EQ(peek16(shot() + FLIGHT_SPIN), 0xFC00);
    }
    TearDown();
  }
}

TEST_F(DrawnShotsTest, ModelFramesStepAndWrap) {
  const u32 r = shot();
  // Long enough that none of the six runs reaches the end of life.
  poke16(r + FLIGHT_FRAMES, 100);
  poke16(r + FLIGHT_MODEL_FRAMES, 4);
  std::vector<u32> models;
  for (int i = 0; i < 5; ++i) {
    g::r(g::A0, r);
    ASSERT_TRUE(run(kAnim));
    models.push_back(draws.back().model);
  }
  // The frame steps before it is drawn, so the first run shows 602. After frame 3 it returns to 0,
  // which shows 601.
  EXPECT_EQ(models, (std::vector<u32>{602, 603, 600 + 1 + 3, 601, 602}));
  // The frame stands at 1 here, so the next step to 2 lies beyond the new count and must still
  // return to 0.
  poke16(r + FLIGHT_MODEL_FRAMES, 1);
  g::r(g::A0, r);
  ASSERT_TRUE(run(kAnim));
  EXPECT_EQ(peek16(r + FLIGHT_MODEL_FRAME), 0);
  EXPECT_EQ(draws.back().model, 601u);
}

// What happens at the end of life: the calls, the release flag, the life and
// the test word afterwards.
struct end_case {
  u32 routine;
  // Both 0 and 0xFFFFFFFF mean that there is no routine to ask, and the shot is released at once.
  u32 test;
  u32 answer;
  std::vector<u32> calls;
  bool released;
  s16 life;
};

TEST_F(DrawnShotsTest, EndOfLifeByTheTestRoutinesAnswer) {
  const u32 T = kShotAtLocal, O = kOtherTest;
  // An answer of 0 keeps the shot alive with a new life of 30 frames, or 240 for kPlainH; any
  // other answer here releases it. kSpin treats 44 as a silent end, but kAnim still reacts to it.
  // Where there is a reaction, kShotAtLocal leads to the sound and another routine to the impact.
  // After kShotAtLocal, an answer of 2 is silent for kSpin. kPlainH adds neither.
  const end_case cases[] = {
      {kSpin, 0, 0, {kSoundCodePick, kSoundRequest}, true, -1},
      {kSpin, 0xFFFFFFFFu, 0, {kSoundCodePick, kSoundRequest}, true, -1},
      {kAnim, 0, 0, {}, true, -1},
      {kPlainH, 0xFFFFFFFFu, 0, {}, true, -1},
      {kSpin, T, 0, {T}, false, 30},
      {kAnim, O, 0, {O}, false, 30},
      {kPlainH, T, 0, {T}, false, 240},
      {kSpin, T, 44, {T}, true, -1},
      {kSpin, O, 44, {O}, true, -1},
      {kAnim, O, 44, {O, kImpact}, true, -1},
      {kAnim, T, 44, {T, kSoundCodePick, kSoundRequest}, true, -1},
      {kSpin, T, 2, {T}, true, -1},
      {kSpin, T, 1, {T, kSoundCodePick, kSoundRequest}, true, -1},
      {kSpin, O, 2, {O, kImpact}, true, -1},
      {kPlainH, T, 1, {T}, true, -1},
      {kPlainH, O, 7, {O}, true, -1},
  };
  for (const end_case& t : cases) {
    SetUp();
    const u32 r = shot();
    // The step from 0 to -1 is what ends the life, and a released record keeps that -1.
    poke16(r + FLIGHT_FRAMES, 0);
    poke16(r + 8, 0x4000);
    poke32(r + FLIGHT_ARRIVAL, t.test);
    answer = t.answer;
    g::r(g::A0, r);
    ASSERT_TRUE(run(t.routine));
    EXPECT_EQ(called_addrs(), t.calls) << std::hex << t.routine << " " << t.test << " " << t.answer;
    EXPECT_EQ(peek16(r + 8), t.released ? 0xC000 : 0x4000);
    EXPECT_EQ(s16(peek16(r + FLIGHT_FRAMES)), t.life);
    // An extended shot loses its test word, so its next end finds no routine and cannot extend it
    // again.
    EXPECT_EQ(peek32(r + FLIGHT_ARRIVAL), t.life > 0 ? 0u : t.test);
    // The frame that ends the life neither moves nor draws the shot, even when it is extended.
    EXPECT_EQ(get3(r + FLIGHT_ARRIVAL_BLOCK), (vec3{100, 200, 300}));
    EXPECT_TRUE(draws.empty());
    if (count(kImpact)) {
      EXPECT_EQ(calls_of(kImpact)[0].a[0], r);
      EXPECT_EQ(calls_of(kImpact)[0].a[1], 0xFFFFFFFFu);
    }
    if (count(kSoundRequest)) {
      EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], 0x52u);
      EXPECT_EQ(calls_of(kSoundRequest)[0].a[1], r + FLIGHT_POS);
      EXPECT_EQ(calls_of(kSoundRequest)[0].a[3], 0u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(DrawnShotsTest, TestBlockHoldsTruncatedVelocityAndKind) {
  const u32 r = shot();
  poke16(r + FLIGHT_FRAMES, 0);
  // A negative kind shows that the halfword is sign-extended into the block's last word, as -10.
  poke16(r + 10, 0xFFF6);
  // Both signs truncate toward zero.
  pokef(r + FLIGHT_VEL, -2.75f);
  pokef(r + FLIGHT_VEL + 4, 1234.875f);
  answer = 0;
  g::r(g::A0, r);
  ASSERT_TRUE(run(kSpin));
  ASSERT_EQ(block.size(), 7u);
  // The block is part of the record itself: the arrival point comes first, then the three
  // velocities as integers, then the kind. The untouched velocity of 0.5 gives the 0 in word 5.
  EXPECT_EQ(calls_of(kShotAtLocal)[0].a[0], r + FLIGHT_ARRIVAL_BLOCK);
  EXPECT_EQ(block[0], 100u);
  EXPECT_EQ(s32(block[3]), -2);
  EXPECT_EQ(s32(block[4]), 1234);
  EXPECT_EQ(block[5], 0u);
  EXPECT_EQ(s32(block[6]), -10);
}

TEST_F(DrawnShotsTest, SoundSwitchOffSkipsTheEndSound) {
  // With the switch at 0 even the sound code pick is skipped, yet the record must still be
  // released.
  poke16(0x802C3600u + 4, 0);
  poke16(shot() + FLIGHT_FRAMES, 0);
  poke32(shot() + FLIGHT_ARRIVAL, 0);
  g::r(g::A0, shot());
  ASSERT_TRUE(run(kSpin));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek16(shot() + 8), 0x8000);
}

}  // namespace
