// The view transform into a player's view (matrix from the negated angles,
// the scaled elements, the grouping and truncation of single precision), the
// shot projection with its screen bounds and hit box, and the two wrappers.
#include <gtest/gtest.h>

#include <array>

#include "guest/player_records/tests/player_test.h"
#include "guest/testing/fixture_values.h"

using namespace player_records;

namespace {

using matrix = std::array<s16, 9>;  // row-major
constexpr matrix kIdentity{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
constexpr u32 kMatrixAt = 0x80400000u;  // where the builder stub leaves its matrices
constexpr u32 kShot = 0x80180000u;
constexpr u32 kPoint = 0x80180100u;
constexpr u32 kScaleQ14 = 0x38800000u;   // 2^-14
constexpr u32 kScaleHalf = 0x38000000u;  // 2^-15

class ShotHitTestTest : public PlayerTest {
 protected:
  std::vector<matrix> matrices;  // the builder's k-th call leaves matrices[k]
  std::array<s32, 3> sunk{};     // the point handed to the empty routine
  void SetUp() override {
    PlayerTest::SetUp();
    matrices = {kIdentity};
    auto n = std::make_shared<size_t>(0);
    stub(kRotYXZ, [this, n](u32) {
      const matrix& m = matrices[std::min(*n, matrices.size() - 1)];
      const u32 at = kMatrixAt + 32 * u32(*n);
      for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
      ++*n;
      g::r(g::V0, at);  // not the buffer: the matrix is read where v0 says
    });
    stub(kViewPointSink, [this](u32) {
      for (u32 i = 0; i < 3; ++i) sunk[i] = g::rds32(g::r(g::A0) + 4 * i);
    });
    stub(kPlayerHitEvent);
    poke32(kShotTestScale, kScaleQ14);
    poke32(kLocalViewScale, kScaleQ14);
    local(0);
    set_flags(kRec0, kOpenToShotsBit);
    set_flags(kRec1, kOpenToShotsBit | kSideBit);
  }
  void shot(s32 x, s32 y, s32 z, std::array<s32, 3> dir = {0, 0, 1}, u32 code = 0x1234) {
    poke32(kShot + ARRIVAL_POS, u32(x));
    poke32(kShot + ARRIVAL_POS + 4, u32(y));
    poke32(kShot + ARRIVAL_POS + 8, u32(z));
    for (u32 i = 0; i < 3; ++i) poke32(kShot + ARRIVAL_VEL + 4 * i, u32(dir[i]));
    poke32(kShot + ARRIVAL_KIND, code);
  }
  u32 test(u32 rec) {
    g::r(g::A0, rec);
    g::r(g::A1, kShot);
    EXPECT_TRUE(run(kShotHitTest));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
  std::array<s32, 3> turn_point(std::array<s32, 3> p) {
    for (u32 i = 0; i < 3; ++i) poke32(kPoint + 4 * i, u32(p[i]));
    g::r(g::A0, kPoint);
    EXPECT_TRUE(run(kLocalViewPoint));
    EXPECT_EQ(g::r(g::V0), 1u);
    return sunk;
  }
};

}  // namespace

TEST_F(ShotHitTestTest, ViewTransformTurnsTheRelativePoint) {
  using v3 = std::array<s32, 3>;
  struct Case {
    matrix m;
    u32 scale;
    v3 pos, point, out;
  } cases[] = {
      {kIdentity, kScaleQ14, {0, 0, 0}, {5, -6, 7}, {5, -6, 7}},
      {kIdentity, kScaleQ14, {100, -100, 50}, {105, -106, 57}, {5, -6, 7}},
      // d x M: component j takes column j
      {{0, 0x4000, 0, 0, 0, 0x4000, 0x4000, 0, 0}, kScaleQ14, {0, 0, 0}, {5, -6, 7}, {7, 5, -6}},
      {{0, -0x4000, 0, 0x4000, 0, 0, 0, 0, 0x2000}, kScaleQ14, {0, 0, 0}, {8, 3, 10}, {3, -8, 5}},
      // truncation toward zero
      {kIdentity, kScaleHalf, {0, 0, 0}, {3, -3, 5}, {1, -1, 2}},
      // ((d0 e0 + d1 e1) + d2 e2): 2^24 + 1 rounds to 2^24 before the last 1 is added
      {{0x4000, 0, 0, 0x4000, 0, 0, 0x4000, 0, 0}, kScaleQ14, {0, 0, 0}, {16777216, 1, 1}, {16777216, 0, 0}},
      // differences wrap in 32 bits
      {kIdentity, kScaleQ14, {-1, 0, 0}, {0x7FFFFFFF, 0, 0}, {s32(0x80000000u), 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    matrices = {c.m};
    poke32(kLocalViewScale, c.scale);
    poke32(kShotTestScale, 0x3F800000u);  // not this routine's scale
    for (u32 i = 0; i < 3; ++i) poke32(kRec0 + 4 * i, u32(c.pos[i]));
    EXPECT_EQ(turn_point(c.point), c.out) << c.point[0] << " " << c.point[1] << " " << c.point[2];
    ASSERT_EQ(count(kRotYXZ), 1);
    EXPECT_EQ(calls_of(kViewPointSink)[0].a[0], calls_of(kRotYXZ)[0].a[3] + 20);
    TearDown();
  }
}

// On a full matrix (no zero, one or symmetric element) with a scale that is
// no power of two: component j = ((d0 m[0][j] k + d1 m[1][j] k) + d2 m[2][j]
// k), truncated, of the point's offset d from the record.
TEST_F(ShotHitTestTest, ViewTransformOnAFullMatrix) {
  const float k = 3.0f / 65536;
  matrices.clear();
  matrices.push_back({});
  for (size_t i = 0; i < 9; ++i) matrices[0][i] = fixture::kFrameA[i];
  pokef(kLocalViewScale, k);
  pokef(kShotTestScale, 5.0f / 65536);  // not this routine's scale
  const std::array<s32, 3> pos = {5003, -7001, 9007}, d = fixture::kTrackOffset;
  for (u32 i = 0; i < 3; ++i) poke32(kRec0 + 4 * i, u32(pos[i]));
  EXPECT_EQ(turn_point({pos[0] + d[0], pos[1] + d[1], pos[2] + d[2]}),
            fixture::part_position(d, fixture::kFrameA, {0, 0, 0}, k));
}

TEST_F(ShotHitTestTest, MatrixFromTheNegatedAnglesOfThisCabinetsRecord) {
  local(1);
  poke16(kRec1 + PR_ANGLES, 0x1000);
  poke16(kRec1 + PR_ANGLES + 2, 0x8000);
  poke16(kRec1 + PR_ANGLES + 4, 0xFFFF);
  for (u32 i = 0; i < 3; ++i) poke32(kRec1 + 4 * i, 10 * (i + 1));
  EXPECT_EQ(turn_point({11, 22, 33}), (std::array<s32, 3>{1, 2, 3}));
  const auto m = calls_of(kRotYXZ)[0];
  EXPECT_EQ(m.a[0], 0xFFFFF000u);
  EXPECT_EQ(m.a[1], 0xFFFF8000u);
  EXPECT_EQ(m.a[2], 0x00000001u);
  EXPECT_EQ(m.a[3], m.sp + 24);  // its own frame
}

TEST_F(ShotHitTestTest, ViewPointDoesNothingWhileHitsAreHeldOff) {
  set_flags(kRec0, kHitsHeldBit);
  g::r(g::A0, kPoint);
  ASSERT_TRUE(run(kLocalViewPoint));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ShotHitTestTest, ProjectionBoundsAndHitBox) {
  // With z = -773 the projection gives the turned x and y themselves.
  struct Case {
    s32 x, y;
    u32 result;
    bool event;
  } cases[] = {
      {0, 0, 1, true},     {79, 59, 1, true},  {-79, -59, 1, true}, {80, 0, 1, false},
      {-80, 0, 1, false},  {0, 60, 1, false},  {0, -60, 1, false},  {319, 0, 1, false},
      {-319, 0, 1, false}, {320, 0, 0, false}, {-320, 0, 0, false}, {0, 239, 1, false},
      {0, -239, 1, false}, {0, 240, 0, false}, {0, -240, 0, false}, {319, 239, 1, false},
  };
  for (const auto& c : cases) {
    SetUp();
    shot(c.x, c.y, -773, {0, 0, 1}, 0xABCD);
    EXPECT_EQ(test(kRec0), c.result) << c.x << "," << c.y;
    EXPECT_EQ(count(kPlayerHitEvent), c.event ? 1 : 0) << c.x << "," << c.y;
    if (c.event) {
      EXPECT_EQ(calls_of(kPlayerHitEvent)[0].a[0], kRec0);
      EXPECT_EQ(calls_of(kPlayerHitEvent)[0].a[1], 0xABCDu);
    }
    TearDown();
  }
}

TEST_F(ShotHitTestTest, ProjectionTruncatesTowardZero) {
  // sx = -(773 x) / 1000: 80.392 -> 80 (miss), 79.619 -> 79 (hit),
  // -79.619 -> -79 (hit), -80.392 -> -80 (miss).
  struct Case {
    s32 x;
    bool event;
  } cases[] = {{-104, false}, {-103, true}, {103, true}, {104, false}, {1, true}, {-2, true}};
  for (const auto& c : cases) {
    SetUp();
    shot(c.x, 0, 1000);
    EXPECT_EQ(test(kRec0), 1u) << c.x;
    EXPECT_EQ(count(kPlayerHitEvent), c.event ? 1 : 0) << c.x;
    TearDown();
  }
}

TEST_F(ShotHitTestTest, ShotsThatCannotHit) {
  struct Case {
    u32 flags;
    std::array<s32, 3> pos, dir;
    u32 result;
    int builds;
  } cases[] = {
      {0, {0, 0, -773}, {0, 0, 1}, 0, 0},                // not open to shots
      {kOpenToShotsBit, {0, 0, -773}, {0, 0, 0}, 0, 2},  // direction away
      {kOpenToShotsBit, {0, 0, -773}, {5, 5, -1}, 0, 2},
      {kOpenToShotsBit, {0, 0, 0}, {0, 0, 1}, 0, 2},                      // in the view plane
      {kOpenToShotsBit | kHitsHeldBit, {0, 0, -773}, {0, 0, 1}, 2, 2},    // a hit held off
      {kOpenToShotsBit | kHitsHeldBit, {100, 0, -773}, {0, 0, 1}, 1, 2},  // a near miss still
      {kOpenToShotsBit, {0, 0, 773}, {0, 0, 1}, 1, 2},                    // behind: projected all the same
  };
  for (const auto& c : cases) {
    SetUp();
    set_flags(kRec0, c.flags);
    shot(c.pos[0], c.pos[1], c.pos[2], c.dir);
    EXPECT_EQ(test(kRec0), c.result) << c.flags << " " << c.pos[2] << " " << c.dir[2];
    EXPECT_EQ(count(kRotYXZ), c.builds);
    EXPECT_EQ(count(kPlayerHitEvent), (c.pos[2] == 773 ? 1 : 0));
    TearDown();
  }
}

TEST_F(ShotHitTestTest, ShotPositionWithTheRecordsOffsetAndTheDirectionThroughTheSecondMatrix) {
  // d = (shot + offset) - position = (19, 10, -773).
  const u32 pos[3] = {u32(-4), 5, u32(-27)}, off[3] = {5, u32(-5), u32(-100)};
  for (u32 i = 0; i < 3; ++i) {
    poke32(kRec0 + PR_POS + 4 * i, pos[i]);
    poke32(kRec0 + PR_OFFSET_STEP + 4 * i, off[i]);
  }
  shot(10, 20, -700);
  EXPECT_EQ(test(kRec0), 1u);
  ASSERT_EQ(count(kPlayerHitEvent), 1);
  const auto builds = calls_of(kRotYXZ);
  ASSERT_EQ(builds.size(), 2u);
  EXPECT_NE(builds[0].a[3], builds[1].a[3]);  // a second buffer
  for (u32 i = 0; i < 3; ++i) EXPECT_EQ(builds[0].a[i], builds[1].a[i]);
  // Moved to x = 80 by the offset: a near miss.
  SetUp();
  poke32(kRec0 + PR_OFFSET_STEP, 80);
  shot(0, 0, -773);
  EXPECT_EQ(test(kRec0), 1u);
  EXPECT_EQ(count(kPlayerHitEvent), 0);
  // The second matrix turns the direction: its column 2 of zeros gives w = 0.
  SetUp();
  matrices = {kIdentity, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0}};
  shot(0, 0, -773);
  EXPECT_EQ(test(kRec0), 0u);
  // ... and the first one the position: a column 2 of zeros gives z = 0.
  SetUp();
  matrices = {{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0}, kIdentity};
  shot(0, 0, -773);
  EXPECT_EQ(test(kRec0), 0u);
}

TEST_F(ShotHitTestTest, QuotientOverflowGoesToTheTrapAndMisses) {
  // x = -2^31 and z = -1: -(773 x) is 0x80000000, divided by -1.
  shot(s32(0x80000000u), 0, -1);
  expect_reports(1);  // the break 6
  testing::internal::CaptureStderr();
  EXPECT_EQ(test(kRec0), 0u);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[TRAP]"), std::string::npos) << err;
  EXPECT_EQ(count(kPlayerHitEvent), 0);
}

TEST_F(ShotHitTestTest, WrappersPickTheRecordBySide) {
  struct Case {
    u32 routine, local_index, rec, answer, v0;
  } cases[] = {
      {kShotAtLocal, 0, kRec0, 2, 2}, {kShotAtLocal, 1, kRec1, 1, 1}, {kShotAtLocal, 1, kRec1, 0, 0},
      {kShotAtOther, 0, kRec1, 2, 1}, {kShotAtOther, 1, kRec0, 1, 1}, {kShotAtOther, 0, kRec1, 0, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    local(c.local_index);
    stub_ret(kShotHitTest, c.answer);
    g::r(g::A0, kShot);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(g::r(g::V0), c.v0);
    ASSERT_EQ(count(kShotHitTest), 1);
    EXPECT_EQ(calls()[0].a[0], c.rec);
    EXPECT_EQ(calls()[0].a[1], kShot);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
