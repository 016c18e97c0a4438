// Tile grid drawing: the probe cell ahead of the viewer, the sector's offset
// list with its mirroring, bounds and ends, the two layers, the hit ids and
// the end of the hit-id list's room.
#include <gtest/gtest.h>

#include "guest/scenes/tests/scene_test.h"

using namespace scenes;

namespace {

constexpr u32 kGridAt = 0x80600000u;
constexpr u32 kList = 0x80601000u;

class TileGridTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    sine(0x4000, 0x4000);   // cos 0: probe 0x20000 ahead along Z
    sine(0xF123, -0x4000);  // sin: probe 0x20000 back along X
    sine(0x3123, 0);
    grid(kGridAt, 0, 0, 0x10000, 0x10000, 4, 3, 100, 200);
  }
};

struct grid_case {
  const char* name;
  u16 heading;
  s32 vx, vz;
  u16 flags;
  std::vector<u16> list;
  s32 limit;
  s16 base_b;
  std::vector<u32> cells;  // indexes drawn, in order
};

TEST_F(TileGridTest, WalksTheSectorListAroundTheProbeCell) {
  const std::vector<grid_case> cases = {
      {"list as stored",
       0,
       0x18000,
       -0x10000,
       0,
       {0, off(1, 1), off(5, 0), off(-1, -1), 0, off(1, 0)},
       56,
       200,
       {4, 8, 0}},
      {"limit counts skipped cells", 0, 0x18000, -0x10000, 0, {0, off(5, 0), off(1, 1)}, 2, 200, {4}},
      {"nothing at limit 0", 0, 0x18000, -0x10000, 0, {0, off(1, 1)}, 0, 200, {}},
      {"negative limit", 0, 0x18000, -0x10000, 0, {0}, -3, 200, {}},
      {"both offsets mirrored", 0, 0x18000, -0x10000, 3, {off(1, 1), off(5, 0), off(-1, -1)}, 56, 200, {0, 8}},
      {"columns mirrored", 0, 0x18000, -0x10000, 2, {off(1, 1)}, 56, 200, {2}},
      {"layer B absent", 0, 0x18000, -0x10000, 0, {0, off(1, 0)}, 56, -1, {4, 7}},
      {"sector 15, probe behind along X", 0xF123, 0x28000, 0x18000, 0, {0}, 56, 200, {1}},
      // Probe cell (0, 1); the sector's own list and row mirroring take
      // (+1, +1) to (1, 0): a sector read with its top bit lost would not.
      {"sector 15 mirrored rows", 0xF123, 0x28000, 0x18000, 1, {off(1, 1)}, 56, 200, {3}},
      {"truncation toward zero keeps column 0", 0, -0x8000, -0x18000, 0, {0, off(-1, 0)}, 56, 200, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    view(c.vx, 0, c.vz, c.heading);
    poke16(kGridAt + 26, u16(c.base_b));
    sector(c.heading >> 12, kList, c.flags, c.list);
    g::r(g::S3, 0x33);
    g::r(g::A0, kGridAt);
    g::r(g::A1, u32(c.limit));
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    ASSERT_TRUE(run(0x80092120u));
    // The probe cell's two divisions by the cell sizes; the index of each
    // cell inside the grid a product (column x rows).
    EXPECT_EQ(kq_n_divides - divides, 2u);
    EXPECT_EQ(kq_n_mults - mults, c.cells.size());
    std::vector<drawn> want;
    std::vector<u16> ids;
    for (u32 i : c.cells) {
      want.push_back(packet(100 + i));
      ids.push_back(u16(100 + i));
      if (c.base_b >= 0) {
        want.push_back(packet(200 + i));
        ids.push_back(u16(200 + i));
      }
    }
    EXPECT_EQ(log, want);
    EXPECT_EQ(hit_ids(), ids);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S3), 0x33u);
    TearDown();
  }
}

// A grid with an origin of its own and cells of two sizes, none a power of
// two: heading 0 puts the probe at (vx, vz + 0x20000) = (23136, 105056);
// column (23136 + 36864) / 36864 = 60000 / 36864 = 1 (the cell height would
// give 2, no origin 0), row (105056 - 45056) / 28672 = 60000 / 28672 = 2
// (the width would give 1, no origin 3). Cells (1, 2), (2, 1), (-1, 2)
// left out, (3, 3) below the last row, (4, 2) past the last column,
// (1, -1) above the first row, (3, 2) the last cell: indexes
// column x 3 + row = 5, 7 and 11.
TEST_F(TileGridTest, ProbeCellThroughTheGridsOwnOriginAndCellSizes) {
  grid(kGridAt, -36864, 45056, 36864, 28672, 4, 3, 100, 200);
  view(23136, 0, -26016, 0);
  sector(0, kList, 0, {0, off(1, -1), off(-2, 0), off(2, 1), off(3, 0), off(0, -3), off(2, 0)});
  g::r(g::A0, kGridAt);
  g::r(g::A1, 56);
  ASSERT_TRUE(run(0x80092120u));
  EXPECT_EQ(models(kPacketDraw), (std::vector<u32>{105, 205, 107, 207, 111, 211}));
}

TEST_F(TileGridTest, ZeroCellSizeReportsAndDrawsColumnZero) {
  poke32(kGridAt + 8, 0);
  view(0x28000, 0, -0x10000, 0);
  sector(0, kList, 0, {0});
  g::r(g::A0, kGridAt);
  g::r(g::A1, 56);
  expect_reports(1, 2);  // the division's two reports and the program's break 7
  testing::internal::CaptureStderr();
  ASSERT_TRUE(run(0x80092120u));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("divide by zero"), std::string::npos);
  EXPECT_EQ(models(kPacketDraw), (std::vector<u32>{101, 201}));  // column 0, row 1
}

TEST_F(TileGridTest, HitIdsPastTheListsRoomAreDropped) {
  view(0x18000, 0, -0x10000, 0);
  sector(0, kList, 0, {0, off(1, 1)});
  poke32(kHitIdPtr, kHitIdLast - 2);
  poke16(kHitIdLast, 0xEEEE);
  poke16(kHitIdLast + 2, 0xEEEE);
  g::r(g::A0, kGridAt);
  g::r(g::A1, 56);
  ASSERT_TRUE(run(0x80092120u));
  EXPECT_EQ(models(kPacketDraw).size(), 4u);  // every cell still drawn
  EXPECT_EQ(peek16(kHitIdLast - 2), 104);
  EXPECT_EQ(peek16(kHitIdLast), 0xEEEE);
  EXPECT_EQ(peek16(kHitIdLast + 2), 0xEEEE);
  EXPECT_EQ(peek32(kHitIdPtr), kHitIdLast);
}

}  // namespace
