// Blocks in acknowledged segments, the display transfer's opening
// handshake and its closing message.
#include <gtest/gtest.h>

#include "guest/message_device/tests/peer.h"

using namespace message_device;

namespace {
// Adds to PeerTest a check that the block routine gives back the registers it borrows: mark_saved
// goes before the run, expect_saved after it.
class BlockTransferTest : public PeerTest {
 protected:
  // s0-s5, which the block routine uses for its own state, each given a value
  // of its own; all six come back.
  static void mark_saved() {
    // Six different values, so that a register restored from another one's slot fails the check as
    // surely as one not restored.
    for (u32 k = 0; k < 6; ++k) g::r(g::S0 + int(k), 0x50500000u + k);
  }
  static void expect_saved() {
    for (u32 k = 0; k < 6; ++k) EXPECT_EQ(g::r(g::S0 + int(k)), 0x50500000u + k) << "s" << k;
  }
};
constexpr u32 kBlock = 0x80140000u;
}  // namespace

// A count of 0 returns 1, where a block that was sent returns 0, and token 7 is still queued
// because no message answered it.
TEST_F(BlockTransferTest, EmptyBlockTakesAndSendsNothing) {
  peer_tokens({7});
  g::r(g::A0, kBlock);
  g::r(g::A1, 0);
  mark_saved();
  ASSERT_TRUE(run(kSendBlock));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(test_peer::tokens.size(), 1u);
  expect_saved();
}

TEST_F(BlockTransferTest, SegmentsFollowTheAcknowledgements) {
  struct Case {
    u32 halves;
    std::vector<u32> seg_bytes;
  } cases[] = {
      {3, {6}}, {3328, {6656}}, {3329, {6656, 2}}, {0x18000, {}},  // 29 x 6,656 + 3,584
  };
  for (auto c : cases) {
    SetUp();
    // An empty list stands for the long case: 0x18000 halfwords are 196,608 bytes, 29 full
    // segments (193,024) and a rest of 3,584.
    if (c.seg_bytes.empty()) {
      c.seg_bytes.assign(29, 6656);
      c.seg_bytes.push_back(3584);
    }
    for (u32 i = 0; i < c.halves; ++i) poke16(kBlock + 2 * i, u16(i * 7 + 1));
    // One token more than there are segments, the extra one acknowledging the last segment. The
    // queue has to be empty at this point, and the case before left a token in it, so the SetUp
    // above is needed.
    for (u32 k = 0; k <= c.seg_bytes.size(); ++k) test_peer::tokens.push_back(u16(7 + k));
    g::r(g::A0, kBlock);
    g::r(g::A1, c.halves);
    mark_saved();
    ASSERT_TRUE(run(kSendBlock));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_FALSE(test_peer::exhausted);
    ASSERT_EQ(sent().size(), c.seg_bytes.size()) << c.halves;
    u32 offset = 0;
    for (u32 k = 0; k < sent().size(); ++k) {
      const auto& m = sent()[k];
      EXPECT_EQ(header(m)[0], 7 + k);
      EXPECT_EQ(header(m)[1], 1u);
      EXPECT_EQ(header(m)[2], k);  // segment number
      EXPECT_EQ(m.length, c.seg_bytes[k] + 16);
      EXPECT_EQ(sum(m), 0u);
      const auto p = payload(m);
      ASSERT_EQ(p.size(), c.seg_bytes[k] / 2);
      // The offset counts bytes, the pattern halfwords. With 3,329 halfwords, segment 1 starts at
      // byte 6,656, so its only halfword is 3328 * 7 + 1 = 0x5B01, both front and back.
      EXPECT_EQ(p.front(), u16(offset / 2 * 7 + 1));
      EXPECT_EQ(p.back(), u16((offset + c.seg_bytes[k] - 2) / 2 * 7 + 1));
      offset += c.seg_bytes[k];
    }
    // The last acknowledgement stays pending.
    EXPECT_EQ(test_peer::tokens, (std::deque<u16>{u16(7 + c.seg_bytes.size())}));
    expect_saved();
    TearDown();
  }
}

// The header's number counts messages, not places in the block: the first 0xFFFF gets segment 0 as
// number 0, the second gets the same bytes as number 1, and token 3 gets the last halfword as
// number 2.
TEST_F(BlockTransferTest, RepeatedTokenSendsTheSameBytesWithTheNextNumber) {
  for (u32 i = 0; i < 3329; ++i) poke16(kBlock + 2 * i, u16(0x4000 + i));
  // Segment 0 answers 0xFFFF, which the peer repeats; then new tokens.
  peer_tokens({0xFFFF, 0xFFFF, 3, 4});
  g::r(g::A0, kBlock);
  g::r(g::A1, 3329);
  ASSERT_TRUE(run(kSendBlock));
  ASSERT_EQ(sent().size(), 3u);
  EXPECT_EQ(header(sent()[0])[2], 0u);
  EXPECT_EQ(header(sent()[1])[2], 1u);
  EXPECT_EQ(payload(sent()[1]), payload(sent()[0]));
  EXPECT_EQ(header(sent()[1])[0], 0xFFFFu);
  EXPECT_EQ(header(sent()[2])[0], 3u);
  EXPECT_EQ(header(sent()[2])[2], 2u);
  EXPECT_EQ(payload(sent()[2]), (std::vector<u16>{u16(0x4000 + 3328)}));
  EXPECT_EQ(test_peer::tokens, (std::deque<u16>{4}));
}

// An opening is sent again for as long as the first token comes back, so three times 0x9000 gives
// three openings. 0x8001 has its top bit set, so v0 must hold it zero-extended to match.
TEST_F(BlockTransferTest, OpeningRepeatsUntilANewTokenWhichStaysPending) {
  struct Case {
    std::vector<u16> tokens;
    size_t openings;
    u16 result;
  } cases[] = {
      {{5, 6}, 1, 6},
      {{0x9000, 0x9000, 0x9000, 0x8001}, 3, 0x8001},
  };
  for (const auto& c : cases) {
    SetUp();
    test_peer::tokens.assign(c.tokens.begin(), c.tokens.end());
    g::r(g::S0, 0x5050);
    ASSERT_TRUE(run(kOpenDisplay));
    ASSERT_EQ(sent().size(), c.openings);
    for (const auto& m : sent()) {
      // The fifth halfword is the check: for token 5 it is 0 - 5 - 1 - 0xA7B3 = 0x5847, which
      // brings the eight to a 16-bit sum of 0.
      EXPECT_EQ(m.halves, (std::vector<u16>{c.tokens[0], 1, 0xA7B3, 0, u16(0 - c.tokens[0] - 1 - 0xA7B3), 0, 0, 0}));
      EXPECT_EQ(m.length, 16u);
    }
    EXPECT_EQ(g::r(g::V0), c.result);
    EXPECT_EQ(test_peer::tokens, (std::deque<u16>{c.result}));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    TearDown();
  }
}

// Unlike the opening and the block, the closing uses up its token, so the queue ends empty.
TEST_F(BlockTransferTest, ClosingAnswersThePendingMessage) {
  peer_tokens({12});
  ASSERT_TRUE(run(kCloseTransfer));
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(header(sent()[0])[0], 12u);
  EXPECT_EQ(header(sent()[0])[2], kCodeClose);
  EXPECT_TRUE(test_peer::tokens.empty());
  EXPECT_EQ(g::r(g::V0), 0u);
}
