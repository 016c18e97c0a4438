/*
 * Checks the per-frame player block, message 0x02, and the items that may follow it. The encoder
 * writes a fixed head from both player records, then at most one item per record and one notice.
 * On the receiving side the records cross over: the sender's second record updates the first one
 * here, and the item opcodes are numbered for the receiver. A record takes values from the link
 * only while the link timeout is running and its own remote bit, 0x40000000, is set.
 */
#include "guest/link_codecs/tests/link_codec_test.h"

namespace {

using namespace link_codecs;

class PlayerBlockTest : public LinkCodecTest {
 protected:
  static constexpr u32 kEncoder = 0x800AB018u, kDecoder = 0x800AB2E8u;
  void SetUp() override {
    LinkCodecTest::SetUp();
    poke32(kRecords + PR_FLAGS, 0x81A2B3C4u);
    poke32(kRecord1 + PR_FLAGS, 0x02D5E6F7u);
    poke16(kRecords + PR_NODE_ID, 0x1357);
    poke16(kRecord1 + PR_NODE_ID, 0x2468);
    poke16(kMusicState, 0x9ABC);
    for (u32 r : {kRecords, kRecord1}) {
      poke32(r + PR_STATE, 0);
      poke16(r + PR_WORK_HALF, u16(r == kRecords ? 0x1111 : 0x2222));
      poke32(r + PR_COUNTER, r == kRecords ? 0xA1A2A3A4u : 0xB1B2B3B4u);
      poke32(r + PR_CMD_COUNTER, r == kRecords ? 0xC1C2C3C4u : 0xD1D2D3D4u);
    }
    poke32(kCount0F, 0);
    poke32(kCount0D, 0);
    poke16(kNotice0D, 0x0D0D);
    poke16(kNotice0F, 0x0F0F);
  }
  // After the opcode come the low 24 bits of both flag words, both node ids and the music state: 1
  // + 6 + 4 + 2 = 13 bytes. The top byte of the flags (0x81, 0x02) is not sent.
  static std::vector<u8> head() {
    return {0x02, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7, 0x13, 0x57, 0x24, 0x68, 0x9A, 0xBC};
  }
  static std::vector<u8> cat(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(PlayerBlockTest, BareBlockIsThirteenBytes) {
  // This is -2 as a signed count, so no notice is sent and the count is not lowered.
  poke32(kCount0F, 0xFFFFFFFEu);
  EXPECT_EQ(encode_at_stream(kEncoder), head());
  EXPECT_EQ(peek32(kCount0F), 0xFFFFFFFEu);
  EXPECT_EQ(peek8(kPayload + 13), 0xEE);
}

TEST_F(PlayerBlockTest, RemoteRecordSendsZeroValueButItsFlags) {
  poke32(kRecord1 + PR_FLAGS, 0x40D5E6F7u);
  std::vector<u8> want = head();
  // Bytes 9 and 10 hold the second record's node id; a zero there tells the receiver to skip the
  // update.
  want[9] = want[10] = 0;
  EXPECT_EQ(encode_at_stream(kEncoder), want);
}

TEST_F(PlayerBlockTest, ItemsFollowInOrderLowestRequestBitWinning) {
  struct C {
    u32 req1, req2;
    s32 c0f, c0d;
    std::vector<u8> tail;
    s32 c0f_after, c0d_after;
  };
  // In req1 and req2, bit 24 asks for the work half, bit 25 for the counter and bit 26 for the
  // command counter. 0x05000000 holds bits 24 and 26, so only the work half goes out. The first
  // record sends even opcodes and the second odd ones. A positive c0f sends notice 0x0F, drops by
  // one and sets c0d to zero, even from -3; c0d gets its turn only when c0f is not positive.
  const std::vector<C> cases = {
      {0x05000000u, 0, 0, 0, {0x04, 0x11, 0x11}, 0, 0},
      {0x06000000u, 0x04000000u, 0, 0, {0x06, 0xA1, 0xA2, 0xA3, 0xA4, 0x07, 0xD1, 0xD2, 0xD3, 0xD4}, 0, 0},
      {0x04000000u, 0x03000000u, 0, 0, {0x08, 0xC1, 0xC2, 0xC3, 0xC4, 0x03, 0x22, 0x22}, 0, 0},
      {0, 0x02000000u, 2, 5, {0x05, 0xB1, 0xB2, 0xB3, 0xB4, 0x0F, 0x0F, 0x0F}, 1, 0},
      {0, 0, 1, -3, {0x0F, 0x0F, 0x0F}, 0, 0},
      {0, 0, 0, 1, {0x0D, 0x0D, 0x0D}, 0, 0},
      {0, 0, -1, -4, {}, -1, -4},
  };
  for (const C& c : cases) {
    SetUp();
    poke32(kRecords + PR_STATE, c.req1);
    poke32(kRecord1 + PR_STATE, c.req2);
    poke32(kCount0F, u32(c.c0f));
    poke32(kCount0D, u32(c.c0d));
    EXPECT_EQ(encode_at_stream(kEncoder), cat(head(), c.tail)) << std::hex << c.req1 << " " << c.req2;
    EXPECT_EQ(s32(peek32(kCount0F)), c.c0f_after);
    EXPECT_EQ(s32(peek32(kCount0D)), c.c0d_after);
    // The encoder leaves the request bits standing.
    EXPECT_EQ(peek32(kRecords + PR_STATE), c.req1);
    TearDown();
  }
}

TEST_F(PlayerBlockTest, DecoderCrossesRecordsWhileLinked) {
  const std::vector<u8> ops = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
  // Linked: our first record takes the sender's second (0x445566, 0x99AA).
  poke32(kLinkTimeout, 16);
  // The top byte 0xC0 must survive, since it holds the remote bit; only the low 24 bits come from
  // the message.
  poke32(kRecords + PR_FLAGS, 0xC0000001u);
  poke32(kRecord1 + PR_FLAGS, 0x00000002u);
  poke32(kRecords + PR_FLAGS_PREV, 0);
  poke16(kRecords + PR_LINK_NODE_ID, 0);
  poke16(kRecord1 + PR_LINK_NODE_ID, 0);
  EXPECT_EQ(decode(kDecoder, 0x02, ops), 12);
  EXPECT_EQ(peek16(kPeerMusicState), 0xBBCC);
  EXPECT_EQ(peek32(kRecords + PR_FLAGS), 0xC0445566u);
  EXPECT_EQ(peek32(kRecords + PR_FLAGS_PREV), 0xC0000001u);
  EXPECT_EQ(peek16(kRecords + PR_LINK_NODE_ID), 0x99AA);
  EXPECT_EQ(peek32(kRecord1 + PR_FLAGS), 0x00000002u);  // not driven by the other cabinet
  EXPECT_EQ(peek16(kRecord1 + PR_LINK_NODE_ID), 0);
  // A zero value carries no update; not linked: only the music word.
  std::vector<u8> zero = ops;
  // Bytes 8 and 9 are the sender's second node id, the one meant for our first record.
  zero[8] = zero[9] = 0;
  poke32(kRecords + PR_FLAGS, 0x40000001u);
  EXPECT_EQ(decode(kDecoder, 0x02, zero), 12);
  EXPECT_EQ(peek32(kRecords + PR_FLAGS), 0x40000001u);
  poke32(kLinkTimeout, 0);
  poke16(kPeerMusicState, 0);
  EXPECT_EQ(decode(kDecoder, 0x02, ops), 12);
  EXPECT_EQ(peek32(kRecords + PR_FLAGS), 0x40000001u);
  EXPECT_EQ(peek16(kPeerMusicState), 0xBBCC);
}

TEST_F(PlayerBlockTest, ItemDecodersPickTheRecordFromTheOpcode) {
  struct C {
    u32 addr;
    u8 op;
    u32 rec, field;
    s32 width;
  };
  const std::vector<C> cases = {
      {0x800AB444u, 0x03, kRecords, PR_WORK_HALF, 2},   {0x800AB444u, 0x04, kRecord1, PR_WORK_HALF, 2},
      {0x800AB4ACu, 0x05, kRecords, PR_COUNTER, 4},     {0x800AB4ACu, 0x06, kRecord1, PR_COUNTER, 4},
      {0x800AB52Cu, 0x07, kRecords, PR_CMD_COUNTER, 4}, {0x800AB52Cu, 0x08, kRecord1, PR_CMD_COUNTER, 4},
  };
  const std::vector<u8> ops = {0x87, 0x65, 0x43, 0x21};
  for (const C& c : cases) {
    // Pass 0 is linked but lacks the remote bit, pass 1 has both, and pass 2 has the bit but no
    // link; only pass 1 may write.
    for (int applied = 0; applied < 3; ++applied) {
      SetUp();
      poke32(kLinkTimeout, applied == 2 ? 0u : 5u);
      poke32(c.rec + PR_FLAGS, applied ? 0x40000000u : 0xBFFFFFFFu);
      const u32 other = c.rec == kRecords ? kRecord1 : kRecords;
      // The other record is made remote too, so a decoder that picked the wrong one would visibly
      // change it.
      poke32(other + PR_FLAGS, 0x40000000u);
      const u32 before = peek32(c.rec + c.field), other_before = peek32(other + c.field);
      EXPECT_EQ(decode(c.addr, c.op, ops), c.width);
      // A halfword field is the upper half of the word read here, so the lower half must keep its
      // old contents.
      const u32 want = applied == 1 ? (c.width == 2 ? (0x8765u << 16) | (before & 0xFFFF) : 0x87654321u) : before;
      EXPECT_EQ(peek32(c.rec + c.field), want) << int(c.op) << " " << applied;
      EXPECT_EQ(peek32(other + c.field), other_before);
      TearDown();
    }
  }
}

}  // namespace
