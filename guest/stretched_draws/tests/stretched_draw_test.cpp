// The stretched draw between three found records: flags from the owner and
// the parent, the points with their limits and the overrun's squash, the
// common y, the farthest offset (ties to point 2, then 3), the base turn
// and its stretch, and what ends a run.
#include <gtest/gtest.h>

#include <array>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/stretched_draws/tests/stretch_expectation.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using matrix = std::array<s16, 9>;
using vec = std::array<s32, 3>;
constexpr s16 kRecIdx = 50, kOwnerIdx = 51, kParentIdx = 52, kStartIdx = 60;
constexpr s16 kFound[3] = {61, 62, 63};  // ids 11, 12, 13
constexpr u32 kIdBlock = 0x80210000u;
constexpr u32 kFrameSp = 0x803F0000u - 184;
constexpr u32 kDraw = 0x800F255Cu;

class StretchedDrawTest : public GuestRoutineTest {
 protected:
  const u32 rec = object_pool::record(kRecIdx), owner = object_pool::record(kOwnerIdx);
  matrix drawn{};
  vec centroid{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke16(rec + 12, u16(kStartIdx));
    poke16(rec + 96, u16(kOwnerIdx));
    poke16(rec + 98, u16(kParentIdx));
    poke16(rec + 100, 300);
    poke32(rec + 84, kIdBlock);
    poke32(kIdBlock, 0);
    poke16(kIdBlock + 4, 11);
    poke16(kIdBlock + 6, 12);
    poke16(kIdBlock + 8, 13);
    poke32(owner + 208, 777);
    // The list: start (kind 1) -> 61 -> 62 -> 63, tags 11, 12, 13.
    const u32 start = object_pool::record(kStartIdx);
    poke16(start + 10, 1);
    poke16(start + 6, u16(kFound[0]));
    for (u32 i = 0; i < 3; ++i) {
      const u32 a = object_pool::record(kFound[i]);
      poke16(a + 10, 2);
      poke16(a + 288, u16(11 + i));
      poke16(a + 6, u16(i < 2 ? kFound[i + 1] : -1));
    }
    // Limits far away, T large (no stretch) unless a case says otherwise.
    for (u32 a : {0x802C1D04u, 0x802C1D0Cu, 0x802C1D18u, 0x802C1D14u}) pokef(a, 1e9f);
    for (u32 a : {0x802C1D08u, 0x802C1D10u, 0x802C1D1Cu}) pokef(a, -1e9f);
    pokef(0x802C1D20u, 1e9f);
    pokef(0x802C1D24u, 16384.0f);
    pokef(0x802C1D28u, 3.0f);
    pokef(0x802C1D2Cu, 16384.0f);
    // Angle 0x1000 of the first record: sine 1111, cosine (entry 0x5000) 2222.
    poke16(object_pool::record(kFound[0]) + 112, 0x1000);
    poke16(kSineTable + 2 * 0x1000, 1111);
    poke16(kSineTable + 2 * 0x5000, 2222);
    stub(kDraw, [this](u32) {
      for (u32 i = 0; i < 9; ++i) drawn[i] = g::rds16(g::r(g::A2) + 2 * i);
      for (u32 i = 0; i < 3; ++i) centroid[i] = s32(g::rd32(g::r(g::A1) + 4 * i));
    });
  }
  void at(u32 i, s32 x, s32 z) {
    const u32 a = object_pool::record(kFound[i]);
    poke32(a + 128, u32(x));
    poke32(a + 132, 0xDEAD);
    poke32(a + 136, u32(z));
  }
  vec point(u32 base) { return {s32(peek32(base)), s32(peek32(base + 4)), s32(peek32(base + 8))}; }
  bool go(u32 word = 0x3400) {
    g::r(g::A0, rec);
    g::r(g::A1, word);
    return run(kStretchedDraw);
  }
};

constexpr matrix kBase = {2222, 0, -1111, 0, 0x4000, 0, 1111, 0, 2222};

TEST_F(StretchedDrawTest, DrawsAtTheCentroidWithTheBaseTurn) {
  at(0, 30, -9);
  at(1, 0, 3);
  at(2, -3, 10);  // sums 27 and 4: centroid (9, 777, 1)
  g::r(g::S2, 0x2222);
  ASSERT_TRUE(go(0x3600));
  EXPECT_EQ(point(kPoint1), (vec{30, 777, -9}));
  EXPECT_EQ(point(kPoint2), (vec{0, 777, 3}));
  EXPECT_EQ(point(kPoint3), (vec{-3, 777, 10}));
  ASSERT_EQ(count(kDraw), 1);
  const auto d = calls_of(kDraw)[0];
  EXPECT_EQ(d.a[0], 300u);
  EXPECT_EQ(d.a[1], kFrameSp + 56);
  EXPECT_EQ(d.a[2], kFrameSp + 32);
  EXPECT_EQ(d.a[3], 0x3600u);
  EXPECT_EQ(peek32(kFrameSp + 16), 0x4000u);  // squash
  EXPECT_EQ(peek32(kFrameSp + 20), 0x4000u);
  EXPECT_EQ(peek32(kFrameSp + 24), 0u);
  EXPECT_EQ(drawn, kBase);
  EXPECT_EQ(centroid, (vec{9, 777, 1}));
  EXPECT_EQ(g::r(g::S2), 0x2222u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(StretchedDrawTest, CentroidTruncatesTowardZero) {
  at(0, -1, 1);
  at(1, -1, 1);
  at(2, 0, 0);  // -2 / 3 is 0, 2 / 3 is 0; -4/3 below
  ASSERT_TRUE(go());
  EXPECT_EQ(centroid, (vec{0, 777, 0}));
  SetUp();
  at(0, -2, 2);
  at(1, -2, 2);
  at(2, 0, 0);
  ASSERT_TRUE(go());
  EXPECT_EQ(centroid, (vec{-1, 777, 1}));
}

TEST_F(StretchedDrawTest, LimitsAndTheOverrunSquash) {
  struct row {
    const char* what;
    float ceiling1, floor1, xceiling3;
    s32 z1, x3;
    s32 z1_after, x3_after;
    u32 squash;
  };
  const row rows[] = {
      {"inside", 1e9f, -1e9f, 1e9f, 5, 5, 5, 5, 0x4000},
      {"at the ceiling", 5.0f, -1e9f, 1e9f, 5, 5, -609920, 5, 0x4000},
      {"below the ceiling", 6.0f, -1e9f, 1e9f, 5, 5, 5, 5, 0x4000},
      {"one below the floor", 1e9f, -600000.0f, 1e9f, -600001, 5, -641280, 5, 16380},
      {"at the floor: overrun 0", 1e9f, -600000.0f, 1e9f, -600000, 5, -641280, 5, 0x4000},
      {"ceiling then floor", 5.0f, -600000.0f, 1e9f, 5, 5, -641280, 5, 0},  // overrun 9920
      {"x of point 3 at its ceiling", 1e9f, -1e9f, 5.0f, 5, 5, 5, 163200, 0x4000},
      {"x of point 3 below", 1e9f, -1e9f, 6.0f, 5, 5, 5, 5, 0x4000},
  };
  for (const auto& c : rows) {
    SetUp();
    pokef(0x802C1D04u, c.ceiling1);
    pokef(0x802C1D08u, c.floor1);
    pokef(0x802C1D14u, c.xceiling3);
    at(0, 0, c.z1);
    at(1, 0, 0);
    at(2, c.x3, 0);
    ASSERT_TRUE(go());
    EXPECT_EQ(s32(peek32(kPoint1 + 8)), c.z1_after) << c.what;
    EXPECT_EQ(s32(peek32(kPoint3)), c.x3_after) << c.what;
    EXPECT_EQ(peek32(kFrameSp + 16), c.squash) << c.what;
    TearDown();
  }
}

TEST_F(StretchedDrawTest, CommonYAndWhatEndsARun) {
  struct row {
    const char* what;
    u16 owner_flags282;
    u32 block_y;
    s16 model;
    u16 parent_flags;
    s16 third_id;
    bool drawn;
    s32 y;  // 0xDEAD0 = not written
  };
  const row rows[] = {
      {"owner y", 0, 0, 300, 0, 13, true, 777},
      {"block y", 0, 555, 300, 0, 13, true, 555},
      {"owner +244 wins", 0x20, 555, 300, 0, 13, true, 888},
      {"model 127", 0, 0, 127, 0, 13, false, 777},
      {"model 128", 0, 0, 128, 0, 13, true, 777},
      {"owner suppresses", 0x10, 0, 300, 0, 13, false, 777},
      {"third not found", 0, 0, 300, 0, 14, false, 0xDEAD0},
      {"release mark from the parent", 0, 0, 300, 0x8000, 13, false, 0xDEAD0},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(owner + 282, c.owner_flags282);
    poke32(owner + 244, 888);
    poke32(kIdBlock, c.block_y);
    poke16(rec + 100, u16(c.model));
    poke16(object_pool::record(kParentIdx) + 8, c.parent_flags);
    poke16(kIdBlock + 8, u16(c.third_id));
    for (u32 p : {kPoint1, kPoint2, kPoint3}) poke32(p + 4, 0xDEAD0);
    at(0, 1, 1);
    at(1, 2, 2);
    at(2, 3, 3);
    ASSERT_TRUE(go());
    EXPECT_EQ(count(kDraw), c.drawn ? 1 : 0) << c.what;
    EXPECT_EQ(s32(peek32(kPoint1 + 4)), c.y) << c.what;
    EXPECT_EQ(s32(peek32(kPoint3 + 4)), c.y) << c.what;
    if (c.parent_flags) {
      EXPECT_EQ(peek16(rec + 8), 0x8000u);
      EXPECT_EQ(peek32(kPoint1), 0u);
    }
    if (c.third_id == 14) {
      EXPECT_EQ(peek32(kPoint2), 2u);  // the earlier points stay written
      EXPECT_EQ(peek32(kPoint3), 0u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(StretchedDrawTest, TheFarthestOffsetTiesToPointTwoThenThree) {
  struct row {
    vec x;  // x of points 1, 2, 3 (z all 0): centroid x 0
    s32 chosen_x;
  };
  const row rows[] = {
      {{0, 3, -3}, 3},   // d2 ties d3: d2
      {{3, 0, -3}, -3},  // d3 ties d1: d3
      {{-3, 3, 0}, 3},   // d2 ties d1: d2
      {{6, -3, -3}, 6},  // d1 farthest
  };
  for (const auto& c : rows) {
    SetUp();
    for (u32 i = 0; i < 3; ++i) at(i, c.x[i], 0);
    ASSERT_TRUE(go());
    EXPECT_EQ(s32(peek32(kFrameSp + 104)), c.chosen_x) << c.x[0] << " " << c.x[1];
    EXPECT_EQ(drawn, kBase);
    TearDown();
  }
}

TEST_F(StretchedDrawTest, ALongOffsetStretchesTheBaseTurn) {
  // z of the points 0, -2, 5: centroid z 1, offsets d1 = -1, d2 = -3, d3 = 4.
  // d3 is the farthest, L = 4 > T = 2; k = 4 * 16384 / 2 = 32768, clamped to
  // 32767; with V = 1, u = (0, 0, 4 * 0.25) = (0, 0, 1). S = diag(16384,
  // 16384, 16383 + 16384 = 32767); R x S scales R's third column by
  // 32767 / 16384: -1111 -> -2221.93 -> -2222 (arithmetic shift), 2222 -> 4443.
  pokef(0x802C1D20u, 2.0f);
  pokef(0x802C1D28u, 1.0f);
  at(0, 0, 0);
  at(1, 0, -2);
  at(2, 0, 5);
  ASSERT_TRUE(go());
  EXPECT_EQ(drawn, (matrix{2222, 0, -2222, 0, 0x4000, 0, 1111, 0, 4443}));
  EXPECT_EQ(calls_of(kDraw)[0].a[2], kFrameSp + 120);
  EXPECT_EQ(s32(peek32(kFrameSp + 112)), 4);  // the chosen offset
}

TEST_F(StretchedDrawTest, AStretchBelowTheClampKeepsItsFactor) {
  // z 0, -2, 5 again with T = 3, U = 6144: k = trunc(4 * 6144 / 3) = 8192;
  // m = 8192 - 16384 = -8192; S[8] = -8192 + 16384 = 8192: column 2 halved.
  pokef(0x802C1D20u, 3.0f);
  pokef(0x802C1D24u, 6144.0f);
  pokef(0x802C1D28u, 1.0f);
  at(0, 0, 0);
  at(1, 0, -2);
  at(2, 0, 5);
  ASSERT_TRUE(go());
  // -1111 * 0.5 = -555.5 -> -556 (arithmetic shift); 2222 * 0.5 = 1111.
  EXPECT_EQ(drawn, (matrix{2222, 0, -556, 0, 0x4000, 0, 1111, 0, 1111}));
}

// An offset with x and z both non-zero, and the four stretch constants
// different from each other and from 0 and 1: every term of the stretch.
// The points of the first case give point 1 the offset (21, 0, -10), of
// length sqrt(541) = 23.26: a threshold of 20.5 stretches, 23.5 does not.
TEST_F(StretchedDrawTest, AnOffsetOffTheAxesStretchesEveryElement) {
  const stretch_test::stretch_consts k = {20.5f, 16000.0f, 0.75f, 12000.0f};
  for (float t : {20.5f, 23.5f}) {
    SetUp();
    pokef(0x802C1D20u, t);
    pokef(0x802C1D24u, k.u);
    pokef(0x802C1D28u, k.v);
    pokef(0x802C1D2Cu, k.w);
    at(0, 30, -9);
    at(1, 0, 3);
    at(2, -3, 10);
    ASSERT_TRUE(go());
    EXPECT_EQ(point(kFrameSp + 104), (vec{21, 0, -10}));
    if (t < 21.0f) {
      EXPECT_EQ(calls_of(kDraw)[0].a[2], kFrameSp + 120);
      EXPECT_EQ(drawn, stretch_test::stretched(2222, 1111, {21, 0, -10}, k));
    } else {
      EXPECT_EQ(calls_of(kDraw)[0].a[2], kFrameSp + 32);
      EXPECT_EQ(drawn, kBase);
    }
    TearDown();
  }
}

}  // namespace
