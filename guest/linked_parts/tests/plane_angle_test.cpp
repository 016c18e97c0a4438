// The plane angle: the arctangent gets the components along the unit
// vectors of P (x) and Q (y); the axis cases, zero vectors, power-of-two
// scaling, the 0/0 of a zero direction; the frame keeps ra; the path costs
// its 83 instructions.
#include <gtest/gtest.h>

#include "guest/linked_parts/tests/linked_parts_test.h"

using namespace lp_test;

namespace {

constexpr u32 kV = 0x80430000u, kP = 0x80430010u, kQ = 0x80430020u;
using hv = std::array<s16, 3>;
using fv = std::array<float, 3>;

float component(const fv& v, const hv& p) {
  volatile float a = float(p[0]) * v[0], b = float(p[1]) * v[1], c = float(p[2]) * v[2];
  volatile float dot = a + b;
  dot = dot + c;
  volatile float n0 = float(p[0]) * float(p[0]), n1 = float(p[1]) * float(p[1]), n2 = float(p[2]) * float(p[2]);
  volatile float n = n0 + n1;
  n = n + n2;
  volatile float len = n < 0.0f ? 0.0f : std::sqrt(float(n));
  return dot / len;
}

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
  struct {
    const char* name;
    fv v;
    hv p, q;
    u32 x, y;  // bit patterns, when not derived from the model (0xFFFFFFFF)
  } cases[] = {
      {"along P", {0, 0, 1}, p, q, B(1.0f), 0},
      {"along Q", {1, 0, 0}, p, q, 0, B(1.0f)},
      {"against Q", {-1, 0, 0}, p, q, 0, B(-1.0f)},
      {"against P", {0, 0, -1}, p, q, B(-1.0f), 0},
      {"square to both", {0, 1, 0}, p, q, 0, 0},
      {"zero vector", {0, 0, 0}, {0, 0, -16384}, {-16384, 0, 0}, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"P scaled by a power of two", {0.3f, -2.5f, 7.25f}, {0, 0, 1}, q, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"rows of an orientation", {0.3f, -2.5f, 7.25f}, {kParentM[6], kParentM[7], kParentM[8]},
       {kParentM[0], kParentM[1], kParentM[2]}, 0xFFFFFFFFu, 0xFFFFFFFFu},
      {"halfwords of -32768", {1.0f, 2.0f, 3.0f}, {-32768, -32768, -32768}, {-32768, 4097, 1}, 0xFFFFFFFFu,
       0xFFFFFFFFu},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    angle(c.v, c.p, c.q);
    EXPECT_EQ(x_bits, c.x != 0xFFFFFFFFu ? c.x : B(component(c.v, c.p)));
    EXPECT_EQ(y_bits, c.y != 0xFFFFFFFFu ? c.y : B(component(c.v, c.q)));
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

TEST_F(PlaneAngleTest, ZeroDirectionGivesTheNaNOfZeroOverZero) {
  angle({0.5f, 1.0f, 2.0f}, {0, 0, 0}, {16384, 0, 0});
  EXPECT_TRUE(std::isnan(H(x_bits)));
  EXPECT_EQ(y_bits, B(0.5f));
  EXPECT_NE(g::cfc1() & 0x40u, 0u);  // the invalid flag
}

}  // namespace
