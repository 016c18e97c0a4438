#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"
#include "guest/testing/pool_bounds.h"

namespace {

using namespace linked_play;

class PartsAndBindingsTest : public LinkCodecTest {
 protected:
  // Object 10 (id 0x0A0A) with its part chain 11, 12, 13, 14; object 20
  // (id 0x1414) of kind 2 whose slot-0 record is 21 with parts 22, 23.
  void SetUp() override {
    LinkCodecTest::SetUp();
    lookups({{0x0A0A, 10}, {0x1414, 20}, {0x3030, 30}});
    part(10, 1, 11, 0, 1);
    part(11, 1, 12, 9, 0);
    part(12, 2, 13, 5, 0);
    part(13, 2, 14, 7, 0);
    part(14, 2, -1, 8, 1);
    part(20, 2, -1, 0, 1);
    poke16(rec(20) + PART_OWNER, 21);
    part(21, 2, 22, 0, 0);
    part(22, 3, 23, 4, 0);
    part(23, 2, -1, 4, 0);
    part(30, 2, -1, 0, 1);
    poke16(rec(30) + PART_OWNER, 0xFFFF);
  }
  void part(s32 i, u16 kind, s32 next, u16 slot, u16 flags) {
    fill(rec(i), 696, 0x5C);
    poke16(rec(i) + REC_KIND, kind);
    poke16(rec(i) + REC_NEXT, u16(next));
    poke16(rec(i) + PART_NO, slot);
    poke16(rec(i) + REC_FLAGS, flags);
    poke16(rec(i) + REC_ID, u16(i == 10 ? 0x0A0A : i == 20 ? 0x1414 : i));
  }
};

TEST_F(PartsAndBindingsTest, Message3DWritesThePairOfTheFoundPart) {
  struct C {
    u16 id;
    u8 slot;
    s32 rec;
    u32 off;
  };
  const std::vector<C> cases = {
      {0x0A0A, 0, 10, OBJ_MODEL}, {0x0A0A, 5, 12, PART_MODEL}, {0x0A0A, 7, 13, PART_MODEL}, {0x0A0A, 8, -1, 0},
      {0x0A0A, 2, -1, 0},         {0x1414, 0, 21, OBJ_MODEL},  {0x1414, 4, -1, 0},          {0x3030, 0, -1, 0},
      {0x3030, 1, -1, 0},         {0xFFFF, 0, -1, 0},
  };
  for (const C& c : cases) {
    SetUp();
    EXPECT_EQ(decode(0x800AE7D8u, 0x3D, {u8(c.id >> 8), u8(c.id), c.slot, 0xAB, 0xCD}), 5);
    for (s32 r : {10, 11, 12, 13, 14, 20, 21, 22, 23}) {
      const bool hit = r == c.rec;
      EXPECT_EQ(peek16(rec(r) + OBJ_MODEL), hit && c.off == OBJ_MODEL ? 0xABCDu : 0x5C5Cu)
          << c.id << " " << int(c.slot);
      EXPECT_EQ(peek16(rec(r) + OBJ_MODEL + 2), hit && c.off == OBJ_MODEL ? 0xABCDu : 0x5C5Cu);
      EXPECT_EQ(peek16(rec(r) + PART_MODEL), hit && c.off == PART_MODEL ? 0xABCDu : 0x5C5Cu);
      EXPECT_EQ(peek16(rec(r) + PART_MODEL_ALT), hit && c.off == PART_MODEL ? 0xABCDu : 0x5C5Cu);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(PartsAndBindingsTest, Message3EAppliesAPartState) {
  const u32 e15 = 0x80620000u, e3 = 0x80620100u;
  poke32(kPartStates + 60, e15);
  poke32(kPartStates + 12, e3);
  poke16(e15, 0x1111);
  poke16(e15 + 2, 0x2222);
  poke32(e15 + 16, 0x33333333u);
  poke32(e15 + 20, 0x44444444u);
  poke16(e3, 0x5555);
  poke16(e3 + 2, 0xFFFF);
  poke32(e3 + 16, 6);
  poke32(e3 + 20, 7);
  EXPECT_EQ(decode(0x800AEA5Cu, 0x3E, {0x0A, 0x0A, 5, 0x00, 0x0F}), 5);
  EXPECT_EQ(peek16(rec(12) + PART_MODEL), 0x1111u);
  EXPECT_EQ(peek16(rec(12) + PART_MODEL_ALT), 0x2222u);
  EXPECT_EQ(peek32(rec(12) + PART_ROUTINE), 0x33333333u);
  EXPECT_EQ(peek32(rec(12) + PART_POINT_TABLE), 0x44444444u);
  EXPECT_EQ(peek16(rec(12) + PART_PRESET), 15u);
  EXPECT_EQ(decode(0x800AEA5Cu, 0x3E, {0x0A, 0x0A, 7, 0x00, 0x03}), 5);
  EXPECT_EQ(peek16(rec(13) + PART_MODEL), 0x5555u);
  EXPECT_EQ(peek16(rec(13) + PART_MODEL_ALT), 0x5555u);
  EXPECT_EQ(peek16(rec(13) + PART_PRESET), 3u);
  // The entry's second halfword is taken when it is not negative: 0 is
  // taken, 0x8000 is negative and repeats the first.
  for (auto [second, alt] : std::vector<std::pair<u16, u16>>{{0x0000, 0x0000}, {0x8000, 0x5555}, {0x7FFF, 0x7FFF}}) {
    poke16(e3 + 2, second);
    poke16(rec(13) + PART_MODEL_ALT, 0x5C5C);
    EXPECT_EQ(decode(0x800AEA5Cu, 0x3E, {0x0A, 0x0A, 7, 0x00, 0x03}), 5);
    EXPECT_EQ(peek16(rec(13) + PART_MODEL), 0x5555u) << std::hex << second;
    EXPECT_EQ(peek16(rec(13) + PART_MODEL_ALT), alt) << std::hex << second;
  }
  for (auto [slot, v] : std::vector<std::pair<u8, u16>>{{9, 0}, {9, 16}, {9, 0xFFFF}, {0, 3}}) {
    poke16(rec(11) + PART_PRESET, 0x5C5C);
    poke16(rec(10) + PART_PRESET, 0x5C5C);
    EXPECT_EQ(decode(0x800AEA5Cu, 0x3E, {0x0A, 0x0A, slot, u8(v >> 8), u8(v)}), 5);
    EXPECT_EQ(peek16(rec(11) + PART_PRESET), 0x5C5Cu);
    EXPECT_EQ(peek16(rec(10) + PART_PRESET), 0x5C5Cu);
  }
}

TEST_F(PartsAndBindingsTest, RemoteOnlyDecoders) {
  stub(kBindById);
  for (u32 word : {0x00000000u, 0x80000000u}) {
    poke32(rec(10) + 24, word);
    const bool remote = word != 0;
    poke16(rec(12) + PART_REQUESTS, 0x5C5C);
    EXPECT_EQ(decode(0x800AECDCu, 0x3F, {0x0A, 0x0A, 5, 0x80, 0x00}), 5);
    EXPECT_EQ(peek16(rec(12) + PART_REQUESTS), remote ? 2u : 0x5C5Cu);
    EXPECT_EQ(peek32(rec(12) + PART_SPAWN_MODEL), remote ? 0xFFFF8000u : 0x5C5C5C5Cu);
    EXPECT_EQ(decode(0x800AEF14u, 0x40, {0x0A, 0x0A, 0x12, 0x34}), 4);
    EXPECT_EQ(peek16(rec(10) + OBJ_TARGET_ID), remote ? 0x1234u : 0x5C5Cu);
    EXPECT_EQ(decode(0x800AE6C4u, 0x3C, {0x0A, 0x0A, 0xFF, 0xFE, 0x9C}), 5);
    ASSERT_EQ(count(kBindById), remote ? 1 : 0);
    if (remote) {
      EXPECT_EQ(calls_of(kBindById)[0].a[0], rec(10) + 24);
      EXPECT_EQ(calls_of(kBindById)[0].a[1], 0xFFFFFFFEu);
      EXPECT_EQ(calls_of(kBindById)[0].a[2], 0x9Cu);
    }
  }
  poke32(rec(10) + 24, 0x80000000u);
  EXPECT_EQ(decode(0x800AECDCu, 0x3F, {0x0A, 0x0A, 0, 0x00, 0x01}), 5);  // slot 0: nothing
  EXPECT_EQ(peek16(rec(10) + PART_REQUESTS), 0x5C5Cu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The lookup's index on both sides of the pool's ends: the first and the
// last record take the message; an index past the pool's end or below 0
// other than -1 names no record, and the record past the end stays as it was.
TEST_F(PartsAndBindingsTest, MessagesTakeEveryIndexOfThePoolAndNoOther) {
  struct C {
    s32 index;
    bool applied;
  };
  for (const C c : {C{0, true}, C{399, true}, C{400, false}, C{0x7FFF, false}, C{-2, false}}) {
    SetUp();
    for (const s32 i : {0, 399}) {
      part(i, 1, -1, 0, 1);
      poke32(rec(i) + 24, 0x80000000u);
    }
    pool_bounds::fill_past_pool();
    lookups({{0x0B0B, c.index}});
    EXPECT_EQ(decode(0x800AEF14u, 0x40, {0x0B, 0x0B, 0x12, 0x34}), 4) << c.index;
    for (const s32 i : {0, 399})
      EXPECT_EQ(peek16(rec(i) + OBJ_TARGET_ID), c.applied && i == c.index ? 0x1234u : 0x5C5Cu) << c.index << " " << i;
    for (u32 o = 0; o < object_pool::kRecordSize; o += 4)
      ASSERT_EQ(peek32(rec(400) + o), 0x01010101u) << c.index << " offset " << o;
    TearDown();
  }
}

TEST_F(PartsAndBindingsTest, Encoders) {
  poke16(kArgs, 0x0102);
  poke8(kArgs + 2, 0x03);
  poke16(kArgs + 4, 0x0405);
  for (auto [addr, op] : std::vector<std::pair<u32, u8>>{{0x800AE78Cu, 0x3D}, {0x800AEA10u, 0x3E}, {0x800AEC90u, 0x3F}})
    EXPECT_EQ(encode(addr), (std::vector<u8>{op, 0x01, 0x02, 0x03, 0x04, 0x05}));
  EXPECT_EQ(encode(0x800AEED4u), (std::vector<u8>{0x40, 0x01, 0x02, 0x03, 0x00}));
  poke16(kArgs + in_block(REC_ID), 0xA1A2);
  poke16(kArgs + in_block(OBJ_PARENT_ID), 0xB1B2);
  poke16(kArgs + in_block(OBJ_PARENT_PART_NO), 0xC1C2);
  EXPECT_EQ(encode(0x800AE678u), (std::vector<u8>{0x3C, 0xA1, 0xA2, 0xB1, 0xB2, 0xC2}));
}

TEST_F(PartsAndBindingsTest, CutOffOperandsAreNotApplied) {
  for (auto [addr, n] : std::vector<std::pair<u32, u32>>{
           {0x800AE6C4u, 5}, {0x800AE7D8u, 5}, {0x800AEA5Cu, 5}, {0x800AECDCu, 5}, {0x800AEF14u, 4}}) {
    g::r(g::A0, kInEnd - n + 1);
    const int before = count(kFindIndex);
    ASSERT_TRUE(run(addr));
    EXPECT_EQ(g::r(g::V0), kInEnd);
    EXPECT_EQ(count(kFindIndex), before);
  }
}

// The part walk's indices on both sides of the pool's end, from an object
// (its next index) and from a part (its owner): the pool's last record is
// found, or opens the chain; an index past the pool, or below 0 other than
// -1, ends the walk as the end marker does or opens no chain (PART_NONE), though
// the record past the pool would give a find of its own.
TEST_F(PartsAndBindingsTest, PartWalkIndicesAtThePoolsEnd) {
  using namespace object_pool;
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool_bounds::lay_walk_from_object(e.index);
    EXPECT_EQ(part_lookup(10, 6), e.in_pool ? s32(399) : PART_NONE);
    TearDown();
    SetUp();
    pool_bounds::lay_walk_from_part(e.index);
    EXPECT_EQ(part_lookup(20, 6), e.in_pool ? s32(21) : PART_NONE);
    TearDown();
  }
}

// What the part walk charges, from its steps: 4 after the start's kind, 3
// after a part's owner, 3 before the walk, 6 after each walked record's kind
// and 6 more on each pass that goes on to the next index. An owner outside
// the pool answers before the walk's 3.
TEST_F(PartsAndBindingsTest, PartWalkCharges) {
  using namespace object_pool;
  struct row {
    const char* what;
    bool from_part;
    s16 edge;
    s32 slot, want, charged;
  };
  const row rows[] = {
      {"object, slot 0", false, 399, 0, 10, 4},
      {"object, found on the first pass", false, 399, 6, 399, 4 + 3 + 6},
      {"object, next index past the pool", false, 400, 6, PART_NONE, 4 + 3},
      {"part, slot 0 is the owner as it stands", true, 0x7FFF, 0, 0x7FFF, 4 + 3},
      {"part, found on the first pass", true, 399, 6, 21, 4 + 3 + 3 + 6},
      {"part, not found: one pass goes on, the end marker", true, 399, 9, PART_NONE, 4 + 3 + 3 + 6 + 6},
      {"part, owner past the pool", true, 400, 6, PART_NONE, 4 + 3},
      {"part, owner -2", true, -2, 6, PART_NONE, 4 + 3},
  };
  for (const row& r : rows) {
    SetUp();
    if (r.from_part)
      pool_bounds::lay_walk_from_part(r.edge);
    else
      pool_bounds::lay_walk_from_object(r.edge);
    kq_budget = 1 << 20;
    EXPECT_EQ(part_lookup(r.from_part ? 20 : 10, r.slot), r.want) << r.what;
    EXPECT_EQ((1 << 20) - kq_budget, r.charged) << r.what;
    TearDown();
  }
}

}  // namespace
