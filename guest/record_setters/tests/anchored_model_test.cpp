// The model anchored in front of the viewer: the scale on its second axis,
// the builder picked from the table with the caller's angles, the blink of
// a model turned away, and the point at the fixed depth carried into the
// world.
#include <gtest/gtest.h>

#include "guest/record_setters/tests/record_test.h"

using namespace record_setters;

namespace {

constexpr u32 kBuilders = 0x80230300u;
constexpr RecordTest::matrix kBuilt = {1600, -1601, 17, 3200, -3201, 33, -4800, 4801, -49};

class AnchoredModelTest : public RecordTest {
 protected:
  s16 t12 = 0;  // element (1, 2) of the test product
  matrix at_product{}, at_draw{};
  vec point{};
  void SetUp() override {
    RecordTest::SetUp();
    poke32(kBuilders + 16, kAngleMatrix);
    poke32(kBuilders, kRotXYZ);
    stub(kAngleMatrix, [](u32) { put_static(g::r(g::A3), kBuilt); });
    stub(kRotXYZ, [](u32) { put_static(g::r(g::A3), matrix{}); });
    stub(kMatrixProduct, [this](u32) {
      at_product = get_matrix(g::r(g::A1));
      matrix t{};
      t[5] = t12;
      put(g::r(g::A2), t);
    });
    stub(kTransform, [this](u32) {
      point = get_vec(g::r(g::A1));
      put(g::r(g::A3), vec{-1, 2, -3});
    });
    stub(kModelPacket, [this](u32) { at_draw = get_matrix(g::r(g::A2)); });
  }
  static void put_static(u32 at, const matrix& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
  }
  // The caller's arguments: point, scale, three angles, builder index.
  bool go(u32 x, u32 y, u32 scale, u32 a, u32 b, u32 c, u32 n) {
    g::r(g::A0, x);
    g::r(g::A1, y);
    g::r(g::A2, scale);
    g::r(g::A3, a);
    poke32(kStackTop + 16, b);
    poke32(kStackTop + 20, c);
    poke32(kStackTop + 24, n);
    return run(kAnchoredModel);
  }
};

TEST_F(AnchoredModelTest, ScalesTheSecondAxisAndDrawsAtTheFixedDepth) {
  struct scale_case {
    u32 scale;
    std::array<s16, 3> row1;
  };
  // Rows 0 and 2 are the builder's shifted right by 4; row 1 scaled by
  // scale / 16 (rounded toward zero) in Q14.
  const scale_case cases[] = {
      {0x4000, {200, -201, 2}}, {0xABCD4000u, {200, -201, 2}},  // only the low halfword counts
      {0xFFFFFFFFu, {0, 0, 0}},                                 // -1 / 16 is 0, not -1
      {u32(-17), {-1, 0, -1}},  {0x7FFF, {399, -400, 4}},
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(go(u32(-216), 56, c.scale, 0x0001FFFFu, 0x00008000u, 0x12340042u, 0xFFFF0004u));
    const matrix expect = {100, -101, 1, c.row1[0], c.row1[1], c.row1[2], -300, 300, -4};
    EXPECT_EQ(at_product, expect) << c.scale;
    EXPECT_EQ(at_draw, expect) << c.scale;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kAngleMatrix, kMatrixProduct, kTransform, kModelPacket}));
    const auto b = calls_of(kAngleMatrix)[0];
    EXPECT_EQ(b.a[0], 0xFFFFFFFFu);
    EXPECT_EQ(b.a[1], 0xFFFF8000u);
    EXPECT_EQ(b.a[2], 0x42u);
    const auto p = calls_of(kMatrixProduct)[0];
    EXPECT_EQ(p.a[0], kCameraMatrix);
    EXPECT_EQ(p.a[2], b.a[3]);  // the builder's area takes the product
    const auto t = calls_of(kTransform)[0];
    EXPECT_EQ(t.a[0], kViewMatrix);
    EXPECT_EQ(t.a[2], kCameraOrigin);
    EXPECT_EQ(point, (vec{-216, 56, -733}));
    const auto d = calls_of(kModelPacket)[0];
    EXPECT_EQ(d.a[0], 0x7BCu);
    EXPECT_EQ(d.a[1], t.a[3]);
    EXPECT_EQ(d.a[2], p.a[1]);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AnchoredModelTest, TurnedAwayItIsDrawnOnEvenPassesOnly) {
  struct blink_case {
    s16 t12;
    u32 pass;
    bool drawn;
  };
  const blink_case cases[] = {{0, 1, true},  {0, 2, true},   {5, 3, true},
                              {-1, 4, true}, {-1, 5, false}, {-0x8000, 0xFFFFFFFFu, false}};
  for (const auto& c : cases) {
    SetUp();
    t12 = c.t12;
    poke32(kFrameCounter, c.pass);
    ASSERT_TRUE(go(u32(-180), 80, 0x4000, 0, 0, 0, 4));
    EXPECT_EQ(count(kModelPacket), c.drawn ? 1 : 0) << c.t12 << " " << c.pass;
    EXPECT_EQ(count(kTransform), c.drawn ? 1 : 0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // Entry 0 of the table names another builder.
  SetUp();
  ASSERT_TRUE(go(0, 0, 0x4000, 0, 0, 0, 0));
  EXPECT_EQ(count(kRotXYZ), 1);
  EXPECT_EQ(count(kAngleMatrix), 0);
}

using AnchoredModelDeathTest = AnchoredModelTest;

TEST_F(AnchoredModelDeathTest, TableEntryThatNamesNoCodeStopsAtTheCoresTrap) {
  poke32(kBuilders + 4 * 3, 0x00001230u);
  EXPECT_EXIT(go(0, 0, 0x4000, 0, 0, 0, 3), ::testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\] .*0x00001230");
}

}  // namespace
