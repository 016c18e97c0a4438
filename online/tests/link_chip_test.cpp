// The link chip: register reads and writes, transmissions into the sent
// history, delivery pacing into link RAM, the interrupt rules, the receive
// queue's budget, switching the link, and the stand-in partner's answers.
#include <gtest/gtest.h>

#include <cstring>

#include "core/irq.h"
#include "core/memory.h"
#include "online/link.h"
#include "online/tests/link_fixture.h"

namespace {

// The read must report 1, which is checked without stopping the test. Because v starts at 0, a
// read that stores nothing gives 0 here rather than garbage.
u32 rd(link_chip* c, u32 r) {
  u32 v = 0;
  EXPECT_EQ(lc_read(c, r, &v), 1);
  return v;
}

// The history slot is picked by the id's low six bits, so id 64 would read the same slot as id 0,
// and nothing here checks which packet the slot holds now. Only low bytes are returned: the end
// mark (0x100) is lost, and a test that cares about it must look at the entry's words itself.
std::vector<u8> history_bytes(const link_chip* c, u16 id) {
  const link_hist_entry& e = c->hist[id & 63];
  std::vector<u8> b;
  for (int i = 0; i < e.count; ++i) b.push_back(u8(e.words[i]));
  return b;
}

// gtest builds a new fixture object for each test, so every test starts with a chip of its own,
// already switched on.
class LinkChip : public ::testing::Test {
 protected:
  void SetUp() override { lc_set_enabled(t.get(), true); }
  test_chip t;
};

TEST_F(LinkChip, RegistersWhileOffAreStorageAndTheInterruptWordsStillWork) {
  link_chip* c = t.get();
  lc_set_enabled(c, false);
  lc_write(c, 1, 0x1234);
  EXPECT_EQ(rd(c, 1), 0x1234u);
  lc_write(c, 0, 0xFFFF);
  EXPECT_EQ(rd(c, 0), 0xFFFFu);
  lc_write(c, 5, 0x0003);  // stored, no transmission while off
  EXPECT_EQ(rd(c, 5), 3u);
  EXPECT_EQ(c->st.tx, 0u);
  // Even with the link off, these two words written to register 1 move the interrupt line at once,
  // with no step in between.
  lc_write(c, 1, 0xFFFB);
  EXPECT_TRUE(c->line);
  lc_write(c, 1, 0x000F);
  EXPECT_FALSE(c->line);
}

TEST_F(LinkChip, StatusAndTransmitCountReadsWhileOn) {
  link_chip* c = t.get();
  // Writing all ones and reading back 0xFFFD shows that bits 1 and 2 are not plain storage: bit 1
  // reads 0 as no delivered packet is held, and bit 2 reads 1 as no transmission is pending.
  lc_write(c, 0, 0xFFFF);
  EXPECT_EQ(rd(c, 0), 0xFFF9u | 4u);  // idle, nothing delivered
  // While the link is on, only the low four bits come back: 0xABCD reads as 0x000D. With the link
  // off the whole word was kept.
  lc_write(c, 1, 0xABCD);
  EXPECT_EQ(rd(c, 1), 0x000Du);
  lc_write(c, 5, 0x0100);  // zero low byte: nothing starts
  EXPECT_EQ(rd(c, 5), 0u);
  EXPECT_EQ(rd(c, 0) & 4, 4u);
  lc_write(c, 7, 0);
  // The low byte decides whether a transmission starts, but the count is wider than that byte:
  // 0x01FF takes 511 words. With no end mark they remain an unfinished packet in txn, and the
  // pointer in register 7 moves from 0 to 511.
  lc_write(c, 5, 0x01FF);  // 511 words, no end mark among them
  EXPECT_EQ(c->txn, 511u);
  EXPECT_EQ(rd(c, 5), 0x01FFu);
  EXPECT_EQ(rd(c, 0) & 4, 0u);
  EXPECT_EQ(c->reg[7], 511u);
  lc_write(c, 5, 0x0005);  // pending: stored and read back, starts nothing
  EXPECT_EQ(rd(c, 5), 5u);
  EXPECT_EQ(c->txn, 511u);
  // One unit short of a full step leaves the transmission pending; the last unit completes it, so
  // register 5 falls to 0 and the idle bit returns.
  lc_step(c, LINK_STEP - 1);
  EXPECT_EQ(rd(c, 5), 5u);
  lc_step(c, 1);
  EXPECT_EQ(rd(c, 5), 0u);
  EXPECT_EQ(rd(c, 0) & 4, 4u);
  lc_write(c, 5, 0x0080);  // a low byte of 0x80 alone starts 128 words
  EXPECT_EQ(c->txn, 511u + 128u);
}

TEST_F(LinkChip, PacketSpanningTwoTransmissionsGetsOneId) {
  link_chip* c = t.get();
  guest_send(c, t.ram.data(), {0x5A, 0x01, 0x02});
  EXPECT_EQ(c->n_sent, 0u);
  // 0x104 | 0xFE00 is 0xFF04. The history keeps 0x104 of it, the byte 0x04 and the end mark, and
  // that mark closes the packet which the first three words opened.
  guest_send(c, t.ram.data(), {0x03, 0x104 | 0xFE00}, 100);  // bits 9-15 ignored
  EXPECT_EQ(c->n_sent, 1u);
  EXPECT_EQ(c->next_id, 1u);
  EXPECT_EQ(history_bytes(c, 0), (std::vector<u8>{0x5A, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(c->hist[0].words[4], 0x104u);
  EXPECT_EQ(c->st.tx, 1u);
}

// A packet is compared with the newest one only. Of the four sent here the second equals its
// predecessor and gets no id; the fourth equals the first, but another came between, so the ids
// used are 0, 1 and 2.
TEST_F(LinkChip, UnchangedRepeatKeepsItsIdButCounts) {
  link_chip* c = t.get();
  const auto p = packet_words({1, 2, 3, 4});
  guest_send(c, t.ram.data(), p);
  guest_send(c, t.ram.data(), p);
  EXPECT_EQ(c->n_sent, 1u);
  EXPECT_EQ(c->st.tx, 2u);
  guest_send(c, t.ram.data(), packet_words({1, 2, 3, 5}));
  guest_send(c, t.ram.data(), p);  // not the newest any more: a new id
  EXPECT_EQ(c->n_sent, 3u);
  EXPECT_EQ(c->next_id, 3u);
}

TEST_F(LinkChip, TransmitPointerWrapsInsideTheReceiveHalfOnly) {
  struct Case {
    u32 reg7;
    u32 indices[4];
    u32 after;
  };
  // The words are read from 0x1000 on after 0x1FFF, yet the register counts on in its low 13 bits:
  // 0x1FFE + 4 is 0x2002, which leaves 0x0002. A start below 0x1000 simply runs on into the upper
  // half, from 0x0FFE to 0x1002.
  const Case cases[] = {
      {0x1FFE, {0x1FFE, 0x1FFF, 0x1000, 0x1001}, 0x0002},
      {0x0FFE, {0x0FFE, 0x0FFF, 0x1000, 0x1001}, 0x1002},
      {0xE010, {0x0010, 0x0011, 0x0012, 0x0013}, 0xE014},  // bits 13-15 kept
  };
  for (const Case& k : cases) {
    test_chip x;
    lc_set_enabled(x.get(), true);
    // Just the fourth word carries the end mark, so the four make one packet, and the new chip of
    // each case puts it in slot 0.
    for (int i = 0; i < 4; ++i) ram_put(x.ram.data(), k.indices[i], u16(0x10 + i + (i == 3 ? LINK_END : 0)));
    lc_write(x.get(), 7, k.reg7);
    lc_write(x.get(), 5, 4);
    EXPECT_EQ(history_bytes(x.get(), 0), (std::vector<u8>{0x10, 0x11, 0x12, 0x13})) << std::hex << k.reg7;
    EXPECT_EQ(x->reg[7], k.after) << std::hex << k.reg7;
  }
}

// The five parts make 2500 words, more than an entry holds. The surplus is cut off, but the end
// mark on the very last word still closes the packet and brings txn back to 0; otherwise the next
// packet would be joined to this one.
TEST_F(LinkChip, OverlongPacketKeepsItsFirstWords) {
  link_chip* c = t.get();
  for (int part = 0; part < 5; ++part) {
    std::vector<u16> w(500, u16(part));
    if (part == 4) w.back() |= LINK_END;
    guest_send(c, t.ram.data(), w);
  }
  EXPECT_EQ(c->n_sent, 1u);
  EXPECT_EQ(c->hist[0].count, LINK_WORDS);
  EXPECT_EQ(c->txn, 0u);
}

TEST_F(LinkChip, DeliversOnePacketPerStepAndWaitsForTheAcknowledge) {
  link_chip* c = t.get();
  // The pointer moves on before each word is stored: the low 12 bits of 0x5FFF wrap to 0 for the
  // first word, and after two words the register reads 0x5001, the place of the last word written.
  // The next packet therefore starts at 0x1002.
  lc_write(c, 6, 0x5FFF);  // first word lands at 0x1000, bits 12-15 kept
  lc_rx_insert(c, packet_words({0xAA, 0xBB}).data(), 2);
  lc_rx_insert(c, packet_words({0xCC}).data(), 1);
  lc_step(c, LINK_STEP - 1);
  EXPECT_EQ(c->st.rx, 0u);
  lc_step(c, 1);
  EXPECT_EQ(c->st.rx, 1u);
  EXPECT_EQ(ram_get(t.ram.data(), 0x1000), 0xAAu);
  EXPECT_EQ(ram_get(t.ram.data(), 0x1001), 0x1BBu);
  EXPECT_EQ(c->reg[6], 0x5001u);
  lc_step(c, 20 * LINK_STEP);
  EXPECT_EQ(c->st.rx, 1u);
  EXPECT_EQ(rd(c, 0) & 2, 2u);
  lc_write(c, 0, 0x0002);  // bit 1 set: no acknowledge
  lc_step(c, LINK_STEP);
  EXPECT_EQ(c->st.rx, 1u);
  // A write with bit 1 clear is the acknowledge. Until it comes the second packet stays queued,
  // however many steps pass; after it, delivery takes another step.
  lc_write(c, 0, 0);
  EXPECT_EQ(rd(c, 0) & 2, 0u);
  lc_step(c, LINK_STEP);
  EXPECT_EQ(c->st.rx, 2u);
  EXPECT_EQ(ram_get(t.ram.data(), 0x1002), 0x1CCu);
}

// The interrupt rules on the board's chip, whose line is source 4.
class LinkInterrupt : public ::testing::Test {
 protected:
  // The chip is the board's own and outlives each test, so it is set up afresh with its interrupt
  // source lowered, and TearDown leaves it switched off for whatever runs next.
  void SetUp() override {
    c = vdl_link_chip();
    lc_init(c, vdl_vram_ptr(0x06200000u), true);
    vdl_irq_set(IRQ_LINK, 0);
    vdl_link_set_enabled(true);
  }
  void TearDown() override { vdl_link_set_enabled(false); }
  link_chip* c = nullptr;
};

TEST_F(LinkInterrupt, RegisterOneChoosesWhenTheLineRises) {
  struct Case {
    u16 reg1;
    bool packet;
    bool raised;
  };
  // A request is made by a clear bit: 0x000D clears bit 1 (on delivery), 0x000B clears bit 2 (at
  // the next step).
  const Case cases[] = {
      {0x000F, true, false},   // both requests off
      {0x000D, true, true},    // on delivery
      {0x000D, false, false},  // delivery request without a packet
      {0x000B, false, true},   // at the next step, packet or not
  };
  for (const Case& k : cases) {
    // Run again for each case, since a raised line or a request left by the case before would
    // change the outcome of this one.
    SetUp();
    vdl_k3j6_write(1, k.reg1);
    if (k.packet) lc_rx_insert(c, packet_words({1, 2}).data(), 2);
    vdl_link_step(LINK_STEP);
    EXPECT_EQ(vdl_irq_is(IRQ_LINK), k.raised ? 1 : 0) << std::hex << k.reg1;
    u32 r1 = 0;
    vdl_k3j6_read(1, &r1);
    // Raising the line uses up the request, so register 1 goes back to 0x000F; a request that has
    // not fired yet stays as written.
    EXPECT_EQ(r1, k.raised ? 0x000Fu : k.reg1) << std::hex << k.reg1;
  }
}

TEST_F(LinkInterrupt, NothingRisesWhileTheLineIsHighAndTheAcknowledgeLowersIt) {
  vdl_k3j6_write(1, 0x000B);
  vdl_link_step(LINK_STEP);
  ASSERT_EQ(vdl_irq_is(IRQ_LINK), 1);
  // The second request is neither lost nor served while the line is high: register 1 still reads
  // 0x000B after the step. Once the acknowledge lowers the line, the next step raises it again.
  vdl_k3j6_write(1, 0x000B);  // asks again while the line is still high
  vdl_link_step(LINK_STEP);
  u32 r1 = 0;
  vdl_k3j6_read(1, &r1);
  EXPECT_EQ(r1, 0x000Bu);
  vdl_link_ack();
  EXPECT_EQ(vdl_irq_is(IRQ_LINK), 0);
  vdl_link_step(LINK_STEP);
  EXPECT_EQ(vdl_irq_is(IRQ_LINK), 1);
  vdl_k3j6_write(1, 0x000F);  // the lowering word
  EXPECT_EQ(vdl_irq_is(IRQ_LINK), 0);
  vdl_k3j6_write(1, 0xFFFB);  // the raising word
  EXPECT_EQ(vdl_irq_is(IRQ_LINK), 1);
  vdl_link_set_enabled(false);  // switching off lowers it
  EXPECT_EQ(vdl_irq_is(IRQ_LINK), 0);
}

TEST_F(LinkChip, ReceiveQueueKeepsFortySevenPacketsAndTwoThousandWords) {
  link_chip* c = t.get();
  for (int i = 0; i < 47; ++i) {
    const auto w = packet_words({u8(i)});
    lc_rx_insert(c, w.data(), 1);
  }
  EXPECT_EQ(c->st.dropped, 0u);
  lc_rx_insert(c, packet_words({47}).data(), 1);
  EXPECT_EQ(c->st.dropped, 1u);
  EXPECT_EQ(c->rxq[c->rxr].words[0] & 0xFF, 1u);  // packet 0 went

  test_chip y;
  lc_set_enabled(y.get(), true);
  // Ten packets of 12 words are 120 words, and 2000 more make 2120. The oldest packets go until
  // the rest fits: dropping five would leave 2060, dropping six leaves 2048, that is the big
  // packet and four small ones.
  for (int i = 0; i < 10; ++i) {
    const std::vector<u16> w(12, u16(i));
    lc_rx_insert(y.get(), w.data(), 12);
  }
  const std::vector<u16> big(2000, 7);
  lc_rx_insert(y.get(), big.data(), 2000);
  EXPECT_EQ(y->rx_words, 2000u + 48u);
  EXPECT_EQ(y->st.dropped, 6u);

  // A packet of the most words a packet may have is kept whole; with one
  // word already waiting it is one word past the queue's room.
  test_chip z;
  lc_set_enabled(z.get(), true);
  lc_rx_insert(z.get(), packet_words({1}).data(), 1);
  std::vector<u16> most(LINK_WORDS, 9);
  most.back() = 0x1FF;
  lc_rx_insert(z.get(), most.data(), LINK_WORDS);
  EXPECT_EQ(z->st.dropped, 1u);
  EXPECT_EQ(z->rx_words, u32(LINK_WORDS));
  EXPECT_EQ(z->rxq[z->rxr].count, LINK_WORDS);
  EXPECT_EQ(z->rxq[z->rxr].words[LINK_WORDS - 1], 0x1FFu);
}

TEST_F(LinkChip, SwitchingClearsTheTrafficButKeepsRegistersAndCounters) {
  link_chip* c = t.get();
  guest_send(c, t.ram.data(), packet_words({1, 2}));
  lc_rx_insert(c, packet_words({3}).data(), 1);
  // These fields are set by hand to values they would not have after a clear, so the checks below
  // can tell kept from cleared.
  c->rx_last = 77;
  c->partner_mark = 'L';
  lc_write(c, 2, 0x4444);
  ::testing::internal::CaptureStderr();
  lc_set_enabled(c, false);
  lc_set_enabled(c, false);  // no change: no log line
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[LINK] K3J6 link disconnected (single cabinet)\n");
  EXPECT_EQ(c->n_sent, 0u);
  EXPECT_EQ(c->rxr, c->rxw);
  EXPECT_EQ(c->self_state, -1);
  EXPECT_EQ(c->rx_last, 77u);
  EXPECT_EQ(c->partner_mark, u32('L'));
  EXPECT_EQ(c->reg[2], 0x4444u);
  EXPECT_EQ(c->st.tx, 1u);

  lc_set_enabled(c, true);
  guest_send(c, t.ram.data(), packet_words({1, 2}));
  lc_rx_insert(c, packet_words({3}).data(), 1);
  c->rx_have = true;
  c->self_state = 4;
  // A session reset differs from switching the link: it clears partner_mark, which switching
  // keeps, and leaves the receive queue alone, which switching empties.
  lc_session_reset(c);
  EXPECT_EQ(c->n_sent, 0u);
  EXPECT_EQ(c->next_id, 0u);
  EXPECT_FALSE(c->rx_have);
  EXPECT_EQ(c->self_state, -1);
  EXPECT_EQ(c->partner_mark, 0u);
  EXPECT_NE(c->rxr, c->rxw);  // the receive queue stays
}

// ---- stand-in partner -------------------------------------------------------

std::vector<u8> idle_packet(u8 b3, u8 b13, int n = 250) {
  // Byte 3 is the packet's step, and the last two bytes are its length, high byte first: 250 gives
  // 0x00, 0xFA. The check byte before them stays 0, so the packet's own sum need not come out
  // right. Use an n of at least 17, or byte 13 falls on the check byte or the length, or outside
  // the packet.
  std::vector<u8> b(size_t(n), 0);
  b[0] = 0x5A;
  for (int i = 1; i < n - 3; ++i) b[size_t(i)] = u8(i * 7);
  b[3] = b3;
  b[13] = b13;
  b[size_t(n - 2)] = u8(n >> 8);
  b[size_t(n - 1)] = u8(n);
  return b;
}

// Takes the oldest entry off the queue by hand, in place of a delivery. The word total has to go
// down together with the read index, or the queue's budget would go on counting words that have
// left. Call it only when an answer is waiting, since the first check does not stop the function.
std::vector<u8> take_answer(link_chip* c) {
  EXPECT_NE(c->rxr, c->rxw);
  const link_rx_entry& e = c->rxq[c->rxr];
  std::vector<u8> b;
  for (int i = 0; i < e.count; ++i) b.push_back(u8(e.words[i]));
  EXPECT_TRUE(e.words[e.count - 1] & LINK_END);
  c->rx_words -= e.count;
  c->rxr = (c->rxr + 1) % LINK_RXQ;
  return b;
}

// The check byte is the third from the end and makes bytes 1 up to itself sum to 0 modulo 256;
// byte 0 is left out. In a 40-byte packet it is byte 37. Needs at least three bytes, as n - 3 is
// unsigned.
void expect_check_and_length(const std::vector<u8>& b) {
  const size_t n = b.size();
  u32 sum = 0;
  for (size_t i = 1; i <= n - 3; ++i) sum += b[i];
  EXPECT_EQ(sum & 0xFF, 0u);
  EXPECT_EQ(b[n - 2], u8(n >> 8));
  EXPECT_EQ(b[n - 1], u8(n));
}

class StandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    ::testing::internal::CaptureStderr();
    lc_set_ghost(t.get(), true);
    log_ = ::testing::internal::GetCapturedStderr();
    t->rx_flag = true;  // the guest holds a delivered packet: answers stay queued
  }
  void send(const std::vector<u8>& b) { guest_send(t.get(), t.ram.data(), packet_words(b)); }
  test_chip t;
  std::string log_;
};

// The lines for switching on were captured in SetUp, where it happened. Switching the partner off
// takes the link down with it.
TEST_F(StandIn, SwitchingOnTurnsTheLinkOnWithBothLines) {
  EXPECT_EQ(log_, "[LINK] K3J6 link CONNECTED\n[LINK] stand-in partner ON (an idle right cabinet)\n");
  EXPECT_TRUE(t->enabled);
  ::testing::internal::CaptureStderr();
  lc_set_ghost(t.get(), false);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[LINK] K3J6 link disconnected (single cabinet)\n[LINK] stand-in partner off\n");
  EXPECT_FALSE(t->enabled);
}

TEST_F(StandIn, IdlePacketBecomesTheTemplate) {
  auto p = idle_packet(1, 4);
  send(p);
  auto a = take_answer(t.get());
  ASSERT_EQ(a.size(), 250u);
  // The answer is the sent packet with byte 13 turned from 4 into 5. Changing p here also serves
  // the later comparison with the template. The loops stop at 247, where the check byte and the
  // length begin.
  p[13] = 5;
  for (size_t i = 0; i < 247; ++i) ASSERT_EQ(a[i], p[i]) << i;
  expect_check_and_length(a);
  EXPECT_TRUE(t->gtpl_n);

  // A later 100-byte packet is answered from the template.
  auto q = idle_packet(2, 7, 100);
  send(q);
  auto b = take_answer(t.get());
  ASSERT_EQ(b.size(), 250u);
  // Bytes 1, 2 and 4 to 7 follow the packet being answered, while byte 3 is 1 although q is at
  // step 2. From byte 8 on, the template fills the answer up to its full 250 bytes.
  for (int i : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(b[size_t(i)], q[size_t(i)]) << i;
  EXPECT_EQ(b[0], 0x5A);
  EXPECT_EQ(b[3], 1);
  for (size_t i = 8; i < 247; ++i) ASSERT_EQ(b[i], p[i]) << i;
  expect_check_and_length(b);
}

TEST_F(StandIn, WithoutTemplateTheBuiltInPacketAnswers) {
  // With 3 in byte 13, not 4, the packet does not become the template, so the answer takes its
  // bytes from 8 on out of standin_attract.
  auto p = idle_packet(1, 3);
  p[0] = 0x5A;
  send(p);
  auto a = take_answer(t.get());
  ASSERT_EQ(a.size(), 250u);
  EXPECT_EQ(a[0], 0x5A);
  EXPECT_EQ(a[3], 1);
  for (int i : {1, 2, 4, 5, 6, 7}) EXPECT_EQ(a[size_t(i)], p[size_t(i)]) << i;
  for (size_t i = 8; i < 247; ++i) ASSERT_EQ(a[i], standin_attract[i]) << i;
  EXPECT_EQ(a[248], 0x00);
  EXPECT_EQ(a[249], 0xFA);
  expect_check_and_length(a);
}

TEST_F(StandIn, StepFivePacketsAreEchoedWithTheirOwnLength) {
  auto p = idle_packet(5, 4, 40);
  send(p);
  auto a = take_answer(t.get());
  ASSERT_EQ(a.size(), 40u);
  EXPECT_EQ(a[13], 5);
  p[13] = 5;
  for (size_t i = 0; i < 37; ++i) EXPECT_EQ(a[i], p[i]) << i;
  expect_check_and_length(a);
}

TEST_F(StandIn, ShortOrForeignPacketsGetNoAnswer) {
  // Each packet fails on one point alone: this one has step 5 and the right first byte but is a
  // word too short; the next is long enough, at step 5, but starts with 0x5B.
  send({0x5A, 2, 3, 5, 5, 6, 7});  // 7 words
  auto p = idle_packet(5, 4, 40);
  p[0] = 0x5B;
  send(p);
  EXPECT_EQ(t->rxr, t->rxw);
  EXPECT_EQ(t->st.tx, 2u);
}

// Eight words are the shortest packet answered: one of step 5 comes back as
// it is, its check byte (bytes 1-4 and it sum to 0) and length rewritten.
// A byte 13 below 2 echoes the packet too; 2 gets the 250-byte answer.
TEST_F(StandIn, EightWordsAreTheShortestPacketAnsweredAndByte13BelowTwoEchoes) {
  send({0x5A, 2, 3, 5, 9, 0x11, 0x22, 0x33});
  const auto a = take_answer(t.get());
  // The check byte is 256 - 19 = 237, and it and the length 0, 8 replace the last three bytes
  // sent. A packet this short has no byte 13 to change.
  EXPECT_EQ(a, (std::vector<u8>{0x5A, 2, 3, 5, 9, u8(256 - (2 + 3 + 5 + 9)), 0, 8}));
  for (const u8 b13 : {0, 1, 2}) {
    const auto p = idle_packet(2, b13, 40);
    send(p);
    const auto b = take_answer(t.get());
    if (b13 < 2) {
      ASSERT_EQ(b.size(), 40u) << int(b13);
      for (size_t i = 0; i < 37; ++i) EXPECT_EQ(b[i], p[i]) << i;
    } else {
      EXPECT_EQ(b.size(), 250u);
    }
    expect_check_and_length(b);
  }
}

TEST_F(StandIn, SwitchingAgainForgetsTheTemplateAndOnEmptiesTheQueueOnly) {
  send(idle_packet(1, 4));
  ASSERT_TRUE(t->gtpl_n);
  lc_set_ghost(t.get(), false);
  lc_set_ghost(t.get(), true);
  EXPECT_FALSE(t->gtpl_n);

  // Switching the partner off took the link down, so the link is turned on alone here in order to
  // send with no partner answering. The partner then finds the link already on: it empties the
  // receive queue, but the one sent packet stays in the history.
  lc_set_ghost(t.get(), false);
  lc_set_enabled(t.get(), true);
  send({9, 9});
  lc_rx_insert(t.get(), packet_words({1}).data(), 1);
  lc_set_ghost(t.get(), true);
  EXPECT_EQ(t->rxr, t->rxw);
  EXPECT_EQ(t->n_sent, 1u);
}

}  // namespace
