// The cabinet-link driver and packet service against the board's link chip
// model: the packets the guest builds come out of the chip whole (in
// 255-word pieces, three sends), and packets put into the chip by the other
// cabinet reach the guest's incoming link frame through the link interrupt.
#include <gtest/gtest.h>

#include "core/testing/board_wired.h"
#include "guest/cabinet_link/tests/link_test.h"
#include "online/link_chip.h"

using namespace cabinet_link;

namespace {

constexpr u32 kLinkInterrupt = 0x80000844u;  // the handler: acknowledge, service, raster switch

class LinkChipTest : public LinkTest {
 protected:
  link_chip* chip = nullptr;
  int interrupts = 0;
  link_counters before{};  // the chip's counters run from program start

  void SetUp() override {
    LinkTest::SetUp();
    testing::internal::CaptureStderr();
    vdl_link_set_enabled(false);
    vdl_link_set_enabled(true);
    testing::internal::GetCapturedStderr();
    chip = vdl_link_chip();
    before = chip->st;
    interrupts = 0;
    stub(0x80002A78u);  // the raster switch after the service
    for (u32 k = 0; k < 10; ++k) poke32(kFieldTable + 4 * k, kFieldCases[k]);
    poke32(kOwnStamp, 0x9ABCDEF0u);
    ASSERT_TRUE(run(kReset));
  }
  void TearDown() override {
    testing::internal::CaptureStderr();
    vdl_link_set_enabled(false);
    testing::internal::GetCapturedStderr();
    LinkTest::TearDown();
  }
  // One link step of the chip; when it raises the link interrupt, the
  // guest's handler serves it.
  void link_step() {
    lc_step(chip, LINK_STEP);
    if (chip->line) {
      ++interrupts;
      ASSERT_TRUE(run(kLinkInterrupt));
      EXPECT_FALSE(chip->line);
    }
  }
  void outgoing(u8 type, const std::vector<u8>& frame) {
    poke8(kLinkOutType, type);
    poke16(kLinkOutLength, u16(frame.size()));
    for (size_t i = 0; i < frame.size(); ++i) poke8(kLinkOutData + u32(i), frame[i]);
  }
  static std::vector<u16> words_of(const std::vector<u8>& bytes) {
    std::vector<u16> w(bytes.begin(), bytes.end());
    w.back() |= LINK_END;
    return w;
  }
};

}  // namespace

TEST_F(LinkChipTest, TheGuestsPacketComesOutOfTheChipThreeTimes) {
  std::vector<u8> frame;
  for (u32 i = 0; i < 600; ++i) frame.push_back(u8(i * 13 + 1));
  outgoing(0x84, frame);
  poke16(kLinkFrameCounter, 0x0102);
  ASSERT_TRUE(run(kPacketService));
  for (int i = 0; i < 20; ++i) link_step();

  // (0x0102 >> 1) mod 10 = 9: field 9, settings byte 5 (0 here).
  const auto want = words_of(link_packet(0x0102, 0x04, 0x90, frame));
  ASSERT_EQ(chip->n_sent, 1u);  // repeats of the same packet are kept once
  const link_hist_entry& sent = chip->hist[0];
  ASSERT_EQ(sent.count, want.size());
  EXPECT_EQ(std::vector<u16>(sent.words, sent.words + sent.count), want);
  EXPECT_EQ(chip->st.tx - before.tx, 3u);
  // 608 words a send in pieces of 255, 255 and 98: the first piece from the
  // service, the eight others from transmitter interrupts, then one idle
  // interrupt that leaves the transmitter latched off.
  EXPECT_EQ(interrupts, 8 + 1);
  EXPECT_EQ(s16(peek16(kTxSends)), -1);

  // The next frame's packet goes out from the next buffer.
  outgoing(0x84, {1, 2, 3});
  ASSERT_TRUE(run(kPacketService));
  for (int i = 0; i < 6; ++i) link_step();
  ASSERT_EQ(chip->n_sent, 2u);
  const auto second = words_of(link_packet(0x0103, 0x04, 0x90, {1, 2, 3}));
  EXPECT_EQ(std::vector<u16>(chip->hist[1].words, chip->hist[1].words + chip->hist[1].count), second);
  EXPECT_EQ(peek16(kTxBuf), 0x800u);
  EXPECT_EQ(peek16(kLinkBadMarkerCount) + peek16(kLinkNoEndCount) + peek16(kLinkBadSumCount), 0u);
}

TEST_F(LinkChipTest, PacketsFromTheOtherCabinetReachTheIncomingFrame) {
  // The receiver is armed by the guest's first transmission.
  outgoing(0x04, {7});
  poke16(kLinkFrameCounter, 41);
  ASSERT_TRUE(run(kPacketService));
  for (int i = 0; i < 3; ++i) link_step();

  // Two packets arrive before the next frame: the newer one is taken in.
  const std::vector<u8> older{0xAA, 0xBB};
  std::vector<u8> newer;
  for (u32 i = 0; i < 300; ++i) newer.push_back(u8(i ^ 0x5A));
  const auto w1 = words_of(link_packet(40, 0x04, 0x83, older));
  const auto w2 = words_of(link_packet(41, 0x04, 0x95, newer));
  lc_rx_insert(chip, w1.data(), int(w1.size()));
  lc_rx_insert(chip, w2.data(), int(w2.size()));
  for (int i = 0; i < 4; ++i) link_step();
  EXPECT_EQ(chip->st.rx - before.rx, 2u);
  EXPECT_EQ(peek16(kRxHead), 2u);

  poke16(kLinkFrameAt, 9);
  poke8(kLinkOutType, 0x04);
  poke16(kLinkOutLength, 0);
  ASSERT_TRUE(run(kPacketService));
  EXPECT_EQ(peek16(kLinkState), 0u);
  EXPECT_EQ(peek8(kPeerFrameType), 4u);
  EXPECT_EQ(peek32(kPeerSetting), 5u);  // field 9 of the newer packet
  ASSERT_EQ(peek16(kLinkInLength), newer.size() + 1);
  for (u32 i = 0; i < newer.size(); ++i) ASSERT_EQ(peek8(kLinkInData + i), newer[i]) << i;
  EXPECT_EQ(peek16(kLinkFrameAt), 1u);  // own 42 after the first frame, peer 41
  EXPECT_EQ(peek16(kRxDone), 1u);
  EXPECT_EQ(peek16(kLinkBadMarkerCount) + peek16(kLinkNoEndCount) + peek16(kLinkBadSumCount), 0u);

  // A frame without a new packet counts towards a lost link.
  ASSERT_TRUE(run(kPacketService));
  EXPECT_EQ(peek16(kLinkFrameAt), 2u);
}

TEST_F(LinkChipTest, TheChipsInterruptIsServedThroughTheExceptionHandler) {
  ASSERT_TRUE(run(0x800006D0u));  // the game's interrupt-handler table
  g::mtc0(C0_STATUS, 0x2001);     // IM5 (the link chip) and IE
  outgoing(0x04, std::vector<u8>(400, 0x66));
  ASSERT_TRUE(run(kPacketService));
  int taken = 0;
  for (int i = 0; i < 12; ++i) {
    lc_step(chip, LINK_STEP);
    if (!chip->line) continue;
    ++taken;
    take_interrupt();
    EXPECT_FALSE(chip->line);
  }
  EXPECT_EQ(taken, 6);  // 408 words in two pieces, three sends; the first piece from the service
  EXPECT_EQ(chip->st.tx - before.tx, 3u);
  EXPECT_EQ(chip->hist[0].count, 408u);
  EXPECT_EQ(g::mfc0(C0_STATUS) & 0x2001u, 0x2001u);
}
