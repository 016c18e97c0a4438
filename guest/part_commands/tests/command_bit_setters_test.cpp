// The game-state setters: each changes only its own bit or raises only its
// own pair's request bit, keeps the pair's high bit, and writes the word back.
#include "guest/part_commands/part_commands.h"
#include "guest/testing/routine_test.h"

using namespace part_commands;

namespace {

class CommandBitSettersTest : public GuestRoutineTest {};

struct Setter {
  u32 routine;
  u32 and_mask, or_bits;  // the change the routine makes
  s32 instructions;
};
const Setter kSetters[] = {
    {0x800F75E8u, 0xDFFFFFFFu, 0, 8},    {0x800F7608u, ~0u, 0x20000000u, 7},  {0x800F7624u, 0xEFFFFFFFu, 0, 8},
    {0x800F7644u, ~0u, 0x10000000u, 7},  {0x800F7660u, ~0u, 0x00004000u, 13}, {0x800F7694u, ~0u, 0x00000400u, 12},
    {0x800F76C4u, ~0u, 0x00000100u, 12}, {0x800F76F4u, ~0u, 0x00001000u, 12}, {0x800F7724u, ~0u, 0x00000040u, 12},
    {0x800F7754u, ~0u, 0x00000010u, 12}, {0x800F8614u, ~0u, 0x80000000u, 7},  {0x800F8630u, 0x7FFFFFFFu, 0, 8},
    {0x800F8650u, ~0u, 0x40000000u, 7},  {0x800F866Cu, 0xBFFFFFFFu, 0, 8},
};

}  // namespace

// Every word below: all bits clear, all set, and alternating patterns that
// put each pair at 0, 1, 2 and 3; the expected word is worked out per setter
// from its one bit (a pair's routine only ever sets its low bit).
TEST_F(CommandBitSettersTest, EachSetterChangesOnlyItsBit) {
  const u32 words[] = {0u, 0xFFFFFFFFu, 0xAAAAAAAAu, 0x55555555u, 0x12345678u};
  for (const auto& s : kSetters) {
    for (u32 w : words) {
      SetUp();
      poke32(kStateFields - 4, 0xC0C0C0C0u);
      poke32(kStateFields + 4, 0xC1C1C1C1u);
      poke32(kStateFields, w);
      EXPECT_EQ(spent(s.routine), cost(s.instructions)) << std::hex << s.routine;
      EXPECT_EQ(peek32(kStateFields), (w & s.and_mask) | s.or_bits) << std::hex << s.routine << " " << w;
      EXPECT_EQ(peek32(kStateFields - 4), 0xC0C0C0C0u);
      EXPECT_EQ(peek32(kStateFields + 4), 0xC1C1C1C1u);
      EXPECT_TRUE(calls().empty());
      TearDown();
    }
  }
}

// A pair's four states under its request: 0 -> 1, 1 -> 1, 2 -> 3, 3 -> 3.
TEST_F(CommandBitSettersTest, PairRequestKeepsTheHighBit) {
  struct Case {
    u32 routine;
    int low;
  } pairs[] = {{0x800F7660u, 14}, {0x800F7694u, 10}, {0x800F76C4u, 8},
               {0x800F76F4u, 12}, {0x800F7724u, 6},  {0x800F7754u, 4}};
  const u32 after[4] = {1, 1, 3, 3};
  for (const auto& p : pairs) {
    for (u32 v = 0; v < 4; ++v) {
      SetUp();
      poke32(kStateFields, v << p.low);
      ASSERT_TRUE(run(p.routine));
      EXPECT_EQ(peek32(kStateFields), after[v] << p.low) << std::hex << p.routine << " " << v;
      TearDown();
    }
  }
}
