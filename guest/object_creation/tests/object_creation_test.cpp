// Creation of an object with the default handler: the record's header, its
// descriptor before the state-block defaults, OBJ_TRACK_STATE after them, the index
// as the result; and a full pool, which writes nothing.
#include <gtest/gtest.h>

#include "guest/object_creation/tests/creation_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace creation_test;

namespace {

constexpr u32 kDescriptor = 0x80612340u;

class ObjectCreationTest : public CreationTest {
 protected:
  u32 descriptor_seen = 0;
  void SetUp() override {
    CreationTest::SetUp();
    descriptor_seen = 0;
    fill(rec(6), 3 * kRecordSize, 0xA5);
    // The defaults routine reads the descriptor and writes its own fields,
    // OBJ_TRACK_STATE among them (which the creator clears afterwards).
    keep(kInitBody, [this] {
      descriptor_seen = g::rd32(g::r(g::A0) + 8);
      g::wr16(g::r(g::A0) + 130, 0x0042);
      g::wr16(g::r(g::A0) + 344, 0x7777);
    });
  }
  static constexpr u32 kRecordSize = object_math::kRecordSize;
  s32 create(s32 allocated) {
    keep(kAlloc, [allocated] { g::r(g::V0, u32(allocated)); });
    g::r(g::A0, kDescriptor);
    g::r(g::S0, 0x5151);
    EXPECT_TRUE(run(kCreateObject));
    EXPECT_EQ(g::r(g::S0), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
};

}  // namespace

TEST_F(ObjectCreationTest, TheNewRecordRunsTheDefaultHandler) {
  const u32 r = rec(7);
  // The record as the pool hands it out: an earlier object's leftovers in
  // every field but its links (its release flag among them).
  fixture::stale_record(7);
  poke16(r + REC_FLAGS, 0x8123);
  fixture::record_image want(7);
  EXPECT_EQ(create(7), 7);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].addr, kAlloc);
  EXPECT_EQ(made[1].addr, kInitBody);
  EXPECT_EQ(made[1].a0, r + REC_BLOCK);
  EXPECT_EQ(descriptor_seen, kDescriptor);
  EXPECT_EQ(peek32(r + REC_HANDLER), kDefaultHandler);
  EXPECT_EQ(peek16(r + REC_FLAGS), 0x0001u);
  EXPECT_EQ(peek16(r + REC_KIND), 1u);
  EXPECT_EQ(peek16(r + REC_INDEX), 7u);
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(peek16(r + REC_WORK + 2 * i), 0u) << i;
  EXPECT_EQ(peek32(r + REC_DESCRIPTOR), kDescriptor);
  EXPECT_EQ(peek16(r + OBJ_SKIP_UPDATE), 0u);
  EXPECT_EQ(peek16(r + OBJ_TRACK_STATE), 0u);
  EXPECT_EQ(peek16(r + REC_ID), 0x0042u);  // the defaults' own fields stay
  // Every field the creator stores, the defaults stub's REC_ID (its
  // OBJ_TRACK_STATE the creator clears), and the links and everything else
  // as the record held them.
  want.w32(REC_HANDLER, kDefaultHandler).w16(REC_FLAGS, RECF_FINDABLE).w16(REC_KIND, 1).w16(REC_INDEX, 7);
  for (u32 i = 0; i < 4; ++i) want.w16(REC_WORK + 2 * i, 0);
  want.w32(REC_DESCRIPTOR, kDescriptor).w16(OBJ_SKIP_UPDATE, 0).w16(OBJ_TRACK_STATE, 0);
  want.w16(REC_ID, 0x0042);
  want.check();
  EXPECT_EQ(peek32(rec(8)), 0xA5A5A5A5u);
}

TEST_F(ObjectCreationTest, AFullPoolWritesNothing) {
  const std::vector<u8> before = bytes(rec(6), 3 * kRecordSize);
  EXPECT_EQ(create(-1), -1);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].addr, kAlloc);
  EXPECT_EQ(bytes(rec(6), 3 * kRecordSize), before);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is made; an answer past the pool, or below 0 other than -1, is a
// full pool: -1 and nothing written, the record past the pool untouched.
TEST_F(ObjectCreationTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    pool_bounds::fill_past_pool();
    fill(rec(399), kRecordSize, 0xA5);
    EXPECT_EQ(create(e.index), e.in_pool ? 399 : -1);
    EXPECT_EQ(made.size(), e.in_pool ? 2u : 1u);
    EXPECT_EQ(peek32(rec(399) + REC_HANDLER), e.in_pool ? kDefaultHandler : 0xA5A5A5A5u);
    for (u32 o = 0; o < kRecordSize; o += 4) ASSERT_EQ(peek32(rec(400) + o), 0x01010101u);
    TearDown();
  }
}
