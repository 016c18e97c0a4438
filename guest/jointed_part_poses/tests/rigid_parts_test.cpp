// The rigid part: an exact copy of the parent's pose (root or part), its
// local values cleared, whatever the root's state, and the release test.
#include "guest/jointed_part_poses/tests/jointed_parts_test.h"

using namespace jointed_test;

namespace {

constexpr u32 kRigid = 0x800E789Cu;

class RigidPartsTest : public JointedTest {};

TEST_F(RigidPartsTest, CopiesTheParentPoseExactly) {
  struct Case {
    bool on_part;
    s16 state;
  } cases[] = {{false, 0}, {false, 2}, {true, 1}, {true, 0}};
  for (const Case& c : cases) {
    SetUp();
    // Coordinates beyond 24 bits pass unchanged; the frames have no
    // symmetric pair, so a transposed copy shows.
    poke32(kRoot + OBJ_WORLD_POS, 0x01234567u);
    poke32(kParentPart + PART_POS + 8, 0xFEDCBA99u);
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.state));
    if (c.on_part) poke16(kPart + PART_PARENT, u16(kParentIdx));
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPart + PART_OFFSET + 4 * i, 0x11111111u);
      poke16(kPart + PART_ANGLES + 2 * i, 0x2222);
      poke32(kPart + JOINTED_NEXT_POS + 4 * i, 0x33333333u);
    }
    go(kRigid);
    if (c.on_part) {
      EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{kParentAt[0], kParentAt[1], s32(0xFEDCBA99u)}));
      EXPECT_EQ(fixture::get_q14(kPart + PART_MATRIX), fixture::kFrameA);
    } else {
      EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{0x01234567, kRootAt[1], kRootAt[2]}));
      EXPECT_EQ(fixture::get_q14(kPart + PART_MATRIX), fixture::kFrameB);
    }
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, 0, 0}));
    EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>{0, 0, 0}));
    EXPECT_EQ(words(kPart + JOINTED_NEXT_POS), (std::vector<s32>(3, 0x33333333)));
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

TEST_F(RigidPartsTest, FlagsFollowRootAndParentAndReleaseStops) {
  struct Case {
    u16 own, root, parent, result;
    bool placed;
  } cases[] = {
      {0x400F, 0x0010, 0x4020, 0x4037, true},  // own 0x4007 kept, 0x0008 dropped; 0x4000 not taken
      {0x0000, 0x8000, 0x0000, 0x8000, false},
      {0x0001, 0x0000, 0x8000, 0x8001, false},
  };
  for (const Case& c : cases) {
    SetUp();
    identity_frames();
    poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke16(kPart + object_pool::REC_FLAGS, c.own);
    poke16(kRoot + object_pool::REC_FLAGS, c.root);
    poke16(kParentPart + object_pool::REC_FLAGS, c.parent);
    poke32(kPart + PART_POS, 0x5A5A5A5Au);
    poke32(kPart + PART_OFFSET, 0x5A5A5A5Au);
    go(kRigid);
    EXPECT_EQ(peek16(kPart + object_pool::REC_FLAGS), c.result);
    EXPECT_EQ(peek32(kPart + PART_POS), c.placed ? 10u : 0x5A5A5A5Au);
    EXPECT_EQ(peek32(kPart + PART_OFFSET), c.placed ? 0u : 0x5A5A5A5Au);
    TearDown();
  }
}

}  // namespace
