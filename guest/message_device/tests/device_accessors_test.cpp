// The single-step device routines: parameter copy and transmit fill with
// 16-bit signed counts, token read, release, start and end of a send, and the
// check halfword.
#include <gtest/gtest.h>

#include "guest/message_device/tests/peer.h"

using namespace message_device;

namespace {
class DeviceAccessorsTest : public PeerTest {};
constexpr u32 kBuf = 0x80120000u;
}  // namespace

// 0x10003 counts as 3 because the upper half is dropped, and 0x8000 counts as -32,768, so nothing
// is copied. Both the parameter copy and the transmit fill are held to this rule.
TEST_F(DeviceAccessorsTest, CountsUseTheLowHalfwordAsASignedNumber) {
  struct Case {
    u32 count;
    u32 copied;
  } cases[] = {{0x10003, 3}, {0x8000, 0}, {0, 0}};
  for (const auto& c : cases) {
    SetUp();
    test_peer::params = {0x0A0A, 0x0B0B, 0x0C0C, 0x0D0D};
    // Halfwords past the count must still read 0xEEEE afterwards, which shows that the copy
    // stopped in time.
    fill(kBuf, 16, 0xEE);
    g::r(g::A0, kBuf);
    g::r(g::A1, c.count);
    ASSERT_TRUE(run(0x8008C5D0u));
    for (u32 i = 0; i < 4; ++i)
      EXPECT_EQ(peek16(kBuf + 2 * i), i < c.copied ? test_peer::params[i] : 0xEEEEu) << c.count;

    SetUp();
    for (u32 i = 0; i < 4; ++i) poke16(kBuf + 2 * i, u16(0x100 + i));
    g::r(g::A0, kBuf);
    g::r(g::A1, c.count);
    // 0x1FFF5 + 16 is 0x20005, of which the 16-bit length register gets 0x0005.
    g::r(g::A2, 0x1FFF5);
    // One busy answer makes two reads of the control register, the second finding it idle. The
    // fill waits like this even when it has nothing to copy, and it does not start the send.
    test_peer::busy_reads = 1;
    ASSERT_TRUE(run(0x8008C664u));
    EXPECT_EQ(test_peer::tx.size(), c.copied);
    for (u32 i = 0; i < c.copied; ++i) EXPECT_EQ(test_peer::tx[i], 0x100 + i);
    EXPECT_EQ(writes_to(kTxLength), (std::vector<u32>{0x0005}));  // a2 + 16, low 16 bits
    EXPECT_EQ(test_peer::control_reads, 2);                       // waited first
    EXPECT_TRUE(sent().empty());
    TearDown();
  }
}

// Four routines run one after the other on the same state: the token read leaves the message
// queued, the release removes it, the start writes a single 1, and the wait reads past three busy
// answers to a fourth, idle one.
TEST_F(DeviceAccessorsTest, TokenIsZeroExtendedAndTheMessageStaysPending) {
  peer_tokens({0x9000});
  ASSERT_TRUE(run(0x8008C61Cu));
  EXPECT_EQ(g::r(g::V0), 0x9000u);
  EXPECT_EQ(test_peer::tokens.size(), 1u);
  ASSERT_TRUE(run(0x8008C654u));
  EXPECT_TRUE(test_peer::tokens.empty());
  ASSERT_TRUE(run(0x8008C6E8u));
  EXPECT_EQ(writes_to(kTxControl), (std::vector<u32>{1}));
  test_peer::busy_reads = 3;
  ASSERT_TRUE(run(0x8008C700u));
  EXPECT_EQ(test_peer::control_reads, 4);
}

// In the second case 1 + 0xFFFF + 2 = 0x10002, whose low half 2 is negated to 0xFFFE; the carry
// out of 16 bits is lost.
TEST_F(DeviceAccessorsTest, CheckHalfwordMakesTheSixteenBitSumZero) {
  struct Case {
    std::vector<u16> header;
    std::vector<u16> payload;
    u16 check;
  } cases[] = {
      {{1, 1, 2, 0, 0x5555, 0, 0, 0}, {}, 0xFFFC},  // the old check does not count
      {{0, 1, 0, 0, 0x1234, 0, 0, 0}, {0xFFFF, 0x0002}, 0xFFFE},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 i = 0; i < 8; ++i) poke16(kBuf + 2 * i, c.header[i]);
    for (u32 i = 0; i < c.payload.size(); ++i) poke16(kBuf + 0x40 + 2 * i, c.payload[i]);
    // With the empty payload this halfword lies right at the payload address, so a routine that
    // read one before testing the count would get a wrong check.
    poke16(kBuf + 0x40 + 2 * u32(c.payload.size()), 0x7777);  // past the count
    g::r(g::A0, kBuf + 8);
    g::r(g::A1, kBuf);
    g::r(g::A2, kBuf + 0x40);
    g::r(g::A3, u32(c.payload.size()));
    ASSERT_TRUE(run(0x8008C73Cu));
    EXPECT_EQ(peek16(kBuf + 8), c.check);
    TearDown();
  }
}
