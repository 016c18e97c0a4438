// The three world transforms: the object update and end test around the
// pause, the free, parent and node cases with the let-go, the yaw and mode
// handed to the aim step, the roll after it in the first copy only; and the
// installers.
#include "guest/attached_placement/tests/placement_fixture.h"

using namespace placement_test;

namespace {

class AttachedTransformsTest : public PlacementTest {};

TEST_F(AttachedTransformsTest, UpdateEndAndPause) {
  struct step_case {
    s16 pause, skip;
    u32 key, state, update_sets;
    bool updated;
    u32 state_after;
    s16 skip_after;
    bool released, placed, handed_on;
  };
  const step_case cases[] = {
      {0, 0, 1, 0x00010001u, 0, true, 0x00000001u, 0, false, true, true},
      {0, 5, 1, 0, 0, false, 0, 0, false, true, true},  // one update left out
      {0, 0, 0, 0, 0, false, 0, 0, false, true, true},  // no key word
      {0, 0, 1, 0x08010000u, 0, true, 0x08000000u, 0, true, false, false},
      {0, 0, 1, 0, 0x08000000u, true, 0x08000000u, 0, true, false, false},   // ended by the update
      {1, 5, 1, 0x08010000u, 0, false, 0x08010000u, 5, false, true, false},  // paused: placed only
      {0, 0, 1, 0x80000000u, 0, true, 0x80000000u, 0, false, true, false},   // link-fed: no hand-over
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(kRec + REC_DESCRIPTOR, c.key);
    poke32(kRec + OBJ_STATE_FLAGS, c.state);
    poke16(kRec + REC_FLAGS, 0x0001);
    update_sets = c.update_sets;
    place(kRollingTransform);
    EXPECT_EQ(count(prog::kObjectUpdate), c.updated ? 1 : 0);
    if (c.updated) {
      EXPECT_EQ(calls_of(prog::kObjectUpdate)[0].a[0], kRec + 24);
    }
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.state_after);
    EXPECT_EQ(s16(peek16(kRec + OBJ_SKIP_UPDATE)), c.skip_after);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0x8001u : 0x0001u);
    EXPECT_EQ(count(kAngleBlend), c.placed ? 1 : 0);
    EXPECT_EQ(count(prog::kAngleMatrix), c.placed ? 1 : 0);
    EXPECT_EQ(words(kRec + OBJ_WORLD_POS),
              c.placed ? (std::array<s32, 3>{100, 200, 300}) : (std::array<s32, 3>{-7, -14, -21}));
    EXPECT_EQ(count(kTrackTarget), c.handed_on ? 1 : 0);
    EXPECT_EQ(count(kRollResponse), c.handed_on ? 1 : 0);
    TearDown();
  }
}

TEST_F(AttachedTransformsTest, FreeParentNodeAndLetGo) {
  struct attach_case {
    s16 parent, node;
    u32 parent_state, node_state;
    s16 node_kind;
    std::array<s32, 3> world_pos;
    std::array<u16, 3> world_angles;
    bool let_go;
    u32 yaw;
    std::vector<std::pair<float, float>> atan;
  };
  const std::array<s32, 3> kOldWorld = {-7, -14, -21};
  const std::array<u16, 3> kOldAngles = {0x700, 0x701, 0x702};
  const attach_case cases[] = {
      // Free: the world pose is the local one, the yaw the local y-angle.
      {-1, -1, 0, 0, 2, {100, 200, 300}, {0x100, 0x1234, 0xFF00}, false, 0x1234, {}},
      {-1, 7, 0, 0, 2, {100, 200, 300}, {0x100, 0x1234, 0xFF00}, false, 0x1234, {}},
      // A parent index past the pool's end counts as none.
      {400, 7, 0, 0, 2, {100, 200, 300}, {0x100, 0x1234, 0xFF00}, false, 0x1234, {}},
      // Parent: x = -200 + 1000, y = 100 + 2000, z = 300 / 2 + 3000; angles
      // by the parent triples (second = 3); yaw from the parent's (N6, N8).
      {5, -1, 0, 0, 2, {800, 2100, 3150}, {0, 3, 0}, false, 11, {{0, 16384}, {0, 8192}}},
      {5, 5, 0, 0, 2, {800, 2100, 3150}, {0, 3, 0}, false, 11, {{0, 16384}, {0, 8192}}},
      {5, 400, 0, 0, 2, {800, 2100, 3150}, {0, 3, 0}, false, 11, {{0, 16384}, {0, 8192}}},
      // Node (scale doubled): z = 300 / 8192 - 3000 = -2999.96, toward zero;
      // angles by the node triples (second = 17); yaw from its +0xC8, +0xCC.
      {5, 7, 0, 0, 2, {-1400, -1800, -2999}, {0, 17, 0}, false, 11, {{0, 16384}, {0, 1}}},
      {5, 7, 0, 0x08000000u, 2, {-1400, -1800, -2999}, {0, 17, 0}, false, 11, {{0, 16384}, {0, 1}}},
      // Let go: node of another kind, parent ended (with or without a node).
      {5, 7, 0, 0, 3, kOldWorld, kOldAngles, true, 0x1234, {}},
      {5, 7, 0x08000000u, 0, 2, kOldWorld, kOldAngles, true, 0x1234, {}},
      {5, -1, 0x08000000u, 0, 2, kOldWorld, kOldAngles, true, 0x1234, {}},
  };
  for (const auto& c : cases) {
    SetUp();
    attach(c.parent, c.node);
    poke32(kParent + OBJ_STATE_FLAGS, c.parent_state);
    poke32(kNode + OBJ_STATE_FLAGS, c.node_state);
    poke16(kNode + REC_KIND, u16(c.node_kind));
    place(kTurningTransform);
    EXPECT_EQ(angle_args, (std::vector<std::array<u32, 4>>{{0x100, 0x1234, 0xFFFFFF00u, kRec + OBJ_LOCAL_MATRIX}}));
    EXPECT_EQ(words(kRec + OBJ_WORLD_POS), c.world_pos);
    EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), c.world_angles);
    EXPECT_EQ(atan_args, c.atan);
    if (c.let_go) {
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), -1);
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_PART)), -1);
      EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), kOldWorld);
      EXPECT_EQ(halves(kRec + OBJ_LOCAL_ANGLES), kOldAngles);
      const mat9 old = {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78};
      EXPECT_EQ(get(kRec + OBJ_LOCAL_MATRIX), old);
      EXPECT_EQ(get(kRec + OBJ_WORLD_MATRIX), old);
    } else {
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), c.parent);
      EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), (std::array<s32, 3>{100, 200, 300}));
      // The world rotation is the record's own, never the product.
      EXPECT_EQ(get(kRec + OBJ_WORLD_MATRIX), kIdentity);
    }
    ASSERT_EQ(count(kTrackTarget), 1);
    const auto call = calls_of(kTrackTarget)[0];
    EXPECT_EQ(call.a[0], kRec);
    EXPECT_EQ(call.a[1], c.yaw);
    TearDown();
  }
}

TEST_F(AttachedTransformsTest, EachCopyItsBlockModeAndRoll) {
  struct copy_case {
    u32 routine, block, mode;
    bool roll;
  };
  const copy_case cases[] = {
      {kRollingTransform, kRollingBlock, 2, true},
      {kTurningTransform, kTurningBlock, 1, false},
      {kAimingTransform, kAimingBlock, 2, false},
  };
  for (const auto& c : cases) {
    SetUp();
    // Only the copy's own block holds constants.
    for (u32 a = 0x802C2004u; a < 0x802C2160u; a += 4) poke32(a, 0);
    write_block(c.block);
    attach(5, -1);
    place(c.routine);
    EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{800, 2100, 3150}));
    EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 2), 3u);
    ASSERT_EQ(count(kTrackTarget), 1);
    EXPECT_EQ(calls_of(kTrackTarget)[0].a[1], 11u);
    EXPECT_EQ(calls_of(kTrackTarget)[0].a[2], c.mode);
    EXPECT_EQ(count(kRollResponse), c.roll ? 1 : 0);
    if (c.roll) {
      EXPECT_EQ(calls_of(kRollResponse)[0].a[0], kRec);
      EXPECT_EQ(called_addrs().back(), kRollResponse);
    }
    TearDown();
  }
}

TEST_F(AttachedTransformsTest, InstallersPrepareAndRunTheirCopy) {
  struct installer_case {
    u32 installer, transform;
  };
  const installer_case cases[] = {
      {kRollingInstaller, kRollingTransform},
      {kTurningInstaller, kTurningTransform},
      {kAimingInstaller, kAimingTransform},
  };
  for (const auto& c : cases) {
    SetUp();
    fill(kRec, 696, 0xAA);
    u32 handler_seen = 0;
    stub(c.transform, [&handler_seen](u32) { handler_seen = g::rd32(kRec + REC_HANDLER); });
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(c.installer), cost(20, 1));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    ASSERT_EQ(count(c.transform), 1);
    EXPECT_EQ(calls_of(c.transform)[0].a[0], kRec);
    EXPECT_EQ(handler_seen, c.transform);
    for (u32 o : {14u, 16u, 18u, 20u}) EXPECT_EQ(peek16(kRec + o), 0u) << o;
    EXPECT_EQ(peek32(kRec + 0x80), 0u);
    EXPECT_EQ(peek16(kRec + 0xB0), 0xFFFFu);
    for (u32 o : {0xB4u, 0xB8u, 0xBCu}) EXPECT_EQ(peek32(kRec + o), 0u) << o;
    // Neighbours untouched.
    for (u32 o : {12u, 22u, 0x7Eu, 0x84u, 0xB2u, 0xC0u}) EXPECT_EQ(peek16(kRec + o), 0xAAAAu) << o;
    TearDown();
  }
}

}  // namespace
