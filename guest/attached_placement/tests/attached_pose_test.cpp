// The pose routine: the object update and end test around the pause, the
// free, parent and node cases with the composed rotation and the let-go,
// the object's sound after every pose (also while paused); and the entry
// that sets the pose flag first.
#include "guest/attached_placement/tests/placement_fixture.h"
#include "guest/testing/world_angles.h"

using namespace placement_test;

namespace {

// Runs the pose routine against stubbed callees, then reads the result back from guest memory and
// the recorded calls. The tests loop over tables and call SetUp and TearDown by hand for each row,
// so a row has to make its changes after SetUp, which seeds the record, zeroes update_sets and
// resets the product matrix to the identity.
class AttachedPoseTest : public PlacementTest {};

TEST_F(AttachedPoseTest, UpdateEndAndPause) {
  // The state is the flag word before the run; update_sets holds the bits the update stub ORs into
  // it during the call, so a row can end the object beforehand or from inside the update.
  struct step_case {
    s16 pause, skip;
    u32 key, state, update_sets;
    bool updated;
    u32 state_after;
    s16 skip_after;
    bool released;
  };
  // Bit 0x00010000 lasts one frame: the first row goes from 0x00012000 to 0x00002000. A skip value
  // of 7 drops straight to 0, not to 6. The fifth row starts without flags and ends because the
  // update sets 0x08000000, so the end test has to read the word after the call. The paused row
  // keeps its flags and skip value and is not released, although its end bit is set.
  const step_case cases[] = {
      {0, 0, 1, 0x00012000u, 0, true, 0x00002000u, 0, false},
      {0, 7, 1, 0, 0, false, 0, 0, false},
      {0, 0, 0, 0, 0, false, 0, 0, false},
      {0, 0, 1, 0x08010000u, 0, true, 0x08000000u, 0, true},
      {0, 0, 1, 0, 0x08000000u, true, 0x08000000u, 0, true},
      {1, 7, 1, 0x08010000u, 0, false, 0x08010000u, 7, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(kRec + REC_DESCRIPTOR, c.key);
    poke32(kRec + OBJ_STATE_FLAGS, c.state);
    poke16(kRec + REC_FLAGS, 0x0001);
    update_sets = c.update_sets;
    place(kAttachedPose);
    EXPECT_EQ(count(prog::kObjectUpdate), c.updated ? 1 : 0);
    EXPECT_EQ(peek32(kRec + OBJ_STATE_FLAGS), c.state_after);
    EXPECT_EQ(s16(peek16(kRec + OBJ_SKIP_UPDATE)), c.skip_after);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), c.released ? 0x8001u : 0x0001u);
    if (c.released) {
      // An ended object stops right after the update: no matrix, no sound, and the world position
      // is still SetUp's seed.
      EXPECT_EQ(called_addrs(), c.updated ? std::vector<u32>{prog::kObjectUpdate} : std::vector<u32>{});
      EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{-7, -14, -21}));
    } else {
      EXPECT_EQ(count(prog::kAngleMatrix), 1);
      EXPECT_EQ(words(kRec + OBJ_WORLD_POS), (std::array<s32, 3>{100, 200, 300}));
      ASSERT_EQ(count(kObjectSound), 1);
      EXPECT_EQ(called_addrs().back(), kObjectSound);
      // The sound takes the address of the state flag word, 24 bytes into the record, not the
      // record's own address.
      EXPECT_EQ(calls_of(kObjectSound)[0].a[0], kRec + 24);
      EXPECT_EQ(calls_of(kObjectSound)[0].a[1], kRec + OBJ_WORLD_POS);
    }
    TearDown();
  }
}

TEST_F(AttachedPoseTest, FreeParentNodeAndLetGo) {
  // The parent index decides first: -1, or one past the pool such as 400, means free even with
  // node 7 given. Under parent 5, a node index that is negative, past the pool or equal to the
  // parent's takes the parent path. The node path needs kind 2 and a parent that has not ended;
  // the node's own end bit 0x08000000 changes nothing.
  struct pose_case {
    s16 parent, node;
    u32 parent_state, node_state;
    s16 node_kind;
    std::array<s32, 3> world_pos;
    u32 product_of;  // the frame matrix handed to the product, 0 = none
    std::array<u16, 3> world_angles;
    bool let_go;
  };
  // The world pose seeded by SetUp, which a let-go must leave in place and copy into the local
  // pose.
  const std::array<s32, 3> kOldWorld = {-7, -14, -21};
  const std::array<u16, 3> kOldAngles = {0x700, 0x701, 0x702};
  // The product stub answers a matrix whose third row lies on +y, so that
  // the first angle is 0x4000 and the second comes from the flat triple
  // (parent set 2, node set 13) at the arctangent of (-W2, W0) = (-3, 1).
  const pose_case cases[] = {
      {-1, -1, 0, 0, 2, {100, 200, 300}, 0, {0x100, 0x1234, 0xFF00}, false},
      {400, 7, 0, 0, 2, {100, 200, 300}, 0, {0x100, 0x1234, 0xFF00}, false},  // past the pool: none
      {5, 400, 0, 0, 2, {800, 2100, 3150}, kParent + OBJ_WORLD_MATRIX, {0x4000, 2, 0}, false},
      {5, -1, 0, 0, 2, {800, 2100, 3150}, kParent + OBJ_WORLD_MATRIX, {0x4000, 2, 0}, false},
      {5, 5, 0, 0, 2, {800, 2100, 3150}, kParent + OBJ_WORLD_MATRIX, {0x4000, 2, 0}, false},
      {5, 7, 0, 0, 2, {-1400, -1800, -2999}, kNode + PART_MATRIX, {0x4000, 13, 0}, false},
      {5, 7, 0, 0x08000000u, 2, {-1400, -1800, -2999}, kNode + PART_MATRIX, {0x4000, 13, 0}, false},
      {5, 7, 0, 0, 3, kOldWorld, 0, kOldAngles, true},
      {5, 7, 0x08000000u, 0, 2, kOldWorld, 0, kOldAngles, true},
      {5, -1, 0x08000000u, 0, 2, kOldWorld, 0, kOldAngles, true},
  };
  const mat9 kProduct = {1, 0, 3, 0, 0, 0, 0, 16384, 0};
  for (const auto& c : cases) {
    SetUp();
    product = kProduct;
    attach(c.parent, c.node);
    poke32(kParent + OBJ_STATE_FLAGS, c.parent_state);
    poke32(kNode + OBJ_STATE_FLAGS, c.node_state);
    poke16(kNode + REC_KIND, u16(c.node_kind));
    place(kAttachedPose);
    // The third angle, 0xFF00, is -256 as a signed halfword and so arrives as 0xFFFFFF00. The
    // let-go rows expect this call too.
    EXPECT_EQ(angle_args, (std::vector<std::array<u32, 4>>{{0x100, 0x1234, 0xFFFFFF00u, kRec + OBJ_LOCAL_MATRIX}}));
    EXPECT_EQ(words(kRec + OBJ_WORLD_POS), c.world_pos);
    EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), c.world_angles);
    // The frame is the left operand and the record's local matrix the right; swapping them would
    // generally give another rotation.
    if (c.product_of) {
      ASSERT_EQ(count(prog::kMatrixProduct), 1);
      const auto p = calls_of(prog::kMatrixProduct)[0];
      EXPECT_EQ(p.a[0], c.product_of);
      EXPECT_EQ(p.a[1], kRec + OBJ_LOCAL_MATRIX);
      EXPECT_EQ(p.a[2], kRec + OBJ_WORLD_MATRIX);
      EXPECT_EQ(get(kRec + OBJ_WORLD_MATRIX), kProduct);
      EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{-3, 1}}));
    } else {
      EXPECT_EQ(count(prog::kMatrixProduct), 0);
      EXPECT_TRUE(atan_args.empty());
    }
    if (c.let_go) {
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_INDEX)), -1);
      EXPECT_EQ(s16(peek16(kRec + OBJ_PARENT_PART)), -1);
      EXPECT_EQ(words(kRec + OBJ_LOCAL_POS), kOldWorld);
      EXPECT_EQ(halves(kRec + OBJ_LOCAL_ANGLES), kOldAngles);
      // These are the world matrix's seeds. The angle matrix stub writes the identity to the local
      // matrix, so finding them there shows that the let-go replaced it afterwards.
      const mat9 old = {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78};
      EXPECT_EQ(get(kRec + OBJ_LOCAL_MATRIX), old);
    } else if (!c.product_of) {
      // A free record's world matrix takes over the identity that the stub put in the local one.
      EXPECT_EQ(get(kRec + OBJ_WORLD_MATRIX), kIdentity);
    }
    EXPECT_EQ(count(kObjectSound), 1);
    EXPECT_EQ(count(kTrackTarget) + count(kAngleBlend), 0);
    TearDown();
  }
}

TEST_F(AttachedPoseTest, FlaggedEntrySetsThePoseFlagFirst) {
  // The second pair shows that other bits are kept, the third that a flag already set stays set.
  const std::pair<u32, u32> cases[] = {{0, 0x2000u}, {0x08000001u, 0x08002001u}, {0x2000u, 0x2000u}};
  for (const auto& [before, seen] : cases) {
    SetUp();
    poke32(kRec + OBJ_STATE_FLAGS, before);
    u32 state_seen = 0;
    // Sampling the word inside the call proves the order; a read after the run could not tell
    // whether the flag came first.
    stub(kAttachedPose, [&state_seen](u32) { state_seen = g::rd32(kRec + OBJ_STATE_FLAGS); });
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(kFlaggedAttachedPose));
    ASSERT_EQ(count(kAttachedPose), 1);
    EXPECT_EQ(calls_of(kAttachedPose)[0].a[0], kRec);
    EXPECT_EQ(state_seen, seen);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The parent and the node path with frames and a composed matrix that have
// no zero, one or mirrored element, the two paths' scales and angle sets all
// different (a path that read the other's, or one triple for another,
// stores another pose), and arctangents that answer each call differently.
TEST_F(AttachedPoseTest, EveryTermAndEveryTripleOfBothPaths) {
  const auto& parent_set = fixture::kAngleSetA;
  const auto& node_set = fixture::kAngleSetB;
  // SetUp's scales are 4/65536 and 8/65536, so a leftover default shows up as well as a swapped
  // one.
  const float parent_scale = 3.0f / 65536.0f, node_scale = 5.0f / 65536.0f;
  fixture::q14_matrix node_frame;
  // With the signs reversed, a path that read the other's matrix would turn the local offset the
  // opposite way.
  for (size_t e = 0; e < 9; ++e) node_frame[e] = s16(-fixture::kFrameB[e]);
  const std::vector<float>& answers = fixture::kAtanAnswers;
  const std::array<s32, 3> local = {1237, -2081, 733};
  for (bool on_node : {false, true}) {
    SetUp();
    const auto& p = kPoseParentAngles;
    const auto& n = kPoseNodeAngles;
    fixture::put_consts(p.flat, p.second, p.first, p.third, parent_set);
    fixture::put_consts(n.flat, n.second, n.first, n.third, node_set);
    pokef(kPoseParentScale, parent_scale);
    pokef(kPoseNodeScale, node_scale);
    fixture::put(kParent + OBJ_WORLD_MATRIX, fixture::kFrameB);
    fixture::put(kNode + PART_MATRIX, node_frame);
    for (u32 j = 0; j < 3; ++j) poke32(kRec + OBJ_LOCAL_POS + 4 * j, u32(local[j]));
    // The product stub answers this matrix whatever it is given, so the expected angles come from
    // kFrameA and the position from the path's frame.
    for (size_t e = 0; e < 9; ++e) product[e] = fixture::kFrameA[e];
    // The stub takes one answer per call from the front and falls back to 1 once they run out.
    atan_results = {answers.begin(), answers.end()};
    attach(5, on_node ? 7 : -1);
    place(kAttachedPose);
    const auto& frame = on_node ? node_frame : fixture::kFrameB;
    const std::array<s32, 3> origin = words(on_node ? kNode + PART_POS : kParent + OBJ_WORLD_POS);
    EXPECT_EQ(words(kRec + OBJ_WORLD_POS),
              fixture::part_position(local, frame, origin, on_node ? node_scale : parent_scale))
        << on_node;
    const auto want = fixture::world_angles(fixture::kFrameA, answers, on_node ? node_set : parent_set);
    EXPECT_EQ(fixture::asked(atan_args), want.asked) << on_node;
    EXPECT_EQ(halves(kRec + OBJ_WORLD_ANGLES), want.angles) << on_node;
    TearDown();
  }
}

}  // namespace
