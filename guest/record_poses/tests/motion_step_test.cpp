// The motion step of the bob commands: travel, phase spring, bob on the sine
// curve, the end pose's height, and the end point with its 24-bit wrap and
// its change in this call.
#include <gtest/gtest.h>

#include "guest/record_poses/tests/pose_test.h"

using namespace record_poses;

namespace {

constexpr u32 kDrive = 0x3D23D70Au;
constexpr u32 kLit = 0x802C137Cu;  // the literals S .. M, 4 bytes apart
constexpr u32 kSine = 0x802D3090u;
constexpr u32 kOffset = 0x80135A90u;

struct literals {
  float s, k, d, tp, q, r, tt, c1, c2, e1, e2, e3, e4, e5, g, b, m;
};
constexpr literals kLits = {256.0f, 0.5f, 0.25f, 2147483648.0f, 2.0f, 1000.0f, 2147483648.0f, 16384.0f,       300.0f,
                            2.0f,   3.0f, 0.5f,  4.0f,          2.0f, 1.5f,    0.125f,        1.0f / 16384.0f};

struct motion {
  u32 phase, travel;
  float phase_rate, travel_rate, bob, bob_rate;
  s32 end_y;
};
// The state after a step; the singles as bit patterns.
struct after {
  u32 phase, travel, phase_rate, travel_rate, bob, bob_rate;
  s32 end_y;
};

s16 test_sine(u32 k) { return s16((k * 7) ^ 0x1234); }

class MotionStepTest : public PoseTest {
 protected:
  void SetUp() override {
    PoseTest::SetUp();
    const float* l = &kLits.s;
    for (u32 i = 0; i < 17; ++i) pokef(kLit + 4 * i, l[i]);
    words(kOffset, {100, -50, 25});
    stub_rotation();
  }
  void state(const motion& m, u16 index) {
    poke32(kRec + 0x1AC, m.phase);
    poke16(kRec + 0x1B0, index);
    poke32(kRec + 0x1B4, m.travel);
    pokef(kRec + 0x1BC, m.phase_rate);
    pokef(kRec + 0x1C0, m.travel_rate);
    pokef(kRec + 0x1C4, m.bob);
    pokef(kRec + 0x1C8, m.bob_rate);
    poke32(kRec + PR_TARGET_POS + 4, u32(m.end_y));
  }
  void expect_state(const after& m, const char* what) {
    EXPECT_EQ(peek32(kRec + 0x1AC), m.phase) << what;
    EXPECT_EQ(peek32(kRec + 0x1B4), m.travel) << what;
    EXPECT_EQ(peek32(kRec + 0x1BC), m.phase_rate) << what;
    EXPECT_EQ(peek32(kRec + 0x1C0), m.travel_rate) << what;
    EXPECT_EQ(peek32(kRec + 0x1C4), m.bob) << what;
    EXPECT_EQ(peek32(kRec + 0x1C8), m.bob_rate) << what;
    EXPECT_EQ(s32(peek32(kRec + PR_TARGET_POS + 4)), m.end_y) << what;
  }
  void run_step() {
    g::r(g::A0, kRec);
    g::r(g::A1, kDrive);
    ASSERT_TRUE(run(kMotionStep));
  }
};

}  // namespace

TEST_F(MotionStepTest, FromTheResetStateTheTravelRateBecomesTheDrive) {
  state({0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0x100}, 0);
  poke16(kSine, u16(-16384));  // the curve lies below the bob: only the pull acts
  run_step();
  EXPECT_EQ(peek32(kRec + 0x1BC), 0u);
  EXPECT_EQ(peekf(kRec + 0x1C0), bits_f32(kDrive));
  EXPECT_EQ(peek32(kRec + 0x1AC), 0u);
  EXPECT_EQ(peek32(kRec + 0x1B4), 40u);  // 0.04 x 1000 rounds to 40.0
  EXPECT_EQ(peekf(kRec + 0x1C8), -1.5f);
  EXPECT_EQ(peekf(kRec + 0x1C4), -1.5f);
  EXPECT_EQ(s32(peek32(kRec + PR_TARGET_POS + 4)), 0x100 - 2 + 0x3000);  // trunc(256 - 1.5)
}

// Literals S 256, K 0.5, D 0.25, Q 2, R 1000, C1 16384, C2 300, E1..E5 2, 3,
// 0.5, 4, 2, G 1.5, B 0.125; drive 0.04 (0x3D23D70A); sine entry k of the
// test table = (7k) ^ 0x1234. Each row's single-precision steps:
//
// bob below the curve: e = (0x40 << 8) - (0x1000 - 0x800) = 14336; d = 2.5;
//   a = ((14336 / 256) x 0.5) x 0.5 - 0.625 = 13.375; v = 0.5 + 15.875 = 16.375;
//   phase += 4192 (0x1060). t' = 0.5 + (0.04 - 0.5) = 0.039999992 (0x3D23D708);
//   x 1000 = 39.999992: travel += 39. k = 0x2060 << 3 & 0xFFFF = 0x300,
//   s = 1844; g = 0.1125488 x 300 = 33.76465; p = 53.76465;
//   F = ((((p x 2) x 3) x 0.5) / 4) / 2 - 1.5 = 18.661743;
//   w' = 1 + (F - 0.125) = 19.536743; b = -0.46325684; y = trunc(-16384.463) + 0x3000.
// bob above the curve: e = -12288 + 512 = -11776; d = -2.25; a = -11.5 + 0.5625
//   = -10.9375; v = -12.9375; x 256 = -3312 (0xFFFFF310). t' = 0.25 + (0.04 -
//   0.125) = 0.165 (0x3E28F5C2), x 1000 = 164.99998: travel += 164. k = 0x9080,
//   s = -7756, g = -142.0166 below the bob 400: p = 0, F = -1.5, w' = -4.5,
//   b = 395.5; y = trunc(1193046 + 395.5) + 0x3000 = 1205729.
// lead index 2 reads the halfword after the two leads (0x7FFF): e = 0x7FFF00 -
//   0x2000 = 8380160; a = 8183.75 + 0.025 = 8183.7749; v = 0.1 + 8183.6748 =
//   8183.7749 (0x45FFBE33); x 256 = 2095046.4: phase += 0x1FF7C6. t' = 0.1 +
//   (0.04 - 0.02) = 0.12 (0x3DF5C28F): travel += 120. k = 0xBE30, s = 8548,
//   g = 156.51855 = p; F = 57.194458 = w' = b; end y 57 + 0x3000.
// travel step at the threshold 30: e = -16, d = -0.5, a = -0.015625 + 0.125,
//   v = 0.5 + -0.390625 = 0.109375; phase += 28. t' x 1000 = 39.999992 >= 30:
//   trunc(9.999992) | 0x80000000 wraps the travel to 0x7FFFFFF9. k = 0xE0,
//   s = 5140, g = 94.11621 = p; F = 33.79358 = w' = b; end y 7 + 33 + 0x3000.
TEST_F(MotionStepTest, StepsTakeTheSinglePrecisionStepsInOrder) {
  struct row {
    const char* what;
    motion in;
    u16 index;
    s16 lead;
    float tt;
    after out;
  };
  const row rows[] = {
      {"bob below the curve",
       {0x1000, 0x800, 3.0f, 0.5f, -20.0f, 1.0f, -0x4000},
       0,
       0x40,
       2147483648.0f,
       {0x2060, 0x827, 0x41830000u, 0x3D23D708u, 0xBEED3000u, 0x419C4B40u, -4096}},
      {"bob above the curve",
       {0xFFFFFF00u, 0x100, -2.0f, 0.25f, 400.0f, -3.0f, 0x123456},
       1,
       -0x30,
       2147483648.0f,
       {0xFFFFF210u, 0x1A4, 0xC14F0000u, 0x3E28F5C2u, 0x43C5C000u, 0xC0900000u, 1205729}},
      {"lead index past the two leads",
       {0x2000, 0, 0.0f, 0.1f, 0.0f, 0.0f, 0},
       2,
       0x7FFF,
       2147483648.0f,
       {0x2017C6, 0x78, 0x45FFBE33u, 0x3DF5C28Fu, 0x4264C720u, 0x4264C720u, 12345}},
      {"travel step at the threshold wraps",
       {0, 0xFFFFFFF0u, 0.0f, 0.5f, 0.0f, 0.0f, 7},
       0,
       0,
       30.0f,
       {0x1C, 0x7FFFFFF9u, 0x3DE00000u, 0x3D23D708u, 0x42072CA0u, 0x42072CA0u, 12328}},
  };
  for (const row& r : rows) {
    SetUp();
    pokef(kLit + 0x18, r.tt);
    for (u32 k = 0; k < 0x10000; ++k) poke16(kSine + 2 * k, u16(test_sine(k)));
    poke16(0x802F4048u + 2 * r.index, u16(r.lead));
    state(r.in, r.index);
    run_step();
    expect_state(r.out, r.what);
    TearDown();
  }
}

TEST_F(MotionStepTest, EndPointWrapsTo24BitsAndItsChangeIsTakenAfter) {
  state({0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0}, 0);
  poke16(kSine, u16(-16384));
  pose(kRec, {0x11, 0x22, 0x33}, {0, 0, 0});
  pose(kRec, {0x7FFFF0, 0, -0x7FFFFF}, {0x1234, -0x4000, 7}, PR_TARGET_POS);
  words(kRec + PR_OFFSET_POINT, {0x7FFFFF, 5, -0x800000});
  g::r(g::S0, 0xC0FFEE);
  run_step();
  EXPECT_EQ(words(kRec + 0x1CC), (std::array<s32, 3>{0x11, 0x22, 0x33}));
  const auto r = calls_of(kAngleMatrix);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].a[0], 0x1234u);
  EXPECT_EQ(r[0].a[1], 0xFFFFC000u);
  EXPECT_EQ(r[0].a[3], kStackTop - 0x30 + 0x10);
  const s32 y = s32(peek32(kRec + PR_TARGET_POS + 4));
  EXPECT_EQ(y, -1 + 0x3000);
  // (100, -50, 25) times kM / 16384 plus the end pose:
  //   x = ((100 - 7.6293945) - 4.4250488) + 8388592 = 8388679.9 -> 8388680
  //       (0x800048), which wraps to -8388536;
  //   y = ((-7.3242188 - 45.776367) + 7.7819824) + 12287 = 12241.682 -> 12241;
  //   z = ((18.310547 + 12.512207) + 21.362305) - 8388607 = -8388554.8, rounded
  //       to the half units there: -8388555.
  const std::array<s32, 3> point = {-8388536, 12241, -8388555};
  EXPECT_EQ(words(kRec + PR_OFFSET_POINT), point);
  // The change from the old point (0x7FFFFF, 5, -0x800000), after the wrap.
  EXPECT_EQ(words(kRec + PR_OFFSET_STEP), (std::array<s32, 3>{-16777143, 12236, 53}));
  EXPECT_EQ(halves(kRec + PR_OFFSET_ANGLES), (std::array<s16, 3>{0x1234, -0x4000, 7}));
  EXPECT_EQ(g::r(g::S0), 0xC0FFEEu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
