// The model drawn at the centre of three points: the centre's rounding, the
// choice of the farthest point, the unstretched and the stretched matrix,
// the bounds of the stretch factor, and the instructions each path costs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "guest/bouncing_pieces/bouncing_pieces.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace bouncing_pieces;

namespace {

constexpr u32 kStretched = 0x800474DCu;
constexpr u32 kMatrix = 0x80200000u;
using matrix = std::array<s16, 9>;
using point = std::array<s32, 3>;

class StretchTest : public GuestRoutineTest {
 protected:
  matrix drawn{};
  point centre{};
  u32 drawn_at = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kModelPacket, [this](u32) {
      drawn_at = g::r(g::A2);
      for (u32 i = 0; i < 9; ++i) drawn[i] = s16(peek16(drawn_at + 2 * i));
      for (u32 i = 0; i < 3; ++i) centre[i] = s32(peek32(g::r(g::A1) + 4 * i));
    });
    pokef(kStretchRadius, 100.0f);
    pokef(kStretchGain, 16384.0f);
    pokef(kStretchScale, 1.0f);
    pokef(kStretchDiagonal, 16384.0f);
  }
  void points(point a, point b, point c) {
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPoint1 + 4 * i, u32(a[i]));
      poke32(kPoint2 + 4 * i, u32(b[i]));
      poke32(kPoint3 + 4 * i, u32(c[i]));
    }
  }
  void put(const matrix& m) {
    for (u32 i = 0; i < 9; ++i) poke16(kMatrix + 2 * i, u16(m[i]));
  }
  // Runs the routine and gives the instructions it spent: its own, up to
  // and after the call.
  s32 draw(s16 model) {
    g::r(g::A0, kMatrix);
    g::r(g::A1, 0xFFFF0000u | u16(model));
    const s32 before = kq_budget;
    EXPECT_TRUE(run(kStretched));
    return before - kq_budget - 4;  // less the host call and the stub's return
  }
};

const matrix kA = {16384, 0, 0, 0, 0, -16384, 0, 16384, 0};

TEST_F(StretchTest, NearPointsDrawTheCallersMatrixAtTheCentre) {
  struct near_case {
    point p1, p2, p3;
    point centre;
    s32 cost;
  } cases[] = {
      {{7, 8, 9}, {7, 8, 9}, {7, 8, 9}, {7, 8, 9}, 150},      // all equal: point 1
      {{-4, -2, -1}, {0, 0, 0}, {0, 0, 5}, {-1, 0, 1}, 150},  // point 1 farthest
      {{0, 0, 0}, {10, 0, 0}, {-5, 0, 0}, {1, 0, 0}, 152},    // point 2 farthest
      {{0, 0, 0}, {-5, 0, 0}, {10, 0, 0}, {1, 0, 0}, 145},    // point 3 farthest
  };
  for (const auto& c : cases) {
    SetUp();
    put(kA);
    points(c.p1, c.p2, c.p3);
    EXPECT_EQ(draw(-3), c.cost);
    EXPECT_EQ(centre, c.centre);
    EXPECT_EQ(drawn_at, kMatrix);
    EXPECT_EQ(drawn, kA);
    EXPECT_EQ(calls_of(kModelPacket).at(0).a[0], 0xFFFFFFFDu);
    TearDown();
  }
}

TEST_F(StretchTest, CentreRoundsTowardZero) {
  struct third_case {
    s32 sum, centre;
  } cases[] = {{-4, -1}, {-2, 0}, {-1, 0}, {5, 1}, {6, 2}, {-6, -2}, {0x7FFFFFFF, 0x2AAAAAAA}};
  for (const auto& c : cases) {
    SetUp();
    points({c.sum, 0, 0}, {0, 0, 0}, {0, 0, 0});
    pokef(kStretchRadius, 1e30f);
    draw(200);
    EXPECT_EQ(centre[0], c.centre) << c.sum;
    TearDown();
  }
}

TEST_F(StretchTest, TiesGoToTheLowerNumberedPoint) {
  struct tie_case {
    point p1, p2, p3;
    s32 cost;
  } cases[] = {
      {{3, 0, 0}, {-3, 0, 0}, {0, 0, 0}, 150},  // D1 = D2
      {{0, 0, 0}, {3, 0, 0}, {-3, 0, 0}, 152},  // D2 = D3
      {{3, 0, 0}, {0, 0, 0}, {-3, 0, 0}, 150},  // D1 = D3
  };
  for (const auto& c : cases) {
    SetUp();
    points(c.p1, c.p2, c.p3);
    EXPECT_EQ(draw(200), c.cost);
    TearDown();
  }
}

TEST_F(StretchTest, FarPointStretchesTheMatrixAlongItsDirection) {
  put(kA);
  // Centre (0, 0, 0); point 3 at (0, 300, 400): r = 500.
  points({0, -150, -200}, {0, -150, -200}, {0, 300, 400});
  pokef(kStretchRadius, 250.0f);
  pokef(kStretchGain, 16384.0f);
  EXPECT_EQ(draw(200), 414 + 1 + 5);  // the factor meets its bound
  // s = 500 * 16384 / 250 = 32768, bounded to 32767: a = 16383.
  volatile float a = 16383.0f, len = 500.0f;
  volatile float k = 1.0f / len;
  volatile float ux = 0.0f * k, uy = 300.0f * k, uz = 400.0f * k;
  (void)ux;
  auto e = [&](float p, float u, bool diag) {
    volatile float v = p * u;
    if (diag) v = v + 16384.0f;
    return s16(s32(float(v)));
  };
  volatile float q = a * uy, w = a * uz;
  const matrix m = {16384, 0, 0, 0, e(q, uy, true), e(q, uz, false), 0, e(q, uz, false), e(w, uz, true)};
  matrix r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[3 * i + j] = s16((kA[3 * i] * m[j] + kA[3 * i + 1] * m[3 + j] + kA[3 * i + 2] * m[6 + j]) >> 14);
  EXPECT_EQ(drawn, r);
  EXPECT_NE(drawn_at, kMatrix);
  // The caller's matrix and the points are left as they were.
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(s16(peek16(kMatrix + 2 * i)), kA[i]);
  EXPECT_EQ(s32(peek32(kPoint3 + 8)), 400);
}

TEST_F(StretchTest, StretchFactorBoundsAndPathCosts) {
  struct bound_case {
    float gain;
    s32 cost;
  } cases[] = {
      {16384.0f * 0.8f, 419},   // s = 26214: within bounds
      {40000.9f / 2.0f, 420},   // s = 40000.9 -> 32767
      {-40000.0f / 2.0f, 420},  // s = -40000 -> -32767
      {16383.5f, 419},          // s = 32767: on the upper bound, kept
      {16384.0f, 420},          // s = 32768 -> 32767
      {-16383.5f, 419},         // s = -32767: on the lower bound, kept
      {-16384.0f, 420},         // s = -32768 -> -32767
  };
  for (const auto& c : cases) {
    SetUp();
    put(kA);
    points({0, 0, 0}, {0, 0, 0}, {0, 0, 300});  // centre (0, 0, 100), r = 200
    pokef(kStretchRadius, 100.0f);
    pokef(kStretchGain, c.gain);
    EXPECT_EQ(draw(200), c.cost) << c.gain;
    EXPECT_NE(drawn_at, kMatrix);
    TearDown();
  }
}

TEST_F(StretchTest, ZeroLengthOrWrappedDistancesKeepTheCallersMatrix) {
  // A negative stretch radius with all points equal: the identity stretch.
  put(kA);
  points({5, 5, 5}, {5, 5, 5}, {5, 5, 5});
  pokef(kStretchRadius, -1.0f);
  EXPECT_EQ(draw(200), 371 + 5 + 5);
  EXPECT_NE(drawn_at, kMatrix);
  EXPECT_EQ(drawn, kA);

  // Squared distances that wrap negative: r = 0, no stretch.
  SetUp();
  put(kA);
  // Squared lengths near 3e9 wrap negative; point 2 wins its tie with 3.
  points({54772, 0, 0}, {-27386, 47434, 0}, {-27386, -47434, 0});
  EXPECT_EQ(draw(200), 140 + 7 + 1 + 5);
  EXPECT_EQ(drawn_at, kMatrix);
}

// Every term of the stretch: a caller's matrix with no 0, 1 or symmetric
// pair, a farthest offset off every axis, and four constants none 0, 1 or a
// power of two, so that each entry of M and of A x M shows.
TEST_F(StretchTest, FullStretchShowsEveryTerm) {
  put(fixture::kFrameA);
  // Centre (0, 0, 0); point 3 farthest at (390, -870, 1230).
  points({-200, 400, -600}, {-190, 470, -630}, {390, -870, 1230});
  pokef(kStretchRadius, 700.0f);
  pokef(kStretchGain, 12000.0f);
  pokef(kStretchScale, 0.875f);
  pokef(kStretchDiagonal, 15011.0f);
  draw(200);
  const float fx = 390.0f, fy = -870.0f, fz = 1230.0f;
  float l2 = fx * fx;
  l2 = l2 + fy * fy;
  l2 = l2 + fz * fz;
  const float r = std::sqrt(l2);  // the farthest squared distance is the same sum
  const s32 s = s32((r * 12000.0f) / 700.0f);
  ASSERT_LT(s, 32767);
  const float a = float(s - 16384);
  const float k = 0.875f / std::sqrt(l2);
  const float ux = fx * k, uy = fy * k, uz = fz * k;
  const float p = a * ux, q = a * uy, w = a * uz;
  auto e = [](float v) { return s16(s32(v)); };
  const matrix m = {e(p * ux + 15011.0f), e(p * uy), e(p * uz), e(p * uy),
                    e(q * uy + 15011.0f), e(q * uz), e(p * uz), e(q * uz),
                    e(w * uz + 15011.0f)};
  EXPECT_EQ(drawn, fixture::q14_product(fixture::kFrameA, m));
  EXPECT_NE(drawn_at, kMatrix);
  EXPECT_EQ(centre, (point{0, 0, 0}));
}

// The radius on both sides of the farthest distance 500: on it no stretch.
TEST_F(StretchTest, StretchRadiusOnBothSidesOfTheDistance) {
  for (float radius : {500.0f, 499.5f, 500.5f}) {
    SetUp();
    put(fixture::kFrameA);
    points({0, -150, -200}, {0, -150, -200}, {0, 300, 400});
    pokef(kStretchRadius, radius);
    draw(200);
    EXPECT_EQ(drawn_at == kMatrix, radius >= 500.0f) << radius;
    TearDown();
  }
}

}  // namespace
