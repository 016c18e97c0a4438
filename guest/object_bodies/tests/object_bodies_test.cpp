// The body initialiser, the two bindings (list walks and their outcomes),
// the set-up routines for set-up entries, the keyed-object ring, the
// game-state reset, the player record of an object and the empty message
// routines.
#include <gtest/gtest.h>

#include "guest/object_bodies/tests/bodies_fixture.h"
#include "guest/testing/pool_bounds.h"

using namespace bodies_fixture;

namespace {

constexpr u32 kEntry = 0x80500000u;

class ObjectBodiesTest : public BodiesTest {};

TEST_F(ObjectBodiesTest, InitialiserWritesEveryFieldAndLeavesTheRest) {
  const u32 b = body(7);
  fill(rec(7), 696, 0xA5);
  poke32(b + in_block(REC_DESCRIPTOR), kEntry);
  poke16(kEntry, 0x8123);
  poke32(kEntry + 4, 0xCAFEBABEu);
  g::r(g::S0, 0x111);
  g::r(g::S1, 0x222);
  g::r(g::S2, 0x333);
  g::r(g::A0, b);
  ASSERT_TRUE(run(kInitBody));
  struct field {
    u32 off;
    int size;
    u32 value;
  };
  const field fields[] = {
      {0, 4, 0},
      {4, 4, 0xCAFEBABEu},
      {8, 4, kEntry},
      {12, 4, kEntry},
      {24, 4, 0xFFFFFFFFu},
      {56, 4, ~0u},
      {108, 2, 0},
      {110, 1, 0},
      {128, 1, 0},
      {129, 1, 0},
      {130, 2, 0x8123},
      {132, 2, 0xFFFF},
      {134, 2, 0xFFFF},
      {136, 2, 0xFFFF},
      {138, 2, 0xFFFF},
      {140, 2, 0xFFFF},
      {142, 2, 0},
      {144, 2, 0},
      {152, 2, 0xFFFF},
      {154, 2, 0xFFFF},
      {168, 4, 0},
      {172, 4, 0},
      {176, 4, 0},
      {180, 4, 0},
      {184, 4, 0},
      {188, 4, 0},
      {204, 4, 0},
      {208, 4, 0},
      {212, 4, 0},
      {216, 4, 0},
      {224, 2, 0},
      {226, 2, 0},
      {228, 2, 0},
      {230, 2, 0},
      {232, 2, 0},
      {234, 2, 0},
      {242, 1, 0},
      {244, 4, ~0u},
      {248, 4, ~0u},
      {256, 2, 0},
      {258, 2, 0},
      {260, 2, 0},
      {262, 2, 1},
      {266, 2, 0},
      {270, 2, 4},
      {272, 4, ~0u},
      {276, 4, ~0u},
      {280, 4, ~0u},
      {284, 4, 0},
      {288, 4, 0},
      {304, 2, 0},
      {308, 2, 0x4000},
      {324, 2, 0xFFFF},
      {326, 2, 0},
      {328, 2, 0},
      {330, 2, 0},
      {332, 2, 0},
      {334, 2, 0xFFFF},
      {338, 1, 0},
      {339, 1, 0xFF},
      {340, 1, 0},
      {342, 1, 0},
      {343, 1, 0},
      // Fields left alone keep the previous object's bytes.
      {16, 4, 0xA5A5A5A5u},
      {28, 4, 0xA5A5A5A5u},
      {60, 4, 0xA5A5A5A5u},
      {92, 4, 0xA5A5A5A5u},
      {146, 4, 0xA5A5A5A5u},
      {156, 4, 0xA5A5A5A5u},
      {192, 4, 0xA5A5A5A5u},
      {220, 4, 0xA5A5A5A5u},
      {236, 4, 0xA5A5A5A5u},
      {243, 1, 0xA5},
      {252, 4, 0xA5A5A5A5u},
      {264, 2, 0xA5A5},
      {268, 2, 0xA5A5},
      {292, 4, 0xA5A5A5A5u},
      {336, 2, 0xA5A5},
      {341, 1, 0xA5},
      {344, 4, 0xA5A5A5A5u},
  };
  for (const field& f : fields) {
    const u32 got = f.size == 4 ? peek32(b + f.off) : f.size == 2 ? peek16(b + f.off) : peek8(b + f.off);
    EXPECT_EQ(got, f.value) << "body +" << f.off;
  }
  EXPECT_EQ(peek32(rec(7)), 0xA5A5A5A5u);  // the pool's header is not touched
  EXPECT_EQ(g::r(g::S0), 0x111u);
  EXPECT_EQ(g::r(g::S1), 0x222u);
  EXPECT_EQ(g::r(g::S2), 0x333u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Records of the bindings' walks (see the cases below).
class BindingTest : public BodiesTest {
 protected:
  void SetUp() override {
    BodiesTest::SetUp();
    struct r {
      s32 i;
      s16 kind;
      u16 flags;
      s16 next;
      s16 group;
      s16 part;
      u16 id;
    };
    const r recs[] = {
        {10, 1, 1, 11, 0, 0, 0x0A0A},  {11, 2, 0, 12, 10, 1, 0x0B0B}, {12, 1, 0, 13, 0, 0, 0x0C0C},
        {13, 2, 0, 14, 10, 3, 0x0D0D}, {14, 1, 1, 15, 0, 0, 0x0E0E},  {15, 2, 0, 16, 14, 5, 0x0F0F},
        {16, 7, 0, -1, 0, 0, 0x1010},  {20, 1, 1, -1, 0, 0, 0x2020},  {21, 2, 0, 30, 10, 9, 0x2121},
        {22, 3, 1, -1, 0, 0, 0x2222},  {23, 1, 1, 16, 0, 0, 0x8023},
    };
    for (const r& x : recs) {
      poke16(rec(x.i) + REC_KIND, u16(x.kind));
      poke16(rec(x.i) + REC_FLAGS, x.flags);
      poke16(rec(x.i) + REC_NEXT, u16(x.next));
      poke16(rec(x.i) + PART_OWNER, u16(x.group));
      poke16(rec(x.i) + PART_NO, u16(x.part));
      poke16(rec(x.i) + REC_ID, x.id);
    }
    fill(body(3), 344, 0x5A);
  }
};

TEST_F(BindingTest, ByIndexResolvesFirstRecordsPartsAndFailures) {
  struct c {
    s16 index;
    s16 part;
    s16 result;
    u16 id;
  };
  const c cases[] = {
      {-1, 0, -1, 0xFFFF},  // the cleared binding
      {10, 0, 10, 0x0A0A},  // an object's first record
      {10, 1, 11, 0x0A0A},  // a part
      {10, 3, 13, 0x0A0A},  // past a kind-1 record without bit 0
      {10, 5, -2, 0x0A0A},  // the next object begins first
      {20, 3, -2, 0x2020},  // the end of the active list
      {21, 0, 10, 0x2121},  // a part record: its group's first record
      {21, 3, 13, 0x2121},  // a part record: scanned from the group
      {22, 0, -3, 0x2222},  // a foreign kind
      {23, 2, -3, 0x8023},  // a foreign kind met in the scan
  };
  for (const c& x : cases) {
    g::r(g::A0, body(3));
    g::r(g::A1, 0xABCD0000u | u16(x.index));
    g::r(g::A2, 0x12340000u | u16(x.part));
    ASSERT_TRUE(run(kBindByIndex));
    EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_INDEX)), u16(x.index)) << x.index << "/" << x.part;
    EXPECT_EQ(s16(peek16(body(3) + in_block(OBJ_PARENT_PART))), x.result) << x.index << "/" << x.part;
    EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_ID)), x.id) << x.index << "/" << x.part;
    EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_PART_NO)), u16(x.part));
    EXPECT_EQ(g::r(g::V0), u32(s32(x.index)));
  }
  EXPECT_EQ(peek16(body(3) + 144), 0x5A5Au);
  EXPECT_EQ(peek16(body(3) + 134), 0x5A5Au);
}

// The indices the binding reads on both sides of the pool's end: the index
// given (stored as it comes), a part record's group and a next index of the
// scan. The pool's last record is bound, opens the chain or is scanned; an
// index given past the pool, or below 0 other than -1, is no object (-1, id
// 0xFFFF) and a next index there the list's end (-2), though the record past
// the pool would give a result of its own. A group index past the pool or
// below 0 names no group either: the scan is at the list's end (-2), though
// the record past the pool (a copy of 399) would lead it on to part 1 and the
// record at -1 or -2 (next index 0, a record of kind 0) to a foreign kind.
TEST_F(BindingTest, ByIndexIndicesAtThePoolsEnd) {
  struct c {
    s16 index, part, result;
    u16 id;
  };
  auto bind = [this](const c& x) {
    g::r(g::A0, body(3));
    g::r(g::A1, u32(s32(x.index)));
    g::r(g::A2, u32(x.part));
    ASSERT_TRUE(run(kBindByIndex));
    EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_INDEX)), u16(x.index)) << x.index;
    EXPECT_EQ(s16(peek16(body(3) + in_block(OBJ_PARENT_PART))), x.result) << x.index;
    EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_ID)), x.id) << x.index;
    EXPECT_EQ(g::r(g::V0), u32(s32(x.index)));
  };
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    // Record 399 an object whose chain goes on at part 1 (record 11); record
    // 24 a part of group e.
    SetUp();
    poke16(rec(399) + REC_KIND, 1);
    poke16(rec(399) + REC_FLAGS, 1);
    poke16(rec(399) + REC_NEXT, 11);
    poke16(rec(399) + REC_ID, 0x3939);
    pool_bounds::copy_record(399, 400);
    poke16(rec(24) + REC_KIND, 2);
    poke16(rec(24) + PART_OWNER, u16(e.index));
    poke16(rec(24) + REC_ID, 0x2424);
    bind({e.index, 0, s16(e.in_pool ? e.index : -1), u16(e.in_pool ? 0x3939 : 0xFFFF)});
    poke16(rec(-2) + REC_NEXT, 0);
    bind({24, 1, s16(e.in_pool ? 11 : -2), 0x2424});
    TearDown();
    // Record 25 an object whose chain goes on at e; record 399 part 1.
    SetUp();
    poke16(rec(399) + REC_KIND, 2);
    poke16(rec(399) + REC_FLAGS, 0);
    poke16(rec(399) + PART_NO, 1);
    poke16(rec(399) + REC_NEXT, 0xFFFF);
    pool_bounds::copy_record(399, 400);
    poke16(rec(25) + REC_KIND, 1);
    poke16(rec(25) + REC_FLAGS, 1);
    poke16(rec(25) + REC_NEXT, u16(e.index));
    poke16(rec(25) + REC_ID, 0x2525);
    bind({25, 1, s16(e.in_pool ? 399 : -2), 0x2525});
    TearDown();
  }
  // A part of group -1 (the records there like those at -2): no group, -2.
  SetUp();
  poke16(rec(-1) + REC_NEXT, 0);
  poke16(rec(24) + REC_KIND, 2);
  poke16(rec(24) + PART_OWNER, 0xFFFF);
  poke16(rec(24) + REC_ID, 0x2424);
  bind({24, 1, -2, 0x2424});
}

TEST_F(BindingTest, ByIdLooksTheIdUpThenResolves) {
  stub_seq(kFindObject, {10, 0xFFFFFFFFu});
  g::r(g::S0, 0x77);
  g::r(g::A0, body(3));
  g::r(g::A1, 0x00018123u);
  g::r(g::A2, 3);
  ASSERT_TRUE(run(kBindById));
  EXPECT_EQ(arg(kFindObject, 0, 0), 0xFFFF8123u);  // the id sign-extended
  EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_ID)), 0x8123u);
  EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_INDEX)), 10u);
  EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARENT_PART)), 13u);
  EXPECT_EQ(g::r(g::V0), 10u);
  EXPECT_EQ(g::r(g::S0), 0x77u);
  g::r(g::A0, body(3));
  g::r(g::A1, 0x5555);
  g::r(g::A2, 0);
  ASSERT_TRUE(run(kBindById));
  EXPECT_EQ(s16(peek16(body(3) + in_block(OBJ_PARENT_PART))), -1);
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

class SetupTest : public BodiesTest {
 protected:
  void SetUp() override {
    BodiesTest::SetUp();
    fake_create();
    stub_ret(kFindByKey, 0xFFFFFFFFu);
    stub(kCacheEnter);
    stub(kFindObject, [](u32) { g::r(g::V0, g::r(g::A0) == 0xFFFFFFFFu ? 0xFFFFFFFFu : 0x2Au); });
    stub(kTargetPlayer);
    poke16(kEntry, 0x4321);
    fill(body(6), 344, 0x5A);
  }
};

TEST_F(SetupTest, LinkedSetupByChoiceCopyFlagAndLink) {
  struct c {
    u32 choice;
    u32 copy;
    s32 timeout;
    u32 flags;
    u16 link_id;
    u16 link_index;
  };
  const c cases[] = {
      {1, 1, 1, 0x80000030u, 0x9001, 0x2A},  // linked: a copy of the other cabinet's object
      {2, 0, 16, 0x30u, 0x9001, 0x2A},       // S = 0 never marks a copy
      {3, 1, 0, 0x30u, 0x9001, 0x2A},        // the link is down
      {4, 1, -5, 0x30u, 0xFFFF, 0xFFFF},     // no player bits: no linked object
  };
  for (const c& x : cases) {
    TearDown();
    SetUp();
    next_index = {6};
    poke32(prog::kLinkTimeout, u32(x.timeout));
    g::r(g::A0, 0x00019001u);
    g::r(g::A1, kEntry);
    g::r(g::A2, x.choice);
    g::r(g::A3, x.copy);
    ASSERT_TRUE(run(kSetupLinked));
    const u32 b = body(6);
    EXPECT_EQ(g::r(g::V0), 6u);
    EXPECT_EQ(peek32(b + in_block(OBJ_STATE_FLAGS)), x.flags) << x.choice;
    EXPECT_EQ(peek16(b + in_block(OBJ_BOUND_ID)), x.link_id) << x.choice;
    EXPECT_EQ(peek16(b + in_block(OBJ_BOUND_INDEX)), x.link_index) << x.choice;
    EXPECT_EQ(peek32(b + in_block(OBJ_REACTION)), kReactionScript);
    EXPECT_EQ(peek16(b + in_block(OBJ_POINTS)), 0xFFFFu);
    EXPECT_EQ(peek16(b + in_block(OBJ_DRAW_FLAGS)), 0x4000u);
    EXPECT_EQ(peek16(b + in_block(OBJ_PARENT_PART)), 0xFFFFu);
    EXPECT_EQ(arg(kCacheEnter, 0, 0), 0x4321u);
    EXPECT_EQ(arg(kCacheEnter, 0, 1), 6u);
    EXPECT_EQ(arg(kTargetPlayer, 0, 0), b);
    EXPECT_EQ(arg(kTargetPlayer, 0, 2), x.choice);
    if (x.choice & 3) {
      EXPECT_EQ(arg(kFindObject, 0, 0), 0xFFFF9001u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(SetupTest, LocalSetupAndRefusals) {
  next_index = {6};
  g::r(g::A0, 0x1234);
  g::r(g::A1, kEntry);
  ASSERT_TRUE(run(kSetupLocal));
  EXPECT_EQ(arg(kFindByKey, 0, 0), kEntry);
  EXPECT_EQ(peek32(body(6) + in_block(OBJ_STATE_FLAGS)), 0x10u);
  EXPECT_EQ(peek16(body(6) + in_block(OBJ_BOUND_ID)), 0xFFFFu);
  EXPECT_EQ(peek16(body(6) + in_block(OBJ_BOUND_INDEX)), 0xFFFFu);
  EXPECT_EQ(arg(kFindObject, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(body(6) + in_block(OBJ_REACTION)), kReactionScript);
  EXPECT_EQ(peek16(body(6) + in_block(OBJ_POINTS)), 0x5A5Au);
  EXPECT_EQ(count(kCacheEnter), 0);
  EXPECT_EQ(count(kTargetPlayer), 0);

  // An object with the key lives: nothing is created.
  stub_ret(kFindByKey, 3);
  for (u32 routine : {kSetupLinked, kSetupLocal}) {
    g::r(g::A1, kEntry);
    g::r(g::V0, 0x99);
    ASSERT_TRUE(run(routine));
    if (routine == kSetupLinked) {
      EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
    }
  }
  EXPECT_EQ(count(kCreateObject), 1);
  // A full pool.
  stub_ret(kFindByKey, 0xFFFF8000u);
  g::r(g::A1, kEntry);
  ASSERT_TRUE(run(kSetupLinked));
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  EXPECT_EQ(count(kCacheEnter), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ObjectBodiesTest, RingLookupOrderAndResults) {
  const u32 keys[4] = {0x80600000u, 0x80610000u, 0x80600000u, 0};
  const s16 idx[4] = {5, 6, -1, 7};
  for (u32 n = 0; n < 4; ++n) {
    poke32(ring_entry(n), keys[n]);
    poke16(ring_entry(n) + 4, u16(idx[n]));
    poke16(ring_entry(n) + 6, 0xEEEE);
  }
  struct c {
    u32 start;
    u32 key;
    u32 v0;
  };
  const c cases[] = {
      {0, 0x80600000u, 0xFFFFFFFFu},  // order 3, 2, 1, 0: entry 2 (free) matches first
      {1, 0x80600000u, 5},            // order 0, 3, 2, 1: entry 0 first
      {2, 0x80610000u, 6},           {1, 0, 7}, {1, 0x80620000u, 0xFFFFFFFEu}, {2, 0xFFFFFFFFu, 0xFFFFFFFFu},
  };
  for (const c& x : cases) {
    poke32(kRingStart, x.start);
    g::r(g::A0, x.key);
    ASSERT_TRUE(run(kRingLookup));
    EXPECT_EQ(g::r(g::V0), x.v0) << x.start << " " << std::hex << x.key;
  }
}

TEST_F(ObjectBodiesTest, KeyedCreationRecordsOnceAndMarksCopies) {
  fake_create();
  for (u32 n = 0; n < 4; ++n) {
    poke32(ring_entry(n), 0);
    poke16(ring_entry(n) + 4, 0xFFFF);
  }
  poke32(kRingStart, 2);
  poke8(prog::kGameFlags, 0x80);
  for (s32 i : {4, 5, 6, 7, 8, 9}) next_index.push_back(i);
  const u32 keys[6] = {0x80700000u, 0x80700010u, 0x80700020u, 0x80700030u, 0x80700040u, 0x80700040u};
  for (u32 n = 0; n < 6; ++n) poke16(keys[n], u16(0x100 + n));
  // The cursor moves to the entry after the one filled, from 3 round to 0,
  // and stays once all four hold an index.
  const u32 cursor[6] = {3, 0, 1, 2, 2, 2};
  for (u32 n = 0; n < 6; ++n) {
    g::r(g::A0, keys[n]);
    ASSERT_TRUE(run(kKeyedCreate));
    EXPECT_EQ(g::r(g::V0), 4u + n);  // the fifth key is not recorded, so it is made again
    EXPECT_EQ(peek32(kRingStart), cursor[n]) << n;
  }
  // Entries filled from the start index on.
  EXPECT_EQ(peek32(ring_entry(2)), keys[0]);
  EXPECT_EQ(peek32(ring_entry(3)), keys[1]);
  EXPECT_EQ(peek32(ring_entry(0)), keys[2]);
  EXPECT_EQ(peek32(ring_entry(1)), keys[3]);
  EXPECT_EQ(peek16(ring_entry(1) + 4), 7u);
  EXPECT_EQ(peek32(kRingStart), 2u);
  const u32 b = body(4);
  EXPECT_EQ(peek16(b + in_block(OBJ_BOUND_INDEX)), 4u);
  EXPECT_EQ(peek16(b + in_block(OBJ_BOUND_ID)), 0x100u);
  EXPECT_EQ(peek16(b + in_block(OBJ_PARTNER_ID)), 0u);
  EXPECT_EQ(peek32(b + in_block(OBJ_STATE_FLAGS)), 0u);
  // A remembered key (even a freed entry) creates nothing; -1 neither.
  poke16(ring_entry(2) + 4, 0xFFFF);
  poke8(prog::kGameFlags, 0x7F);
  next_index = {11};
  for (u32 k : {keys[0], keys[2], 0xFFFFFFFFu}) {
    g::r(g::A0, k);
    ASSERT_TRUE(run(kKeyedCreate));
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  }
  EXPECT_EQ(count(kCreateObject), 6);
  // A new key with bit 7 of the link flags clear: a copy, recorded in the freed entry.
  poke16(0x80700050u, 0x200);
  g::r(g::A0, 0x80700050u);
  ASSERT_TRUE(run(kKeyedCreate));
  EXPECT_EQ(g::r(g::V0), 11u);
  EXPECT_EQ(peek32(body(11) + in_block(OBJ_STATE_FLAGS)), 0x80000000u);
  EXPECT_EQ(peek32(ring_entry(2)), 0x80700050u);
  EXPECT_EQ(peek32(kRingStart), 3u);
  // An entry holding the key with an index below -1 does not remember it:
  // the object is made and recorded in that entry, the first negative one.
  poke32(ring_entry(3), 0x80700070u);
  poke16(ring_entry(3) + 4, 0xFFFD);
  poke16(0x80700070u, 0x300);
  next_index = {12};
  g::r(g::A0, 0x80700070u);
  ASSERT_TRUE(run(kKeyedCreate));
  EXPECT_EQ(g::r(g::V0), 12u);
  EXPECT_EQ(peek16(ring_entry(3) + 4), 12u);
  EXPECT_EQ(peek32(kRingStart), 0u);
  // A full pool.
  g::r(g::A0, 0x80700060u);
  ASSERT_TRUE(run(kKeyedCreate));
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ObjectBodiesTest, ResetWritesTheBlockRingAndCacheInOrder) {
  fill(0x802F3FF0u, 0x80, 0xA5);
  fill(kRing, 32, 0xA5);
  for (u32 a : {kUnused38, kUnused3C, kMarkerCount, kRingStart}) poke32(a, 0x12345678u);
  bool written_first = false;
  stub(kCacheEmpty, [&](u32) { written_first = peek16(kMusicTrack) == 0xFFFF && peek32(kRing) == 0; });
  ASSERT_TRUE(run(kResetGameState));
  EXPECT_TRUE(written_first);
  EXPECT_EQ(count(kCacheEmpty), 1);
  EXPECT_EQ(peek32(kUnused38), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kUnused3C), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kMarkerCount), 0u);
  EXPECT_EQ(peek32(kRingStart), 0u);
  for (u32 n = 0; n < 4; ++n) {
    EXPECT_EQ(peek32(ring_entry(n)), 0u);
    EXPECT_EQ(peek16(ring_entry(n) + 4), 0xFFFFu);
    EXPECT_EQ(peek16(ring_entry(n) + 6), 0xA5A5u);
  }
  std::vector<u8> expect(0x51, 0);
  expect[0x4C] = expect[0x4D] = 0xFF;
  expect[0x4F] = expect[0x50] = 1;
  for (u32 n = 0; n < 0x51; ++n) EXPECT_EQ(peek8(kGameState + n), expect[n]) << n;
  EXPECT_EQ(peek8(kGameState + 0x51), 0xA5u);
  EXPECT_EQ(peek8(kGameState - 1), 0xA5u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // The two parts on their own.
  fill(0x802F3FF0u, 0x80, 0xA5);
  ASSERT_TRUE(run(kClearBlockStart));
  for (u32 n = 0; n < 0x20; ++n) EXPECT_EQ(peek8(kGameState + n), 0u);
  EXPECT_EQ(peek8(kGameState + 0x20), 0xA5u);
  EXPECT_EQ(peek8(kGameState - 1), 0xA5u);
  fill(0x802F3FF0u, 0x80, 0xA5);
  ASSERT_TRUE(run(kSetBlockFields));
  for (u32 n = 0; n < 0x20; ++n) EXPECT_EQ(peek8(kGameState + n), 0xA5u);
  for (u32 n = 0x20; n < 0x51; ++n) EXPECT_EQ(peek8(kGameState + n), expect[n]) << n;
  EXPECT_EQ(peek8(kGameState + 0x51), 0xA5u);
  EXPECT_EQ(count(kCacheEmpty), 1);
}

TEST_F(ObjectBodiesTest, PlayerRecordOfAnObjectAndPerPlayerValues) {
  struct c {
    u16 obj_flags;
    u32 first_flags;
    u32 v0;
  };
  const c cases[] = {
      {0x0000, 0x0, 0x802F4060u},         {0x0100, 0x0, 0x802F44D4u}, {0x0000, 0x2, 0x802F44D4u},
      {0xFEFF, 0xFFFFFFFDu, 0x802F4060u}, {0x0100, 0x2, 0x802F4060u},
  };
  for (const c& x : cases) {
    poke16(body(2) + in_block(OBJ_DRAW_FLAGS), x.obj_flags);
    poke32(player_record::kFlags0, x.first_flags);
    g::r(g::A0, body(2));
    ASSERT_TRUE(run(kPlayerOf));
    EXPECT_EQ(g::r(g::V0), x.v0) << x.obj_flags << " " << x.first_flags;
  }
  poke_bytes(kDefaultEntry, {0x11, 0x11, 0xFF, 0xFF, 0x33, 0x33, 0x00, 0x07});
  poke_bytes(0x80650000u, {0x11, 0x11, 0x80, 0x01, 0x33, 0x33, 0x90, 0x02});
  struct v {
    u32 flags;
    u32 entry;
    u32 v0;
  };
  const v values[] = {
      {0, 0xFFFFFFFFu, 0xFFFFu},           {2, 0xFFFFFFFFu, 7},       {0, 0x80650000u, 0x8001u},
      {0xFFFFFFFDu, 0x80650000u, 0x8001u}, {2, 0x80650000u, 0x9002u},
  };
  for (const v& x : values) {
    poke32(player_record::record(1) + PR_FLAGS, x.flags);
    g::r(g::A0, player_record::record(1));
    g::r(g::A1, x.entry);
    ASSERT_TRUE(run(kPerPlayerValue));
    EXPECT_EQ(g::r(g::V0), x.v0);
  }
}

TEST_F(ObjectBodiesTest, EmptyMessageRoutinesChangeNothing) {
  for (u32 routine : {kEmptyMessage, kEmptyMessageIdText, kEmptyDecision}) {
    for (int n = 1; n < 31; ++n) g::r(n, 0x1000u * u32(n) + 7u);
    g::r(g::SP, kStackTop);
    fill(kStackTop - 64, 128, 0x3C);
    ASSERT_TRUE(run(routine));
    for (int n = 1; n < 31; ++n)
      if (n != g::SP) {
        EXPECT_EQ(g::r(n), 0x1000u * u32(n) + 7u) << n;
      }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(peek32(kStackTop - 64), 0x3C3C3C3Cu);
  }
}

}  // namespace
