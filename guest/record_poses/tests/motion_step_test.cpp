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
constexpr literals kLits = {256.0f, 0.5f, 0.25f, 2147483648.0f, 2.0f, 1000.0f, 2147483648.0f, 16384.0f, 300.0f,
                            2.0f,   3.0f, 0.5f,  4.0f,          2.0f, 1.5f,   0.125f, 1.0f / 16384.0f};

struct motion {
  u32 phase, travel;
  float phase_rate, travel_rate, bob, bob_rate;
  s32 end_y;
};

u32 to_unsigned(float x, float t) {
  if (t <= x) {
    volatile float y = x - t;
    return u32(s32(y)) | 0x80000000u;
  }
  return u32(s32(x));
}

// The step in host single precision, in the order the routine keeps.
motion model(motion m, const literals& l, float drive, s16 lead, s16 (*sine)(u32)) {
  const s32 e = s32((u32(s32(lead)) << 8) - (m.phase - m.travel));
  volatile float d = m.phase_rate - m.travel_rate;
  volatile float a = float(e) / l.s;
  a = a * l.k;
  a = a * l.k;
  volatile float dd = d * l.d;
  a = a - dd;
  volatile float sum = d + a;
  volatile float v = m.travel_rate + sum;
  m.phase_rate = v;
  volatile float vs = v * l.s;
  m.phase += to_unsigned(vs, l.tp);
  const float t = m.travel_rate;
  volatile float q = t * l.q;
  q = q * t;
  volatile float dq = drive - q;
  volatile float t2 = t + dq;
  m.travel_rate = t2;
  volatile float tr = t2 * l.r;
  m.travel += to_unsigned(tr, l.tt);
  volatile float curve = float(sine((m.phase << 3) & 0xFFFFu)) / l.c1;
  curve = curve * l.c2;
  volatile float p = curve - m.bob;
  if (p < 0.0f) p = 0.0f;
  volatile float f = p * l.e1;
  f = f * l.e2;
  f = f * l.e3;
  f = f / l.e4;
  f = f / l.e5;
  f = f - l.g;
  volatile float w2;
  if (0.0f < p) {
    volatile float damped = m.bob_rate * l.b;
    volatile float fd = f - damped;
    w2 = m.bob_rate + fd;
  } else {
    volatile float fd = f - 0.0f;
    w2 = m.bob_rate + fd;
  }
  m.bob_rate = w2;
  volatile float b = m.bob + w2;
  m.bob = b;
  volatile float y = float(m.end_y) + b;
  m.end_y = s32(y) + 0x3000;
  return m;
}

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
    poke32(kRec + PR_END_POS + 4, u32(m.end_y));
  }
  void expect_state(const motion& m, const char* what) {
    EXPECT_EQ(peek32(kRec + 0x1AC), m.phase) << what;
    EXPECT_EQ(peek32(kRec + 0x1B4), m.travel) << what;
    EXPECT_EQ(peek32(kRec + 0x1BC), f32_bits(m.phase_rate)) << what;
    EXPECT_EQ(peek32(kRec + 0x1C0), f32_bits(m.travel_rate)) << what;
    EXPECT_EQ(peek32(kRec + 0x1C4), f32_bits(m.bob)) << what;
    EXPECT_EQ(peek32(kRec + 0x1C8), f32_bits(m.bob_rate)) << what;
    EXPECT_EQ(s32(peek32(kRec + PR_END_POS + 4)), m.end_y) << what;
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
  EXPECT_EQ(peek32(kRec + 0x1B4), u32(s32(bits_f32(kDrive) * 1000.0f)));
  EXPECT_EQ(peekf(kRec + 0x1C8), -1.5f);
  EXPECT_EQ(peekf(kRec + 0x1C4), -1.5f);
  EXPECT_EQ(s32(peek32(kRec + PR_END_POS + 4)), 0x100 - 2 + 0x3000);  // trunc(256 - 1.5)
}

TEST_F(MotionStepTest, StepsFollowTheModel) {
  struct row {
    const char* what;
    motion in;
    u16 index;
    s16 lead;
    float tt;
  };
  const row rows[] = {
      {"bob below the curve", {0x1000, 0x800, 3.0f, 0.5f, -20.0f, 1.0f, -0x4000}, 0, 0x40, 2147483648.0f},
      {"bob above the curve", {0xFFFFFF00u, 0x100, -2.0f, 0.25f, 400.0f, -3.0f, 0x123456}, 1, -0x30, 2147483648.0f},
      {"lead index past the two leads", {0x2000, 0, 0.0f, 0.1f, 0.0f, 0.0f, 0}, 2, 0x7FFF, 2147483648.0f},
      {"travel step at the threshold wraps", {0, 0xFFFFFFF0u, 0.0f, 0.5f, 0.0f, 0.0f, 7}, 0, 0, 30.0f},
  };
  for (const row& r : rows) {
    SetUp();
    pokef(kLit + 0x18, r.tt);
    for (u32 k = 0; k < 0x10000; ++k) poke16(kSine + 2 * k, u16(test_sine(k)));
    poke16(0x802F4048u + 2 * r.index, u16(r.lead));
    state(r.in, r.index);
    literals l = kLits;
    l.tt = r.tt;
    run_step();
    expect_state(model(r.in, l, bits_f32(kDrive), r.lead, test_sine), r.what);
    TearDown();
  }
}

TEST_F(MotionStepTest, EndPointWrapsTo24BitsAndItsChangeIsTakenAfter) {
  state({0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0}, 0);
  poke16(kSine, u16(-16384));
  pose(kRec, {0x11, 0x22, 0x33}, {0, 0, 0});
  pose(kRec, {0x7FFFF0, 0, -0x7FFFFF}, {0x1234, -0x4000, 7}, PR_END_POS);
  words(kRec + PR_END_POINT, {0x7FFFFF, 5, -0x800000});
  g::r(g::S0, 0xC0FFEE);
  run_step();
  EXPECT_EQ(words(kRec + 0x1CC), (std::array<s32, 3>{0x11, 0x22, 0x33}));
  const auto r = calls_of(kAngleMatrix);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].a[0], 0x1234u);
  EXPECT_EQ(r[0].a[1], 0xFFFFC000u);
  EXPECT_EQ(r[0].a[3], kStackTop - 0x30 + 0x10);
  const s32 y = s32(peek32(kRec + PR_END_POS + 4));
  EXPECT_EQ(y, -1 + 0x3000);
  const auto raw = offset_point(kM, 1.0f / 16384.0f, {100, -50, 25}, {0x7FFFF0, y, -0x7FFFFF});
  std::array<s32, 3> point;
  for (int i = 0; i < 3; ++i) point[i] = s32(u32(raw[i]) << 8) >> 8;
  EXPECT_NE(point, raw) << "the fixture crosses the 24-bit range";
  EXPECT_EQ(words(kRec + PR_END_POINT), point);
  EXPECT_EQ(words(kRec + PR_MOTION), (std::array<s32, 3>{point[0] - 0x7FFFFF, point[1] - 5, point[2] + 0x800000}));
  EXPECT_EQ(halves(kRec + PR_END_COPY), (std::array<s16, 3>{0x1234, -0x4000, 7}));
  EXPECT_EQ(g::r(g::S0), 0xC0FFEEu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
