// The rotation axes indicator: six model vectors turned by the matrix and
// projected into the frame's points, the three spikes as twelve direct
// entries in the spikes' colours, the matrix from the rotation builder table,
// and the projection block that the matrix form leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/model_draw/model_draw.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace model_draw;

namespace {

constexpr u32 kMatrixAt = 0x80110000u;
constexpr u32 kBuilderStub = 0x8008F77Cu;
constexpr u32 kBuilderTable = 0x8020317Cu;
constexpr u16 kG2x = 0x0011, kG2y = 0x0022, kG3x = 0x0033, kG3y = 0x0044;
// The builder's matrix: no 0, no 1, no element equal to its mirror.
constexpr fixture::q14_matrix kBuilt = fixture::kFrameA;

using XY = std::array<u16, 2>;

class AxesIndicatorTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i < 28; ++i) poke16(kDirectTemplate + 2 * i, u16(0xB000 + i));
    poke16(kDirectTemplate + 36, kG2x);
    poke16(kDirectTemplate + 38, kG2y);
    poke16(kDirectTemplate + 48, kG3x);
    poke16(kDirectTemplate + 50, kG3y);
    // Row vector a1 times the Q14 matrix a0 into a2.
    stub(kRowTimes, [](u32) {
      const u32 m = g::r(g::A0), v = g::r(g::A1), out = g::r(g::A2);
      for (u32 j = 0; j < 3; ++j) {
        u32 sum = 0;
        for (u32 k = 0; k < 3; ++k) sum += g::rd32(v + 4 * k) * u32(s32(g::rds16(m + 2 * (3 * k + j))));
        g::wr32(out + 4 * j, u32(s32(sum) >> 14));
      }
      g::r(g::V0, out);
    });
    stub(kBuilderStub, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kBuilt[i]));
    });
  }

 public:
  // Vertex positions and h0, U of each entry the chip was sent.
  struct Sent {
    u16 h0, u;
    std::array<XY, 4> corners;
    bool operator==(const Sent& o) const { return h0 == o.h0 && u == o.u && corners == o.corners; }
  };
  std::vector<Sent> sent() const {
    std::vector<u16> w;
    for (const auto& c : chip_writes())
      if (c.addr == kDirectPort) w.push_back(u16(c.value));
    std::vector<Sent> v;
    for (size_t at = 0; at + 28 <= w.size(); at += 28) {
      Sent s{w[at], w[at + 4], {}};
      for (u32 k = 0; k < 4; ++k) s.corners[k] = {w[at + 6 + 6 * k], w[at + 7 + 6 * k]};
      v.push_back(s);
    }
    return v;
  }
};

constexpr XY kG2 = {kG2x, kG2y}, kG3 = {kG3x, kG3y};

// The indicator's steps, worked on the host: each model vector (the tips at
// 100 along x, y and z, then (0, 10, 10), (10, 0, 10), (10, 10, 0)) as a row
// times the Q14 matrix, shifted down by 14; then x' = 2000 x / (2000 - z) and
// y' = -2000 y / (2000 - z), both cut towards zero; z kept as turned.
struct Point {
  s32 x, y, z;
};
constexpr s32 kModel[6][3] = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {0, 10, 10}, {10, 0, 10}, {10, 10, 0}};
std::array<Point, 6> project(const fixture::q14_matrix& m) {
  std::array<Point, 6> out{};
  for (u32 p = 0; p < 6; ++p) {
    s32 r[3];
    for (u32 j = 0; j < 3; ++j) {
      s32 sum = 0;
      for (u32 k = 0; k < 3; ++k) sum += kModel[p][k] * m[3 * k + j];
      r[j] = sum >> 14;
    }
    const s32 d = 2000 - r[2];
    out[p] = {2000 * r[0] / d, -2000 * r[1] / d, r[2]};
  }
  return out;
}
// A spike's four entries, tip P0 and points P1, P2: depth key 100 - P0.z;
// entry 1 is P0, P1 in the order whose cross product a.x b.y - a.y b.x is
// negative (else P1, P0), with the template's vertices 2 and 3; entry 2 the
// same with P2; entry 3 P2, entry 2's vertex 1, P1, P1; entry 4 P1, that
// vertex 1, P2, P2.
std::vector<AxesIndicatorTest::Sent> spike(const Point& p0, const Point& p1, const Point& p2, u16 texel) {
  const auto xy = [](const Point& p) { return XY{u16(p.x), u16(p.y)}; };
  const auto cw = [](const Point& a, const Point& b) { return a.x * b.y - a.y * b.x < 0; };
  const u16 h0 = u16(100 - p0.z);
  const XY a = cw(p0, p1) ? xy(p0) : xy(p1), b = cw(p0, p1) ? xy(p1) : xy(p0);
  const XY c = cw(p0, p2) ? xy(p0) : xy(p2), e = cw(p0, p2) ? xy(p2) : xy(p0);
  return {{h0, texel, {a, b, kG2, kG3}},
          {h0, texel, {c, e, kG2, kG3}},
          {h0, texel, {xy(p2), e, xy(p1), xy(p1)}},
          {h0, texel, {xy(p1), e, xy(p2), xy(p2)}}};
}
// The twelve entries: x (tip, xz, xy), y (tip, yz, xy), z (tip, yz, xz).
std::vector<AxesIndicatorTest::Sent> spikes(const std::array<Point, 6>& p) {
  std::vector<AxesIndicatorTest::Sent> v;
  for (const auto& s :
       {spike(p[0], p[4], p[5], 0x0000), spike(p[1], p[3], p[5], 0x4000), spike(p[2], p[3], p[4], 0x8000)})
    v.insert(v.end(), s.begin(), s.end());
  return v;
}

}  // namespace

TEST_F(AxesIndicatorTest, AnglesThroughTheBuilderTableDrawTheBuiltMatrixsSpikes) {
  poke32(kBuilderTable + 4 * 3, kBuilderStub);
  g::r(g::A0, 0x12345);
  g::r(g::A1, 0x8000);
  g::r(g::A2, 0xFFFF0001u);
  g::r(g::A3, 3);
  ASSERT_TRUE(run(0x80008A80u));

  ASSERT_EQ(calls().size(), 7u);
  const auto& b = calls()[0];
  EXPECT_EQ(b.addr, kBuilderStub);
  EXPECT_EQ((std::vector<u32>{b.a[0], b.a[1], b.a[2]}), (std::vector<u32>{0x2345, 0xFFFF8000u, 1}));
  const u32 sp = b.sp;
  EXPECT_EQ(sp, kStackTop - 160);
  EXPECT_EQ(b.a[3], sp + 16);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(calls()[i].addr, kRowTimes);
    EXPECT_EQ((std::vector<u32>{calls()[i].a[0], calls()[i].a[1], calls()[i].a[2]}),
              (std::vector<u32>{sp + 16, sp + 40, sp + 56}));
  }
  // The six points in the frame: x, y projected, z as rotated. By hand for
  // the x tip: 100 (9001, -3001, 5003) >> 14 = (54, -19, 30), 2000 - 30 =
  // 1970, 108000 / 1970 = 54, 38000 / 1970 = 19; its depth key 100 - 30.
  const std::array<Point, 6> points = project(kBuilt);
  EXPECT_EQ((std::vector<s32>{points[0].x, points[0].y, points[0].z}), (std::vector<s32>{54, 19, 30}));
  for (u32 p = 0; p < 6; ++p) {
    const s32 want[3] = {points[p].x, points[p].y, points[p].z};
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(s32(peek32(sp + 72 + 12 * p + 4 * k)), want[k]) << p << " " << k;
  }
  const std::vector<Sent> got = sent();
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[0].h0, 70u);
  EXPECT_EQ(got, spikes(points));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}

TEST_F(AxesIndicatorTest, AMatrixThatTipsTheXAxisBehindTheDepthLimitAndTheProjectionBlock) {
  // Row 0 tips the x axis: 100 x 16900 >> 14 = 103, past the depth key's 100.
  const fixture::q14_matrix m = {7001, -9001, 16900, 2003, 11003, -7001, -4001, 6007, 13001};
  for (u32 i = 0; i < 9; ++i) poke16(kMatrixAt + 2 * i, u16(m[i]));
  poke32(kAxesScale, 0x40490FDBu);
  fill(render3d::kParamBlock, 20, 0xA5);
  g::r(g::A0, kMatrixAt);
  ASSERT_TRUE(run(0x80008FB8u));

  const u32 sp = calls()[0].sp;
  EXPECT_EQ(sp, kStackTop - 136);
  EXPECT_EQ(calls()[0].a[1], sp + 16);
  EXPECT_EQ(calls()[0].a[2], sp + 32);
  EXPECT_EQ(s32(peek32(sp + 48 + 8)), 103);
  const std::vector<Sent> got = sent();
  ASSERT_EQ(got.size(), 12u);
  const std::array<Point, 6> points = project(m);
  for (u32 e = 0; e < 12; ++e) EXPECT_EQ(got[e].h0, u16(100 - points[e / 4].z)) << e;
  EXPECT_EQ(got[0].h0, 0xFFFDu);
  EXPECT_EQ(got, spikes(points));
  for (u32 p = 0; p < 6; ++p) {
    const s32 want[3] = {points[p].x, points[p].y, points[p].z};
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(s32(peek32(sp + 48 + 12 * p + 4 * k)), want[k]) << p << " " << k;
  }

  EXPECT_EQ(peek32(render3d::kParamBlock), 0x40490FDBu);
  EXPECT_EQ(g::f(0).bits, 0x40490FDBu);
  EXPECT_EQ(peek16(render3d::kParamBlock + 4), 320u);
  EXPECT_EQ(peek16(render3d::kParamBlock + 6), 240u);
  for (u32 off : {8u, 10u, 12u}) EXPECT_EQ(peek16(render3d::kParamBlock + off), 0u);
  for (u32 off : {14u, 16u, 18u}) EXPECT_EQ(peek16(render3d::kParamBlock + off), 0xA5A5u);  // untouched
  EXPECT_EQ(peek16(render3d::kParamMark), 2u);
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kMatrixAt + 2 * i), u16(m[i])) << i;  // only read
}

using AxesIndicatorDeathTest = AxesIndicatorTest;

TEST_F(AxesIndicatorDeathTest, ASelectorPastTheTableStopsAtTheTrap) {
  // The selector is used as it comes; the word it reaches names no routine.
  poke32(kBuilderTable + 4 * 0x100, 0x00004320u);
  g::r(g::A3, 0x100);
  EXPECT_EXIT(run(0x80008A80u), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00004320: jump to an address that is no known instruction");
}
