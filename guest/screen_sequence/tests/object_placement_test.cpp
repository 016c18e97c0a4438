// The object placement: type by side, the first part's fixed set-up, the
// search for the tagged part, and the handler of the third part found along
// the part chain.
#include "guest/screen_sequence/tests/sequence_test.h"
#include "guest/testing/pool_bounds.h"

namespace {

class ObjectPlacementTest : public SequenceTest {
 protected:
  s32 created = 10;
  void SetUp() override {
    SequenceTest::SetUp();
    created = 10;
    rec(kCreateMultiPart, [this] { g::r(g::V0, u32(created)); });
    fill(kPool, 40 * object_pool::kRecordSize, 0x5A);
  }
  // A part: next index, stop flag, kind, tag.
  void part(s32 i, s16 next, u16 flags, s16 kind, s16 tag = 0) {
    const u32 r = pool_record(i);
    poke16(r + 6, u16(next));
    poke16(r + 8, flags);
    poke16(r + 10, u16(kind));
    poke16(r + 288, u16(tag));
  }
  bool marked(s32 i) { return peek16(pool_record(i) + 100) == 0xFFFE && peek16(pool_record(i) + 102) == 0xFFFE; }
  u32 handler(s32 i) { return peek32(pool_record(i)); }
};

}  // namespace

TEST_F(ObjectPlacementTest, TheFirstPartIsPlacedAndTheTaggedPartMarked) {
  part(10, 11, 0, 1);
  part(11, 12, 0, 2, 17);
  part(12, -1, 0, 2, 17);
  poke32(pool_record(10) + 24, 0x80000001u);
  for (u32 side : {0u, 1u}) {
    poke32(kSide, side);
    ASSERT_TRUE(step(kPlaceObject));
    EXPECT_EQ(log, (std::vector<arg_call>{{kCreateMultiPart, {side ? 88u : 76u, 0}}}));
  }
  const u32 p = pool_record(10);
  EXPECT_EQ(peek32(p + 24), 0x00000003u);
  EXPECT_EQ(peek16(p + 290), 612u);
  EXPECT_EQ(peek32(p + 192), u32(-18432));
  EXPECT_EQ(peek32(p + 196), 31631u);
  EXPECT_EQ(peek32(p + 200), u32(-45056));
  EXPECT_EQ(peek16(p + 248), 0u);
  EXPECT_EQ(peek16(p + 250), 0xBB50u);
  EXPECT_EQ(peek16(p + 252), 0u);
  EXPECT_EQ(h(kPlacedObject), 10);
  EXPECT_TRUE(marked(11));
  EXPECT_FALSE(marked(12));
  EXPECT_FALSE(marked(10));
  EXPECT_EQ(handler(12), kPartRoutine);
  EXPECT_EQ(handler(11), 0x5A5A5A5Au);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ObjectPlacementTest, TheSearchStopsAtOtherKindsStopFlagsAndTheChainsEnd) {
  struct Case {
    s16 first_kind;
    s16 k1, k2;  // kinds of parts 11 and 12
    u16 f2;      // flags of part 12
    s16 tag2;
    s32 marked;  // -1: none
  } cases[] = {
      {1, 1, 2, 0, 17, 12}, {1, 3, 2, 0, 17, -1},  // another kind first
      {1, 1, 2, 1, 17, -1},                        // stop flag
      {1, 1, 2, 0, 16, -1},                        // untagged, then the end
      {4, 2, 2, 0, 17, -1},                        // the first part's kind starts no search
  };
  for (const auto& c : cases) {
    SetUp();
    part(10, 11, 0, c.first_kind);
    part(11, 12, 0, c.k1, 0);
    part(12, -1, c.f2, c.k2, c.tag2);
    ASSERT_TRUE(step(kPlaceObject));
    for (s32 i : {10, 11, 12}) EXPECT_EQ(marked(i), i == c.marked) << i << " kind " << c.k1;
    EXPECT_EQ(handler(12), kPartRoutine);
    TearDown();
  }
}

TEST_F(ObjectPlacementTest, AKind2FirstPartSearchesFromItsLinkedRecord) {
  part(10, 11, 0, 2);
  poke16(pool_record(10) + 96, 20);
  part(20, 21, 0, 1);
  part(21, 22, 0, 1);
  part(22, -1, 0, 2, 17);
  part(11, 12, 0, 2, 17);
  part(12, -1, 0, 1);
  ASSERT_TRUE(step(kPlaceObject));
  EXPECT_TRUE(marked(22));
  EXPECT_FALSE(marked(11));
  // The walk starts after the linked record: a tagged linked record itself
  // is passed over.
  SetUp();
  part(10, 11, 0, 2);
  poke16(pool_record(10) + 96, 20);
  part(20, 21, 0, 2, 17);
  part(21, -1, 0, 2, 17);
  ASSERT_TRUE(step(kPlaceObject));
  EXPECT_TRUE(marked(21));
  EXPECT_FALSE(marked(20));
}

TEST_F(ObjectPlacementTest, TheThirdPartIsFoundAlongTheChain) {
  // Parts from a reordered free list: 10, 30, 5.
  part(10, 30, 0, 1);
  part(30, 5, 0, 1);
  part(5, -1, 0, 1);
  ASSERT_TRUE(step(kPlaceObject));
  EXPECT_EQ(handler(5), kPartRoutine);
  EXPECT_EQ(handler(12), 0x5A5A5A5Au);
  // A chain shorter than three parts installs nothing.
  SetUp();
  part(10, 11, 0, 1);
  part(11, -1, 0, 1);
  ASSERT_TRUE(step(kPlaceObject));
  EXPECT_EQ(handler(11), 0x5A5A5A5Au);
  EXPECT_EQ(handler(12), 0x5A5A5A5Au);
}

TEST_F(ObjectPlacementTest, AFailedCreationSetsNothingUp) {
  created = -1;
  const std::vector<u8> before(vdl_ram + (kPool & 0xFFFFFF),
                               vdl_ram + (kPool & 0xFFFFFF) + 40 * object_pool::kRecordSize);
  ASSERT_TRUE(step(kPlaceObject));
  EXPECT_EQ(peek16(kPlacedObject), 0xFFFFu);
  const std::vector<u8> after(vdl_ram + (kPool & 0xFFFFFF),
                              vdl_ram + (kPool & 0xFFFFFF) + 40 * object_pool::kRecordSize);
  EXPECT_EQ(before, after);
}

// Indices on both sides of the pool's end: the created object, the chain
// links and a kind-2 first part's owner at 399 are followed; at 400 (where a
// tagged part of kind 2 and a chain on would be read) they end the search
// and the chain like -1, and a creation answer of 400 sets nothing up.
TEST_F(ObjectPlacementTest, IndicesAtThePoolsEnd) {
  const auto past = [this] {
    pool_bounds::fill_past_pool();
    part(400, 12, 0, 2, 17);
    poke32(pool_record(399), 0x5A5A5A5Au);
  };
  // A link to the pool's last part finds it; a link past the pool ends the search.
  for (s16 link : {s16(399), s16(400)}) {
    SetUp();
    past();
    part(10, 11, 0, 1);
    part(11, link, 0, 1);
    part(399, -1, 0, 2, 17);
    part(12, -1, 0, 2, 17);
    ASSERT_TRUE(step(kPlaceObject));
    EXPECT_EQ(marked(399), link == 399) << link;
    EXPECT_FALSE(marked(400)) << link;
    EXPECT_FALSE(marked(12)) << link;
    // The third part: the pool's last record, or none past it.
    EXPECT_EQ(handler(399), link == 399 ? kPartRoutine : 0x5A5A5A5Au) << link;
    EXPECT_EQ(handler(400), 0x01010101u) << link;
    TearDown();
  }
  // A kind-2 first part whose owner lies past the pool opens no chain.
  for (s16 owner : {s16(399), s16(400)}) {
    SetUp();
    past();
    part(10, 11, 0, 2);
    poke16(pool_record(10) + 96, u16(owner));
    part(399, 12, 0, 1);
    part(12, -1, 0, 2, 17);
    part(11, -1, 0, 1);
    ASSERT_TRUE(step(kPlaceObject));
    EXPECT_EQ(marked(12), owner == 399) << owner;
    TearDown();
  }
  // A creation answer past the pool: nothing is set up.
  SetUp();
  past();
  created = 400;
  const std::vector<u8> before(vdl_ram + (kPool & 0xFFFFFF),
                               vdl_ram + (kPool & 0xFFFFFF) + 401 * object_pool::kRecordSize);
  ASSERT_TRUE(step(kPlaceObject));
  const std::vector<u8> after(vdl_ram + (kPool & 0xFFFFFF),
                              vdl_ram + (kPool & 0xFFFFFF) + 401 * object_pool::kRecordSize);
  EXPECT_EQ(before, after);
}
