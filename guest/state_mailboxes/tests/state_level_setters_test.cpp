// The level setters raise the top byte of 0x802F4014 to their floor (an
// unsigned compare, the other bytes untouched); the stop setter ORs bit 23
// into the whole word.
#include <gtest/gtest.h>

#include "guest/state_mailboxes/state_mailboxes.h"
#include "guest/testing/routine_test.h"

using namespace state_mailboxes;

namespace {

using StateLevelSettersTest = GuestRoutineTest;

TEST_F(StateLevelSettersTest, TheLevelByteBecomesAtLeastTheFloor) {
  struct row {
    u32 routine;
    u8 before, after;
  };
  const row rows[] = {
      {0x800F1D34u, 0, 2},       {0x800F1D34u, 1, 2},       {0x800F1D34u, 2, 2},
      {0x800F1D34u, 3, 3},       {0x800F1D34u, 4, 4},       {0x800F1D10u, 0, 1},
      {0x800F1D10u, 1, 1},       {0x800F1D10u, 0xFF, 0xFF},  // unsigned: 0xFF is not below 2
      {0x800F1D58u, 2, 3},       {0x800F1D58u, 3, 3},       {0x800F1D58u, 4, 4},
      {0x800F1D58u, 0x80, 0x80},
  };
  // The three setters start 0x24 bytes apart, so a routine's distance from 0x800F1D10 picks its
  // floor: 0x800F1D34 gives 0x24 / 0x24 = 1, hence floor 2.
  const u32 floor_of[] = {1, 2, 3};
  for (const auto& c : rows) {
    // GoogleTest runs the fixture's SetUp once per test, not per row, so the loop repeats it to
    // keep one row's state from reaching the next.
    SetUp();
    // The words on either side hold patterns so that a store of the wrong width or address shows
    // up.
    poke32(0x802F4010u, 0x11111111u);
    poke32(0x802F4014u, u32(c.before) << 24 | 0x00ABCDEFu);
    poke32(0x802F4018u, 0x22222222u);
    // A junk value first, so the floor found in V0 below must come from the routine, even when the
    // level already exceeds it (level 4, floor 2 leaves V0 = 2).
    g::r(g::V0, 0xDEAD);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(peek32(0x802F4014u), u32(c.after) << 24 | 0x00ABCDEFu) << std::hex << c.routine << " " << +c.before;
    EXPECT_EQ(peek32(0x802F4010u), 0x11111111u);
    EXPECT_EQ(peek32(0x802F4018u), 0x22222222u);
    EXPECT_EQ(g::r(g::V0), floor_of[(c.routine - 0x800F1D10u) / 0x24]);
    TearDown();
  }
}

TEST_F(StateLevelSettersTest, TheStopSetterOrsBit23IntoTheWholeWord) {
  // In the second row only bit 23 is missing: 0x7F becomes 0xFF and the level byte 0x03 stays.
  const std::pair<u32, u32> rows[] = {
      {0x00000000u, 0x00800000u},
      {0x037F00FFu, 0x03FF00FFu},
      {0xFFFFFFFFu, 0xFFFFFFFFu},  // already set: stored back unchanged
      {0x02800001u, 0x02800001u},
  };
  for (const auto& [before, after] : rows) {
    SetUp();
    poke32(0x802F4014u, before);
    poke32(0x802F4010u, 0x33333333u);
    // This call also runs the routine, so it must come before the memory and register checks.
    EXPECT_EQ(spent(0x800F2540u), cost(7));
    EXPECT_EQ(peek32(0x802F4014u), after) << std::hex << before;
    EXPECT_EQ(peek32(0x802F4010u), 0x33333333u);
    EXPECT_EQ(g::r(g::V0), 0x802F4000u);
    EXPECT_EQ(g::r(g::V1), after);
    EXPECT_EQ(g::r(g::A0), 0x00800000u);
    TearDown();
  }
}

}  // namespace
