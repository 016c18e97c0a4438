// Routine-table entries that do nothing, step the top-level mode or set it
// to 3, and the reset of the block the display transfer sends.
#include <gtest/gtest.h>

#include "guest/record_setters/tests/record_test.h"

using namespace record_setters;

namespace {

using ModeSettersTest = RecordTest;

// Runs each routine by its guest address on prepared memory and compares the memory words and V0
// afterwards. SetUp and TearDown are called inside the loops, so each address and start value gets
// its own prepared state. Words beside the target are planted first, so that a store that is too
// wide shows.
constexpr u32 kEmpty[] = {0x8008C250u, 0x8008C258u, 0x8008C260u, 0x8008C268u, 0x8008C270u, 0x8008C278u};
constexpr u32 kNext[] = {0x8008C280u, 0x8008C2ACu, 0x8008C2D8u, 0x8008C304u};
constexpr u32 kLeave[] = {0x8008C298u, 0x8008C2C4u, 0x8008C2F0u, 0x8008C31Cu};

TEST_F(ModeSettersTest, EmptyEntriesOnlyReturn) {
  for (u32 r : kEmpty) {
    SetUp();
    poke32(kTopMode, 17);
    // V0 is given a value too, because these entries must leave even the result register alone.
    g::r(g::V0, 0x5A5A);
    ASSERT_TRUE(run(r));
    EXPECT_EQ(peek32(kTopMode), 17u);
    EXPECT_EQ(g::r(g::V0), 0x5A5Au);
    TearDown();
  }
}

TEST_F(ModeSettersTest, StepAndLeaveSetTheModeWord) {
  // The step is a 32-bit increment without an upper limit: 0x7FFFFFFF goes on to 0x80000000, and
  // 0xFFFFFFFF wraps to 0.
  const std::pair<u32, u32> steps[] = {{0, 1}, {3, 4}, {0x3F, 0x40}, {0x7FFFFFFFu, 0x80000000u}, {0xFFFFFFFFu, 0}};
  for (u32 r : kNext)
    for (const auto& [before, after] : steps) {
      SetUp();
      poke32(kTopMode, before);
      poke32(kTopMode + 4, 0xCAFEF00Du);
      ASSERT_TRUE(run(r));
      EXPECT_EQ(peek32(kTopMode), after) << std::hex << r;
      EXPECT_EQ(g::r(g::V0), after);
      EXPECT_EQ(peek32(kTopMode + 4), 0xCAFEF00Du);
      TearDown();
    }
  for (u32 r : kLeave)
    for (u32 before : {0u, 3u, 0x40u, 0xFFFFFFFFu}) {
      SetUp();
      poke32(kTopMode, before);
      ASSERT_TRUE(run(r));
      EXPECT_EQ(peek32(kTopMode), 3u) << std::hex << r;
      EXPECT_EQ(g::r(g::V0), 3u);
      TearDown();
    }
}

TEST_F(ModeSettersTest, BlockResetCopiesTheFirstValuesAndSetsTheTwoHalfwords) {
  constexpr u32 kBlock = 0x80230C90u, kDefaults = 0x80230CD8u;
  fill(kBlock - 4, 4, 0xEE);
  // 36 halfwords are 0x48 bytes, so the block ends at 0x80230CD8, exactly where the defaults
  // start. A copy in the wrong direction or one halfword too long would alter the defaults, which
  // are compared as well.
  for (u32 i = 0; i < 36; ++i) {
    poke16(kBlock + 2 * i, u16(0x1000 + i));
    poke16(kDefaults + 2 * i, u16(0x8000 + 37 * i));
  }
  poke32(0x802C314Cu, 0x11111111u);
  poke32(0x802C3150u, 0xFFFFFFFFu);
  poke32(0x802C3154u, 0x22222222u);
  ASSERT_TRUE(run(0x8008C330u));
  for (u32 i = 0; i < 36; ++i) EXPECT_EQ(peek16(kBlock + 2 * i), u16(0x8000 + 37 * i)) << i;
  for (u32 i = 0; i < 36; ++i) EXPECT_EQ(peek16(kDefaults + 2 * i), u16(0x8000 + 37 * i)) << i;
  EXPECT_EQ(peek32(kBlock - 4), 0xEEEEEEEEu);
  // The high halfword becomes 0x035C and the low one 0. Both start as 0xFFFF, so a missing store
  // would show.
  EXPECT_EQ(peek32(0x802C3150u), 0x035C0000u);
  EXPECT_EQ(peek32(0x802C314Cu), 0x11111111u);
  EXPECT_EQ(peek32(0x802C3154u), 0x22222222u);
  EXPECT_EQ(g::r(g::V0), 0x035Cu);
}

}  // namespace
