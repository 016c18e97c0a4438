// The directed spawner and its family: the fixed handler and flags, the
// replacement slots (bit 0 of the slot argument) and the replaced mark, the
// message only for a non-zero slot argument, the parent tag, a full pool
// answered with the heading alone, the held wrappers, and the message-only
// member's side tag and kinds.
#include "guest/spawners/tests/spawner_fixture.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/world_angles.h"

using namespace spawner_fixture;

namespace {

constexpr s32 kOldIndex = 15;
inline const u32 kOld = object_pool::record(kOldIndex);

class DirectedSpawnerTest : public SpawnerTest {
 protected:
  void SetUp() override {
    SpawnerTest::SetUp();
    stub_seq(prog::kRandomByte, {0x7C});
    atan_results = {4660.0f, 49152.0f};
    poke16(kSlots, kOldIndex);
    poke16(kSlots + 2, kOldIndex);
  }
  u32 spawn(u32 routine, u32 slot, u32 parent_addr) {
    g::r(g::A0, kPos);
    g::r(g::A1, kDir);
    g::r(g::A2, 0xBAD);
    g::r(g::A3, parent_addr);
    poke32(kStackTop + 16, slot);
    g::r(g::S4, 0x4444);
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S4), 0x4444u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(DirectedSpawnerTest, SlotsMarksAndMessage) {
  struct Case {
    u32 slot;
    u16 old_flags, old_after;
    s32 side;
    bool message;
    u32 slot_at;
  } cases[] = {
      {1, 0x4008, 0x4088, 0, true, kSlots + 2},
      {1, 0x4000, 0x4000, 1, true, kSlots + 2},
      {0, 0x0008, 0x0088, 0, false, kSlots},
      {2, 0x0008, 0x0088, 1, true, kSlots},  // slot from bit 0, the message from the whole word
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kOld + object_pool::REC_FLAGS, c.old_flags);
    poke32(kSide, u32(c.side));
    parent(2, {0, 0, 0}, kIdentity);
    EXPECT_EQ(spawn(kDirectedSpawner, c.slot, kParent), 0xFFFFC000u) << c.slot;
    // The header and the handler over the leftovers; the sequence word and
    // everything else keep them (the angles stay in the frame).
    expect_header(0x4008, kParentIndex).w32(object_pool::REC_HANDLER, kOffsetSetup);
    SCOPED_TRACE(c.slot);
    want->check();
    EXPECT_EQ(peek16(kOld + object_pool::REC_FLAGS), c.old_after);
    EXPECT_EQ(peek16(c.slot_at), kNewIndex);
    EXPECT_EQ(peek16(c.slot_at == kSlots ? kSlots + 2 : kSlots), kOldIndex);
    EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{2.0f, 5.0f}, {-3.0f, -4.0f}}));
    EXPECT_EQ(count(prog::kRandomByte), c.message ? 1 : 0);
    ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_EQ(messages[0].kind, c.side == 0 ? 0x14 : 0x15);
      EXPECT_EQ(messages[0].pos, kWorld);
      EXPECT_EQ(messages[0].halves, (std::array<u16, 4>{0x1234, 0xC000, 0x7C00, 0x0222}));
      EXPECT_EQ(messages[0].flags, 0x00030003u);
    }
  }
}

TEST_F(DirectedSpawnerTest, ParentTagAndFullPool) {
  for (s16 kind : {1, 5}) {
    SetUp();
    parent(kind, {0, 0, 0}, kIdentity);
    spawn(kDirectedSpawner, 1, kParent);
    EXPECT_EQ(s16(peek16(kNew + SEQ_PARENT)), kind == 1 ? kParentIndex : -1);
    expect_header(0x4008, kind == 1 ? kParentIndex : -1).w32(object_pool::REC_HANDLER, kOffsetSetup);
    SCOPED_TRACE(kind);
    want->check();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].halves[3], kind == 1 ? 0x0111 : 0xFFFF);
  }
  // A full pool: the heading from the first triple only.
  SetUp();
  stub_ret(object_pool::kAlloc, 0xFFFFFFFFu);
  pokef(0x802C0FCCu, 2.0f);
  atan_results = {24576.0f};
  poke16(kOld + object_pool::REC_FLAGS, 0x0008);
  EXPECT_EQ(spawn(kDirectedSpawner, 1, 0), 0xFFFFC000u);
  EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{-3.0f, -4.0f}}));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{object_pool::kAlloc, prog::kArctan}));
  EXPECT_EQ(peek16(kOld + object_pool::REC_FLAGS), 0x0008u);
  EXPECT_EQ(peek16(kSlots + 2), kOldIndex);
  want->check();  // the record that was not handed out keeps every leftover
}

TEST_F(DirectedSpawnerTest, WrappersHoldOrPassTheirSlot) {
  for (u32 wrapper : {kDirectedSlot1, kDirectedSlot0}) {
    for (u8 flags : {0x00, 0x08}) {
      SetUp();
      u32 slot_seen = 99;
      stub(kDirectedSpawner, [&slot_seen](u32) {
        slot_seen = g::rd32(g::r(g::SP) + 16);
        g::r(g::V0, 0x0001F000u);
      });
      poke8(kGameFlags, flags);
      const u32 k = wrapper == kDirectedSlot1 ? 0x802C1040u : 0x802C104Cu;
      pokef(k, 3.0f);  // 3 x 0x5000 = 0xF000
      atan_results = {20480.0f};
      const u32 v0 = spawn(wrapper, 0, kParent);
      EXPECT_EQ(v0, 0xFFFFF000u);
      EXPECT_EQ(count(kDirectedSpawner), flags ? 0 : 1);
      EXPECT_EQ(count(prog::kArctan), flags ? 1 : 0);
      if (!flags) {
        EXPECT_EQ(slot_seen, wrapper == kDirectedSlot1 ? 1u : 0u);
      }
    }
  }
}

TEST_F(DirectedSpawnerTest, AnnounceOnlyMakesNoRecord) {
  for (s32 side : {0, 1}) {
    SetUp();
    poke32(kSide, u32(side));
    parent(1, {0, 0, 0}, kIdentity);
    EXPECT_EQ(spawn(kAnnounceOnly, 0, kParent), 0xFFFFC000u);
    EXPECT_EQ(peek16(kSideTag), side == 0 ? kSideTag0 : kSideTag1);
    EXPECT_EQ(count(object_pool::kAlloc), 0);
    want->check();  // no record: every leftover stays
    EXPECT_EQ(peek16(kSlots + 2), kOldIndex);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, side == 0 ? 0x16 : 0x17);
    EXPECT_EQ(messages[0].halves, (std::array<u16, 4>{0x1234, 0xC000, 0x7C00, 0x0111}));
  }
}

// Every angle block of the topic its own (no multiplier or divisor of 1, a
// split the converted value may reach), so that a path that reads another
// path's block, or a literal 1, changes the angle: (answer x M) / D, at or
// past the split (v - split) with bit 31, its low 16 bits. Each path with
// the blocks its result (and its message's first two angles) come from.
TEST_F(DirectedSpawnerTest, EachPathConvertsThroughItsOwnBlock) {
  const u32 blocks[] = {0x802C0FB0u, 0x802C0FBCu, 0x802C0FCCu, 0x802C0FD8u, 0x802C0FE4u, 0x802C0FF0u, 0x802C0FFCu,
                        0x802C1008u, 0x802C1014u, 0x802C1020u, 0x802C1034u, 0x802C1040u, 0x802C104Cu};
  const auto conv = [&blocks](u32 at, float answer) {
    u32 i = 0;
    while (blocks[i] != at) ++i;
    return fixture::conv_angle(answer,
                               {1.25f + 0.25f * float(i), 0.5f + 0.0625f * float(i), 3000.0f + 700.0f * float(i)});
  };
  const float a1 = 1234.5f, a2 = 2345.25f;
  struct path {
    const char* what;
    u32 routine, slot, parent_addr;
    s16 parent_kind;  // 0: none
    bool pool_full, held;
    u32 elevation_block, heading_block;  // elevation 0: no message, a2 the only answer
  };
  const path paths[] = {
      {"a record", kDirectedSpawner, 1, kParent, 2, false, false, 0x802C0FD8u, 0x802C0FE4u},
      {"a full pool", kDirectedSpawner, 1, 0, 0, true, false, 0, 0x802C0FCCu},
      {"message only", kAnnounceOnly, 0, kParent, 1, false, false, 0x802C0FF0u, 0x802C0FFCu},
      {"held, slot 1", kDirectedSlot1, 0, kParent, 0, false, true, 0, 0x802C1040u},
      {"held, slot 0", kDirectedSlot0, 0, kParent, 0, false, true, 0, 0x802C104Cu},
  };
  for (const auto& c : paths) {
    SetUp();
    for (u32 i = 0; i < 13; ++i) {
      pokef(blocks[i], 1.25f + 0.25f * float(i));
      pokef(blocks[i] + 4, 0.5f + 0.0625f * float(i));
      pokef(blocks[i] + 8, 3000.0f + 700.0f * float(i));
    }
    if (c.parent_kind) parent(c.parent_kind, {0, 0, 0}, kIdentity);
    if (c.pool_full) stub_ret(object_pool::kAlloc, 0xFFFFFFFFu);
    if (c.held) poke8(kGameFlags, 0x08);
    if (c.elevation_block)
      atan_results = {a1, a2};
    else
      atan_results = {a2};
    EXPECT_EQ(spawn(c.routine, c.slot, c.parent_addr), u32(s32(s16(conv(c.heading_block, a2))))) << c.what;
    if (c.elevation_block) {
      ASSERT_EQ(messages.size(), 1u) << c.what;
      EXPECT_EQ(messages[0].halves[0], conv(c.elevation_block, a1)) << c.what;
      EXPECT_EQ(messages[0].halves[1], conv(c.heading_block, a2)) << c.what;
    }
    TearDown();
  }
  SetUp();
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is numbered and takes the slot; an answer past the pool, or below 0
// other than -1, is a full pool: the heading alone, nothing written.
TEST_F(DirectedSpawnerTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::fill_past_pool();
    fill(object_pool::record(399), 16, 0xEE);
    stub_ret(object_pool::kAlloc, u32(s32(edge.index)));
    atan_results = {24576.0f, 24576.0f, 24576.0f};
    spawn(kDirectedSpawner, 1, 0);
    EXPECT_EQ(s16(peek16(object_pool::record(399) + object_pool::REC_INDEX)), edge.in_pool ? s16(399) : s16(-4370))
        << edge.index;
    EXPECT_EQ(peek32(object_pool::record(400)), 0x01010101u) << edge.index;
    EXPECT_EQ(peek16(kSlots + 2), edge.in_pool ? u16(399) : u16(kOldIndex)) << edge.index;
    TearDown();
  }
}

// A kind-2 parent's owner on both sides of the pool's end, for the tag: the
// pool's last record gives its tag as any other; an owner past the pool or
// below it (-1 included) names none, and the message goes with the tag -1,
// although the records there hold a tag. The parent's index is recorded
// either way.
TEST_F(DirectedSpawnerTest, APartParentsOwnerOutsideThePoolGivesNoTag) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    parent(2, {0, 0, 0}, kIdentity);
    for (s32 i : {399, 400, -1, -2}) poke16(object_pool::record(i) + REC_ID, 0x0333);  // 0x7FFF lies past RAM
    poke16(kParent + PART_OWNER, u16(o));
    spawn(kDirectedSpawner, 1, kParent);
    EXPECT_EQ(s16(peek16(kNew + SEQ_PARENT)), kParentIndex) << o;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].halves[3], o == 399 ? 0x0333 : 0xFFFF) << o;
    TearDown();
  }
}

// The slot's previous index on both sides of the pool's end: the pool's
// last record is marked replaced as any other; an index past the pool or
// below it (-1 included) names no previous object, and nothing is marked,
// although the records there carry the slot mark. The slot takes the new
// index either way.
TEST_F(DirectedSpawnerTest, ASlotIndexOutsideThePoolMarksNothing) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    parent(1, {0, 0, 0}, kIdentity);
    for (s32 i : {399, 400, -1, -2})
      poke16(object_pool::record(i) + object_pool::REC_FLAGS, 0x0008);  // 0x7FFF lies past RAM
    poke16(kSlots + 2, u16(o));
    spawn(kDirectedSpawner, 1, kParent);
    for (s32 i : {399, 400, -1, -2})
      EXPECT_EQ(peek16(object_pool::record(i) + object_pool::REC_FLAGS), i == o && o == 399 ? 0x0088u : 0x0008u)
          << o << " " << i;
    EXPECT_EQ(peek16(kSlots + 2), kNewIndex) << o;
    TearDown();
  }
}
