// The view parameter block: every halfword of the 186 bytes for the view
// set-up's record, the six conversions in order with the block written up to
// each, the angle reduction's two rounding addends, the zero tangent, and
// the viewport offsets and the three-bit field.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "guest/k3p7_words/k3p7_words.h"
#include "guest/testing/routine_test.h"

using namespace k3p7_words;

namespace {

constexpr u32 kRecord = 0x80500000u;
constexpr u32 kBlock = 0x80500100u;
constexpr float kHalfPi = 1.5707964f;
constexpr u32 kFrame = 144;

struct view_record {
  float theta;
  s16 w, h, n, x, y;
  u16 p14, u, v;
};

// The eight constants K0-K7: the angle divisor, the quadrant divisor, the
// two rounding addends, the reduction's subtracted and added constants, the
// fraction's first term and the odd quotient's numerator.
struct constants {
  float k[8];
};
// The values that make the routine the tangent of theta / 2.
constexpr constants kTangentHalf = {{2.0f, kHalfPi, 0.5f, -0.5f, kHalfPi, 0.0f, 1.0f, -1.0f}};

// The tangent and the plane values as the routine forms them, in host single
// precision with the test's constants.
struct planes {
  s32 n;
  float f, a, b, c, d, e;
};
planes reference(const view_record& r, const constants& k = kTangentHalf) {
  planes p;
  const float t = r.theta / k.k[0];
  const float q = t / k.k[1];
  p.n = s32(0.0f <= t ? q + k.k[2] : q + k.k[3]);
  const float nf = float(p.n);
  float red = t - nf * k.k[4];
  red = red + nf * k.k[5];
  const float sq = red * red;
  float c = 0.0f;
  for (int j = 19; j >= 3; j -= 2) c = sq / (float(j) - c);
  const float tau = red / (k.k[6] - c);
  const float tangent = (p.n & 1) ? (tau == 0.0f ? 0.0f : k.k[7] / tau) : tau;
  p.f = float(r.w) / tangent;
  p.a = -float(r.w - r.x) / p.f;
  p.b = -float(r.w + r.x) / p.f;
  p.c = -float(r.h - r.y) / p.f;
  p.d = -float(r.h + r.y) / p.f;
  p.e = float(-s32(r.n));
  return p;
}

class ViewBlockTest : public GuestRoutineTest {
 protected:
  std::vector<u32> converted;  // f12 of each conversion
  std::vector<u32> written;    // halfwords written before each conversion

  void SetUp() override {
    GuestRoutineTest::SetUp();
    converted.clear();
    written.clear();
    put_constants(kTangentHalf);
    stub(kToChipFloat, [this](u32) {
      const u32 b = g::f(12).bits;
      converted.push_back(b);
      u32 i = 0;
      while (i < 93 && peek16(kBlock + 2 * i) != 0xEEEE) ++i;
      written.push_back(i);
      g::r(g::V0, chip_from_single(b));
    });
  }
  void put_constants(const constants& k) {
    const u32 at[8] = {kAngleDivisor, kQuadrant,  kRoundNonNeg,   kRoundNeg,
                       kReduceSub,    kReduceAdd, kFractionFirst, kOddNumerator};
    for (u32 i = 0; i < 8; ++i) pokef(at[i], k.k[i]);
  }
  void build(const view_record& r) {
    pokef(kRecord, r.theta);
    const u16 h[9] = {u16(r.w), u16(r.h), u16(r.n), u16(r.x), u16(r.y), r.p14, r.u, r.v, 0xEEEE};
    for (u32 i = 0; i < 9; ++i) poke16(kRecord + 4 + 2 * i, h[i]);
    fill(kBlock - 4, 200, 0xEE);
    converted.clear();
    written.clear();
    g::r(g::A0, kRecord);
    g::r(g::A1, kBlock);
    ASSERT_TRUE(run(kViewWords));
  }
  std::vector<u16> block() {
    std::vector<u16> v;
    for (u32 i = 0; i < 93; ++i) v.push_back(peek16(kBlock + 2 * i));
    return v;
  }
  // The block against the expected halfwords, naming the first difference.
  void expect_block(const std::vector<u16>& want, float theta) {
    const std::vector<u16> got = block();
    for (u32 i = 0; i < 93; ++i) {
      if (got[i] != want[i]) {
        ADD_FAILURE() << "theta " << theta << ": halfword " << i << " is " << std::hex << got[i] << ", not " << want[i];
        return;
      }
    }
  }
  static void chip(std::vector<u16>& v, u32 at, float x) {
    const u32 w = chip_from_single(f32_bits(x));
    v[at] = u16(w >> 16);
    v[at + 1] = u16(w);
  }
  // The whole block for a record, from the reference values.
  static std::vector<u16> expected(const view_record& r, const constants& k = kTangentHalf) {
    const planes p = reference(r, k);
    std::vector<u16> v(93, 0);
    v[0] = v[19] = v[38] = 0x4F12;
    v[1] = v[20] = v[39] = 200;
    v[3] = 32, v[4] = 0x4000, v[11] = 31, v[12] = 0x8000;
    v[24] = 32, v[25] = 0x4000, v[32] = 31, v[33] = 0x8000;
    v[45] = 31, v[46] = 0x8000;
    chip(v, 7, p.a);
    chip(v, 15, p.b);
    chip(v, 26, p.c);
    chip(v, 34, p.d);
    chip(v, 47, p.e);
    chip(v, 55, p.f);
    const u32 fw = chip_from_single(f32_bits(p.f));
    const u32 vw = (r.u & 0xFFFu) + (((0u - r.v) & 0xFFFu) << 12);
    const u16 viewport[15] = {0x4F0E,
                              70,
                              0,
                              u16((fw >> 12) & 0xFF),
                              u16((fw & 0xFFF) << 4),
                              u16(((fw >> 16) & 0xF0) + (r.p14 & 7)),
                              0x1010,
                              8,
                              0x4020,
                              u16(vw >> 16),
                              u16(vw),
                              0x7F,
                              0xF800,
                              0x7F,
                              0xF800};
    for (u32 i = 0; i < 15; ++i) v[57 + i] = viewport[i];
    const u16 fixed[21] = {0x4F14, 9, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 31, 0xFFFF};
    for (u32 i = 0; i < 21; ++i) v[72 + i] = fixed[i];
    return v;
  }
};

}  // namespace

TEST_F(ViewBlockTest, TheViewSetUpsRecordGivesTheWholeBlock) {
  const view_record r{1.0471976f, 320, 240, 1, 0, 0, 7, 0, 0};
  build(r);
  EXPECT_EQ(g::r(g::V0), 186u);
  expect_block(expected(r), r.theta);
  EXPECT_EQ(peek32(kBlock - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek16(kBlock + 186), 0xEEEEu);
  // 320 / tan(30 degrees), and the planes at the window edges.
  const planes p = reference(r);
  EXPECT_NEAR(p.f, 554.2563f, 0.01f);
  EXPECT_EQ(p.a, p.b);
  EXPECT_EQ(p.c, p.d);
  // e = -1.0 converts to 32, 0x8000; the fixed -1.0 words are 31, 0x8000.
  const std::vector<u16> v = block();
  EXPECT_EQ(v[47], 32);
  EXPECT_EQ(v[48], 0x8000);
  EXPECT_EQ(v[91], 31);
  EXPECT_EQ(v[92], 0xFFFF);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}

TEST_F(ViewBlockTest, SixConversionsInOrderEachAfterTheWordsBeforeIt) {
  const view_record r{0.8f, 256, 192, 40, -16, 12, 0, 0, 0};
  build(r);
  const planes p = reference(r);
  EXPECT_EQ(converted, (std::vector<u32>{f32_bits(p.a), f32_bits(p.b), f32_bits(p.c), f32_bits(p.d), f32_bits(p.e),
                                         f32_bits(p.f)}));
  EXPECT_EQ(written, (std::vector<u32>{7, 15, 26, 34, 47, 55}));
  expect_block(expected(r), r.theta);
  EXPECT_NE(p.a, p.b);
  EXPECT_EQ(p.e, -40.0f);
}

TEST_F(ViewBlockTest, RecordsAtTheEdges) {
  struct Case {
    view_record r;
    s32 n;  // the reduction quotient kept in the frame
  } cases[] = {
      {{-2.0f, 320, 240, 1, 0, 0, 7, 0, 0}, -1},  // negative: the other addend, odd quotient
      {{2.0f, 320, 240, 1, 0, 0, 7, 0, 0}, 1},
      {{1.0f, 100, 80, -3, 5, -7, 0xFFFF, 0x123, 0x001}, 0},  // viewport offsets, three bits of P14
      {{1.0f, 100, 80, 0, 0, 0, 0, 0xFFFF, 0xF000}, 0},
      // Negative half-width and half-height: both sign-extended, so F and
      // the four planes change sign, not scale by 65536 - |W|.
      {{1.0f, -300, -220, 7, -9, 13, 3, 0x021, 0x002}, 0},
  };
  for (const auto& c : cases) {
    build(c.r);
    expect_block(expected(c.r), c.r.theta);
    EXPECT_EQ(s32(peek32(kStackTop - kFrame + 16)), c.n) << c.r.theta;
  }
  // U = 0x123 and V = 1: the viewport words 0x00FF, 0xF123.
  build(cases[2].r);
  EXPECT_EQ(block()[66], 0x00FF);
  EXPECT_EQ(block()[67], 0xF123);
  EXPECT_EQ(block()[62] & 7, 7);
}

TEST_F(ViewBlockTest, AZeroTangentGivesAnInfiniteFocalLength) {
  // theta = 0, and an odd quotient with a zero reduced tangent: both divide
  // W by +0 (not -1 by 0), report the division by zero and go on.
  for (float theta : {0.0f, 2.0f * kHalfPi}) {
    g::ctc1(0);
    build({theta, 320, 240, 1, 0, 0, 7, 0, 0});
    const std::vector<u16> v = block();
    EXPECT_EQ(v[55], 0x00A0) << theta;
    EXPECT_EQ(v[56], 0x4000) << theta;
    EXPECT_EQ(v[7], 0);  // -320 / infinity = -0 converts to 0
    EXPECT_EQ(v[8], 0);
    EXPECT_NE(g::cfc1() & 0x20u, 0u);  // division-by-zero flag
    EXPECT_EQ(g::r(g::V0), 186u);
  }
}

// Each of K0-K7 its own value, none 0 or 1 and no two equal (K1 and K4 not
// the same quadrant, K2 and K3 not each other's negation), so that reading
// one constant for another, or dropping the added reduction term, changes
// the block; quotients 1, 2, -1 and 0 take both addends and both finishes.
TEST_F(ViewBlockTest, EachConstantOfTheTangentIsItsOwn) {
  const constants k = {{1.75f, 1.5f, 0.375f, -0.625f, 1.5625f, 0.0078125f, 1.0625f, -0.9375f}};
  struct Case {
    float theta;
    s32 n;  // q = theta / 1.75 / 1.5, plus 0.375 or -0.625, truncated
  } cases[] = {
      {3.0f, 1},      // q = 1.143
      {6.0f, 2},      // q = 2.286
      {-3.0f, -1},    // q = -1.143 - 0.625 = -1.768
      {1.1f, 0},      // q = 0.419
      {1.70625f, 1},  // q = 0.65 + 0.375 = 1.025; over K4 it would be 0.624 + 0.375 = 0.999
  };
  for (const auto& c : cases) {
    put_constants(k);
    const view_record r{c.theta, 300, 220, 7, -9, 13, 3, 0x021, 0x002};
    build(r);
    EXPECT_EQ(reference(r, k).n, c.n) << c.theta;
    EXPECT_EQ(s32(peek32(kStackTop - kFrame + 16)), c.n) << c.theta;
    expect_block(expected(r, k), c.theta);
  }
}

// The addend is K2 for theta / K0 of 0 or more (so for +0 and -0 as well)
// and K3 below it; K3 beyond -1 makes the choice change the quotient at 0.
TEST_F(ViewBlockTest, TheRoundingAddendSwitchesAtZero) {
  const constants k = {{1.75f, 1.5f, 0.375f, -1.25f, 1.5625f, 0.0078125f, 1.0625f, -0.9375f}};
  struct Case {
    float theta;
    s32 n;
  } cases[] = {
      {0.0f, 0},      // trunc(0 + 0.375)
      {-0.0f, 0},     // -0 <= 0 as well
      {0.001f, 0},    // trunc(0.00038 + 0.375)
      {-0.001f, -1},  // trunc(-0.00038 - 1.25)
  };
  for (const auto& c : cases) {
    put_constants(k);
    const view_record r{c.theta, 300, 220, 7, -9, 13, 3, 0x021, 0x002};
    build(r);
    EXPECT_EQ(s32(peek32(kStackTop - kFrame + 16)), c.n) << c.theta;
    expect_block(expected(r, k), c.theta);
  }
}
