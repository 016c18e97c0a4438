// The command routines: each changes only its own field of the part command
// word, and leaves either the new word or the block's base in v0.
#include "guest/hinged_parts/tests/hinged_parts_test.h"

using namespace hinged_test;

namespace {

class CommandRoutinesTest : public HingedTest {};

// A row passes when the word ends as (old & keep) | set. For 0x8010D1B4, keep 0xFFF9FFFF clears
// bits 17-18 and set 0x00040000 puts 2 there, so 0xFFFFFFFF becomes 0xFFFDFFFF.
struct Command {
  u32 routine;
  u32 keep, set;
  bool word_in_v0;
  s32 instructions;
};
const Command kCommands[] = {
    {0x8010D1B4u, 0xFFF9FFFFu, 0x00040000u, true, 10}, {0x8010D1DCu, 0xFFF9FFFFu, 0, false, 8},
    {0x8010D1FCu, 0xFFF9FFFFu, 0x00020000u, true, 10}, {0x8010D2BCu, ~0u, 0x00010000u, false, 7},
    {0x8010D2D8u, 0xFFFEFFFFu, 0, false, 8},           {0x8010D394u, ~0u, 0x00008000u, true, 6},
    {0x8010D3ACu, 0xFFFF7FFFu, 0, false, 8},           {0x8010D4E4u, ~0u, 0x00004000u, true, 6},
    {0x8010D4FCu, 0xFFFFBFFFu, 0, false, 7},           {0x8010D5B0u, ~0u, 0x00002000u, true, 6},
    {0x8010D5C8u, 0xFFFFDFFFu, 0, false, 7},
};

TEST_F(CommandRoutinesTest, EachChangesOnlyItsField) {
  // Bits 17-18 hold 0, 3, 1, 2 and 3 in turn, so the two-bit field is tried from each of its
  // values.
  const u32 words[] = {0u, 0xFFFFFFFFu, 0xAAAAAAAAu, 0x55555555u, 0x00060000u};
  for (const Command& c : kCommands) {
    for (u32 w : words) {
      // gtest runs the fixture's pair once per test, so each routine and word gets its own. The
      // checks up to TearDown are EXPECTs, since a failed ASSERT would return before it.
      SetUp();
      poke32(kPartCommandWord - 4, 0xC0C0C0C0u);
      poke32(kPartCommandWord + 4, 0xC1C1C1C1u);
      poke32(kPartCommandWord, w);
      EXPECT_EQ(spent(c.routine), cost(c.instructions)) << std::hex << c.routine;
      const u32 expected = (w & c.keep) | c.set;
      EXPECT_EQ(peek32(kPartCommandWord), expected) << std::hex << c.routine << " " << w;
      EXPECT_EQ(g::r(g::V0), c.word_in_v0 ? expected : 0x802F4000u);
      EXPECT_EQ(peek32(kPartCommandWord - 4), 0xC0C0C0C0u);
      EXPECT_EQ(peek32(kPartCommandWord + 4), 0xC1C1C1C1u);
      EXPECT_TRUE(calls().empty());
      TearDown();
    }
  }
}

// Shut then open leaves bits 17-18 at 1; follow on 3 gives 2.
TEST_F(CommandRoutinesTest, FollowHingeSequence) {
  // 0x0001E000 is bits 13-16, the other four hinges' commands, which must survive both calls.
  poke32(kPartCommandWord, 0x00060000u | 0x0001E000u);
  ASSERT_TRUE(run(0x8010D1DCu));
  ASSERT_TRUE(run(0x8010D1FCu));
  EXPECT_EQ(peek32(kPartCommandWord), 0x00020000u | 0x0001E000u);
  // Starting from 3 shows that bit 17 is cleared; setting bit 18 alone would leave 0x00060000.
  poke32(kPartCommandWord, 0x00060000u);
  ASSERT_TRUE(run(0x8010D1B4u));
  EXPECT_EQ(peek32(kPartCommandWord), 0x00040000u);
}

}  // namespace
