// The packed-vector unpacker (values, wide flag, bytes read unaligned) and
// the two-triangle face test: which triangle holds the hit, its rounding,
// the parallel window, the parameter limit, NaNs and the cleared output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "guest/model_ray_tests/model_ray_tests.h"
#include "guest/testing/routine_test.h"

using namespace model_ray_tests;

namespace {

constexpr u32 kVec = 0x80200001u, kOut = 0x80200100u;

class UnpackTest : public GuestRoutineTest {};

TEST_F(UnpackTest, SignExtendsEachComponentAndFlagsWideOnes) {
  struct unpack_case {
    u32 x, y, z;  // 24-bit components
    s32 wx, wy, wz;
    bool wide;
  } cases[] = {
      {0x7FFFFF, 0x800000, 0xFFFFFF, 8388607, -8388608, -1, true},
      {0x000000, 0x00FFFF, 0xFF0000, 0, 65535, -65536, false},
      {0x010000, 0x000001, 0xFFFFFE, 65536, 1, -2, true},
      {0x000005, 0xFEFFFF, 0x000000, 5, -65537, 0, true},
      {0xFFFFFF, 0x000000, 0x123456, -1, 0, 0x123456, true},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 v[3] = {c.x, c.y, c.z};
    for (u32 i = 0; i < 3; ++i) poke_bytes(kVec + 3 * i, {u8(v[i] >> 16), u8(v[i] >> 8), u8(v[i])});
    fill(kOut - 4, 20, 0xEE);
    g::r(g::A0, kVec);
    g::r(g::A1, kOut);
    ASSERT_TRUE(run(0x8007DB24u));
    EXPECT_EQ(s32(peek32(kOut)), c.wx);
    EXPECT_EQ(s32(peek32(kOut + 4)), c.wy);
    EXPECT_EQ(s32(peek32(kOut + 8)), c.wz);
    EXPECT_EQ(g::r(g::V0) != 0, c.wide) << std::hex << c.x << " " << c.y << " " << c.z;
    EXPECT_EQ(g::r(g::V0) & ~0xFEu, 0u);
    EXPECT_EQ(peek32(kOut - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kOut + 12), 0xEEEEEEEEu);
    TearDown();
  }
}

// Face: corner at the origin, edges 1 and 2 along +x and +y (length 10),
// edges 3 and 4 along -x and -y; the ray comes down the z axis.
constexpr u32 kOrigin = 0x80210000u, kDir = 0x80210010u, kBlock = 0x80210020u, kRounded = 0x80210080u;

class TwoTriangleTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    pokef(kTwoTriangleConsts.lower, -0.5f);
    pokef(kTwoTriangleConsts.upper, 0.5f);
    pokef(kTwoTriangleConsts.addend, 0.5f);
    pokef(kSecondTriangleAddend, 1.5f);
    const float e[12] = {10, 0, 0, 0, 10, 0, -10, 0, 0, 0, -10, 0};
    set_edges(e);
    poke32(kBlock + FB_LOWER1, 0x7FC00000u);  // never read
    poke32(kBlock + FB_LOWER2, 0x7FC00000u);
    pokef(kBlock + FB_LIMIT, 100.0f);
    set_dir(0, 0, -1);
    fill(kRounded, 12, 0xEE);
  }
  // The four edges, three floats each, in order.
  void set_edges(const float (&e)[12]) {
    for (u32 i = 0; i < 3; ++i) {
      pokef(kBlock + FB_EDGE1 + 4 * i, e[i]);
      pokef(kBlock + FB_EDGE2 + 4 * i, e[3 + i]);
      pokef(kBlock + FB_EDGE3 + 4 * i, e[6 + i]);
      pokef(kBlock + FB_EDGE4 + 4 * i, e[9 + i]);
    }
  }
  // The answer in v0 and the rounded hit point the routine stored.
  void expect_answer(u32 v0, s32 rx, s32 ry, s32 rz, const std::string& at) {
    EXPECT_EQ(g::r(g::V0), v0) << at;
    EXPECT_EQ(s32(peek32(kRounded)), rx) << at;
    EXPECT_EQ(s32(peek32(kRounded + 4)), ry) << at;
    EXPECT_EQ(s32(peek32(kRounded + 8)), rz) << at;
  }
  void set_origin(s32 x, s32 y, s32 z) {
    poke32(kOrigin, u32(x));
    poke32(kOrigin + 4, u32(y));
    poke32(kOrigin + 8, u32(z));
  }
  void set_dir(float x, float y, float z) {
    pokef(kDir, x);
    pokef(kDir + 4, y);
    pokef(kDir + 8, z);
  }
  bool test(u32 out = kRounded) {
    g::r(g::A0, kOrigin);
    g::r(g::A1, kDir);
    g::r(g::A2, kBlock);
    g::r(g::A3, out);
    return run(kTwoTriangleTest);
  }
};

TEST_F(TwoTriangleTest, HitsTakeTheRoundingOfTheTriangleThatHoldsThem) {
  struct tri_case {
    const char* what;
    s32 ox, oy;
    float limit;
    float lower;  // parallel window's lower bound
    u32 v0;
    s32 rx, ry, rz;
    float new_limit;
  } cases[] = {
      {"inside the first", 2, 3, 100, -0.5f, 1, 2, 3, 0, 5},
      {"on edge 1", 4, 0, 100, -0.5f, 1, 4, 0, 0, 5},
      {"on the far edge", 5, 5, 100, -0.5f, 1, 5, 5, 0, 5},
      {"in the second only", -2, -3, 100, -0.5f, 1, 0, -1, 1, 5},
      {"in neither", 8, 8, 100, -0.5f, 0, 0, 0, 0, 100},
      {"outside both", 2, -3, 100, -0.5f, 0, 0, 0, 0, 100},
      {"beyond the limit", 2, 3, 4.5f, -0.5f, 0, 0, 0, 0, 4.5f},
      {"at the limit", 2, 3, 5, -0.5f, 1, 2, 3, 0, 5},
      {"denominator on the window's bound", 2, 3, 100, -100, 1, 2, 3, 0, 5},
      {"denominator inside the window", 2, 3, 100, -200, 0, 0, 0, 0, 100},
  };
  for (const auto& c : cases) {
    SetUp();
    set_origin(c.ox, c.oy, 5);
    pokef(kBlock + FB_LIMIT, c.limit);
    pokef(kTwoTriangleConsts.lower, c.lower);
    if (c.lower < -100) pokef(kTwoTriangleConsts.upper, 200);
    ASSERT_TRUE(test()) << c.what;
    expect_answer(c.v0, c.rx, c.ry, c.rz, c.what);
    EXPECT_EQ(peekf(kBlock + FB_LIMIT), c.new_limit) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TwoTriangleTest, RaysBehindTheOriginAndNaNsMiss) {
  set_origin(2, 3, 5);
  set_dir(0, 0, 1);  // t = -5
  ASSERT_TRUE(test());
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(peek32(kRounded), 0u);

  // A NaN direction passes every rejection and then fails both triangles.
  SetUp();
  set_origin(2, 3, 5);
  poke32(kDir + 8, 0x7FC00000u);
  ASSERT_TRUE(test());
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(peekf(kBlock + FB_LIMIT), 100.0f);
}

TEST_F(TwoTriangleTest, OutputClearedBeforeTheOriginIsRead) {
  // The rounded hit offset over the origin: the origin reads as the corner.
  set_origin(7, 7, 7);
  ASSERT_TRUE(test(kOrigin));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(peekf(kBlock + FB_LIMIT), 0.0f);
  EXPECT_EQ(peek32(kOrigin), 0u);
  EXPECT_EQ(peek32(kOrigin + 8), 0u);
}

TEST_F(TwoTriangleTest, EachTriangleWeighsItsFractionsByItsOwnEdgeLengths) {
  // Edges of four different lengths: 1 (10, 0, 0), 2 (0, 6, 0), 3 (-8, 0, 0),
  // 4 (0, -12, 0). A hit is inside a triangle when su / |e1|^2 + sv / |e2|^2
  // <= 1 (tested as |e2|^2 su + |e1|^2 sv <= |e1|^2 |e2|^2), likewise with
  // edges 3 and 4; the ray comes straight down, so the hit offset is (x, y, 0).
  const float e[12] = {10, 0, 0, 0, 6, 0, -8, 0, 0, 0, -12, 0};
  struct weigh_case {
    s32 x, y;
    u32 v0;
    s32 rx, ry, rz;
  } cases[] = {
      {3, 4, 1, 3, 4, 0},      // 0.3 + 0.667: the first
      {3, 5, 0, 0, 0, 0},      // 0.3 + 0.833: beyond the first, not in the second
      {-6, -3, 1, -4, -1, 1},  // 0.75 + 0.25 = 1: the second, on its far edge
      {-7, -3, 0, 0, 0, 0},    // 0.875 + 0.25: beyond the second
  };
  for (const auto& c : cases) {
    SetUp();
    set_edges(e);
    set_origin(c.x, c.y, 5);
    ASSERT_TRUE(test());
    expect_answer(c.v0, c.rx, c.ry, c.rz, std::to_string(c.x) + " " + std::to_string(c.y));
    TearDown();
  }
}

// The second triangle's two edge bounds, from the square face: (-4, 0)
// lies off the first (sU = -40) and on edge 4's line of the second (sW = 40,
// sX = 0), (0, -4) on edge 3's line (sU = 0, sV = -40; sW = 0, sX = 40): both
// are hits, rounded with 1.5. One unit past either line misses.
TEST_F(TwoTriangleTest, TheSecondTrianglesEdgesBelongToIt) {
  struct edge_case {
    s32 x, y;
    u32 v0;
    s32 rx, ry, rz;
  } cases[] = {
      {-4, 0, 1, -2, 1, 1},  // trunc(-4 + 1.5), trunc(0 + 1.5), trunc(0 + 1.5)
      {0, -4, 1, 1, -2, 1},
      {-4, 1, 0, 0, 0, 0},  // sX = -10
      {1, -4, 0, 0, 0, 0},  // sW = -10
  };
  for (const auto& c : cases) {
    SetUp();
    set_origin(c.x, c.y, 5);
    ASSERT_TRUE(test());
    expect_answer(c.v0, c.rx, c.ry, c.rz, std::to_string(c.x) + " " + std::to_string(c.y));
    TearDown();
  }
}

// A face off every axis: e1 = (8, 12, 24) (|e1|^2 = 784), e2 = (6, -12, 4)
// (|e2|^2 = 196), at right angles; e3 = -e2 and e4 = -e1, so a point with
// both fractions positive is never in the second triangle. N = e1 x e2 =
// (48 + 288, 144 - 32, -96 - 72) = 56 (6, 2, -3). The ray starts at P +
// (6, 2, -3) and runs along (-6, -2, 3): den = num = -2744, t = 1, and the hit
// is P. P = e1 / 4 + e2 / 2 = (5, -3, 8) lies inside (0.25 + 0.5), P = 3 e1 / 4
// + e2 / 2 = (9, 3, 20) outside (0.75 + 0.5); each component of e1 counts in
// |e1|^2.
TEST_F(TwoTriangleTest, AFaceOffEveryAxis) {
  struct tilt_case {
    s32 x, y, z;
    u32 v0;
    s32 rx, ry, rz;
    float limit;
  } cases[] = {
      {5, -3, 8, 1, 5, -2, 8, 1},  // trunc(5.5), trunc(-2.5), trunc(8.5)
      {9, 3, 20, 0, 0, 0, 0, 100},
  };
  const float e[12] = {8, 12, 24, 6, -12, 4, -6, 12, -4, -8, -12, -24};
  for (const auto& c : cases) {
    SetUp();
    set_edges(e);
    set_origin(c.x + 6, c.y + 2, c.z - 3);
    set_dir(-6, -2, 3);
    ASSERT_TRUE(test());
    expect_answer(c.v0, c.rx, c.ry, c.rz, std::to_string(c.x));
    EXPECT_EQ(peekf(kBlock + FB_LIMIT), c.limit) << c.x;
    TearDown();
  }
}

}  // namespace
