// The key search over the active list, the target-player choice and the
// counter steps that the other cabinet's messages apply.
#include <gtest/gtest.h>

#include "guest/object_update/object_update.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace object_update;

namespace {

constexpr u32 kTargetChoice = 0x800B7740u;
constexpr u32 kStepOne = 0x800B80B4u;
constexpr u32 kStepBy = 0x800B80ECu;

class ObjectHelpersTest : public GuestRoutineTest {
 protected:
  // Records linked in the given order, each {index, pool flags, key}.
  struct rec {
    s32 index;
    u16 flags;
    u32 key;
  };
  void list(std::vector<rec> recs) {
    poke16(object_pool::kActiveHead, recs.empty() ? 0xFFFF : u16(recs[0].index));
    for (size_t i = 0; i < recs.size(); ++i) {
      const u32 r = object_pool::record(recs[i].index);
      poke16(r + 6, i + 1 < recs.size() ? u16(recs[i + 1].index) : 0xFFFF);
      poke16(r + 8, recs[i].flags);
      poke32(r + 32, recs[i].key);
    }
  }
  s32 search(u32 key) {
    g::r(g::A0, key);
    EXPECT_TRUE(run(kFindByKey));
    return g::rs(g::V0);
  }
};

TEST_F(ObjectHelpersTest, KeySearchFindsTheFirstLiveRecordInListOrder) {
  list({});
  EXPECT_EQ(search(0x8024ABCDu), -1);
  list({{7, 0x8001, 0x11},
        {3, 0x0000, 0x11},
        {250, 0x0001, 0xFFFFFFFFu},
        {12, 0x0003, 0x22},
        {5, 0x0001, 0x22},
        {399, 0x0001, 0x80250000u}});
  EXPECT_EQ(search(0x11), -1);  // only on records that are free or not in use
  EXPECT_EQ(search(0x22), 12);
  EXPECT_EQ(search(0xFFFFFFFFu), 250);
  EXPECT_EQ(search(0x80250000u), 399);
  EXPECT_EQ(search(0x80250001u), -1);
}

// The walk's head and next index on both sides of the pool's end: the pool's
// last record, live with the key, is found; an index past the pool, or below
// 0 other than -1, ends the walk as the end marker does (-1), though the
// record past the pool carries the key too.
TEST_F(ObjectHelpersTest, KeySearchEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (const bool at_head : {false, true}) {
      SCOPED_TRACE(testing::Message() << e.index << (at_head ? " at the head" : " after record 7"));
      SetUp();
      list({{7, 0x0001, 0x33}, {399, 0x0001, 0x44}});
      pool_bounds::copy_record(399, 400);
      if (at_head)
        poke16(object_pool::kActiveHead, u16(e.index));
      else
        poke16(object_pool::record(7) + object_pool::REC_NEXT, u16(e.index));
      EXPECT_EQ(search(0x44), e.in_pool ? 399 : -1);
      TearDown();
    }
  }
}

TEST_F(ObjectHelpersTest, TargetPlayerChoice) {
  constexpr u32 kBody = 0x802F4DC8u;
  const u32 rec0 = player_record::record(0), rec1 = player_record::record(1);
  struct c {
    u32 request;
    u32 f0, f1;
    u8 random;
    u16 result;
    int draws;
  };
  for (const c& t : {
           c{1, 0, 0, 0, 0xABC5, 0},
           c{6, 0x03008000u, 0, 0, 0xABCA, 0},
           c{0, 0x03008000u, 0, 0, 0xABC0, 0},
           c{3, 0x03000000u, 0x03000000u, 0, 0xABC3, 0},    // neither takes part
           c{3, 0x01008000u, 0x02008000u, 127, 0xABC7, 1},  // both: 0-127 player 1
           c{3, 0x03008000u, 0, 128, 0xABCB, 1},            // 128-255 player 2
           c{3, 0x02008000u, 0x01000000u, 0, 0xABCB, 0},    // record 1 does not count
           c{3, 0, 0x01008000u, 0, 0xABC7, 0},
       }) {
    SetUp();
    poke16(kBody + in_block(OBJ_DRAW_FLAGS), 0xABCC);
    poke32(rec0 + PR_FLAGS, t.f0);
    poke32(rec1 + PR_FLAGS, t.f1);
    stub_ret(prog::kRandomByte, 0x300u | t.random);
    g::r(g::A0, kBody);
    g::r(g::A1, 0xFFFFFFFFu);
    g::r(g::A2, t.request);
    ASSERT_TRUE(run(kTargetChoice));
    EXPECT_EQ(peek16(kBody + in_block(OBJ_DRAW_FLAGS)), t.result) << t.request << " " << std::hex << t.f0;
    EXPECT_EQ(g::r(g::V0), t.result);
    EXPECT_EQ(count(prog::kRandomByte), t.draws);
  }
}

TEST_F(ObjectHelpersTest, CounterSteps) {
  constexpr u32 kBody = 0x802F4DC8u + 696u * 3u;
  struct c {
    u32 routine;
    u32 w;
    u32 select;
    u32 amount;
    u16 c16;
    u8 c8;
    u16 c16_after;
    u8 c8_after;
  };
  for (const c& t : {
           c{kStepOne, 0, 0, 0, 0xFFFF, 0xFF, 0x0000, 0xFF},
           c{kStepOne, 0, 0xFFFFFFFEu, 0, 0x1234, 0xFF, 0x1235, 0xFF},
           c{kStepOne, 0, 1, 0, 0x1234, 0xFF, 0x1234, 0x00},
           c{kStepBy, 0, 0, 0xFF, 0x0000, 0x10, 0xFFFF, 0x10},
           c{kStepBy, 0, 3, 0x12345FF, 0x0000, 0x10, 0x0000, 0x0F},
           c{kStepBy, 0, 0x100, 0x80, 0x0100, 0, 0x0080, 0},
           c{kStepBy, OBJF_LINK_FED, 1, 5, 0x0100, 9, 0x0100, 9},
           c{kStepOne, OBJF_LINK_FED, 0, 0, 0x0100, 9, 0x0100, 9},
       }) {
    SetUp();
    fill(kBody + 100, 16, 0x5A);
    poke32(kBody, t.w);
    poke16(kBody + in_block(OBJ_COUNT16), t.c16);
    poke8(kBody + in_block(OBJ_COUNT8), t.c8);
    g::r(g::A0, kBody);
    g::r(g::A1, t.select);
    g::r(g::A2, t.amount);
    ASSERT_TRUE(run(t.routine));
    EXPECT_EQ(peek16(kBody + in_block(OBJ_COUNT16)), t.c16_after);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNT8)), t.c8_after);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNT8) + 1), 0x5A);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNT16) - 1), 0x5A);
  }
}

}  // namespace
