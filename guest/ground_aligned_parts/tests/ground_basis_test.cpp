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
  hv3 normal(std::array<vec3, 4> c, float length) {
    pokef(kNormalLength, length);
    for (u32 i = 0; i < 4; ++i)
      for (u32 k = 0; k < 3; ++k) poke32(kCorners + 12 * i + 4 * k, u32(c[i][k]));
    for (u32 k = 0; k < 3; ++k) poke16(kOut + 2 * k, 0x7777);
    for (u32 i = 0; i < 4; ++i) g::r(g::A0 + int(i), kCorners + 12 * i);
    poke32(g::r(g::SP) + 16, kOut);
    EXPECT_TRUE(run(kQuadNormal));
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
      {"far square", {{{100000, 7, 100000}, {100000, 7, 50000}, {50000, 7, 50000}, {50000, 7, 100000}}}, 4096,
       {0, 4096, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(normal(c.c, c.length), c.want) << c.what;
    TearDown();
  }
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
      {"parallel", {0, 0x4000, 0}, {0, 0x2000, 0}, 16384, {0x7777, 0x7777, 0x7777, 0, 0x4000, 0, 0x7777, 0x7777, 0x7777}},
  };
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(basis(c.u, c.r, c.length), c.want) << c.what;
    TearDown();
  }
}

}  // namespace
