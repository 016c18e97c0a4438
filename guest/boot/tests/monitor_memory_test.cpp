// The monitor's memory copy, fill and string length, and the two ROM words
// after them that no code enters.
#include <string>

#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

using MonitorMemory = BootTest;

constexpr u32 kSrc = 0x80200000u;
constexpr u32 kDst = 0x80100000u;

TEST_F(MonitorMemory, CopyGivesTheSourceBytesForEveryAlignmentAndCount) {
  for (u32 so = 0; so < 4; ++so) {
    for (u32 dof = 0; dof < 4; ++dof) {
      for (const u32 count : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 31u, 32u, 33u, 71u, 100u}) {
        SCOPED_TRACE(testing::Message() << "source +" << so << " destination +" << dof << " count " << count);
        // Source bytes run from 0x30 to 0xAF, so none equals the 0xCC guard and a stray write
        // beside the copied range shows up.
        for (u32 i = 0; i < 0x80; ++i) poke8(kSrc + i, u8(0x30 + i));
        fill(kDst, 0x80, 0xCC);
        // The copy has to leave s0 as it found it, so a known value goes in first.
        g::r(g::S0, 0x5050);
        ASSERT_TRUE(call(MEM_COPY, kDst + dof, kSrc + so, count));
        EXPECT_EQ(v0(), kDst + dof);
        EXPECT_EQ(g::r(g::A0), kDst + dof);
        EXPECT_EQ(g::r(g::S0), 0x5050u);
        for (u32 i = 0; i < 0x80; ++i) {
          const bool in = i >= dof && i < dof + count;
          ASSERT_EQ(peek8(kDst + i), in ? u8(0x30 + so + i - dof) : 0xCC) << i;
        }
      }
    }
  }
}

// Overlap gets no special treatment: a copy to a higher address reads words
// it has already written.
TEST_F(MonitorMemory, OverlappingCopyFollowsItsOrderOfLoadsAndStores) {
  for (u32 i = 0; i < 16; ++i) poke8(kSrc + i, u8(i + 1));
  // The word 1 2 3 4 lands at +4 before the second load reads +4, so it is stored again at +8.
  // Bytes 5 to 8 are lost, where an overlap-aware move would keep them.
  ASSERT_TRUE(call(MEM_COPY, kSrc + 4, kSrc, 8));
  const std::vector<u8> want = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 13, 14, 15, 16};
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(peek8(kSrc + i), want[i]) << i;
}

TEST_F(MonitorMemory, FillStoresTheLowByte) {
  for (u32 off = 0; off < 4; ++off) {
    for (const u32 count : {0u, 1u, 3u, 4u, 5u, 31u, 32u, 37u, 100u}) {
      SCOPED_TRACE(testing::Message() << "destination +" << off << " count " << count);
      fill(kDst, 0x80, 0xCC);
      ASSERT_TRUE(call(MEM_FILL, kDst + off, 0x1234, count));
      EXPECT_EQ(v0(), kDst + off);
      // The routine leaves the byte spread over all four lanes of a1, here 0x34 from 0x1234, even
      // for a count of 0.
      EXPECT_EQ(g::r(g::A1), 0x34343434u);
      for (u32 i = 0; i < 0x80; ++i) {
        const bool in = i >= off && i < off + count;
        ASSERT_EQ(peek8(kDst + i), in ? 0x34 : 0xCC) << i;
      }
    }
  }
}

TEST_F(MonitorMemory, StringLengthHasNoBound) {
  poke8(kDst, 0);
  ASSERT_TRUE(call(STR_LEN, kDst));
  EXPECT_EQ(v0(), 0u);
  // The scan stops one past the zero byte, so a0 ends at start + length + 1.
  EXPECT_EQ(g::r(g::A0), kDst + 1);
  poke_str(kDst, std::string(1000, 'x').c_str());
  ASSERT_TRUE(call(STR_LEN, kDst));
  EXPECT_EQ(v0(), 1000u);
  EXPECT_EQ(g::r(g::A0), kDst + 1001);
  // A string in the boot ROM.
  ASSERT_TRUE(call(STR_LEN, kName));
  // The name reads as empty until put_monitor_tables() writes it, so this check must come before
  // that call.
  EXPECT_EQ(v0(), 0u);
  put_monitor_tables();
  ASSERT_TRUE(call(STR_LEN, kName));
  EXPECT_EQ(v0(), 10u);
}

TEST_F(MonitorMemory, WordsAfterTheLastRoutineJumpToAddressZero) {
  // The trap ends the process, so the run happens in the death test's child.
  EXPECT_EXIT(run(0xBFC06F98u), testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] f0 at 0xBFC06F98 -> 0x00000000: jump to an address that is no known instruction");
}

}  // namespace
