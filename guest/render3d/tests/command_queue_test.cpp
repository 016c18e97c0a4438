// The 3D command queue: the packet address, batching by count and by size,
// the DMA transfer of a batch, the send of what is left, the per-frame model
// sum, and the chip-port routines of the library.
#include <gtest/gtest.h>

#include "guest/interrupts/interrupts.h"
#include "guest/render3d/render3d.h"
#include "guest/testing/routine_test.h"

using namespace render3d;

namespace {

constexpr u32 kCacheWriteBack = 0x80000470u;

// The cache routine is stubbed, so its calls are recorded with their arguments. The DMA status
// reads 1 (idle) by default, so a wait ends at its first read unless a test scripts otherwise.
class CommandQueueTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kCacheWriteBack);
    script_read(kDmaStatus, {1});
  }
  // The mode is signed so that a case can store -1, which lands in guest memory as 0xFFFF.
  void set_queue(s16 mode, u32 wp, u16 count) {
    poke16(kQueueMode, u16(mode));
    poke32(kWritePointer, wp);
    poke16(kPacketCount, count);
  }
  // The routine takes the address just past the packet, neither its start nor its length.
  bool commit(u32 end) {
    g::r(g::A0, end);
    return run(0x8000327Cu);
  }
  // The DMA transfers started: {source, length} of each.
  std::vector<std::pair<u32, u32>> transfers() const {
    // Source and length are remembered from their latest writes, and a pair is recorded only when
    // 1 is written to the start register. A length written without a start therefore doesn't count
    // as a transfer.
    std::vector<std::pair<u32, u32>> v;
    u32 src = 0, len = 0;
    for (const auto& w : chip_writes()) {
      if (w.addr == kDmaSource) src = w.value;
      if (w.addr == kDmaLength) len = w.value;
      if (w.addr == kDmaStart && w.value == 1) v.push_back({src, len});
    }
    return v;
  }
};

using Transfers = std::vector<std::pair<u32, u32>>;

}  // namespace

TEST_F(CommandQueueTest, PacketAddressIsTheWritePointerOnlyWhileTheQueueIsActive) {
  struct Case {
    s16 mode;
    // Modes 2 and -1 catch a test for nonzero: only exactly 1 selects the write pointer.
    u32 address;
  } cases[] = {{0, kScratchPacket}, {1, kQueueStart + 40}, {2, kScratchPacket}, {-1, kScratchPacket}};
  for (const auto& c : cases) {
    set_queue(c.mode, kQueueStart + 40, 3);
    ASSERT_TRUE(run(0x800034D0u));
    EXPECT_EQ(g::r(g::V0), c.address) << c.mode;
  }
}

TEST_F(CommandQueueTest, InactiveQueueOnlyKeepsTheEndOfThePacket) {
  for (s16 mode : {0, 2}) {
    // The count starts at 7, so either an increment or a reset would show.
    set_queue(mode, kQueueStart, 7);
    ASSERT_TRUE(commit(kScratchPacket + 22));
    EXPECT_EQ(peek32(kWritePointer), kScratchPacket + 22);
    EXPECT_EQ(peek16(kPacketCount), 7u);
    EXPECT_TRUE(chip_writes().empty());
    EXPECT_TRUE(calls().empty());
  }
}

TEST_F(CommandQueueTest, TheThirtyFirstPacketSendsTheWholeBatch) {
  set_queue(1, kQueueStart, 0);
  // Thirty packets of 8 bytes end at 240, far below the 1601-byte limit, so only the count can
  // trigger the transfer. The next one ends at 31 * 8 = 248.
  for (u32 k = 1; k <= 30; ++k) ASSERT_TRUE(commit(kQueueStart + 8 * k));
  EXPECT_TRUE(chip_writes().empty());
  EXPECT_EQ(peek16(kPacketCount), 30u);
  EXPECT_EQ(peek32(kWritePointer), kQueueStart + 240);
  ASSERT_TRUE(commit(kQueueStart + 248));
  EXPECT_EQ(transfers(), (Transfers{{kQueueStart, 248}}));
  ASSERT_EQ(calls().size(), 1u);  // the cache written back over the batch first
  EXPECT_EQ(calls()[0].a[0], kQueueStart);
  EXPECT_EQ(calls()[0].a[1], 248u);
  EXPECT_EQ(peek32(kWritePointer), kQueueStart);
  EXPECT_EQ(peek16(kPacketCount), 0u);
}

TEST_F(CommandQueueTest, ABatchAlsoGoesOutOnceItEnds1601BytesPastTheStart) {
  struct Case {
    u32 end;
    bool sent;
  } cases[] = {{kQueueStart + 1600, false}, {kQueueStart + 1601, true}};
  for (const auto& c : cases) {
    // Each pass sets up afresh, so transfers() sees this commit's writes only.
    SetUp();
    set_queue(1, kQueueStart + 1500, 2);
    ASSERT_TRUE(commit(c.end));
    const Transfers want = c.sent ? Transfers{{kQueueStart, c.end - kQueueStart}} : Transfers{};
    EXPECT_EQ(transfers(), want);
    EXPECT_EQ(peek32(kWritePointer), c.sent ? kQueueStart : c.end);
    EXPECT_EQ(peek16(kPacketCount), c.sent ? 0u : 3u);
    TearDown();
  }
}

TEST_F(CommandQueueTest, TransfersWaitForTheDmaToBeIdleBeforeAndAfter) {
  // With 30 packets already counted, one commit is the 31st and sends just 16 bytes.
  set_queue(1, kQueueStart, 30);
  // The wait before the transfer takes 0, 0, 1 and the one after it 0, 1, which makes the five
  // reads expected below.
  script_read(kDmaStatus, {0, 0, 1, 0, 1});
  ASSERT_TRUE(commit(kQueueStart + 16));
  EXPECT_EQ(reads_of(kDmaStatus), 5);
  EXPECT_EQ(transfers(), (Transfers{{kQueueStart, 16}}));
  // Source, length, start, in this order, after the first wait.
  ASSERT_EQ(chip_writes().size(), 3u);
  EXPECT_EQ(chip_writes()[0], (chip_write{kDmaSource, 4, kQueueStart}));
  EXPECT_EQ(chip_writes()[1], (chip_write{kDmaLength, 4, 16}));
  EXPECT_EQ(chip_writes()[2], (chip_write{kDmaStart, 4, 1}));
}

TEST_F(CommandQueueTest, SendEmptiesTheQueueInEveryMode) {
  struct Case {
    s16 mode;
    u32 wp;
    Transfers sent;
  } cases[] = {
      {1, kQueueStart + 100, {{kQueueStart, 100}}},
      {1, kQueueStart, {}},          // nothing queued: no transfer
      {2, kScratchPacket + 22, {}},  // inactive: the scratch end is dropped
      {0, kQueueStart + 100, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    set_queue(c.mode, c.wp, 5);
    ASSERT_TRUE(run(0x800033ACu));
    EXPECT_EQ(transfers(), c.sent) << c.mode;
    // The pointer returns to the queue start even from the scratch packet, so a dropped packet
    // leaves no stale end behind.
    EXPECT_EQ(peek32(kWritePointer), kQueueStart);
    EXPECT_EQ(peek16(kPacketCount), 0u);
    EXPECT_GE(reads_of(kDmaStatus), 1);  // the last wait runs in every case
    TearDown();
  }
}

TEST_F(CommandQueueTest, ModelSumAddsTheModelsValueAndWraps) {
  struct Case {
    u16 sum;
    u32 model;
    u16 value;
    u16 after;
  } cases[] = {{0, 0, 7, 7}, {100, 0x0D93, 0x1234, 0x1298}, {0xFFFF, 5, 2, 1}};
  for (const auto& c : cases) {
    poke16(kModelSum, c.sum);
    // Values are halfwords, so model 0x0D93 is read at offset 0x1B26.
    rom16(kModelValues + 2 * c.model, c.value);
    g::r(g::A0, c.model);
    ASSERT_TRUE(run(0x80003258u));
    EXPECT_EQ(peek16(kModelSum), c.after);
  }
}

TEST_F(CommandQueueTest, HandshakeWaitsForReadyUntilSixVerticalBlanks) {
  // Ready at once: one status read, nothing more.
  script_read(kK4f6Status, {kPortReady});
  ASSERT_TRUE(run(0x80003520u));
  EXPECT_EQ(reads_of(kK4f6Flag), 1);
  EXPECT_EQ(reads_of(kK4f6Status), 1);
  EXPECT_EQ(writes_to(kK3p7CounterReset), std::vector<u32>{0});

  // Never ready (a further bit set): gives up when the counter reaches 6.
  SetUp();
  short_slices();
  // 0x808E contains every bit of 0x008E, so a masked comparison would wrongly take it as ready;
  // the whole word has to match.
  script_read(kK4f6Status, {0x808E});
  // The hook supplies the vertical blanks that end the wait.
  vdl_present_hook = [] { g::wr32(interrupts::kVblankCounter, g::rd32(interrupts::kVblankCounter) + 1); };
  ASSERT_TRUE(run(0x80003520u));
  EXPECT_EQ(peek32(interrupts::kVblankCounter), 6u);
  // More than six reads show that the status is polled repeatedly within a blank, not once per
  // blank.
  EXPECT_GT(reads_of(kK4f6Status), 6);
}

TEST_F(CommandQueueTest, SetUpWordsFollowDipSwitch8) {
  struct Case {
    u16 dip;
    u32 second;
  } cases[] = {{0x00FF, 0x3103}, {0x00F7, 0x2000}};
  for (const auto& c : cases) {
    SetUp();
    script_read(kDipSwitches, {c.dip});
    // The two parameters differ, so swapping them would show in the word list.
    poke16(kSetupParam1, 0x0140);
    poke16(kSetupParam2, 0x0040);
    ASSERT_TRUE(run(0x8000357Cu));
    EXPECT_EQ(writes_to(kK4f6Status),
              (std::vector<u32>{0x4001, c.second, 0x4101, 0x0006, 0x4701, 0x0140, 0x4801, 0x0040}));
    TearDown();
  }
}

TEST_F(CommandQueueTest, SmallRegisterWrites) {
  ASSERT_TRUE(run(0x800034FCu));
  ASSERT_TRUE(run(0x80003240u));
  // Both routines write into one log, so their order counts. The middle number is the access size
  // in bytes: the last write is a halfword.
  EXPECT_EQ(chip_writes(),
            (std::vector<chip_write>{{0xA100000Cu, 4, 1}, {kK3p7CounterReset, 4, 0}, {0xAC400004u, 2, 0x0300}}));
}
