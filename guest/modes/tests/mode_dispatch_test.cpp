// The top-level mode dispatch and the empty hooks: the routine of the
// current mode is called as a routine, a new mode takes over on the next
// call, and a table word that is no routine stops at the core's trap.
#include <gtest/gtest.h>

#include "guest/modes/modes.h"
#include "guest/testing/routine_test.h"

using namespace modes;

namespace {

constexpr u32 kDispatch = 0x8000A370u;
constexpr u32 kModeA = 0x80200000u, kModeB = 0x80200100u;

class ModeDispatchTest : public GuestRoutineTest {};

}  // namespace

TEST_F(ModeDispatchTest, TheModesRoutineRunsAndANewModeTakesOverNextTime) {
  poke32(kGameStateTable + 4 * 3, kModeA);
  poke32(kGameStateTable + 4 * 0x40, kModeB);
  u32 ra_seen = 0;
  stub(kModeA, [&](u32) {
    ra_seen = g::r(g::RA);
    poke32(kTopMode, 0x40);  // the routine runs to its end all the same
    g::r(g::V0, 0x1234);
  });
  stub(kModeB);
  poke32(kTopMode, 3);
  g::r(g::A2, 0x77);
  ASSERT_TRUE(run(kDispatch));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kModeA}));
  EXPECT_EQ(ra_seen, kDispatchReturn);
  EXPECT_EQ(calls()[0].a[2], 0x77u);  // the mode routine sees a0-a3 as they were
  EXPECT_EQ(g::r(g::V0), 0x1234u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  ASSERT_TRUE(run(kDispatch));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kModeA, kModeB}));
}

TEST_F(ModeDispatchTest, TheEmptyHooksChangeNothingButV0) {
  for (u32 a0 : {0x00FFFFFFu, 0u, 0xFFFFFFFFu}) {
    g::r(g::A0, a0);
    ASSERT_TRUE(run(kEmptyHook));
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    EXPECT_EQ(g::r(g::A0), a0);
  }
  g::r(g::V0, 5);
  ASSERT_TRUE(run(kVblankHook));
  EXPECT_EQ(g::r(g::V0), 5u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

using ModeDispatchDeathTest = ModeDispatchTest;

TEST_F(ModeDispatchDeathTest, AModeWithoutARoutineStopsAtTheCoresTrap) {
  // A mode number far past the table reads guest memory that holds no
  // routine address.
  poke32(kGameStateTable + 4 * 5000, 0x00C0FFEEu & ~3u);
  poke32(kTopMode, 5000);
  EXPECT_EXIT(run(kDispatch), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00C0FFEC: jump to an address that is no known instruction");
}

TEST_F(ModeDispatchDeathTest, ANegativeModeReadsBelowTheTableAndStillTraps) {
  poke32(kTopMode, 0xFFFFFFFFu);  // the word before the table: 0 in cleared RAM
  EXPECT_EXIT(run(kDispatch), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00000000: jump to an address that is no known instruction");
}
