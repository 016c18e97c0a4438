// The per-frame link packet service: intake of the newest valid packet of
// the ring, the sequence and lag rules, the identity fields, the lost link,
// and the packet built from the outgoing frame into the next transmit buffer.
#include <gtest/gtest.h>

#include "guest/cabinet_link/tests/link_test.h"

using namespace cabinet_link;

namespace {

class LinkPacketsTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    for (u32 k = 0; k < 10; ++k) poke32(kFieldTable + 4 * k, kFieldCases[k]);
    stub(kTransmit);
    poke32(kOwnStamp, 0x12345678u);
    poke8(kSideSetting, 0x1F);
    poke8(kLinkSetting, 0x04);
  }
  // Puts packet p into the receive area at `start` and ring slot k.
  void received(u32 k, u32 start, const std::vector<u8>& p) {
    place(start, p);
    slot(k, u16(p.size()), u16(start));
  }
  bool service() { return run(kPacketService); }
  std::vector<u8> in_frame() {
    std::vector<u8> v;
    for (u32 i = 0; i < peek16(kLinkInLength); ++i) v.push_back(peek8(kLinkInData + i));
    return v;
  }
};

}  // namespace

TEST_F(LinkPacketsTest, TheNewestValidPacketIsTakenIn) {
  auto valid = link_packet(100, 4, 0x83, {10, 20, 30});
  auto bad = link_packet(101, 4, 0x93, {10, 20, 31});
  bad[6] ^= 1;  // checksum broken
  received(3, 0x000, valid);
  received(4, 0x100, bad);
  poke16(kRxDone, 2);
  poke16(kRxHead, 5);
  poke16(kLinkFrameCounter, 100);
  poke16(kLinkState, 2);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(kLinkBadSumCount), 1u);
  EXPECT_EQ(peek16(kLinkState), 0u);
  EXPECT_EQ(peek8(kPeerFrameType), 4u);
  EXPECT_EQ(peek8(kPeerField), 0x83u);
  EXPECT_EQ(peek32(kPeerSide), 3u);
  // The peer's frame and the packet's checksum byte.
  EXPECT_EQ(in_frame(), (std::vector<u8>{10, 20, 30, valid[8]}));
  EXPECT_EQ(peek16(kRxDone), 4u);
  EXPECT_EQ(peek16(kLinkFrameAt), 0u);  // own 100, received 100
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Packets that the driver's interrupt adds while the service runs count as
// taken in: the ring head is read again after the intake. The take-in step
// moves it on (from 5 to 9, and across the ring's end from 15 to 2) between
// the two reads.
TEST_F(LinkPacketsTest, TheRingHeadIsReadAgainAfterTheIntake) {
  struct Case {
    u16 head, moved_to, done;
  } cases[] = {{5, 9, 8}, {15, 2, 1}};
  for (const auto& c : cases) {
    SetUp();
    const u32 s = (c.head - 1u) & 15u;
    received(s, 0x200, link_packet(7, 4, 0xB5, {1, 2, 3}));
    poke16(kRxDone, u16((s - 1u) & 15u));
    poke16(kRxHead, c.head);
    stub(kTakeIn, [moved = c.moved_to](u32) { g::wr16(kRxHead, moved); });
    ASSERT_TRUE(service()) << c.head;
    ASSERT_EQ(count(kTakeIn), 1) << c.head;
    EXPECT_EQ(peek16(kRxDone), c.done) << c.head;
    EXPECT_EQ(peek16(kLinkState), 0u) << c.head;
    TearDown();
  }
}

TEST_F(LinkPacketsTest, OnlyPacketsOf8To1024BytesWithAMarkerAreLookedAt) {
  struct Case {
    u32 frame_bytes;
    bool marker, taken;
  } cases[] = {{1016, true, true}, {1017, true, false}, {0, true, true}, {3, false, false}};
  for (const auto& c : cases) {
    SetUp();
    auto p = link_packet(0, 4, 0xB5, std::vector<u8>(c.frame_bytes, 0x11));
    if (!c.marker) p[0] = 0x33;
    received(0, 0xE00, p);
    poke16(kRxHead, 1);
    poke16(kRxDone, 15);
    poke16(kLinkFrameAt, 3);
    ASSERT_TRUE(service());
    EXPECT_EQ(peek16(kLinkFrameAt), c.taken ? 0u : 4u) << c.frame_bytes;
    EXPECT_EQ(peek16(kLinkInLength), c.taken ? c.frame_bytes + 1 : 0u);
    EXPECT_EQ(peek16(kLinkBadSumCount), 0u);
    TearDown();
  }
  // Fewer than 8 bytes carry no complete header: skipped, also when the
  // bytes summed come to 0.
  for (const std::vector<u8>& p : {std::vector<u8>{0x5A, 0x00, 0x00, 0x00, 0x00, 0x06},
                                   std::vector<u8>{0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07}}) {
    SetUp();
    received(0, 0, p);
    poke16(kRxHead, 1);
    poke16(kRxDone, 15);
    poke16(kLinkFrameCounter, 2);
    poke16(kLinkInLength, 0x5555);
    ASSERT_TRUE(service());
    EXPECT_EQ(peek16(kLinkFrameAt), 1u) << p.size();
    EXPECT_EQ(peek16(kLinkInLength), 0x5555u) << p.size();
    EXPECT_EQ(peek16(kLinkState), 0u) << p.size();
    TearDown();
  }
}

TEST_F(LinkPacketsTest, FramesWithoutReceptionRaiseTheLagUntilTheLinkIsLost) {
  poke16(kRxHead, 7);
  poke16(kRxDone, 6);
  poke16(kLinkFrameAt, 16);
  poke8(kPeerFrameType, 4);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(kLinkFrameAt), 17u);
  EXPECT_EQ(peek8(kPeerFrameType), 4u);
  EXPECT_EQ(peek16(kLinkState), 0u);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(kLinkFrameAt), 17u);
  EXPECT_EQ(peek8(kPeerFrameType), 0u);
  EXPECT_EQ(peek16(kLinkState), 2u);
  // The routine of its own does the same.
  poke16(kLinkFrameAt, 3);
  ASSERT_TRUE(run(kNoReception));
  EXPECT_EQ(peek16(kLinkFrameAt), 4u);
  // A checksum failure alone leaves state 1.
  auto bad = link_packet(1, 4, 0, {1});
  bad[5] ^= 0x80;
  received(7, 0x400, bad);
  poke16(kRxHead, 8);
  poke16(kLinkState, 0);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(kLinkState), 1u);
  EXPECT_EQ(peek16(kLinkFrameAt), 5u);
  EXPECT_EQ(peek16(kRxDone), 7u);
}

TEST_F(LinkPacketsTest, TheFirstIntakeAfterTheResetSkipsTheEmptyRing) {
  poke16(kLinkFrameAt, 0);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(kRxDone), 15u);
  EXPECT_EQ(peek16(kLinkFrameAt), 1u);
}

TEST_F(LinkPacketsTest, TheSequenceFollowsThePeers) {
  struct Case {
    u16 own, received, own_after, lag;
  } cases[] = {{100, 99, 100, 1}, {100, 97, 98, 1},   {100, 101, 102, 1},
               {1, 65535, 1, 2},  {100, 100, 100, 0}, {0, 0xFFFC, 0xFFFD, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kLinkFrameCounter, c.own);
    received(0, 0x50, link_packet(c.received, 2, 0xB0, {9}));
    poke16(kRxHead, 1);
    g::r(g::A0, 6);  // count 9 - 3
    for (u32 i = 0; i < 6; ++i) poke8(kRxCopy + i, link_packet(c.received, 2, 0xB0, {9})[1 + i]);
    ASSERT_TRUE(run(kTakeIn));
    EXPECT_EQ(peek16(kLinkFrameCounter), c.own_after) << c.own << " " << c.received;
    EXPECT_EQ(peek16(kLinkFrameAt), c.lag) << c.own << " " << c.received;
    EXPECT_EQ(peek16(kLinkInLength), 2u);
    TearDown();
  }
}

TEST_F(LinkPacketsTest, FieldBytesRebuildThePeersIdentity) {
  struct Case {
    u8 field;
    u32 stamp, side, setting;
  } cases[] = {{0x4A, 0xFFFFAFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0x00, 0x0FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
               {0x7C, 0xFFFFFFFCu, 0xFFFFFFFFu, 0xFFFFFFFFu}, {0x83, 0xFFFFFFFFu, 3, 0xFFFFFFFFu},
               {0x95, 0xFFFFFFFFu, 0xFFFFFFFFu, 5},           {0xB5, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kPeerStamp, 0xFFFFFFFFu);
    poke32(kPeerSide, 0xFFFFFFFFu);
    poke32(kPeerSetting, 0xFFFFFFFFu);
    const auto p = link_packet(0, 4, c.field, {});
    for (u32 i = 0; i < 5; ++i) poke8(kRxCopy + i, p[1 + i]);
    g::r(g::A0, 5);
    ASSERT_TRUE(run(kTakeIn));
    EXPECT_EQ(peek32(kPeerStamp), c.stamp) << int(c.field);
    EXPECT_EQ(peek32(kPeerSide), c.side);
    EXPECT_EQ(peek32(kPeerSetting), c.setting);
    EXPECT_EQ(peek8(kPeerField), c.field);
    TearDown();
  }
}

TEST_F(LinkPacketsTest, TheOutgoingFrameBecomesThePacketInTheNextBuffer) {
  poke16(kTxBuf, 0xC00);
  poke16(kLinkFrameCounter, 0x1234);
  poke8(kLinkOutType, 0x85);
  poke16(kLinkOutLength, 100);
  std::vector<u8> frame;
  for (u32 i = 0; i < 100; ++i) {
    frame.push_back(u8(i * 7 + 3));
    poke8(kLinkOutData + i, frame.back());
  }
  poke16(link_word(0x400), 0xEEEE);
  ASSERT_TRUE(service());
  // (0x1234 >> 1) mod 10 = 0: field 0, the stamp's top nibble.
  const auto p = link_packet(0x1234, 0x05, 0x01, frame);
  std::vector<u16> want{0x00, 0x6C};
  for (u8 b : p) want.push_back(b);
  want.back() |= kEndMark;
  EXPECT_EQ(tx_words(0, 110), want);
  EXPECT_EQ(peek16(link_word(110)), 0u);
  EXPECT_EQ(peek16(link_word(0x400)), 0xEEEEu);
  EXPECT_EQ(peek16(kTxBuf), 0u);
  EXPECT_EQ(peek16(kLinkFrameCounter), 0x1235u);
  EXPECT_EQ(peek16(kTxSends), 3u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTransmit}));

  // A buffer index off a buffer start: the next buffer is (index + 0x400)
  // AND 0xC00.
  poke16(kTxBuf, 0x7FF);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(kTxBuf), 0x800u);
  EXPECT_EQ(tx_words(0x800, 3), (std::vector<u16>{0x00, 0x6C, 0x5A}));
}

TEST_F(LinkPacketsTest, EachSequencePairSendsOneIdentityField) {
  const u8 want[10] = {0x01, 0x12, 0x23, 0x34, 0x45, 0x56, 0x67, 0x78, 0x8F, 0x94};
  for (u32 seq = 0; seq < 20; ++seq) {
    poke16(kLinkFrameCounter, u16(seq + 40));  // 40 >> 1 = 20: fields from 0
    poke16(kLinkOutLength, 0);
    ASSERT_TRUE(service());
    const u32 b = peek16(kTxBuf);
    EXPECT_EQ(peek16(link_word(b + 6)), want[seq / 2]) << seq;
  }
  // An empty frame is built but not sent.
  EXPECT_EQ(peek16(kTxSends), 0u);
  EXPECT_TRUE(called_addrs().empty());
  // A table that names the cases in another order still forms the field of
  // the case named.
  poke32(kFieldTable, kFieldCases[9]);
  poke16(kLinkFrameCounter, 0);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(link_word(peek16(kTxBuf) + 6)), 0x94u);
}

TEST_F(LinkPacketsTest, AFrameTooLongForABufferIsNotCarried) {
  poke16(kTxBuf, 0x400);
  poke16(kLinkOutLength, 1015);
  poke16(kTxSends, 2);
  fill(link_word(0xC00), 2048, 0xEE);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(service());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[LINK] outgoing link frame of 1015 bytes does not fit a link packet; not sent"),
            std::string::npos);
  EXPECT_EQ(tx_words(0x800, 2), (std::vector<u16>{0x00, 0x08}));
  EXPECT_EQ(peek16(link_word(0x800 + 9)), 0x108u);
  EXPECT_EQ(peek16(link_word(0xC00)), 0xEEEEu);
  EXPECT_EQ(peek16(kTxSends), 0u);
  // The longest frame that fits fills its buffer to the last word.
  poke16(kLinkOutLength, 1014);
  ASSERT_TRUE(service());
  EXPECT_EQ(peek16(kTxBuf), 0xC00u);
  EXPECT_EQ(peek16(link_word(0xFFF)), 0x100u + ((1022 + 0) & 0xFF));
  EXPECT_EQ(peek16(kTxSends), 3u);
}

using LinkPacketsDeathTest = LinkPacketsTest;

TEST_F(LinkPacketsDeathTest, AFieldTableEntryThatNamesNoCaseStopsAtTheCoresTrap) {
  poke32(kFieldTable + 4 * 3, 0x8000C190u);  // inside the routine, no case
  poke16(kLinkFrameCounter, 6);
  EXPECT_EXIT(service(), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "-> 0x8000C190: entry inside a routine at an address that is no named entry");
}
