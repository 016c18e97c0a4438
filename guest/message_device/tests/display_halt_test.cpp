// The display reset with mode 0x22, the halt that spins for ever while
// interrupts are still taken, and its epilogue.
#include <gtest/gtest.h>

#include "guest/message_device/tests/peer.h"
#include "guest/program_addresses.h"

using namespace message_device;

namespace {
class DisplayHaltTest : public PeerTest {};
}  // namespace

TEST_F(DisplayHaltTest, ResetThenModeTwentyTwo) {
  poke32(prog::kTopMode, 5);
  s32 mode_at_call = -1;
  stub(kDisplayReset, [&](u32) { mode_at_call = s32(g::rd32(prog::kTopMode)); });
  ASSERT_TRUE(run(0x8008D520u));
  EXPECT_EQ(mode_at_call, 5);
  EXPECT_EQ(peek32(prog::kTopMode), 0x22u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DisplayHaltTest, EpilogueRaisesTheStackByThirtyTwo) {
  g::r(g::SP, kStackTop - 32);
  g::r(g::RA, kHostSite + 8);
  ASSERT_TRUE(run(0x8008D554u));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

using DisplayHaltDeathTest = DisplayHaltTest;

TEST_F(DisplayHaltDeathTest, HaltSpinsUntilTheRunIsStopped) {
  EXPECT_EXIT(
      {
        ins_limit = 200000;
        short_slices();
        run(0x8008D548u);
        std::exit(99);
      },
      ::testing::ExitedWithCode(0), "");
}
