// The link message queue: initialisation, taking records in order with their
// ids and generations, the request word's fields, priority-0 messages going
// ahead, pushing out the least urgent message of a full table, removal, the
// send switch and the report of an overlong payload.
#include <gtest/gtest.h>

#include <string>

#include "guest/link_messages/tests/link_message_test.h"

using namespace link_messages;

namespace {

class MessageQueueTest : public LinkMessageTest {
 protected:
  std::vector<s32> all() {
    std::vector<s32> v;
    for (s32 i = 0; i < kRecordCount; ++i) v.push_back(i);
    return v;
  }
  // Fills the table with 32 messages of the given priorities and sends.
  void fill_table(const std::vector<u32>& priorities, const std::vector<s16>& sent) {
    ASSERT_TRUE(init());
    for (s32 i = 0; i < kRecordCount; ++i) ASSERT_EQ(queue(2, request(10, priorities[size_t(i)])), i);
    for (s32 i = 0; i < kRecordCount; ++i) poke16(record(i) + MSG_SENT, u16(sent[size_t(i)]));
  }
};

}  // namespace

TEST_F(MessageQueueTest, InitialisationFreesEveryRecordInOrderAndKeepsTheUseCounters) {
  fill(kRecords - 16, kRecordSize * 32 + 32, 0x5A);
  fill(kNextId, 64, 0x33);
  poke32(kSendHead, 7);
  poke32(kSendTail, 9);
  poke32(kSendSwitch, 0);
  poke8(kFullCount, 200);
  poke32(kAgeAtClose, 1234);
  g::r(g::V0, 0x1111);
  ASSERT_TRUE(init());
  EXPECT_EQ(free_list(), all());
  EXPECT_TRUE(send_list().empty());
  EXPECT_EQ(peek32(kSendSwitch), 1u);
  EXPECT_EQ(peek8(kFullCount), 0u);
  EXPECT_EQ(peek32(kAgeAtClose), 0u);
  for (s32 k = 0; k < kRecordCount; ++k) {
    EXPECT_EQ(peek8(kNextId + u32(k)), u32(k));
    EXPECT_EQ(peek8(kSeen + u32(k)), 0xFFu);
    // Nothing of a record but its links changes.
    for (u32 off = MSG_PRIORITY; off < kRecordSize; ++off) EXPECT_EQ(field8(k, off), 0x5Au) << k << " " << off;
  }
  EXPECT_EQ(peek8(kRecords - 1), 0x5Au);
  EXPECT_EQ(peek8(kRecords + 32 * kRecordSize), 0x5Au);
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(MessageQueueTest, RequestsTakeRecordsInOrderAndEachReuseAdvancesTheGeneration) {
  ASSERT_TRUE(init());
  for (s32 i = 0; i < kRecordCount; ++i) {
    EXPECT_EQ(queue(u32(i % 5), request(3, 7)), i);
    EXPECT_EQ(field8(i, MSG_ID), u32(i));
    EXPECT_EQ(peek8(kNextId + u32(i)), u32(i + 32));
  }
  EXPECT_EQ(send_list(), all());
  EXPECT_TRUE(free_list().empty());
  // The encoder wrote at the payload and the length is what it produced.
  EXPECT_EQ(bytes(payload(4), 4), (std::vector<u8>{0xC0, 0xC1, 0xC2, 0xC3}));
  EXPECT_EQ(field16(4, MSG_LENGTH), 4);
  EXPECT_EQ(calls()[0].addr, kEncoder);
  EXPECT_EQ(calls()[0].a[0], payload(0));

  // Record 6 queued again and again: id 6 + 32 n, wrapping after 6 + 224.
  const u32 expected[] = {0x26, 0x46, 0x66, 0x86, 0xA6, 0xC6, 0xE6, 0x06, 0x26};
  for (u32 id : expected) {
    chain({});
    poke32(kFreeHead, 6);  // record 6 alone on the free list
    poke32(kFreeTail, 6);
    link_messages::set_prev(6, -1);
    link_messages::set_next(6, -1);
    EXPECT_EQ(queue(1, request(1, 1)), s32(id));
    EXPECT_EQ(field8(6, MSG_ID), id);
    EXPECT_EQ(free_list(), std::vector<s32>{});
    EXPECT_EQ(send_list(), std::vector<s32>{6});
  }
}

TEST_F(MessageQueueTest, TheRequestWordFillsLimitPriorityAndTheFlagsByte) {
  struct Case {
    u32 req;
    u8 flags_before;
    s16 limit, priority;
    u8 flags_after;
  } cases[] = {
      {0x00070005u, 0x00, 5, 7, 0x04},         // plain: use counter 0 -> 1
      {0x01070005u, 0x00, 5, 7, 0x05},         // acknowledgement wanted
      {0xFEFF8001u, 0x07, -32767, 255, 0x08},  // bits 25-31 ignored; acknowledged bit cleared
      {0x0100FFFFu, 0xFE, -1, 0, 0x01},        // use counter wraps after 64 uses
      {0xFF000000u, 0x5B, 0, 0, 0x5D},         // bit 24 from a word with every high bit set
  };
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(init());
    poke8(record(0) + MSG_FLAGS, c.flags_before);
    poke16(record(0) + MSG_SENT, 0x7777);
    poke32(record(0) + 14, 0xA5A5A5A5u);  // the spare bytes and the completion word
    EXPECT_EQ(queue(3, c.req, 0), 0);
    EXPECT_EQ(field16(0, MSG_LIMIT), c.limit) << std::hex << c.req;
    EXPECT_EQ(field16(0, MSG_PRIORITY), c.priority);
    EXPECT_EQ(field16(0, MSG_SENT), 0);
    EXPECT_EQ(field8(0, MSG_FLAGS), c.flags_after);
    EXPECT_EQ(peek16(record(0) + 14), 0xA5A5u);
    EXPECT_EQ(peek32(record(0) + MSG_ON_DONE), 0u);
    TearDown();
  }
}

TEST_F(MessageQueueTest, PriorityZeroMessagesGoAheadInTheirOrderOthersStayAtTheTail) {
  ASSERT_TRUE(init());
  const u32 priorities[] = {5, 3, 0, 7, 0, 2, 0};
  for (u32 p : priorities) queue(1, request(4, p));
  EXPECT_EQ(send_list(), (std::vector<s32>{2, 4, 6, 0, 1, 3, 5}));
  EXPECT_EQ(free_list().front(), 7);

  // A priority-0 message at the head of an empty list, and one behind
  // priority-0 messages only.
  SetUp();
  ASSERT_TRUE(init());
  queue(1, request(4, 0));
  EXPECT_EQ(send_list(), (std::vector<s32>{0}));
  queue(1, request(4, 0));
  EXPECT_EQ(send_list(), (std::vector<s32>{0, 1}));
}

TEST_F(MessageQueueTest, AFullTablePushesOutTheLeastUrgentMessageSentMostOften) {
  struct Case {
    const char* what;
    u32 new_priority;
    std::vector<std::pair<s32, std::pair<u32, s16>>> changes;  // record: priority, sent
    s32 victim, place;                                         // the new message's place on the send list
  } cases[] = {
      {"all equal to the new one", 5, {}, -1, 0},
      {"all more urgent", 6, {}, -1, 0},
      {"priority 255 pushes out nothing", 255, {{9, {255, 3}}}, -1, 0},
      {"one less urgent", 4, {}, 31, 31},  // every one sent 0 times: the last in list order
      {"most sent wins", 4, {{7, {5, 9}}, {20, {5, 3}}}, 7, 31},
      {"tie: the last in list order", 4, {{7, {5, 9}}, {20, {5, 9}}}, 20, 31},
      {"the least urgent first", 4, {{3, {6, 0}}, {7, {5, 9}}}, 3, 31},
      {"a priority-0 request goes ahead", 0, {{12, {200, 1}}, {13, {199, 50}}}, 12, 0},
      {"a priority-0 message is never pushed out", 0, {{0, {0, 0}}}, 31, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    std::vector<u32> pri(32, 5);
    std::vector<s16> sent(32, 0);
    for (const auto& ch : c.changes) {
      pri[size_t(ch.first)] = ch.second.first;
      sent[size_t(ch.first)] = ch.second.second;
    }
    fill_table(pri, sent);
    poke8(kFullCount, 0xFF);
    const std::vector<s32> before = send_list();
    done.clear();
    const size_t calls_before = calls().size();
    const s32 id = queue(2, request(10, c.new_priority));
    if (c.victim < 0) {
      EXPECT_EQ(id, -1) << c.what;
      EXPECT_EQ(send_list(), before);
      EXPECT_TRUE(done.empty());
      EXPECT_EQ(calls().size(), calls_before) << "the encoder is not called";
    } else {
      EXPECT_EQ(id, c.victim + 32) << c.what;
      EXPECT_EQ(done, (std::vector<done_record>{{payload(c.victim), REASON_PUSHED_OUT, true}})) << c.what;
      EXPECT_EQ(field16(c.victim, MSG_PRIORITY), s16(c.new_priority));
      EXPECT_EQ(field16(c.victim, MSG_SENT), 0);
      EXPECT_TRUE(free_list().empty());
      const std::vector<s32> now = send_list();
      ASSERT_EQ(now.size(), 32u);
      EXPECT_EQ(now[size_t(c.place)], c.victim) << c.what;
    }
    EXPECT_EQ(peek8(kFullCount), 0u) << "the count wraps";
    TearDown();
  }
}

TEST_F(MessageQueueTest, RemovalRunsTheCompletionThenMovesTheRecordToTheFreeTail) {
  struct Case {
    s32 index;
    std::vector<s32> send_after;
  } cases[] = {{0, {1, 2, 3}}, {2, {0, 1, 3}}, {3, {0, 1, 2}}};
  for (const auto& c : cases) {
    SetUp();
    ASSERT_TRUE(init());
    for (int k = 0; k < 4; ++k) queue(3, request(2, 1));
    g::r(g::A0, u32(c.index));
    g::r(g::A1, REASON_LIMIT | REASON_ACKED);
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(kRemove));
    EXPECT_EQ(done, (std::vector<done_record>{{payload(c.index), 6, true}}));
    EXPECT_EQ(send_list(), c.send_after);
    std::vector<s32> free_after;
    for (s32 i = 4; i < 32; ++i) free_after.push_back(i);
    free_after.push_back(c.index);
    EXPECT_EQ(free_list(), free_after);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }

  // Without a completion routine nothing is called; the last message out
  // leaves both send ends at -1 and an empty free list takes it as its only
  // record.
  SetUp();
  ASSERT_TRUE(init());
  chain({9});
  poke32(kFreeHead, 0xFFFFFFFFu);
  poke32(kFreeTail, 0xFFFFFFFFu);
  put(9, {1, 0, 1, 0, 9, 0x04, 0});
  const size_t before = calls().size();
  g::r(g::A0, 9);
  g::r(g::A1, 1);
  ASSERT_TRUE(run(kRemove));
  EXPECT_EQ(calls().size(), before);
  EXPECT_TRUE(send_list().empty());
  EXPECT_EQ(free_list(), std::vector<s32>{9});
}

TEST_F(MessageQueueTest, TheSendSwitchIsOneForAnyNonZeroArgument) {
  for (u32 a0 : {0x100u, 1u, 0x80000000u, 0u}) {
    poke32(kSendSwitch, 0x55);
    g::r(g::A0, a0);
    g::r(g::V0, 0x1234);
    ASSERT_TRUE(run(kSetSendSwitch));
    EXPECT_EQ(peek32(kSendSwitch), a0 ? 1u : 0u) << a0;
    EXPECT_EQ(g::r(g::V0), 0x1234u);
  }
}

TEST_F(MessageQueueTest, APayloadOf64BytesOrMoreIsReportedAndStaysQueued) {
  stub(kWindowPrint);
  struct Case {
    u32 length;
    u16 stored;
    bool reported;
  } cases[] = {{63, 63, false}, {64, 64, true}, {0, 0, false}, {0x10040, 0x40, true}, {0xFFFFFFFCu, 0xFFFC, true}};
  for (const auto& c : cases) {
    SetUp();
    stub(kWindowPrint);
    ASSERT_TRUE(init());
    EXPECT_EQ(queue(c.length, request(2, 3)), 0);
    EXPECT_EQ(peek16(record(0) + MSG_LENGTH), c.stored) << c.length;
    const auto addrs = called_addrs();
    EXPECT_EQ(addrs.back() == kWindowPrint, c.reported) << c.length;
    if (c.reported) {
      EXPECT_EQ(calls().back().a[0], kPayloadTooLongText);
    }
    EXPECT_EQ(send_list(), std::vector<s32>{0});
    TearDown();
  }
}

using MessageQueueDeathTest = MessageQueueTest;

TEST_F(MessageQueueDeathTest, AnEncoderAddressThatNamesNoCodeStopsAtTheCoresTrap) {
  ASSERT_TRUE(init());
  g::r(g::A0, 0x00001230u);
  g::r(g::A1, 1);
  g::r(g::A2, 0);
  g::r(g::A3, request(1, 1));
  EXPECT_EXIT(run(kLinkQueue), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}
