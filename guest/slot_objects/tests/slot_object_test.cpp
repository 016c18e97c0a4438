// The player-slot object: the kind gate, the slot from the player word, the
// set-up (tables, the object, its marked records) and its retries, and the
// following of the slot's current object record.
#include <gtest/gtest.h>

#include "guest/slot_objects/slot_objects.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace slot_objects;

namespace {

const u32 kRec = object_pool::record(90);
const u32 kPl0 = player_record::record(0), kPl1 = player_record::record(1);
constexpr s32 kFirst = 100;

class SlotObjectTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub_ret(kCreateMultiPart, 0x7FFF0000u | kFirst);  // only the low half counts
    stub(kAnchoredBlend);
    fill(kRec, kRecordSize, 0xDD);
    poke32(kRec + OBJ_STATE_FLAGS, 0x00200000u);
    poke16(kRec + SLOT_OBJECT_READY, 0);
    poke16(kRec + OBJ_TRACK_FRAME, 0);
    for (u32 i = 0; i < 6; ++i) {
      poke32(kBlockFirst + 4 * i, 0x11110000u + i);
      poke32(kBlockSecond + 4 * i, 0x22220000u + i);
    }
    // The object: records 100 -> 101 -> 102 -> -1, part count 3.
    chain({100, 101, 102}, 3);
    fill(kSlotStart, 24, 0xAB);
    fill(kSideAngles, 12, 0xAB);
    poke32(kSlotObject, 0x12345678u);
    poke32(kSlotObject + 4, 0x12345678u);
  }
  void chain(std::vector<s32> idx, s16 count) {
    for (size_t i = 0; i < idx.size(); ++i) {
      const u32 r = object_pool::record(idx[i]);
      poke16(r + REC_FLAGS, 0x8003);
      poke16(r + REC_NEXT, i + 1 < idx.size() ? u16(idx[i + 1]) : 0xFFFF);
    }
    poke16(object_pool::record(idx[0]) + OBJ_PART_COUNT, u16(count));
  }
  bool step(u32 routine = kSlotObjectA) {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x10);
    g::r(g::S1, 0x11);
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::S0), 0x10u);
    EXPECT_EQ(g::r(g::S1), 0x11u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

TEST_F(SlotObjectTest, SetUpFillsTheSlotTablesAndMarksTheObject) {
  struct scase {
    u32 routine, slot_word_addr, state, type, data;
    u32 block;
  };
  // Slot 1 from bit 1 of the routine's own player word; the second set by bit 0x01000000.
  const scase cases[] = {
      {kSlotObjectA, kPl0 + PR_FLAGS, 0, 82, kDataFirst, 0x1111},
      {kSlotObjectA, kPl0 + PR_FLAGS, kPlayer1Bit, 82, kDataSecond, 0x2222},
      {kSlotObjectB, kPl1 + PR_FLAGS, 0, 94, kDataFirst, 0x1111},
  };
  for (const auto& c : cases) {
    SetUp();
    // Slot 1: bit 1 of the slot-giving word; the slot's record is player 1.
    poke32(c.slot_word_addr, g::rd32(c.slot_word_addr) | kSecondSetBit | 0x5);
    poke32(kPl1 + PR_FLAGS, g::rd32(kPl1 + PR_FLAGS) | c.state | kSecondSetBit);
    // The object's records as the creator leaves them: the last objects'
    // leftovers where it writes nothing that matters here, the chain, the
    // head's part count and the flags it stores (the head findable, each
    // record with its contact bits by the routine rule).
    const u16 made[3] = {0x0003, 0x0004, 0x0000};
    std::vector<fixture::record_image> want;
    for (s32 r : {100, 101, 102}) fixture::stale_record(r, u8(0x29 + 0x44 * (r - 100)));
    chain({100, 101, 102}, 3);
    for (s32 r : {100, 101, 102}) {
      poke16(object_pool::record(r) + REC_FLAGS, made[r - 100]);
      want.emplace_back(r);
    }
    ASSERT_TRUE(step(c.routine));
    // Each record gets the slot mark and loses the findable bit; its contact
    // bits and every other field stay as the creator left them.
    const u16 marked[3] = {0x0042, 0x0044, 0x0040};
    for (u32 k = 0; k < 3; ++k) {
      SCOPED_TRACE(100 + k);
      want[k].w16(REC_FLAGS, marked[k]).check();
    }
    const auto cr = calls_of(kCreateMultiPart);
    ASSERT_EQ(cr.size(), 1u);
    EXPECT_EQ(cr[0].a[0], c.type);
    EXPECT_EQ(cr[0].a[1], 0u);
    EXPECT_EQ(peek32(kSideBank + 4), c.data);
    EXPECT_EQ(peek32(kSideBank), 0u);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kSlotStart + 12 + 4 * i), (c.block << 16) + i);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kSideAngles + 6 + 2 * i), 3 + i);
    EXPECT_EQ(peek32(kSlotStart), 0xABABABABu);
    EXPECT_EQ(peek32(kSlotRoutine + 4), 0x800DC9F8u);
    EXPECT_EQ(peek32(kSlotObject + 4), 0xFFFFFFFFu);
    EXPECT_EQ(peek32(kSlotObject), 0x12345678u);
    EXPECT_EQ(peek16(kRec + SLOT_OBJECT_READY), 1);
    // Then the index word (-1) is taken and nothing followed; the step runs.
    EXPECT_EQ(peek16(kRec + ANCHOR_INDEX), 0xFFFF);
    EXPECT_EQ(peek32(kRec + OBJ_LOCAL_POS), 0xDDDDDDDDu);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kCreateMultiPart, kAnchoredBlend}));
    TearDown();
  }
}

// Slot 0: bit 1 of the slot-giving word clear while its neighbours (bits 0
// and 2) are set, so reading another bit gives slot 1; the set-up writes
// slot 0's entries and leaves slot 1's alone, and the object created at pool
// index 0 (the bound of "0 or more") is marked and taken.
TEST_F(SlotObjectTest, SlotZeroFromBitOneAndAnObjectAtIndexZero) {
  for (u32 routine : {kSlotObjectA, kSlotObjectB}) {
    SetUp();
    const u32 word = routine == kSlotObjectA ? kPl0 + PR_FLAGS : kPl1 + PR_FLAGS;
    poke32(word, 0x00000005u);
    // Player 1 asks for the second set; slot 0 reads player 0 (first set).
    poke32(kPl1 + PR_FLAGS, routine == kSlotObjectA ? kPlayer1Bit | kSecondSetBit : kPlayer1Bit | 0x5);
    poke32(kSideBank + 4, 0x5A5A5A5Au);
    poke32(kSlotRoutine + 4, 0x5A5A5A5Au);
    stub_ret(kCreateMultiPart, 0x7FFF0000u);
    chain({0, 101}, 2);
    poke16(object_pool::record(101) + REC_FLAGS, 0x8003);
    ASSERT_TRUE(step(routine));
    EXPECT_EQ(peek32(kSideBank), kDataFirst);
    EXPECT_EQ(peek32(kSideBank + 4), 0x5A5A5A5Au);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kSlotStart + 4 * i), 0x11110000u + i);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kSideAngles + 2 * i), 3 + i);
    EXPECT_EQ(peek32(kSlotStart + 12), 0xABABABABu);
    EXPECT_EQ(peek16(kSideAngles + 6), 0xABAB);
    EXPECT_EQ(peek32(kSlotRoutine), kSlotRoutineAddr);
    EXPECT_EQ(peek32(kSlotRoutine + 4), 0x5A5A5A5Au);
    EXPECT_EQ(peek32(kSlotObject), 0xFFFFFFFFu);
    EXPECT_EQ(peek32(kSlotObject + 4), 0x12345678u);
    EXPECT_EQ(peek16(kRec + ANCHOR_INDEX), 0xFFFF);
    EXPECT_EQ(peek16(kRec + SLOT_OBJECT_READY), 1);
    for (s32 r : {0, 101}) EXPECT_EQ(peek16(object_pool::record(r) + REC_FLAGS), 0x8042) << r;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kCreateMultiPart, kAnchoredBlend}));
    TearDown();
  }
}

TEST_F(SlotObjectTest, MarkingWalksThePartCountOrTheChain) {
  struct mcase {
    s16 count;
    std::vector<s32> chain;
    std::vector<s32> marked, unmarked;
  };
  const mcase cases[] = {
      {1, {100, 101, 102}, {100}, {101, 102}},
      {0, {100, 101}, {100}, {101}},
      {-5, {100, 101}, {100}, {101}},
      {2, {100, 101, 102}, {100, 101}, {102}},
      {9, {100, 101}, {100, 101}, {}},  // the chain ends first
      {9, {100, 450}, {100}, {}},       // a link past the pool ends it too
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(object_pool::record(101) + REC_FLAGS, 0x8003);
    poke16(object_pool::record(102) + REC_FLAGS, 0x8003);
    chain(c.chain, c.count);
    ASSERT_TRUE(step());
    for (s32 r : c.marked) EXPECT_EQ(peek16(object_pool::record(r) + REC_FLAGS), 0x8042) << c.count << " " << r;
    for (s32 r : c.unmarked) EXPECT_EQ(peek16(object_pool::record(r) + REC_FLAGS), 0x8003) << c.count << " " << r;
    EXPECT_EQ(peek16(kRec + SLOT_OBJECT_READY), 1);
    TearDown();
  }
}

TEST_F(SlotObjectTest, NoSetUpWhenBlockedOrTheObjectFails) {
  struct bcase {
    const char* what;
    u32 kind, state, created;
    std::vector<u32> calls;
    bool tables;
  };
  const bcase cases[] = {
      {"kind bits clear", 0x005FFFFFu, 0, kFirst, {}, false},
      {"blocked", 0x00800000u, kFrozenBit, kFirst, {}, false},
      {"pool full", 0x00800000u, 0, 0xFFFFFFFFu, {kCreateMultiPart}, true},
      {"low half negative", 0x00800000u, 0, 0x0001FFFEu, {kCreateMultiPart}, true},
      // Answers outside the pool are a full pool too: the record past the
      // pool's end is not marked.
      {"first index past the pool", 0x00800000u, 0, 400, {kCreateMultiPart}, true},
      {"largest halfword", 0x00800000u, 0, 0x7FFF, {kCreateMultiPart}, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, c.kind);
    poke32(kPl0 + PR_FLAGS, c.state);
    stub_ret(kCreateMultiPart, c.created);
    pool_bounds::fill_past_pool();
    ASSERT_TRUE(step());
    EXPECT_EQ(peek16(object_pool::record(object_pool::kRecords) + REC_FLAGS), 0x0101) << c.what;
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    EXPECT_EQ(peek16(kRec + SLOT_OBJECT_READY), 0) << c.what;
    EXPECT_EQ(peek32(kSlotObject), 0x12345678u) << c.what;
    EXPECT_EQ(peek32(kSlotRoutine), c.tables ? 0x800DC9F8u : 0u) << c.what;
    EXPECT_EQ(peek16(kRec + ANCHOR_INDEX), 0xDDDD) << c.what;
    TearDown();
  }
}

TEST_F(SlotObjectTest, FollowsTheSlotsObjectRecord) {
  struct fcase {
    u32 index;
    s16 frame;
    bool follows;
    u16 index_half;
  };
  const fcase cases[] = {
      {7, 0, true, 7},
      {7, -3, true, 7},
      {7, 1, false, 7},
      {0xFFFFFFFFu, 0, false, 0xFFFF},
      {0x00010007u, 0, true, 7},  // only the low half counts
      {0x00008000u, 0, false, 0x8000},
      {450, 0, false, 450},  // past the pool: nothing to follow
      {0, 0, true, 0},       // "0 or more": record 0 is followed
      {399, 0, true, 399},   // the pool's last record
      {400, 0, false, 400},  // one past it
  };
  for (const auto& c : cases) {
    SetUp();
    const s32 k = s16(u16(c.index));
    const u32 src = object_pool::record(k >= 0 && k != 400 && k != 450 ? k : 7);
    pool_bounds::fill_past_pool();
    poke16(kRec + SLOT_OBJECT_READY, 1);
    poke16(kRec + OBJ_TRACK_FRAME, u16(c.frame));
    poke32(kPl0 + PR_FLAGS, kSecondSetBit);  // slot 1
    poke32(kSlotObject + 4, c.index);
    for (u32 i = 0; i < 3; ++i) poke32(src + OBJ_LOCAL_POS + 4 * i, 0x100 + i);
    for (u32 i = 0; i < 3; ++i) poke16(src + OBJ_LOCAL_ANGLES + 2 * i, u16(0xF000 + i));
    ASSERT_TRUE(step());
    EXPECT_EQ(peek16(kRec + ANCHOR_INDEX), c.index_half) << c.index;
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(kRec + OBJ_LOCAL_POS + 4 * i), c.follows ? 0x100 + i : 0xDDDDDDDDu) << c.index;
      EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES + 2 * i), c.follows ? 0xF000 + i : 0xDDDD) << c.index;
    }
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kAnchoredBlend})) << c.index;
    EXPECT_EQ(calls_of(kAnchoredBlend)[0].a[0], kRec);
    TearDown();
  }
}

}  // namespace
