// The paired burst: the point in the owner's frame (row vector times the
// owner's matrix, plus its position), both records' set-up and matrix calls,
// and what an exhausted pool leaves.
#include "guest/keyed_drawn_spawns/tests/spawn_test.h"

using namespace spawn_test;

namespace {

constexpr u32 kOwner = 0x802F4DB0u + 696u * 3;

class PairedSpawnTest : public SpawnTest {
 protected:
  void owner(vec3 pos, mat9 m, std::array<s16, 3> angles) {
    set3(kOwner + OBJ_WORLD_POS, pos);
    for (u32 i = 0; i < 9; ++i) poke16(kOwner + OBJ_WORLD_MATRIX + 2 * i, u16(m[i]));
    for (u32 i = 0; i < 3; ++i) poke16(kOwner + OBJ_WORLD_ANGLES + 2 * i, u16(angles[i]));
  }
  void spawn(s32 x, s32 z) {
    g::r(g::A0, kOwner);
    g::r(g::A1, u32(x));
    g::r(g::A2, u32(z));
    ASSERT_TRUE(run(kPairedSpawn));
  }
};

TEST_F(PairedSpawnTest, PointInTheOwnersFrame) {
  struct Case {
    const char* what;
    float scale;
    mat9 m;
    vec3 pos;
    s32 x, z;
    vec3 want;
  } cases[] = {
      // m = 1..9 (x 1024, scale 1/1024), local (3, 0, -5): row 0 and row 2
      // weighted, row 1 (huge) weighted by 0.
      {"rows, not columns",
       1.0f / 1024,
       {1024, 2048, 3072, 32767, -32768, 32767, 7168, 8192, 9216},
       {100, 200, 300},
       3,
       -5,
       {68, 166, 264}},
      // Halves truncate toward zero on both sides.
      {"truncation toward zero",
       1.0f / 32768,
       {0x4000, 0x4000, 0, 0, 0, 0, 0, 0, 0x4000},
       {0, 0, 0},
       -3,
       3,
       {-1, -1, 1}},
  };
  for (const auto& c : cases) {
    SetUp();
    pool({40, 41});
    stub(prog::kRotYXZ);
    pokef(kMatrixScale, c.scale);
    owner(c.pos, c.m, {1, 2, 3});
    spawn(c.x, c.z);
    EXPECT_EQ(get3(object_pool::record(40) + SEQ_POS), c.want) << c.what;
    EXPECT_EQ(get3(object_pool::record(41) + SEQ_POS), c.want) << c.what;
    TearDown();
  }
}

TEST_F(PairedSpawnTest, TwoRecordsOrSoManyAsThePoolGives) {
  struct Case {
    std::vector<u32> pool;
    int made;
  } cases[] = {
      {{40, 41}, 2}, {{40, u32(-1)}, 1}, {{u32(-1)}, 0}, {{0, 1}, 2},  // index 0 is a record
      {{400}, 0},                                                      // an index past the pool is none
  };
  for (const auto& c : cases) {
    SetUp();
    pool(c.pool);
    spare(41);
    std::vector<u32> order;
    stub(object_pool::kAlloc, [&, n = 0](u32) mutable {
      g::r(g::V0, c.pool[std::min<size_t>(n++, c.pool.size() - 1)]);
      order.push_back(0);
    });
    stub(prog::kRotYXZ, [&](u32) {
      order.push_back(1);
      // The record is set up before its matrix is built.
      EXPECT_EQ(g::rd32(g::r(g::A3) - SEQ_MATRIX), kSequenceDrawParam);
    });
    pokef(kMatrixScale, 1.0f / 16384);
    owner({1, 2, 3}, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, {-0x7FFF, 0x1234, -1});
    spawn(0, 0);
    const auto mats = calls_of(prog::kRotYXZ);
    ASSERT_EQ(int(mats.size()), c.made);
    for (int i = 0; i < c.made; ++i) {
      EXPECT_EQ(mats[i].a[0], 0xFFFF8001u);
      EXPECT_EQ(mats[i].a[1], 0x1234u);
      EXPECT_EQ(mats[i].a[2], 0xFFFFFFFFu);
      EXPECT_EQ(mats[i].a[3], object_pool::record(s32(c.pool[i])) + SEQ_MATRIX);
    }
    EXPECT_EQ(count(object_pool::kAlloc), std::min(c.made + 1, 2));
    // Each record made holds its set-up and the point over its leftovers
    // (the matrix is the builder's, stubbed); every other record keeps all
    // of its leftovers.
    static constexpr struct { u32 list, param; } kMade[2] = {{kListA, 0x1AE1}, {kListB, 0x1333}};
    for (auto& [index, want] : images) {
      SCOPED_TRACE(index);
      for (int i = 0; i < c.made; ++i) {
        if (s32(c.pool[i]) == index) place(drawn(index, kSequenceDrawParam, kMade[i].list, kMade[i].param), {1, 2, 3});
      }
      want.check();
    }
    TearDown();
  }
}

}  // namespace
