// Objects created by type: the type range, the DIP switch rule, the
// creation marker (jump table landing points and data addresses), the
// record's fields, the handler choice, and the attachment to an object
// found by id (its frame by kind, the relative orientation, the offset).
#include <gtest/gtest.h>

#include "guest/object_creation/tests/creation_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

#include <optional>

using namespace creation_test;

namespace {

constexpr u32 kPosition = 0x80600000u, kAngles = 0x80600010u;
constexpr s32 kNew = 21, kOther = 30;
constexpr mat3 kOrientation = {0x4000, 0, 0, 0, 0, -0x4000, 0, 0x4000, 0};
u32 type_entry(u32 type) { return kKindTable + 8 * type; }

class TypedObjectsTest : public CreationTest {
 protected:
  const u32 r = rec(kNew), q = rec(kOther);
  s32 allocated = kNew;
  u32 lookup = 0xFFFFFFFFu;
  // The new record as the pool hands it out: an earlier object's leftovers
  // in every field but its links.
  std::optional<fixture::record_image> want;

  void SetUp() override {
    CreationTest::SetUp();
    allocated = kNew;
    lookup = 0xFFFFFFFFu;
    for (u32 t = 1; t <= 461; ++t) {
      poke32(type_entry(t), 0x80700000u + 0x10 * t);  // data address
      poke32(type_entry(t) + 4, 0);                   // no handler of its own
    }
    poke32(type_entry(12) + 4, 0x800E0000u);
    for (u32 i = 0; i < 14; ++i) poke32(kTypeJumps + 4 * i, kMarkerNone);
    poke32(kTypeJumps + 4 * (26 - 26), kMarker2222);
    poke32(kTypeJumps + 4 * (27 - 26), kMarker7777);
    poke16(kSideTag, 0x0101);
    poke32(kAttachScale, kQ14);
    put3(kPosition, {1000, -2000, 3000});
    poke16(kAngles, 0x0100);
    poke16(kAngles + 2, 0x8000);
    poke16(kAngles + 4, 0xFFFF);
    fixture::stale_record(kNew);
    want.emplace(kNew);
    keep(kAlloc, [this] { g::r(g::V0, u32(allocated)); });
    keep(kRotXYZ, [] {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kOrientation[i]));
    });
    keep(kFindObject, [this] { g::r(g::V0, lookup); });
    real_matmul();
    script_read(kDipSwitches, {0x00FF});
  }
  s32 create(u32 type, u32 id = 0xFFFFFFFFu) {
    g::r(g::A0, type);
    g::r(g::A1, kPosition);
    g::r(g::A2, kAngles);
    g::r(g::A3, id);
    EXPECT_TRUE(run(kCreateByType));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
  // The fields every record made by type gets over its leftovers: the
  // header, the handler, the type's data word, the position, the stub's
  // orientation and the parent index; the caller adds the attachment's.
  fixture::record_image& typed(u32 type, u32 handler, u16 parent) {
    want->w16(REC_INDEX, u16(kNew)).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5);
    for (u32 i = 0; i < 4; ++i) want->w16(REC_WORK + 2 * i, 0);
    want->w32(REC_HANDLER, handler).w16(SEQ_FRAME, 0).w32(SEQ_TABLE, 0x80700000u + 0x10 * type);
    want->w32(SEQ_POS, 1000).w32(SEQ_POS + 4, u32(-2000)).w32(SEQ_POS + 8, 3000);
    for (u32 i = 0; i < 9; ++i) want->w16(SEQ_MATRIX + 2 * i, u16(kOrientation[i]));
    want->w16(SEQ_PARENT, parent);
    return *want;
  }
  std::vector<u32> called() {
    std::vector<u32> v;
    for (const auto& m : made) v.push_back(m.addr);
    return v;
  }
};

}  // namespace

TEST_F(TypedObjectsTest, TypesOutsideTheTableTakeNoRecord) {
  for (u32 type : {0u, 0xFFFFFFFFu, 462u, 0x80000001u}) {
    SetUp();
    EXPECT_EQ(create(type), -1) << type;
    EXPECT_TRUE(made.empty()) << type;
    EXPECT_EQ(peek16(kSideTag), 0x0101u) << type;
    SCOPED_TRACE(type);
    want->check();  // no record taken: every leftover stays
    TearDown();
  }
  SetUp();
  EXPECT_EQ(create(461), kNew);
  EXPECT_EQ(peek32(r + SEQ_TABLE), 0x80700000u + 0x10 * 461);
}

TEST_F(TypedObjectsTest, TheNewRecordWithoutAnAttachment) {
  EXPECT_EQ(create(12), kNew);
  EXPECT_EQ(called(), (std::vector<u32>{kAlloc, kRotXYZ}));
  EXPECT_EQ(made[1], (call_rec{kRotXYZ, 0x100, 0xFFFF8000u, 0xFFFFFFFFu, r + SEQ_MATRIX}));
  // Offset and relative orientation keep what the record held; so do the
  // links, the descriptor and the id.
  typed(12, 0x800E0000u, 0xFFFF).check();
  // A type without a handler of its own gets the frame-list handler.
  SetUp();
  EXPECT_EQ(create(13), kNew);
  typed(13, kSequenceDraw, 0xFFFF).check();
}

TEST_F(TypedObjectsTest, TheDipSwitchesTurnType11IntoType13) {
  for (u32 dip : {0x00FFu, 0x00BFu}) {
    SetUp();
    script_read(kDipSwitches, {dip});
    EXPECT_EQ(create(11), kNew);
    EXPECT_EQ(peek32(r + SEQ_TABLE), 0x80700000u + 0x10 * (dip & 0x40 ? 11 : 13)) << dip;
    EXPECT_EQ(reads_of(kDipSwitches), 1) << dip;
    TearDown();
  }
  SetUp();
  create(12);
  EXPECT_EQ(reads_of(kDipSwitches), 0);
}

TEST_F(TypedObjectsTest, TheCreationMarker) {
  struct Case {
    const char* what;
    u32 type;
    u32 data;
    s32 allocated;
    u16 marker;
  } cases[] = {
      {"landing point 2222", 26, 0x80700000u, kNew, 2222},
      {"landing point 7777", 27, 0x80700000u, kNew, 7777},
      {"landing point without a store", 39, 0x80700000u, kNew, 0x0101},
      {"type 25 is no such type", 25, 0x80700000u, kNew, 0x0101},
      {"type 40 neither", 40, 0x80700000u, kNew, 0x0101},
      {"before the allocation", 27, 0x80700000u, -1, 7777},
      {"data address A", 5, kDataMarkA, kNew, 2222},
      {"data address B", 5, kDataMarkB, kNew, 7777},
      {"data address C", 5, kDataMarkC, kNew, 2222},
      {"the later store wins", 27, kDataMarkA, kNew, 2222},
  };
  for (const auto& c : cases) {
    SetUp();
    allocated = c.allocated;
    poke32(type_entry(c.type), c.data);
    EXPECT_EQ(create(c.type), c.allocated) << c.what;
    EXPECT_EQ(peek16(kSideTag), c.marker) << c.what;
    TearDown();
  }
  // Type 39 reads the table's last entry: a landing point there is stored.
  SetUp();
  poke32(kTypeJumps + 4 * (39 - 26), kMarker7777);
  allocated = kNew;
  poke32(type_entry(39), 0x80700000u);
  EXPECT_EQ(create(39), kNew);
  EXPECT_EQ(peek16(kSideTag), 7777);
}

TEST_F(TypedObjectsTest, AttachedToAnObjectFoundById) {
  struct Case {
    const char* what;
    s16 kind;
    u32 handler;
    u32 want_handler;
    s16 attached;
    vec3 position;  // of the attached object's frame
    mat3 t;         // its matrix
    vec3 offset;
  } cases[] = {
      {"kind 1", 1, 0, kFollower, kOther, {1000, -2000, 3000}, kTurn, {0, 0, 0}},
      {"kind 1, elsewhere", 1, 0, kFollower, kOther, {10, 20, 30}, kTurn, {-2020, 2970, 990}},
      {"kind 2", 2, 0, kFollower, kOther, {10, 20, 30}, kTurn, {-2020, 2970, 990}},
      {"a handler of its own", 2, 0x800E0000u, 0x800E0000u, kOther, {10, 20, 30}, kIdentity, {990, -2020, 2970}},
      {"kind 5", 5, 0, kSequenceDraw, -1, {0, 0, 0}, kIdentity, {1000, -2000, 3000}},
  };
  for (const auto& c : cases) {
    SetUp();
    fill(q, 696, 0x5A);
    poke16(q + REC_KIND, u16(c.kind));
    poke16(q + REC_INDEX, 0x0123);  // the index the record itself names
    // The frame of the record's kind over other values in the other frame.
    const bool part = c.kind == 2;
    put3(q + (part ? OBJ_WORLD_POS : PART_POS), {777, 777, 777});
    put_matrix(q + (part ? OBJ_WORLD_MATRIX : PART_MATRIX), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    put3(q + (part ? PART_POS : OBJ_WORLD_POS), c.position);
    put_matrix(q + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), c.t);
    poke32(type_entry(12) + 4, c.handler);
    lookup = 0x00AB0000u | kOther;
    EXPECT_EQ(create(12, 0x1234ABCDu), kNew) << c.what;
    EXPECT_EQ(called(), (std::vector<u32>{kAlloc, kRotXYZ, kFindObject, object_math::kMatrixProduct})) << c.what;
    EXPECT_EQ(made[2].a0, 0xFFFFABCDu) << c.what;
    EXPECT_EQ(made[3].a1, r + SEQ_MATRIX) << c.what;
    EXPECT_EQ(made[3].a2, r + SEQ_LOCAL_MATRIX) << c.what;
    EXPECT_EQ(peek32(r + REC_HANDLER), c.want_handler) << c.what;
    EXPECT_EQ(peek16(r + SEQ_PARENT), u16(c.attached == -1 ? 0xFFFF : 0x0123)) << c.what;
    EXPECT_EQ(get3(r + SEQ_OFFSET), c.offset) << c.what;
    // The relative orientation: the orientation times T transposed.
    const bool frame = c.kind == 1 || c.kind == 2;
    mat3 want;
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) {
        s32 sum = 0;
        for (u32 k = 0; k < 3; ++k) sum += s32(kOrientation[3 * i + k]) * s32((frame ? c.t : kIdentity)[3 * j + k]);
        want[3 * i + j] = s16(sum >> 14);
      }
    EXPECT_EQ(get_matrix(r + SEQ_LOCAL_MATRIX), want) << c.what;
    // The whole record: the common fields, the parent, the offset and the
    // relative orientation over the leftovers.
    fixture::record_image& rec_want = typed(12, c.want_handler, u16(c.attached == -1 ? 0xFFFF : 0x0123));
    for (u32 i = 0; i < 3; ++i) rec_want.w32(SEQ_OFFSET + 4 * i, u32(c.offset[i]));
    for (u32 i = 0; i < 9; ++i) rec_want.w16(SEQ_LOCAL_MATRIX + 2 * i, u16(want[i]));
    SCOPED_TRACE(c.what);
    rec_want.check();
    TearDown();
  }
}

// On a full frame of either kind (no zero, one or symmetric element, the
// other kind's fields a decoy) with a scale that is no power of two: the
// offset is the difference from the frame's position along its rows,
// element i = ((d0 T[i][0] k + d1 T[i][1] k) + d2 T[i][2] k), truncated.
TEST_F(TypedObjectsTest, OffsetInAFullFrameOfEitherKind) {
  const float k = 3.0f / 65536;
  for (s16 kind : {1, 2}) {
    SetUp();
    pokef(kAttachScale, k);
    fill(q, 696, 0x5A);
    poke16(q + REC_KIND, u16(kind));
    const bool part = kind == 2;
    fixture::put_holders(q + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), q + (part ? PART_POS : OBJ_WORLD_POS),
                         q + (part ? OBJ_WORLD_MATRIX : PART_MATRIX), q + (part ? OBJ_WORLD_POS : PART_POS));
    if (part) {  // the part's matrix overlaps the object's position: written last
      fixture::put(q + PART_MATRIX, fixture::kFrameA);
    }
    lookup = 0x00AB0000u | kOther;
    EXPECT_EQ(create(12, 0x1234ABCDu), kNew) << kind;
    const std::array<s32, 3> d = {1000 - fixture::kFramePos[0], -2000 - fixture::kFramePos[1],
                                  3000 - fixture::kFramePos[2]};
    const auto want = fixture::along_rows(d, fixture::kFrameA, k);
    EXPECT_EQ(get3(r + SEQ_OFFSET), (vec3{want[0], want[1], want[2]})) << kind;
    TearDown();
  }
  SetUp();
}

TEST_F(TypedObjectsTest, AnIdThatIsNotFoundLeavesTheObjectUnattached) {
  lookup = 0xFFFFFFFFu;
  EXPECT_EQ(create(13, 7), kNew);
  EXPECT_EQ(called(), (std::vector<u32>{kAlloc, kRotXYZ, kFindObject}));
  EXPECT_EQ(made[2].a0, 7u);
  EXPECT_EQ(peek16(r + SEQ_PARENT), 0xFFFFu);
  EXPECT_EQ(peek32(r + REC_HANDLER), kSequenceDraw);
  typed(13, kSequenceDraw, 0xFFFF).check();  // offset and relative orientation keep their leftovers
  // Only the whole register -1 means no id: 0x0000FFFF is looked up.
  SetUp();
  EXPECT_EQ(create(13, 0x0000FFFFu), kNew);
  EXPECT_EQ(called(), (std::vector<u32>{kAlloc, kRotXYZ, kFindObject}));
  EXPECT_EQ(made[2].a0, 0xFFFFFFFFu);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is made; an answer past the pool, or below 0 other than -1, is a
// full pool: -1, nothing more called or written.
TEST_F(TypedObjectsTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool_bounds::fill_past_pool();
    fill(rec(399), 696, 0xA5);
    allocated = e.index;
    EXPECT_EQ(create(13), e.in_pool ? 399 : -1);
    EXPECT_EQ(called(), e.in_pool ? (std::vector<u32>{kAlloc, kRotXYZ}) : (std::vector<u32>{kAlloc}));
    EXPECT_EQ(peek16(rec(399) + REC_INDEX), e.in_pool ? 399u : 0xA5A5u);
    for (u32 o = 0; o < 696; o += 4) ASSERT_EQ(peek32(rec(400) + o), 0x01010101u);
    TearDown();
  }
}

// The lookup's answer on both sides of the pool's end: the pool's last
// record, an object, takes the new one as its follower; an answer past the
// pool, or below 0 other than -1, is not found and leaves the new object
// unattached, though the record past the pool would be a frame.
TEST_F(TypedObjectsTest, LookupIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    for (const s32 at : {399, 400, -2}) {
      fill(rec(at), 696, 0);
      poke16(rec(at) + REC_KIND, 1);
      poke16(rec(at) + REC_INDEX, u16(at));
      put_matrix(rec(at) + OBJ_WORLD_MATRIX, kIdentity);
    }
    lookup = u32(s32(e.index));
    EXPECT_EQ(create(13, 7), kNew);
    EXPECT_EQ(called(), e.in_pool ? (std::vector<u32>{kAlloc, kRotXYZ, kFindObject, object_math::kMatrixProduct})
                                  : (std::vector<u32>{kAlloc, kRotXYZ, kFindObject}));
    EXPECT_EQ(peek16(r + SEQ_PARENT), e.in_pool ? 399u : 0xFFFFu);
    TearDown();
  }
}

using TypedObjectsDeathTest = TypedObjectsTest;

TEST_F(TypedObjectsDeathTest, AJumpTableEntryThatIsNoLandingPointStopsAtTheCoresTrap) {
  poke32(kTypeJumps + 4 * (30 - 26), 0x80033430u);
  EXPECT_EXIT(create(30), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\].*-> 0x80033430: entry inside a routine at an address that is no named entry");
}
