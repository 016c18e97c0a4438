// The link chip driver against scripted chip registers: the reset, the
// interrupt service's order, a packet handed over in 255-word pieces and
// started once per send, and received packets found by their end mark and
// entered into the ring.
#include <gtest/gtest.h>

#include "guest/cabinet_link/tests/link_test.h"

using namespace cabinet_link;

namespace {

// Each test scripts what the chip registers read and sets up guest memory, runs one driver
// routine, then compares the register writes in order with the driver's own variables. The
// transmit tests follow a packet from its buffer's count words through the words left and the
// sends left. The receive tests place packet words in the receive area, point register 6 at or
// past their end and look for the ring slot and the moved head. The write log grows from run to
// run, so a test that checks a later run's writes clears it first.
class LinkDriverTest : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    // Register 5 at 0 means the transmitter is idle. Registers 1 and 0 start with bits 1 and 2
    // set, so a write of 0 to register 1 shows both bits cleared and a write of 4 shows bit 1
    // alone cleared.
    script_read(reg(5), {0});
    script_read(reg(1), {0x0006});
    script_read(reg(0), {0x0006});
  }
  // Runs the transmit step once with an empty write log, so the writes checked afterwards belong
  // to this step only.
  bool step() {
    routine_test::writes.clear();
    return run(kTransmit);
  }
};

}  // namespace

TEST_F(LinkDriverTest, TheResetPutsTheChipAndTheCountersIntoAKnownState) {
  // Filled with a nonzero pattern first, so that the zeros found later can only come from the
  // reset.
  for (u32 w : {kRxDone, kRxHead, kTxBuf, kTxSends, kLinkNoEndCount, kLinkBadMarkerCount, kLinkBadSumCount,
                kLinkInLength, kLinkOutLength})
    poke16(w, 0x1111);
  poke16(kTxLeft, 77);
  poke16(kLinkFrameCounter, 5);
  ASSERT_TRUE(run(kReset));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{reg(1), 2, 0x00FF},
                                                    {reg(2), 2, 0},
                                                    {reg(3), 2, 3},
                                                    {reg(4), 2, 0},
                                                    {reg(5), 2, 0},
                                                    {reg(6), 2, 0},
                                                    {reg(7), 2, 0}}));
  for (u32 w : {kRxDone, kRxHead, kTxBuf, kTxSends, kLinkNoEndCount, kLinkBadMarkerCount, kLinkBadSumCount,
                kLinkInLength, kLinkOutLength})
    EXPECT_EQ(peek16(w), 0u) << std::hex << w;
  // The reset leaves the words left and the frame counter as they were.
  EXPECT_EQ(peek16(kTxLeft), 77u);
  EXPECT_EQ(peek16(kLinkFrameCounter), 5u);
}

// Follows one send of 0x0258 = 600 words through the steps: 255 go out and 345 stay, 255 more
// leave 90, and the last 90 leave 0.
TEST_F(LinkDriverTest, ALongPacketGoesOutIn255WordPieces) {
  poke16(link_word(0x400), 0x02);  // 600 words
  poke16(link_word(0x401), 0x58);
  poke16(kTxBuf, 0x400);
  poke16(kTxSends, 1);
  ASSERT_TRUE(step());
  // Register 7 gets the start of the data, 0x400 + 2, which is past the two count words. It is
  // written for a send's first piece only; later pieces go on without it.
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{
                               {reg(3), 2, 3}, {reg(7), 2, 0x402}, {reg(5), 2, 255}, {reg(1), 2, 0}, {reg(3), 2, 2}}));
  EXPECT_EQ(s16(peek16(kTxLeft)), 345);
  // The sends left drop when a send starts, not when it ends: 0 here while 345 words still wait.
  EXPECT_EQ(s16(peek16(kTxSends)), 0);
  ASSERT_TRUE(step());
  EXPECT_EQ(writes_to(reg(5)), (std::vector<u32>{255}));
  EXPECT_EQ(s16(peek16(kTxLeft)), 90);
  ASSERT_TRUE(step());
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{reg(3), 2, 3}, {reg(5), 2, 90}, {reg(1), 2, 0}, {reg(3), 2, 2}}));
  EXPECT_EQ(s16(peek16(kTxLeft)), 0);
  // Nothing left: the transmitter stays idle with its interrupt latched.
  ASSERT_TRUE(step());
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{reg(3), 2, 3}, {reg(5), 2, 0}, {reg(1), 2, 0x0004}}));
  EXPECT_EQ(s16(peek16(kTxSends)), -1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// A packet of 10 words fits in one piece, so each step starts a whole send.
TEST_F(LinkDriverTest, APacketIsStartedOncePerSendAndABusyTransmitterOnlyRearms) {
  poke16(link_word(0x800), 0x00);
  poke16(link_word(0x801), 0x0A);
  poke16(kTxBuf, 0x800);
  poke16(kTxSends, 3);
  std::vector<u32> starts;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(step());
    for (u32 v : writes_to(reg(7))) starts.push_back(v);
  }
  EXPECT_EQ(starts, (std::vector<u32>{0x802, 0x802, 0x802}));
  // Three starts take the count from 3 to 0, and the two steps with nothing to send still lower
  // it, to -2.
  EXPECT_EQ(s16(peek16(kTxSends)), -2);

  // A nonzero register 5 means busy: the step must leave the words and sends left alone, or a
  // piece would be lost.
  script_read(reg(5), {0x0101});
  poke16(kTxLeft, 300);
  poke16(kTxSends, 2);
  ASSERT_TRUE(step());
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{reg(1), 2, 0}}));
  EXPECT_EQ(peek16(kTxLeft), 300u);
  EXPECT_EQ(peek16(kTxSends), 2u);
}

TEST_F(LinkDriverTest, PiecesSplitAt256WordsAndRearmingClearsOnlyTheInterruptBits) {
  // Register 1 with bits 1 and 2 and every other kind of bit set: re-arming
  // both gives 0xC359, re-arming receive only 0xC35D.
  struct Case {
    const char* what;
    // What register 5 reads; nonzero is a busy transmitter.
    u32 busy;
    s16 left, sends;
    // Joined from their low bytes: 0x1FF and 0x300 give 0xFF00. Compared as signed that is -256,
    // below the piece limit, so it goes out as one piece and leaves 0.
    u16 count_hi, count_lo;  // the buffer's count words
    std::vector<chip_write> want;
    s16 left_after, sends_after;
  } cases[] = {
      {"busy", 0x0101, 300, 2, 0, 0, {{reg(1), 2, 0xC359}}, 300, 2},
      {"256 left", 0, 256, 2, 0, 0, {{reg(3), 2, 3}, {reg(5), 2, 255}, {reg(1), 2, 0xC359}, {reg(3), 2, 2}}, 1, 2},
      {"255 left", 0, 255, 2, 0, 0, {{reg(3), 2, 3}, {reg(5), 2, 255}, {reg(1), 2, 0xC359}, {reg(3), 2, 2}}, 0, 2},
      {"a negative count left is no piece",
       0,
       -5,
       0,
       0,
       0,
       {{reg(3), 2, 3}, {reg(5), 2, 0}, {reg(1), 2, 0xC35D}},
       -5,
       -1},
      {"a send of 256 words",
       0,
       0,
       1,
       0x01,
       0x00,
       {{reg(3), 2, 3}, {reg(7), 2, 0xC02}, {reg(5), 2, 255}, {reg(1), 2, 0xC359}, {reg(3), 2, 2}},
       1,
       0},
      {"a send of 255 words",
       0,
       0,
       1,
       0x00,
       0xFF,
       {{reg(3), 2, 3}, {reg(7), 2, 0xC02}, {reg(5), 2, 255}, {reg(1), 2, 0xC359}, {reg(3), 2, 2}},
       0,
       0},
      // Only the count words' low bytes count; 0xFF00 is negative as 16 bits.
      {"a count negative as 16 bits",
       0,
       0,
       1,
       0x1FF,
       0x300,
       {{reg(3), 2, 3}, {reg(7), 2, 0xC02}, {reg(5), 2, 0xFF00}, {reg(1), 2, 0xC359}, {reg(3), 2, 2}},
       0,
       0},
  };
  // The fixture is set up anew for each case, so no count or script carries over from the one
  // before.
  for (const auto& c : cases) {
    SetUp();
    script_read(reg(1), {0xC35F});
    script_read(reg(5), {c.busy});
    poke16(kTxBuf, 0xC00);
    poke16(link_word(0xC00), c.count_hi);
    poke16(link_word(0xC01), c.count_lo);
    poke16(kTxLeft, u16(c.left));
    poke16(kTxSends, u16(c.sends));
    ASSERT_TRUE(step());
    EXPECT_EQ(chip_writes(), c.want) << c.what;
    EXPECT_EQ(s16(peek16(kTxLeft)), c.left_after) << c.what;
    EXPECT_EQ(s16(peek16(kTxSends)), c.sends_after) << c.what;
    TearDown();
  }

  // The receive step acknowledges bit 1 of register 0 alone and re-arms by
  // the sends left.
  for (s16 sends : {s16(0), s16(-1)}) {
    SetUp();
    script_read(reg(0), {0x8A77});
    script_read(reg(1), {0xC35F});
    script_read(reg(6), {0x0123});
    poke16(kTxSends, u16(sends));
    ASSERT_TRUE(run(kReceive));
    EXPECT_EQ(writes_to(reg(0)), std::vector<u32>{0x8A75}) << sends;
    EXPECT_EQ(writes_to(reg(1)), std::vector<u32>{sends >= 0 ? 0xC359u : 0xC35Du}) << sends;
    TearDown();
  }
}

TEST_F(LinkDriverTest, TheReceiveStepFindsTheEndMarkAndEntersThePacket) {
  const auto p = link_packet(7, 4, 0x12, {1, 2, 3});
  // The 11 words take 0xFFD to 0xFFF and then 0 to 7, so the end mark lies at word 7.
  const u32 last = place(0x0FFD, p);  // wraps past the end of the area
  // Register 6 three words past the end mark.
  script_read(reg(6), {0xA000u | ((last + 3) & 0x0FFF)});
  poke16(kRxHead, 15);
  poke16(kTxSends, 2);
  ASSERT_TRUE(run(kReceive));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{reg(0), 2, 0x0004}, {reg(1), 2, 0}}));
  EXPECT_EQ(peek16(ring_slot(15)), p.size());
  EXPECT_EQ(peek16(ring_slot(15) + 2), 0x0FFDu);
  // The slot's third word holds how many words the search went back.
  EXPECT_EQ(peek16(ring_slot(15) + 4), 3u);
  EXPECT_EQ(peek16(kRxHead), 0u);
  EXPECT_EQ(peek16(rx_word(last)), p.back());  // the end mark stripped
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // With nothing to send the transmitter-idle interrupt stays latched.
  routine_test::writes.clear();
  poke16(kTxSends, 0xFFFF);
  place(0x100, p);
  // Here register 6 points at the end mark itself, so the search finds it at once.
  script_read(reg(6), {0x100u + u32(p.size()) - 1});
  ASSERT_TRUE(run(kReceive));
  EXPECT_EQ(writes_to(reg(1)), (std::vector<u32>{0x0004}));
  EXPECT_EQ(peek16(ring_slot(0) + 2), 0x100u);
  EXPECT_EQ(peek16(kRxHead), 1u);
}

TEST_F(LinkDriverTest, PacketsWithoutEndMarkOrMarkerAreCountedNotEntered) {
  // No end mark in the eight words up to register 6.
  const auto p = link_packet(7, 4, 0x12, {1, 2, 3});
  place(0x200, p, false);
  poke16(rx_word(0x20A), 0x0133);  // a mark nine words back is too far
  // Word 0x20A is 9 before 0x213, just out of the search's reach, and must also keep its mark.
  script_read(reg(6), {0x213});
  poke16(kRxHead, 4);
  ASSERT_TRUE(run(kReceive));
  EXPECT_EQ(peek16(kLinkNoEndCount), 1u);
  // The search distance is stored even when no packet is entered; the head stays, so the slot is
  // not handed on.
  EXPECT_EQ(peek16(ring_slot(4) + 4), 8u);
  EXPECT_EQ(peek16(ring_slot(4)), 0u);
  EXPECT_EQ(peek16(kRxHead), 4u);
  EXPECT_EQ(peek16(rx_word(0x20A)), 0x0133u);

  // The count leads back to a byte that is no marker.
  auto q = p;
  // Only the first byte differs from a good packet; end mark and count are intact, so the marker
  // test alone turns it down.
  q[0] = 0x5B;
  const u32 last = place(0x300, q);
  script_read(reg(6), {last});
  ASSERT_TRUE(run(kReceive));
  EXPECT_EQ(peek16(kLinkBadMarkerCount), 1u);
  EXPECT_EQ(peek16(ring_slot(4) + 4), 0u);
  EXPECT_EQ(peek16(kRxHead), 4u);
}

// Packet i carries i frame bytes and so is i + 8 long, which lets the count in a slot tell which
// packet it holds. The 17th wraps onto slot 0, while slot 1 still has the second.
TEST_F(LinkDriverTest, TheRingKeepsTheSixteenNewestPackets) {
  u32 at = 0;
  for (int i = 0; i < 17; ++i) {
    const auto p = link_packet(u16(i), 4, 0, std::vector<u8>(u32(i), 0x33));
    const u32 last = place(at, p);
    script_read(reg(6), {last});
    ASSERT_TRUE(run(kReceive));
    // The next packet starts right after the last one's end mark, wrapping with the 4096-word
    // area.
    at = (last + 1) & 0x0FFF;
  }
  EXPECT_EQ(peek16(kRxHead), 1u);
  EXPECT_EQ(peek16(ring_slot(0)), 16u + 8u);  // the 17th packet, 16 frame bytes
  EXPECT_EQ(peek16(ring_slot(1)), 1u + 8u);
}

TEST_F(LinkDriverTest, TheInterruptServiceServesReceiveFirstThenTransmit) {
  struct Case {
    // Successive reads of register 0: bits 1 and 2 of the first choose receive and transmit, and
    // bit 1 of the second calls for another receive, for a packet that came in meanwhile.
    std::vector<u32> r0;
    std::vector<u32> order;
  } cases[] = {
      {{0x0006, 0x0002}, {kEmptyHook, kReceive, kTransmit, kReceive, kEmptyHook}},
      {{0x0006, 0x0000}, {kEmptyHook, kReceive, kTransmit, kEmptyHook}},
      {{0x0004, 0x0000}, {kEmptyHook, kTransmit, kEmptyHook}},
      {{0x0000, 0x0000}, {kEmptyHook, kEmptyHook}},
      {{0x0000, 0x0002}, {kEmptyHook, kReceive, kEmptyHook}},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kEmptyHook, 0xABCD);
    stub(kReceive);
    stub(kTransmit);
    script_read(reg(0), c.r0);
    // The service must hand these saved registers back unchanged to the code it interrupted.
    g::r(g::S0, 0x1010);
    g::r(g::S1, 0x2020);
    ASSERT_TRUE(run(kService));
    EXPECT_EQ(called_addrs(), c.order);
    EXPECT_EQ(calls().front().a[0], 0x00333333u);
    // The first hook call's result is the argument of the last one, so the service has to keep it
    // across the steps between.
    EXPECT_EQ(calls().back().a[0], 0xABCDu);
    EXPECT_EQ(g::r(g::S0), 0x1010u);
    EXPECT_EQ(g::r(g::S1), 0x2020u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
