// The second screen-sequence mode's frame: link in, the step's routine (an
// invalid step word reset to 0), the 3D frame end, the exit code's mode, link out.
#include <gtest/gtest.h>

#include "guest/name_entry/tests/name_entry_test.h"

namespace {
// Runs the frame routine with stubs in all 13 step slots and checks which one was called, between
// the link calls, and what is left in the step and mode words. A step word outside 0 to 12, such
// as 13 or 0xFFFFFFFF, runs step 0 and is stored back as 0.
constexpr u32 kFrame = 0x800213D4u;
constexpr u32 kStepWord = 0x8033B200u;
constexpr u32 kExitCode = 0x802CE92Cu;
constexpr u32 kTopMode = 0x802CED8Cu;
constexpr u32 kLinkIn = 0x800B2E48u, kEnd3d = 0x80003998u, kLinkOut = 0x800B2BBCu;
}  // namespace

class SecondSequenceFrameTest : public NameEntryTest {};

TEST_F(SecondSequenceFrameTest, RunsTheStepThenMapsTheExitCode) {
  struct Case {
    u32 step, ran, exit;
    u32 mode_after;
    u32 step_after;
  } cases[] = {
      {4, 4, 0, 16, 4},   {13, 0, 0, 16, 0}, {0xFFFFFFFFu, 0, 3, 7, 0},
      {12, 12, 1, 5, 12}, {2, 2, 2, 5, 2},   {5, 5, 0xFFFFFFFFu, 5, 5},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 s = 0; s < 13; ++s) {
      poke32(0x8022A8F0u + 4 * s, 0x80400000u + 0x100 * s);
      // Each step stub sets mode 16. Exit code 0 leaves that mode alone, while 3 replaces it with
      // 7 and 1, 2 and 0xFFFFFFFF replace it with 5.
      stub(0x80400000u + 0x100 * s, [](u32) { g::wr32(0x802CED8Cu, 16); });
    }
    stub(kLinkIn);
    stub(kEnd3d);
    stub(kLinkOut);
    poke32(kStepWord, c.step);
    poke32(kExitCode, c.exit);
    poke32(kTopMode, 99);
    poke32(0x802CE93Cu, 77);
    ASSERT_TRUE(run(kFrame));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkIn, 0x80400000u + 0x100 * c.ran, kEnd3d, kLinkOut})) << c.step;
    EXPECT_EQ(peek32(kTopMode), c.mode_after) << c.step;
    EXPECT_EQ(peek32(kStepWord), c.step_after) << c.step;
    EXPECT_EQ(peek32(0x802CE93Cu), 77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}
