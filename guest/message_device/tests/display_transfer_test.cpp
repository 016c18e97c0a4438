// The display transfer: K7B3 word addresses of screen points, lines built
// from the even and odd runs, the block order, and the bank register around
// the transfer.
#include <gtest/gtest.h>

#include "guest/message_device/tests/peer.h"

using namespace message_device;

namespace {
class DisplayTransferTest : public PeerTest {};
}  // namespace

TEST_F(DisplayTransferTest, PointAddressFollowsTheChipLayout) {
  struct Case {
    s32 x, y;
    u32 a;
  } cases[] = {{-320, -240, 0x004180}, {-319, -240, 0x084180}, {-320, -239, 0x104180}, {-318, -240, 0x004184},
               {0, 0, 0x040400},       {1, 0, 0x0C0400},       {319, 239, 0x1FBE7C},   {318, -240, 0x00467C}};
  for (const auto& c : cases) {
    g::r(g::A0, u32(c.x));
    g::r(g::A1, u32(c.y));
    ASSERT_TRUE(run(kPointAddress));
    EXPECT_EQ(g::r(g::V0), c.a) << c.x << "," << c.y;
  }
}

TEST_F(DisplayTransferTest, LinesInterleaveTheRunsAndTheTailBlocksFollow) {
  // The K7B3 reader fills the run with halfwords that name the address.
  std::vector<u32> run_addresses;
  stub(kPacedRead, [&](u32) {
    const u32 dst = g::r(g::A0), a = g::r(g::A1);
    EXPECT_EQ(g::r(g::A2), 1280u);
    run_addresses.push_back(a);
    for (u32 i = 0; i < 1280; ++i) g::wr16(dst + 2 * i, u16((a >> 12) + i));
  });
  std::vector<std::pair<u32, u32>> blocks;
  std::vector<u16> first_line;
  stub(kSendBlock, [&](u32) {
    const u32 a = g::r(g::A0), n = g::r(g::A1);
    if (blocks.empty())
      for (u32 i = 0; i < n; ++i) first_line.push_back(g::rd16(a + 2 * i));
    blocks.push_back({a, n});
  });
  g::r(g::S0, 0x5050);
  g::r(g::S1, 0x6161);
  ASSERT_TRUE(run(kDisplayBlocks));
  ASSERT_EQ(blocks.size(), 485u);
  ASSERT_EQ(run_addresses.size(), 960u);
  EXPECT_EQ(run_addresses[0], 0x004180u);
  EXPECT_EQ(run_addresses[1], 0x084180u);
  EXPECT_EQ(run_addresses[2], 0x104180u);
  EXPECT_EQ(run_addresses[959], 0x1FB980u);  // odd points of line 239
  for (u32 k = 0; k < 480; ++k) EXPECT_EQ(blocks[k].second, 2560u);
  // Four words of x = -320, then four of x = -319, and so on.
  ASSERT_EQ(first_line.size(), 2560u);
  const u16 even = 0x004180 >> 12, odd = 0x084180 >> 12;
  EXPECT_EQ(std::vector<u16>(first_line.begin(), first_line.begin() + 12),
            (std::vector<u16>{u16(even), u16(even + 1), u16(even + 2), u16(even + 3), u16(odd), u16(odd + 1),
                              u16(odd + 2), u16(odd + 3), u16(even + 4), u16(even + 5), u16(even + 6), u16(even + 7)}));
  EXPECT_EQ(first_line[2559], u16(odd + 1279));
  using block = std::pair<u32, u32>;
  const std::vector<block> tail(blocks.begin() + 480, blocks.end());
  const std::vector<block> expect{
      {0xA6A10000u, 0x18000u}, {0xA6800000u, 0x10000u}, {0xA6A08200u, 0x300u}, {0x80230C90u, 36u}, {0x802C3150u, 2u}};
  EXPECT_EQ(tail, expect);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::S1), 0x6161u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DisplayTransferTest, TransferRestoresTheBankRegisterFromTheChipHalfword) {
  script_read(kBankReadback, {0x0123});
  std::vector<size_t> writes_at_wait;
  for (u32 a : {kBankMode0, kOpenDisplay, kDisplayBlocks}) stub(a);
  stub(kWaitBlankEnd, [&](u32) { writes_at_wait.push_back(chip_writes().size()); });
  stub_ret(kCloseTransfer, 0x4444);
  ASSERT_TRUE(run(kDisplayTransfer));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kBankMode0, kWaitBlankEnd, kOpenDisplay, kDisplayBlocks, kCloseTransfer, kWaitBlankEnd}));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK7b3Bank, 2, 0x0123}}));
  EXPECT_EQ(writes_at_wait, (std::vector<size_t>{0, 1}));  // the bank is written before the last wait
  EXPECT_EQ(g::r(g::V0), 0x4444u);                         // what the last callee left
  EXPECT_EQ(reads_of(kBankReadback), 1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
