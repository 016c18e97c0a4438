// The attached-object handler: the update gate and release, the local
// matrix, the choice of carrier with the free and detach copies, the world
// angles from an Rz.Rx.Ry world matrix with each copy's literals, and the
// model drawn with the builder that the flags select.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/carried_objects/tests/carried_test.h"
#include "guest/testing/pool_bounds.h"

using namespace carried_test;

namespace {
// The local, world, parent and part placements all hold different numbers, so an expected value
// shows which of them the handler copied or combined. Tests that need a carrier name it through
// carried().
class AttachedObjectTest : public CarriedTest {
 protected:
  void SetUp() override {
    CarriedTest::SetUp();
    // Site literals: copy 1 S = 1, 2, 3, 4; copy 2 S = 5, 6, 7, 8 (D 1, T 32768).
    for (u32 i = 0; i < 4; ++i) {
      set_ang(kAttachedParentConv + 12 * i, float(1 + i), 1, 32768);
      set_ang(kAttachedPartConv + 12 * i, float(5 + i), 1, 32768);
    }
    // Matrices hold 1 as 0x4000, so a scale of 1/16384 brings a rotated offset back to whole
    // position units.
    poke32(kAttachedParentK, f32(1.0f / 16384));
    poke32(kAttachedPartK, f32(1.0f / 16384));
    set3(parent + OBJ_WORLD_POS, {1000, 2000, 3000});
    // With this quarter turn the local offset {5, 6, 7} becomes {7, 6, -5}, which added to the
    // parent's position gives {1007, 2006, 2995}. The part's half turn below gives {-5, 6, -7} and
    // so {-1005, -1994, -3007}.
    put_matrix(parent + OBJ_WORLD_MATRIX, rot_yxz(0, 0x4000, 0));
    set3(part + PART_POS, {-1000, -2000, -3000});
    put_matrix(part + PART_MATRIX, rot_yxz(0, 0x8000, 0));
    poke16(part + REC_KIND, 2);
    set3(rec + OBJ_LOCAL_POS, {5, 6, 7});
    // The old world placement is chosen to match nothing the handler would compute. It stays only
    // if the transform is skipped, and it turns up in the local fields only after a detach.
    set3(rec + OBJ_WORLD_POS, {71, 72, 73});
    set_ang3(rec + OBJ_WORLD_ANGLES, {0xC000, 0x8001, 3});
    put_matrix(rec + OBJ_WORLD_MATRIX, {1, -2, 3, -4, 5, -6, 7, -8, 9});
    // With every arctangent answered by 1, D at 1 and T at 32768, a converted angle equals the S
    // of its triple. An angle of 6 therefore names the second triple of the part copy.
    arctan_answers = {1, 1, 1, 1};
  }
  void run_attached() { ASSERT_TRUE(run_handler(kAttachedObject)); }
  void carried(s16 p, s16 q) {
    poke16(rec + OBJ_PARENT_INDEX, u16(p));
    poke16(rec + OBJ_PARENT_PART, u16(q));
  }
};
}  // namespace

// A release needs both OBJF_REMOVE and an unpaused game, and it ends the call before the transform
// and the draw. Pause holds back the update, the skip countdown and the clearing of
// OBJF_ONE_FRAME, yet the object is still placed and drawn.
TEST_F(AttachedObjectTest, UpdateGateAndRelease) {
  struct Case {
    bool paused;
    u32 mode;
    s16 skip;
    u32 behaviour;
    int updates;
    bool released, fresh, transformed;
    s16 skip_after;
  } cases[] = {
      {false, 0, 0, 1, 1, false, false, true, 0},         {false, 0, 1, 1, 0, false, false, true, 0},
      {false, 0, 0, 0, 0, false, false, true, 0},         {false, OBJF_REMOVE, 0, 0, 0, true, false, false, 0},
      {true, OBJF_REMOVE, 2, 1, 0, false, true, true, 2},
  };
  for (const auto& c : cases) {
    // gtest has already run SetUp once before the body, and each case runs it again to start from
    // fresh records. SetUp and TearDown must therefore bear being repeated.
    SetUp();
    poke16(kPause, c.paused);
    poke32(rec + OBJ_STATE_FLAGS, c.mode | OBJF_ONE_FRAME);
    poke16(rec + OBJ_SKIP_UPDATE, u16(c.skip));
    poke32(rec + REC_DESCRIPTOR, c.behaviour);
    poke16(rec + OBJ_MODEL, 200);
    run_attached();
    EXPECT_EQ(count(kObjectUpdate), c.updates);
    EXPECT_EQ(peek16(rec + REC_FLAGS), c.released ? 0x8000 : 0);
    EXPECT_EQ((peek32(rec + OBJ_STATE_FLAGS) & OBJF_ONE_FRAME) != 0, c.fresh);
    EXPECT_EQ(h(OBJ_SKIP_UPDATE), c.skip_after);
    EXPECT_EQ(count(kAngleMatrix), c.transformed ? 1 : 0);
    EXPECT_EQ(draws.size(), c.transformed ? 1u : 0u);
    // No carrier is set here, so a transformed object simply takes its local position {5, 6, 7}.
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (c.transformed ? vec3{5, 6, 7} : vec3{71, 72, 73}));
    TearDown();
  }
}

TEST_F(AttachedObjectTest, UpdateThatAsksForReleaseEndsTheCall) {
  poke32(rec + REC_DESCRIPTOR, 1);
  // The flag is raised from inside the update, after the handler's first chance to see it. The
  // release is reached only if the flags are read again from the record when the update returns.
  on_update = [this] { poke32(rec + OBJ_STATE_FLAGS, peek32(rec + OBJ_STATE_FLAGS) | OBJF_REMOVE); };
  run_attached();
  EXPECT_EQ(peek16(rec + REC_FLAGS), 0x8000);
  EXPECT_EQ(count(kAngleMatrix), 0);
}

// A part index that is negative, equal to the parent index or past the pool means the parent
// itself carries. Any other part must be of kind 2. A parent marked for removal, or a part of
// another kind, detaches the object, while a missing parent makes the part index irrelevant.
TEST_F(AttachedObjectTest, CarrierIsChosenByTheTwoIndices) {
  enum Way { FREE, PARENT, PART, DETACH };
  struct Case {
    s16 p, q;
    u32 parent_mode;
    s16 kind;
    Way way;
  } cases[] = {
      {-1, 5, 0, 2, FREE},
      {3, 3, 0, 2, PARENT},
      {3, -1, 0, 2, PARENT},
      {3, 7, 0, 2, PART},
      {3, 7, OBJF_REMOVE, 2, DETACH},
      {3, 7, 0, 1, DETACH},
      {3, 3, OBJF_REMOVE, 2, DETACH},
      // An index past the pool names none: no carrier, or the parent itself.
      {400, -1, 0, 2, FREE},
      {512, -1, 0, 2, FREE},
      {3, 400, 0, 2, PARENT},
      {3, 0x7FFF, 0, 2, PARENT},
  };
  for (const auto& c : cases) {
    SetUp();
    carried(c.p, c.q);
    poke32(parent + OBJ_STATE_FLAGS, c.parent_mode);
    poke16(part + REC_KIND, u16(c.kind));
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x4000, 0, 0});
    run_attached();
    const mat3 local = rot_zxy(0x4000, 0, 0);
    // The local matrix is built on every path, including the detach.
    EXPECT_EQ(calls_of(kAngleMatrix)[0].a[3], rec + OBJ_LOCAL_MATRIX);
    switch (c.way) {
      case FREE:
        EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{5, 6, 7}));
        EXPECT_EQ(get_ang3(rec + OBJ_WORLD_ANGLES), (ang3{0x4000, 0, 0}));
        EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), local);
        break;
      case PARENT:
        EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{1007, 2006, 2995}));
        // The local rotation is the left factor of the product, although the handler passes the
        // carrier's matrix as the first argument. Swapping the factors would turn the object about
        // the wrong axes.
        EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), mat_mul(local, rot_yxz(0, 0x4000, 0)));
        EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], parent + OBJ_WORLD_MATRIX);
        break;
      case PART:
        EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{-1005, -1994, -3007}));
        EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], part + PART_MATRIX);
        break;
      case DETACH:
        EXPECT_EQ(h(OBJ_PARENT_INDEX), -1);
        EXPECT_EQ(h(OBJ_PARENT_PART), -1);
        // On a detach the last world placement becomes the local one, so the object stays where it
        // was instead of jumping to its old offset. The local matrix must be overwritten after it
        // is built from the angles, or the built one would remain.
        EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{71, 72, 73}));
        EXPECT_EQ(get_ang3(rec + OBJ_LOCAL_ANGLES), (ang3{0xC000, 0x8001, 3}));
        EXPECT_EQ(get_matrix(rec + OBJ_LOCAL_MATRIX), (mat3{1, -2, 3, -4, 5, -6, 7, -8, 9}));
        EXPECT_EQ(count(kMatrixProduct), 0);
        EXPECT_TRUE(arctan_args.empty());
        break;
    }
    TearDown();
  }
}

// The pool's last record carries as the parent or as the part.
TEST_F(AttachedObjectTest, LastRecordOfThePoolCarries) {
  for (bool on_part : {false, true}) {
    SetUp();
    // Record 399 is the highest valid index, since 400 already counts as past the pool. Copying
    // the usual carrier there keeps the expected positions the same, and only the address of the
    // matrix tells the two apart.
    pool_bounds::copy_record(on_part ? 7 : 3, 399);  // the fixture's part (7) or parent (3)
    carried(on_part ? 3 : 399, on_part ? 399 : -1);
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x4000, 0, 0});
    run_attached();
    const auto m = calls_of(kMatrixProduct);
    ASSERT_EQ(m.size(), 1u) << on_part;
    EXPECT_EQ(m[0].a[0], object_pool::record(399) + (on_part ? PART_MATRIX : OBJ_WORLD_MATRIX)) << on_part;
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (on_part ? vec3{-1005, -1994, -3007} : vec3{1007, 2006, 2995})) << on_part;
    TearDown();
  }
}

// When the first and last elements of row two are both 0, x is fixed at 0xC000 for a negative
// middle element and at 0x4000 otherwise, z is 0, and y comes from row zero through the first
// triple. Otherwise y, x and z use the second, third and fourth triples. In the last case row two
// is {3, 4, 5}: y asks (3, 5), x asks (-4, sqrt(34)), and the second argument for z is (100*5 -
// 300*3) / sqrt(34).
TEST_F(AttachedObjectTest, WorldAnglesFromRowTwo) {
  struct Case {
    s16 q;  // -1 parent copy, 7 part copy
    mat3 m;
    std::vector<std::pair<float, float>> args;
    ang3 angles;
  } cases[] = {
      {-1, kIdentity, {{0.0f, 16384.0f}}, {0, 2, 0}},
      {7, kIdentity, {{0.0f, 16384.0f}}, {0, 6, 0}},
      {-1, {16384, 0, 7, 0, 0, 16384, 0, -16384, 0}, {{-7.0f, 16384.0f}}, {0xC000, 1, 0}},
      {7, {16384, 0, 0, 0, 0, 16384, 0, 16384, 0}, {{-0.0f, 16384.0f}}, {0x4000, 5, 0}},
      {-1, {16384, 0, 0, 0, 0, 16384, 0, 0, 0}, {{-0.0f, 16384.0f}}, {0x4000, 1, 0}},
      {-1,
       {100, 200, 300, 0, -16384, 0, 3, 4, 5},
       {{3.0f, 5.0f}, {-4.0f, std::sqrt(34.0f)}, {-400.0f / std::sqrt(1700.0f), -400.0f / std::sqrt(34.0f)}},
       {3, 2, 4}},
  };
  for (const auto& c : cases) {
    SetUp();
    carried(3, c.q);
    // Both carriers get the same matrix, so only the part index decides which set of literals
    // shows. The zero local angles make the local matrix the identity, and the world matrix then
    // equals this one.
    put_matrix(parent + OBJ_WORLD_MATRIX, c.m);
    put_matrix(part + PART_MATRIX, c.m);
    set3(part + PART_POS, {0, 0, 0});
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0, 0, 0});
    run_attached();
    // The number of questions matters too: the identity asks one arctangent and leaves x and z at
    // 0 without asking. Stopping here on a mismatch also keeps the loop below inside the recorded
    // list.
    ASSERT_EQ(arctan_args.size(), c.args.size());
    for (size_t i = 0; i < c.args.size(); ++i) {
      // This comparison treats -0.0 and 0.0 as equal, so the sign of a zero argument is not
      // checked.
      EXPECT_FLOAT_EQ(arctan_args[i].first, c.args[i].first) << i;
      EXPECT_FLOAT_EQ(arctan_args[i].second, c.args[i].second) << i;
    }
    EXPECT_EQ(get_ang3(rec + OBJ_WORLD_ANGLES), c.angles);
    TearDown();
  }
}

// Model numbers below 128, negative ones included, draw nothing; 128 is the first that does.
TEST_F(AttachedObjectTest, ModelIsDrawnWithTheSelectedBuilder) {
  struct Case {
    s16 model;
    u32 mode;
    u16 flags2, select;
    u32 routine;  // 0: nothing drawn
  } cases[] = {
      {127, 0, 0, 0, 0},
      {-1, 0, 0, 0, 0},
      {128, 0, 0, 0, kModelPacket},
      {300, OBJF_NO_DRAW, 0, 0, 0},
      {300, 0, 0x200, TRACKSEL_THIRD_BUILDER, kModelPacketAlt},
      // The blink step clears a stale phase bit; skipped (peer-driven), it keeps it.
      {300, 0, 0, TRACKSEL_THIRD_BUILDER, kModelPacket},
      {300, OBJF_LINK_FED, 0, TRACKSEL_THIRD_BUILDER, kModelPacketThird},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(rec + OBJ_MODEL, u16(c.model));
    poke32(rec + OBJ_STATE_FLAGS, c.mode);
    poke16(rec + OBJ_DRAW_FLAGS, c.flags2);
    poke16(rec + OBJ_TRACK_SELECT, c.select);
    run_attached();
    if (c.routine == 0) {
      EXPECT_TRUE(draws.empty()) << c.model;
    } else {
      ASSERT_EQ(draws.size(), 1u);
      // The draw stub records the fourth and fifth arguments for the third builder only and stores
      // 0 for the other two, so these zeros say nothing about what those builders were passed.
      const bool params = c.routine == kModelPacketThird;
      EXPECT_EQ(draws[0], (draw_call{c.routine, u32(s32(c.model)), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX,
                                     params ? 15u : 0u, params ? 0x060Eu : 0u}));
    }
    TearDown();
  }
}

// Either carrier with every term showing: full frames that differ in every
// element (the other carrier's a decoy), each path its own position scale
// and its own four conversion triples.
TEST_F(AttachedObjectTest, EachCarrierThroughItsOwnScaleAndTriples) {
  // Neither scale equals the 4/65536 that SetUp writes, so a copy using the other's scale, or a
  // leftover one, gives a different position.
  const float k_parent = 3.0f / 65536.0f, k_part = 5.0f / 65536.0f;
  for (bool on_part : {false, true}) {
    SetUp();
    pokef(kAttachedParentK, k_parent);
    pokef(kAttachedPartK, k_part);
    fixture::put_consts(kAttachedParentConv, kAttachedParentConv + 12, kAttachedParentConv + 24,
                        kAttachedParentConv + 36, fixture::kAngleSetA);
    fixture::put_consts(kAttachedPartConv, kAttachedPartConv + 12, kAttachedPartConv + 24, kAttachedPartConv + 36,
                        fixture::kAngleSetB);
    // SetUp resets the answers to ones, so the distinct answers, like the scales and triples
    // above, must be written after it.
    arctan_answers = {fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end()};
    carried(3, on_part ? 7 : -1);
    if (on_part)
      fixture::put_holders(part + PART_MATRIX, part + PART_POS, parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS);
    else
      fixture::put_holders(parent + OBJ_WORLD_MATRIX, parent + OBJ_WORLD_POS, part + PART_MATRIX, part + PART_POS);
    set3(rec + OBJ_LOCAL_POS, fixture::kTrackOffset);
    set_ang3(rec + OBJ_LOCAL_ANGLES, {0x4000, 0, 0});
    run_attached();
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), fixture::part_position(fixture::kTrackOffset, fixture::kFrameA,
                                                                fixture::kFramePos, on_part ? k_part : k_parent))
        << on_part;
    // The chosen carrier holds frame A in both passes, so the expected matrix is the same for
    // parent and part. Only the scale and the angle triples differ between them.
    const mat3 w = mat_mul(rot_zxy(0x4000, 0, 0), fixture::kFrameA);
    EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), w) << on_part;
    const auto want =
        fixture::world_angles(w, fixture::kAtanAnswers, on_part ? fixture::kAngleSetB : fixture::kAngleSetA);
    EXPECT_EQ(fixture::asked(arctan_args), want.asked) << on_part;
    EXPECT_EQ(get_ang3(rec + OBJ_WORLD_ANGLES), want.angles) << on_part;
    TearDown();
  }
}
