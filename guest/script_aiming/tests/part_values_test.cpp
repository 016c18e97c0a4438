// The part value command and the part search: values A and B on the object
// itself and on its part records, the mask bit, both messages and the wait on
// a refused first message.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;
using namespace object_pool;

namespace {

constexpr u32 kPartValues = 0x800BCD80u;
constexpr s32 kCur = 10;
constexpr u32 kBlock = kPool + kRecordSize * kCur + 24;
constexpr u32 kCmd = 0x80120000u;

class PartValuesTest : public GuestRoutineTest {
 protected:
  s32 queue_answer = 0;
  struct sent {
    u32 encoder, flags;
    u16 id;
    u8 part;
    u16 value;
  };
  std::vector<sent> messages;
  // The current record 10, then records 11 (kind 1), 12 (part 5), 13 (part 7),
  // then `tail` as record 14's kind (-1: the list ends after 13).
  void chain(s16 tail_kind) {
    const u32 cur = record(kCur);
    poke16(cur + REC_FLAGS, RECF_FINDABLE);
    poke16(cur + REC_NEXT, 11);
    const s16 kinds[] = {KIND_OBJECT, KIND_PART, KIND_PART, tail_kind};
    const s16 numbers[] = {5, 5, 7, 7};
    for (s32 k = 0; k < 4; ++k) {
      const u32 r = record(11 + k);
      poke16(r + REC_KIND, u16(kinds[k]));
      poke16(r + PART_NO, u16(numbers[k]));
      poke16(r + REC_NEXT, u16(k == 3 || (k == 2 && tail_kind < 0) ? 0xFFFF : 12 + k));
      poke32(r + PART_MODEL, 0xAAAAAAAAu);
      poke32(r + PART_SPAWN_MODEL, 0xBBBBBBBBu);
      poke16(r + PART_REQUESTS, 0x5555);
    }
  }
  void SetUp() override {
    GuestRoutineTest::SetUp();
    messages.clear();
    queue_answer = 0;
    poke32(kCurrentObject, record(kCur));
    chain(-1);
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x20);
    poke16(kBlock + in_block(REC_ID), 0x4321);
    poke32(kBlock + in_block(OBJ_VALUE_PARTS), 0x80000000u);
    poke32(record(kCur) + OBJ_MODEL, 0x99999999u);
    stub(kLinkQueue, [this](u32) {
      const u32 a = g::r(g::A1);
      messages.push_back({g::r(g::A0), g::r(g::A3), g::rd16(a), g::rd8(a + 2), g::rd16(a + 4)});
      g::r(g::V0, u32(queue_answer));
    });
  }
  bool go(s16 part, s16 a, s16 b) {
    poke32(kCmd, (u32(u16(part)) << 8) | 0x5Au);
    poke32(kCmd + 4, (u32(u16(a)) << 16) | u16(b));
    g::r(g::A0, kBlock);
    g::r(g::S1, 0x1111);
    g::r(g::S3, 0x3333);
    return run(kPartValues);
  }
};

TEST_F(PartValuesTest, ValuesReachTheFoundPartAndBothMessagesGo) {
  ASSERT_TRUE(go(7, 0x0123, -300));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].encoder, kEncodePartA);
  EXPECT_EQ(messages[0].flags, kAcked);
  EXPECT_EQ(messages[0].id, 0x4321);
  EXPECT_EQ(messages[0].part, 7);
  EXPECT_EQ(messages[0].value, 0x0123);
  EXPECT_EQ(messages[1].encoder, kEncodePartB);
  EXPECT_EQ(messages[1].flags, kUnackedPrio3);
  EXPECT_EQ(messages[1].value, u16(-300));
  EXPECT_EQ(g::rd32(record(13) + PART_MODEL), 0x01230123u);
  EXPECT_EQ(g::rd32(record(13) + PART_SPAWN_MODEL), u32(-300));
  EXPECT_EQ(g::rd16(record(13) + PART_REQUESTS), 2);
  EXPECT_EQ(g::rd32(record(12) + PART_MODEL), 0xAAAAAAAAu);  // part 5 untouched
  EXPECT_EQ(g::rd32(record(11) + PART_MODEL), 0xAAAAAAAAu);  // kind 1 passed over
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_VALUE_PARTS)), 0x80000080u);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
  EXPECT_EQ(g::r(g::S1), 0x1111u);
  EXPECT_EQ(g::r(g::S3), 0x3333u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(PartValuesTest, CasesOfPartsValuesAndQueue) {
  struct tcase {
    const char* what;
    s16 part, a, b;
    u32 flags;
    s32 queue;
    std::vector<u32> encoders;
    u32 own_a, mask, next;
  };
  const u32 untouched = 0x99999999u;
  const tcase cases[] = {
      {"no values", 7, -1, -1, 0x20, 0, {}, untouched, 0x80000000u, kCmd + 8},
      {"part 0 value A", 0, 0x0042, -1, 0x20, 0, {kEncodePartA}, 0x00420042u, 0x80000001u, kCmd + 8},
      {"part 0 value B alone", 0, -1, 9, 0x20, 0, {kEncodePartB}, untouched, 0x80000000u, kCmd + 8},
      {"part 40: value A ignored", 40, 5, 9, 0x20, 0, {kEncodePartB}, untouched, 0x80000000u, kCmd + 8},
      {"part 32: value A ignored", 32, 5, -1, 0x20, 0, {}, untouched, 0x80000000u, kCmd + 8},
      {"part 31: value A sent", 31, 5, -1, 0x20, 0, {kEncodePartA}, untouched, 0x80000000u, kCmd + 8},
      {"unknown part still marks", 9, 5, -1, 0x20, 0, {kEncodePartA}, untouched, 0x80000200u, kCmd + 8},
      // P >= 32 is a signed test: a negative part number goes on (bit 30 for
      // -2), and the search finds no part of that number.
      {"part -2: value A sent", -2, 5, -1, 0x20, 0, {kEncodePartA}, untouched, 0xC0000000u, kCmd + 8},
      {"no sending: A without message", 7, 5, -1, 0x10, -1, {}, untouched, 0x80000080u, kCmd + 8},
      {"refused A waits unchanged", 7, 5, 9, 0x20, -1, {kEncodePartA}, untouched, 0x80000000u, kCmd},
      {"refused B is lost", 7, -1, 9, 0x20, -1, {kEncodePartB}, untouched, 0x80000000u, kCmd + 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    queue_answer = c.queue;
    ASSERT_TRUE(go(c.part, c.a, c.b));
    std::vector<u32> enc;
    for (const auto& m : messages) enc.push_back(m.encoder);
    EXPECT_EQ(enc, c.encoders);
    EXPECT_EQ(g::rd32(record(kCur) + OBJ_MODEL), c.own_a);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_VALUE_PARTS)), c.mask);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    const bool b_lands = c.part == 7 && c.b != -1 && c.next != kCmd;
    EXPECT_EQ(g::rd16(record(13) + PART_REQUESTS), b_lands ? 2 : 0x5555);
    TearDown();
  }
}

TEST_F(PartValuesTest, SearchStopsAtFindableAndForeignRecords) {
  struct tcase {
    const char* what;
    u32 cur_flags;
    s16 block_kind;   // kind of record 12 (part 5)
    u16 block_flags;  // pool flags of record 12
  };
  const tcase cases[] = {
      {"current record not findable", 0, KIND_PART, 0},
      {"findable record ends the search", RECF_FINDABLE, KIND_PART, RECF_FINDABLE},
      {"foreign kind ends the search", RECF_FINDABLE, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke16(record(kCur) + REC_FLAGS, u16(c.cur_flags));
    poke16(record(12) + REC_KIND, u16(c.block_kind));
    poke16(record(12) + REC_FLAGS, c.block_flags);
    ASSERT_TRUE(go(7, 5, 9));
    EXPECT_EQ(g::rd32(record(13) + PART_MODEL), 0xAAAAAAAAu);
    EXPECT_EQ(g::rd32(record(13) + PART_SPAWN_MODEL), 0xBBBBBBBBu);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_VALUE_PARTS)), 0x80000080u);
    TearDown();
  }
}

// A next index of the part search on both sides of the pool's end: the pool's
// last record, part 7, takes the values; an index past the pool, or below 0
// other than -1, ends the search as the end marker does, though the record
// past the pool would match too.
TEST_F(PartValuesTest, SearchEndsAtANextIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(record(11) + REC_NEXT, u16(e.index));
    pool_bounds::copy_record(13, 399);
    poke16(record(399) + REC_NEXT, 0xFFFF);
    pool_bounds::copy_record(399, 400);
    ASSERT_TRUE(go(7, 5, 9));
    EXPECT_EQ(g::rd32(record(399) + PART_MODEL), e.in_pool ? 0x00050005u : 0xAAAAAAAAu);
    EXPECT_EQ(g::rd32(record(399) + PART_SPAWN_MODEL), e.in_pool ? 9u : 0xBBBBBBBBu);
    EXPECT_EQ(g::rd32(record(400) + PART_MODEL), 0xAAAAAAAAu);
    EXPECT_EQ(g::rd32(record(400) + PART_SPAWN_MODEL), 0xBBBBBBBBu);
    EXPECT_EQ(g::rd32(record(13) + PART_MODEL), 0xAAAAAAAAu);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_VALUE_PARTS)), 0x80000080u);
    TearDown();
  }
}

// What the part search charges, from its steps: 4 after the current record's
// flags, 3 after its next index; on each pass 5 once the index is in the
// pool, 3 more before a part's number is compared, and 4 when the pass goes
// on to the next index. The chain: 11 (kind 1), 12 (part 5), 13 (part 7).
TEST_F(PartValuesTest, SearchChargesEachStep) {
  struct tcase {
    const char* what;
    u16 cur_flags;
    s16 kind12;
    u16 flags12;
    s16 part;
    s32 want, charged;
  };
  const tcase cases[] = {
      {"current record not findable", 0, KIND_PART, 0, 7, -1, 4},
      {"part 5 on the second pass", RECF_FINDABLE, KIND_PART, 0, 5, 12, 4 + 3 + (5 + 4) + (5 + 3)},
      {"part 7 on the third pass", RECF_FINDABLE, KIND_PART, 0, 7, 13, 4 + 3 + (5 + 4) + (5 + 3 + 4) + (5 + 3)},
      {"no part 9: the end marker", RECF_FINDABLE, KIND_PART, 0, 9, -2, 4 + 3 + (5 + 4) + (5 + 3 + 4) + (5 + 3 + 4)},
      {"the stop bit on record 12", RECF_FINDABLE, KIND_PART, RECF_FINDABLE, 7, -2, 4 + 3 + (5 + 4) + 5},
      {"a foreign kind at record 12", RECF_FINDABLE, 3, 0, 7, -3, 4 + 3 + (5 + 4) + 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke16(record(kCur) + REC_FLAGS, c.cur_flags);
    poke16(record(12) + REC_KIND, u16(c.kind12));
    poke16(record(12) + REC_FLAGS, c.flags12);
    kq_budget = 1 << 20;
    EXPECT_EQ(find_part(c.part), c.want);
    EXPECT_EQ((1 << 20) - kq_budget, c.charged);
    TearDown();
  }
}

}  // namespace
