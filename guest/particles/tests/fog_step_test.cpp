// The fog and depth-cue transition step: shares toward the target with
// truncation, the K5M1 colour writes, the K7B3 calls, the count, idle and
// paused frames.
#include <gtest/gtest.h>

#include "guest/particles/particles.h"
#include "guest/testing/routine_test.h"

using namespace particles;

namespace {

class FogStepTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kFlagSet);
    stub(kDepthCueLoad);
  }
  void colour(u32 rec, u16 r, u16 g_, u16 b) {
    poke16(rec, r);
    poke16(rec + 2, g_);
    poke16(rec + 4, b);
  }
  void step() { ASSERT_TRUE(run(0x80098250u)); }
};

TEST_F(FogStepTest, StepsReachTheTargetWithTruncatedShares) {
  colour(kFogTarget, 100, 0, 0x7FC0);
  colour(kFogCurrent, 0, 100, 0x7FC0);
  poke16(kFogTarget + 6, 0x1FFF);
  poke16(kFogCurrent + 6, 0);
  poke16(kFogTarget + 6 + 510, 5);
  poke16(kFogCurrent + 6 + 510, 0xFFFF);
  poke16(kFogTarget + 6 + 512, 0xABCD);  // past the table: not touched
  poke16(kFogCurrent + 6 + 512, 0x1111);
  poke32(kFogFrames, 3);
  const std::vector<std::vector<u16>> want = {
      {33, 67, 0x7FC0, 0xAAA, 0xAAAC}, {66, 34, 0x7FC0, 0x1554, 0x5559}, {100, 0, 0x7FC0, 0x1FFF, 5}};
  for (int k = 0; k < 3; ++k) {
    routine_test::writes.clear();
    step();
    EXPECT_EQ((std::vector<u16>{peek16(kFogCurrent), peek16(kFogCurrent + 2), peek16(kFogCurrent + 4),
                                peek16(kFogCurrent + 6), peek16(kFogCurrent + 6 + 510)}),
              want[k]);
    EXPECT_EQ(chip_writes(),
              (std::vector<chip_write>{
                  {kFogRed, 2, u32(want[k][0] >> 8)}, {kFogGreen, 2, u32(want[k][1] >> 8)}, {kFogBlue, 2, 0x7F}}));
    EXPECT_EQ(peek32(kFogFrames), u32(2 - k));
  }
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kFlagSet, kDepthCueLoad, kFlagSet, kDepthCueLoad, kFlagSet, kDepthCueLoad}));
  EXPECT_EQ(calls()[1].a[0], kFogCurrent + 6);
  EXPECT_EQ(peek16(kFogCurrent + 6 + 512), 0x1111);
  routine_test::writes.clear();
  step();  // idle now
  EXPECT_TRUE(chip_writes().empty());
  EXPECT_EQ(calls().size(), 6u);
  EXPECT_EQ(peek32(kFogFrames), 0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Colours whose 8.8 values pass 0x100 in every component, so each register
// gets the integer part of its own component: one step of two frames moves
// red 0x1000 -> 0x3456 by 0x122B to 0x222B, green 0x4321 -> 0x0101 down by
// 0x2110 to 0x2211 and blue 0x0200 -> 0xF000 by 0x7700 to 0x7900.
TEST_F(FogStepTest, EachRegisterTakesTheHighByteOfItsComponent) {
  colour(kFogTarget, 0x3456, 0x0101, 0xF000);
  colour(kFogCurrent, 0x1000, 0x4321, 0x0200);
  poke32(kFogFrames, 2);
  step();
  EXPECT_EQ((std::vector<u16>{peek16(kFogCurrent), peek16(kFogCurrent + 2), peek16(kFogCurrent + 4)}),
            (std::vector<u16>{0x222B, 0x2211, 0x7900}));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{kFogRed, 2, 0x22}, {kFogGreen, 2, 0x22}, {kFogBlue, 2, 0x79}}));
}

TEST_F(FogStepTest, IdleOrPausedFramesWriteNothing) {
  struct hold_case {
    s32 frames;
    s16 pause;
  };
  for (const auto& c : std::vector<hold_case>{{0, 0}, {-4, 0}, {2, 1}, {2, -1}}) {
    SetUp();
    colour(kFogTarget, 0x1000, 0x2000, 0x3000);
    poke32(kFogFrames, u32(c.frames));
    poke16(kPause, u16(c.pause));
    step();
    EXPECT_TRUE(chip_writes().empty());
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek16(kFogCurrent), 0);
    EXPECT_EQ(peek32(kFogFrames), u32(c.frames));
    TearDown();
  }
}

}  // namespace
