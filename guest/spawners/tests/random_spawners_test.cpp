// The random-orientation spawners: the random kind of the world-hit effect,
// the four random bytes and their angles, the message's angles and tag, the
// pose in a kind-1 parent's frame (and the identity frame of another kind),
// a full pool, and the side wrapper's kinds.
#include "guest/spawners/tests/spawner_fixture.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace spawner_fixture;

namespace {

class RandomSpawnerTest : public SpawnerTest {
 protected:
  u32 go(u32 routine, u32 a0, u32 a1, u32 a2, u32 a3) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    g::r(g::S3, 0x3333);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S3), 0x3333u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(RandomSpawnerTest, WorldHitEffectPicksItsKindByARandomBit) {
  struct Case {
    u32 first;
    u32 kind;
  } cases[] = {{0x40, 0x1C}, {0xC5, 0x1C}, {0x3F, 0x20}, {0x80, 0x20}};
  for (const auto& c : cases) {
    SetUp();
    kind_entry(0x1C, 0x1C1C, 0x80601C00u);
    kind_entry(0x20, 0x2020, 0x80602000u);
    stub_seq(prog::kRandomByte, {c.first, 0x80, 0x12, 0x1FF});
    atan_results = {49152.0f};
    EXPECT_EQ(go(kRandomKindSpawner, kPos, kDir, 0, 0), 0xFFFFC000u) << c.first;
    // Over the leftovers: the header, the kind's table entry and the stub's
    // matrix; the offset and local matrix keep theirs.
    expect_header(0x4000, -1)
        .w32(object_pool::REC_HANDLER, c.kind == 0x1C ? 0x80601C00u : 0x80602000u)
        .w32(SEQ_TABLE, c.kind == 0x1C ? 0x1C1Cu : 0x2020u);
    stub_matrix(SEQ_MATRIX);
    SCOPED_TRACE(c.first);
    want->check();
    EXPECT_EQ(count(prog::kRandomByte), 4);
    ASSERT_EQ(matrices.size(), 1u);
    EXPECT_EQ(matrices[0].a[0], 0xFFFF8000u);
    EXPECT_EQ(matrices[0].a[1], 0x1200u);
    EXPECT_EQ(matrices[0].a[2], 0xFFFFFF00u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, c.kind);
    EXPECT_EQ(messages[0].pos, kWorld);
    EXPECT_EQ(messages[0].halves, (std::array<u16, 4>{0x8000, 0x1200, 0xFF00, 0xFFFF}));
    EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{-3.0f, -4.0f}}));
  }
  // Full pool: one byte drawn, the allocator's answer returned.
  SetUp();
  stub_ret(object_pool::kAlloc, 0xFFFFFFFFu);
  stub_seq(prog::kRandomByte, {0});
  EXPECT_EQ(go(kRandomKindSpawner, kPos, kDir, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kRandomByte, object_pool::kAlloc}));
  want->check();
}

TEST_F(RandomSpawnerTest, ParentFrameSpawnerPlacesThePoseInTheParentsFrame) {
  struct Case {
    u32 parent_addr;
    s16 kind;
    s16 index;
    u16 tag;
    vec3 local;
  } cases[] = {
      {0, 0, -1, 0xFFFF, kWorld},
      {kParent, 1, kParentIndex, 0x0111, {20, -10, 30}},
      {kParent, 2, -1, 0xFFFF, kWorld},
  };
  for (const auto& c : cases) {
    SetUp();
    kind_entry(0x26, 0x2626, 0x80602600u);
    stub_seq(prog::kRandomByte, {1, 2, 3, 0x44});
    atan_results = {4660.0f, 49152.0f};
    if (c.kind) parent(c.kind, {kWorld[0] - 10, kWorld[1] - 20, kWorld[2] - 30}, kQuarter);
    EXPECT_EQ(go(kParentFrameSpawner, 0x26, kPos, kDir, c.parent_addr), 0xFFFFC000u) << c.kind;
    expect_header(0x4000, c.index).w32(object_pool::REC_HANDLER, 0x80602600u).w32(SEQ_TABLE, 0x2626);
    EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{2.0f, 5.0f}, {-3.0f, -4.0f}}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, 0x26);
    EXPECT_EQ(messages[0].halves, (std::array<u16, 4>{0x1234, 0xC000, 0x4400, c.tag}));
    EXPECT_EQ(words(kNew + SEQ_OFFSET), c.local);
    // The stub matrix M = identity + (0..8); in a kind-1 parent's frame the
    // local pose is M times the transposed quarter turn.
    mat9 m = halves9(kNew + SEQ_MATRIX);
    mat9 local = m;
    if (c.kind == 1)
      for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) {
          s32 s = 0;
          for (int k = 0; k < 3; ++k) s += m[3 * r + k] * kQuarter[3 * col + k];
          local[3 * r + col] = s16(s >> 14);
        }
    EXPECT_EQ(halves9(kNew + SEQ_LOCAL_MATRIX), local);
    // The whole record: the stub's matrix, the local pose and the offset
    // over the leftovers.
    stub_matrix(SEQ_MATRIX);
    for (u32 i = 0; i < 9; ++i) want->w16(SEQ_LOCAL_MATRIX + 2 * i, u16(local[i]));
    for (u32 i = 0; i < 3; ++i) want->w32(SEQ_OFFSET + 4 * i, u32(c.local[i]));
    SCOPED_TRACE(c.kind);
    want->check();
  }
  // Full pool: nothing drawn.
  SetUp();
  stub_ret(object_pool::kAlloc, 0xFFFFFFFFu);
  EXPECT_EQ(go(kParentFrameSpawner, 0x26, kPos, kDir, 0), 0xFFFFFFFFu);
  EXPECT_EQ(called_addrs(), std::vector<u32>{object_pool::kAlloc});
  want->check();
}

// In a kind-1 parent's frame whose matrix has no zero, one or symmetric
// element, with the spawner's own element scale (the oriented spawner's a
// decoy): the local position is the offset from the parent times the
// transpose of its matrix, scaled, element c = ((d0 P[c][0] k + d1 P[c][1]
// k) + d2 P[c][2] k), truncated.
TEST_F(RandomSpawnerTest, TheOffsetInAFullParentFrameWithItsOwnScale) {
  const std::array<s32, 3> d = fixture::kTrackOffset;
  const float k = 5.0f / 65536;
  pokef(0x802C102Cu, k);
  pokef(0x802C0FC8u, 3.0f / 65536);
  kind_entry(0x26, 0x2626, 0x80602600u);
  stub_seq(prog::kRandomByte, {1, 2, 3, 0x44});
  atan_results = {4660.0f, 49152.0f};
  const mat9 m = fixture::kFrameA;
  parent(1, {kWorld[0] - d[0], kWorld[1] - d[1], kWorld[2] - d[2]}, m);
  go(kParentFrameSpawner, 0x26, kPos, kDir, kParent);
  EXPECT_EQ(words(kNew + SEQ_OFFSET), fixture::along_rows(d, m, k));
}

// Each angle through its own block, every other block of the topic a decoy:
// the world-hit effect's heading through 0x802C1008; the parent-frame
// spawner's elevation through 0x802C1014 and heading through 0x802C1020,
// in its message and its result.
TEST_F(RandomSpawnerTest, EachAngleThroughItsOwnBlock) {
  const float a1 = 1234.5f, a2 = 2345.25f;
  own_blocks();
  kind_entry(0x1C, 0x1C1C, 0x80601C00u);
  stub_seq(prog::kRandomByte, {0x40, 0x80, 0x12, 0x34});
  atan_results = {a2};
  EXPECT_EQ(go(kRandomKindSpawner, kPos, kDir, 0, 0), u32(s32(s16(own_angle(0x802C1008u, a2)))));
  TearDown();
  for (u32 parent_addr : {0u, kParent}) {
    SetUp();
    own_blocks();
    kind_entry(0x26, 0x2626, 0x80602600u);
    parent(1, {kWorld[0] - 10, kWorld[1] - 20, kWorld[2] - 30}, fixture::kFrameA);
    stub_seq(prog::kRandomByte, {1, 2, 3, 0x44});
    atan_results = {a1, a2};
    const u16 elevation = own_angle(0x802C1014u, a1), heading = own_angle(0x802C1020u, a2);
    EXPECT_EQ(go(kParentFrameSpawner, 0x26, kPos, kDir, parent_addr), u32(s32(s16(heading)))) << parent_addr;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].halves[0], elevation);
    EXPECT_EQ(messages[0].halves[1], heading);
    TearDown();
  }
  SetUp();
}

TEST_F(RandomSpawnerTest, SideWrapperPicksOneOfFourKinds) {
  struct Case {
    s32 side;
    u32 byte, kind;
  } cases[] = {{0, 0x40, 0x24}, {0, 0xBF, 0x26}, {1, 0x7F, 0x25}, {3, 0x00, 0x27}};
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kParentFrameSpawner, 0xFFFF8001u);
    stub_seq(prog::kRandomByte, {c.byte});
    poke32(kSide, u32(c.side));
    EXPECT_EQ(go(kSpawnKinds36, kPos, kDir, 0xBAD, kParent), 0xFFFF8001u);
    ASSERT_EQ(count(kParentFrameSpawner), 1);
    const auto call = calls_of(kParentFrameSpawner)[0];
    EXPECT_EQ(call.a[0], c.kind) << c.side << " " << c.byte;
    EXPECT_EQ(call.a[1], kPos);
    EXPECT_EQ(call.a[2], kDir);
    EXPECT_EQ(call.a[3], kParent);
    EXPECT_EQ(peek16(kSideTag), c.side == 0 ? kSideTag0 : kSideTag1);
  }
}

// The allocator's answer on both sides of the pool's end, for both spawners:
// the pool's last record is filled in; an answer past the pool, or below 0
// other than -1, is a full pool: nothing written, the answer returned.
TEST_F(RandomSpawnerTest, AllocatedIndexAtThePoolsEnd) {
  for (bool in_frame : {false, true}) {
    for (const auto& edge : pool_bounds::kIndexEdges) {
      SetUp();
      kind_entry(0x1C, 0x1C1C, 0x80601C00u);
      kind_entry(0x20, 0x2020, 0x80602000u);
      kind_entry(0x26, 0x2626, 0x80602600u);
      stub_seq(prog::kRandomByte, {0x40, 0x80, 0x12, 0x44});
      atan_results = {4660.0f, 49152.0f};
      pool_bounds::fill_past_pool();
      fill(object_pool::record(399), 16, 0xEE);
      stub_ret(object_pool::kAlloc, u32(s32(edge.index)));
      const u32 v0 = in_frame ? go(kParentFrameSpawner, 0x26, kPos, kDir, 0) : go(kRandomKindSpawner, kPos, kDir, 0, 0);
      EXPECT_EQ(s16(peek16(object_pool::record(399) + object_pool::REC_INDEX)), edge.in_pool ? s16(399) : s16(-4370))
          << edge.index << " " << in_frame;
      EXPECT_EQ(peek32(object_pool::record(400)), 0x01010101u) << edge.index;
      if (!edge.in_pool) {
        EXPECT_EQ(v0, u32(s32(edge.index))) << edge.index;
        EXPECT_TRUE(messages.empty()) << edge.index;
      }
      TearDown();
    }
  }
}
