// The board's slide and rest poses, its position and matrix from the view,
// and a cell's pose on the board with its wobble, and the draw that follows.
#include <gtest/gtest.h>

#include "guest/name_entry/tests/name_entry_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace name_entry;

namespace {
constexpr s16 kB[9] = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x2000};       // the view's matrix
constexpr s16 kL[9] = {0x4000, 3, -7, 100, 0x3000, 5, -200, 9, 0x2000};  // the local matrix
}  // namespace

class BoardPoseTest : public NameEntryTest {
 protected:
  std::vector<logged_call> matrices;
  const s16* view = kB;  // what the first matrix call builds
  void SetUp() override {
    NameEntryTest::SetUp();
    poke32(kBoardMatrixScale, f32(1.0f / 16384));
    poke32(kChildMatrixScale, f32(1.0f / 16384));
    for (u32 i = 0; i < 3; ++i) poke32(kOffsetUnits + 4 * i, f32(i == 1 ? 3.0f : 1.5f));  // o = w * 3 / 2.25
    poke32(kEaseScale, f32(1.0f / 16384));
    const float slide[12] = {1000, -500, 2000, 100, -4000, -770000, 0x2000, 0x100, -0x1000, 0, 64, -32};
    for (u32 i = 0; i < 12; ++i) poke32(kSlide + 4 * i, f32(slide[i]));
    poke16(kViewAngles, 0x1111);
    poke16(kViewAngles + 2, 0x8222);
    poke16(kViewAngles + 4, 0x0333);
    poke32(kCameraOrigin, 10);
    poke32(kCameraOrigin + 4, u32(-20));
    poke32(kCameraOrigin + 8, 30);
    stub(kAngleMatrix, [this](u32) {
      const u32 out = g::r(g::A3);
      const s16* m = matrices.empty() ? view : kL;
      matrices.push_back({kAngleMatrix, {g::r(g::A0), g::r(g::A1), g::r(g::A2), out}});
      for (u32 i = 0; i < 9; ++i) poke16(out + 2 * i, u16(m[i]));
      g::r(g::V0, out);
    });
  }
};

TEST_F(BoardPoseTest, RestPoseSitsAheadOfTheView) {
  poke16(kState, 2);
  poke16(kFrames, 13);
  poke16(rec + PART_ANGLES, 0x1234);
  ASSERT_TRUE(frame_of(kBoard));
  EXPECT_EQ(peek16(rec + NAME_SET_UP), 1u);
  EXPECT_EQ(peek32(rec + PART_OFFSET + 8), u32(-773000));
  EXPECT_EQ(peek16(rec + PART_ANGLES), 0u);
  ASSERT_EQ(matrices.size(), 2u);
  EXPECT_EQ(matrices[0].a, (std::vector<u32>{0x1111, 0xFFFF8222u, 0x333, rec + PART_MATRIX}));
  EXPECT_EQ(matrices[1].a[0], 0u);
  // o = (0, 0, -773000 * 3 / 2.25) = (0, 0, -1030666); B's row 2 is (0, 0, 0.5).
  EXPECT_EQ(s32(peek32(rec + PART_POS)), 10);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 4)), -20);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 8)), 30 - 515333);
  // Matrix = B x L, row by row, >> 14.
  for (u32 r = 0; r < 3; ++r)
    for (u32 c = 0; c < 3; ++c) {
      const s32 v = (kB[3 * r] * kL[c] + kB[3 * r + 1] * kL[3 + c] + kB[3 * r + 2] * kL[6 + c]) >> 14;
      EXPECT_EQ(s16(peek16(rec + PART_MATRIX + 6 * r + 2 * c)), s16(v)) << r << c;
    }
}

TEST_F(BoardPoseTest, SlideEasesAlongTheCosineOfTheFrameCounter) {
  struct Case {
    u16 frames;
    float t;  // 0 .. 1
  } cases[] = {{0, 0}, {20, 0.5f}, {40, 1}, {80, 0}};
  for (const auto& c : cases) {
    poke16(kState, 0);
    poke16(kFrames, c.frames);
    matrices.clear();
    ASSERT_TRUE(frame_of(kBoard));
    EXPECT_EQ(s32(peek32(rec + PART_OFFSET)), s32(1000 * c.t - 500)) << c.frames;
    EXPECT_EQ(s32(peek32(rec + PART_OFFSET + 4)), s32(2000 * c.t + 100)) << c.frames;
    EXPECT_EQ(s32(peek32(rec + PART_OFFSET + 8)), s32(-4000 * c.t - 770000)) << c.frames;
    EXPECT_EQ(peek16(rec + PART_ANGLES), u16(s32(0x2000 * c.t + 0x100))) << c.frames;
    EXPECT_EQ(peek16(rec + PART_ANGLES + 2), u16(s32(-0x1000 * c.t))) << c.frames;
    EXPECT_EQ(peek16(rec + PART_ANGLES + 4), u16(s32(64 * c.t - 32))) << c.frames;
    EXPECT_EQ(matrices[1].a[0], u32(s32(s16(peek16(rec + PART_ANGLES)))));
    // o_x = x * 3 / 2.25 moves along B's row 0 = (0, 1, 0) into y.
    EXPECT_EQ(s32(peek32(rec + PART_POS + 4)), -20 + s32(float(s32(1000 * c.t - 500)) * 3 / 2.25f)) << c.frames;
  }
}

// The slid position through a view matrix with no zero, one or mirrored
// element, at a scale of its own. Frame 10: theta = (10 << 15) / 40 =
// 0x2000, h = 11585 / 2 = 5792, t = 0x2000 - 5792 = 2400, 0.146484375 after
// the ease scale; the offsets trunc(146.48 - 500, 292.97 + 100, -585.94 -
// 770000) = (-353, 392, -770585), in model units x 3 / 2.25: o = (-470,
// 522, -1027446). Column j of the view matrix at 5 / 65536, plus the origin:
// x: -322.76 + 79.77 + 313630.02 + 10 = 313397.03
// y: 107.61 + 438.20 - 470876.17 - 20 = -470350.36
// z: -179.40 - 278.82 - 1019121.20 + 30 = -1019549.42
TEST_F(BoardPoseTest, SlidPositionThroughAFullViewMatrix) {
  view = fixture::kFrameA.data();
  poke16(kSineTable + 2 * 0x6000, 11585);  // the cosine of 0x2000
  poke32(kBoardMatrixScale, f32(5.0f / 65536));
  poke16(kState, 0);
  poke16(kFrames, 10);
  ASSERT_TRUE(frame_of(kBoard));
  EXPECT_EQ(s32(peek32(rec + PART_OFFSET)), -353);
  EXPECT_EQ(s32(peek32(rec + PART_OFFSET + 4)), 392);
  EXPECT_EQ(s32(peek32(rec + PART_OFFSET + 8)), -770585);
  EXPECT_EQ(s32(peek32(rec + PART_POS)), 313397);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 4)), -470350);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 8)), -1019549);
}

class AttachedTest : public BoardPoseTest {
 protected:
  static constexpr s32 kParent = 9;
  const u32 parent = record(kParent);
  std::vector<u16> a_at_product;
  void SetUp() override {
    BoardPoseTest::SetUp();
    fill(parent, kRecordSize, 0);
    poke32(kAxisScale, f32(1.0f));
    poke32(kQ14Unit, f32(16384.0f));
    const s16 pm[9] = {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0};  // y and z swapped, z negated
    for (u32 i = 0; i < 9; ++i) poke16(parent + PART_MATRIX + 2 * i, u16(pm[i]));
    poke32(parent + PART_POS, 1000);
    poke32(parent + PART_POS + 4, 2000);
    poke32(parent + PART_POS + 8, 3000);
    poke16(rec + PART_PARENT, kParent);
    poke16(rec + PART_MODEL, 0x0C70);
    poke16(rec + NAME_FADE, 0x8123);
    poke32(rec + PART_OFFSET, 10);
    poke32(rec + PART_OFFSET + 4, u32(-10));
    poke32(rec + PART_OFFSET + 8, 0);
    logged(kMatrixProduct, 0, [this](u32) {
      a_at_product.clear();
      for (u32 i = 0; i < 9; ++i) a_at_product.push_back(peek16(g::r(g::A1) + 2 * i));
    });
    logged(kModelPacketParam);
  }
};

TEST_F(AttachedTest, WithoutAParentNothingIsWrittenOrDrawn) {
  poke16(rec + PART_PARENT, 0xFFFF);
  fill(rec + PART_POS, 12, 0xAB);
  ASSERT_TRUE(frame_of(kAttached));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(peek32(rec + PART_POS), 0xABABABABu);
}

// The parent index on both sides of the pool's end: the pool's last record
// carries the board; an index past the pool, or below 0 other than -1, is no
// parent: nothing is written or drawn. The record past the pool would carry
// it too.
TEST_F(AttachedTest, ParentIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::copy_record(kParent, 399);
    pool_bounds::copy_record(kParent, 400);
    poke16(rec + PART_PARENT, u16(edge.index));
    fill(rec + PART_POS, 12, 0xAB);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(frame_of(kAttached));
    // The three offsets' divisions by 773 come before the parent test: three
    // divides (the description names no multiply-high form for them); the
    // products by 28672 are shifts.
    EXPECT_EQ(kq_n_divides - divides, 3u) << edge.index;
    EXPECT_EQ(log.empty(), !edge.in_pool) << edge.index;
    EXPECT_EQ(peek32(rec + PART_POS) == 0xABABABABu, !edge.in_pool) << edge.index;
    TearDown();
  }
}

TEST_F(AttachedTest, ZeroAxisGivesTheParentsPoseAndOffsetsInModelUnits) {
  ASSERT_TRUE(frame_of(kAttached));
  // o = (-370, 370, 0) through the parent's matrix: (x, -z, y) rows.
  EXPECT_EQ(s32(peek32(rec + PART_POS)), 1000 - 370);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 4)), 2000);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 8)), 3000 + 370);
  EXPECT_EQ(a_at_product, (std::vector<u16>{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
  EXPECT_EQ(log, (std::vector<logged_call>{
                     {kMatrixProduct, {parent + PART_MATRIX, log[0].a[1], rec + PART_MATRIX, log[0].a[3]}},
                     {kModelPacketParam, {0x0C70, rec + PART_POS, rec + PART_MATRIX, 0xFFFF8123u}}}));
}

TEST_F(AttachedTest, WobbleRotatesAboutTheNormalisedAxis) {
  poke32(rec + NAME_AXIS + 8, 5);     // axis (0, 0, 5): unit z
  poke16(rec + NAME_WOBBLE, 0x4000);  // a quarter turn: cw = 0, sw = 0x4000
  ASSERT_TRUE(frame_of(kAttached));
  EXPECT_EQ(a_at_product, (std::vector<u16>{0, 0x4000, 0, 0xC000, 0, 0, 0, 0, 0x4000}));
  poke16(rec + NAME_WOBBLE, 0);  // angle 0: the identity
  ASSERT_TRUE(frame_of(kAttached));
  EXPECT_EQ(a_at_product, (std::vector<u16>{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
}

TEST_F(AttachedTest, OffsetsWrapIn32BitsBeforeTheDivision) {
  poke32(rec + PART_OFFSET, 100000);  // 28672 * 100000 wraps to -1427767296
  poke32(rec + PART_OFFSET + 4, 0);
  ASSERT_TRUE(frame_of(kAttached));
  EXPECT_EQ(s32(peek32(rec + PART_POS)), 1000 + s32(1427767296 / 773));
}

// The wobble about an axis off every axis by an angle that is no quarter
// turn, an axis scale of 0.75, and the cell placed on a parent frame with no
// zero, one or mirrored element. Axis (2, 3, 6), length 7: (x, y, z) =
// (3/14, 9/28, 9/14); angle 0x1000: cw = 15137, sw = 6270, k = 16384 - cw =
// 1247. Element by element, the product term first:
// x x k + cw = 57.26 + 15137 = 15194.26    x y k + z sw = 85.89 + 4030.71
// x z k - y sw = 171.79 - 2015.36          x y k - z sw = 85.89 - 4030.71
// y y k + cw = 128.84 + 15137              y z k + x sw = 257.68 + 1343.57
// x z k + y sw = 171.79 + 2015.36          y z k - x sw = 257.68 - 1343.57
// z z k + cw = 515.34 + 15137
// Offsets (10, -10, 7) in model units: -(n x 28672) / 773 = (-370, 370,
// -259), through column j of the parent's frame over 16384, plus its origin:
// x: 113.12 + 180.87 - 221.46 + 1000 = 1072.53, y: -271.15 - 45.41 - 63.28
// + 2000 = 1620.15, z: -68.00 + 225.99 + 95.02 + 3000 = 3253.01.
TEST_F(AttachedTest, WobbleAndPlaceOffEveryAxis) {
  poke16(kSineTable + 2 * 0x1000, 6270);
  poke16(kSineTable + 2 * 0x5000, 15137);
  poke32(kAxisScale, f32(0.75f));
  poke32(rec + NAME_AXIS, 2);
  poke32(rec + NAME_AXIS + 4, 3);
  poke32(rec + NAME_AXIS + 8, 6);
  poke16(rec + NAME_WOBBLE, 0x1000);
  for (u32 i = 0; i < 9; ++i) poke16(parent + PART_MATRIX + 2 * i, u16(fixture::kFrameB[i]));
  poke32(rec + PART_OFFSET + 8, 7);
  ASSERT_TRUE(frame_of(kAttached));
  const s16 want[9] = {15194, 4116, -1843, -3944, 15265, 1601, 2187, -1085, 15652};
  std::vector<u16> w;
  for (s16 v : want) w.push_back(u16(v));
  EXPECT_EQ(a_at_product, w);
  EXPECT_EQ(s32(peek32(rec + PART_POS)), 1072);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 4)), 1620);
  EXPECT_EQ(s32(peek32(rec + PART_POS + 8)), 3253);
}
