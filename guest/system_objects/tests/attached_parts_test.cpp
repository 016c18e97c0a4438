// Attached parts: the placement's single-precision sums in their order (the
// scale constant of each copy, truncation, rounding of large positions, the
// root's own position and matrix fields), its matrix calls; the six part
// handlers' set-up, pre- and post-steps, the flag merge with the root and
// parent, the release and the undrawn negative model.
#include <gtest/gtest.h>

#include <array>

#include "guest/system_objects/tests/objects_test.h"

using namespace system_objects;

namespace {

using vec3 = std::array<s32, 3>;
using mat3 = std::array<s16, 9>;

// Raw bit patterns of single-precision values, poked as words where the routines read their scale.
// Powers of two keep the scaling exact, so rounding in an expected result comes from the sums or
// the conversion, not from the scale.
constexpr u32 kQuarter = 0x3E800000u;  // 0.25
constexpr u32 kHalf = 0x3F000000u;     // 0.5
constexpr u32 k2pow16 = 0x37800000u;   // 2^-16

// Uses three pool records: the part under test at index 20, its root at 2 and its parent at 4. The
// handler tests store the same 2 and 4 in the part's index fields, so the numbers must stay in
// step.
class AttachedPartsTest : public ObjectsTest {
 protected:
  const u32 part = rec(20), root = rec(2), parent = rec(4);

  void SetUp() override {
    ObjectsTest::SetUp();
    // Fills the part and 8 bytes on either side with 0xCC, so a field still reading 0xCCCC was
    // never written. Tests must poke their inputs after this fill.
    fill(part - 8, kRecordSize + 16, 0xCC);
    poke32(kScale, kQuarter);
    poke32(kScaleCopy, kHalf);
  }
  void put3(u32 a, const vec3& v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }
  vec3 get3(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void put_matrix(u32 a, const mat3& m) {
    for (u32 i = 0; i < 9; ++i) poke16(a + 2 * i, u16(m[i]));
  }
  // Calls a placement routine directly as (part, root, parent); run_with loads a0 last. Passing
  // root as with_parent selects the case where the part hangs on its root.
  bool place(u32 routine, u32 with_parent) {
    g::r(g::A1, root);
    g::r(g::A2, with_parent);
    return run_with(routine, part);
  }
};

TEST_F(AttachedPartsTest, PlacementScalesTheOffsetThroughTheParentsMatrix) {
  const mat3 m = {16384, 0, -8192, 0, 16384, 4096, 8192, -16384, 16384};
  struct Case {
    const char* what;
    u32 routine, scale_at, scale;
    bool on_root;
    mat3 matrix;
    vec3 offset, p, want;
  } cases[] = {
      {"part parent", kPlace, kScale, kQuarter, false, m, {4, -8, 12}, {1000, -2000, 3}, {41960, -83920, 32771}},
      {"the copy's own scale",
       kPlaceCopy,
       kScaleCopy,
       kHalf,
       false,
       m,
       {4, -8, 12},
       {1000, -2000, 3},
       {82920, -165840, 65539}},
      {"root parent",
       kPlace,
       kScale,
       kQuarter,
       true,
       {16384, 0, 0, 0, 16384, 0, 0, 0, 16384},
       {4, -8, 12},
       {7, 8, 9},
       {16391, -32760, 49161}},
      {"truncated toward zero",
       kPlace,
       kScale,
       k2pow16,
       false,
       {-12288, 12288, -16384, 0, 0, 0, 0, 0, 0},
       {4, 0, 0},
       {0, -1, 0},
       {0, 0, -1}},
      {"large positions round",
       kPlaceCopy,
       kScaleCopy,
       kHalf,
       false,
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       {1000, 2000, 3000},
       {16777217, -16777219, 16777215},
       {16777216, -16777220, 16777215}},
      {"zero matrix gives P",
       kPlace,
       kScale,
       kQuarter,
       true,
       {0, 0, 0, 0, 0, 0, 0, 0, 0},
       {-5, 5, 99},
       {-123456, 654321, 0},
       {-123456, 654321, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    // Must follow SetUp, which puts the default scales back; the truncation case needs 2^-16
    // instead.
    poke32(c.scale_at, c.scale);
    const u32 with_parent = c.on_root ? root : parent;
    // The fields of the other kind of parent hold values that would show.
    put3(root + PART_POS, {555, 555, 555});
    put_matrix(root + PART_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    put3(parent + OBJ_WORLD_POS, {777, 777, 777});
    put_matrix(parent + OBJ_WORLD_MATRIX, {9, 8, 7, 6, 5, 4, 3, 2, 1});
    // With the root as parent, the placement reads the object's world position and matrix; with
    // another part as parent, it reads that record's PART_ fields. The decoys above make a read
    // from the wrong set change the result.
    const u32 m_at = c.on_root ? root + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
    put3(c.on_root ? root + OBJ_WORLD_POS : parent + PART_POS, c.p);
    put_matrix(m_at, c.matrix);
    put3(part + PART_OFFSET, c.offset);
    // The angles are signed halfwords: 0x8000 must reach the rotation call as 0xFFFF8000 and
    // 0xFFFF as -1.
    poke16(part + PART_ANGLES, 0x8000);
    poke16(part + PART_ANGLES + 2, 0x1234);
    poke16(part + PART_ANGLES + 4, 0xFFFF);
    keep(kRotYXZ);
    keep(kMatrixProduct);
    ASSERT_TRUE(place(c.routine, with_parent)) << c.what;
    EXPECT_EQ(get3(part + PART_POS), c.want) << c.what;
    // The local rotation matrix is built on the stack, 16 bytes above the bottom of the routine's
    // 56-byte frame.
    const u32 local = kStackTop - 56 + 16;
    EXPECT_EQ(made, (std::vector<obj_call>{call_of(kRotYXZ, 0xFFFF8000u, 0x1234, 0xFFFFFFFFu, local),
                                           call_of(kMatrixProduct, m_at, local, part + PART_MATRIX)}))
        << c.what;
    EXPECT_EQ(peek32(part + PART_POS + 12), 0xCCCCCCCCu) << c.what;
    EXPECT_EQ(get3(part + PART_OFFSET), c.offset) << c.what;
    // The matrix product is a stub that writes nothing, so the fill surviving here shows that the
    // placement leaves this field to that call.
    EXPECT_EQ(peek16(part + PART_MATRIX), 0xCCCCu) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop) << c.what;
    TearDown();
  }
}

class PartHandlerTest : public AttachedPartsTest {
 protected:
  void SetUp() override {
    AttachedPartsTest::SetUp();
    poke16(part + REC_FLAGS, 0x0001);
    poke16(root + REC_FLAGS, 0x0001);
    poke16(parent + REC_FLAGS, 0x0001);
    // Zero makes the handler run its one-time set-up; it stores 1 here afterwards.
    poke16(part + SYSTEM_SET_UP, 0);
    poke16(part + PART_OWNER, 2);
    poke16(part + PART_PARENT, 4);
    poke16(part + PART_MODEL, 0x0123);
    put3(root + OBJ_WORLD_POS, {200000, 5, -777});
    poke16(root + OBJ_LOCAL_ANGLES, 0x0100);
    poke16(root + OBJ_LOCAL_ANGLES + 2, 0x8000);
    poke16(root + OBJ_LOCAL_ANGLES + 4, 0xFFFF);
    keep(kPlace, false, [this](u32) { put3(part + PART_POS, {111, 222, 333}); });
    keep(kRotYXZ);
    keep(kModelPacket);
  }
  std::array<u16, 3> angles() {
    return {peek16(part + PART_ANGLES), peek16(part + PART_ANGLES + 2), peek16(part + PART_ANGLES + 4)};
  }
};

// The first two handlers override x and z after placement, taking z from the root (-777), and
// rebuild the matrix from zero angles before drawing. The next two refresh the x offset from the
// root before placement: 200000 - 166400 = 33600, or 200000 unchanged. The last two copy the
// root's local angles during set-up.
TEST_F(PartHandlerTest, EachMemberSetsUpPlacesAdjustsAndDraws) {
  const obj_call placed = call_of(kPlace, part, root, parent);
  const obj_call drawn = call_of(kModelPacket, 0x123, part + PART_POS, part + PART_MATRIX);
  const obj_call identity = call_of(kRotYXZ, 0, 0, 0, part + PART_MATRIX);
  struct Case {
    u32 routine;
    vec3 offset;
    std::array<u16, 3> angles;
    vec3 world;
    std::vector<obj_call> want;
  } cases[] = {
      {0x8010E84Cu, {0, 0, 0}, {0, 0, 0}, {166400, 222, -777}, {placed, identity, drawn}},
      {0x8010EB7Cu, {0, 0, 0}, {0, 0, 0}, {0, 222, -777}, {placed, identity, drawn}},
      {0x8010E978u, {33600, -2560, -640}, {0, 0, 0}, {111, 222, 333}, {placed, drawn}},
      {0x8010ECA0u, {200000, 0, 0}, {0, 0, 0}, {111, 222, 333}, {placed, drawn}},
      {0x8010EA7Cu, {0, 0, 0}, {0x0100, 0x8000, 0xFFFF}, {111, 222, 333}, {placed, drawn}},
      {0x8010ED90u, {0, 0, 0}, {0x0100, 0x8000, 0xFFFF}, {111, 222, 333}, {placed, drawn}},
  };
  for (const auto& c : cases) {
    SetUp();
    // Non-zero starting values, so that expected zeros prove the set-up wrote them.
    put3(part + PART_OFFSET, {-1, -1, -1});
    poke16(part + PART_ANGLES, 0x7777);
    ASSERT_TRUE(run_with(c.routine, part)) << std::hex << c.routine;
    EXPECT_EQ(peek16(part + SYSTEM_SET_UP), 1u) << std::hex << c.routine;
    EXPECT_EQ(get3(part + PART_OFFSET), c.offset) << std::hex << c.routine;
    EXPECT_EQ(angles(), c.angles) << std::hex << c.routine;
    EXPECT_EQ(get3(part + PART_POS), c.world) << std::hex << c.routine;
    EXPECT_EQ(made, c.want) << std::hex << c.routine;
    EXPECT_EQ(g::r(g::SP), kStackTop) << std::hex << c.routine;

    // Later frames leave the set-up alone; the pre-steps go on.
    put3(part + PART_OFFSET, {5, 6, 7});
    put3(root + OBJ_WORLD_POS, {1000, 5, -777});
    made.clear();
    ASSERT_TRUE(run_with(c.routine, part));
    // Only the x offset follows the root each frame: 1000 - 166400 for one handler, 1000 for the
    // other. The 6 and 7 survive because y and z are written at set-up alone.
    const vec3 later = c.routine == 0x8010E978u   ? vec3{1000 - 166400, 6, 7}
                       : c.routine == 0x8010ECA0u ? vec3{1000, 6, 7}
                                                  : vec3{5, 6, 7};
    EXPECT_EQ(get3(part + PART_OFFSET), later) << std::hex << c.routine;
    EXPECT_EQ(made.size(), c.want.size()) << std::hex << c.routine;
    TearDown();
  }
}

// The part keeps its own bits under 0x4007 and takes the others from root OR parent: 0x0005 with
// 0x0F08 and 0x3010 gives 0x3F1D. Its previous other bits are dropped.
TEST_F(PartHandlerTest, FlagsMergeWithTheRootAndParentAndFollowThemIntoRelease) {
  struct Case {
    u16 part, root, parent, want;
  } cases[] = {
      {0x0000, 0x0000, 0x0000, 0x0000},
      {0xFFFF, 0x0000, 0x0000, 0x4007},  // the part's own bits stay, the rest is taken
      {0x0000, 0x4007, 0x4007, 0x0000},  // the root's and parent's own bits are not
      {0x0005, 0x0F08, 0x3010, 0x3F1D},
      {0x4002, 0x0000, 0x8000, 0xC002},  // parent marked for release
      {0x0001, 0x8000, 0x0000, 0x8001},  // root marked for release
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(part + REC_FLAGS, c.part);
    poke16(root + REC_FLAGS, c.root);
    poke16(parent + REC_FLAGS, c.parent);
    ASSERT_TRUE(run_with(0x8010E84Cu, part));
    EXPECT_EQ(peek16(part + REC_FLAGS), c.want) << std::hex << c.part << " " << c.root << " " << c.parent;
    EXPECT_EQ(peek16(root + REC_FLAGS), c.root);
    EXPECT_EQ(peek16(parent + REC_FLAGS), c.parent);
    // Bit 15 arriving from either record ends the handler before set-up, placement and drawing, so
    // no call is recorded and the offset keeps its fill.
    const bool released = (c.want & 0x8000) != 0;
    EXPECT_EQ(made.empty(), released);
    EXPECT_EQ(peek16(part + SYSTEM_SET_UP), released ? 0u : 1u);
    if (released) {
      EXPECT_EQ(peek32(part + PART_OFFSET), 0xCCCCCCCCu);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PartHandlerTest, NegativeModelIsPlacedButNotDrawnAndRootMayBeTheParent) {
  poke16(part + PART_MODEL, 0xFFFF);
  // Index 2 is also the owner, so the placement receives the same record address in a1 and a2.
  poke16(part + PART_PARENT, 2);
  ASSERT_TRUE(run_with(0x8010EA7Cu, part));
  EXPECT_EQ(made, (std::vector<obj_call>{call_of(kPlace, part, root, root)}));
  EXPECT_EQ(get3(part + PART_POS), (vec3{111, 222, 333}));
  // Model 0 is not negative: it is drawn.
  SetUp();
  poke16(part + PART_MODEL, 0);
  ASSERT_TRUE(run_with(0x8010EA7Cu, part));
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.back(), call_of(kModelPacket, 0, part + PART_POS, part + PART_MATRIX));
}

}  // namespace
