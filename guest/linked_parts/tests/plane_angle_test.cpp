// The plane angle: the arctangent gets the components along the unit
// vectors of P (x) and Q (y); the axis cases, zero vectors, power-of-two
// scaling, the summation order, the 0/0 of a zero direction; the frame keeps
// ra; the path costs its 83 instructions.
#include <gtest/gtest.h>

#include "guest/linked_parts/tests/linked_parts_test.h"

using namespace lp_test;

namespace {

constexpr u32 kV = 0x80430000u, kP = 0x80430010u, kQ = 0x80430020u;
using hv = std::array<s16, 3>;
using fv = std::array<float, 3>;

class PlaneAngleTest : public LinkedPartsTest {
 protected:
  u32 y_bits = 0, x_bits = 0, ra_slot = 0, ra_reg = 0;
  void SetUp() override {
    LinkedPartsTest::SetUp();
    stub(kArctan, [this](u32) {
      y_bits = g::f(12).bits;
      x_bits = g::f(14).bits;
      ra_slot = g::rd32(g::r(g::SP) + 16);
      ra_reg = g::r(g::RA);
      g::f(0, fs::of_bits(0x3FC00000u));
    });
  }
  void angle(const fv& v, const hv& p, const hv& q) {
    for (u32 k = 0; k < 3; ++k) {
      pokef(kV + 4 * k, v[k]);
      poke16(kP + 2 * k, u16(p[k]));
      poke16(kQ + 2 * k, u16(q[k]));
    }
    g::r(g::A0, kV);
    g::r(g::A1, kP);
    g::r(g::A2, kQ);
    EXPECT_EQ(spent(kPlaneAngle), cost(83, 1));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::f(0).bits, 0x3FC00000u);
  }
};

TEST_F(PlaneAngleTest, ComponentsAlongPAndQGoToTheArctangent) {
  const hv p = {0, 0, 16384}, q = {16384, 0, 0};
  // x and y are the bit patterns of the two components, worked out in single
  // precision: each product and sum rounded, in the routine's order.
  struct {
    const char* name;
    fv v;
    hv p, q;
    u32 x, y;
  } cases[] = {
      {"along P", {0, 0, 1}, p, q, B(1.0f), 0},
      {"along Q", {1, 0, 0}, p, q, 0, B(1.0f)},
      {"against Q", {-1, 0, 0}, p, q, 0, B(-1.0f)},
      {"against P", {0, 0, -1}, p, q, B(-1.0f), 0},
      {"square to both", {0, 1, 0}, p, q, 0, 0},
      // 0 x 0 + 0 x 0 + -16384 x 0 = (+0 + +0) + -0 = +0, over 16384.
      {"zero vector", {0, 0, 0}, {0, 0, -16384}, {-16384, 0, 0}, 0, 0},
      // x = 7.25 / 1; y = (16384 x 0.3) / 16384 = 0.3 exactly.
      {"P scaled by a power of two", {0.3f, -2.5f, 7.25f}, {0, 0, 1}, q, B(7.25f), B(0.3f)},
      // P = row 2: products -810.000061, -8250, 109475; sum 100415;
      // squares sum 246190000, root 15690.4434; x = 6.39975548.
      // Q = row 0: products 4500, 10000, 21750; sum 36250; squares sum
      // 250000000, root 15811.3887; y = 2.29265118.
      {"rows of an orientation",
       {0.3f, -2.5f, 7.25f},
       {kParentM[6], kParentM[7], kParentM[8]},
       {kParentM[0], kParentM[1], kParentM[2]},
       0x40CCCACCu,
       0x4012BACCu},
      // x = -196608 / sqrt(3 x 2^30) (56755.8398) = -3.46410179; Q: sum
      // -24571, squares 2^30 + 16785408 (4097^2 rounds) + 1 (lost) =
      // 1090527232, root 33023.1328; y = -0.744054198.
      {"halfwords of -32768",
       {1.0f, 2.0f, 3.0f},
       {-32768, -32768, -32768},
       {-32768, 4097, 1},
       0xC05DB3D8u,
       0xBF3E7A56u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    angle(c.v, c.p, c.q);
    EXPECT_EQ(x_bits, c.x);
    EXPECT_EQ(y_bits, c.y);
    // ra kept in the frame across the call, the call's return address in ra.
    EXPECT_EQ(ra_slot, kHostSite + 8);
    EXPECT_EQ(ra_reg, 0x80051B24u);
    TearDown();
  }
  // Scaling P by a power of two changes nothing.
  SetUp();
  angle({0.3f, -2.5f, 7.25f}, {0, 0, 16384}, q);
  const u32 x16384 = x_bits;
  angle({0.3f, -2.5f, 7.25f}, {0, 0, 1}, q);
  EXPECT_EQ(x_bits, x16384);
}

TEST_F(PlaneAngleTest, SumsRunFirstTermsFirst) {
  // Every product and square below rounds, and so do the sums: adding the
  // terms in any other grouping moves the components by one to two ulps.
  // V = (0.1, -3.7, 1234.567), P = (-16373, 14729, -10737):
  //   products -1637.30005, -54497.3008, -13255546; (a + b) = -56134.6016, + c = -13311681
  //   squares 268075136, 216943440, 115283168; (a + b) = 485018560, + c = 600301696
  //   root 24501.0547; X = -543.310547 (0xC407D3E0; b + c first gives 0xC407D3DE or ...DF)
  // Q = (-7045, -9646, -12323):
  //   products -704.5, 35690.1992, -15213569; (a + b) = 34985.6992, + c = -15178583
  //   squares 49632024, 93045312, 151856336; (a + b) = 142677344, + c = 294533696
  //   root 17161.9844; Y = -884.430542 (0xC45D1B8E; other groupings ...8F or ...90)
  angle({0.1f, -3.7f, 1234.567f}, {-16373, 14729, -10737}, {-7045, -9646, -12323});
  EXPECT_EQ(x_bits, 0xC407D3E0u);
  EXPECT_EQ(y_bits, 0xC45D1B8Eu);
  EXPECT_NE(g::cfc1() & 0x04u, 0u);  // the inexact flag
}

TEST_F(PlaneAngleTest, ZeroDirectionGivesTheNaNOfZeroOverZero) {
  angle({0.5f, 1.0f, 2.0f}, {0, 0, 0}, {16384, 0, 0});
  EXPECT_TRUE(std::isnan(H(x_bits)));
  EXPECT_EQ(y_bits, B(0.5f));
  EXPECT_NE(g::cfc1() & 0x40u, 0u);  // the invalid flag
}

}  // namespace
