// Scenery drawing: where the piece walk starts, near and far models by
// distance, the placed models within reach and their records for the hit
// test, the placement group, and the half-turned copy around a given point.
#include <gtest/gtest.h>

#include "guest/scenes/tests/scene_test.h"

using namespace scenes;

namespace {

constexpr u32 kPieces = 0x80231710u;
constexpr u32 kPlaced = 0x80136480u;
constexpr u32 kRecordGrid = 0x80610000u;
constexpr u32 kRec = 0x80620000u;

class SceneryTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    logged(kTileGrid);
    poke32(kRec + PR_BLOCK_40, kRecordGrid);
    pokef(0x802C1180u, 1e6f);  // near below 1000 units
    pokef(0x802C1184u, 4e6f);  // far below 2000
    pokef(0x802C1188u, 2.0f);
    pokef(0x802C118Cu, 1e6f);
    pokef(0x802C1190u, 3.0f);
    pokef(0x802C1194u, 2.0f);
    pokef(0x802C1198u, 2.0f);
    pokef(0x802C119Cu, 1e6f);
    pokef(0x802C11A0u, 1.0f);
    pokef(0x802C11A4u, 1.0f);
    poke16(kPlaced, 0xFFFF);
    poke16(kDrawnModelEnd, 0x1234);
  }
  void piece(u32 i, s32 x, s32 z) {
    poke32(kPieces + 8 * i, u32(x));
    poke32(kPieces + 8 * i + 4, u32(z));
  }
  void placed(u32 i, s16 model, float x, float y, float z, float turn) {
    const u32 e = kPlaced + 20 * i;
    poke16(e, u16(model));
    pokef(e + 4, x);
    pokef(e + 8, y);
    pokef(e + 12, z);
    pokef(e + 16, turn);
  }
  void draw_scenery() {
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(0x800923E4u));
  }
};

TEST_F(SceneryTest, PiecesNearFarOrNotDrawnByDistance) {
  piece(0, 0, 0);
  piece(1, 10, 0);  // 1280 units: far
  piece(2, 0, 20);  // 2560: not drawn
  piece(3, 7, 0);   // 896: near
  piece(4, -1, 0);
  draw_scenery();
  EXPECT_EQ(log, (std::vector<drawn>{{kTileGrid, kRecordGrid, 56}, packet(0x50C), packet(0x539), packet(0x50F)}));
  EXPECT_EQ(s16(peek16(kDrawnModelEnd)), -1);  // empty placed table: the list is empty
}

TEST_F(SceneryTest, StartPieceAndSkippedPieces) {
  struct start_case {
    s32 vx, vz;
    u32 first;
  };
  for (const auto& c : std::vector<start_case>{{0, 0x45880, 0},
                                               {0, 0x45881, 8},
                                               {0xE0000, 0x45881, 8},
                                               {0xE0001, 0, 29},
                                               {0xF7FFF, 0, 29},
                                               {0xF8000, 0, 0}}) {
    SCOPED_TRACE(c.vx);
    SetUp();
    pokef(0x802C1180u, 0.0f);
    pokef(0x802C1184u, 1e30f);  // everything far
    for (u32 i = 0; i < 46; ++i) piece(i, 1, 1);
    piece(46, -5, 0);
    view(c.vx, 0, c.vz, 0);
    draw_scenery();
    const std::vector<u32> m = models(kPacketDraw);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.front(), 0x538 + c.first);
    for (u32 i = c.first; i < 46; ++i) {
      const bool present = std::count(m.begin(), m.end(), (i == 24 || i == 42 ? 0x50C : 0x538) + i) == 1;
      EXPECT_EQ(present, i != 28 && i != 33) << i;
    }
    EXPECT_EQ(m.size(), 46 - c.first - (c.first <= 28 ? 2 : 1));
    TearDown();
  }
}

TEST_F(SceneryTest, ViewBehindZeroUsesMoreVisitsAndZeroForPieces) {
  piece(0, 0, 0);
  piece(1, -1, 0);
  view(0, 0, -0x100000, 0);
  draw_scenery();
  EXPECT_EQ(log, (std::vector<drawn>{{kTileGrid, kRecordGrid, 80}, packet(0x50C)}));
}

TEST_F(SceneryTest, PlacedModelsWithinReachAreDrawnAndRecorded) {
  piece(0, -1, 0);
  placed(0, 0x300, 100.0f, 5.0f, -50.0f, 4096.0f);
  placed(1, 0x301, 1000.0f, 0.0f, 0.0f, 0.0f);  // 2000 units away: out of reach
  placed(2, 0x302, -0.75f, 0.0f, 0.0f, -16.0f);
  placed(3, -1, 0, 0, 0, 0);
  for (s32 vx : {0xEE000, 0xEE001}) {
    SetUp();
    pokef(0x802C1198u, 3.5f);  // decoys: the turned copy's scale, reach and turn
    pokef(0x802C119Cu, 1.0f);
    pokef(0x802C11A0u, 7.0f);
    pokef(0x802C11A4u, 5.0f);
    piece(0, -1, 0);
    piece(29, -1, 0);  // the walk starts here for these view X
    placed(0, 0x300, 100.0f + float(vx) / 2, 5.0f, -50.0f, 4096.0f);
    placed(1, 0x301, 1000.0f, 0.0f, 0.0f, 0.0f);
    placed(2, 0x302, -0.75f + float(vx) / 2, 0.0f, 0.0f, -16.0f);
    placed(3, -1, 0, 0, 0, 0);
    view(vx, 0, 0, 0);
    draw_scenery();
    const u32 c0 = kDrawnModels, c1 = kDrawnModels + 32;
    std::vector<drawn> want = {{kTileGrid, kRecordGrid, 56},
                               {kSelectedRotation, 0, 0x1800, 0, c0},
                               {kPacketDraw, 0x300, c0 + 20, c0},
                               {kSelectedRotation, 0, 0xFFFFFFE8u, 0, c1},
                               {kPacketDraw, 0x302, c1 + 20, c1}};
    if (vx > 0xEE000) want.push_back({kPlacementGroupDraw, 0x302, c1 + 20, c1, c1});
    EXPECT_EQ(log, want);
    EXPECT_EQ(peek16(c0 + 18), 0x300);
    EXPECT_EQ(peek32(c0 + 20), u32(vx + 200));
    EXPECT_EQ(peek32(c0 + 24), 10u);
    EXPECT_EQ(peek32(c0 + 28), u32(-100));
    EXPECT_EQ(peek16(c1 + 18), 0x302);
    EXPECT_EQ(peek32(c1 + 20), u32(vx - 2));  // (vx / 2 - 0.75) x 2, truncated
    EXPECT_EQ(s16(peek16(c1 + 32 + 18)), -1);
    TearDown();
  }
}

TEST_F(SceneryTest, FullDrawnModelListDropsFurtherModels) {
  piece(0, -1, 0);
  for (u32 i = 0; i < 101; ++i) placed(i, s16(0x400 + i), 0, 0, 0, 0);
  placed(101, -1, 0, 0, 0, 0);
  poke16(kHitIds, 0x5555);
  draw_scenery();
  EXPECT_EQ(models(kPacketDraw).size(), 99u);
  EXPECT_EQ(s16(peek16(kDrawnModelLast + 18)), -1);
  EXPECT_EQ(peek16(kHitIds), 0x5555);
}

TEST_F(SceneryTest, TurnedCopyAroundTheGivenPoint) {
  constexpr s32 px = 0x165680, py = -0x14600, pz = 0xC0000;
  for (u32 i = 0; i < 22; ++i) piece(i, -9, 0);  // before piece 22: not looked at
  for (u32 i = 22; i < 29; ++i) piece(i, 0x7FFFFF, 0x7FFFFF);
  piece(29, -1, 0);
  placed(0, 0x300, 100.0f, 5.0f, -50.0f, 0.0f);
  placed(1, 0x301, -1000.0f, 0.0f, 0.0f, 0.0f);
  placed(2, -1, 0, 0, 0, 0);
  view(px, 0, pz, 0);
  g::r(g::A0, u32(px));
  g::r(g::A1, u32(py));
  g::r(g::A2, u32(pz));
  ASSERT_TRUE(run(0x80092710u));
  std::vector<drawn> want;
  for (u32 i = 22; i < 28; ++i)
    want.push_back({kValueDraw, (i == 24 ? 0x50C : 0x538) + i, u32(px), u32(py), u32(pz), kFixedMatrix2});
  const u32 frame = kStackTop - 112;
  want.push_back({kSelectedRotation, 0, 0xFFFF8000u, 0, frame + 40});
  want.push_back({kPacketDraw, 0x300, frame + 24, frame + 40});
  EXPECT_EQ(log, want);
  EXPECT_EQ(peek32(frame + 24), u32(px - 200));
  EXPECT_EQ(peek32(frame + 28), u32(py + 10));
  EXPECT_EQ(peek32(frame + 32), u32(pz + 100));
  EXPECT_EQ(peek16(kDrawnModelEnd), 0x1234);
  EXPECT_EQ(peek32(kHitIdPtr), kHitIds);
}

}  // namespace

// The copy with constants of its own (the main routine's a decoy in each):
// scale 1.5, turn 4096 x 2.5 / 1.25 = 8192, less a half turn: -0x6000; the
// model at (-100 x 1.5, 5 x 1.5, 50 x 1.5) = (-150, 7, 75) from the point,
// d = 150^2 + 75^2 = 28125 from a viewer at the point: a reach of 28125 is
// not enough, 28126 is.
TEST_F(SceneryTest, TurnedCopyWithItsOwnScaleTurnAndReach) {
  constexpr s32 px = 0x165680, py = -0x14600, pz = 0xC0000;
  for (float reach : {28125.0f, 28126.0f}) {
    SetUp();
    pokef(0x802C1188u, 2.0f);  // the main routine's scale
    pokef(0x802C118Cu, 1e9f);  // and reach
    pokef(0x802C1190u, 3.0f);  // and turn
    pokef(0x802C1194u, 0.75f);
    pokef(0x802C1198u, 1.5f);
    pokef(0x802C119Cu, reach);
    pokef(0x802C11A0u, 2.5f);
    pokef(0x802C11A4u, 1.25f);
    piece(22, -1, 0);
    placed(0, 0x300, 100.0f, 5.0f, -50.0f, 4096.0f);
    placed(1, -1, 0, 0, 0, 0);
    view(px, 0, pz, 0);
    g::r(g::A0, u32(px));
    g::r(g::A1, u32(py));
    g::r(g::A2, u32(pz));
    ASSERT_TRUE(run(0x80092710u));
    const u32 frame = kStackTop - 112;
    std::vector<drawn> want;
    if (reach > 28125.0f) {
      want.push_back({kSelectedRotation, 0, 0xFFFFA000u, 0, frame + 40});
      want.push_back({kPacketDraw, 0x300, frame + 24, frame + 40});
    }
    EXPECT_EQ(log, want) << reach;
    if (reach > 28125.0f) {
      EXPECT_EQ(peek32(frame + 24), u32(px - 150));
      EXPECT_EQ(peek32(frame + 28), u32(py + 7));
      EXPECT_EQ(peek32(frame + 32), u32(pz + 75));
    }
    TearDown();
  }
  SetUp();
}

// The placed models' reach as a strict bound, through the main routine's own
// scale and turn (the copy's are decoys): scale 1.5, the model at (100 x
// 1.5, 5 x 1.5, -50 x 1.5) = (150, 7, -75) from a viewer at 0, d = 150^2 +
// 75^2 = 28125; the turn 4096 x 2.5 / 1.25 = 8192.
TEST_F(SceneryTest, PlacedModelReachIsAStrictBound) {
  for (float reach : {28125.0f, 28126.0f}) {
    SetUp();
    pokef(0x802C1188u, 1.5f);
    pokef(0x802C118Cu, reach);
    pokef(0x802C1190u, 2.5f);
    pokef(0x802C1194u, 1.25f);
    pokef(0x802C1198u, 2.25f);
    pokef(0x802C119Cu, 1e9f);
    pokef(0x802C11A0u, 3.0f);
    pokef(0x802C11A4u, 0.75f);
    piece(0, -1, 0);
    placed(0, 0x300, 100.0f, 5.0f, -50.0f, 4096.0f);
    placed(1, -1, 0, 0, 0, 0);
    draw_scenery();
    const u32 c0 = kDrawnModels;
    std::vector<drawn> want = {{kTileGrid, kRecordGrid, 56}};
    if (reach > 28125.0f) {
      want.push_back({kSelectedRotation, 0, 0x2000, 0, c0});
      want.push_back({kPacketDraw, 0x300, c0 + 20, c0});
    }
    EXPECT_EQ(log, want) << reach;
    if (reach > 28125.0f) {
      EXPECT_EQ(peek32(c0 + 20), 150u);
      EXPECT_EQ(peek32(c0 + 24), 7u);
      EXPECT_EQ(peek32(c0 + 28), u32(-75));
    }
    EXPECT_EQ(s16(peek16(reach > 28125.0f ? c0 + 32 + 18 : c0 + 18)), -1);
    TearDown();
  }
  SetUp();
}

// The near and far limits as bounds: a piece 896 units away is near below a
// limit of 896^2 + 1 and not on it (802816), then far below a far limit of
// 802817 and not drawn on one of 802816.
TEST_F(SceneryTest, NearAndFarLimitsAreStrictBounds) {
  struct Case {
    float near_limit, far_limit;
    std::vector<u32> drawn;
  } cases[] = {
      {802817.0f, 1e9f, {0x50C}}, {802816.0f, 1e9f, {0x538}}, {0.0f, 802817.0f, {0x538}}, {0.0f, 802816.0f, {}}};
  for (const auto& c : cases) {
    SetUp();
    pokef(0x802C1180u, c.near_limit);
    pokef(0x802C1184u, c.far_limit);
    piece(0, 7, 0);
    piece(1, -1, 0);
    draw_scenery();
    EXPECT_EQ(models(kPacketDraw), c.drawn) << c.near_limit << " " << c.far_limit;
    TearDown();
  }
  SetUp();
}
