// The measured part: the movement measure on the owner's block, the strength
// of three times the measured distance whatever the owner's flags, the z
// angle always 0, no sound and no bursts, and nothing while paused.
#include "guest/emitting_parts/tests/emitting_test.h"

using namespace emitting_test;

namespace {

class MeasuredPartTest : public EmittingTest {};

TEST_F(MeasuredPartTest, MeasureThenEmitThreeTimesTheDistance) {
  struct Case {
    u16 flags;
    u32 moved, strength;
  } cases[] = {{0x0000, 5, 15}, {0x0C00, 5, 15}, {0x0400, 0, 0}, {0x0800, 0x80000001u, 0x80000003u}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_DRAW_FLAGS, c.flags);
    poke16(kOwner + OBJ_TRACK_SELECT, 258);
    poke16(kOwner + OBJ_TRACK_FRAME, 20);
    set3(kParent + PART_POS, {103, 204, 300});
    stub(kMovementMeasure, [&](u32) { g::wr32(g::r(g::A0) + 216, c.moved); });
    run_part(kMeasuredPart);
    const auto m = calls_of(kMovementMeasure);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].a[0], kOwner + 24);
    EXPECT_EQ(m[0].a[1], kPart + PART_POS);
    ASSERT_EQ(emits.size(), 1u);
    EXPECT_EQ(emits[0].point, (vec3{103, 204, 300}));
    EXPECT_EQ(emits[0].id, 0xFFFFFF85u);
    EXPECT_EQ(emits[0].strength, c.strength);
    EXPECT_EQ(count(kMovementSound), 0);
    EXPECT_EQ(count(kPairedSpawn), 0);
    EXPECT_EQ(called_addrs().back(), kDustParticles);
    TearDown();
  }
}

TEST_F(MeasuredPartTest, NoZAngle) {
  struct Case {
    mat9 m;
    size_t atans;
    ang3 want;
  } cases[] = {
      {{3, 4, 5, 0, 0, 0x4000, 6, 7, 8}, 0, {0x4000, 0, 0}},
      {{3, 4, 5, 0, 0, -0x4000, 6, 7, 8}, 0, {-0x4000, 0, 0}},
      {kIdentity, 1, {0, 9, 0}},
      {{4, -3, 5, 3, 4, 0, 0, 0, 0}, 2, {9, 8, 0}},  // case C: x then y, no heading
  };
  for (const auto& c : cases) {
    SetUp();
    identity_frames();
    set9(kParent + PART_MATRIX, c.m);
    atan_results = c.atans == 2 ? std::deque<float>{9.0f, 8.0f} : std::deque<float>{9.0f};
    run_part(kMeasuredPart);
    EXPECT_EQ(atans.size(), c.atans);
    ASSERT_EQ(emits.size(), 1u);
    EXPECT_EQ(emits[0].angles, c.want);
    TearDown();
  }
}

TEST_F(MeasuredPartTest, ItsOwnConstants) {
  identity_frames();
  // The measured part reads its matrix scale and conversions from its own block.
  pokef(kMeasuredConsts, 1.0f / 8192);
  pokef(conversion(kMeasuredConsts, 2), 2.0f);
  track_offset = {1, 0, 0};
  atan_results = {10.0f};
  run_part(kMeasuredPart);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].pos, (vec3{2, 0, 0}));
  ASSERT_EQ(emits.size(), 1u);
  EXPECT_EQ(emits[0].angles[1], 20);
}

TEST_F(MeasuredPartTest, PausedNoMeasureNoEmitter) {
  poke16(prog::kPause, 1);
  run_part(kMeasuredPart);
  EXPECT_EQ(draws.size(), 1u);
  EXPECT_EQ(count(kMovementMeasure), 0);
  EXPECT_TRUE(emits.empty());
}

// Track angles that turn all three axes on frames with no zero, one or
// mirrored element, mirrored or not, on the owner's or the parent part's
// frame, and this member's own constants (the other members' differ): the
// drawn pose, the arctangents and the emitter's angles.
TEST_F(MeasuredPartTest, EveryTermOnTheOwnersOrTheParentsFrame) { check_every_term(kMeasuredPart, 1, true); }

}  // namespace
