// The stand-alone rectangle and right-triangle ray tests: their inside
// tests with the edge limits, the parallel window, the parameter limit, the
// rounding of negative offsets and the output cleared on a miss.
#include <gtest/gtest.h>

#include "guest/model_ray_tests/model_ray_tests.h"
#include "guest/testing/routine_test.h"

using namespace model_ray_tests;

namespace {

// Fires rays at one 10 by 10 face in the plane z = 0 through two guest routines, one for a
// rectangle and one for a right triangle. The fixture pokes the constants, face block and
// direction, and its test method adds the origin and passes four addresses in A0 to A3. The tests
// then read the hit flag in V0, the rounded hit offset and the limit in the block.
constexpr u32 kRectangle = 0x8007D350u, kTriangle = 0x8007D594u;
constexpr u32 kOrigin = 0x80210000u, kDir = 0x80210010u, kBlock = 0x80210020u, kRounded = 0x80210080u;

class SingleFaceTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (const face_consts& k : {kRectangleConsts, kRightTriangleConsts}) {
      pokef(k.lower, -0.5f);
      pokef(k.upper, 0.5f);
      pokef(k.addend, 0.75f);
    }
    // The cross product of these edges is (0, 0, 100), so the direction (0, 0, -1) gives a
    // denominator of -100, the number the window cases are built around.
    const float e[8] = {10, 0, 0, -0.5f, 0, 10, 0, 0.25f};  // edges with their lower limits
    for (u32 i = 0; i < 8; ++i) pokef(kBlock + 4 * i, e[i]);
    // As NaNs, these words would spoil a result that came to depend on them.
    for (u32 i = 8; i < 14; ++i) poke32(kBlock + 4 * i, 0x7FC00000u);  // not read
    pokef(kBlock + FB_LIMIT, 100);
    pokef(kDir, 0);
    pokef(kDir + 4, 0);
    pokef(kDir + 8, -1);
    // The filler is not zero, so the zeros expected after a miss must have been written by the
    // routine.
    fill(kRounded, 12, 0xEE);
  }
  // The origin is stored as integers, the direction as floats. Its z is fixed at 5, so a direction
  // z of -1 meets the plane at parameter 5.
  bool test(u32 routine, s32 ox, s32 oy) {
    poke32(kOrigin, u32(ox));
    poke32(kOrigin + 4, u32(oy));
    poke32(kOrigin + 8, 5);
    g::r(g::A0, kOrigin);
    g::r(g::A1, kDir);
    g::r(g::A2, kBlock);
    g::r(g::A3, kRounded);
    return run(routine);
  }
};

TEST_F(SingleFaceTest, InsideTestsKeepTheirShapes) {
  // Limits apply to the offset as a fraction of the edge: x = -5 gives -50 / 100 = -0.5, just on
  // edge 1's limit, and y = 2 gives 0.2, below edge 2's 0.25. The triangle misses at x = -1,
  // although -0.1 is above edge 1's limit. Its far edge is where the fractions add up to 1, as at
  // (5, 5).
  struct face_case {
    const char* what;
    u32 routine;
    s32 ox, oy;
    float dx;  // x of the direction: fractional hit offsets
    u32 v0;
    s32 rx, ry;
  } cases[] = {
      {"rectangle inside", kRectangle, 2, 3, 0, 1, 2, 3},
      {"rectangle past the triangle", kRectangle, 8, 9, 0, 1, 8, 9},
      {"rectangle far corner", kRectangle, 10, 10, 0, 1, 10, 10},
      {"rectangle at edge 1's lower limit", kRectangle, -5, 3, 0, 1, -4, 3},
      {"rectangle below edge 1's lower limit", kRectangle, -6, 3, 0, 0, 0, 0},
      {"rectangle below edge 2's lower limit", kRectangle, 2, 2, 0, 0, 0, 0},
      {"rectangle beyond edge 1", kRectangle, 11, 3, 0, 0, 0, 0},
      {"rectangle, offset -0.5 rounds to 0", kRectangle, 2, 3, -0.5f, 1, 0, 3},
      {"rectangle, offset 0.5 rounds to 1", kRectangle, 3, 3, -0.5f, 1, 1, 3},
      {"triangle inside", kTriangle, 2, 3, 0, 1, 2, 3},
      {"triangle on the far edge", kTriangle, 5, 5, 0, 1, 5, 5},
      {"triangle on edge 2", kTriangle, 0, 4, 0, 1, 0, 4},
      {"triangle past the far edge", kTriangle, 8, 9, 0, 0, 0, 0},
      {"triangle left of edge 2", kTriangle, -1, 3, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A hit changes the limit in the block, so each case needs a fresh one.
    SetUp();
    pokef(kDir, c.dx);
    ASSERT_TRUE(test(c.routine, c.ox, c.oy)) << c.what;
    EXPECT_EQ(g::r(g::V0), c.v0) << c.what;
    EXPECT_EQ(s32(peek32(kRounded)), c.rx) << c.what;
    EXPECT_EQ(s32(peek32(kRounded + 4)), c.ry) << c.what;
    EXPECT_EQ(s32(peek32(kRounded + 8)), 0) << c.what;
    // A hit lowers the limit to its own parameter, 5, and a miss leaves 100. Further tests on the
    // same block then accept nothing farther than the nearest hit so far.
    EXPECT_EQ(peekf(kBlock + FB_LIMIT), c.v0 ? 5.0f : 100.0f) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(SingleFaceTest, RayPlaneTestRejectsParallelBackwardAndFarRays) {
  // A denominator strictly between lower and upper counts as parallel; one equal to either bound
  // is still tested. With dz = 1 the parameter is -5, behind the origin.
  struct plane_case {
    const char* what;
    float lower, upper, dz, limit;
    u32 v0;
  } cases[] = {
      {"window excludes -100", -200, 200, -1, 100, 0},        {"on the window's upper bound", -200, -100, -1, 100, 1},
      {"on the window's lower bound", -100, 200, -1, 100, 1}, {"behind the origin", -0.5f, 0.5f, 1, 100, 0},
      {"beyond the limit", -0.5f, 0.5f, -1, 4.99f, 0},        {"at the limit", -0.5f, 0.5f, -1, 5, 1},
  };
  for (u32 routine : {kRectangle, kTriangle}) {
    const face_consts& k = routine == kRectangle ? kRectangleConsts : kRightTriangleConsts;
    for (const auto& c : cases) {
      SetUp();
      pokef(k.lower, c.lower);
      pokef(k.upper, c.upper);
      pokef(kDir + 8, c.dz);
      pokef(kBlock + FB_LIMIT, c.limit);
      ASSERT_TRUE(test(routine, 2, 3));
      EXPECT_EQ(g::r(g::V0), c.v0) << c.what << std::hex << routine;
      EXPECT_EQ(peek32(kRounded), c.v0 ? 2u : 0u) << c.what;
    }
  }
}

// Each routine reads its own window and addend: the other routine's window
// holds the ray's denominator (-100) and its addend rounds the hit offset
// x = 1.3 the other way (1.3 + 0.8125 gives 2, 1.3 + 0.5625 gives 1).
TEST_F(SingleFaceTest, EachRoutineReadsItsOwnWindowAndAddend) {
  for (u32 routine : {kRectangle, kTriangle}) {
    SetUp();
    const bool rect = routine == kRectangle;
    const face_consts& own = rect ? kRectangleConsts : kRightTriangleConsts;
    const face_consts& other = rect ? kRightTriangleConsts : kRectangleConsts;
    pokef(own.lower, -0.25f);
    pokef(own.upper, 0.375f);
    pokef(own.addend, rect ? 0.8125f : 0.5625f);
    pokef(other.lower, -150.0f);
    pokef(other.upper, -50.0f);
    pokef(other.addend, rect ? 0.5625f : 0.8125f);
    pokef(kDir, -0.14f);
    ASSERT_TRUE(test(routine, 2, 3));
    EXPECT_EQ(g::r(g::V0), 1u) << std::hex << routine;
    const float wx = 5.0f * -0.14f + 2.0f;
    // The conversion cuts toward zero: 2.1125 becomes 2 and 1.8625 becomes 1. The literal check
    // below fails if both routines were expected to give the same number.
    EXPECT_EQ(s32(peek32(kRounded)), s32(wx + (rect ? 0.8125f : 0.5625f))) << std::hex << routine;
    EXPECT_EQ(s32(peek32(kRounded)), rect ? 2 : 1) << std::hex << routine;
    TearDown();
  }
}

}  // namespace
