// The hanging object with the view test: its own constants on both paths,
// the box around the object (bounds included, 24-bit differences), the
// direction from the view matrix, the reference points (near distance, far
// distance and cosine limit, the first visible one ends the test), the
// result halfword and the draw decision.
#include "guest/hanging_objects/tests/hanging_objects_test.h"

using namespace hanging_test;

namespace {

constexpr u32 kFrame = 0x800E5D80u;
constexpr u32 kViewFactor = 0x802C1BD0u, kNear = 0x802C1BD4u, kFar = 0x802C1BD8u, kCosLimit = 0x802C1BDCu;
constexpr u32 kPoints = 0x80135E00u;
constexpr u32 kSp = 0x803F0000u - 168;  // the routine's frame

class ViewTestedHangingObjectTest : public HangingTest {
 protected:
  void SetUp() override {
    HangingTest::SetUp();
    setup(0x802C1B68u);
    // Hanging on nothing at (1000, 2000, 3000) with the identity matrix.
    stub(prog::kAngleMatrix, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kIdentity[i]));
    });
    words(kRec + OBJ_LOCAL_POS, {1000, 2000, 3000});
    pokef(kViewFactor, 1.0f / 16384);
    pokef(kNear, 1.0f);
    pokef(kFar, 1000000.0f);
    pokef(kCosLimit, 0.5f);
    world = {0, 0, 0, 0, 0, 0, -16384, 0, 0};  // the view direction w = (16384, 0, 0)
    // Twelve points that cannot be seen: behind the view (c = -0.6).
    for (u32 i = 0; i < 12; ++i) point(i, {-3, 4, 0});
    view({100000, 0, 0});
  }
  // The view origin at the object's position plus d.
  void view(std::vector<s32> d) { words(prog::kCameraOrigin, {1000 + d[0], 2000 + d[1], 3000 + d[2]}); }
  // Reference point i at the view's offset (100000, 0, 0) plus q.
  void point(u32 i, std::vector<s32> q) { words(kPoints + 12 * i, {100000 + q[0], q[1], q[2]}); }
  s16 visible() { return s16(peek16(kRec + OBJ_DRAW_SELECT)); }
};

TEST_F(ViewTestedHangingObjectTest, BoxAroundTheObject) {
  struct Case {
    std::vector<s32> d;
    bool inside;
  } cases[] = {
      {{33011, 0, 0}, true},      {{-33011, 0, 0}, true},   {{33012, 0, 0}, false}, {{-33012, 0, 0}, false},
      {{0, -12823, 0}, true},     {{0, -12824, 0}, false},  {{0, 66521, 0}, true},  {{0, 66522, 0}, false},
      {{0, 0, -214888}, true},    {{0, 0, -214889}, false}, {{0, 0, 48016}, true},  {{0, 0, 48017}, false},
      {{0x00FFFFFF, 0, 0}, true},  // the difference wraps at 24 bits: -1
  };
  for (const Case& c : cases) {
    SetUp();
    view(c.d);
    world = {0, 0, 0, 0, 0, 0, 16384, 0, 0};  // w = (-16384, 0, 0): every point lies behind
    poke16(kRec + OBJ_DRAW_SELECT, 0x7777);
    go(kFrame);
    EXPECT_EQ(count(prog::kMatrixProduct), c.inside ? 0 : 1) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    EXPECT_EQ(visible(), c.inside ? 0 : -1) << c.d[0] << " " << c.d[1] << " " << c.d[2];
    EXPECT_EQ(count(prog::kModelPacket), c.inside ? 1 : 0);
    TearDown();
  }
}

TEST_F(ViewTestedHangingObjectTest, OffsetTurnsIntoTheObjectsAxes) {
  // The world matrix's rows are the object's axes: a quarter turn about z
  // puts a view 40000 along world y at +40000 on the object's x (inside).
  stub(prog::kAngleMatrix, [](u32) {
    const s16 m[9] = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
    for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(m[i]));
  });
  view({0, 30000, 0});
  go(kFrame);
  EXPECT_EQ(count(prog::kMatrixProduct), 0);
  SetUp();
  stub(prog::kAngleMatrix, [](u32) {
    const s16 m[9] = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
    for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(m[i]));
  });
  view({0, 40000, 0});
  go(kFrame);
  EXPECT_EQ(count(prog::kMatrixProduct), 1);
  const auto p = calls_of(prog::kMatrixProduct)[0];
  EXPECT_EQ(p.a[0], kSp + 40);
  EXPECT_EQ(p.a[1], prog::kViewMatrix);
  EXPECT_EQ(p.a[2], kSp + 64);
  // The transpose of W is what the product gets.
  std::vector<s16> t;
  for (u32 i = 0; i < 9; ++i) t.push_back(s16(peek16(kSp + 40 + 2 * i)));
  EXPECT_EQ(t, (std::vector<s16>{0, -16384, 0, 16384, 0, 0, 0, 0, 16384}));
}

TEST_F(ViewTestedHangingObjectTest, ReferencePoints) {
  struct Case {
    const char* what;
    std::vector<s32> q;  // point 5 (the others cannot be seen)
    float near_d, far_d, limit;
    std::vector<s16> w_row;  // the product's third row
    bool seen;
  } cases[] = {
      {"ahead", {3, 4, 0}, 1, 1000000, 0.5f, {-16384, 0, 0}, true},
      {"behind", {-3, 4, 0}, 1, 1000000, 0.5f, {-16384, 0, 0}, false},
      {"exactly at the near distance", {-3, 4, 0}, 5, 1000000, 0.5f, {-16384, 0, 0}, true},
      {"just beyond the near distance", {-3, 4, 0}, 4.99f, 1000000, 0.5f, {-16384, 0, 0}, false},
      {"beyond far, inside the cone", {3, 4, 0}, 1, 4, 0.5f, {-16384, 0, 0}, true},
      {"beyond far, outside the cone", {3, 4, 0}, 1, 4, 0.7f, {-16384, 0, 0}, false},
      // c = 49152 / 81920, the single nearest 0.6: on the limit counts as inside
      {"beyond far, on the cone's edge", {3, 4, 0}, 1, 4, 0.6f, {-16384, 0, 0}, true},
      {"exactly at far: judged by c >= 0", {3, 4, 0}, 1, 5, 0.7f, {-16384, 0, 0}, true},
      {"no direction", {-3, 4, 0}, 1, 1000000, 0.5f, {0, 0, 0}, true},
      {"side on: c = 0", {0, 4, 0}, 1, 1000000, 0.5f, {-16384, 0, 0}, true},
      // Off every axis: w = (2000, -3000, 6000), |w| = 7000; q = (2, 3, 6),
      // |q| = 7 beyond far: c = (4000 - 9000 + 36000) / 49000 = 0.6327.
      {"off every axis, inside the cone", {2, 3, 6}, 1, 4, 0.63f, {-2000, 3000, -6000}, true},
      {"off every axis, outside the cone", {2, 3, 6}, 1, 4, 0.64f, {-2000, 3000, -6000}, false},
      // q = (6, 2, -3) within far: 12000 - 6000 - 18000 < 0.
      {"off every axis, behind", {6, 2, -3}, 1, 1000000, 0.5f, {-2000, 3000, -6000}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    point(5, c.q);
    pokef(kNear, c.near_d);
    pokef(kFar, c.far_d);
    pokef(kCosLimit, c.limit);
    world = {0, 0, 0, 0, 0, 0, c.w_row[0], c.w_row[1], c.w_row[2]};
    poke16(kRec + OBJ_DRAW_SELECT, 0x7777);
    go(kFrame);
    EXPECT_EQ(visible(), c.seen ? 0 : -1) << c.what;
    EXPECT_EQ(count(prog::kModelPacket), c.seen ? 1 : 0) << c.what;
    TearDown();
  }
}

TEST_F(ViewTestedHangingObjectTest, OnlyTheTwelfthPointCounts) {
  point(11, {3, 4, 0});
  go(kFrame);
  EXPECT_EQ(visible(), 0);
  SetUp();
  poke32(kPoints + 12 * 12, 100003);  // a thirteenth entry is not read
  poke32(kPoints + 12 * 12 + 4, 4);
  go(kFrame);
  EXPECT_EQ(visible(), -1);
  // The next call starts from 0 again.
  view({0, 0, 0});
  go(kFrame);
  EXPECT_EQ(visible(), 0);
}

TEST_F(ViewTestedHangingObjectTest, PausedTestsEndingKeepsTheResult) {
  poke16(prog::kPause, 1);
  go(kFrame);
  EXPECT_EQ(visible(), -1);
  EXPECT_EQ(count(prog::kModelPacket), 0);
  SetUp();
  stub(prog::kObjectUpdate, [](u32) { g::wr32(g::r(g::A0), 0x08000000u); });
  poke16(kRec + OBJ_DRAW_SELECT, 0x7777);
  go(kFrame);
  EXPECT_EQ(peek16(kRec + OBJ_DRAW_SELECT), 0x7777u);
  EXPECT_EQ(peek16(kRec + object_pool::REC_FLAGS), 0x8000u);
  EXPECT_EQ(count(prog::kModelPacket), 0);
}

TEST_F(ViewTestedHangingObjectTest, OwnConstantsOnTheCarrierPath) {
  words(kRec + OBJ_LOCAL_POS, {10, 20, 30});
  poke16(kRec + OBJ_PARENT_INDEX, u16(kParentIdx));
  poke16(kRec + OBJ_PARENT_PART, u16(kCarrierIdx));
  halves(kCarrier + PART_MATRIX, {0, 16384, 0, -16384, 0, 0, 0, 0, 16384});
  std::vector<s16> w{4, 7, 2, 1, 0, 0, 3, 12, 4};
  stub(prog::kMatrixProduct, [&](u32) {
    for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A2) + 2 * i, u16(w[i]));
    w = {0, 0, 0, 0, 0, 0, -16384, 0, 0};  // the view test's product next
  });
  view({0, 0, 0});
  go(kFrame);
  EXPECT_EQ(words_at(kRec + OBJ_WORLD_POS), (std::vector<s32>{-47, 28, 69}));
  EXPECT_EQ(halves_at(kRec + OBJ_WORLD_ANGLES, 3), (std::vector<s16>{1200, 550, 450}));
}

TEST_F(ViewTestedHangingObjectTest, DrawLimitWhenVisible) {
  for (auto [model, drawn] : {std::pair{127, false}, {128, true}, {-1, false}}) {
    SetUp();
    view({0, 0, 0});
    poke16(kRec + OBJ_MODEL, u16(model));
    go(kFrame);
    EXPECT_EQ(visible(), 0);
    EXPECT_EQ(count(prog::kModelPacket), drawn ? 1 : 0) << model;
    TearDown();
  }
}

}  // namespace
