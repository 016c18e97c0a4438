// Loading and stopping the secondary script, from the main script and from
// inside the secondary one.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;

namespace {

// Runs the load and stop commands with flag 0x1000 clear and set, and checks the saved script
// address, its state and where the script goes on. While the flag is set, the saved address must
// survive both commands.
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;

class SecondaryScriptsTest : public GuestRoutineTest {};

TEST_F(SecondaryScriptsTest, LoadAndStop) {
  struct tcase {
    const char* what;
    u32 routine, flags, operand;
    u32 saved_after;
    u16 state_after;
    u32 next;
  };
  // A load stores its operand, even 0xFFFFFFFF, and clears the state, but skips both when swapped.
  // A stop stores 0xFFFFFFFF and keeps the state; from inside, it only moves the script to
  // 0x8023FC60.
  const tcase cases[] = {
      {"load", 0x800BE19Cu, 0x20, 0x80130000u, 0x80130000u, 0, kCmd + 8},
      {"load none", 0x800BE19Cu, 0x20, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, kCmd + 8},
      {"load while swapped", 0x800BE19Cu, 0x1020, 0x80130000u, 0x80110000u, 0x8303, kCmd + 8},
      {"stop", 0x800BE1CCu, 0x20, 0, 0xFFFFFFFFu, 0x8303, kCmd + 4},
      {"stop inside", 0x800BE1CCu, 0x1020, 0, 0x80110000u, 0x8303, 0x8023FC60u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_SCRIPT2_PC), 0x80110000u);
    // A marker in a word of the block that neither command may touch.
    poke32(kBlock + 28, 0x28282828u);
    poke16(kBlock + in_block(OBJ_SCRIPT2_STATE), 0x8303);
    poke32(kCmd + 4, c.operand);
    g::r(g::A0, kBlock);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT2_PC)), c.saved_after);
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_SCRIPT2_STATE)), c.state_after);
    EXPECT_EQ(g::rd32(kBlock + 28), 0x28282828u);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    TearDown();
  }
}

}  // namespace
