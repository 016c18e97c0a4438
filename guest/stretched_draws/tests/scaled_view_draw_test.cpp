// The shared scaled draw: the point pulled from the view origin by the draw
// word over the divisor (truncated toward zero), the rows or columns scaled
// with whole-word or halfword factors, the matrix passed as it is at unit
// scale, and the builder's arguments.
#include <gtest/gtest.h>

#include <array>

#include "guest/stretched_draws/stretched_draws.h"
#include "guest/testing/routine_test.h"

using namespace stretched_draws;

namespace {

using matrix = std::array<s16, 9>;
constexpr u32 kPos = 0x80200000u, kMat = 0x80200020u;
constexpr u32 kTwo = 0x40000000u;  // the divisor 2.0
constexpr u32 kFrameSp = 0x803F0000u - 80;
constexpr matrix kM = {-3, 100, 200, 300, 400, 500, 600, 700, -800};

class ScaledViewDrawTest : public GuestRoutineTest {
 protected:
  std::array<s32, 3> moved{};
  matrix drawn{};
  void SetUp() override {
    GuestRoutineTest::SetUp();
    pokef(kDrawDivisor, 2.0f);
    ASSERT_EQ(peek32(kDrawDivisor), kTwo);
    for (u32 i = 0; i < 9; ++i) poke16(kMat + 2 * i, u16(kM[i]));
    stub(kModelPacketParam, [this](u32) {
      for (u32 i = 0; i < 3; ++i) moved[i] = s32(g::rd32(g::r(g::A1) + 4 * i));
      for (u32 i = 0; i < 9; ++i) drawn[i] = g::rds16(g::r(g::A2) + 2 * i);
    });
  }
  bool go(u32 model, std::array<s32, 3> origin, std::array<s32, 3> p, u32 word, u32 sx, u32 sz, u32 columns) {
    for (u32 i = 0; i < 3; ++i) {
      poke32(kCameraOrigin + 4 * i, u32(origin[i]));
      poke32(kPos + 4 * i, u32(p[i]));
    }
    g::r(g::A0, model);
    g::r(g::A1, kPos);
    g::r(g::A2, kMat);
    g::r(g::A3, word);
    poke32(kStackTop + 16, sx);
    poke32(kStackTop + 20, sz);
    poke32(kStackTop + 24, columns);
    return run(kScaledDraw);
  }
};

TEST_F(ScaledViewDrawTest, ThePointIsPulledFromTheViewOrigin) {
  struct row {
    std::array<s32, 3> origin, point;
    u32 word;
    std::array<s32, 3> moved;
    u32 param;
  };
  const row rows[] = {
      {{100, 0, -50}, {1000, 8, -60}, 4, {1900, 16, -70}, 4},       // factor 2
      {{100, 0, -50}, {1000, 8, -60}, 2, {1000, 8, -60}, 2},        // factor 1
      {{100, 7, -50}, {1000, 8, -60}, 0, {100, 7, -50}, 0},         // factor 0: the origin
      {{10, -1, 0}, {5, -4, 3}, 1, {7, -2, 1}, 1},                  // 7.5, -2.5, 1.5 truncated
      {{0, 0, 0}, {0, 0, 0}, 0xFFFF0002u, {0, 0, 0}, 2},            // low 16 bits are the parameter
      {{0, 0, 0}, {0, 0, 0}, 0x00008000u, {0, 0, 0}, 0xFFFF8000u},  // sign-extended
  };
  for (const auto& c : rows) {
    SetUp();
    ASSERT_TRUE(go(0x12348123u, c.origin, c.point, c.word, 0x4000, 0x4000, 0));
    EXPECT_EQ(moved, c.moved) << std::hex << c.word;
    const auto d = calls_of(kModelPacketParam);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].a[0], 0xFFFF8123u);
    EXPECT_EQ(d[0].a[1], kFrameSp + 32);
    EXPECT_EQ(d[0].a[2], kMat);
    EXPECT_EQ(d[0].a[3], c.param);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ScaledViewDrawTest, RowsOrColumnsAreScaled) {
  struct row {
    u32 sx, sz, columns;
    bool copy;
    matrix m;
  };
  const row rows[] = {
      {0x4000, 0x4000, 0, false, kM},
      {0x4000, 0x4000, 1, false, kM},
      {0x4000, 0x2000, 0, true, {-3, 100, 200, 300, 400, 500, 300, 350, -400}},
      // rows take whole words (0x10000 = 4.0); -3 * 0.5 shifts to -2
      {0x2000, 0x10000, 0, true, {-2, 50, 100, 300, 400, 500, 2400, 2800, -3200}},
      // columns take the low halfwords: 0x2000 = 0.5 and 0x8000 = -2.0
      {0x12342000u, 0xFFFF8000u, 7, true, {-2, 100, -400, 150, 400, -1000, 300, 700, 1600}},
      {0x00014000u, 0x4000, 1, true, kM},  // not unit as a word, unit as a halfword
  };
  for (const auto& c : rows) {
    SetUp();
    ASSERT_TRUE(go(200, {0, 0, 0}, {0, 0, 0}, 2, c.sx, c.sz, c.columns));
    EXPECT_EQ(drawn, c.m) << std::hex << c.sx << " " << c.sz << " " << c.columns;
    EXPECT_EQ(calls_of(kModelPacketParam)[0].a[2], c.copy ? kFrameSp + 48 : kMat);
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(s16(peek16(kMat + 2 * i)), kM[i]);  // the given matrix stays
    TearDown();
  }
}

}  // namespace
