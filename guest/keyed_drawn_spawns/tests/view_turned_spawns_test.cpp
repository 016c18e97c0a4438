// The view-turned bursts: the ground point under the parent, the matrix of
// the view's y angle, the pair's two set-ups and the single record's.
#include "guest/keyed_drawn_spawns/tests/spawn_test.h"

using namespace spawn_test;

namespace {

// Pool slot 5, an index no case hands out, so a spawned record cannot overwrite the parent it is
// placed from.
constexpr u32 kParent = 0x802F4DB0u + 696u * 5;

class ViewTurnedSpawnsTest : public SpawnTest {
 protected:
  // Fills just the two table entries the placement reads: the sine at theta and the cosine a
  // quarter turn (0x4000) on. The index wraps at 16 bits, so theta 0xF000 takes its cosine from
  // entry 0x3000.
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
  // The sine and cosine are arbitrary and differ in size, so a swapped or wrongly signed matrix
  // entry fails; the last two angles make the cosine's index wrap.
  struct Case {
    u16 theta;
    s16 s, c;
  } cases[] = {{0x1000, 1111, 2222}, {0xF000, -3333, 4444}, {0xC123, 5555, -6666}};
  for (u32 routine : {kViewTurnedPair, kViewTurnedSingle}) {
    for (const auto& c : cases) {
      SetUp();
      pool({40, 41});
      view(c.theta, c.s, c.c);
      // x and z do not fit in 16 bits, so a halfword copy would fail; the nonzero y must come out
      // as 0.
      set3(kParent + PART_POS, {-70000, 123456, 80000});
      spawn(routine);
      const mat9 want{c.c, 0, s16(-c.s), 0, 0x4000, 0, c.s, 0, c.c};
      const int made = routine == kViewTurnedPair ? 2 : 1;
      // The pair's second record copies its place and matrix from the first, so both meet the same
      // expectation.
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
      {kViewTurnedPair, {40, 41}, 2},    {kViewTurnedPair, {40, u32(-1)}, 1},
      {kViewTurnedPair, {u32(-1)}, 0},   {kViewTurnedSingle, {40}, 1},
      {kViewTurnedSingle, {u32(-1)}, 0}, {kViewTurnedPair, {0, 1}, 2},  // index 0 is a record
      {kViewTurnedSingle, {0}, 1},       {kViewTurnedPair, {400}, 0},   // an index past the pool is none
      {kViewTurnedSingle, {400}, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    pool(c.pool);
    // Filled even where the pool does not hand them out, so a stray write to either shows in the
    // check.
    spare(40);
    spare(41);
    view(0x1000, 1111, 2222);
    set3(kParent + PART_POS, {-70000, 123456, 80000});
    spawn(c.routine);
    // Each record made holds its set-up, the ground point and the turn over
    // its leftovers; every other record keeps all of its leftovers.
    struct made {
      u32 handler, list, param;
    };
    // In allocation order: entry i belongs to the record from pool[i].
    const std::vector<made> kinds =
        c.routine == kViewTurnedPair
            ? std::vector<made>{{kViewScaledDraw, kListB, 0x1333}, {kViewScaledDraw, kListA, 0x1999}}
            : std::vector<made>{{kSequenceDrawParam, kListA, 0x2333}};
    for (auto& [index, want] : images) {
      SCOPED_TRACE(index);
      for (int i = 0; i < c.made; ++i) {
        if (s32(c.pool[i]) != index) continue;
        fixture::record_image& rec = drawn(index, kinds[i].handler, kinds[i].list, kinds[i].param);
        place(rec, {-70000, 0, 80000});
        turn(rec, {2222, 0, -1111, 0, 0x4000, 0, 1111, 0, 2222});
      }
      want.check();
    }
    // A failed first allocation ends the pair: made 0 gives 1 call, made 1 or 2 gives 2.
    EXPECT_EQ(count(object_pool::kAlloc), c.routine == kViewTurnedPair ? std::min(c.made + 1, 2) : 1);
    // Index 400 has no image, so its canary word is checked here.
    if (c.made == 0) {
      EXPECT_EQ(peek32(object_pool::record(400)), c.pool[0] == 400 ? 0xA5A5A5A5u : 0u);
    }
    TearDown();
  }
}

}  // namespace
