// The group counters: marked bits of the group's four variant bytes, or 32
// once the group's field is set; only their own field and bytes count.
#include <gtest/gtest.h>

#include "guest/marked_parts/marked_parts.h"
#include "guest/testing/routine_test.h"

using namespace marked_parts;

namespace {

class MarkCountersTest : public GuestRoutineTest {};

constexpr u32 kRecord = 0x80200000u;

TEST_F(MarkCountersTest, CountsTheGroupsBitsOrThirtyTwo) {
  struct count_case {
    int group;
    u32 word;
    u8 bytes[16];
    s32 count;
  };
  const count_case cases[] = {
      // Field values 1, 2 and 3 report 32 whatever the bytes hold.
      {0, 0x04000000u, {0}, 32},
      {0, 0x08000000u, {1, 0, 0, 0}, 32},
      {1, 0x03000000u, {0}, 32},
      {2, 0x00400000u, {0}, 32},
      {3, 0x00200000u, {0}, 32},
      // Field 0 and no bits: 0.
      {0, 0, {0}, 0},
      // Field 0, all 32 bits: 32.
      {1, 0, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 32},
      // Bits of each of the four bytes, bit 0 and bit 7 included.
      {2, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x80, 0x03, 0x10}, 5},
      // Other groups' fields and bytes and the word's other bits are ignored.
      {3, 0xFFCFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0, 0, 0x40}, 3},
      {0, 0xF3FFFFFFu, {0x55, 0, 0, 0x01, 0xFF}, 5},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kStateFields, c.word);
    for (u32 k = 0; k < 16; ++k) poke8(variant_byte(k), c.bytes[k]);
    poke32(kRecord + 84, 0x5A5A5A5Au);
    poke32(kRecord + 88, 0xDEADBEEFu);
    poke32(kRecord + 92, 0x5A5A5A5Au);
    g::r(g::A0, kRecord);
    ASSERT_TRUE(run(kMarkCounters[c.group]));
    EXPECT_EQ(s32(peek32(kRecord + 88)), c.count) << c.group << std::hex << " " << c.word;
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(peek32(kRecord + 84), 0x5A5A5A5Au);
    EXPECT_EQ(peek32(kRecord + 92), 0x5A5A5A5Au);
    TearDown();
  }
}

}  // namespace
