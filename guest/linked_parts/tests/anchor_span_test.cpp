// The model spanned over three anchor records: the anchor search in the
// object list (kinds 1 and 2, flag bit 0, part number 0), the points B, A
// and G with their common height, the Y rotation by anchor B's heading, the
// stretched and unstretched draws, and the stops.
#include <gtest/gtest.h>

#include "guest/linked_parts/tests/linked_parts_test.h"
#include "guest/testing/pool_bounds.h"

using namespace lp_test;

namespace {

constexpr u32 kSp = 0x803F0000u - 152;  // the fixture's stack top less the frame
constexpr u32 kBlock = 0x80410000u;
constexpr s32 kBase = 20;
constexpr float kL = 1000.0f, kK = 8192.0f, kU = 1.0f, kE = 16384.0f;

class AnchorSpanTest : public LinkedPartsTest {
 protected:
  void SetUp() override {
    LinkedPartsTest::SetUp();
    poke16(part() + PART_OWNER, u16(kOwnerIx));
    poke16(part() + PART_PARENT, u16(kParentIx));
    poke16(part() + REC_FLAGS, 0x0005u);
    poke16(owner() + REC_FLAGS, 0x0100u);
    poke16(parent() + REC_FLAGS, 0x0020u);
    poke16(part() + REC_INDEX, u16(kBase));
    poke32(part() + SPAN_ANCHORS, kBlock);
    poke16(part() + PART_MODEL, 200);
    poke32(owner() + OBJ_WORLD_POS + 4, 777);
    poke32(owner() + OBJ_ALT_HEIGHT, 0x5555);
    block(0, 11, 12, 13);
    pokef(kSpanAnchors.limit, kL);
    pokef(kSpanAnchors.stretch, kK);
    pokef(kSpanAnchors.unit, kU);
    pokef(kSpanAnchors.diagonal, kE);
    // The list: base 20 (kind 1) -> 21 B -> 22 (kind 1) -> 23 (99) -> 24 A -> 25 G -> end.
    pool(20, 0, 1, 21);
    pool(21, 0, 2, 22, 11);
    pool(22, 0, 1, 23);
    pool(23, 0, 2, 24, 99);
    pool(24, 0, 2, 25, 12);
    pool(25, 0, 2, -1, 13);
    for (s32 i = 20; i < 32; ++i) {
      poke32(rec(i) + PART_POS, u32(1000 * i));
      poke32(rec(i) + PART_POS + 4, 0xDEADu);
      poke32(rec(i) + PART_POS + 8, u32(-1000 * i + 7));
    }
    poke16(rec(21) + PART_ANGLES + 2, 0x2345);
    for (u32 p : {kPointSlot1, kPointSlot3, kPointSlot2}) fill(p, 12, 0xEE);
  }

 public:  // the search cases lay out the list through these
  void block(s32 height, s16 b, s16 a, s16 gp) {
    poke32(kBlock, u32(height));
    poke16(kBlock + 4, u16(b));
    poke16(kBlock + 6, u16(a));
    poke16(kBlock + 8, u16(gp));
  }
  void pool(s32 i, u16 flags, s16 kind, s16 next, s16 track = 0, s16 own = -1) {
    poke16(rec(i) + REC_FLAGS, flags);
    poke16(rec(i) + REC_KIND, u16(kind));
    poke16(rec(i) + REC_NEXT, u16(next));
    poke16(rec(i) + PART_NO, u16(track));
    poke16(rec(i) + PART_OWNER, u16(own));
  }

 protected:
  static constexpr s32 kE32 = s32(0xEEEEEEEEu);
  vec3 ground(s32 i, s32 y) { return {1000 * i, y, -1000 * i + 7}; }
  static mat3 yrot(s32 ay) {
    const s32 s = hsin(ay), c = hcos(ay);
    return {s16(c), 0, s16(-s), 0, 16384, 0, s16(s), 0, s16(c)};
  }
};

TEST_F(AnchorSpanTest, FindsTheAnchorsPublishesThePointsAndDrawsTheSpan) {
  go(kAnchorSpan);
  EXPECT_EQ(peek16(part() + REC_FLAGS), 0x0125u);
  EXPECT_EQ(get3(kPointSlot3), ground(21, 777));
  EXPECT_EQ(get3(kPointSlot1), ground(24, 777));
  EXPECT_EQ(get3(kPointSlot2), ground(25, 777));
  EXPECT_EQ(get_matrix(kSp + 16), yrot(0x2345));
  const span_result want = span_model(ground(24, 777), ground(21, 777), ground(25, 777), yrot(0x2345), kL, kK, kU, kE);
  ASSERT_TRUE(want.stretched);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kModelPacket}));
  EXPECT_EQ(draws[0].model, 200);
  EXPECT_EQ(draws[0].pos_at, kSp + 40);
  EXPECT_EQ(draws[0].pos, want.centre);
  EXPECT_EQ(get3(kSp + 88), want.span);
  EXPECT_EQ(draws[0].m_at, kSp + 104);
  EXPECT_EQ(draws[0].m, want.n);
}

TEST_F(AnchorSpanTest, SearchForAnchorB) {
  struct {
    const char* name;
    std::function<void(AnchorSpanTest*)> lay;
    s16 number;
    s32 found;  // pool index, or -1 for none
  } cases[] = {
      {"part number 0: a kind-1 base is the anchor", [](AnchorSpanTest*) {}, 0, kBase},
      {"part number 0: a kind-2 base gives its owner", [](AnchorSpanTest* t) { t->pool(20, 1, 2, 21, 0, 30); }, 0, 30},
      {"kind 1 on the walk is passed over", [](AnchorSpanTest*) {}, 99, 23},
      {"flag bit 0 on the walk ends it", [](AnchorSpanTest* t) { t->pool(23, 0x0001, 2, 24, 99); }, 99, -1},
      {"other kind on the walk ends it", [](AnchorSpanTest* t) { t->pool(22, 0, 3, 23); }, 99, -1},
      {"other kind of base", [](AnchorSpanTest* t) { t->pool(20, 0, 0, 21); }, 11, -1},
      {"base without successor", [](AnchorSpanTest* t) { t->pool(20, 0, 1, -1); }, 11, -1},
      // The end marker is no index: the record just before the pool, laid out
      // as a record whose list goes on to anchor 23, is not read.
      {"base without successor, a list before the pool",
       [](AnchorSpanTest* t) {
         t->pool(20, 0, 1, -1);
         t->pool(-1, 0, 1, 23);
       },
       99, -1},
      {"a list that ends, a list before the pool",
       [](AnchorSpanTest* t) {
         t->pool(22, 0, 1, -1);
         t->pool(-1, 0, 1, 23);
       },
       99, -1},
      {"end of the list", [](AnchorSpanTest*) {}, 77, -1},
      {"kind-2 base walks from its owner's successor",
       [](AnchorSpanTest* t) {
         t->pool(20, 0, 2, 25, 0, 30);
         t->pool(30, 0, 1, 23);
       },
       12, 24},
      {"kind-2 base with a negative owner", [](AnchorSpanTest* t) { t->pool(20, 0, 2, 21, 0, -1); }, 11, -1},
      {"part number 0 with a negative owner", [](AnchorSpanTest* t) { t->pool(20, 0, 2, 21, 0, -3); }, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.lay(this);
    // A and G are the anchors of part number 0 where the base allows.
    block(0, c.number, 0, 0);
    go(kAnchorSpan);
    if (c.found < 0) {
      EXPECT_EQ(get3(kPointSlot3), (vec3{kE32, kE32, kE32}));
      EXPECT_TRUE(draws.empty());
    } else {
      EXPECT_EQ(get3(kPointSlot3), ground(c.found, 777));
    }
    TearDown();
  }
}

// The anchor search's indices on both sides of the pool's end, from a kind-1
// base (its next index) and from a kind-2 base (its owner): the pool's last
// record is the anchor, or opens the chain; an index past the pool, or below
// 0 other than -1, ends the search as the list's end or opens no chain (no
// anchor), though the record past the pool would give one.
TEST_F(AnchorSpanTest, SearchIndicesAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool(20, 0, 1, e.index);
    pool(399, 0, 2, -1, 11);
    poke32(rec(399) + PART_POS, u32(1000 * 399));
    poke32(rec(399) + PART_POS + 8, u32(-1000 * 399 + 7));
    pool_bounds::copy_record(399, 400);
    block(0, 11, 0, 0);
    go(kAnchorSpan);
    EXPECT_EQ(get3(kPointSlot3), e.in_pool ? ground(399, 777) : (vec3{kE32, kE32, kE32}));
    TearDown();
    SetUp();
    pool(20, 0, 2, 25, 0, e.index);
    pool(399, 0, 1, 23);
    pool_bounds::copy_record(399, 400);
    block(0, 12, 0, 0);
    go(kAnchorSpan);
    EXPECT_EQ(get3(kPointSlot3), e.in_pool ? ground(24, 777) : (vec3{kE32, kE32, kE32}));
    TearDown();
  }
}

TEST_F(AnchorSpanTest, AnAnchorNotFoundStopsWithTheEarlierPointsWritten) {
  block(0, 11, 55, 13);
  go(kAnchorSpan);
  EXPECT_EQ(get3(kPointSlot3), (vec3{21000, kE32, -20993}));
  EXPECT_EQ(get3(kPointSlot1), (vec3{kE32, kE32, kE32}));
  EXPECT_EQ(get3(kPointSlot2), (vec3{kE32, kE32, kE32}));
  EXPECT_TRUE(draws.empty());

  SetUp();
  block(0, 11, 12, 55);
  go(kAnchorSpan);
  EXPECT_EQ(get3(kPointSlot3), (vec3{21000, kE32, -20993}));
  EXPECT_EQ(get3(kPointSlot1), (vec3{24000, kE32, -23993}));
  EXPECT_EQ(get3(kPointSlot2), (vec3{kE32, kE32, kE32}));
  EXPECT_TRUE(draws.empty());
}

TEST_F(AnchorSpanTest, CommonHeight) {
  struct {
    u16 draw;
    s32 override_y;
    s32 y;
  } cases[] = {
      {0, 0, 777},
      {0, -9, -9},
      {DRAWF_ALT_HEIGHT, -9, 0x5555},
      {DRAWF_ALT_HEIGHT, 0, 0x5555},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(owner() + OBJ_DRAW_FLAGS, c.draw);
    poke32(kBlock, u32(c.override_y));
    go(kAnchorSpan);
    EXPECT_EQ(get3(kPointSlot3), ground(21, c.y));
    EXPECT_EQ(get3(kPointSlot1), ground(24, c.y));
    EXPECT_EQ(get3(kPointSlot2), ground(25, c.y));
    EXPECT_EQ(draws.size(), 1u);
    TearDown();
  }
}

TEST_F(AnchorSpanTest, StopsAndDrawGates) {
  struct {
    const char* name;
    u16 owner_flags;
    u32 block_at;
    s16 model;
    u16 draw;
    bool points;
  } cases[] = {
      {"flags bit 15", 0x8000u, kBlock, 200, 0, false},
      {"no anchor block", 0, 0, 200, 0, false},
      {"model 127", 0, kBlock, 127, 0, true},
      {"negative model", 0, kBlock, -300, 0, true},
      {"draw suppressed", 0, kBlock, 200, DRAWF_NO_PART_DRAW, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke16(owner() + REC_FLAGS, c.owner_flags);
    poke32(part() + SPAN_ANCHORS, c.block_at);
    poke16(part() + PART_MODEL, u16(c.model));
    poke16(owner() + OBJ_DRAW_FLAGS, c.draw);
    const auto before = bytes(part(), kRecordSize);
    go(kAnchorSpan);
    EXPECT_TRUE(calls().empty());
    auto after = bytes(part(), kRecordSize);
    EXPECT_EQ(peek16(part() + REC_FLAGS), u16(0x0025u | c.owner_flags));
    after[REC_FLAGS] = before[REC_FLAGS];
    after[REC_FLAGS + 1] = before[REC_FLAGS + 1];
    EXPECT_EQ(after, before);
    EXPECT_EQ(get3(kPointSlot2), (c.points ? ground(25, 777) : vec3{kE32, kE32, kE32}));
    TearDown();
  }
}

// Model 128 is the first that draws (127 draws nothing, above).
TEST_F(AnchorSpanTest, ModelOneHundredTwentyEightDraws) {
  poke16(part() + PART_MODEL, 128);
  go(kAnchorSpan);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kModelPacket}));
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].model, 128);
}

TEST_F(AnchorSpanTest, CloseAnchorsDrawTheYRotationAlone) {
  for (s16 angle : {s16(0x2345), s16(-32768)}) {
    SetUp();
    poke16(rec(21) + PART_ANGLES + 2, u16(angle));
    for (s32 i : {21, 24, 25}) {
      poke32(rec(i) + PART_POS, 5000);
      poke32(rec(i) + PART_POS + 8, u32(-6000 + i));  // spans of a few units
    }
    go(kAnchorSpan);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].m_at, kSp + 16);
    EXPECT_EQ(draws[0].m, yrot(angle));
    EXPECT_EQ(draws[0].pos, (vec3{5000, 777, -6000 + 24}));
    TearDown();
  }
  // s = table[0x8000], c = table[0xC000] for -32768.
  EXPECT_EQ(yrot(-32768), (mat3{-16384, 0, 0, 0, 16384, 0, 0, 0, -16384}));
}

// The stretch through a unit and a diagonal that are neither 1 nor powers
// of two, so that both show in every entry of the drawn matrix.
TEST_F(AnchorSpanTest, StretchThroughItsOwnUnitAndDiagonal) {
  pokef(kSpanAnchors.unit, 0.8125f);
  pokef(kSpanAnchors.diagonal, 15011.0f);
  go(kAnchorSpan);
  const span_result want =
      span_model(ground(24, 777), ground(21, 777), ground(25, 777), yrot(0x2345), kL, kK, 0.8125f, 15011.0f);
  ASSERT_TRUE(want.stretched);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].m, want.n);
}

}  // namespace
