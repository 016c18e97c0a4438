// Set-up of tumbling copies: the case chosen from row 1 of the matrix, the
// arctangent arguments and the angle conversions of each form, the cleared
// motion and the installed handler, run at once.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "guest/record_setters/tests/record_test.h"

using namespace record_setters;

namespace {

// Runs both set-up routines on chosen matrices, with the arctangent stubbed to record its
// arguments and return queued results. Each result is then converted in host code by a scale, a
// divisor and a threshold, and compared with the angle halfword stored in the record. The triples
// differ by conversion and by form, so a right angle converted with the wrong constants fails.
// Most tests stub the installed handler to look at the set-up alone; the last one lets it run.
struct triple {
  float s, d, t;
};
// Distinct constants per conversion, so that a mix-up shows; the last one's
// threshold is low enough to take the offset path.
constexpr triple kConv[4] = {
    {1000.0f, 2.0f, 1e9f}, {3000.0f, 4.0f, 1e9f}, {5000.0f, 8.0f, 1e9f}, {7000.0f, 16.0f, 100.0f}};
// One row per form, one column per conversion. Each address starts three consecutive floats:
// scale, divisor, threshold. Columns 0 and 2 give the heading, 1 and 3 the tilt.
constexpr u32 kConvAt[2][4] = {{0x802C10CCu, 0x802C10D8u, 0x802C10E4u, 0x802C10FCu},
                               {0x802C110Cu, 0x802C1118u, 0x802C1124u, 0x802C113Cu}};

// Multiplies before dividing, with volatile forcing single-precision rounding at each step. From
// the threshold on, the threshold is subtracted first: 0.5 * 7000 / 16 = 218.75 is above 100 and
// gives 118. Only the low halfword is returned, so the top bit drops out and a negative angle
// wraps: -375 becomes 0xFE89.
u16 convert(float v, const triple& k) {
  volatile float w = v * k.s;
  w = w / k.d;
  if (k.t <= w) {
    volatile float x = w - k.t;
    return u16(u32(s32(x)) | 0x80000000u);
  }
  return u16(s32(w));
}

class TumblingSetupTest : public RecordTest {
 protected:
  const u32 self = rec(88);
  // Arguments are kept as bit patterns because a float comparison would not tell -0 from 0.
  struct atan_call {
    u32 y, x;
  };
  std::vector<atan_call> atans;
  std::deque<float> results;
  void SetUp() override {
    RecordTest::SetUp();
    atans.clear();
    results.clear();
    // The arguments arrive in f12 (y) and f14 (x), and the result goes back in f0. Results are
    // taken in call order; once the queue is empty the stub returns 0.
    stub(kArctan, [this](u32) {
      atans.push_back({g::f(12).bits, g::f(14).bits});
      g::f(0, g::fs::of_bits(f32_bits(results.empty() ? 0.0f : results.front())));
      if (!results.empty()) results.pop_front();
    });
    for (u32 form = 0; form < 2; ++form)
      for (u32 i = 0; i < 4; ++i) {
        // The second form's scale differs, so that a form mix-up shows too.
        pokef(kConvAt[form][i], kConv[i].s * (form ? 2.0f : 1.0f));
        pokef(kConvAt[form][i] + 4, kConv[i].d);
        pokef(kConvAt[form][i] + 8, kConv[i].t);
      }
    // Both angles start nonzero, so an expected 0 proves that the routine stored it.
    poke16(self + COPY_TILT, 0x7777);
    poke16(self + COPY_HEADING, 0x6666);
  }
  bool go(u32 routine) {
    g::r(g::A0, self);
    return run(routine);
  }
  static triple conv(int form, int i) { return {kConv[i].s * (form ? 2.0f : 1.0f), kConv[i].d, kConv[i].t}; }
};

TEST_F(TumblingSetupTest, FlatAndUprightMatricesTakeOneArctangent) {
  struct one_case {
    const char* name;
    matrix m;
    float result;
    u32 y, x;
    bool heading;  // case 1: the angle goes to +120, else to +118
  };
  // With row 1 along z, in either direction, row 0 gives the arguments (M[0][1], M[0][0]) and the
  // tilt is 0. With row 1 along positive y, row 2 gives (M[2][0], M[2][2]) and the heading is 0.
  // The last case has only 100 in M[1][1], so the length of the row does not decide.
  const one_case cases[] = {
      {"identity", kIdentity, 1.25f, f32_bits(0.0f), f32_bits(16384.0f), false},
      {"row 1 along z", {3000, -4000, 5, 0, 0, 16384, 1, 2, 3}, -0.75f, f32_bits(-4000.0f), f32_bits(3000.0f), true},
      {"row 1 along -z", {-7, 9, 5, 0, 0, -16384, 1, 2, 3}, 2.0f, f32_bits(9.0f), f32_bits(-7.0f), true},
      {"upright, turned", {1, 2, 3, 0, 100, 0, -500, 2, 600}, -1.5f, f32_bits(-500.0f), f32_bits(600.0f), false},
  };
  for (int form = 0; form < 2; ++form)
    for (const auto& c : cases) {
      SetUp();
      stub(form ? kTumblingB : kTumblingA);
      put(self + SEQ_MATRIX, c.m);
      results = {c.result};
      ASSERT_TRUE(go(form ? kTumblingSetupB : kTumblingSetupA));
      ASSERT_EQ(atans.size(), 1u) << c.name;
      EXPECT_EQ(atans[0].y, c.y) << c.name;
      EXPECT_EQ(atans[0].x, c.x) << c.name;
      EXPECT_EQ(peek16(self + COPY_HEADING), c.heading ? convert(c.result, conv(form, 0)) : 0u) << c.name;
      EXPECT_EQ(peek16(self + COPY_TILT), c.heading ? 0u : convert(c.result, conv(form, 1))) << c.name;
      TearDown();
    }
}

// Two arctangents are expected: the first takes row 1 alone and gives the heading, the second
// takes row 0 measured along two vectors built from row 1 and gives the tilt.
TEST_F(TumblingSetupTest, GeneralCaseNormalisesRowZeroAgainstRowOne) {
  const matrix cases[] = {
      {10000, -2000, 7000, 3000, 12000, -9000, 1, 2, 3},
      {0, -16384, 0, 0, -16384, 0, 0, 0, 16384},  // row 1 pointing down: not upright
      {800, 900, 1000, 5000, 0, 0, 4, 5, 6},      // b0 = b1 = 0
      {-123, 4567, -8901, 0, 300, 200, 7, 8, 9},  // M[1][2] != 0
  };
  for (int form = 0; form < 2; ++form)
    for (const auto& m : cases) {
      SetUp();
      stub(form ? kTumblingB : kTumblingA);
      put(self + SEQ_MATRIX, m);
      results = {3.0f, 0.5f};
      ASSERT_TRUE(go(form ? kTumblingSetupB : kTumblingSetupA));
      ASSERT_EQ(atans.size(), 2u);
      const s32 m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5];
      // The sign bit is flipped instead of subtracting from 0, so the last matrix, with M[1][0] =
      // 0, expects -0.
      EXPECT_EQ(atans[0].y, f32_bits(float(m10)) ^ 0x80000000u);
      EXPECT_EQ(atans[0].x, f32_bits(float(m11)));
      // These products are formed in 32-bit integers and rounded once on conversion to float. The
      // largest here is 16384 squared, 268435456, which fits.
      const s32 b0 = m10 * m12, b1 = -m12 * m11, b2 = m11 * m11 + m10 * m10;
      // The volatile variables keep each product and sum in single precision. The grouping matters
      // as well, since the results are compared bit for bit.
      volatile float a0 = float(m11), a1 = float(-m10), a2 = 0.0f;
      volatile float f0 = float(b0), f1 = float(b1), f2 = float(b2);
      volatile float t = float(m00) * a0, u = float(m01) * a1;
      volatile float pa = t + u;
      t = float(m02) * a2;
      pa = pa + t;
      t = float(m00) * f0;
      u = float(m01) * f1;
      volatile float pb = t + u;
      t = float(m02) * f2;
      pb = pb + t;
      t = a0 * a0;
      u = a1 * a1;
      volatile float na = t + u;
      na = na + a2;
      // Only the vectors built from row 1 are divided by their lengths; row 0 keeps its own. For
      // row 0 = (800, 900, 1000) and row 1 = (5000, 0, 0), p is -4500000 / 5000 = -900 and q is
      // about 1000.
      volatile float p = pa / std::sqrt(float(na));
      t = f0 * f0;
      u = f1 * f1;
      volatile float nb = t + u;
      t = f2 * f2;
      nb = nb + t;
      volatile float q = pb / std::sqrt(float(nb));
      EXPECT_EQ(atans[1].y, f32_bits(q) ^ 0x80000000u) << m[3];
      EXPECT_EQ(atans[1].x, f32_bits(p)) << m[3];
      EXPECT_EQ(peek16(self + COPY_HEADING), convert(3.0f, conv(form, 2)));
      // The only conversion here that reaches its threshold: 0.5 gives 118 in the first form and
      // 437.5 - 100, cut to 337, in the second.
      EXPECT_EQ(peek16(self + COPY_TILT), convert(0.5f, conv(form, 3)));
      TearDown();
    }
}

// The second form differs in more than its handler: it starts with a spin rate of 0xFE00 and sets
// the draw parameter to 0x2000, while the first form leaves the parameter word alone.
TEST_F(TumblingSetupTest, EndsClearTheMotionAndRunTheFormsHandler) {
  for (int form = 0; form < 2; ++form) {
    SetUp();
    const u32 handler = form ? kTumblingB : kTumblingA;
    stub(handler);
    put(self + SEQ_MATRIX, kIdentity);
    poke16(self + COPY_SPIN, 0x1111);
    poke16(self + COPY_SPIN_RATE, 0x2222);
    poke32(self + COPY_DROP, 0x33333333u);
    poke32(self + COPY_FALL, 0x44444444u);
    poke32(self + SEQ_PARAM, 0x55555555u);
    poke16(self + SEQ_FRAME, 0x0066);
    poke32(self + SEQ_TABLE, 0x80150000u);
    ASSERT_TRUE(go(form ? kTumblingSetupB : kTumblingSetupA));
    EXPECT_EQ(peek16(self + COPY_SPIN), 0u);
    EXPECT_EQ(peek16(self + COPY_SPIN_RATE), form ? 0xFE00u : 0u);
    EXPECT_EQ(peek32(self + COPY_DROP), 0u);
    EXPECT_EQ(peek32(self + COPY_FALL), 0u);
    EXPECT_EQ(peek32(self + SEQ_PARAM), form ? 0x2000u : 0x55555555u);
    EXPECT_EQ(peek32(self + REC_HANDLER), handler);
    // The order counts: the handler runs last, when the angles and the cleared motion are already
    // in place for it to use.
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kArctan, handler}));
    EXPECT_EQ(calls_of(handler)[0].a[0], self);
    EXPECT_EQ(peek16(self + SEQ_FRAME), 0x66u);
    EXPECT_EQ(peek32(self + SEQ_TABLE), 0x80150000u);
    EXPECT_EQ(get_matrix(self + SEQ_MATRIX), kIdentity);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TumblingSetupTest, FirstFrameStepsFromTheClearedStateOnce) {
  // With the real handlers: after the set-up's own call one frame's step.
  constexpr u32 kTable = 0x80150000u;
  for (int form = 0; form < 2; ++form) {
    SetUp();
    stub(kSequenceDraw);
    stub(kSequenceDrawParam);
    stub(kRotXYZ);
    stub(kModelPacket);
    stub(kModelPacketParam);
    // The first entry starts at frame 0, so the copy is drawn and moved in the very first call
    // instead of only the counter being raised.
    put_table(kTable, {{0, 0x10}, {10, -1}});
    poke32(self + SEQ_TABLE, kTable);
    put(self + SEQ_MATRIX, kIdentity);
    pokef(0x802C10C8u, 2.5f);
    pokef(0x802C1108u, 4.75f);
    ASSERT_TRUE(go(form ? kTumblingSetupB : kTumblingSetupA));
    EXPECT_EQ(peek16(self + COPY_SPIN), form ? 0xFE00u : 0u);
    EXPECT_EQ(peek16(self + COPY_SPIN_RATE), form ? 0xFE40u : 0u);
    // The drop is still 0 because it took the cleared speed; only then did the speed become 0 -
    // 2.5 or 0 - 4.75, cut to -2 or -4.
    EXPECT_EQ(peek32(self + COPY_DROP), 0u);
    EXPECT_EQ(s32(peek32(self + COPY_FALL)), form ? -4 : -2);
    EXPECT_EQ(peek16(self + SEQ_FRAME), 1u);
    EXPECT_EQ(count(form ? kModelPacketParam : kModelPacket), form ? 4 : 1);
    // Each copy is drawn before its spin advances, and the second form puts the spin back for each
    // corner, so all of its four rotation calls get 0.
    for (const auto& r : calls_of(kRotXYZ)) EXPECT_EQ(r.a[0], 0u);
    TearDown();
  }
}

}  // namespace
