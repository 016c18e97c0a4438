// The K8W2 and K4F6 dumps: opening, segments read from the data port and
// sent again from the buffer on a repeated token, closing, chip writes, and
// the wait for the end of a vertical blank.
#include <gtest/gtest.h>

#include "guest/message_device/tests/peer.h"

using namespace message_device;

namespace {
class ChipDumpsTest : public PeerTest {
 protected:
  // A data port whose reads count up from `first`.
  void counting_port(u32 port, u32 reads, u32 first) {
    std::vector<u32> v(reads + 1);
    for (u32 i = 0; i <= reads; ++i) v[i] = (first + i) & 0xFFFF;
    script_read(port, v);
  }
};
}  // namespace

TEST_F(ChipDumpsTest, DumpsSendEveryByteOnceWhenEachSegmentIsAcknowledged) {
  struct Case {
    u32 routine, code, port, size;
    std::vector<chip_write> before, after;
    std::vector<u32> blank_reads;
  } cases[] = {
      {0x8008D040u, kCodeK4f6, kK4f6Data, 0x10000u, {{kK4f6Flag, 2, 0}, {kK4f6Address, 2, 0}}, {}, {}},
      {0x8008CD6Cu,
       kCodeK8w2,
       kK8w2Data,
       0x88000u,
       {{kK8w2AddressHigh, 2, 0x8000}, {kK8w2AddrLow, 2, 0}},
       {{kK8w2AddressHigh, 2, 0x0300}, {kK8w2Control, 2, 0x8000}},
       {1, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 segs = (c.size + 6655) / 6656;
    // Opening request, then one new token per segment and one for the closing.
    for (u32 k = 0; k < segs + 2; ++k) test_peer::tokens.push_back(u16(0x100 + k));
    counting_port(c.port, c.size / 2, 0x1000);
    if (!c.blank_reads.empty()) script_read(kK2r8Status, c.blank_reads);
    for (u32 k = 0; k < 3; ++k) g::r(g::S0 + int(k), 0x11110000u + k);
    ASSERT_TRUE(run(c.routine));
    EXPECT_FALSE(test_peer::exhausted);
    ASSERT_EQ(sent().size(), segs + 2);
    EXPECT_EQ(sent()[0].halves, (std::vector<u16>{0x100, 1, u16(c.code), 0, u16(0 - 0x101 - c.code), 0, 0, 0}));
    u32 next = 0x1000;
    for (u32 k = 1; k <= segs; ++k) {
      const auto& m = sent()[k];
      EXPECT_EQ(header(m)[0], 0x100 + k);
      EXPECT_EQ(header(m)[2], 0u);  // no segment number
      const u32 bytes = k < segs ? 6656 : c.size - 6656 * (segs - 1);
      EXPECT_EQ(m.length, bytes + 16);
      const auto p = payload(m);
      ASSERT_EQ(p.size(), bytes / 2);
      EXPECT_EQ(p.front(), u16(next));
      next += bytes / 2;
      EXPECT_EQ(p.back(), u16(next - 1));
      EXPECT_EQ(sum(m), 0u);
    }
    EXPECT_EQ(header(sent()[segs + 1])[2], kCodeClose);
    EXPECT_EQ(header(sent()[segs + 1])[0], 0x101 + segs);
    EXPECT_EQ(reads_of(c.port), int(c.size / 2));
    // The chip's own writes, before and after the dump.
    std::vector<chip_write> chip;
    for (const auto& w : chip_writes())
      if ((w.addr & 0xFFFF0000u) != 0xAE000000u) chip.push_back(w);
    std::vector<chip_write> expect = c.before;
    expect.insert(expect.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(chip, expect);
    EXPECT_EQ(reads_of(kK4f6Flag), 1);
    EXPECT_EQ(g::r(g::V0), 0u);
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(g::r(g::S0 + int(k)), 0x11110000u + k) << "s" << k;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ChipDumpsTest, RepeatedTokenResendsTheBufferWithoutReadingTheChip) {
  // Opening 1; the first segment answers 2, which the peer repeats twice (the
  // opening's own token is not repeated: 2 follows it).
  peer_tokens({1, 2, 2, 2});
  for (u32 k = 3; k < 20; ++k) test_peer::tokens.push_back(u16(k));
  counting_port(kK4f6Data, 0x8000, 0);
  ASSERT_TRUE(run(0x8008D040u));
  ASSERT_GE(sent().size(), 4u);
  EXPECT_EQ(header(sent()[1])[0], 2u);
  EXPECT_EQ(sent()[2].halves, sent()[1].halves);
  EXPECT_EQ(sent()[3].halves, sent()[1].halves);
  EXPECT_EQ(payload(sent()[4]).front(), 3328u);  // fresh reads go on
  EXPECT_EQ(sent().size(), 14u);                 // opening, 3 + 9 segments, closing
  EXPECT_EQ(reads_of(kK4f6Data), 0x8000);
}

TEST_F(ChipDumpsTest, BlankEndWaitsForTheEndOfTheCurrentOrNextBlank) {
  struct Case {
    std::vector<u32> status;
    int reads;
  } cases[] = {
      {{1, 1, 0}, 3},        // under way: its end
      {{0, 0, 1, 1, 0}, 5},  // outside: the next one's end
  };
  for (const auto& c : cases) {
    SetUp();
    script_read(kK2r8Status, c.status);
    ASSERT_TRUE(run(0x8008C8C0u));
    EXPECT_EQ(reads_of(kK2r8Status), c.reads);
    EXPECT_EQ(g::r(g::V0), 0u);
    TearDown();
  }
}
