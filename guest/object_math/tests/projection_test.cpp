// Projection: the eye projection (24-bit differences, the matrix of the
// negated angles used by columns, the near limit, the projection limit,
// truncation) and the object projection through the camera (the object
// and part selectors, the position they pick, the screen mapping and its
// results).
#include <gtest/gtest.h>

#include "guest/object_math/tests/object_math_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace object_math_test;

namespace {

constexpr u32 kEye = 0x80500000u, kAngles = 0x80500010u, kPoint = 0x80500020u, kRecord = 0x80500030u;
constexpr u32 kScreen = 0x80500050u;
// Rows (0, 1, 0), (0, 0, 1), (1, 0, 0): view x = dz, view y = dx, view z = dy.
constexpr mat3 kTurn = {0, 0x4000, 0, 0, 0, 0x4000, 0x4000, 0, 0};

class EyeProjectionTest : public ObjectMathTest {
 protected:
  void SetUp() override {
    ObjectMathTest::SetUp();
    poke32(kEyeScale, kQ14);
    poke32(kEyeFactor, kF256);
    poke32(kEyeLimit, kF1000);
    fill(kRecord - 4, 24, 0xCC);
  }
  std::array<s32, 4> project(const vec3& eye, const vec3& point) {
    put3(kEye, eye);
    put3(kPoint, point);
    g::r(g::A0, kEye);
    g::r(g::A1, kAngles);
    g::r(g::A2, kPoint);
    g::r(g::A3, kRecord);
    EXPECT_TRUE(run(kEyeProject));
    EXPECT_EQ(g::r(g::V0), peek32(kRecord + 12));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return {s32(peek32(kRecord)), s32(peek32(kRecord + 4)), s32(peek32(kRecord + 8)), s32(peek32(kRecord + 12))};
  }
};

}  // namespace

TEST_F(EyeProjectionTest, ProjectsPointsInFrontWithinTheLimit) {
  struct Case {
    const char* what;
    mat3 m;
    u32 limit;
    vec3 eye, point;
    std::array<s32, 4> want;
  } cases[] = {
      {"projected", kIdentity, kF1000, {0, 0, 0}, {100, 50, -400}, {-64, -32, -400, -773}},
      {"difference from the eye", kIdentity, kF1000, {-50, 10, 1000}, {50, 60, 600}, {-64, -32, -400, -773}},
      {"columns of the matrix", kTurn, kF1000, {0, 0, 0}, {100, -400, 50}, {-32, -64, -400, -773}},
      {"truncated toward zero", kIdentity, kF1000, {0, 0, 0}, {101, -101, -400}, {-64, 64, -400, -773}},
      {"z -199 is too near", kIdentity, kF1000, {0, 0, 0}, {7, 8, -199}, {7, 8, -199, 1}},
      {"z -200 is projected", kIdentity, kF1000, {0, 0, 0}, {25, 0, -200}, {-32, 0, -200, -773}},
      {"behind", kIdentity, kF1000, {0, 0, 0}, {7, 8, 500}, {7, 8, 500, 1}},
      {"beyond the limit", kIdentity, kF1000, {0, 0, 0}, {1000, 0, -200}, {1000, 0, -200, 1}},
      {"at the limit", kIdentity, kF1280, {0, 0, 0}, {1000, -1000, -200}, {-1280, 1280, -200, -773}},
      {"y beyond the limit", kIdentity, kF1000, {0, 0, 0}, {0, 1000, -200}, {0, 1000, -200, 1}},
      {"24-bit wrap",
       kIdentity,
       kF1000,
       {0, -2, 0x01000000},
       {0x00800000, 0x00FFFFFF, 0x00000005},
       {-0x00800000, 0x00FFFFFF + 2 - 0x01000000, 5, 1}},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kEyeLimit, c.limit);
    rotation_writes(c.m);
    EXPECT_EQ(project(c.eye, c.point), c.want) << c.what;
    TearDown();
  }
}

// A matrix with no zero, one or symmetric element, a scale and a factor
// that are no powers of two: the view point is the difference from the eye
// as a row vector times the matrix times the scale, each element in turn,
// truncated; the screen point (view x factor) / view z, truncated.
TEST_F(EyeProjectionTest, AFullMatrixScaleAndFactor) {
  const float k = 3.0f / 65536, f = 300.5f;
  pokef(kEyeScale, k);
  pokef(kEyeFactor, f);
  rotation_writes(fixture::kFrameA);
  const std::array<s32, 3> d = {1237, -2081, -7330};
  const auto v = fixture::part_position(d, fixture::kFrameA, {0, 0, 0}, k);
  ASSERT_LT(v[2], -200);
  const s32 x = s32((float(v[0]) * f) / float(v[2])), y = s32((float(v[1]) * f) / float(v[2]));
  EXPECT_EQ(project({100, 200, 300}, {100 + d[0], 200 + d[1], 300 + d[2]}), (std::array<s32, 4>{x, y, v[2], -773}));
}

TEST_F(EyeProjectionTest, TheMatrixIsThatOfTheNegatedAnglesAsSignedHalfwords) {
  rotation_writes(kIdentity);
  poke16(kAngles, 0x0001);
  poke16(kAngles + 2, 0x8000);
  poke16(kAngles + 4, 0xFFFF);
  project({0, 0, 0}, {0, 0, -1000});
  ASSERT_EQ(rotations.size(), 1u);
  EXPECT_EQ(rotations[0][0], 0xFFFFFFFFu);
  EXPECT_EQ(rotations[0][1], 0xFFFF8000u);
  EXPECT_EQ(rotations[0][2], 1u);
  EXPECT_EQ(rotations[0][3], kStackTop - 48 + 16);
}

namespace {

class ObjectProjectionTest : public ObjectMathTest {
 protected:
  std::vector<u32> projected;  // the point addresses given to the camera
  std::array<s32, 4> camera{0, 0, -400, -773};

  void SetUp() override {
    ObjectMathTest::SetUp();
    projected.clear();
    camera = {0, 0, -400, -773};
    parts_pool();
    stub(kCameraProject, [this](u32) {
      projected.push_back(g::r(g::A0));
      for (u32 i = 0; i < 4; ++i) g::wr32(g::r(g::A1) + 4 * i, u32(camera[i]));
    });
    fill(kScreen, 8, 0xCC);
  }
  s32 project(s32 object, s32 part) {
    g::r(g::A0, u32(object));
    g::r(g::A1, u32(part));
    g::r(g::A2, kScreen);
    EXPECT_TRUE(run(kObjectProject));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
};

}  // namespace

TEST_F(ObjectProjectionTest, SelectorsNameObjectsAndParts) {
  struct Case {
    const char* what;
    s32 object, part;
    u32 current;
    u32 point;  // 0: not found
  } cases[] = {
      {"an object", 10, 0, rec(11), rec(10) + OBJ_WORLD_POS},
      {"its part", 10, 3, rec(11), rec(11) + PART_POS},
      {"a part after a record of kind 1", 10, 5, rec(11), rec(13) + PART_POS},
      {"the next object ends the search", 10, 7, rec(11), 0},
      {"a part names its head", 11, 0, rec(11), rec(10) + OBJ_WORLD_POS},
      {"a part's sibling", 13, 3, rec(11), rec(11) + PART_POS},
      {"a kind that is no object", 20, 0, rec(11), 0},
      {"a record of another kind ends the search", 14, 9, rec(11), 0},
      {"the end of the list ends the search", 30, 1, rec(11), 0},
      {"selector 0 is record 0", 0, 0, rec(11), rec(0) + OBJ_WORLD_POS},
      {"the current object itself, a part", -1, 0, rec(11), rec(11) + OBJ_WORLD_POS},
      {"the current part has no parts", -1, 3, rec(11), 0},
      {"a part of the current object", -1, 5, rec(10), rec(13) + PART_POS},
      {"selectors are 16-bit", 0x1000A, 0x20003, rec(11), rec(11) + PART_POS},
      {"a negative 16-bit selector", 0xFFFF, 0, rec(14), rec(14) + OBJ_WORLD_POS},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kCurrentObject, c.current);
    const s32 v = project(c.object, c.part);
    if (c.point) {
      EXPECT_EQ(v, 0) << c.what;
      EXPECT_EQ(projected, std::vector<u32>{c.point}) << c.what;
    } else {
      EXPECT_EQ(v, -2) << c.what;
      EXPECT_TRUE(projected.empty()) << c.what;
      EXPECT_EQ(peek32(kScreen), 0xCCCCCCCCu) << c.what;
    }
    TearDown();
  }
}

TEST_F(ObjectProjectionTest, TheScreenPointAndWhetherItIsOnTheScreen) {
  struct Case {
    s32 x, y, visibility;
    s32 result;
    s32 sx, sy;  // written unless the result is -2
  } cases[] = {
      {0, 0, -773, 0, 320, 240},     {-320, 240, -773, 0, 0, 0},   {319, -239, -773, 0, 639, 479},
      {-321, 0, -773, -1, -1, 240},  {320, 0, -773, -1, 640, 240}, {0, 241, -773, -1, 320, -1},
      {0, -240, -773, -1, 320, 480}, {0, 0, 1, -2, 0, 0},          {0, 0, 0, -2, 0, 0},
      {5, 5, -1, 0, 325, 235},
  };
  for (const auto& c : cases) {
    SetUp();
    camera = {c.x, c.y, -400, c.visibility};
    EXPECT_EQ(project(10, 0), c.result) << c.x << "," << c.y;
    if (c.result == -2) {
      EXPECT_EQ(peek32(kScreen), 0xCCCCCCCCu);
      EXPECT_EQ(peek32(kScreen + 4), 0xCCCCCCCCu);
    } else {
      EXPECT_EQ(s32(peek32(kScreen)), c.sx) << c.x;
      EXPECT_EQ(s32(peek32(kScreen + 4)), c.sy) << c.y;
    }
    TearDown();
  }
}

// The selectors' steps laid with words of their own, distinct for each
// step, so that a step's words charged with another step show: each the
// step's estimate and a share of the test's own (F first, C, CN the
// current object's, K the kind's, O the owner's next index, H the chain's
// start, WK, WN the walk's).
namespace own {
constexpr int F = 7, C = 11, CN = 13, K = 17, O = 19, H = 23, WK = 29, WN = 31;
}
constexpr gx::step kSelectorTestSteps[] = {
    {.name = "selector_test", .fixed = 4 + own::F}, {.name = "current", .fixed = 3 + own::C},
    {.name = "current_next", .fixed = 4 + own::CN}, {.name = "search_kind", .fixed = 8 + own::K},
    {.name = "owner_next", .fixed = 6 + own::O},    {.name = "chain_start", .fixed = 3 + own::H},
    {.name = "walk_kind", .fixed = 10 + own::WK},   {.name = "walk_next", .fixed = 5 + own::WN}};
constexpr int kSelectorTestWords = 43 + own::F + own::C + own::CN + own::K + own::O + own::H + own::WK + own::WN;
constexpr gx::layout kSelectorTest =
    gx::lay_out({.first = 0x80700000u, .last = 0x80700000u + 4u * (kSelectorTestWords - 1)}, kSelectorTestSteps);

// The index the selectors resolve to, or -99 for none.
static s32 selected_index(s32 object, s32 part) {
  const object_math::selection s = object_math::resolve_selectors<kSelectorTest>(object, part);
  return s.ok ? s.index : -99;
}

// The part walk's indices on both sides of the pool's end, from an object
// (its next index) and from a part (its owner): the pool's last record is
// found, or opens the chain; an index past the pool, or below 0 other than
// -1, ends the walk as the end marker does or opens no chain (-99), though
// the record past the pool would give a find of its own.
TEST_F(EyeProjectionTest, PartWalkIndicesAtThePoolsEnd) {
  using namespace object_pool;
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool_bounds::lay_walk_from_object(e.index);
    EXPECT_EQ(selected_index(10, 6), e.in_pool ? s32(399) : -99);
    TearDown();
    SetUp();
    pool_bounds::lay_walk_from_part(e.index);
    EXPECT_EQ(selected_index(20, 6), e.in_pool ? s32(21) : -99);
    TearDown();
  }
}

// The words a path of the selectors declares left out.
static int g_left_out = 0;
static void count_left_out(int words, u32, u32) { g_left_out += words; }

// What the selectors charge, from their steps, each with the test's own
// words above: 4 + F first; the current object 3 + C more, and 4 + CN
// after its next index; an object given by index 8 + K after its kind, a
// part's owner 6 + O more, and 3 + H before the walk (an owner outside the pool too: the walk starts
// at its end); 10 + WK after each walked record's kind and 5 + WN on each
// pass that goes on to the next index. What a path leaves out it declares:
// the current object's 7 + C + CN words, the search's 17 + K + O + H from a
// pool record, the walk's pass of 15 + WK + WN or the rest of it; so that
// every path accounts for 43 words and all the shares, a pass that goes on
// for its 15 + WK + WN once more.
TEST_F(EyeProjectionTest, SelectorCharges) {
  using namespace object_pool;
  const int F = own::F, C = own::C, CN = own::CN, K = own::K, O = own::O, H = own::H, WK = own::WK, WN = own::WN;
  const int current = 7 + C + CN, search = 17 + K + O + H, pass = 15 + WK + WN;
  struct row {
    const char* what;
    bool from_part;
    s16 edge;
    s32 object, part, want, charged, left_out;
  };
  const row rows[] = {
      {"current object, part 0", false, 399, -1, 0, 10, 4 + F + 3 + C, search + (4 + CN) + pass},
      {"current object, found on the first pass", false, 399, -1, 6, 399, 4 + F + current + 10 + WK, search + (5 + WN)},
      {"current object, next index past the pool", false, 400, -1, 6, -99, 4 + F + current, search + pass},
      {"object, part 0", false, 399, 10, 0, 10, 4 + F + 8 + K, current + (6 + O) + (3 + H) + pass},
      {"object, found on the first pass", false, 399, 10, 6, 399, 4 + F + 8 + K + 3 + H + 10 + WK,
       current + (6 + O) + (5 + WN)},
      {"object, next index -2", false, -2, 10, 6, -99, 4 + F + 8 + K + 3 + H, current + (6 + O) + pass},
      {"part, part 0 is the owner as it stands", true, 0x7FFF, 20, 0, 0x7FFF, 4 + F + 8 + K,
       current + (6 + O) + (3 + H) + pass},
      {"part, found on the first pass", true, 399, 20, 6, 21, 4 + F + search + 10 + WK, current + (5 + WN)},
      {"part, not found: one pass goes on, the end marker", true, 399, 20, 9, -99, 4 + F + search + pass,
       current + pass},
      {"part, owner past the pool", true, 400, 20, 6, -99, 4 + F + search, current + pass},
  };
  for (const row& r : rows) {
    SetUp();
    if (r.from_part)
      pool_bounds::lay_walk_from_part(r.edge);
    else
      pool_bounds::lay_walk_from_object(r.edge);
    poke16(record(10) + REC_INDEX, 10);
    poke32(kCurrentObject, record(10));
    kq_budget = 1 << 20;
    void (*const check_hook)(int, u32, u32) = gx::left_out_seen;
    gx::left_out_seen = count_left_out;
    g_left_out = 0;
    EXPECT_EQ(selected_index(r.object, r.part), r.want) << r.what;
    gx::left_out_seen = check_hook;
    EXPECT_EQ((1 << 20) - kq_budget, r.charged) << r.what;
    EXPECT_EQ(g_left_out, r.left_out) << r.what;
    TearDown();
  }
}
