// The follow part: the owner's display decides between play and draw, pose
// without a draw, and riding rigidly on the parent (also for a model below
// 128); the open of command 1 happens either way.
#include "guest/requested_part_draws/tests/part_draw_test.h"

using namespace part_draw_test;

namespace {

class FollowPartTest : public PartDrawTest {};

TEST_F(FollowPartTest, DisplayAndModel) {
  const mat9 base{0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
  struct Case {
    s16 display, model;
    bool on_owner;
    s32 y;
    bool follows, drawn;
  } cases[] = {
      {0, 200, false, 5, false, true}, {-2, 200, false, 5, false, false},    {-1, 200, false, 5, true, false},
      {-3, 200, true, 5, true, false}, {-32768, 200, false, 5, true, false}, {0, 127, false, 5, true, false},
      {0, 127, true, 5, true, false},  {0, 200, false, -1, false, true},
  };
  for (const auto& c : cases) {
    SetUp();
    identity_frames();
    poke16(kOwner + OBJ_FRAME_STATE, 1);
    poke16(kOwner + OBJ_DRAW_SELECT, u16(c.display));
    poke16(kPart + PART_MODEL, u16(c.model));
    if (c.on_owner) poke16(kPart + PART_PARENT, 21);
    set3(kOwner + OBJ_WORLD_POS, {1000, c.y, 3000});
    set3(kParent + PART_POS, {-1000, c.y, -3000});
    set9(kOwner + OBJ_WORLD_MATRIX, base);
    set9(kParent + PART_MATRIX, base);
    set3(kPart + PART_OFFSET, {9, 9, 9});
    track_offset = {3, 0, 0};
    track_angles = {0, 0, 0};
    for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, 0x1111);
    run_part(kFollowPart);
    EXPECT_EQ(count(kTrackOpen), 1);
    EXPECT_EQ(count(kTrackEval), c.follows ? 0 : 1);
    const vec3 base_pos = c.on_owner ? vec3{1000, c.y, 3000} : vec3{-1000, c.y, -3000};
    if (c.follows) {
      EXPECT_EQ(get3(kPart + PART_OFFSET), (vec3{0, 0, 0}));
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kPart + PART_ANGLES + 2 * i), 0u);
      EXPECT_EQ(get3(kPart + PART_POS), base_pos);
    } else {
      // Offset (3, 0, 0) along the base's row 0 = (0, 1, 0).
      EXPECT_EQ(get3(kPart + PART_POS), (vec3{base_pos[0], base_pos[1] + 3, base_pos[2]}));
    }
    EXPECT_EQ(get9(kPart + PART_MATRIX), base);
    ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.display << " " << c.model;
    if (c.drawn) {
      EXPECT_EQ(draws[0].model, c.y + 3 < 0 ? 300u : 200u);
    }
    TearDown();
  }
}

// Riding rigidly copies the frame of the part's own parent: the owner's when
// it hangs on the owner, else the parent part's, on frames that differ in
// every element, for both ways into the rigid path.
TEST_F(FollowPartTest, RigidRideCopiesTheFrameOfItsOwnParent) {
  struct Case {
    s16 display, model;
    bool on_owner;
  } cases[] = {{-1, 200, false}, {-1, 200, true}, {0, 127, false}, {0, 127, true}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_FRAME_STATE, 1);
    poke16(kOwner + OBJ_DRAW_SELECT, u16(c.display));
    poke16(kPart + PART_MODEL, u16(c.model));
    if (c.on_owner) poke16(kPart + PART_PARENT, 21);
    set3(kPart + PART_OFFSET, {9, -9, 9});
    for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, 0x1111);
    set9(kPart + PART_MATRIX, {7, 7, 7, 7, 7, 7, 7, 7, 7});
    run_part(kFollowPart);
    EXPECT_EQ(get3(kPart + PART_POS), c.on_owner ? kOwnerAt : kParentAt) << c.display << " " << c.on_owner;
    EXPECT_EQ(get9(kPart + PART_MATRIX), (c.on_owner ? mat9(fixture::kFrameB) : mat9(fixture::kFrameA)))
        << c.display << " " << c.on_owner;
    EXPECT_EQ(get3(kPart + PART_OFFSET), (vec3{0, 0, 0}));
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kPart + PART_ANGLES + 2 * i), 0u);
    EXPECT_TRUE(draws.empty());
    TearDown();
  }
}

TEST_F(FollowPartTest, LowModelAndBuilder) {
  struct Case {
    s32 y;
    u16 flags;
    u32 model, builder;
  } cases[] = {{-1, 0, 300, kModelPacket}, {0, 0x0200, 200, kModelPacketAlt}, {-1, 0x0200, 300, kModelPacketAlt}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kOwner + OBJ_DRAW_FLAGS, c.flags);
    set3(kParent + PART_POS, {0, c.y, 0});
    run_part(kFollowPart);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].model, c.model);
    EXPECT_EQ(draws[0].builder, c.builder);
    TearDown();
  }
}

// Track angles that turn all three axes on frames with no zero, one or
// mirrored element, and this routine's own matrix scale (the other two
// routines' differ): the pose on the owner's and on the parent part's frame.
TEST_F(FollowPartTest, EveryTermOfThePoseOnEitherFrame) { check_every_term(kFollowPart, kScaleOf[2]); }

}  // namespace
