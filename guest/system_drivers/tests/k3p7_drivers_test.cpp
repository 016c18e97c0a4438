// The K3P7/K8W2 drivers: the direct entry with interrupts off around its
// words, the DMA register sequence, the PIO register set-up, the waits and
// their vblank escape, the frame start and frame end around a frame, and the
// command block with its position-limited status polls.
#include <gtest/gtest.h>

#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

// Holds an entry of the test's own, apart from kOwnDirectEntry, so the words sent tell which of
// the two a routine read: 0xA000 and up from here, 0xB000 and up from there.
constexpr u32 kEntry = 0x80420000u;

// Chip writes with the interrupt-enable bit in force when each was made.
std::vector<u32> ie_at_write;
// Logs the write through the fixture's handler first, so chip_writes() still works, then samples
// bit 0 of the status register. One sample per write keeps ie_at_write[i] in step with write i.
void write_with_ie(u32 addr, int size, u32 value) {
  routine_test::on_write(addr, size, value);
  ie_at_write.push_back(g::mfc0(C0_STATUS) & 1u);
}

// A chip read that counts a vblank once the register has been read twice.
int read_then_vblank(u32 addr, int size, u32* value) {
  // The size is tested before on_read logs the current read, so 1 means the second read is under
  // way. The count therefore turns nonzero only after a wait has already polled once.
  if (routine_test::reads.size() == 1) g::wr32(kVblankCount, 1);
  return routine_test::on_read(addr, size, value);
}

class K3p7DriversTest : public DriversTest {
 protected:
  // Tests that loop over cases call this again for each case. ie_at_write lives outside the
  // fixture, so it must be emptied here or samples from the previous case would stay in front.
  void SetUp() override {
    DriversTest::SetUp();
    ie_at_write.clear();
    gx::io_hook.write = write_with_ie;
    // Fills one word more than an entry holds, so a sender that runs one word too far puts out a
    // recognisable 0xA000 + kDirectWords.
    for (u32 i = 0; i < kDirectWords + 1; ++i) poke16(kEntry + 2 * i, u16(0xA000 + i));
    for (u32 i = 0; i < kDirectWords; ++i) poke16(kOwnDirectEntry + 2 * i, u16(0xB000 + i));
    // Only 40 of these 41 words belong to the block; the last, 0xC028, would show up in the writes
    // if the copy ran over.
    for (u32 i = 0; i < 41; ++i) poke16(kStreamBlock + 2 * i, u16(0xC000 + i));
  }
  // The direct buffer writes of one sent entry whose word i is base + i.
  static std::vector<chip_write> direct_writes(u32 base) {
    // A zero goes to the data port between the open and the entry's first word, so one entry makes
    // kDirectWords + 3 writes in all.
    std::vector<chip_write> w{{kDirectOpen, 2, 1}, {kDirectData, 2, 0}};
    for (u32 i = 0; i < kDirectWords; ++i) w.push_back({kDirectData, 2, base + i});
    w.push_back({kDirectOpen, 2, 0});
    return w;
  }
  // The comparison is ordered: source and length must be in place before the start write. The
  // length is in bytes and passed on unchanged, so 802 is written as 802.
  static std::vector<chip_write> dma_writes(u32 source, u32 bytes) {
    return {{kK3p7Unclaimed, 4, 0}, {kDmaSource, 4, source}, {kDmaLength, 4, bytes}, {kDmaStart, 4, 1}};
  }
  static std::vector<chip_write> block_writes() {
    std::vector<chip_write> w{
        {kStreamControl, 2, 2}, {kStreamCommand, 2, 0x0042}, {kStreamCommand, 2, 0x23C0}, {kStreamControl, 2, 3}};
    for (u32 i = 0; i < 40; ++i) w.push_back({kStreamData, 2, 0xC000 + i});
    return w;
  }
  static std::vector<chip_write> cat(std::vector<chip_write> a, const std::vector<chip_write>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

}  // namespace

TEST_F(K3p7DriversTest, ADirectEntryGoesThroughTheBufferWithInterruptsOffAroundItsWords) {
  // Starts once with the interrupt bit clear and once with it set, because the open write and the
  // final status are judged against the state on entry.
  for (u32 status_in : {0x0000FF00u, 0x0000FF01u}) {
    SetUp();
    stub_ret(kIsMode1, 0);
    script_read(kK8w2Data, {0xBFFF});  // every K8W2 bit but 14: the entry goes
    g::mtc0(C0_STATUS, status_in);
    g::r(g::A0, kEntry);
    ASSERT_TRUE(run(kSendDirect));
    EXPECT_EQ(g::r(g::V0), 0u);
    EXPECT_EQ(chip_writes(), direct_writes(0xA000));
    // The open write with interrupts as they were, the words without, the
    // close with interrupts on.
    std::vector<u32> ie(kDirectWords + 1, 0);
    // The list begins as kDirectWords + 1 zeros, for the leading zero write and the words. Adding
    // the entry state in front and a 1 behind gives kDirectWords + 3 samples, the length of
    // direct_writes.
    ie.insert(ie.begin(), status_in & 1u);
    ie.push_back(1);
    EXPECT_EQ(ie_at_write, ie);
    // The sender turns interrupts on at the end instead of putting back the old state: entered
    // with 0xFF00, it leaves 0xFF01. Callers cannot count on interrupts staying off across it.
    EXPECT_EQ(g::mfc0(C0_STATUS), status_in | 1u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kIsMode1}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(K3p7DriversTest, ADirectEntryGoesToK7b3InBankStateOneAndIsRefusedByK8w2BitFourteen) {
  stub_ret(kIsMode1, 1);
  stub(kStreamEntry);
  g::r(g::A0, kEntry);
  ASSERT_TRUE(run(kSendDirect));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kIsMode1, kStreamEntry}));
  EXPECT_EQ(calls()[1].a[0], kEntry);
  EXPECT_TRUE(chip_writes().empty());
  // On this path the entry is handed over before the K8W2 word is looked at, so bit 14 cannot
  // refuse it.
  EXPECT_EQ(reads_of(kK8w2Data), 0);

  SetUp();
  stub_ret(kIsMode1, 0);
  script_read(kK8w2Data, {0x4000});
  g::mtc0(C0_STATUS, 0xFF00);
  g::r(g::A0, kEntry);
  ASSERT_TRUE(run(kSendDirect));
  // The result is 1 for a refused entry and 0 for a sent one. The refusal comes before the
  // interrupt bit is touched, hence the unchanged 0xFF00 below.
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_TRUE(chip_writes().empty());
  EXPECT_EQ(g::mfc0(C0_STATUS), 0xFF00u);
}

TEST_F(K3p7DriversTest, ABlockGoesByDmaAfterTheCacheWriteBackAndIsWaitedFor) {
  // The stubs check order from inside the calls: no register is written when the cache write-back
  // runs, and all four DMA writes are done when the wait begins.
  stub(kCacheWriteBack, [](u32) { EXPECT_TRUE(routine_test::writes.empty()); });
  stub(kWaitDma, [](u32) { EXPECT_EQ(routine_test::writes.size(), 4u); });
  g::r(g::A0, 0x80431230u);
  g::r(g::A1, 802);
  ASSERT_TRUE(run(kSendBlock));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kCacheWriteBack, kWaitDma}));
  EXPECT_EQ(calls()[0].a[0], 0x80431230u);
  EXPECT_EQ(calls()[0].a[1], 802u);
  EXPECT_EQ(chip_writes(), dma_writes(0x80431230u, 802));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(K3p7DriversTest, TheRegisterSetUpFollowsDipBitThree) {
  // 0x00F7 differs from 0x00FF in bit 3 alone and switches the third value to 0x2000. 0xFF08 has
  // bit 3 but no other low bit and still gives 0x3103, so the neighbouring bits have no say.
  for (auto [dip, x] : {std::pair<u32, u32>{0x00FF, 0x3103}, {0x00F7, 0x2000}, {0xFF08, 0x3103}}) {
    SetUp();
    script_read(kDipSwitches, {dip});
    ASSERT_TRUE(run(kK3p7Setup));
    EXPECT_EQ(writes_to(kK4f6Status), (std::vector<u32>{0xC000, 0x4001, x, 0xC000, 0x4101, 0x0006, 0xC000, 0x4701,
                                                        0x0050, 0xC000, 0x4801, 0x0010}))
        << std::hex << dip;
    // Equals the length of the list above, which proves that the set-up writes no other register.
    EXPECT_EQ(chip_writes().size(), 12u);
    TearDown();
  }
}

TEST_F(K3p7DriversTest, WaitsPollTheirRegisterUntilDoneUnlessAVblankWasCounted) {
  struct Case {
    u32 routine, reg;
    std::vector<u32> values;
    u32 vblanks;
    int reads;
  } cases[] = {
      {kWaitK4f6, kK4f6Status, {0x008E}, 0, 1},           {kWaitK4f6, kK4f6Status, {0x808E, 0x008F, 0x008E}, 0, 3},
      {kWaitK4f6, kK4f6Status, {0x808E}, 1, 1},           {kWaitDma, kDmaStatus, {2}, 0, 1},
      {kWaitDma, kDmaStatus, {0, 0, 0, 1}, 0, 4},         {kWaitDma, kDmaStatus, {0}, 7, 1},
      {kWaitDip8, kDipSwitches, {0x00FF}, 0, 1},          {kWaitDip8, kDipSwitches, {0x01FF, 0xFEFF}, 0, 2},
      {kWaitDip8, kDipSwitches, {0x0100}, 0xFFFFFFFF, 1},
  };
  // A K4F6 wait needs exactly 0x008E, as 0x808E and 0x008F both poll again. The DMA wait ends on 1
  // or 2, and the DIP wait on bit 8 clear. With a nonzero vblank count, 0xFFFFFFFF included, one
  // read is made even though the value is not the awaited one.
  for (const auto& c : cases) {
    SetUp();
    script_read(c.reg, c.values);
    poke32(kVblankCount, c.vblanks);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(reads_of(c.reg), c.reads) << std::hex << c.routine << " " << c.values[0];
    EXPECT_EQ(routine_test::reads.size(), size_t(c.reads));
    EXPECT_TRUE(chip_writes().empty());
    TearDown();
  }
}

// Counterpart to the cases with a count set beforehand: here it becomes 1 during the second read,
// and the wait still goes on to the fourth, where 0x008E appears. The escape is thus not
// re-examined on later polls.
TEST_F(K3p7DriversTest, AVblankCountedOnceAWaitPollsDoesNotEndIt) {
  gx::io_hook.read = read_then_vblank;
  script_read(kK4f6Status, {0x808E, 0x808E, 0x808E, 0x008E});
  ASSERT_TRUE(run(kWaitK4f6));
  EXPECT_EQ(reads_of(kK4f6Status), 4);
  EXPECT_EQ(peek32(kVblankCount), 1u);
}

TEST_F(K3p7DriversTest, TheK4f6AcknowledgeReadsTheFlagWaitsThenWritesFourAndZero) {
  // Runs in the middle of the acknowledge: the flag has been read by now, but neither the 4 nor
  // the 0 may have been written yet.
  stub(kWaitK4f6, [](u32) {
    EXPECT_EQ(routine_test::reads, (std::vector<u32>{kK4f6Flag}));
    EXPECT_TRUE(routine_test::writes.empty());
  });
  ASSERT_TRUE(run(kK4f6Ack));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kWaitK4f6}));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK3p7IrqAck, 2, 4}, {kK3p7IrqAck, 2, 0}}));
  EXPECT_EQ(g::r(g::SP), kStackTop);

  SetUp();
  ASSERT_TRUE(run(kK8w2Write));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kK8w2Control, 2, 0x8000}}));
}

TEST_F(K3p7DriversTest, TheFrameStartWaitsForK8w2ThenSetsUpAndSendsItsEntryInBankStateTwo) {
  struct Case {
    u32 bank2, bank1;
    std::vector<u32> calls;
    std::vector<chip_write> writes;
  } cases[] = {
      {0, 0, {kK4f6Ack, kK3p7Setup, kViewSetup, kIsMode2}, {}},
      {1, 0, {kK4f6Ack, kK3p7Setup, kViewSetup, kIsMode2, kIsMode1}, direct_writes(0xB000)},
      {1, 1, {kK4f6Ack, kK3p7Setup, kViewSetup, kIsMode2, kIsMode1, kStreamEntry}, {}},
  };
  // Without bank state two nothing is sent. With it, the routine's own entry goes out by the
  // direct buffer, or through kStreamEntry with no chip write when bank state one also holds.
  for (const auto& c : cases) {
    SetUp();
    for (u32 a : {kK4f6Ack, kK3p7Setup, kViewSetup, kStreamEntry}) stub(a);
    stub_ret(kIsMode2, c.bank2);
    stub_ret(kIsMode1, c.bank1);
    // Bit 15 ends the wait whatever bit 14 reads; the fourth read is the
    // direct entry's bit-14 test.
    script_read(kK8w2Data, {0x8000, 0xC000, 0x7FFF, 0x0000});
    g::mtc0(C0_STATUS, 0xFF01);
    ASSERT_TRUE(run(kFrameStart));
    EXPECT_EQ(called_addrs(), c.calls);
    EXPECT_EQ(chip_writes(), c.writes);
    // Three polls of bit 15 before anything else (no vblank counted yet).
    EXPECT_EQ(reads_of(kK8w2Data), 3 + (c.bank2 && !c.bank1 ? 1 : 0));
    if (c.bank1) {
      EXPECT_EQ(calls().back().a[0], kOwnDirectEntry);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(K3p7DriversTest, TheFrameEndSendsItsBlockThenServesK4f6FromPositionWord501) {
  struct Case {
    u32 bank1;
    std::vector<u32> status;
    std::vector<u32> positions;
    int services, position_reads;
  } cases[] = {
      {0, {0x008E}, {0}, 0, 0},
      {1, {0x008E}, {0}, 0, 0},
      {0, {0x808E, 0x808E, 0x808E, 0x808E, 0x008E}, {400, 500, 501, 1049}, 2, 4},
  };
  // In the last case four busy statuses lead to four position reads: 400 and 500 pass without
  // service, 501 and 1049 are served, and the fifth status, 0x008E, ends the loop. An idle first
  // status means the position is never read.
  for (const auto& c : cases) {
    SetUp();
    for (u32 a : {kStreamEntry, kCacheWriteBack, kWaitDma, kStreamService, kWaitDip8}) stub(a);
    stub_ret(kIsMode1, c.bank1);
    stub_seq(kStableLine, c.positions);
    script_read(kK4f6Status, c.status);
    ASSERT_TRUE(run(kFrameEnd));
    EXPECT_EQ(count(kStreamService), c.services);
    EXPECT_EQ(count(kStableLine), c.position_reads);
    EXPECT_EQ(count(kStreamEntry), int(c.bank1));
    // Holds for both bank states: the entry goes out only through the stubbed kStreamEntry in
    // state one, and in state zero the closing block is the sole traffic.
    EXPECT_EQ(chip_writes(), dma_writes(kCloseBlock, kCloseBlockBytes));
    EXPECT_EQ(reads_of(kK4f6Status), int(c.status.size()));
    const auto addrs = called_addrs();
    EXPECT_EQ(addrs.front(), kIsMode1);
    EXPECT_EQ(addrs.back(), kWaitDip8);
    for (const auto& call : calls()) {
      if (call.addr == kCacheWriteBack) {
        EXPECT_EQ(call.a[0], kCloseBlock);
        EXPECT_EQ(call.a[1], kCloseBlockBytes);
      }
      if (call.addr == kStreamEntry) {
        EXPECT_EQ(call.a[0], kOwnDirectEntry);
      }
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(K3p7DriversTest, TheCommandBlockIsWrittenUnlessK4f6ReadsIdleAndThePollsStopAfter32Units) {
  struct Case {
    const char* name;
    std::vector<u32> status;     // every read of the K4F6 status, in order
    std::vector<u32> positions;  // every position word, in order
    bool block;
    std::vector<u32> calls;  // besides the position reads
  } cases[] = {
      {"ready at once", {0x000E}, {100, 200}, true, {kWaitDip8, kK4f6Ack}},
      {"idle status", {0x000E, 0x008E, 0x008E}, {100, 200}, false, {kWaitDip8, kK4f6Ack}},
      {"status 0x0080-0x008F", {0x0002, 0x0083, 0x008F}, {100, 200}, false, {kWaitDip8, kK4f6Ack}},
      {"gives up on bit 1, then on bits 1-3",
       {0x0000},
       {100, 110, 131, 132, 200, 231, 232},
       false,
       {kK4f6Ack, kWaitDip8, kK4f6Ack}},
      {"status bit 0 is not bit 1", {0x0001, 0x000E}, {100, 101, 200}, true, {kWaitDip8, kK4f6Ack}},
      {"bits 1 and 2 without bit 3 wait on",
       {0x0002, 0x0002, 0x0006, 0x000E},
       {100, 200, 201},
       true,
       {kWaitDip8, kK4f6Ack}},
      {"a position equal to the start is no wrap", {0x0000, 0x000E}, {100, 100, 200}, true, {kWaitDip8, kK4f6Ack}},
      {"a wrapped position below the start goes on",
       {0x0000, 0x0000, 0x000E},
       {1040, 10, 20, 20},
       true,
       {kWaitDip8, kK4f6Ack}},
      {"a wrapped position can reach the limit",
       {0x0000, 0x0000, 0x0000, 0x000E},
       {520, 2, 30, 40, 41},
       false,
       {kK4f6Ack, kWaitDip8, kK4f6Ack}},
  };
  // Each of the two polls first takes a start position. From 100, position 131 is 31 units on and
  // continues, while 132 reaches 32 and gives up; the second poll does the same from 200 to 232.
  // After a wrap from 520, positions 2 and 30 continue, 40 gives up, and 41 starts the second
  // poll. An additional kK4f6Ack in front marks a first poll that gave up.
  for (const auto& c : cases) {
    SetUp();
    for (u32 a : {kWaitDip8, kK4f6Ack}) stub(a);
    stub_seq(kStableLine, c.positions);
    script_read(kK4f6Status, c.status);
    // Two zeros and then a 1 make the service read the DMA status three times before it goes on.
    script_read(kDmaStatus, {0, 0, 1});
    ASSERT_TRUE(run(kStreamService)) << c.name;
    EXPECT_EQ(reads_of(kDmaStatus), 3) << c.name;
    // These two writes are made in every case. When the block follows, its own list opens with the
    // same control value, so 2 is written to kStreamControl twice running.
    std::vector<chip_write> want{{kDmaLength, 4, 2}, {kStreamControl, 2, 2}};
    if (c.block) want = cat(want, block_writes());
    EXPECT_EQ(chip_writes(), want) << c.name;
    // Position reads are counted apart from the other calls, since their number varies with the
    // polls. The exact count is what pins the poll at which each case stops.
    std::vector<u32> others;
    int positions = 0;
    for (u32 a : called_addrs()) {
      if (a == kStableLine)
        ++positions;
      else
        others.push_back(a);
    }
    EXPECT_EQ(others, c.calls) << c.name;
    EXPECT_EQ(positions, int(c.positions.size())) << c.name;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
