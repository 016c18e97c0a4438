// The action request: the part record that takes it, the message that always
// follows, the dropped bad code and the skipped object; and the random pick.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;
using namespace object_pool;

namespace {

constexpr s32 kCur = 30;
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kPoint = 0x80120000u;
constexpr u32 kTable = 0x80121000u;

class ActionRequestTest : public GuestRoutineTest {
 protected:
  std::vector<u32> message;  // event, x, y, z, code << 16 | id
  void SetUp() override {
    GuestRoutineTest::SetUp();
    message.clear();
    poke32(kCurrentObject, record(kCur));
    poke16(record(kCur) + REC_FLAGS, RECF_FINDABLE);
    poke16(record(kCur) + REC_NEXT, 31);
    parts({KIND_OBJECT, KIND_PART, KIND_PART}, {0, 0, 0x88});
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x20);
    poke16(kBlock + in_block(REC_ID), 0x0BCD);
    poke32(kPoint, 0x01000005u);
    poke32(kPoint + 4, 0xFFFFFFFFu);
    poke32(kPoint + 8, 77);
    for (u32 c = 0; c < 47; ++c) poke32(kRequestRoutines + 4 * c, 0xC0DE0000u + c);
    stub(kLinkQueue, [this](u32) {
      EXPECT_EQ(g::r(g::A0), kEncodeAction);
      EXPECT_EQ(g::r(g::A2), 0u);
      EXPECT_EQ(g::r(g::A3), kActionFlags);
      for (u32 k = 0; k < 5; ++k) message.push_back(g::rd32(g::r(g::A1) + 4 * k));
    });
    stub(kWindowHex);
    stub(kEmptyMessage);
  }
  // Records 31, 32, 33 behind the current one, then the end of the list.
  void parts(std::vector<s16> kinds, std::vector<u32> words) {
    for (u32 k = 0; k < 3; ++k) {
      const u32 r = record(31 + s32(k));
      poke16(r + REC_FLAGS, 0);
      poke16(r + REC_KIND, u16(kinds[k]));
      poke32(r + PART_ROUTINE, words[k]);
      poke16(r + REC_NEXT, k == 2 ? 0xFFFF : u16(32 + k));
      poke16(r + PART_REQUESTS, 0x5555);
      poke32(r + PART_ORDER_WORD, 0xEEEEEEEEu);
    }
  }
  bool go(u32 code, u32 event = 0x12) {
    g::r(g::A0, kBlock);
    g::r(g::A1, kPoint);
    g::r(g::A2, code);
    g::r(g::A3, event);
    g::r(g::S0, 0x5050);
    const bool ok = run(kActionRequest);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  s32 requested() {
    s32 got = -1;
    for (s32 i = 31; i <= 33; ++i)
      if (g::rd16(record(i) + PART_REQUESTS) == 1) got = i;
    return got;
  }
};

TEST_F(ActionRequestTest, FilesOnTheFirstTakingPartAndSends) {
  ASSERT_TRUE(go(0x10005));
  const u32 q = record(33);
  EXPECT_EQ(requested(), 33);
  EXPECT_EQ(g::rd32(q + PART_ORDER_CODE), 0x12u);
  EXPECT_EQ(g::rd32(q + PART_ORDER_POINT), 0x01000005u);
  EXPECT_EQ(g::rd32(q + PART_ORDER_POINT + 4), 0xFFFFFFFFu);
  EXPECT_EQ(g::rd32(q + PART_ORDER_POINT + 8), 77u);
  EXPECT_EQ(g::rd32(q + PART_ORDER_WORD), 0xC0DE0005u);
  EXPECT_EQ(message, (std::vector<u32>{0x12, 0x01000005u, 0xFFFFFFFFu, 77, 0x00050BCDu}));
  EXPECT_EQ(called_addrs(), std::vector<u32>{kLinkQueue});
}

// A next index of the search on both sides of the pool's end: the pool's
// last record, a part with a routine, takes the request; an index past the
// pool, or below 0 other than -1, ends the search as the end marker does
// (none takes it, the message still goes), though the record past the pool
// would take it.
TEST_F(ActionRequestTest, SearchEndsAtANextIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    poke16(record(32) + REC_NEXT, u16(e.index));
    pool_bounds::copy_record(33, 399);
    poke16(record(399) + REC_NEXT, 0xFFFF);
    pool_bounds::copy_record(399, 400);
    ASSERT_TRUE(go(0x10005));
    EXPECT_EQ(g::rd16(record(399) + PART_REQUESTS), e.in_pool ? 1 : 0x5555);
    EXPECT_EQ(g::rd32(record(399) + PART_ORDER_WORD), e.in_pool ? 0xC0DE0005u : 0xEEEEEEEEu);
    EXPECT_EQ(g::rd16(record(400) + PART_REQUESTS), 0x5555);
    EXPECT_EQ(requested(), -1);
    EXPECT_EQ(message, (std::vector<u32>{0x12, 0x01000005u, 0xFFFFFFFFu, 77, 0x00050BCDu}));
    TearDown();
  }
}

// Index 0 is a record (the search's R >= 0): a part at pool record 0 is
// filed like any other.
TEST_F(ActionRequestTest, APartAtIndexZeroIsFiled) {
  poke16(record(kCur) + REC_FLAGS, RECF_FINDABLE);
  poke16(record(kCur) + REC_NEXT, 0);
  poke16(record(0) + REC_FLAGS, 0);
  poke16(record(0) + REC_KIND, KIND_PART);
  poke32(record(0) + PART_ROUTINE, 9);
  poke16(record(0) + REC_NEXT, 0xFFFF);
  poke16(record(0) + PART_REQUESTS, 0x5555);
  ASSERT_TRUE(go(5));
  EXPECT_EQ(g::rd16(record(0) + PART_REQUESTS), 1);
  EXPECT_EQ(g::rd32(record(0) + PART_ORDER_WORD), 0xC0DE0005u);
}

TEST_F(ActionRequestTest, SearchCasesStillSend) {
  struct tcase {
    const char* what;
    u16 cur_flags;
    std::vector<s16> kinds;
    std::vector<u32> words;
    u32 code;
    s32 part;
  };
  const tcase cases[] = {
      {"first kind-2 with a word", RECF_FINDABLE, {KIND_PART, KIND_PART, KIND_PART}, {0, 9, 9}, 46, 32},
      {"foreign kind stops", RECF_FINDABLE, {KIND_OBJECT, 3, KIND_PART}, {0, 0, 9}, 0, -1},
      {"current not findable", 0, {KIND_PART, KIND_PART, KIND_PART}, {9, 9, 9}, 0, -1},
      {"end of the list", RECF_FINDABLE, {KIND_PART, KIND_PART, KIND_PART}, {0, 0, 0}, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke16(record(kCur) + REC_FLAGS, c.cur_flags);
    parts(c.kinds, c.words);
    ASSERT_TRUE(go(c.code));
    EXPECT_EQ(requested(), c.part);
    if (c.part >= 0) {
      EXPECT_EQ(g::rd32(record(c.part) + PART_ORDER_WORD), 0xC0DE0000u + c.code);
    }
    ASSERT_EQ(message.size(), 5u);
    EXPECT_EQ(message[4], (c.code << 16) | 0x0BCDu);
    // A negative search result (-1, -2, -3) names no record: the words
    // below the pool, where index -1 would lie, stay as they were.
    EXPECT_EQ(g::rd16(record(-1) + PART_REQUESTS), 0);
    EXPECT_EQ(g::rd32(record(-1) + PART_ORDER_WORD), 0u);
    TearDown();
  }
}

TEST_F(ActionRequestTest, BadCodeAndSkippedObject) {
  struct tcase {
    u32 flags, code;
    std::vector<u32> calls;
    u32 printed;
  };
  const tcase cases[] = {
      {0x20, 0x2F, {kWindowHex, kEmptyMessage}, 0x2F},
      {0x20, 0xFFFFFFFFu, {kWindowHex, kEmptyMessage}, 0xFFFFFFFFu},
      {0x80000020u, 0x2F, {}, 0},
      {0x80000020u, 5, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    ASSERT_TRUE(go(c.code));
    EXPECT_EQ(called_addrs(), c.calls);
    if (!c.calls.empty()) {
      EXPECT_EQ(calls()[0].a[0], c.printed);
      EXPECT_EQ(calls()[0].a[1], 4u);
      EXPECT_EQ(calls()[1].a[0], 0x802C3D3Cu);
    }
    EXPECT_EQ(requested(), -1);
    TearDown();
  }
}

TEST_F(ActionRequestTest, RandomPick) {
  struct tcase {
    u32 r;
    s32 n;
    s32 entry;  // -1: nothing filed
  };
  const tcase cases[] = {{0, 3, 0},   {85, 3, 0},  {86, 3, 1},   {170, 3, 1},  {171, 3, 2},
                         {255, 3, 2}, {255, 1, 0}, {200, 0, -1}, {200, -2, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.r * 100 + c.n);
    SetUp();
    for (u32 e = 0; e < 3; ++e) poke16(kTable + 16 * e + 14, u16(0xFFF0u + e));
    stub_ret(prog::kRandomByte, c.r);
    stub(kActionRequest);
    stub(kEmptyDecision);
    g::r(g::A0, kBlock);
    g::r(g::A1, kTable);
    g::r(g::A2, u32(c.n));
    g::r(g::S2, 0x2222);
    ASSERT_TRUE(run(kRandomAction));
    if (c.entry < 0) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kRandomByte, kEmptyDecision}));
      EXPECT_EQ(calls()[1].a[0], 0x802C3D50u);
    } else {
      ASSERT_EQ(called_addrs(), (std::vector<u32>{prog::kRandomByte, kActionRequest}));
      EXPECT_EQ(calls()[1].a[0], kBlock);
      EXPECT_EQ(calls()[1].a[1], kTable + 16 * u32(c.entry));
      EXPECT_EQ(calls()[1].a[2], 0xFFFFFFF0u + u32(c.entry));
      EXPECT_EQ(calls()[1].a[3], 0u);
    }
    EXPECT_EQ(g::r(g::S2), 0x2222u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// What the search for the taking part charges, from its steps: 4 after the
// current record's flags, 2 after its next index; on each pass 5 once the
// index is in the pool, 3 more before a part's routine word is tested, and 4
// when the pass goes on to the next index. The chain: 31 (kind 1), 32 (a
// part), 33 (a part), the end marker.
TEST_F(ActionRequestTest, SearchChargesEachStep) {
  struct tcase {
    const char* what;
    u16 cur_flags, flags32;
    s16 kind32;
    u32 routine32, routine33;
    s32 want, charged;
  };
  const tcase cases[] = {
      {"current record not findable", 0, 0, KIND_PART, 0, 0x88, -1, 4},
      {"part 32 on the second pass", RECF_FINDABLE, 0, KIND_PART, 0x00010000u, 0x88, 32, 4 + 2 + (5 + 4) + (5 + 3)},
      {"part 33 on the third pass", RECF_FINDABLE, 0, KIND_PART, 0, 0x88, 33, 4 + 2 + (5 + 4) + (5 + 3 + 4) + (5 + 3)},
      {"no routine: the end marker", RECF_FINDABLE, 0, KIND_PART, 0, 0, -2,
       4 + 2 + (5 + 4) + (5 + 3 + 4) + (5 + 3 + 4)},
      {"the stop bit on record 32", RECF_FINDABLE, RECF_FINDABLE, KIND_PART, 0x88, 0x88, -2, 4 + 2 + (5 + 4) + 5},
      {"a foreign kind at record 32", RECF_FINDABLE, 0, 3, 0x88, 0x88, -3, 4 + 2 + (5 + 4) + 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke16(record(kCur) + REC_FLAGS, c.cur_flags);
    parts({KIND_OBJECT, c.kind32, KIND_PART}, {0x77, c.routine32, c.routine33});
    poke16(record(32) + REC_FLAGS, c.flags32);
    kq_budget = 1 << 20;
    EXPECT_EQ(request_part(), c.want);
    EXPECT_EQ((1 << 20) - kq_budget, c.charged);
    TearDown();
  }
}

}  // namespace
