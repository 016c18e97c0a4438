// The oriented spawner: the record's header, handler and kind word, the
// angles from the arctangent (elevation, heading, random roll), the parent's
// tag, index and frame for kinds 1 and 2, the identity frame of another
// kind, the message to the other cabinet, a full pool, and the three
// wrappers' kinds by side and DIP switch.
#include "guest/spawners/tests/spawner_fixture.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace spawner_fixture;

namespace {

class OrientedSpawnerTest : public SpawnerTest {
 protected:
  u32 spawn(u32 parent_addr, u32 local = 11, u32 peer = 0x0112) {
    stub_seq(prog::kRandomByte, {0x1AB});
    atan_results = {4660.0f, 49152.0f};  // elevation 0x1234, heading 0xC000
    g::r(g::A0, kPos);
    g::r(g::A1, kDir);
    g::r(g::A2, 0xBAD);
    g::r(g::A3, parent_addr);
    poke32(kStackTop + 16, local);
    poke32(kStackTop + 20, peer);
    g::r(g::S0, 0x5000);
    g::r(g::S5, 0x5555);
    EXPECT_TRUE(run(kOrientedSpawner));
    EXPECT_EQ(g::r(g::S0), 0x5000u);
    EXPECT_EQ(g::r(g::S5), 0x5555u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(OrientedSpawnerTest, WithoutParentCopiesPoseAndAnnouncesWithoutTag) {
  kind_entry(11, 0xAAAA0001u, 0);
  EXPECT_EQ(spawn(0), 0xFFFFC000u);
  // Over the leftovers: the header, the kind table's word, the handler (the
  // table's is 0), the stub's matrix at +76 and its copy, and the position
  // as the offset.
  expect_header(0x4000, -1).w32(SEQ_TABLE, 0xAAAA0001u).w32(object_pool::REC_HANDLER, kSequenceDraw);
  stub_matrix(SEQ_MATRIX);
  stub_matrix(SEQ_LOCAL_MATRIX);
  for (u32 i = 0; i < 3; ++i) want->w32(SEQ_OFFSET + 4 * i, u32(kWorld[i]));
  want->check();
  // Elevation from (y, |(x, z)|), heading from (-x, -z).
  EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{2.0f, 5.0f}, {-3.0f, -4.0f}}));
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0].a[0], 0x1234u);
  EXPECT_EQ(matrices[0].a[1], 0xFFFFC000u);
  EXPECT_EQ(matrices[0].a[2], 0xFFFFAB00u);  // the roll, sign-extended
  EXPECT_EQ(matrices[0].a[3], kNew + SEQ_MATRIX);
  ASSERT_EQ(messages.size(), 1u);
  const message& m = messages[0];
  EXPECT_EQ(m.encoder, kEncodeNewObject);
  EXPECT_EQ(m.completion, 0u);
  EXPECT_EQ(m.flags, 0x00030003u);
  EXPECT_EQ(m.kind, 0x0112);
  EXPECT_EQ(m.pos, kWorld);
  EXPECT_EQ(m.halves, (std::array<u16, 4>{0x1234, 0xC000, 0xAB00, 0xFFFF}));
  EXPECT_EQ(words(kNew + SEQ_OFFSET), kWorld);
  EXPECT_EQ(halves9(kNew + SEQ_LOCAL_MATRIX), halves9(kNew + SEQ_MATRIX));
}

TEST_F(OrientedSpawnerTest, ParentGivesTagIndexAndFrame) {
  struct Case {
    s16 kind;
    u32 table_handler;
    u16 tag;
    s16 index;
    u32 handler;
    vec3 local;
  } cases[] = {
      // Offset (10, 20, 30) from the parent turned a quarter: (20, -10, 30).
      {1, 0, 0x0111, kParentIndex, kFollower, {20, -10, 30}},
      {2, 0, 0x0222, kParentIndex, kFollower, {20, -10, 30}},
      {2, 0x80123450u, 0x0222, kParentIndex, 0x80123450u, {20, -10, 30}},
      // Another kind: no tag, no index, the world position through the identity.
      {5, 0, 0xFFFF, -1, kSequenceDraw, kWorld},
  };
  for (const auto& c : cases) {
    SetUp();
    kind_entry(11, 1, c.table_handler);
    parent(c.kind, {kWorld[0] - 10, kWorld[1] - 20, kWorld[2] - 30}, kQuarter);
    EXPECT_EQ(spawn(kParent), 0xFFFFC000u) << c.kind;
    // Over the leftovers: the header, the table's word and the handler, the
    // stub's matrix and the offset; the local matrix keeps its leftovers
    // (only the parentless copy writes it).
    expect_header(0x4000, c.index).w32(SEQ_TABLE, 1).w32(object_pool::REC_HANDLER, c.handler);
    stub_matrix(SEQ_MATRIX);
    for (u32 i = 0; i < 3; ++i) want->w32(SEQ_OFFSET + 4 * i, u32(c.local[i]));
    SCOPED_TRACE(c.kind);
    want->check();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].halves[3], c.tag);
  }
}

// A kind-2 parent's owner on both sides of the pool's end, for the tag: the
// pool's last record gives its tag as any other; an owner past the pool or
// below it (-1 included) names none, and the announce goes with the tag -1,
// although the records there hold a tag. The record still follows the part.
TEST_F(OrientedSpawnerTest, APartParentsOwnerOutsideThePoolGivesNoTag) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    kind_entry(11, 1, 0);
    parent(2, {kWorld[0] - 10, kWorld[1] - 20, kWorld[2] - 30}, kQuarter);
    for (s32 i : {399, 400, -1, -2}) poke16(object_pool::record(i) + REC_ID, 0x0333);  // 0x7FFF lies past RAM
    poke16(kParent + PART_OWNER, u16(o));
    EXPECT_EQ(spawn(kParent), 0xFFFFC000u) << o;
    EXPECT_EQ(s16(peek16(kNew + SEQ_PARENT)), kParentIndex) << o;
    EXPECT_EQ(peek32(kNew + object_pool::REC_HANDLER), kFollower) << o;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].halves[3], o == 399 ? 0x0333 : 0xFFFF) << o;
    TearDown();
  }
}

// On a parent of kind 1 or 2 whose matrix has no zero, one or symmetric
// element, with the spawner's own element scale (the random spawners' a
// decoy): the local position is the offset from the parent times the
// transpose of its matrix, scaled: element c = ((d0 P[c][0] k + d1 P[c][1]
// k) + d2 P[c][2] k), truncated.
TEST_F(OrientedSpawnerTest, TheOffsetInAFullParentFrameWithItsOwnScale) {
  const std::array<s32, 3> d = fixture::kTrackOffset;
  const float k = 3.0f / 65536;
  for (s16 kind : {1, 2}) {
    SetUp();
    pokef(0x802C0FC8u, k);
    pokef(0x802C102Cu, 5.0f / 65536);
    kind_entry(11, 1, 0);
    const mat9 m = fixture::kFrameA;
    parent(kind, {kWorld[0] - d[0], kWorld[1] - d[1], kWorld[2] - d[2]}, m);
    spawn(kParent);
    EXPECT_EQ(words(kNew + SEQ_OFFSET), fixture::along_rows(d, m, k)) << kind;
    TearDown();
  }
  SetUp();
}

// Each angle through its own block (elevation 0x802C0FB0, heading
// 0x802C0FBC, every other block of the topic a decoy): the matrix's and the
// message's first two angles and the heading returned.
TEST_F(OrientedSpawnerTest, EachAngleThroughItsOwnBlock) {
  own_blocks();
  kind_entry(11, 1, 0);
  stub_seq(prog::kRandomByte, {0x1AB});
  const float a1 = 1234.5f, a2 = 2345.25f;
  const u16 elevation = own_angle(0x802C0FB0u, a1), heading = own_angle(0x802C0FBCu, a2);
  atan_results = {a1, a2};
  g::r(g::A0, kPos);
  g::r(g::A1, kDir);
  g::r(g::A3, 0);
  poke32(kStackTop + 16, 11);
  poke32(kStackTop + 20, 0x0112);
  ASSERT_TRUE(run(kOrientedSpawner));
  EXPECT_EQ(g::r(g::V0), u32(s32(s16(heading))));
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_EQ(matrices[0].a[0], u32(s32(s16(elevation))));
  EXPECT_EQ(matrices[0].a[1], u32(s32(s16(heading))));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].halves[0], elevation);
  EXPECT_EQ(messages[0].halves[1], heading);
}

TEST_F(OrientedSpawnerTest, FullPoolWritesNothing) {
  stub_ret(object_pool::kAlloc, 0xFFFFFFFFu);
  EXPECT_EQ(spawn(0), 0xFFFFFFFFu);
  EXPECT_EQ(called_addrs(), std::vector<u32>{object_pool::kAlloc});
  want->check();  // the record that was not handed out keeps every leftover
}

TEST_F(OrientedSpawnerTest, WrappersPickKindsBySideAndSwitch) {
  struct Case {
    u32 wrapper;
    s32 side;
    u16 dip;
    u32 local, peer;
  } cases[] = {
      {kSpawnKinds11, 0, 0x00FF, 11, 18}, {kSpawnKinds11, 0, 0x00BF, 13, 18}, {kSpawnKinds11, 1, 0x00BF, 12, 19},
      {kSpawnKinds24, 0, 0, 24, 24},      {kSpawnKinds24, 1, 0, 25, 25},      {kSpawnKinds26, 0, 0, 26, 27},
      {kSpawnKinds26, 5, 0, 26, 27},
  };
  for (const auto& c : cases) {
    for (u32 result : {0x00012345u, 0x00008000u}) {
      SetUp();
      std::vector<u32> args;
      stub(kOrientedSpawner, [&args, result](u32) {
        args = {
            g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), g::rd32(g::r(g::SP) + 16), g::rd32(g::r(g::SP) + 20)};
        g::r(g::V0, result);
      });
      poke32(kSide, u32(c.side));
      script_read(prog::kDipSwitches, {c.dip});
      g::r(g::A0, 1);
      g::r(g::A1, 2);
      g::r(g::A2, 3);
      g::r(g::A3, 4);
      ASSERT_TRUE(run(c.wrapper));
      EXPECT_EQ(args, (std::vector<u32>{1, 2, 3, 4, c.local, c.peer})) << std::hex << c.wrapper << " " << c.side;
      EXPECT_EQ(g::r(g::V0), u32(s32(s16(result))));
      EXPECT_EQ(peek16(kSideTag), c.side == 0 ? kSideTag0 : kSideTag1);
      EXPECT_EQ(reads_of(prog::kDipSwitches), c.wrapper == kSpawnKinds11 && c.side == 0 ? 1 : 0);
      EXPECT_EQ(g::r(g::SP), kStackTop);
    }
  }
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool: nothing written, the answer returned.
TEST_F(OrientedSpawnerTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(object_pool::record(399), 16, 0xEE);
    stub_ret(object_pool::kAlloc, u32(s32(edge.index)));
    const u32 v0 = spawn(0);
    EXPECT_EQ(s16(peek16(object_pool::record(399) + object_pool::REC_INDEX)), edge.in_pool ? s16(399) : s16(-4370))
        << edge.index;
    EXPECT_EQ(peek32(object_pool::record(400)), 0x01010101u) << edge.index;
    if (!edge.in_pool) {
      EXPECT_EQ(v0, u32(s32(edge.index))) << edge.index;
    }
    TearDown();
  }
}
