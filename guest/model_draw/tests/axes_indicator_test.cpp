// The rotation axes indicator: six model vectors turned by the matrix and
// projected into the frame's points, the three spikes as twelve direct
// entries in the spikes' colours, the matrix from the rotation builder table,
// and the projection block that the matrix form leaves behind.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/model_draw/model_draw.h"
#include "guest/testing/routine_test.h"

using namespace model_draw;

namespace {

constexpr u32 kMatrixAt = 0x80110000u;
constexpr u32 kBuilderStub = 0x8008F77Cu;
constexpr u32 kBuilderTable = 0x8020317Cu;
constexpr u16 kG2x = 0x0011, kG2y = 0x0022, kG3x = 0x0033, kG3y = 0x0044;
constexpr u16 kIdentity[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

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
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, kIdentity[i]);
    });
  }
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

// The points of the identity rotation.
constexpr XY kX = {100, 0}, kY = {0, u16(-100)}, kZ = {0, 0}, kYZ = {0, u16(-10)}, kXZ = {10, 0},
             kXY = {10, u16(-10)}, kG2 = {kG2x, kG2y}, kG3 = {kG3x, kG3y};

}  // namespace

TEST_F(AxesIndicatorTest, AnglesThroughTheBuilderTableDrawTheIdentitysSpikes) {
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
  // The six points in the frame: x, y projected, z as rotated.
  const s32 points[6][3] = {{100, 0, 0}, {0, -100, 0}, {0, 0, 100}, {0, -10, 10}, {10, 0, 10}, {10, -10, 0}};
  for (u32 p = 0; p < 6; ++p)
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(s32(peek32(sp + 72 + 12 * p + 4 * k)), points[p][k]) << p << " " << k;

  const std::vector<Sent> want = {
      {100, 0x0000, {kXZ, kX, kG2, kG3}},     {100, 0x0000, {kX, kXY, kG2, kG3}},
      {100, 0x0000, {kXY, kXY, kXZ, kXZ}},    {100, 0x0000, {kXZ, kXY, kXY, kXY}},
      {100, 0x4000, {kYZ, kY, kG2, kG3}},     {100, 0x4000, {kXY, kY, kG2, kG3}},
      {100, 0x4000, {kXY, kY, kYZ, kYZ}},     {100, 0x4000, {kYZ, kY, kXY, kXY}},
      {0, 0x8000, {kYZ, kZ, kG2, kG3}},       {0, 0x8000, {kXZ, kZ, kG2, kG3}},
      {0, 0x8000, {kXZ, kZ, kYZ, kYZ}},       {0, 0x8000, {kYZ, kZ, kXZ, kXZ}},
  };
  EXPECT_EQ(sent(), want);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}

TEST_F(AxesIndicatorTest, AMatrixThatTipsTheXAxisBehindTheDepthLimitAndTheProjectionBlock) {
  u16 m[9];
  std::copy(kIdentity, kIdentity + 9, m);
  m[2] = 0x4200;  // the X-tip's z becomes 103
  for (u32 i = 0; i < 9; ++i) poke16(kMatrixAt + 2 * i, m[i]);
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
  for (u32 e = 0; e < 12; ++e) EXPECT_EQ(got[e].h0, e < 4 ? 0xFFFD : e < 8 ? 100 : 0) << e;

  EXPECT_EQ(peek32(render3d::kParamBlock), 0x40490FDBu);
  EXPECT_EQ(g::f(0).bits, 0x40490FDBu);
  EXPECT_EQ(peek16(render3d::kParamBlock + 4), 320u);
  EXPECT_EQ(peek16(render3d::kParamBlock + 6), 240u);
  for (u32 off : {8u, 10u, 12u}) EXPECT_EQ(peek16(render3d::kParamBlock + off), 0u);
  for (u32 off : {14u, 16u, 18u}) EXPECT_EQ(peek16(render3d::kParamBlock + off), 0xA5A5u);  // untouched
  EXPECT_EQ(peek16(render3d::kParamMark), 2u);
  EXPECT_EQ(peek32(kMatrixAt), 0x40000000u);  // the caller's matrix is only read
}

using AxesIndicatorDeathTest = AxesIndicatorTest;

TEST_F(AxesIndicatorDeathTest, ASelectorPastTheTableStopsAtTheTrap) {
  // The selector is used as it comes; the word it reaches names no routine.
  poke32(kBuilderTable + 4 * 0x100, 0x00004320u);
  g::r(g::A3, 0x100);
  EXPECT_EXIT(run(0x80008A80u), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00004320: jump to an address that is no known instruction");
}
