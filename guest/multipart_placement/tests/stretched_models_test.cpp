// The three-point wrappers: the middle point slot is published on every call;
// the effect model is drawn at the centroid of the three slots, stretched
// toward the farthest point when the spread passes the threshold.
#include "guest/multipart_placement/tests/placement_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/fixture_values.h"

using namespace plt;

namespace {

struct stretcher {
  u32 routine, step, consts, last;
};
constexpr stretcher kOwn{0x80062780u, kPartStep, 0x802C07A4u, 0x80062D60u};
constexpr stretcher kSecond{0x800609F4u, kBlendedPart, 0x802C0768u, 0x80061004u};
constexpr u32 kSp = 0x803F0000u - 120;

class StretchedModelsTest : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    for (u32 step : {kPartStep, kBlendedPart})
      stub(step, [](u32) {
        g::wr32(g::r(g::A0) + PART_POS, 30);
        g::wr32(g::r(g::A0) + PART_POS + 8, u32(-30));
      });
    // T 100, K 12288, N 1, E 16384 in both blocks.
    for (u32 c : {kOwn.consts, kSecond.consts}) {
      pokef(c, 100.0f);
      pokef(c + 4, 12288.0f);
      pokef(c + 8, 1.0f);
      pokef(c + 12, 16384.0f);
    }
    set_mat(kObj + OBJ_WORLD_MATRIX, kQuarter);
    poke16(kObj + OBJ_MODEL, 700);
    poke16(kObj + OBJ_PARENT_INDEX, kObjIndex);  // the second object is the object itself
    poke16(kObj + OBJ_PARENT_PART, 0xFFFF);
    poke32(kObj + OBJ_WORLD_POS + 4, 0);
    poke32(kObj + OBJ_ALT_HEIGHT, 4);
    points({0, 0, 0}, {0, 0, 0});
  }
  // Slots 1 and 3; slot 2 comes from the part (30, height, -30).
  void points(vec3 p1, vec3 p3) {
    set_pos(kPointSlot1, p1);
    set_pos(kPointSlot3, p3);
  }
};

TEST_F(StretchedModelsTest, SlotTwoAndTheEffectTests) {
  struct own_case {
    s16 selector, part_model, model;
    u16 flags;
    bool drawn;
    s32 want_y;
  };
  const own_case cases[] = {
      {-1, 200, 700, 0, false, 0}, {0, 127, 700, 0, false, 0},    {0, 200, 127, 0, false, 0},
      {0, 200, 128, 0, true, 0},   {0, 200, 700, 0x10, false, 0}, {0, 200, 700, 0x20, true, 4},
  };
  for (const own_case& k : cases) {
    SetUp();
    poke16(kObj + OBJ_DRAW_SELECT, u16(k.selector));
    poke16(kPart + PART_MODEL, u16(k.part_model));
    poke16(kObj + OBJ_MODEL, u16(k.model));
    poke16(kObj + OBJ_DRAW_FLAGS, k.flags);
    const u32 divides = kq_n_divides;
    run_part(kOwn.routine);
    // The centroid's signed division by 3 on each axis, only past the tests.
    EXPECT_EQ(kq_n_divides - divides, k.drawn ? 3u : 0u);
    EXPECT_EQ(get_pos(kPointSlot2), (vec3{30, k.want_y, -30}));
    EXPECT_EQ(calls()[0].addr, kOwn.step);
    ASSERT_EQ(packets.size(), k.drawn ? 1u : 0u);
    if (k.drawn) {
      EXPECT_EQ(packets[0].model, u32(k.model));
    }
    TearDown();
  }

  constexpr s32 kSecondIndex = 25;
  struct second_case {
    s16 anchor, anchor_part, model;
    u16 flags;
    bool drawn;
  };
  const second_case seconds[] = {
      {-1, -1, 700, 0, false},           {kSecondIndex, 7, 700, 0, false},
      {kSecondIndex, -1, 700, 0, true},  {kSecondIndex, kSecondIndex, 700, 0, true},
      {kSecondIndex, -1, 127, 0, false}, {kSecondIndex, -1, 700, 0x10, false},
  };
  for (const second_case& k : seconds) {
    SetUp();
    fill(rec(kSecondIndex), 696, 0);
    poke16(kObj + OBJ_DRAW_SELECT, 0xFFFF);  // not read by this wrapper
    poke16(kObj + OBJ_PARENT_INDEX, u16(k.anchor));
    poke16(kObj + OBJ_PARENT_PART, u16(k.anchor_part));
    poke16(rec(kSecondIndex) + OBJ_MODEL, u16(k.model));
    poke16(rec(kSecondIndex) + OBJ_DRAW_FLAGS, k.flags);
    run_part(kSecond.routine);
    EXPECT_EQ(get_pos(kPointSlot2), (vec3{30, 0, -30}));
    EXPECT_EQ(calls()[0].addr, kSecond.step);
    ASSERT_EQ(packets.size(), k.drawn ? 1u : 0u) << k.anchor << " " << k.anchor_part;
    if (k.drawn) {
      EXPECT_EQ(packets[0].model, 700u);
      EXPECT_EQ(packets[0].mat_addr, kObj + OBJ_WORLD_MATRIX);  // the object's matrix all the same
    }
    TearDown();
  }
}

TEST_F(StretchedModelsTest, CentroidAndFarthestPoint) {
  struct pick_case {
    const char* what;
    vec3 p1, p3;
    vec3 centre, chosen;
  };
  // Slot 2 is (30, 0, -30).
  const pick_case cases[] = {
      {"all equal: point 1", {30, 0, -30}, {30, 0, -30}, {30, 0, -30}, {0, 0, 0}},
      {"centroid truncates toward zero", {-31, -2, -30}, {-30, 0, -31}, {-10, 0, -30}, {40, 0, 0}},
      {"equal lengths: point 1", {33, 3, -30}, {27, -3, -30}, {30, 0, -30}, {3, 3, 0}},
      {"points 2 and 3 tie: point 2", {30, 10, -30}, {30, 20, -30}, {30, 10, -30}, {0, -10, 0}},
      {"point 3 farthest", {29, 0, -30}, {60, 0, -30}, {39, 0, -30}, {21, 0, 0}},
      {"a wrapped square never wins", {30, 0, 50000 - 30}, {30, 0, -30 - 50000}, {30, 0, -30}, {0, 0, 0}},
  };
  for (const stretcher& st : {kOwn, kSecond}) {
    for (const pick_case& k : cases) {
      SetUp();
      pokef(st.consts, 1e9f);  // never stretched
      points(k.p1, k.p3);
      run_part(st.routine);
      ASSERT_EQ(packets.size(), 1u) << k.what;
      EXPECT_EQ(packets[0].pos_addr, kSp + 16);
      EXPECT_EQ(packets[0].pos, k.centre) << k.what;
      EXPECT_EQ(get_pos(kSp + 64), k.chosen) << k.what;
      EXPECT_EQ(packets[0].mat_addr, kObj + OBJ_WORLD_MATRIX);
      EXPECT_EQ(packets[0].ra, st.last - 0x0Cu);
      TearDown();
    }
  }
}

TEST_F(StretchedModelsTest, StretchAlongTheFarthestOffset) {
  struct stretch_case {
    const char* what;
    float limit, factor;
    vec3 p1, p3;
    mat9 want;
  };
  // Offsets from the centroid (158, 0, -30): d3 = (256, 0, 0) is the farthest.
  const stretch_case cases[] = {
      {"1.5 along x", 128.0f, 12288.0f, {30, 0, -30}, {414, 0, -30}, {0, 0x4000, 0, -0x6000, 0, 0, 0, 0, 0x4000}},
      {"clamped to 32767", 128.0f, 49152.0f, {30, 0, -30}, {414, 0, -30}, {0, 0x4000, 0, -32767, 0, 0, 0, 0, 0x4000}},
      {"clamped to -32767", 128.0f, -49152.0f, {30, 0, -30}, {414, 0, -30}, {0, 0x4000, 0, 32767, 0, 0, 0, 0, 0x4000}},
      {"below zero: equal points stretch by nothing", -1.0f, 12288.0f, {30, 0, -30}, {30, 0, -30}, kQuarter},
  };
  for (const stretcher& st : {kOwn, kSecond}) {
    for (const stretch_case& k : cases) {
      SetUp();
      pokef(st.consts, k.limit);
      pokef(st.consts + 4, k.factor);
      points(k.p1, k.p3);
      const u32 mults = kq_n_mults, divides = kq_n_divides;
      run_part(st.routine);
      // Three squared offsets of three products, then 3 for each of the 9
      // elements of the turned stretch matrix; the centroid's three divisions.
      EXPECT_EQ(kq_n_mults - mults, 9u + 27u) << k.what;
      EXPECT_EQ(kq_n_divides - divides, 3u) << k.what;
      ASSERT_EQ(packets.size(), 1u) << k.what;
      EXPECT_EQ(packets[0].mat_addr, kSp + 80) << k.what;
      EXPECT_EQ(packets[0].mat, k.want) << k.what;
      TearDown();
    }
  }
}

// Every term of each copy's stretch: its own four constants (none 1 or a
// power of two, different from the other copy's), an object matrix with no
// 0, 1 or symmetric pair, and points off every axis.
TEST_F(StretchedModelsTest, EachCopyThroughItsOwnConstantsOnFullFrames) {
  struct consts {
    float t, k, n, e;
  };
  const consts own = {700.0f, 4000.0f, 0.875f, 15011.0f}, second = {650.0f, 3500.0f, 1.125f, 14009.0f};
  for (const stretcher& st : {kOwn, kSecond}) {
    SetUp();
    for (const auto& [at, c] : {std::pair{kOwn.consts, own}, std::pair{kSecond.consts, second}}) {
      pokef(at, c.t);
      pokef(at + 4, c.k);
      pokef(at + 8, c.n);
      pokef(at + 12, c.e);
    }
    const consts& c = st.consts == kOwn.consts ? own : second;
    fixture::put(kObj + OBJ_WORLD_MATRIX, fixture::kFrameA);
    // With slot 2 at (30, 0, -30): centroid (400, 200, -433); point 3 the farthest.
    points({-400, 1200, 900}, {1570, -600, -2170});
    run_part(st.routine);
    ASSERT_EQ(packets.size(), 1u);
    const float fx = 1170.0f, fy = -800.0f, fz = -1737.0f;
    float l2 = fx * fx;
    l2 = l2 + fy * fy;
    l2 = l2 + fz * fz;
    const float r = std::sqrt(l2);
    const s32 s = s32((r * c.k) / c.t);
    ASSERT_LT(s, 32767);
    const float a = float(s - 16384);
    const float u = c.n / std::sqrt(l2);
    const float ux = fx * u, uy = fy * u, uz = fz * u;
    const float p = a * ux, q = a * uy, w = a * uz;
    auto e = [](float v) { return s16(s32(v)); };
    const fixture::q14_matrix m = {e(p * ux + c.e), e(p * uy), e(p * uz), e(p * uy),      e(q * uy + c.e),
                                   e(q * uz),       e(p * uz), e(q * uz), e(w * uz + c.e)};
    EXPECT_EQ(packets[0].mat, fixture::q14_product(fixture::kFrameA, m)) << std::hex << st.routine;
    TearDown();
  }
}

// The second object's indices on both sides of the pool's end: the pool's
// last record gives the model; an index past the pool, or below 0 other than
// -1, is none: an object index that is none draws nothing, a part index that
// is none draws the object's own model. The record past the pool would give
// a model too.
TEST_F(StretchedModelsTest, SecondObjectIndicesAtThePoolsEnd) {
  constexpr s32 kSecondIndex = 25;
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_part : {false, true}) {
      SetUp();
      fill(rec(kSecondIndex), 696, 0);
      poke16(rec(kSecondIndex) + OBJ_MODEL, 700);
      pool_bounds::copy_record(kSecondIndex, 399);
      pool_bounds::copy_record(kSecondIndex, 400);
      poke16(kObj + OBJ_PARENT_INDEX, as_part ? u16(kSecondIndex) : u16(edge.index));
      poke16(kObj + OBJ_PARENT_PART, as_part ? u16(edge.index) : 0xFFFFu);
      run_part(kSecond.routine);
      const bool drawn = as_part ? !edge.in_pool : edge.in_pool;
      ASSERT_EQ(packets.size(), drawn ? 1u : 0u) << edge.index << " " << as_part;
      if (drawn) {
        EXPECT_EQ(packets[0].model, 700u);
      }
      TearDown();
    }
  }
}

// The part's owner on both sides of the pool's end, after the step: the
// pool's last record gives the middle point and the model; an owner past the
// pool or below it (-1 included) names no record, and nothing is published
// or drawn, although the record past the pool would give both.
TEST_F(StretchedModelsTest, AnOwnerOutsideThePoolIsPublishedAndDrawnOnNothing) {
  const s16 owners[] = {399, 400, 0x7FFF, -1, -2};
  for (const stretcher& st : {kOwn, kSecond}) {
    for (s16 owner : owners) {
      SetUp();
      const bool in_pool = owner == 399;
      poke16(kPart + PART_MODEL, 200);
      poke16(kObj + OBJ_PARENT_INDEX, 399);  // the second object: the owner's copy at 399
      poke32(kObj + OBJ_WORLD_POS + 4, 55);
      for (s32 i : {399, 400, -1, -2}) pool_bounds::copy_record(kObjIndex, i);  // 0x7FFF lies past RAM
      fill(kPointSlot2, 12, 0xA2);
      poke16(kPart + PART_OWNER, u16(owner));
      run_part(st.routine);
      EXPECT_EQ(calls().size(), in_pool ? 2u : 1u) << std::hex << st.routine << std::dec << " " << owner;
      EXPECT_EQ(packets.size(), in_pool ? 1u : 0u) << std::hex << st.routine << std::dec << " " << owner;
      EXPECT_EQ(peek32(kPointSlot2), in_pool ? 30u : 0xA2A2A2A2u) << std::hex << st.routine << std::dec << " " << owner;
      EXPECT_EQ(peek32(kPointSlot2 + 4), in_pool ? 55u : 0xA2A2A2A2u);
      TearDown();
    }
  }
}

}  // namespace
