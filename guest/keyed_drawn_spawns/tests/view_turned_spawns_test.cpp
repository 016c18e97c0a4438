// The view-turned bursts: the ground point under the parent, the matrix of
// the view's y angle, the pair's two set-ups and the single record's.
#include "guest/keyed_drawn_spawns/tests/spawn_test.h"

using namespace spawn_test;

namespace {

constexpr u32 kParent = 0x802F4DB0u + 696u * 5;

class ViewTurnedSpawnsTest : public SpawnTest {
 protected:
  void view(u16 theta, s16 s, s16 c) {
    poke16(kViewAngleY, theta);
    poke16(prog::kSineTable + 2 * theta, u16(s));
    poke16(prog::kSineTable + 2 * ((theta + 0x4000u) & 0xFFFFu), u16(c));
  }
  void spawn(u32 routine) {
    g::r(g::A0, kParent);
    ASSERT_TRUE(run(routine));
  }
};

TEST_F(ViewTurnedSpawnsTest, PlaceAndTurn) {
  struct Case {
    u16 theta;
    s16 s, c;
  } cases[] = {{0x1000, 1111, 2222}, {0xF000, -3333, 4444}, {0xC123, 5555, -6666}};
  for (u32 routine : {kViewTurnedPair, kViewTurnedSingle}) {
    for (const auto& c : cases) {
      SetUp();
      pool({40, 41});
      view(c.theta, c.s, c.c);
      set3(kParent + PART_POS, {-70000, 123456, 80000});
      spawn(routine);
      const mat9 want{c.c, 0, s16(-c.s), 0, 0x4000, 0, c.s, 0, c.c};
      const int made = routine == kViewTurnedPair ? 2 : 1;
      for (int i = 0; i < made; ++i) {
        const u32 r = object_pool::record(40 + i);
        EXPECT_EQ(get3(r + SEQ_POS), (vec3{-70000, 0, 80000})) << std::hex << routine;
        EXPECT_EQ(get_matrix(r + SEQ_MATRIX), want) << std::hex << routine << " " << c.theta;
      }
      EXPECT_EQ(count(object_pool::kAlloc), made);
      TearDown();
    }
  }
}

TEST_F(ViewTurnedSpawnsTest, SetUpsAndAnExhaustedPool) {
  struct Case {
    u32 routine;
    std::vector<u32> pool;
    int made;
  } cases[] = {
      {kViewTurnedPair, {40, 41}, 2},
      {kViewTurnedPair, {40, u32(-1)}, 1},
      {kViewTurnedPair, {u32(-1)}, 0},
      {kViewTurnedSingle, {40}, 1},
      {kViewTurnedSingle, {u32(-1)}, 0},
      {kViewTurnedPair, {0, 1}, 2},  // index 0 is a record
      {kViewTurnedSingle, {0}, 1},
      {kViewTurnedPair, {400}, 0},  // an index past the pool is none
      {kViewTurnedSingle, {400}, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    pool(c.pool);
    fill(object_pool::record(40), 696, 0xA5);
    fill(object_pool::record(41), 696, 0xA5);
    view(0, 0, 0x4000);
    spawn(c.routine);
    if (c.routine == kViewTurnedPair) {
      if (c.made >= 1) expect_drawn(s32(c.pool[0]), kViewScaledDraw, kListB, 0x1333);
      if (c.made >= 2) expect_drawn(s32(c.pool[1]), kViewScaledDraw, kListA, 0x1999);
      EXPECT_EQ(count(object_pool::kAlloc), std::min(c.made + 1, 2));
    } else {
      if (c.made >= 1) expect_drawn(s32(c.pool[0]), kSequenceDrawParam, kListA, 0x2333);
      EXPECT_EQ(count(object_pool::kAlloc), 1);
    }
    if (c.made == 0) {
      EXPECT_EQ(peek32(object_pool::record(40)), 0xA5A5A5A5u);
      EXPECT_EQ(peek32(object_pool::record(400)), c.pool[0] == 400 ? 0xA5A5A5A5u : 0u);
    }
    if (c.made < 2) {
      EXPECT_EQ(peek32(object_pool::record(41)), 0xA5A5A5A5u);
    }
    TearDown();
  }
}

}  // namespace
