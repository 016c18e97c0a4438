// Messages to the peer: header layout and check halfword, payload length
// and copy, the waits on a send under way, and the release of a message.
#include <gtest/gtest.h>

#include "guest/message_device/tests/peer.h"

using namespace message_device;

namespace {
class MessageProtocolTest : public PeerTest {};
constexpr u32 kPayload = 0x80120000u;
}  // namespace

TEST_F(MessageProtocolTest, HeaderOnlyMessageCarriesTokenFlagCodeAndCheckWithoutWaitingForTheEnd) {
  g::r(g::A0, 0x10001);  // only the low 16 bits count
  g::r(g::A1, 2);
  test_peer::busy_reads = 2;
  g::r(g::SP, kStackTop);
  ASSERT_TRUE(run(kSendHeader));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].halves, (std::vector<u16>{1, 1, 2, 0, 0xFFFC, 0, 0, 0}));
  EXPECT_EQ(sent()[0].length, 16u);
  EXPECT_EQ(test_peer::control_reads, 3);  // two busy, one idle, none after the start
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_TRUE(writes_to(kRxFlag).empty());
}

TEST_F(MessageProtocolTest, PayloadMessageLengthCopyAndCheck) {
  struct Case {
    u32 bytes;
    std::vector<u16> data;
    std::vector<u16> expect_payload;
    u32 length;
    u16 check;
  } cases[] = {
      // Token 0xABCD, flag 1 and code 0x2345 sum to 0xCF13 in every case.
      {0, {0x1111}, {}, 16, 0x30ED},                                // header alone: 0x10000 - 0xCF13
      {5, {0x0100, 0x0200, 0x7777}, {0x0100, 0x0200}, 21, 0x2DED},  // odd count: two halfwords
      {4, {0xFFFF, 0x0002}, {0xFFFF, 0x0002}, 20, 0x30EC},          // the sum keeps 16 bits
      {u32(-4), {0x1234}, {}, 12, 0x30ED},                          // negative: no payload, not summed
  };
  for (const auto& c : cases) {
    SetUp();
    for (size_t i = 0; i < c.data.size(); ++i) poke16(kPayload + 2 * u32(i), c.data[i]);
    g::r(g::A0, 0x7FFFABCD);  // token and code: their low 16 bits
    g::r(g::A1, kPayload);
    g::r(g::A2, c.bytes);
    g::r(g::A3, 0x80012345);
    ASSERT_TRUE(run(kSendPayload));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(header(sent()[0]), (std::vector<u16>{0xABCD, 1, 0x2345, 0, c.check, 0, 0, 0})) << c.bytes;
    EXPECT_EQ(payload(sent()[0]), c.expect_payload) << c.bytes;
    EXPECT_EQ(sent()[0].length, c.length);
    EXPECT_EQ(sum(sent()[0]), 0u);
    // The length goes out before the payload; the wait for the end follows the start.
    const auto& w = chip_writes();
    auto at = [&](u32 a) { return std::find_if(w.begin(), w.end(), [a](const chip_write& x) { return x.addr == a; }); };
    if (!c.expect_payload.empty()) {
      EXPECT_LT(at(kTxLength), at(kTxPayload));
    }
    EXPECT_EQ(test_peer::control_reads, 2);
    TearDown();
  }
}

TEST_F(MessageProtocolTest, ClosingMessageAnswersAndReleasesTheNextPeerMessage) {
  peer_tokens({0x9000, 0x1234});
  test_peer::busy_reads = 1;
  ASSERT_TRUE(run(kSendClose));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].halves, (std::vector<u16>{0x9000, 0, 0x5963, 0, u16(0 - 0x9000 - 0x5963), 0, 0, 0}));
  EXPECT_EQ(sent()[0].length, 16u);
  EXPECT_EQ(test_peer::tokens, (std::deque<u16>{0x1234}));  // the answered one is released
  EXPECT_EQ(test_peer::control_reads, 3);                   // busy, idle, and the end of the send
  EXPECT_EQ(g::r(g::V0), 0u);
}

TEST_F(MessageProtocolTest, ReleaseWritesZeroToTheReceiveFlag) {
  peer_tokens({5, 6});
  g::r(g::V0, 77);
  ASSERT_TRUE(run(0x8008D264u));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kRxFlag, 2, 0}}));
  EXPECT_EQ(test_peer::tokens, (std::deque<u16>{6}));
  EXPECT_EQ(g::r(g::V0), 0u);
}

using MessageProtocolDeathTest = MessageProtocolTest;

// Without a device (no hook answers), the wait for a peer message never ends
// but keeps passing tick points until the instruction limit stops the run.
TEST_F(MessageProtocolDeathTest, WithoutThePeerTheReceiveWaitNeverEnds) {
  EXPECT_EXIT(
      {
        gx::io_hook.read = nullptr;
        gx::io_hook.write = nullptr;
        ins_limit = 200000;
        short_slices();
        run(kSendClose);
        std::exit(99);
      },
      ::testing::ExitedWithCode(0), "");
}
