// The upright carried object: the track object's gates made first, the
// carrier's matrix flattened to its heading while the track object runs with
// the update held off, and put back bit for bit afterwards.
#include <gtest/gtest.h>

#include "guest/carried_objects/tests/carried_test.h"
#include "guest/testing/pool_bounds.h"

using namespace carried_test;

namespace {
class UprightObjectTest : public CarriedTest {
 protected:
  void SetUp() override {
    CarriedTest::SetUp();
    stub_core();
    set_ang(kUprightRow0, 2, 1, 32768);
    set_ang(kUprightRow2, 1, 1, 32768);
    poke16(kSineTable + 2 * 0x1234, 1000);
    poke16(kSineTable + 2 * 0x5234, 2000);
    poke16(kSineTable + 2 * 200, 300);
    poke16(kSineTable + 2 * (200 + 0x4000), 400);
    on_core = [this] {
      seen_behaviour = peek32(rec + REC_DESCRIPTOR);
      seen_parent = get_matrix(parent + OBJ_WORLD_MATRIX);
      seen_part = get_matrix(part + PART_MATRIX);
      put_matrix(parent + OBJ_WORLD_MATRIX, {9, 9, 9, 9, 9, 9, 9, 9, 9});  // restored whatever is written
    };
  }
  u32 seen_behaviour = 0;
  mat3 seen_parent{}, seen_part{};
  const mat3 kTilted = {100, 200, 300, 400, 500, 600, 5, 700, 6};
};
}  // namespace

TEST_F(UprightObjectTest, GatesComeFirst) {
  struct Case {
    bool paused;
    u32 mode;
    s16 skip, companion;
    u16 own, comp;
    s16 skip_after;
    int core, updates;
  } cases[] = {
      {false, OBJF_REMOVE, 0, 11, 0x8000, 0x8000, 0, 0, 0},
      {false, OBJF_REMOVE, 0, -1, 0x8000, 0, 0, 0, 0},
      {false, 0, 4, 11, 0, 0, 0, 0, 0},
      {false, 0, 0, 11, 0, 0, 0, 1, 1},
      {true, OBJF_REMOVE, 4, 11, 0, 0, 4, 1, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, c.paused);
    poke32(rec + OBJ_STATE_FLAGS, c.mode);
    poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke16(rec + OBJ_COMPANION, u16(c.companion));
    poke32(rec + REC_DESCRIPTOR, 0x77);
    poke16(rec + OBJ_FRAME_STATE, 2);
    poke16(rec + OBJ_PARENT_INDEX, 3);
    put_matrix(parent + OBJ_WORLD_MATRIX, kTilted);
    arctan_answers = {4660};
    ASSERT_TRUE(run_handler(kUprightObject));
    EXPECT_EQ(peek16(rec + REC_FLAGS), c.own);
    EXPECT_EQ(peek16(pool_record(11) + REC_FLAGS), c.comp);
    EXPECT_EQ(h(OBJ_SKIP_UPDATE), c.skip_after);
    EXPECT_EQ(core_calls, c.core);
    EXPECT_EQ(count(kObjectUpdate), c.updates);
    EXPECT_EQ(h(OBJ_FRAME_STATE), 2);
    EXPECT_EQ(get_matrix(parent + OBJ_WORLD_MATRIX), kTilted);
    EXPECT_EQ(peek32(rec + REC_DESCRIPTOR), 0x77u);
    if (c.core) {
      EXPECT_EQ(seen_behaviour, 0u);
    }
    TearDown();
  }
}

TEST_F(UprightObjectTest, CarrierKeepsOnlyItsHeadingDuringTheCall) {
  struct Case {
    s16 p, q;
    mat3 m;
    float answer;
    std::pair<float, float> args;
    mat3 flat;
    bool on_part;
  } cases[] = {
      {3, -1, kTilted, 4660, {5.0f, 6.0f}, {2000, 0, -1000, 0, 0x4000, 0, 1000, 0, 2000}, false},
      {3, 3, kTilted, 4660, {5.0f, 6.0f}, {2000, 0, -1000, 0, 0x4000, 0, 1000, 0, 2000}, false},
      {3, 7, kTilted, 4660, {5.0f, 6.0f}, {2000, 0, -1000, 0, 0x4000, 0, 1000, 0, 2000}, true},
      // Third row vertical: the heading from row 0, with its own literals.
      {3,
       -1,
       {100, 200, 300, 400, 500, 600, 0, 700, 0},
       100,
       {-300.0f, 100.0f},
       {400, 0, -300, 0, 0x4000, 0, 300, 0, 400},
       false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_PARENT_INDEX, u16(c.p));
    poke16(rec + OBJ_PARENT_PART, u16(c.q));
    put_matrix(parent + OBJ_WORLD_MATRIX, c.on_part ? kIdentity : c.m);
    put_matrix(part + PART_MATRIX, c.on_part ? c.m : kIdentity);
    arctan_answers = {c.answer};
    ASSERT_TRUE(run_handler(kUprightObject));
    ASSERT_EQ(arctan_args.size(), 1u);
    EXPECT_EQ(arctan_args[0], c.args);
    EXPECT_EQ(c.on_part ? seen_part : seen_parent, c.flat);
    EXPECT_EQ(c.on_part ? seen_parent : seen_part, kIdentity);
    EXPECT_EQ(get_matrix(c.on_part ? part + PART_MATRIX : parent + OBJ_WORLD_MATRIX), c.m);
    TearDown();
  }
}

// The parent and part indices on both sides of the pool's end: the pool's
// last record is the carrier, as parent or as its part; an index past the
// pool, or below 0 other than -1, is none: no parent leaves the object free
// (no heading), no part leaves it on the parent. The bytes past the pool
// would be flattened too.
TEST_F(UprightObjectTest, CarrierIndicesAtThePoolsEnd) {
  const mat3 kOnPart = {100, 200, 300, 400, 500, 600, 0, 700, 0};
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_part : {false, true}) {
      SetUp();
      put_matrix(parent + OBJ_WORLD_MATRIX, kTilted);
      put_matrix(part + PART_MATRIX, kOnPart);
      pool_bounds::copy_record(as_part ? 7 : 3, 399);
      pool_bounds::fill_past_pool();
      poke16(rec + OBJ_PARENT_INDEX, as_part ? 3 : u16(edge.index));
      poke16(rec + OBJ_PARENT_PART, as_part ? u16(edge.index) : 0xFFFFu);
      arctan_answers = {4660};
      ASSERT_TRUE(run_handler(kUprightObject));
      std::vector<std::pair<float, float>> want;
      if (as_part)
        want = {edge.in_pool ? std::pair{-300.0f, 100.0f} : std::pair{5.0f, 6.0f}};
      else if (edge.in_pool)
        want = {{5.0f, 6.0f}};
      EXPECT_EQ(arctan_args, want) << edge.index << " " << as_part;
      EXPECT_EQ(core_calls, 1);
      TearDown();
    }
  }
}

TEST_F(UprightObjectTest, FreeObjectRunsWithoutACarrier) {
  put_matrix(parent + OBJ_WORLD_MATRIX, kTilted);
  poke32(rec + REC_DESCRIPTOR, 0x77);
  on_core = [this] { seen_behaviour = peek32(rec + REC_DESCRIPTOR); };
  ASSERT_TRUE(run_handler(kUprightObject));
  EXPECT_EQ(core_calls, 1);
  EXPECT_EQ(seen_behaviour, 0u);
  EXPECT_EQ(peek32(rec + REC_DESCRIPTOR), 0x77u);
  EXPECT_TRUE(arctan_args.empty());
  EXPECT_EQ(get_matrix(parent + OBJ_WORLD_MATRIX), kTilted);
}

// The heading through each row's own triple with a divisor that is not 1,
// on both sides of each triple's split, and the flattened matrix from the
// whole sine table.
TEST_F(UprightObjectTest, HeadingThroughEachRowsOwnTriple) {
  struct tc {
    mat3 m;
    float answer;
    u16 h;  // the heading the triple gives
  };
  // Row 2: (r x 7) / 2.5, split 9000; row 0: (r x 5) / 1.25, split 6000.
  const tc cases[] = {
      {kTilted, 2571.25f, 7199},                                           // 7199.5: below the split
      {kTilted, 3215.0f, u16(u32(s32(9002.0f - 9000.0f)) | 0x80000000u)},  // above it
      {{100, 200, 300, 400, 500, 600, 0, 700, 0}, 1499.5f, 5998},          // row 0 below its split
      {{100, 200, 300, 400, 500, 600, 0, 700, 0}, 1500.0f, 0},             // on it: f - split = 0 with bit 31
  };
  for (const tc& c : cases) {
    SetUp();
    set_ang(kUprightRow0, 5, 1.25f, 6000);
    set_ang(kUprightRow2, 7, 2.5f, 9000);
    fixture::fill_sine_table(kSineTable);
    poke16(rec + OBJ_PARENT_INDEX, 3);
    put_matrix(parent + OBJ_WORLD_MATRIX, c.m);
    arctan_answers = {c.answer};
    ASSERT_TRUE(run_handler(kUprightObject));
    const s16 s = s16(fixture::sine(c.h)), co = s16(fixture::cosine(c.h));
    EXPECT_EQ(seen_parent, (mat3{co, 0, s16(-s), 0, 0x4000, 0, s, 0, co})) << c.answer;
    EXPECT_EQ(get_matrix(parent + OBJ_WORLD_MATRIX), c.m);
    TearDown();
  }
}

// The companion index on both sides of the pool's end on the removal gate
// the carried objects share: the pool's last record is released with the
// object; an index past the pool, or below 0 other than -1, is no companion,
// and nothing past the pool is marked.
TEST_F(UprightObjectTest, CompanionIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    poke32(rec + OBJ_STATE_FLAGS, OBJF_REMOVE);
    poke16(rec + OBJ_COMPANION, u16(edge.index));
    ASSERT_TRUE(run_handler(kUprightObject));
    EXPECT_EQ(peek16(rec + REC_FLAGS), 0x8000);
    EXPECT_EQ(peek16(pool_record(399) + REC_FLAGS), edge.in_pool ? 0x8000 : 0) << edge.index;
    EXPECT_EQ(peek16(pool_record(400) + REC_FLAGS), 0x0101u) << edge.index;
    EXPECT_EQ(core_calls, 0);
    TearDown();
  }
}
