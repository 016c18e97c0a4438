// The two attached-model handlers: the frame entry (object update, skip
// marker, release, pause), the choice of the carrier and the detach, the
// placement through a parent or a part with each copy's scale, the world
// matrix turned into angles with each copy's constants, the upright draw
// with its heading rows and carrier height, and the screen-aligned draw at
// the projected world point after the fixed offset.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <utility>

#include "guest/projected_models/tests/projected_test.h"
#include "guest/testing/pool_bounds.h"

using namespace projected_test;

namespace {
constexpr s16 kRec = 30, kParent = 5, kPart = 7, kOwner = 9;

// The handler and its copies' constants.
struct handler {
  u32 addr;
  u32 parent_scale, part_scale, parent_angles, part_angles;
  float parent_k1, part_k1;  // first multiplier of each set (then +2, +4, +6)
};
const handler kUpright = {
    kUprightAttached, kUprightParentScale, kUprightPartScale, kUprightParentAngles, kUprightPartAngles, 3, 13};
const handler kScreen = {
    kScreenAttached, kScreenParentScale, kScreenPartScale, kScreenParentAngles, kScreenPartAngles, 29, 43};
const handler kBoth[] = {kUpright, kScreen};
// The divisor of each set's four triples (vertical y, y, x, z), none 1 and
// each its own: a divisor one off, or another triple's, changes the angle.
constexpr float kParentDivisor[4] = {0.375f, 0.625f, 0.875f, 1.375f};
constexpr float kPartDivisor[4] = {0.3125f, 0.5625f, 0.8125f, 1.1875f};

class AttachedModelsTest : public ProjectedTest {
 protected:
  void SetUp() override {
    ProjectedTest::SetUp();
    atan_args.clear();
    atan_answers.clear();
    products.clear();
    angle_args.clear();
    local = kIdentity;
    product = kIdentity;
    update_sets = 0;
    stub(kObjectUpdate, [this](u32) {
      EXPECT_EQ(g::r(g::A0), rec + OBJ_STATE_FLAGS);
      poke32(rec + OBJ_STATE_FLAGS, peek32(rec + OBJ_STATE_FLAGS) | update_sets);
    });
    stub(kAngleMatrix, [this](u32) {
      angle_args.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)});
      put_matrix(g::r(g::A3), local);
    });
    stub(kMatrixProduct, [this](u32) {
      products.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2)});
      put_matrix(g::r(g::A2), product);
    });
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      float r = 1.0f;
      if (!atan_answers.empty()) {
        r = atan_answers.front();
        atan_answers.pop_front();
      }
      g::f(0, fs::of_bits(f32_bits(r)));
      g::f(2, fs::of_bits(0x12345678u));  // the arctangent changes f2 and f4
    });
    for (const auto& hd : kBoth) {
      pokef(hd.parent_scale, kQ14);
      pokef(hd.part_scale, kQ14 * 2.0f);
      for (u32 i = 0; i < 4; ++i) {
        floats(hd.parent_angles + 12 * i, hd.parent_k1 + 2.0f * float(i), kParentDivisor[i], 1e9f);
        floats(hd.part_angles + 12 * i, hd.part_k1 + 2.0f * float(i), kPartDivisor[i], 1e9f);
      }
    }
    pokef(kUprightRow0Length, 16384.0f);
    pokef(kUprightRow2Length, 16384.0f);
    floats(kScreenProjK, kQ14, 2.0f, 1000.0f);
    floats(kScreenGradeK, 0.125f, 10.5f, 4.0f);
    floats(kProjectionK, 9.0f, 9.0f, 9.0f);
    floats(kLinkedProjK, 9.0f, 9.0f, 9.0f);
    floats(kLinkedGradeK, 9.0f, 9.0f, 9.0f);
    words(kFollowOffset, {0, 0, 0});
    // A free record at a point the screen draw projects, with a drawn model.
    poke16(rec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(rec + OBJ_PARENT_PART, 0xFFFF);
    words(rec + OBJ_LOCAL_POS, {300, -500, -200});
    poke16(rec + OBJ_MODEL, 0x1234);
    poke32(rec + REC_DESCRIPTOR, 1);
    poke16(part + REC_KIND, KIND_PART);
    poke16(part + PART_OWNER, u16(kOwner));
  }
  bool run_handler(u32 addr) {
    g::r(g::A0, rec);
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x5000u + u32(r));
    g::f(20, fs::of_bits(0x20202020u));
    g::f(22, fs::of_bits(0x22222222u));
    const bool ok = run(addr);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x5000u + u32(r));
    EXPECT_EQ(g::f(20).bits, 0x20202020u);
    EXPECT_EQ(g::f(22).bits, 0x22222222u);
    return ok;
  }
  size_t draws() const { return world_draws.size() + view_draws.size(); }
  void attach(s16 p, s16 q) {
    poke16(rec + OBJ_PARENT_INDEX, u16(p));
    poke16(rec + OBJ_PARENT_PART, u16(q));
  }
  std::array<s16, 3> angles() {
    return {h(rec + OBJ_WORLD_ANGLES), h(rec + OBJ_WORLD_ANGLES + 2), h(rec + OBJ_WORLD_ANGLES + 4)};
  }

  const u32 rec = record(kRec), parent = record(kParent), part = record(kPart), owner = record(kOwner);
  std::vector<std::pair<float, float>> atan_args;  // (y, x)
  std::deque<float> atan_answers;
  std::vector<std::array<u32, 3>> products;
  std::vector<std::array<u32, 4>> angle_args;
  mat3 local, product;
  u32 update_sets;
};
}  // namespace

TEST_F(AttachedModelsTest, EntryUpdatesReleasesAndPauses) {
  struct Case {
    s16 paused, skip;
    u32 key, state, sets;
    int updates;
    s16 skip_after;
    u32 state_after;
    bool released;
  } cases[] = {
      {0, 0, 1, 0x00010003u, 0, 1, 0, 0x00000003u, false},          {0, 5, 1, 0x00010000u, 0, 0, 0, 0x00000000u, false},
      {0, 0, 0, 0x00010000u, 0, 0, 0, 0x00000000u, false},          {0, 0, 0, 0x08010000u, 0, 0, 0, 0x08000000u, true},
      {0, 0, 1, 0x00000000u, 0x08010000u, 1, 0, 0x08000000u, true},  // read again after the update
      {1, 5, 1, 0x08010000u, 0, 0, 5, 0x08010000u, false},
  };
  for (const auto& hd : kBoth) {
    for (const auto& c : cases) {
      SetUp();
      poke16(kPause, u16(c.paused));
      poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip));
      poke32(rec + REC_DESCRIPTOR, c.key);
      poke32(rec + OBJ_STATE_FLAGS, c.state);
      poke16(rec + REC_FLAGS, 0x0041);
      update_sets = c.sets;
      ASSERT_TRUE(run_handler(hd.addr));
      EXPECT_EQ(count(kObjectUpdate), c.updates);
      EXPECT_EQ(h(rec + OBJ_SKIP_UPDATE), c.skip_after);
      EXPECT_EQ(peek32(rec + OBJ_STATE_FLAGS), c.state_after);
      EXPECT_EQ(peek16(rec + REC_FLAGS), c.released ? 0x8041u : 0x0041u);
      EXPECT_EQ(angle_args.size(), c.released ? 0u : 1u);
      EXPECT_EQ(draws(), c.released ? 0u : 1u) << std::hex << hd.addr << " " << c.state;
      EXPECT_EQ(get_words(rec + OBJ_WORLD_POS),
                c.released ? (std::array<s32, 3>{0, 0, 0}) : (std::array<s32, 3>{300, -500, -200}));
      TearDown();
    }
  }
}

TEST_F(AttachedModelsTest, LocalMatrixFromTheLocalAngles) {
  for (const auto& hd : kBoth) {
    SetUp();
    poke16(rec + OBJ_LOCAL_ANGLES, 0x8001);
    poke16(rec + OBJ_LOCAL_ANGLES + 2, 0x1234);
    poke16(rec + OBJ_LOCAL_ANGLES + 4, 0xFFFF);
    local = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_TRUE(run_handler(hd.addr));
    EXPECT_EQ(angle_args,
              (std::vector<std::array<u32, 4>>{{0xFFFF8001u, 0x1234u, 0xFFFFFFFFu, rec + OBJ_LOCAL_MATRIX}}));
    // Free: the world pose is the local pose.
    EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), local);
    EXPECT_EQ(angles(), (std::array<s16, 3>{s16(0x8001), 0x1234, -1}));
    EXPECT_TRUE(products.empty());
    TearDown();
  }
}

TEST_F(AttachedModelsTest, CarrierChoiceAndDetach) {
  enum { FREE, PARENT, PART, DETACH };
  struct Case {
    s16 p, q, kind;
    u32 parent_state;
    int path;
  } cases[] = {
      {-1, 7, 2, 0, FREE},
      {5, 5, 2, 0, PARENT},
      {5, -1, 2, 0, PARENT},
      {5, -3, 2, 0x00010000u, PARENT},
      {5, 7, 2, 0, PART},
      {5, 7, 1, 0, DETACH},
      {5, -1, 2, 0x08000000u, DETACH},
      {5, 5, 2, 0x08000000u, DETACH},
      {5, 7, 2, 0x08000000u, DETACH},
  };
  const mat3 world_before = {11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (const auto& hd : kBoth) {
    for (const auto& c : cases) {
      SetUp();
      attach(c.p, c.q);
      poke16(part + REC_KIND, u16(c.kind));
      poke32(parent + OBJ_STATE_FLAGS, c.parent_state);
      words(rec + OBJ_WORLD_POS, {-300, 500, -250});
      poke16(rec + OBJ_WORLD_ANGLES, 0x0101);
      poke16(rec + OBJ_WORLD_ANGLES + 2, 0x0202);
      poke16(rec + OBJ_WORLD_ANGLES + 4, 0x0303);
      put_matrix(rec + OBJ_WORLD_MATRIX, world_before);
      ASSERT_TRUE(run_handler(hd.addr));
      const bool detached = c.path == DETACH;
      EXPECT_EQ(h(rec + OBJ_PARENT_INDEX), detached ? -1 : c.p);
      EXPECT_EQ(h(rec + OBJ_PARENT_PART), detached ? -1 : c.q);
      if (c.path == PARENT)
        EXPECT_EQ(products, (std::vector<std::array<u32, 3>>{
                                {parent + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX}}));
      else if (c.path == PART)
        EXPECT_EQ(
            products,
            (std::vector<std::array<u32, 3>>{{part + PART_MATRIX, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX}}));
      else
        EXPECT_TRUE(products.empty());
      if (detached) {
        EXPECT_EQ(get_words(rec + OBJ_LOCAL_POS), (std::array<s32, 3>{-300, 500, -250}));
        EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), (std::array<s32, 3>{-300, 500, -250}));
        EXPECT_EQ(h(rec + OBJ_LOCAL_ANGLES + 4), 0x0303);
        EXPECT_EQ(get_matrix(rec + OBJ_LOCAL_MATRIX), world_before);
        EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), world_before);
        EXPECT_TRUE(atan_args.empty());
      }
      if (c.path == FREE) {
        EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), (std::array<s32, 3>{300, -500, -200}));
      }
      TearDown();
    }
  }
}

// The parent and part indices on both sides of the pool's end: the pool's
// last record carries the rider (as parent, or as its part); an index past
// the pool, or below 0 other than -1, is none: no parent leaves the rider
// free, no part leaves it on its parent. The bytes past the pool would carry
// it too.
TEST_F(AttachedModelsTest, CarrierIndicesAtThePoolsEnd) {
  for (const auto& hd : kBoth) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      for (bool as_part : {false, true}) {
        SetUp();
        pool_bounds::copy_record(kParent, 399);
        if (as_part) pool_bounds::copy_record(kPart, 399);
        pool_bounds::fill_past_pool();
        poke32(record(400) + OBJ_STATE_FLAGS, 0);
        poke16(record(400) + REC_KIND, KIND_PART);
        if (as_part)
          attach(kParent, edge.index);
        else
          attach(edge.index, edge.index);
        ASSERT_TRUE(run_handler(hd.addr));
        EXPECT_EQ(h(rec + OBJ_PARENT_INDEX), as_part ? kParent : edge.index) << edge.index;
        EXPECT_EQ(h(rec + OBJ_PARENT_PART), edge.index) << edge.index;
        std::vector<std::array<u32, 3>> want;
        if (as_part)
          want = {{edge.in_pool ? record(399) + PART_MATRIX : parent + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX,
                   rec + OBJ_WORLD_MATRIX}};
        else if (edge.in_pool)
          want = {{record(399) + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX}};
        EXPECT_EQ(products, want) << edge.index << " " << as_part;
        if (!as_part && !edge.in_pool) {  // free: the world position is the local one
          EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), (std::array<s32, 3>{300, -500, -200})) << edge.index;
        }
        TearDown();
      }
    }
  }
}

TEST_F(AttachedModelsTest, PlacementThroughTheCarrier) {
  // Rows (0,1,0), (0,0,1), (1,0,0): the local (x, y, z) becomes (z, x, y).
  const mat3 turned = {0, 0x4000, 0, 0, 0, 0x4000, 0x4000, 0, 0};
  struct Case {
    bool on_part;
    float scale;
    std::array<s32, 3> local, carrier;
    mat3 m;
    std::array<s32, 3> world;
  } cases[] = {
      {false, kQ14, {100, -50, 7}, {1000, 2000, 3000}, kIdentity, {1100, 1950, 3007}},
      {true, kQ14, {100, -50, 7}, {1000, 2000, 3000}, kIdentity, {1100, 1950, 3007}},
      {false, kQ14, {100, -50, 7}, {1000, 2000, 3000}, turned, {1007, 2100, 2950}},
      {true, kQ14, {100, -50, 7}, {1000, 2000, 3000}, turned, {1007, 2100, 2950}},
      // Each copy's own scale; truncation toward zero.
      {true, kQ14 * 2.0f, {100, -50, 7}, {0, 0, 0}, kIdentity, {200, -100, 14}},
      {false, kQ14 * 0.25f, {-11, 11, 0}, {0, 0, 0}, kIdentity, {-2, 2, 0}},
      // Beyond 2^24 the carrier's position loses precision as a float.
      {false, kQ14, {0, 0, 0}, {16777217, 0, 0}, kIdentity, {16777216, 0, 0}},
  };
  for (const auto& hd : kBoth) {
    for (const auto& c : cases) {
      SetUp();
      pokef(hd.parent_scale, c.on_part ? 99.0f : c.scale);
      pokef(hd.part_scale, c.on_part ? c.scale : 99.0f);
      attach(kParent, c.on_part ? kPart : -1);
      words(rec + OBJ_LOCAL_POS, c.local);
      put_matrix(c.on_part ? part + PART_MATRIX : parent + OBJ_WORLD_MATRIX, c.m);
      words(c.on_part ? part + PART_POS : parent + OBJ_WORLD_POS, c.carrier);
      ASSERT_TRUE(run_handler(hd.addr));
      EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), c.world) << std::hex << hd.addr << std::dec << " " << c.local[0];
      EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), product);
      TearDown();
    }
  }
}

TEST_F(AttachedModelsTest, WorldMatrixToAngles) {
  using args = std::vector<std::pair<float, float>>;
  struct Case {
    mat3 m;
    args calls;                // (y, x) of each arctangent
    int sets[3];               // constant triple of each call: 0 vertical y, 1 y, 2 x, 3 z
    std::array<s16, 3> fixed;  // angles set without a call (-1: from a call)
  } cases[] = {
      // Identity: only the y angle; row 1 upright ends it.
      {kIdentity, {{0.0f, 16384.0f}}, {1}, {0, -1, 0}},
      // Third row vertical: x angle a quarter turn by its sign, y from row 0.
      {{100, 0, 300, 0, 0, 16384, 0, -16384, 0}, {{-300.0f, 100.0f}}, {0}, {s16(0xC000), -1, 0}},
      {{16384, 0, 0, 0, 0, -16384, 0, 16384, 0}, {{-0.0f, 16384.0f}}, {0}, {0x4000, -1, 0}},
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {{-0.0f, 0.0f}}, {0}, {0x4000, -1, 0}},
      // Row 1 pointing down: the x and z angles are computed.
      {{16384, 0, 0, 0, -16384, 0, 0, 0, -16384},
       {{0.0f, -16384.0f}, {-0.0f, 16384.0f}, {0.0f, -16384.0f}},
       {1, 2, 3},
       {-1, -1, -1}},
      // Row 0 measured against a = (m22, 0, -m20) and b = row 2 x a.
      {{0, 0, 16384, 0, -16384, 0, 16384, 0, 0},
       {{16384.0f, 0.0f}, {-0.0f, 16384.0f}, {0.0f, -16384.0f}},
       {1, 2, 3},
       {-1, -1, -1}},
      {{100, 200, 300, 1, 0, 0, 3072, 1000, 4096},
       {{3072.0f, 4096.0f}, {-1000.0f, 5120.0f}, {3706880000.0f / std::sqrt(713409167360000.0f), -100.0f}},
       {1, 2, 3},
       {-1, -1, -1}},
      // A quarter turn about z: the z angle from row 0 against b.
      {{0, 16384, 0, -16384, 0, 0, 0, 0, 16384},
       {{0.0f, 16384.0f}, {-0.0f, 16384.0f}, {16384.0f, 0.0f}},
       {1, 2, 3},
       {-1, -1, -1}},
  };
  for (const auto& hd : kBoth) {
    for (bool on_part : {false, true}) {
      for (const auto& c : cases) {
        SetUp();
        attach(kParent, on_part ? kPart : kParent);
        product = c.m;
        atan_answers = {1.0f, 2.0f, 3.0f};
        ASSERT_TRUE(run_handler(hd.addr));
        EXPECT_EQ(atan_args, c.calls) << std::hex << hd.addr << " " << on_part << " " << c.m[4];
        // Stored angle = (answer x the triple's multiplier) / its divisor, truncated.
        const float k1 = on_part ? hd.part_k1 : hd.parent_k1;
        const float* div = on_part ? kPartDivisor : kParentDivisor;
        std::array<s16, 3> want = c.fixed;
        const int slot[4] = {1, 1, 0, 2};  // the angle each triple writes
        for (size_t i = 0; i < c.calls.size(); ++i) {
          const float v = float(i + 1) * (k1 + 2.0f * float(c.sets[i]));
          want[slot[c.sets[i]]] = s16(s32(v / div[c.sets[i]]));
        }
        EXPECT_EQ(angles(), want) << std::hex << hd.addr << " " << on_part << " " << c.m[4];
        TearDown();
      }
    }
  }
}

TEST_F(AttachedModelsTest, AngleConversionThresholdAndSign) {
  struct Case {
    float r, t;
    u16 stored;
  } cases[] = {
      {7.0f, 1000.0f, 3},     {-3.0f, 1000.0f, 0xFFFF}, {2000.0f, 1000.0f, 0},
      {2100.0f, 1000.0f, 50}, {2000.0f, 999.0f, 1},     {262140.0f, 1e9f, 0xFFFE},
  };
  for (const auto& c : cases) {
    SetUp();
    attach(kParent, -1);
    floats(kUprightParentAngles + 12, 2.0f, 4.0f, c.t);  // the y triple
    atan_answers = {c.r};
    ASSERT_TRUE(run_handler(kUprightAttached));
    EXPECT_EQ(peek16(rec + OBJ_WORLD_ANGLES + 2), c.stored) << c.r;
    TearDown();
  }
}

TEST_F(AttachedModelsTest, UprightDrawHeadingRows) {
  struct Case {
    mat3 world;
    float row0_len, row2_len;
    bool drawn;
    mat3 d;
  } cases[] = {
      // Identity: the first row gives the heading.
      {kIdentity, 8192.0f, 99.0f, true, {8192, 0, 0, 0, 0x4000, 0, 0, 0, 8192}},
      {{0, 0, 16384, 0, 16384, 0, -16384, 0, 0}, 8192.0f, 99.0f, true, {0, 0, 8192, 0, 0x4000, 0, -8192, 0, 0}},
      // Equal vertical components: still the first row; a smaller one in
      // the third row: the third row.
      {{16384, 5, 0, 0, 16384, 0, 0, -5, 16384}, 8192.0f, 99.0f, true, {8192, 0, 0, 0, 0x4000, 0, 0, 0, 8192}},
      {{16384, 5, 0, 0, 16384, 0, 0, -4, 16384}, 99.0f, 4096.0f, true, {4096, 0, 0, 0, 0x4000, 0, 0, 0, 4096}},
      // First row vertical: the third row gives the heading.
      {{0, 16384, 0, -16384, 0, 0, 0, 0, 16384}, 99.0f, 4096.0f, true, {4096, 0, 0, 0, 0x4000, 0, 0, 0, 4096}},
      {{0, 16384, 0, 0, 0, 16384, 16384, 0, 0}, 99.0f, 4096.0f, true, {0, 0, -4096, 0, 0x4000, 0, 4096, 0, 0}},
      // No horizontal length: nothing drawn.
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 8192.0f, 8192.0f, false, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    local = c.world;
    pokef(kUprightRow0Length, c.row0_len);
    pokef(kUprightRow2Length, c.row2_len);
    ASSERT_TRUE(run_handler(kUprightAttached));
    if (c.drawn)
      EXPECT_EQ(world_draws, (std::vector<world_draw>{{0x1234, {300, -500, -200}, c.d}})) << c.world[1];
    else
      EXPECT_TRUE(world_draws.empty());
    TearDown();
  }
}

TEST_F(AttachedModelsTest, UprightDrawGatesAndHeight) {
  enum { FREE, PARENT, PART, DETACH };
  struct Case {
    int path;
    s16 model;
    u16 own_flags, carrier_flags;
    bool drawn;
    s32 y;
  } cases[] = {
      {FREE, 127, 0, 0, false, 0},
      {FREE, -5, 0, 0, false, 0},
      {FREE, 128, 0, 0, true, -500},
      {FREE, 128, DRAWF_NO_PART_DRAW, 0, false, 0},
      {FREE, 128, DRAWF_ALT_HEIGHT, 0, true, 4444},
      {PARENT, 128, 0, 0, true, 2222},
      {PARENT, 128, 0, DRAWF_ALT_HEIGHT, true, 2244},
      {PARENT, 128, DRAWF_ALT_HEIGHT, DRAWF_ALT_HEIGHT, true, 4444},
      {PART, 128, 0, 0, true, 9999},
      {PART, 128, 0, DRAWF_ALT_HEIGHT, true, 9944},
      {DETACH, 128, 0, DRAWF_ALT_HEIGHT, true, -77},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_MODEL, u16(c.model));
    poke16(rec + OBJ_DRAW_FLAGS, c.own_flags);
    poke32(rec + OBJ_ALT_HEIGHT, 4444);
    words(rec + OBJ_WORLD_POS, {-66, -77, -88});
    put_matrix(rec + OBJ_WORLD_MATRIX, kIdentity);  // kept by the detach frame
    words(parent + OBJ_WORLD_POS, {0, 2222, 0});
    poke32(parent + OBJ_ALT_HEIGHT, 2244);
    words(owner + OBJ_WORLD_POS, {0, 9999, 0});
    poke32(owner + OBJ_ALT_HEIGHT, 9944);
    words(part + OBJ_WORLD_POS, {0, 5555, 0});  // the part's own heights are not used
    poke16(parent + OBJ_DRAW_FLAGS, c.path == PARENT || c.path == DETACH ? c.carrier_flags : 0);
    poke16(owner + OBJ_DRAW_FLAGS, c.path == PART ? c.carrier_flags : 0);
    words(rec + OBJ_LOCAL_POS, {300, -500, -200});
    if (c.path == PARENT) attach(kParent, -1);
    if (c.path == PART) attach(kParent, kPart);
    if (c.path == DETACH) {
      attach(kParent, kPart);
      poke16(part + REC_KIND, 1);
    }
    ASSERT_TRUE(run_handler(kUprightAttached));
    ASSERT_EQ(world_draws.size(), c.drawn ? 1u : 0u) << c.path << " " << c.model;
    if (c.drawn) {
      EXPECT_EQ(world_draws[0].model, u32(s32(c.model)));
      EXPECT_EQ(world_draws[0].pos[1], c.y) << c.path;
      const auto w = get_words(rec + OBJ_WORLD_POS);
      EXPECT_EQ(world_draws[0].pos[0], w[0]);
      EXPECT_EQ(world_draws[0].pos[2], w[2]);
    }
    TearDown();
  }
}

// The carrier part's owner on both sides of the pool's end, read for the
// height: the pool's last record gives its world height as any other; an
// owner past the pool or below it (-1 included) names no record, and the
// object is drawn at its own world height (as placed on the part), although
// the records there hold a height too.
TEST_F(AttachedModelsTest, UprightHeightOnAPartWhoseOwnerIsOutsideThePool) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    poke16(rec + OBJ_MODEL, 128);
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      words(record(i) + OBJ_WORLD_POS, {0, 9999, 0});
      poke16(record(i) + OBJ_DRAW_FLAGS, 0);
    }
    poke16(part + PART_OWNER, u16(o));
    attach(kParent, kPart);
    ASSERT_TRUE(run_handler(kUprightAttached));
    ASSERT_EQ(world_draws.size(), 1u) << o;
    const auto w = get_words(rec + OBJ_WORLD_POS);
    EXPECT_NE(w[1], 9999);
    EXPECT_EQ(world_draws[0].pos[1], o == 399 ? 9999 : w[1]) << o;
    TearDown();
  }
}

TEST_F(AttachedModelsTest, ScreenDrawAfterTheWorldOffset) {
  struct Case {
    s16 model;
    std::array<s32, 3> local;
    bool drawn;
    view_draw d;
  } cases[] = {
      {0x1234, {290, -500, -196}, true, {0x1234, -3, 5, -773, 0, 0, 0, 31}},
      {128, {290, -500, -196}, true, {128, -3, 5, -773, 0, 0, 0, 31}},
      {127, {290, -500, -196}, false, {}},
      {-1, {290, -500, -196}, false, {}},
      {0x1234, {290, -500, 5}, false, {}},     // view z 1: behind the camera
      {0x1234, {290, -500, -195}, false, {}},  // view z -199
  };
  for (const auto& c : cases) {
    SetUp();
    words(kFollowOffset, {10, 0, -4});
    poke16(rec + OBJ_MODEL, u16(c.model));
    words(rec + OBJ_LOCAL_POS, c.local);
    ASSERT_TRUE(run_handler(kScreenAttached));
    // The offset is added to the world position whether or not it is drawn.
    EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), (std::array<s32, 3>{c.local[0] + 10, c.local[1], c.local[2] - 4}));
    if (c.drawn)
      EXPECT_EQ(view_draws, std::vector<view_draw>{c.d});
    else
      EXPECT_TRUE(view_draws.empty());
    TearDown();
  }
}

TEST_F(AttachedModelsTest, ScreenOffsetDoesNotAccumulate) {
  words(kFollowOffset, {10, 0, -4});
  words(rec + OBJ_LOCAL_POS, {1, 2, 3});
  ASSERT_TRUE(run_handler(kScreenAttached));
  ASSERT_TRUE(run_handler(kScreenAttached));
  EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), (std::array<s32, 3>{11, 2, -1}));

  // A detach frame adds the offset to last frame's world position once more;
  // the following free frames keep that point.
  SetUp();
  words(kFollowOffset, {10, 0, -4});
  attach(kParent, kPart);
  poke16(part + REC_KIND, 1);
  words(rec + OBJ_WORLD_POS, {100, 200, 300});
  ASSERT_TRUE(run_handler(kScreenAttached));
  EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), (std::array<s32, 3>{110, 200, 296}));
  EXPECT_EQ(get_words(rec + OBJ_LOCAL_POS), (std::array<s32, 3>{100, 200, 300}));
  ASSERT_TRUE(run_handler(kScreenAttached));
  EXPECT_EQ(get_words(rec + OBJ_WORLD_POS), (std::array<s32, 3>{110, 200, 296}));
}

namespace {

// Each handler's two paths place the local position through their own
// scales on a full frame, the other carrier's frame a decoy.
TEST_F(AttachedModelsTest, PlacementOnAFullFrameThroughEachPathsOwnScale) {
  for (const auto& hd : kBoth) {
    for (bool on_part : {false, true}) {
      SetUp();
      pokef(hd.parent_scale, 3.0f / 65536.0f);
      pokef(hd.part_scale, 5.0f / 65536.0f);
      attach(kParent, on_part ? kPart : -1);
      words(rec + OBJ_LOCAL_POS, fixture::kTrackOffset);
      if (on_part)
        fixture::put_holders(part + PART_MATRIX, part + PART_POS, parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS);
      else
        fixture::put_holders(parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS, part + PART_MATRIX, part + PART_POS);
      ASSERT_TRUE(run_handler(hd.addr));
      EXPECT_EQ(get_words(rec + OBJ_WORLD_POS),
                fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos,
                                       on_part ? 5.0f / 65536.0f : 3.0f / 65536.0f))
          << std::hex << hd.addr << " " << on_part;
      TearDown();
    }
  }
}

// The upright heading from full world rows, each through its own length
// (none a power of two): from the first row when its vertical component is
// the smaller one, else from the third.
TEST_F(AttachedModelsTest, UprightHeadingFromFullRows) {
  const float len0 = 15011.0f, len2 = 13009.0f;
  // |m7| = 6007 < |m1| = 8009: the third row; then |m7| = 8009 > |m1| = 3001: the first row.
  const mat3 third = {9001, 8009, 5003, 2003, 11003, -7001, -4001, 6007, 13001};
  const mat3 first = {9001, -3001, 5003, 2003, 11003, -7001, -4001, 8009, 13001};
  for (const mat3* w : {&third, &first}) {
    SetUp();
    local = *w;
    pokef(kUprightRow0Length, len0);
    pokef(kUprightRow2Length, len2);
    ASSERT_TRUE(run_handler(kUprightAttached));
    const s32 m0 = (*w)[0], m2 = (*w)[2], m6 = (*w)[6], m7 = (*w)[7], m8 = (*w)[8];
    std::array<s32, 3> r0{}, r2{};
    const std::array<s32, 3> r1 = {0, 0x4000, 0};
    auto cross = [](const std::array<s32, 3>& a, const std::array<s32, 3>& b) {
      return std::array<s32, 3>{s32(u32(a[1]) * u32(b[2]) - u32(a[2]) * u32(b[1])) >> 14,
                                s32(u32(a[2]) * u32(b[0]) - u32(a[0]) * u32(b[2])) >> 14,
                                s32(u32(a[0]) * u32(b[1]) - u32(a[1]) * u32(b[0])) >> 14};
    };
    if (w == &third) {
      // r0 = vertical x row 2, scaled to its length; r2 = r0 x vertical.
      const float wx = float(0x4000 * m8), wy = 0.0f, wz = float(-(0x4000 * m6));
      float s = wx * wx;
      s = s + wy * wy;
      s = s + wz * wz;
      const float f = len2 / std::sqrt(s);
      r0 = {s32(wx * f), s32(wy * f), s32(wz * f)};
      r2 = cross(r0, r1);
      (void)m7;
    } else {
      // r2 = row 0 x vertical, scaled to its length; r0 = vertical x r2.
      const float wx = float(-(m2 << 14)), wz = float(m0 << 14);
      const float xx = wx * wx;
      const float f = len0 / std::sqrt(xx + wz * wz);
      r2 = {s32(wx * f), 0, s32(wz * f)};
      r0 = cross(r1, r2);
    }
    const mat3 d = {s16(r0[0]), s16(r0[1]), s16(r0[2]), 0, 0x4000, 0, s16(r2[0]), s16(r2[1]), s16(r2[2])};
    ASSERT_EQ(world_draws.size(), 1u);
    EXPECT_EQ(world_draws[0].m, d) << (w == &third ? "third row" : "first row");
    TearDown();
  }
}

}  // namespace
