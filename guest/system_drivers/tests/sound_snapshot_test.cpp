// Copies of the sound CPU's status from the shared RAM: the eight-halfword
// copy, the status copy (skipped while the sequence is unchanged, after the
// busy wait, with its rising edges across copies), and the input poll's
// order of calls.
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory.h"
#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

constexpr u32 kResultWords[] = {kMerged,        kMergedEdges, kStatus080, kStatusBit3144,
                                kStatusBit3380, kRise3380,    kCopy32C0,  kCopy32C2};

class SoundSnapshotTest : public DriversTest {
 protected:
  void SetUp() override {
    DriversTest::SetUp();
    std::memset(shared_ram, 0, VDL_SHARED_SIZE);
  }
  void sound(u32 addr, u16 v) { poke16(addr, v); }
  // One copy with a new sequence value and these status halfwords.
  void copy(u16 seq, u16 h3144, u16 h3382, u16 h3380) {
    sound(kSoundSeq, seq);
    sound(kSound3144, h3144);
    sound(kSound3382, h3382);
    sound(kSound3380, h3380);
    ASSERT_TRUE(run(kCopySoundStatus));
  }
};

}  // namespace

TEST_F(SoundSnapshotTest, TheEightHalfwordsBecomeZeroExtendedWords) {
  for (u32 i = 0; i < 8; ++i) sound(kSoundEight + 2 * i, u16(0x8001 + 0x1111 * i));
  poke32(kSoundEightCopy + 32, 0xEEEEEEEEu);
  ASSERT_TRUE(run(kCopySoundEight));
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(peek32(kSoundEightCopy + 4 * i), 0x8001 + 0x1111 * i) << i;
  EXPECT_EQ(peek32(kSoundEightCopy + 32), 0xEEEEEEEEu);
}

TEST_F(SoundSnapshotTest, AnUnchangedSequenceReadsNothingFurtherAndWritesNothing) {
  sound(kSoundSeq, 0x1234);
  sound(kSoundBusy, 1);
  sound(kSound3144, 0xFFFF);
  poke16(kSeqSeen, 0x1234);
  for (u32 w : kResultWords) poke32(w, 0xEEEEEEEEu);
  sound(kSoundAck, 0x5555);
  ASSERT_TRUE(run(kCopySoundStatus));
  for (u32 w : kResultWords) EXPECT_EQ(peek32(w), 0xEEEEEEEEu) << std::hex << w;
  EXPECT_EQ(peek16(kSoundAck), 0x5555u);
  EXPECT_EQ(routine_test::reads, (std::vector<u32>{kSoundSeq}));
  EXPECT_TRUE(chip_writes().empty());
}

TEST_F(SoundSnapshotTest, ANewSequenceIsCopiedInOrderAndAcknowledged) {
  sound(kSound32C0, 0x9ABC);
  sound(kSound32C2, 0x8765);
  sound(kSoundAck, 0x5555);
  poke16(kSeqSeen, 0x0001);
  poke32(kMergedEdges, 0x12345678u);
  poke32(kStatus080, 0xFFFFFFFFu);
  copy(0x0002, 0xC321, 0x8000, 0x8000);
  EXPECT_EQ(routine_test::reads, (std::vector<u32>{kSoundSeq, kSoundBusy, kSoundSeq, kSound3144, kSound3382, kSound3144,
                                                   kSound3380, kSound32C0, kSound32C2}));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kSoundAck, 2, 0}}));
  EXPECT_EQ(peek16(kSeqSeen), 0x0002u);
  EXPECT_EQ(peek32(kMerged), 0xC321u);  // bits 0-14 of 0x3144, bit 15 of 0x3382
  EXPECT_EQ(peek32(kMergedEdges), 0x1234D678u);
  EXPECT_EQ(peek32(kStatus080), 0xFFFF7FFFu);
  EXPECT_EQ(peek32(kStatusBit3144), 1u);
  EXPECT_EQ(peek32(kStatusBit3380), 1u);
  EXPECT_EQ(peek32(kRise3380), 1u);
  EXPECT_EQ(peek32(kCopy32C0), 0x9ABCu);
  EXPECT_EQ(peek32(kCopy32C2), 0x8765u);
}

TEST_F(SoundSnapshotTest, EdgeBitsDescribeTheChangeSinceThePreviousCopy) {
  struct Copy {
    u16 seq, h3144, h3382, h3380;
    u32 merged, edges, bit3380, rise3380;
  } copies[] = {
      {1, 0x8001, 0x0000, 0x0000, 0x0001, 0x00000000, 0, 0},  // bit 15 of 0x3144 does not reach the merged word
      {2, 0x0001, 0x8000, 0x8000, 0x8001, 0x00008000, 1, 1},  // rising
      {3, 0x0002, 0x8000, 0x8000, 0x8002, 0x00000000, 1, 0},  // still set: no edge
      {3, 0x0000, 0x0000, 0x0000, 0x8002, 0x00000000, 1, 0},  // same sequence: nothing copied
      {4, 0x0003, 0x0000, 0x0000, 0x0003, 0x00000000, 0, 0},
      {5, 0x7FF0, 0xFFFF, 0xFFFF, 0xFFF0, 0x00008000, 1, 1},  // bits 0-14 of 0x3382 do not reach it
  };
  for (const auto& c : copies) {
    copy(c.seq, c.h3144, c.h3382, c.h3380);
    EXPECT_EQ(peek32(kMerged), c.merged) << c.seq;
    EXPECT_EQ(peek32(kMergedEdges), c.edges) << c.seq;
    EXPECT_EQ(peek32(kStatusBit3380), c.bit3380) << c.seq;
    EXPECT_EQ(peek32(kRise3380), c.rise3380) << c.seq;
  }
}

TEST_F(SoundSnapshotTest, TheCopyWaitsForTheBusyHalfwordOrTheEscapeWord) {
  poke16(kSeqSeen, 0x0007);
  sound(kSoundSeq, 0x0008);
  script_read(kSoundBusy, {1, 1, 1, 0});
  ASSERT_TRUE(run(kCopySoundStatus));
  EXPECT_EQ(reads_of(kSoundBusy), 4);
  EXPECT_EQ(peek16(kSeqSeen), 0x0008u);
  EXPECT_EQ(writes_to(kSoundAck), (std::vector<u32>{0}));

  // With the escape word set the wait ends at once (taking the sequence
  // early); the copy follows all the same.
  SetUp();
  poke16(kSeqSeen, 0x0007);
  sound(kSoundSeq, 0x0009);
  sound(kSound32C0, 0x4444);
  script_read(kSoundBusy, {1});
  poke32(kBusyEscape, 1);
  ASSERT_TRUE(run(kCopySoundStatus));
  EXPECT_EQ(reads_of(kSoundBusy), 1);
  EXPECT_EQ(reads_of(kSoundSeq), 3);
  EXPECT_EQ(peek16(kSeqSeen), 0x0009u);
  EXPECT_EQ(peek32(kCopy32C0), 0x4444u);
  EXPECT_EQ(writes_to(kSoundAck), (std::vector<u32>{0}));
}

TEST_F(SoundSnapshotTest, ThePollRunsTheReadersThenShowsTheFrameCounter) {
  for (u32 a : {kCopySoundEight, kReadDip, kReadInputs, kCopySoundStatus, kPrintHex4}) stub(a);
  poke32(kTestTick, 0x0012ABCDu);
  ASSERT_TRUE(run(kInputPoll));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kCopySoundEight, kReadDip, kReadInputs, kCopySoundStatus, kPrintHex4}));
  const auto& p = calls().back();
  EXPECT_EQ((std::vector<u32>{p.a[0], p.a[1], p.a[2], p.a[3]}), (std::vector<u32>{31, 1, 0, 0xABCD}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
