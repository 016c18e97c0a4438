// The slot-started followers: the block-flag gate, the slot from player 0's
// or player 1's word, the start block by bit 24, the hold bit, the object's
// records marked, a failed creation retried, the follow copy gated by the
// slot index and the frame, and the place hook.
#include <gtest/gtest.h>

#include <array>

#include "guest/slot_followers/slot_followers.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace slot_followers;

namespace {

constexpr u32 kRec = 0x802F4DB0u + 696u * 50;
constexpr u32 kWord0 = 0x802F43D0u;  // player 0's word +880
constexpr u32 kWord1 = 0x802F4844u;  // player 1's word +880

class SlotFollowersTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kAnchoredBlend);
    poke32(kRec + OBJ_STATE_FLAGS, 0x00200000u);
    for (u32 b : {kStartBlockA, kStartBlockB})
      for (u32 i = 0; i < 6; ++i) poke32(b + 4 * i, (b == kStartBlockA ? 0x1000u : 0x2000u) + 0x00010000u * i + i);
  }
  void run_follower(u32 routine) {
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(routine));
  }
};

TEST_F(SlotFollowersTest, SetUpFillsTheSlotAndCreates) {
  struct Case {
    u32 routine;
    u32 word0, word1;
    u32 slot;
    u32 block;
    u32 type;
  } cases[] = {
      {kFollowerA, 0, 0x01000000u, 0, kStartBlockB, 82}, {kFollowerA, 0x01000000u, 0, 0, kStartBlockA, 82},
      {kFollowerA, 2, 0x01000000u, 1, kStartBlockA, 82},  // player 0's bit 1: slot 1, player 1's word decides
      {kFollowerB, 0x01000002u, 0, 0, kStartBlockA, 94},  // player 1's bit 1 decides the slot, player 0's word the block
      {kFollowerB, 0x01000000u, 2, 1, kStartBlockB, 94},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kWord0, c.word0);
    poke32(kWord1, c.word1);
    stub_ret(kCreateMultiPart, 60);
    poke16(object_pool::record(60) + OBJ_PART_COUNT, 1);
    const u32 p = c.slot;
    run_follower(c.routine);
    const auto cr = calls_of(kCreateMultiPart);
    ASSERT_EQ(cr.size(), 1u);
    EXPECT_EQ(cr[0].a[0], c.type);
    EXPECT_EQ(cr[0].a[1], 0u);
    EXPECT_EQ(peek32(kSideBank + 4 * p), c.block + 28);
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(kSlotStart + 12 * p + 4 * i), peek32(c.block + 4 * i));
      EXPECT_EQ(peek16(kSideAngles + 6 * p + 2 * i), peek32(c.block + 12 + 4 * i) & 0xFFFFu);
    }
    EXPECT_EQ(peek32(kSlotRoutine + 4 * p), kPlaceHook);
    EXPECT_EQ(peek32(kSlotObject + 4 * p), 0xFFFFFFFFu);
    EXPECT_EQ(peek32(kSlotRoutine + 4 * (1 - p)), 0u);  // the other slot untouched
    EXPECT_EQ(peek16(kRec + SLOT_FOLLOWER_STARTED), 1u);
    EXPECT_EQ(s16(peek16(kRec + ANCHOR_INDEX)), -1);
    EXPECT_EQ(count(kAnchoredBlend), 1);  // the set-up run already runs the object routine
    TearDown();
  }
}

TEST_F(SlotFollowersTest, GatesHoldAndFailedCreation) {
  struct Case {
    u32 block_flags, word0;
    u32 created;  // v0 of the creation
    int creates, steps;
    bool slot_filled;
  } cases[] = {
      {0x005FFFFF, 0, 5, 0, 0, false},  // neither bit 21 nor 23: nothing at all
      {0x00800000, 0, 5, 1, 1, true},       {0x00200000, 0x20000000, 5, 0, 0, false},  // held
      {0x00200000, 0, 0xFFFF, 1, 0, true},   // creation failed: the slot stays filled
      {0x00200000, 0, 0x1FFFF, 1, 0, true},  // low halfword read signed
      {0x00200000, 0, 399, 1, 1, true},      // the pool's last record: taken
      {0x00200000, 0, 400, 1, 0, true},      // one past it: no object
      {0x00200000, 0, 0x7FFF, 1, 0, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, c.block_flags);
    poke32(kWord0, c.word0);
    stub_ret(kCreateMultiPart, c.created);
    poke16(object_pool::record(5) + OBJ_PART_COUNT, 1);
    pool_bounds::fill_past_pool();
    run_follower(kFollowerA);
    EXPECT_EQ(count(kCreateMultiPart), c.creates);
    // Nothing is marked past the pool's end.
    EXPECT_EQ(peek16(object_pool::record(400) + object_pool::REC_FLAGS), 0x0101u) << c.created;
    EXPECT_EQ(count(kAnchoredBlend), c.steps);
    EXPECT_EQ(peek32(kSlotRoutine), c.slot_filled ? kPlaceHook : 0u);
    EXPECT_EQ(peek16(kRec + SLOT_FOLLOWER_STARTED), c.steps ? 1u : 0u);
    TearDown();
  }
}

TEST_F(SlotFollowersTest, MarksExactlyTheObjectsRecords) {
  struct Case {
    s16 count;
    int marked;
    s16 end = -1;                                                             // the fourth record's link
  } cases[] = {{3, 3}, {0, 1}, {1, 1}, {5, 4}, {5, 4, 400}, {5, 4, 0x7FFF}};  // the list ends after 4 records
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kCreateMultiPart, 70);
    pool_bounds::fill_past_pool();
    const s16 next[5] = {71, 72, 73, c.end, 74};
    for (s32 i = 0; i < 5; ++i) {
      const u32 r = object_pool::record(70 + i);
      poke16(r + object_pool::REC_FLAGS, 0x0031);
      poke16(r + object_pool::REC_NEXT, u16(next[i]));
    }
    poke16(object_pool::record(70) + OBJ_PART_COUNT, u16(c.count));
    run_follower(kFollowerA);
    for (s32 i = 0; i < 5; ++i)
      EXPECT_EQ(peek16(object_pool::record(70 + i) + object_pool::REC_FLAGS), i < c.marked ? 0x4030u : 0x0031u)
          << c.count << " " << i;
    EXPECT_EQ(peek16(object_pool::record(400) + object_pool::REC_FLAGS), 0x0101u) << c.end;
    TearDown();
  }
}

TEST_F(SlotFollowersTest, FollowsTheSlotsRecord) {
  struct Case {
    u32 slot;
    s16 frame;
    bool copies;
  } cases[] = {{80, 0, true}, {80, -5, true}, {80, 1, false},  {0xFFFFFFFFu, 0, false}, {0xABCD0050u, 0, true},
               {0, 0, true},  {399, 0, true}, {400, 0, false}, {0x7FFF, 0, false},      {0xFFFE, 0, false}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + SLOT_FOLLOWER_STARTED, 1);
    poke32(kSlotObject, c.slot);
    poke16(kRec + OBJ_TRACK_FRAME, u16(c.frame));
    // Past the pool's end lie 0x01 bytes, which a copy from there would show.
    pool_bounds::fill_past_pool();
    const s32 k = s16(u16(c.slot));
    const u32 src = object_pool::record(k >= 0 && k < 400 ? k : 80);
    for (u32 i = 0; i < 3; ++i) {
      poke32(src + OBJ_LOCAL_POS + 4 * i, 100 + i);
      poke16(src + OBJ_LOCAL_ANGLES + 2 * i, u16(200 + i));
      poke32(kRec + OBJ_LOCAL_POS + 4 * i, 7);
      poke16(kRec + OBJ_LOCAL_ANGLES + 2 * i, 7);
    }
    run_follower(kFollowerA);
    EXPECT_EQ(peek16(kRec + ANCHOR_INDEX), c.slot & 0xFFFFu);
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(kRec + OBJ_LOCAL_POS + 4 * i), c.copies ? 100 + i : 7u);
      EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES + 2 * i), c.copies ? 200 + i : 7u);
    }
    ASSERT_EQ(count(kAnchoredBlend), 1);
    EXPECT_EQ(calls_of(kAnchoredBlend)[0].a[0], kRec);
    EXPECT_EQ(count(kCreateMultiPart), 0);
    TearDown();
  }
}

TEST_F(SlotFollowersTest, PlaceHook) {
  struct Case {
    u32 src, dst;
  } cases[] = {{0x80200000u, 0x80200100u}, {0x80200000u, 0x80200000u}};
  for (const auto& c : cases) {
    SetUp();
    poke32(c.src, 1);
    poke32(c.src + 4, 2);
    poke32(c.src + 8, 3);
    g::r(g::A1, c.src);
    g::r(g::A2, c.dst);
    ASSERT_TRUE(run(kPlaceHook));
    EXPECT_EQ(peek32(c.dst), 1u);
    EXPECT_EQ(peek32(c.dst + 4), 0u);
    EXPECT_EQ(peek32(c.dst + 8), 3u);
    TearDown();
  }
}

}  // namespace
