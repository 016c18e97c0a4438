// Closing the outgoing link frame: the message records in the stream, the
// ends of messages (send limit, acknowledgement, sending switched off), the
// room test, the bubble step toward urgent messages, the terminator, the
// length of at least 100 and the report of an overlong frame.
#include <gtest/gtest.h>

#include "guest/link_messages/tests/link_message_test.h"

using namespace link_messages;

namespace {

constexpr u32 kOldAttr = 0x7000;

class SendPassTest : public LinkMessageTest {
 protected:
  static constexpr u32 kHeader = 3;  // bytes of the frame header before the messages

  void SetUp() override {
    LinkMessageTest::SetUp();
    stub_ret(kWindowAttr, kOldAttr);
    stub(kWindowPrint);
    ASSERT_TRUE(init());
    fill(kOutData, 1024, 0xEE);
    poke_bytes(kOutData, {0xAA, 0xBB, 0xCC});
    poke32(kStreamPtr, kOutData + kHeader);
  }
  bool close(u32 type = 3) {
    g::r(g::A0, type);
    return run(kCloseFrame);
  }
  // The stream after the header up to the stream pointer.
  std::vector<u8> written() {
    const u32 end = peek32(kStreamPtr);
    return bytes(kOutData + kHeader, end - kOutData - kHeader);
  }
  void restart_stream() {
    fill(kOutData + kHeader, 1024 - kHeader, 0xEE);
    poke32(kStreamPtr, kOutData + kHeader);
  }
  static std::vector<u8> plain(s32 i, u8 id, u16 len) {
    std::vector<u8> v{0xFF, id, u8(len >> 8), u8(len)};
    for (u8 b : payload_bytes(i, len)) v.push_back(b);
    return v;
  }
  static std::vector<u8> acked(s32 i, u8 flags, u8 id, u16 len) {
    std::vector<u8> v{0xFE, flags, id, u8(len >> 8), u8(len)};
    for (u8 b : payload_bytes(i, len)) v.push_back(b);
    return v;
  }
  static std::vector<u8> cat(std::vector<std::vector<u8>> parts) {
    std::vector<u8> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
  static const std::vector<u8>& end() {
    static const std::vector<u8> e{0, 0, 0, 0};
    return e;
  }
};

}  // namespace

TEST_F(SendPassTest, AnEmptyQueueGivesTheTerminatorAndALengthOfAtLeast100) {
  poke16(kInAge, 0xFFFF);
  poke32(kAgeAtClose, 7);
  g::r(g::S0, 0x5050);
  ASSERT_TRUE(close(0x12B4));  // the low byte, bit 7 included
  EXPECT_EQ(written(), end());
  EXPECT_EQ(peek8(kOutData + kHeader + 4), 0xEEu);
  EXPECT_EQ(bytes(kOutData, 3), (std::vector<u8>{0xAA, 0xBB, 0xCC}));
  EXPECT_EQ(peek16(kOutLength), 100u);
  EXPECT_EQ(peek8(kOutType), 0xB4u);
  EXPECT_EQ(peek32(kAgeAtClose), 0xFFFFu);
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // The length from the stream pointer; 1024 and more are reported with
  // attribute 0xD000, the old attribute put back afterwards.
  struct Case {
    u32 ptr;  // offset into the stream
    u16 length;
    bool reported;
  } cases[] = {{95, 100, false},   {96, 100, false},           {97, 101, false},          {1019, 1023, false},
               {1020, 1024, true}, {0x10000 + 20, 100, false}, {0x10000 - 4, 100, false}, {2000, 2004, true}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kStreamPtr, kOutData + c.ptr);
    ASSERT_TRUE(close());
    EXPECT_EQ(peek16(kOutLength), c.length) << c.ptr;
    EXPECT_EQ(peek32(kStreamPtr), kOutData + c.ptr + 4);
    EXPECT_EQ(bytes(kOutData + c.ptr, 4), end());
    if (c.reported) {
      ASSERT_EQ(called_addrs(), (std::vector<u32>{kWindowAttr, kWindowPrint, kWindowAttr})) << c.ptr;
      EXPECT_EQ(calls()[0].a[0], 0xD000u);
      EXPECT_EQ(calls()[1].a[0], kFrameTooLongText);
      EXPECT_EQ(calls()[2].a[0], kOldAttr);
    } else {
      EXPECT_TRUE(called_addrs().empty()) << c.ptr;
    }
    TearDown();
  }
}

TEST_F(SendPassTest, MessagesAreWrittenAsPlainOrAcknowledgedRecords) {
  put(5, {1, 3, 4, 0, 0x25, 0x04, kDone});
  put(6, {1, 3, 4, 1, 0x26, 0x0D, kDone});
  put(7, {1, 0, 4, 0, 0x47, 0xFC, kDone});  // every use-counter bit set, bits 0 and 1 clear
  chain({5, 6, 7});
  ASSERT_TRUE(close());
  EXPECT_EQ(written(), cat({{0xFF, 0x25, 0x00, 0x03},
                            payload_bytes(5, 3),
                            {0xFE, 0x0D, 0x26, 0x00, 0x03},
                            payload_bytes(6, 3),
                            {0xFF, 0x47, 0x00, 0x00},
                            end()}));
  EXPECT_EQ(field16(5, MSG_SENT), 1);
  EXPECT_EQ(field16(6, MSG_SENT), 2);
  EXPECT_EQ(field16(7, MSG_SENT), 1);
  EXPECT_EQ(send_list(), (std::vector<s32>{5, 6, 7}));
  EXPECT_TRUE(done.empty());
}

TEST_F(SendPassTest, AMessageEndsAtItsLimitOrWhenAcknowledged) {
  // Limit 2: written in two frames, ended with reason 2 at the third.
  put(4, {2, 2, 2, 0, 0x24, 0x04, kDone});
  chain({4});
  for (int frame = 1; frame <= 3; ++frame) {
    restart_stream();
    ASSERT_TRUE(close());
    if (frame < 3) {
      EXPECT_EQ(written(), cat({plain(4, 0x24, 2), end()})) << frame;
      EXPECT_TRUE(done.empty());
    } else {
      EXPECT_EQ(written(), end());
      EXPECT_EQ(done, (std::vector<done_record>{{payload(4), REASON_LIMIT, true}}));
    }
  }
  EXPECT_TRUE(send_list().empty());
  EXPECT_EQ(free_list().back(), 4);

  // Acknowledged after the first frame: reason 4 at the next and not written
  // again.
  SetUp();
  put(4, {2, 2, 2, 0, 0x24, 0x05, kDone});
  chain({4});
  ASSERT_TRUE(close());
  EXPECT_EQ(written(), cat({acked(4, 0x05, 0x24, 2), end()}));
  poke8(record(4) + MSG_FLAGS, 0x07);
  restart_stream();
  ASSERT_TRUE(close());
  EXPECT_EQ(written(), end());
  EXPECT_EQ(done, (std::vector<done_record>{{payload(4), REASON_ACKED, true}}));

  // Limits 0 and 0x8000 or more end it before it is ever written; reasons
  // come together.
  struct Case {
    s16 limit, sent;
    u8 flags;
    u32 reasons;
  } cases[] = {{0, 0, 0x04, 2}, {-32768, 0, 0x04, 2}, {-1, 0, 0x04, 2}, {3, 3, 0x07, 6}, {3, 2, 0x06, 4}};
  for (const auto& c : cases) {
    SetUp();
    put(9, {1, 2, c.limit, c.sent, 0x29, c.flags, kDone});
    chain({9});
    ASSERT_TRUE(close());
    EXPECT_EQ(written(), end()) << c.limit;
    EXPECT_EQ(done, (std::vector<done_record>{{payload(9), c.reasons, true}})) << c.limit;
    TearDown();
  }
}

TEST_F(SendPassTest, WithSendingOffOnlyMessagesNeverWrittenEnd) {
  poke32(kSendSwitch, 0);
  put(1, {1, 2, 5, 0, 0x21, 0x04, kDone});  // queued in this frame
  put(2, {1, 2, 5, 1, 0x22, 0x04, kDone});  // written before: goes on
  put(3, {1, 2, 0, 0, 0x23, 0x04, kDone});  // also at its limit
  put(4, {1, 2, 5, 0, 0x24, 0x04, 0});      // no completion routine
  chain({1, 2, 3, 4});
  ASSERT_TRUE(close());
  EXPECT_EQ(written(), cat({plain(2, 0x22, 2), end()}));
  EXPECT_EQ(done, (std::vector<done_record>{{payload(1), 8, true}, {payload(3), 10, true}}));
  EXPECT_EQ(send_list(), (std::vector<s32>{2}));
  EXPECT_EQ(field16(2, MSG_SENT), 2);
}

TEST_F(SendPassTest, EachPassMovesUrgentMessagesOnePlaceForward) {
  put(0, {5, 1, 9, 0, 0x20, 0x04, kDone});
  put(1, {3, 1, 9, 0, 0x21, 0x04, kDone});
  put(2, {1, 1, 9, 0, 0x22, 0x04, kDone});
  chain({0, 1, 2});
  ASSERT_TRUE(close());
  EXPECT_EQ(written(), cat({plain(0, 0x20, 1), plain(1, 0x21, 1), plain(2, 0x22, 1), end()}));
  EXPECT_EQ(send_list(), (std::vector<s32>{1, 2, 0}));
  restart_stream();
  ASSERT_TRUE(close());
  EXPECT_EQ(written(), cat({plain(1, 0x21, 1), plain(2, 0x22, 1), plain(0, 0x20, 1), end()}));
  EXPECT_EQ(send_list(), (std::vector<s32>{2, 1, 0}));

  // Ended messages take no part; equal priorities keep their order.
  struct Case {
    std::vector<std::pair<s16, s16>> messages;  // priority, limit (0 ends it)
    std::vector<s32> after;
  } cases[] = {
      {{{5, 0}, {3, 9}}, {1}},
      {{{2, 9}, {7, 0}, {1, 9}}, {2, 0}},
      {{{4, 9}, {4, 9}, {4, 9}}, {0, 1, 2}},
      {{{0, 9}, {6, 9}, {2, 9}, {6, 9}, {1, 9}}, {0, 2, 1, 4, 3}},
  };
  for (const auto& c : cases) {
    SetUp();
    std::vector<s32> order;
    for (size_t k = 0; k < c.messages.size(); ++k) {
      put(s32(k), {c.messages[k].first, 1, c.messages[k].second, 0, u8(0x20 + k), 0x04, kDone});
      order.push_back(s32(k));
    }
    chain(order);
    ASSERT_TRUE(close());
    EXPECT_EQ(send_list(), c.after);
    TearDown();
  }
}

// A damaged list: the urgent message's predecessor link is -1 although a
// less urgent one precedes it. The swap takes the predecessor as its link
// names it, the 84 bytes just below the record table read and written as
// record -1: the urgent message becomes the head (the predecessor's own
// predecessor there is -1), the links of both follow, and the tail becomes
// the predecessor, -1. The first message keeps its links.
TEST_F(SendPassTest, AnUrgentMessageWhosePredecessorLinkIsMinusOneSwapsWithRecordMinusOne) {
  put(0, {5, 1, 9, 0, 0x20, 0x04, kDone});
  put(1, {1, 1, 9, 0, 0x21, 0x04, kDone});
  chain({0, 1});
  poke16(record(1) + MSG_PREV, 0xFFFF);
  poke16(record(-1) + MSG_PREV, 0xFFFF);
  poke16(record(-1) + MSG_NEXT, 0x1234);
  ASSERT_TRUE(close());
  EXPECT_EQ(written(), cat({plain(0, 0x20, 1), plain(1, 0x21, 1), end()}));
  EXPECT_EQ(s32(peek32(kSendHead)), 1);
  EXPECT_EQ(s32(peek32(kSendTail)), -1);
  EXPECT_EQ(s16(peek16(record(1) + MSG_PREV)), -1);
  EXPECT_EQ(s16(peek16(record(1) + MSG_NEXT)), -1);
  EXPECT_EQ(s16(peek16(record(-1) + MSG_PREV)), 1);
  EXPECT_EQ(s16(peek16(record(-1) + MSG_NEXT)), -1);
  EXPECT_EQ(s16(peek16(record(0) + MSG_PREV)), -1);
  EXPECT_EQ(s16(peek16(record(0) + MSG_NEXT)), 1);
}

TEST_F(SendPassTest, AMessageWithoutRoomWaitsWhileAShorterOneIsWritten) {
  struct Case {
    u32 room;  // kOutLast - stream pointer
    bool long_written, short_written;
  } cases[] = {{60, true, true}, {32, true, false}, {31, false, true}, {17, false, true}, {16, false, false}};
  for (const auto& c : cases) {
    SetUp();
    put(0, {3, 20, 9, 0, 0x20, 0x04, kDone});
    put(1, {1, 5, 9, 0, 0x21, 0x04, kDone});
    chain({0, 1});
    const u32 p = kOutLast - c.room;
    poke32(kStreamPtr, p);
    ASSERT_TRUE(close());
    std::vector<u8> expect;
    if (c.long_written) expect = cat({expect, plain(0, 0x20, 20)});
    if (c.short_written) expect = cat({expect, plain(1, 0x21, 5)});
    expect = cat({expect, end()});
    EXPECT_EQ(bytes(p, u32(expect.size())), expect) << c.room;
    EXPECT_EQ(peek32(kStreamPtr), p + u32(expect.size()));
    EXPECT_EQ(field16(0, MSG_SENT), c.long_written ? 1 : 0);
    EXPECT_EQ(field16(1, MSG_SENT), c.short_written ? 1 : 0);
    // The waiting message still takes part in the reordering.
    EXPECT_EQ(send_list(), (std::vector<s32>{1, 0}));
    TearDown();
  }
}
