// The four setters of the 2-bit fields at bits 31-30 and 29-28 of the shared
// flag word.
#include <gtest/gtest.h>

#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kWord = swing_handlers::kGameState;

class FlagFieldSettersTest : public GuestRoutineTest {};

TEST_F(FlagFieldSettersTest, EachSetterRewritesOnlyItsFieldAsAWhole) {
  struct setter_case {
    u32 routine;
    u32 before, after;
    u32 mask;  // v1 on return: the last mask applied
    s32 cost;
  };
  const setter_case cases[] = {
      // field A := 3 from 0, 1 (bit 30 alone), 2 (bit 31 alone), 3; field B and bits 27-0 kept
      {0x800DD788u, 0x00000000u, 0xC0000000u, 0x40000000u, 9},
      {0x800DD788u, 0x5A5A5A5Au, 0xDA5A5A5Au, 0x40000000u, 9},
      {0x800DD788u, 0x8FFFFFFFu, 0xCFFFFFFFu, 0x40000000u, 9},
      {0x800DD788u, 0xF0000001u, 0xF0000001u, 0x40000000u, 9},
      // field A := 0
      {0x800DD7ACu, 0xFFFFFFFFu, 0x3FFFFFFFu, 0xBFFFFFFFu, 11},
      {0x800DD7ACu, 0x4A5A5A5Au, 0x0A5A5A5Au, 0xBFFFFFFFu, 11},
      {0x800DD7ACu, 0x30000000u, 0x30000000u, 0xBFFFFFFFu, 11},
      // field B := 3
      {0x800DD7D8u, 0x00000000u, 0x30000000u, 0x10000000u, 9},
      {0x800DD7D8u, 0x8A5A5A5Au, 0xBA5A5A5Au, 0x10000000u, 9},
      {0x800DD7D8u, 0x1F00FF00u, 0x3F00FF00u, 0x10000000u, 9},
      // field B := 0
      {0x800DD7FCu, 0xFFFFFFFFu, 0xCFFFFFFFu, 0xEFFFFFFFu, 11},
      {0x800DD7FCu, 0xE5A5A5A5u, 0xC5A5A5A5u, 0xEFFFFFFFu, 11},
      {0x800DD7FCu, 0xC0000000u, 0xC0000000u, 0xEFFFFFFFu, 11},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kWord, c.before);
    poke32(kWord + 4, 0x11223344u);
    poke32(kWord - 4, 0x55667788u);
    const s32 spent_here = spent(c.routine);
    EXPECT_EQ(peek32(kWord), c.after) << std::hex << c.routine << " " << c.before;
    EXPECT_EQ(g::r(g::V0), c.after);
    EXPECT_EQ(g::r(g::V1), c.mask);
    EXPECT_EQ(g::r(g::A0), kWord);
    EXPECT_EQ(peek32(kWord + 4), 0x11223344u);
    EXPECT_EQ(peek32(kWord - 4), 0x55667788u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(spent_here, cost(c.cost));
    TearDown();
  }
}

}  // namespace
