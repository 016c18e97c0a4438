// The random aim points: the margins around the random offsets, the pose
// block chosen by the player's flag, and the point laid in the plane of the
// first two matrix rows, scaled and added to the position.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"
#include "guest/player_record.h"

using namespace script_aiming;

namespace {

using player_record::kRecord1;
constexpr u32 kOut = 0x80120000u;

class AimPointsTest : public GuestRoutineTest {
 protected:
  std::array<u32, 3> angles{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    pokef(0x802C1580u, 0.5f);
    pokef(0x802C1584u, 0.25f);
    poke32(kRecord1, 1000);
    poke32(kRecord1 + 4, u32(-2000));
    poke32(kRecord1 + 8, 3000);
    poke16(kRecord1 + 12, 0x0101);
    poke16(kRecord1 + 14, 0x0202);
    poke16(kRecord1 + 16, 0xF303);
    poke32(kRecord1 + 60, 10);
    poke32(kRecord1 + 64, 20);
    poke32(kRecord1 + 68, 30);
    poke16(kRecord1 + 72, 0x0404);
    poke16(kRecord1 + 74, 0x0505);
    poke16(kRecord1 + 76, 0x0606);
    poke32(kOut + 12, 0xCAFEF00Du);
    // Rows: (1, 0, 0), (0, 0, -1), (7, 7, 7), Q14 1.0 = 0x4000.
    stub(prog::kAngleMatrix, [this](u32) {
      angles = {g::r(g::A0), g::r(g::A1), g::r(g::A2)};
      const u32 m = g::r(g::A3);
      const s16 rows[9] = {0x4000, 0, 0, 0, 0, -0x4000, 7, 7, 7};
      for (u32 i = 0; i < 9; ++i) g::wr16(m + 2 * i, u16(rows[i]));
      g::r(g::V0, m);
    });
  }
  std::array<s32, 3> go(u32 routine, u32 r1, u32 r2) {
    stub_seq(prog::kRandomByte, {r1, r2});
    g::r(g::A0, kRecord1);
    g::r(g::A1, kOut);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::rd32(kOut + 12), 0xCAFEF00Du);
    return {s32(g::rd32(kOut)), s32(g::rd32(kOut + 4)), s32(g::rd32(kOut + 8))};
  }
};

TEST_F(AimPointsTest, MarginsScaleAndPlane) {
  struct tcase {
    u32 routine, r1, r2;
    s32 x, y;  // offsets before scaling
    double k;
  };
  const tcase cases[] = {
      {kAimNear, 128, 128, 160, 120, 0.5},  {kAimNear, 127, 127, -162, -121, 0.5},
      {kAimNear, 0, 255, -416, 247, 0.5},   {kAimNear, 255, 0, 414, -248, 0.5},
      {kAimClose, 128, 128, 80, 100, 0.25}, {kAimClose, 0x1FF, 0x100, 334 - 0, -228, 0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r1 * 1000 + c.r2);
    SetUp();
    const auto p = go(c.routine, c.r1, c.r2);
    // out = P + (x * row0 + y * row1) * K; z adds nothing.
    EXPECT_EQ(p[0], 1000 + s32(c.x * 0x4000 * c.k));
    EXPECT_EQ(p[1], -2000);
    EXPECT_EQ(p[2], 3000 - s32(c.y * 0x4000 * c.k));
    EXPECT_EQ(angles, (std::array<u32, 3>{0x101u, 0x202u, 0xFFFFF303u}));
    EXPECT_EQ(calls().size(), 3u);
    TearDown();
  }
}

TEST_F(AimPointsTest, SecondPoseBlockAndTruncation) {
  poke32(kRecord1 + 92, 0xFFFFFFF1u);
  pokef(0x802C1580u, 0.0001f);
  const auto p = go(kAimNear, 128, 127);
  EXPECT_EQ(angles, (std::array<u32, 3>{0x404u, 0x505u, 0x606u}));
  // 160 * 16384 * 0.0001 = 262.14...; -121 * -16384 * 0.0001 = 198.2...
  EXPECT_EQ(p[0], 10 + 262);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 30 + 198);
}

// On a full matrix (no zero, one or symmetric element), each routine with
// its own scale (the other's a decoy): element j of the point is ((x m[0][j]
// k + y m[1][j] k) + 0 m[2][j] k) + P[j], truncated; random bytes 0 and 255
// give x = -416, y = 247 near and x = -336, y = 227 close by.
TEST_F(AimPointsTest, PointOnAFullMatrixWithEachRoutinesOwnScale) {
  struct tcase {
    u32 routine;
    s32 x, y;
    float k;
  } cases[] = {{kAimNear, -416, 247, 3.0f / 65536}, {kAimClose, -336, 227, 5.0f / 65536}};
  for (const auto& c : cases) {
    SetUp();
    pokef(0x802C1580u, 3.0f / 65536);
    pokef(0x802C1584u, 5.0f / 65536);
    stub(prog::kAngleMatrix, [](u32) {
      fixture::put(g::r(g::A3), fixture::kFrameA);
      g::r(g::V0, g::r(g::A3));
    });
    const auto p = go(c.routine, 0, 255);
    EXPECT_EQ(p, fixture::part_position({c.x, c.y, 0}, fixture::kFrameA, {1000, -2000, 3000}, c.k)) << c.routine;
    TearDown();
  }
  SetUp();
}

}  // namespace
