// The quadrilateral normal (orientation, scale, the degenerate case, the
// result address as fifth argument) and the basis builder (row 1 copied,
// row 0 from the cross product scaled, row 2 from the stored rows, the
// parallel case).
#include <gtest/gtest.h>

#include <array>

#include "guest/ground_aligned_parts/ground_aligned_parts.h"
#include "guest/testing/routine_test.h"

using namespace ground_aligned_parts;

namespace {

constexpr u32 kCorners = 0x80200000u;
constexpr u32 kOut = 0x80200100u;
using vec3 = std::array<s32, 3>;
using hv3 = std::array<s16, 3>;
using mat9 = std::array<s16, 9>;

class GroundBasisTest : public GuestRoutineTest {
 protected:
  s32 took = 0;  // what the last normal's call spent
  hv3 normal(std::array<vec3, 4> c, float length) {
    pokef(kNormalLength, length);
    for (u32 i = 0; i < 4; ++i)
      for (u32 k = 0; k < 3; ++k) poke32(kCorners + 12 * i + 4 * k, u32(c[i][k]));
    for (u32 k = 0; k < 3; ++k) poke16(kOut + 2 * k, 0x7777);
    for (u32 i = 0; i < 4; ++i) g::r(g::A0 + int(i), kCorners + 12 * i);
    poke32(g::r(g::SP) + 16, kOut);
    took = spent(kQuadNormal);
    return {s16(peek16(kOut)), s16(peek16(kOut + 2)), s16(peek16(kOut + 4))};
  }
  mat9 basis(hv3 u, hv3 r, float length) {
    pokef(kRowLength, length);
    for (u32 k = 0; k < 3; ++k) {
      poke16(0x80200200u + 2 * k, u16(u[k]));
      poke16(0x80200210u + 2 * k, u16(r[k]));
    }
    for (u32 i = 0; i < 9; ++i) poke16(kOut + 2 * i, 0x7777);
    g::r(g::A0, 0x80200200u);
    g::r(g::A1, 0x80200210u);
    g::r(g::A2, kOut);
    const u32 sp = g::r(g::SP);
    EXPECT_TRUE(run(kAxisBasis));
    EXPECT_EQ(g::r(g::SP), sp);
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(kOut + 2 * i));
    return m;
  }
};

TEST_F(GroundBasisTest, QuadNormal) {
  struct Case {
    const char* what;
    std::array<vec3, 4> c;
    float length;
    hv3 want;
  } cases[] = {
      // Newell: N = (0, 8, 0) for the unit square, scaled to the length.
      {"level square", {{{1, 5, 1}, {1, 5, -1}, {-1, 5, -1}, {-1, 5, 1}}}, 16384, {0, 16384, 0}},
      {"level square, negative length", {{{1, 5, 1}, {1, 5, -1}, {-1, 5, -1}, {-1, 5, 1}}}, -16384, {0, -16384, 0}},
      // y = x + 1: N = (-8, 8, 0), length 16384 / sqrt 2 = 11585.24 each.
      {"slope in x", {{{1, 2, 1}, {1, 2, -1}, {-1, 0, -1}, {-1, 0, 1}}}, 16384, {-11585, 11585, 0}},
      // y = z: N = (0, 8, -8).
      {"slope in z", {{{1, 1, 1}, {1, -1, -1}, {-1, -1, -1}, {-1, 1, 1}}}, 16384, {0, 11585, -11585}},
      {"degenerate", {{{3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}}}, 16384, {0x7777, 0x7777, 0x7777}},
      // Big coordinates: differences and sums in 32 bits before conversion.
      {"far square",
       {{{100000, 7, 100000}, {100000, 7, 50000}, {50000, 7, 50000}, {50000, 7, 100000}}},
       4096,
       {0, 4096, 0}},
      // A tilted quadrilateral (2, 1, 3), (5, 4, -1), (-3, 2, -4), (-1, 7, 2):
      // every product of every edge counts.
      // x: (1-4)(3-1) + (4-2)(-1-4) + (2-7)(-4+2) + (7-1)(2+3) = -6 - 10 + 10 + 30 = 24
      // y: (3+1)(2+5) + (-1+4)(5-3) + (-4-2)(-3-1) + (2-3)(-1+2) = 28 + 6 + 24 - 1 = 57
      // z: (2-5)(1+4) + (5+3)(4+2) + (-3+1)(2+7) + (-1-2)(7+1) = -15 + 48 - 18 - 24 = -9
      // |N| = sqrt(576 + 3249 + 81) = 62.498, 10000 / 62.498 = 160.0051:
      // 3840.12, 9120.29, -1440.05.
      {"tilted", {{{2, 1, 3}, {5, 4, -1}, {-3, 2, -4}, {-1, 7, 2}}}, 10000, {3840, 9120, -1440}},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(normal(c.c, c.length), c.want) << c.what;
    TearDown();
  }
}

// The normal's steps: the fifth argument's load and the twelve coordinates,
// each loaded once, 13; each of the twelve terms its difference and sum,
// each moved to the FPU and converted, and their product, 7, with its
// addition to the sum after the first term of each, 8; the squared length
// with the test of its sign and the root, 12; the scale with the three
// stores and the truncations, 44 (the 167 words of the range less the
// others' 122 and the other choice of the length, 1), only for a length
// above 0; the test of the length, 2. The return's pair comes on top.
TEST_F(GroundBasisTest, QuadNormalTakesItsSteps) {
  constexpr s32 kSums = 13 + 3 * (7 + 3 * 8) + 12;
  normal({{{2, 1, 3}, {5, 4, -1}, {-3, 2, -4}, {-1, 7, 2}}}, 10000);
  EXPECT_EQ(took, cost(kSums + 44 + 2 + 2));
  normal({{{3, 3, 3}, {3, 3, 3}, {3, 3, 3}, {3, 3, 3}}}, 10000);
  EXPECT_EQ(took, cost(kSums + 2 + 2));
}

TEST_F(GroundBasisTest, AxisBasis) {
  struct Case {
    const char* what;
    hv3 u, r;
    float length;
    mat9 want;
  } cases[] = {
      {"up with z", {0, 0x4000, 0}, {0, 0, 0x4000}, 16384, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}},
      {"up with x", {0, 0x4000, 0}, {0x4000, 0, 0}, 16384, {0, 0, -0x4000, 0, 0x4000, 0, 0x4000, 0, 0}},
      // Row 2 from the stored (half-length) row 0.
      {"half length", {0, 0x4000, 0}, {0, 0, 0x4000}, 8192, {0x2000, 0, 0, 0, 0x4000, 0, 0, 0, 0x2000}},
      // Parallel: only row 1 is written.
      {"parallel",
       {0, 0x4000, 0},
       {0, 0x2000, 0},
       16384,
       {0x7777, 0x7777, 0x7777, 0, 0x4000, 0, 0x7777, 0x7777, 0x7777}},
      // No component 0: u x r >> 14 (arithmetic, so negatives round down):
      // x = (12000 * 9000 - (-2000)(-5000)) >> 14 = 98e6 >> 14 = 5981
      // y = (-5000 * 7000 - 3000 * 9000) >> 14 = -62e6 >> 14 = -3785
      // z = (3000 * -2000 - 12000 * 7000) >> 14 = -90e6 >> 14 = -5494
      // |c| = 8960.057, 16384 / 8960.057 = 1.828560: row 0 = trunc(10936.62,
      // -6921.10, -10046.11). Row 2 = row 0 x row 1 >> 14:
      // (-6921 * -5000 - (-10046)(12000)) >> 14 = 155157000 >> 14 = 9470
      // (-10046 * 3000 - 10936 * -5000) >> 14 = 24542000 >> 14 = 1497
      // (10936 * 12000 - (-6921)(3000)) >> 14 = 151995000 >> 14 = 9277
      {"general",
       {3000, 12000, -5000},
       {7000, -2000, 9000},
       16384,
       {10936, -6921, -10046, 3000, 12000, -5000, 9470, 1497, 9277}},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(basis(c.u, c.r, c.length), c.want) << c.what;
    TearDown();
  }
}

}  // namespace
