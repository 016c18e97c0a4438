// The K7B3 block transfers, the upload and the pattern fill (their runs of
// 64 words and the raster-window waits before them), the table search and
// the two PCZ loaders.
#include <gtest/gtest.h>

#include <bit>

#include "guest/k7b3_k2r8/tests/k7b3_test.h"

using namespace k7b3_k2r8;

namespace {

// Runs the routines that move blocks of words through the K7B3 data port and checks what arrives,
// in which order and at what budget. A transfer selects its start address once, low half then high
// half, and then uses the data port repeatedly. For the paced transfers and the upload the
// raster-window wait is stubbed and notes the words moved so far; the pattern fill instead gets
// scripted raster positions. The loaders are checked for writing their table before the bank
// register switches halves.
constexpr u32 kMem = 0x80100000u;

class K7b3TransfersTest : public K7b3Test {
 protected:
  // Data-port writes in order.
  std::vector<u32> data_written() const { return writes_to(kDataPort); }
  // A stub for the raster-window wait that notes how many data words had
  // been written when it was called.
  std::vector<size_t> waits_at;
  // Port writes and port reads are added together so that one stub serves both directions: a
  // transfer uses the port one way, and the other count stays 0.
  void watch_waits() {
    waits_at.clear();
    stub(kWaitWindow, [this](u32) { waits_at.push_back(data_written().size() + reads_of(kDataPort)); });
  }
  // The step 0x0101 changes both bytes from one halfword to the next, so swapped or repeated
  // halfwords show; values wrap at 16 bits.
  void halfwords(u32 n, u16 first) {
    for (u32 i = 0; i < n; ++i) poke16(kMem + 2 * i, u16(first + i * 0x0101u));
  }
  void args(u32 a0, u32 a1 = 0, u32 a2 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
  }
};

}  // namespace

// From one word on, the budget is 20 + 8 per word: 3 words give 44 and 70 give 580. A count of 0
// leaves early at 18 but still selects the address.
TEST_F(K7b3TransfersTest, PlainWriteAndReadSelectTheStartOnceThenMoveEveryWord) {
  struct Case {
    u32 count;
    s64 own;
  } cases[] = {{0, 18}, {1, 28}, {3, 44}, {70, 580}};
  for (const auto& c : cases) {
    SetUp();
    // One halfword more than the count is prepared, so that a write running past the block would
    // send a value that is not expected.
    halfwords(c.count + 1, 0x1234);
    args(kMem, 0x0012ABCD, c.count);
    EXPECT_EQ(spent(kBlockWrite), cost(c.own));
    std::vector<u32> expected_data;
    for (u32 i = 0; i < c.count; ++i) expected_data.push_back(peek16(kMem + 2 * i));
    EXPECT_EQ(writes_to(kAddrLow), std::vector<u32>{0xABCD});
    EXPECT_EQ(writes_to(kAddrHigh), std::vector<u32>{0x0012});
    EXPECT_EQ(data_written(), expected_data);
    EXPECT_EQ(chip_writes()[0].addr, kAddrLow);
    TearDown();

    SetUp();
    // The fill reaches 4 bytes past the block; the halfword right after it must still be 0xEEEE
    // when the read is done.
    fill(kMem, 2 * c.count + 4, 0xEE);
    std::vector<u32> port;
    for (u32 i = 0; i < c.count; ++i) port.push_back(0x8000 + 3 * i);
    // An extra value waits at the port to expose a read too many, which the count of port reads
    // also catches.
    port.push_back(0x4444);
    script_read(kDataPort, port);
    args(kMem, 0x00200000, c.count);
    EXPECT_EQ(spent(kBlockRead), cost(c.own));
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kAddrLow, 2, 0}, {kAddrHigh, 2, 0x0020}}));
    for (u32 i = 0; i < c.count; ++i) EXPECT_EQ(peek16(kMem + 2 * i), port[i]) << i;
    EXPECT_EQ(peek16(kMem + 2 * c.count), 0xEEEEu);
    EXPECT_EQ(reads_of(kDataPort), int(c.count));
    TearDown();
  }
}

// The wait comes before a run's first word, not after its last: 64 words wait once, at 0, and 65
// wait again at 64. A count of 0 does not wait at all.
TEST_F(K7b3TransfersTest, PacedTransfersWaitBeforeEveryRunOfSixtyFourWords) {
  struct Case {
    u32 count;
    std::vector<size_t> waits;
  } cases[] = {{0, {}}, {1, {0}}, {64, {0}}, {65, {0, 64}}, {200, {0, 64, 128, 192}}};
  for (const auto& c : cases) {
    for (bool write : {true, false}) {
      SetUp();
      watch_waits();
      halfwords(c.count, 0x0A0B);
      script_read(kDataPort, {0x5151});
      args(kMem, 0x00100040, c.count);
      // For 65 words this is 30 + 650 + 2 * 2 = 684; cost() then adds 2 for the host call and 2
      // for each of the two stubbed waits.
      const s64 own = c.count == 0 ? 26 : 30 + 10 * s64(c.count) + 2 * s64(c.waits.size());
      EXPECT_EQ(spent(write ? kPacedWrite : kPacedRead), cost(own, s64(c.waits.size()))) << c.count;
      EXPECT_EQ(waits_at, c.waits) << c.count << " " << write;
      EXPECT_EQ(writes_to(kAddrLow), std::vector<u32>{0x0040});
      EXPECT_EQ(writes_to(kAddrHigh), std::vector<u32>{0x0010});
      if (write) {
        EXPECT_EQ(data_written().size(), c.count);
        if (c.count) {
          EXPECT_EQ(data_written().back(), peek16(kMem + 2 * (c.count - 1)));
        }
      } else {
        EXPECT_EQ(reads_of(kDataPort), int(c.count));
        if (c.count) {
          EXPECT_EQ(peek16(kMem + 2 * (c.count - 1)), 0x5151u);
        }
      }
      // The waits are called from inside a 32-byte frame, which must be gone on return.
      for (const auto& call : calls()) EXPECT_EQ(call.sp, kStackTop - 32);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(K7b3TransfersTest, UploadWritesTheWholeBlockFromWordAddress0x200000) {
  watch_waits();
  for (u32 i = 0; i < kSramWords; ++i) poke16(kMem + 2 * i, u16(i * 7 + 1));
  args(kMem, 0xDEAD, 0xBEEF);  // a1 and a2 are not arguments
  const s64 runs = kSramWords / 64;
  EXPECT_EQ(spent(kK7b3Upload), cost(33 + 10 * s64(kSramWords) + 2 * runs, runs));
  EXPECT_EQ(writes_to(kAddrLow), std::vector<u32>{0});
  EXPECT_EQ(writes_to(kAddrHigh), std::vector<u32>{0x0020});
  const auto data = data_written();
  ASSERT_EQ(data.size(), kSramWords);
  // The stride 4099 is 64 * 64 + 3, so the samples fall on changing places within the runs without
  // comparing the whole block.
  for (u32 i = 0; i < kSramWords; i += 4099) EXPECT_EQ(data[i], u16(i * 7 + 1)) << i;
  EXPECT_EQ(data.back(), u16((kSramWords - 1) * 7 + 1));
  ASSERT_EQ(waits_at.size(), size_t(runs));
  EXPECT_EQ(waits_at[1], 64u);
  EXPECT_EQ(waits_at.back(), kSramWords - 64);
}

// Run r repeats entries 4r to 4r + 3, so word n holds entry (n / 64 * 4 + n % 4) mod 256. Word 67
// is in run 1 at place 3 and gets entry 7; word 4096 starts run 64, where the 256 entries begin
// again.
TEST_F(K7b3TransfersTest, PatternFillRepeatsEachGroupSixteenTimesPerRun) {
  for (u32 i = 0; i < 256; ++i) poke16(kFillPattern + 2 * i, u16(0xA000 + i));
  script_read(kRasterPort, {position(100)});
  const s64 runs = kSramWords / 64;
  EXPECT_EQ(spent(kPatternFill), cost(22 + 15 * s64(kSramWords) + 15 * runs));
  EXPECT_EQ(reads_of(kRasterPort), 2 * runs);  // one agreeing pair per run
  EXPECT_EQ(writes_to(kAddrLow), std::vector<u32>{0});
  EXPECT_EQ(writes_to(kAddrHigh), std::vector<u32>{0x0020});
  const auto data = data_written();
  ASSERT_EQ(data.size(), kSramWords);
  struct Word {
    u32 at, entry;
  } words[] = {{0, 0},
               {1, 1},
               {3, 3},
               {4, 0},
               {60, 0},
               {63, 3},
               {64, 4},
               {67, 7},
               {128, 8},
               {4095, 255},
               {4096, 0},
               {4160, 4},
               {kSramWords - 1, 255}};
  for (const auto& w : words) EXPECT_EQ(data[w.at], 0xA000 + w.entry) << w.at;
}

TEST_F(K7b3TransfersTest, PatternFillWaitsForTheWindowBeforeEachRun) {
  for (u32 i = 0; i < 256; ++i) poke16(kFillPattern + 2 * i, u16(i));
  // The first run waits two passes (line 300, then line 6); every later
  // run finds the window open.
  script_read(kRasterPort, {position(300), position(300), position(6)});
  const s64 runs = kSramWords / 64;
  EXPECT_EQ(spent(kPatternFill), cost(22 + 15 * s64(kSramWords) + 15 * runs + 15));
  // Writes 0 and 1 select the address, so index 2 is the first data word; the rejected pass must
  // not have sent anything before it.
  EXPECT_EQ(chip_writes()[2], (chip_write{kDataPort, 2, 0}));
  EXPECT_EQ(routine_test::reads.size(), size_t(2 * runs + 2));
}

// The comparison is strict and unsigned on the key's low 16 bits. With entries of 10 * i, key 10
// gives 0 and 11 gives 1; 0x10023 counts as 35 and gives 3. Index 0 is also the answer when no
// entry is below the key.
TEST_F(K7b3TransfersTest, TableSearchFindsTheLargestIndexBelowTheKey) {
  constexpr u32 kTable = 0x80120000u;
  for (u32 i = 0; i < 256; ++i) poke16(kTable + 2 * i, u16(10 * i));
  poke16(kTable, 0xFFFF);  // entry 0 is never read
  struct Case {
    u32 key, index;
  } cases[] = {{35, 3},     {0, 0},      {0xFFFF, 255}, {0x10023, 3}, {10, 0},         {11, 1},
               {2550, 254}, {2551, 255}, {1280, 127},   {1281, 128},  {0x7FFF0000u, 0}};
  for (const auto& c : cases) {
    SetUp();
    for (u32 i = 1; i < 256; ++i) poke16(kTable + 2 * i, u16(10 * i));
    poke16(kTable, 0xFFFF);
    args(c.key, kTable);
    // The budget grows by 3 per set bit of the index found: key 35 ends at index 3, two bits, so
    // 130 + 6.
    EXPECT_EQ(spent(kTableSearch), cost(130 + 3 * std::popcount(c.index))) << c.key;
    EXPECT_EQ(g::r(g::V0), c.index) << c.key;
    TearDown();
  }
}

// Bit 2 of the readback tells which half is in use, and the bank register supplies the mode bits
// to keep. In the last row they disagree on bit 2: readback 0xFFFB says half 0, so half 1 is
// filled at 0x0100 and 0xFFFE becomes 2 | 4 = 6.
TEST_F(K7b3TransfersTest, PczLoadWritesTheIdleHalfThenMakesItLive) {
  struct Case {
    u32 readback, bank;
    u32 low;
    u32 bank_written;
    s64 own;
  } cases[] = {
      {0x0004, 0x0006, 0x0000, 0x0002, 1573},  // half 1 in use: half 0 written
      {0xFFFF, 0xFFFD, 0x0000, 0x0001, 1573},
      {0x0000, 0x0001, 0x0100, 0x0005, 1575},  // half 0 in use: half 1 written
      {0xFFFB, 0xFFFE, 0x0100, 0x0006, 1575},
  };
  for (const auto& c : cases) {
    SetUp();
    halfwords(256, 0x0100);
    script_read(kBankReadback, {c.readback});
    script_read(kK7b3Bank, {c.bank});
    g::r(g::A0, kMem);
    EXPECT_EQ(spent(kDepthCueLoad), cost(c.own));
    std::vector<chip_write> expected{{kAddrLow, 2, c.low}, {kAddrHigh, 2, 0x0022}};
    for (u32 i = 0; i < 256; ++i) expected.push_back({kDataPort, 2, peek16(kMem + 2 * i)});
    expected.push_back({kK7b3Bank, 2, c.bank_written});
    // The whole list is compared in order, which puts the bank write after the last of the 256
    // words; an earlier switch would make a half-filled table live.
    EXPECT_EQ(chip_writes(), expected);
    EXPECT_EQ(routine_test::reads, (std::vector<u32>{kBankReadback, kK7b3Bank}));
    TearDown();
  }
}

TEST_F(K7b3TransfersTest, RampLoadBuildsTheRampOnItsStack) {
  for (u32 readback : {0x0004u, 0x0000u}) {
    SetUp();
    script_read(kBankReadback, {readback});
    script_read(kK7b3Bank, {0x0001});
    // These 8 bytes lie directly below the 512-byte buffer and must keep their 0x77.
    fill(kStackTop - 520, 8, 0x77);
    EXPECT_EQ(spent(kRampLoad), cost(readback ? 3114 : 3116));
    const auto data = data_written();
    ASSERT_EQ(data.size(), 256u);
    for (u32 i = 0; i < 256; ++i) EXPECT_EQ(data[i], 32 * i) << i;
    EXPECT_EQ(data[1], 0x0020u);
    EXPECT_EQ(data[255], 0x1FE0u);
    EXPECT_EQ(writes_to(kAddrLow), std::vector<u32>{readback ? 0x0000u : 0x0100u});
    EXPECT_EQ(writes_to(kK7b3Bank), std::vector<u32>{readback ? 0x0001u : 0x0005u});
    EXPECT_EQ(peek16(kStackTop - 512 + 2), 0x0020u);  // the buffer in the frame
    EXPECT_EQ(peek32(kStackTop - 520), 0x77777777u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
