// The part with no track: flags, the cleared local pose, the parent's (or
// the root's) pose copied as it stands, and the draw whatever the model.
#include "guest/tracked_model_parts/tests/part_fixture.h"

using namespace part_fixture;

namespace {

class RigidPartTest : public PartTest {
 protected:
  bool go() {
    g::r(g::A0, part);
    return run(kRigidPart);
  }
};

// Every case calls SetUp and TearDown itself so that no record or logged call carries over, and
// the released path needs its own TearDown before it continues.
TEST_F(RigidPartTest, TakesItsParentsPoseAndIsDrawn) {
  struct rigid_case {
    bool parent_is_root;
    u16 root_flags, parent_flags;
    s16 model;
    // Written to the root's draw flags, not the part's; nonzero here means the alternate builder
    // is expected.
    u16 part_flags;  // root +282
    u16 merged;
    bool posed;
  };
  // The part's own flags start at 0x4003. A parent's 0x0107 adds only 0x0100, its bits 0-2 being
  // left out, which gives 0x4103; bit 15 from either the root or the parent gives 0xC003 and ends
  // the work there.
  const rigid_case cases[] = {
      {true, 0x0010, 0, 300, 0, 0x4013, true},
      {false, 0x0000, 0x0107, 5, 0, 0x4103, true},        // a model below 128 is drawn too
      {false, 0x0000, 0x0000, -3, 0x0200, 0x4003, true},  // the second builder
      {false, 0x8000, 0x0000, 300, 0, 0xC003, false},     // released: nothing else
      {false, 0x0000, 0x8000, 300, 0, 0xC003, false},
  };
  const matrix root_m = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const matrix parent_m = {-1, -2, -3, -4, -5, -6, -7, -8, -9};
  for (const auto& c : cases) {
    SetUp();
    // The fixture links the part to the root as its parent, so only the other cases rewrite the
    // link.
    if (!c.parent_is_root) poke16(part + PART_PARENT, kParent);
    poke16(part + object_pool::REC_FLAGS, 0x4003);
    poke16(root + object_pool::REC_FLAGS, c.root_flags);
    poke16(parent + object_pool::REC_FLAGS, c.parent_flags);
    poke16(part + PART_MODEL, u16(c.model));
    poke16(root + OBJ_DRAW_FLAGS, c.part_flags);
    poke16(root + OBJ_FRAME_STATE, 0);  // not read
    poke16(prog::kPause, 1);            // not read
    write(root + OBJ_WORLD_MATRIX, root_m);
    write(parent + PART_MATRIX, parent_m);
    // Differs from parent_m, so a copy taken from the aim matrix would fail the matrix check.
    write(parent + PART_AIM_MATRIX, kIdentity);
    put(parent + PART_POS, {5, 6, 7});
    // Stale nonzero values: a posed part must overwrite them, a released one must leave offset and
    // position as they are.
    put(part + PART_OFFSET, {1, 2, 3});
    for (u32 i = 0; i < 3; ++i) poke16(part + PART_ANGLES + 2 * i, 0x123);
    put(part + PART_POS, {-1, -1, -1});
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(part + object_pool::REC_FLAGS), c.merged);
    if (!c.posed) {
      EXPECT_EQ(get(part + PART_OFFSET), (vec{1, 2, 3}));
      EXPECT_EQ(get(part + PART_POS), (vec{-1, -1, -1}));
      EXPECT_TRUE(calls().empty());
      TearDown();
      continue;
    }
    EXPECT_EQ(get(part + PART_OFFSET), (vec{0, 0, 0}));
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(part + PART_ANGLES + 2 * i), 0u);
    // The root's position comes from the fixture's SetUp.
    EXPECT_EQ(get(part + PART_POS), c.parent_is_root ? (vec{1000, -2000, 30}) : (vec{5, 6, 7}));
    EXPECT_EQ(read(part + PART_MATRIX), c.parent_is_root ? root_m : parent_m);
    const u32 b = c.part_flags ? kModelPacketAlt : kModelPacket;
    ASSERT_EQ(count(b), 1);
    EXPECT_EQ(draws(), 1);
    // The model halfword is sign-extended, so -3 arrives as 0xFFFFFFFD.
    EXPECT_EQ(calls_of(b)[0].a[0], u32(s32(c.model)));
    EXPECT_EQ(calls_of(b)[0].a[1], part + PART_POS);
    EXPECT_EQ(calls_of(b)[0].a[2], part + PART_MATRIX);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
