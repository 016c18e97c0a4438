// The height part: its state machine's four tests in order, with the
// inclusive arming height and y <= 0, the bursts it sets off, the low
// model below the low height, and no machine on a reset or a release.
#include "guest/requested_part_draws/tests/part_draw_test.h"

using namespace part_draw_test;

namespace {

class HeightPartTest : public PartDrawTest {
 protected:
  void SetUp() override {
    PartDrawTest::SetUp();
    pokef(kArmHeight, 100.0f);
    pokef(kLowHeight, 50.0f);
  }
};

TEST_F(HeightPartTest, StateMachine) {
  struct Case {
    s16 state;
    s32 y;
    u16 track;
    float arm;
    s16 want;
    int pair, single;
  } cases[] = {
      {0, 100, 0, 100, 1, 0, 0},  // arming height inclusive
      {0, 99, 0, 100, 0, 0, 0},
      {0, 100, 562, 100, 2, 0, 0},  // 0 to 2 in one call
      {0, 100, 562 | 0xFC00, 100, 2, 0, 0},
      {1, 1, 0, 100, 1, 0, 0},
      {1, 0, 0, 100, 0, 0, 1},  // comes down: one single burst
      {1, -7, 561, 100, 0, 0, 1},
      {1, 0, 562, 100, 100, 1, 0},  // to 2, then down: the pair
      {2, 0, 0, 100, 100, 1, 0},
      {2, 1, 0, 100, 2, 0, 0},
      {100, 0, 562, -1, 100, 0, 0},  // final
      {0, 0, 0, -1, 0, 0, 1},        // armed at 0 >= -1, then down at once
      {0, -1, 0, -1, 0, 0, 1},       // -1 <= -1 arms it, then down at once
      {0, -2, 0, -1, 0, 0, 0},       // below the arming height: nothing
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kArmHeight, c.arm);
    poke16(kPart + HEIGHT_PART_STATE, u16(c.state));
    poke16(kOwner + OBJ_TRACK_SELECT, c.track);
    set3(kParent + PART_POS, {11, c.y, 13});
    run_part(kHeightPart);
    EXPECT_EQ(s16(peek16(kPart + HEIGHT_PART_STATE)), c.want) << c.state << " " << c.y << " " << c.track;
    const auto pairs = calls_of(kViewTurnedPair);
    const auto singles = calls_of(kViewTurnedSingle);
    ASSERT_EQ(int(pairs.size()), c.pair);
    ASSERT_EQ(int(singles.size()), c.single);
    if (c.pair) {
      EXPECT_EQ(pairs[0].a[0], kPart);
    }
    if (c.single) {
      EXPECT_EQ(singles[0].a[0], kPart);
    }
    TearDown();
  }
}

TEST_F(HeightPartTest, LowModelAndNoModel) {
  struct Case {
    s32 y;
    s16 model, alt;
    s32 want;  // -1 nothing drawn
  } cases[] = {{49, 200, 300, 300}, {50, 200, 300, 200}, {-5, 200, 127, 200}, {-5, 127, 300, -1}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_MODEL, u16(c.model));
    poke16(kPart + PART_MODEL_ALT, u16(c.alt));
    poke16(kPart + HEIGHT_PART_STATE, 1);
    set3(kParent + PART_POS, {0, c.y, 0});
    run_part(kHeightPart);
    ASSERT_EQ(draws.size(), c.want < 0 ? 0u : 1u);
    if (c.want >= 0) {
      EXPECT_EQ(draws[0].model, u32(c.want));
    }
    // The machine runs whether drawn or not.
    EXPECT_EQ(count(kViewTurnedSingle), c.y <= 0 ? 1 : 0);
    TearDown();
  }
}

TEST_F(HeightPartTest, NoMachineOnResetOrRelease) {
  struct Case {
    s16 command;
    u16 parent_flags;
  } cases[] = {{0, 0}, {2, 0x8000}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, u16(c.command));
    poke16(kParent + REC_FLAGS, c.parent_flags);
    poke16(kPart + HEIGHT_PART_STATE, 2);
    set3(kParent + PART_POS, {0, -5, 0});
    run_part(kHeightPart);
    EXPECT_EQ(peek16(kPart + HEIGHT_PART_STATE), 2u);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

// Track angles that turn all three axes on frames with no zero, one or
// mirrored element, and this routine's own matrix scale (the other two
// routines' differ): the pose on the owner's and on the parent part's frame.
TEST_F(HeightPartTest, EveryTermOfThePoseOnEitherFrame) { check_every_term(kHeightPart, kScaleOf[1]); }

}  // namespace
