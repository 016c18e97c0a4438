// The object-id cache: lookups in both result forms (hits unchecked but for
// an index outside the pool, which answers -1; misses
// walking the active list past released and unused records, finds entered
// unless the object has ended, id 0xFFFF turned away, high bits ignored),
// ids sharing a slot, and the empty, enter and remove routines.
#include <gtest/gtest.h>

#include "guest/system_objects/tests/objects_test.h"
#include "guest/testing/pool_bounds.h"

using namespace system_objects;

namespace {

constexpr u16 kOldIndex = 0xABCD;  // index halfwords of the emptied cache

class ObjectIdCacheTest : public ObjectsTest {
 protected:
  struct live {
    s16 index;
    u16 flags, id;
    u32 word;
  };
  void SetUp() override {
    ObjectsTest::SetUp();
    fill(kIdCache - 8, 1024 + 16, 0xEE);
    for (u32 i = 0; i < 256; ++i) {
      poke16(kIdCache + 4 * i, u16(kNoId));
      poke16(kIdCache + 4 * i + 2, kOldIndex);
    }
    // The active list in order; record 9 carries an id but is not on it.
    const live list[] = {
        {12, 0x0001, 0x0105, 0},            // found for 0x0105
        {3, 0x8001, 0x0206, 0},             // marked for release: never found
        {30, 0x0001, 0x0205, 0x80000000u},  // shares slot 5 with 0x0105
        {7, 0x0000, 0x0307, 0},             // not in use: never found
        {33, 0x4001, 0x0307, 0},            // found for 0x0307
        {20, 0x0001, 0x0510, OBJF_REMOVE},  // ended: found, never entered
        {25, 0x0001, 0x0105, 0},            // a second 0x0105, further from the head
    };
    poke16(kActiveHead, u16(list[0].index));
    for (size_t k = 0; k < std::size(list); ++k) {
      const u32 r = rec(list[k].index);
      poke16(r + REC_FLAGS, list[k].flags);
      poke16(r + REC_ID, list[k].id);
      poke32(r + REC_BLOCK, list[k].word);
      poke16(r + REC_NEXT, k + 1 < std::size(list) ? u16(list[k + 1].index) : 0xFFFF);
    }
    poke16(rec(9) + REC_FLAGS, 0x0001);
    poke16(rec(9) + REC_ID, 0x0409);
    poke16(rec(9) + REC_NEXT, 12);
  }
  u32 slot_id(u32 slot) { return peek16(kIdCache + 4 * slot); }
  u32 slot_index(u32 slot) { return peek16(kIdCache + 4 * slot + 2); }
  s32 lookup(u32 routine, u32 a0) {
    g::r(g::A0, a0);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r64(g::V0), u64(s64(g::rs(g::V0))));  // sign-extended result
    return g::rs(g::V0);
  }
};

TEST_F(ObjectIdCacheTest, LookupHitsWalksAndEnters) {
  struct Case {
    const char* what;
    u32 a0;
    s32 head;
    u32 pre_slot, pre_id, pre_index;  // an entry made beforehand (pre_slot 256: none)
    s32 want;                         // pool index or -1
    u32 slot, slot_id, slot_index;    // the slot afterwards
  } cases[] = {
      {"miss, found", 0x0105, 12, 256, 0, 0, 12, 5, 0x0105, 12},
      {"found past a released record", 0x0205, 12, 256, 0, 0, 30, 5, 0x0205, 30},
      {"released record never found", 0x0206, 12, 256, 0, 0, -1, 6, kNoId, kOldIndex},
      {"unused record never found", 0x0307, 12, 256, 0, 0, 33, 7, 0x0307, 33},
      {"record off the list", 0x0409, 12, 256, 0, 0, -1, 9, kNoId, kOldIndex},
      {"ended object found, not entered", 0x0510, 12, 256, 0, 0, 20, 0x10, kNoId, kOldIndex},
      {"entered ended object hits", 0x0510, 12, 0x10, 0x0510, 20, 20, 0x10, 0x0510, 20},
      {"hit is not checked", 0x0144, 12, 0x44, 0x0144, 77, 77, 0x44, 0x0144, 77},
      {"hit replaces nothing", 0x0105, 12, 5, 0x0105, 99, 99, 5, 0x0105, 99},
      {"other id in the slot", 0x0105, 12, 5, 0x0205, 30, 12, 5, 0x0105, 12},
      {"id 0xFFFF turned away", 0xFFFF, 12, 0xFF, 0xFFFF, 5, -1, 0xFF, 0xFFFF, 5},
      {"high bits ignored", 0xABCD0105u, 12, 256, 0, 0, 12, 5, 0x0105, 12},
      {"empty active list", 0x0105, -1, 256, 0, 0, -1, 5, kNoId, kOldIndex},
      // A hit's index on both sides of the pool's end: the pool's last record
      // is answered; an index past the pool, or below 0, names no record and
      // the answer is -1 in both forms (no block address is formed), the
      // entry left as it is.
      {"hit on 399", 0x0105, 12, 5, 0x0105, 399, 399, 5, 0x0105, 399},
      {"hit on 400", 0x0105, 12, 5, 0x0105, 400, -1, 5, 0x0105, 400},
      {"hit on 0x7FFF", 0x0105, 12, 5, 0x0105, 0x7FFF, -1, 5, 0x0105, 0x7FFF},
      {"hit on -2", 0x0105, 12, 5, 0x0105, 0xFFFE, -1, 5, 0x0105, 0xFFFE},
      {"hit on -1", 0x0105, 12, 5, 0x0105, 0xFFFF, -1, 5, 0x0105, 0xFFFF},
  };
  for (u32 routine : {kFindObject, kFindBody}) {
    for (const auto& c : cases) {
      SetUp();
      poke16(kActiveHead, u16(c.head));
      if (c.pre_slot < 256) {
        poke16(kIdCache + 4 * c.pre_slot, u16(c.pre_id));
        poke16(kIdCache + 4 * c.pre_slot + 2, u16(c.pre_index));
      }
      const s32 got = lookup(routine, c.a0);
      const s32 want = c.want < 0 || routine == kFindObject ? c.want : s32(block_of(c.want));
      EXPECT_EQ(got, want) << c.what << std::hex << " " << routine;
      EXPECT_EQ(slot_id(c.slot), c.slot_id) << c.what;
      EXPECT_EQ(slot_index(c.slot), c.slot_index) << c.what;
      EXPECT_EQ(peek32(kIdCache - 4), 0xEEEEEEEEu) << c.what;
      EXPECT_EQ(peek32(kIdCache + 1024), 0xEEEEEEEEu) << c.what;
      TearDown();
    }
  }
}

// The miss's walk with a next index (or the head) on both sides of the
// pool's end: the pool's last record, carrying the id, is found and entered;
// an index past the pool, or below 0 other than -1, ends the walk as the end
// marker does (-1, the cache unchanged), though the record past the pool
// carries the id too.
TEST_F(ObjectIdCacheTest, WalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const bool at_head : {false, true}) {
      for (u32 routine : {kFindObject, kFindBody}) {
        SCOPED_TRACE(testing::Message() << e.index << (at_head ? " at the head " : " after 12 ") << std::hex
                                        << routine);
        SetUp();
        poke16(rec(399) + REC_FLAGS, 0x0001);
        poke16(rec(399) + REC_ID, 0x0777);
        poke32(rec(399) + REC_BLOCK, 0);
        poke16(rec(399) + REC_NEXT, 0xFFFF);
        pool_bounds::copy_record(399, 400);
        if (at_head)
          poke16(kActiveHead, u16(e.index));
        else
          poke16(rec(12) + REC_NEXT, u16(e.index));
        const s32 want = !e.in_pool ? -1 : routine == kFindObject ? 399 : s32(block_of(399));
        EXPECT_EQ(lookup(routine, 0x0777), want);
        EXPECT_EQ(slot_id(0x77), e.in_pool ? 0x0777u : kNoId);
        EXPECT_EQ(slot_index(0x77), e.in_pool ? 399u : kOldIndex);
        TearDown();
      }
    }
  }
}

TEST_F(ObjectIdCacheTest, IdsSharingASlotTakeTurns) {
  const u32 order[] = {0x0105, 0x0205, 0x0105, 0x0205};
  const s32 index[] = {12, 30, 12, 30};
  for (int i = 0; i < 4; ++i) {
    // A hit would return the stale index planted here: each lookup walks.
    poke16(kIdCache + 4 * 5 + 2, 0x0111);
    EXPECT_EQ(lookup(kFindObject, order[i]), index[i]);
    EXPECT_EQ(slot_id(5), order[i]);
    EXPECT_EQ(slot_index(5), u32(index[i]));
  }
  // The same id again is a hit on the planted index.
  poke16(kIdCache + 4 * 5 + 2, 0x0111);
  EXPECT_EQ(lookup(kFindObject, 0x0205), 0x0111);
  EXPECT_EQ(lookup(kFindBody, 0x0205), s32(block_of(0x0111)));
}

TEST_F(ObjectIdCacheTest, EmptyEnterAndRemove) {
  for (u32 i = 0; i < 256; ++i) {
    poke16(kIdCache + 4 * i, u16(i * 3));
    poke16(kIdCache + 4 * i + 2, u16(0x1000 + i));
  }
  ASSERT_TRUE(run(kCacheEmpty));
  for (u32 i = 0; i < 256; ++i) {
    EXPECT_EQ(slot_id(i), kNoId) << i;
    EXPECT_EQ(slot_index(i), 0x1000 + i) << i;
  }
  EXPECT_EQ(peek32(kIdCache - 4), 0xEEEEEEEEu);
  EXPECT_EQ(peek32(kIdCache + 1024), 0xEEEEEEEEu);

  // Enter takes the low halves and replaces the slot's occupant.
  g::r(g::A0, 0x12340205u);
  g::r(g::A1, 0xFFFF001Eu);
  ASSERT_TRUE(run(kCacheEnter));
  g::r(g::A0, 0x00000105u);
  g::r(g::A1, 0x0000000Cu);
  ASSERT_TRUE(run(kCacheEnter));
  EXPECT_EQ(slot_id(5), 0x0105u);
  EXPECT_EQ(slot_index(5), 12u);

  struct Case {
    u32 a0, want_id;
  } cases[] = {
      {0x0205, 0x0105},      // another id of the slot stays
      {0x99990105u, kNoId},  // the slot's own id goes; high bits ignored
      {0x0105, kNoId},       // an empty slot stays empty
  };
  for (const auto& c : cases) {
    g::r(g::A0, c.a0);
    g::r(g::V0, 0);
    ASSERT_TRUE(run(kCacheRemove));
    EXPECT_EQ(g::r64(g::V0), ~u64(0));
    EXPECT_EQ(slot_id(5), c.want_id) << std::hex << c.a0;
    EXPECT_EQ(slot_index(5), 12u);
  }
  EXPECT_EQ(lookup(kFindObject, 0x0105), 12);  // walks again after the removal
}

}  // namespace
